#include "model/dsp/SchematicFixtures.h"

#include "services/XLiteral.h"

using namespace SchematicFixtures;

/** The schematic compile driving the program's own DSP modules. */
class XModuleCompileEndToEndTest : public DSPSchematicTest
{
protected:
    void SetUp() override
    {
        DSPSchematicTest::SetUp();
        classes.replace ("XDSPCompilableComponent", [] (const void*) -> XBaseObject* { return new XDSPCompilableComponent(); });
    }

    bool compile (XDSPQueltoNetlist* netlist, XDSPQueltoPreset* preset, XDSPQuelto3rdPartyControlConfig* config)
    {
        status = QUELTO_RESULT_OK;
        message = {};
        return schematic->XcompileSchematic (&device, netlist, preset, config, status, message);
    }

    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
};

TEST_F (XModuleCompileEndToEndTest, ModulesCompileIntoTheImagesAndAnExhaustedBufferPoolFailsTheCompile)
{
    setFamily (QUELTO_DSP_PELORAND, 1, 1000000);
    device.audio = 2;
    auto modules = chain (1);
    ASSERT_EQ (modules.size(), 3);
    modules[1]->XgetCurrentValues()->XsetValue (0, 0, 0, 0, juce::var (-40));

    XDSPQueltoNetlist::Ptr netlist (new XDSPPelorandNetlist());
    netlist->XinitializeNetlistHeader (1, 1);
    juce::ReferenceCountedObjectPtr<XDSPQueltoPreset> preset (new XDSPPelorandPreset());
    XDSPPelorand3rdPartyControlConfig config;
    ASSERT_TRUE (compile (netlist.get(), preset.get(), &config)) << message;

    // The gain's record on core 0: type, counts, no bands, then its two buffers.
    const auto* block = netlist->XgetBuffer();
    const auto word = [block] (int at) { return (block[at] << 8) | block[at + 1]; };
    bool gainRecordFound = false;

    for (int at = 24; at + 8 <= netlist->XgetNetlistPos (0); at += 2)
        if (word (at) == (int) DSPFixtures::gainID && word (at + 2) == 1 && word (at + 4) == 1 && word (at + 6) == 0)
            gainRecordFound = true;

    EXPECT_TRUE (gainRecordFound);

    // A device whose reserved buffers leave no room for general ones: the first connected
    // output takes 0xFFFF, the pool logs, and the compile fails with the design-too-large text.
    device.audio = 0x7FF8;
    device.reserved = 2;
    XDSPQueltoNetlist::Ptr second (new XDSPPelorandNetlist());
    second->XinitializeNetlistHeader (1, 1);
    EXPECT_FALSE (compile (second.get(), preset.get(), &config));
    EXPECT_EQ (status, QUELTO_RESULT_ERROR);
    EXPECT_GE (countLog ("XUniqueAudioIOBufferID::XgetNextIOBufferID: Object ID exceed maximum count"), 1);
    EXPECT_EQ (countLog ("XSchematicContainer::xpreCompileSchematic: I/O buffer IDs exhausted!"), 1);
    EXPECT_TRUE (message.contains (XLiteral::XgetLiteral (64))) << message;
    EXPECT_EQ (XCompilableComponent::C_audioIOBufferSequencePtr, nullptr);
}
