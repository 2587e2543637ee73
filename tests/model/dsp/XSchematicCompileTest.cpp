#include <gtest/gtest.h>

#include "model/dsp/SchematicFixtures.h"

#include "model/dsp/XDSPActionTriggerCompilableComponent.h"
#include "model/project/XProjectContainer.h"
#include "services/XLiteral.h"
#include "services/XSystemSetting.h"

using namespace SchematicFixtures;

class SchematicCompileTest : public DSPSchematicTest
{
protected:
    void TearDown() override
    {
        // The setting is global and outlives the test. Clearing it here also covers a test that
        // stops early at a failed assertion, so later compiles write no dumps.
        XSystemSetting::C_Singleton.logDSPDebug = false;
        DSPSchematicTest::TearDown();
    }

    static juce::String literal (int row) { return XLiteral::XgetLiteral (row); }

    /** A fresh image set of the schematic's family, initialised for its cores. */
    struct Images
    {
        // Creates the three images for one family; any type other than Pelorand gets the Varnel
        // classes. The core count should match the one given to setFamily, since the header is
        // initialised for it before the compile.
        explicit Images (int dspType, juce::uint32 cores)
        {
            if (dspType == QUELTO_DSP_PELORAND)
            {
                netlist = new XDSPPelorandNetlist();
                preset = new XDSPPelorandPreset();
                config = std::make_unique<XDSPPelorand3rdPartyControlConfig>();
            }
            else
            {
                netlist = new XDSPVarnelNetlist();
                preset = new XDSPVarnelPreset();
                config = std::make_unique<XDSPVarnel3rdPartyControlConfig>();
            }

            netlist->XinitializeNetlistHeader (0x1122334455667788ULL, cores);
        }

        // Reads a header word of one core, high byte first. Blocks of equal size follow each
        // other, so core 2 at offset 4 is found at 2 * block size + 4.
        juce::uint16 header16 (juce::uint32 core, int offset) const
        {
            const auto* b = netlist->XgetBuffer() + core * netlist->XgetBlockSize() + offset;
            return (juce::uint16) ((b[0] << 8) | b[1]);
        }

        XDSPQueltoNetlist::Ptr netlist;
        juce::ReferenceCountedObjectPtr<XDSPQueltoPreset> preset;
        std::unique_ptr<XDSPQuelto3rdPartyControlConfig> config;
    };

    bool compile (Images& images)
    {
        // The status is reset for each run, but the message is left alone so that tests can check
        // whether a compile appends to earlier text. A test that compares the whole message after
        // a second compile has to clear it itself.
        status = QUELTO_RESULT_OK;
        return schematic->XcompileSchematic (&device, images.netlist.get(), images.preset.get(), images.config.get(), status, message);
    }

    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
};

TEST_F (SchematicCompileTest, CoreHeadersCarryTheCountsOfEachFamily)
{
    struct Case { int type; juce::uint32 cores; juce::uint16 audio, logic, interAudio; };
    const Case cases[] = {
        // Pelorand: one core, buffer counts from 0 (2 fixed IDs, then 2 and 3), no offset.
        { QUELTO_DSP_PELORAND, 1, 4, 3, 4 },
        // Varnel: IDs from 4096, the offset makes the counts read from 0.
        { QUELTO_DSP_VARNEL, 1, 4, 3, 4 },
        { QUELTO_DSP_VARNEL, 3, 4, 3, 3 },
    };

    for (auto& c : cases)
    {
        schematic = make<XSchematicContainer> (schematicID);
        setFamily (c.type, c.cores, 1000, { 100000, 0, 0, 0, 0, 0, 0 });
        schematic->samplingRate = 2;
        chain (1);
        Images images (c.type, c.cores);

        ASSERT_TRUE (compile (images)) << message;
        const auto lastCore = c.cores - 1;
        // The word at offset 0 counts the module records of the core. On three cores the chain is
        // split: source and gain on core 0, the sink on the last.
        EXPECT_EQ (images.header16 (0, 0), c.cores == 1 ? 3 : 2);   // source and gain on core 0
        EXPECT_EQ (images.header16 (lastCore, 0), c.cores == 1 ? 3 : 1);
        EXPECT_EQ (images.header16 (0, 2), c.audio) << c.type << "/" << c.cores;
        // This word grows by three for each module of the chain, so it is 9 on one core and 6 for
        // the two on core 0.
        EXPECT_EQ (images.header16 (0, 4), c.cores == 1 ? 9 : 6);
        // With three cores this is one less than the audio count, because just one of the two
        // signals crosses cores and the other buffer is local to core 0. On a single core both
        // words are equal.
        EXPECT_EQ (images.header16 (0, 14), c.interAudio);
        EXPECT_EQ (images.header16 (0, 20), c.logic);
        // The sampling rate of 2 set above arrives in the low byte of the last header word.
        EXPECT_EQ (images.netlist->XgetBuffer()[lastCore * images.netlist->XgetBlockSize() + 23], 2);
        EXPECT_EQ (images.header16 (lastCore, 2), c.audio);
        EXPECT_EQ (images.netlist->XgetHashText().length(), 32);
    }
}

TEST_F (SchematicCompileTest, AVarnelAudioCounterOf4097IsWrittenAsTwoBuffers)
{
    setFamily (QUELTO_DSP_VARNEL, 1, 1000);
    Images images (QUELTO_DSP_VARNEL, 1);
    XSchematicContainer::XModuleList none;
    XSchematicContainer::XRemapTable am, lm;
    juce::uint16 interAudio = 4097, interLogic = 4097;

    // Called directly with empty module lists, so the counters passed in are the whole input. The
    // expected 2 stands for the two fixed empty buffers, 4096 and 4097, which count even when no
    // module uses a buffer.
    ASSERT_TRUE (schematic->xgenerateSchematicNetlist (&device, none, none, images.netlist.get(), 1, 4097, 4097, interAudio, interLogic,
                                                       false, am, lm, status, message));
    EXPECT_EQ (images.header16 (0, 2), 2);
    EXPECT_EQ (images.header16 (0, 14), 2);
    EXPECT_EQ (images.header16 (0, 20), 2);
}

TEST_F (SchematicCompileTest, LimitsAreNamedWithTheLimitReached)
{
    struct Case { int type; int parameters; int meters; int padding; juce::String expected; };
    // The named cases lie two above the limit and expect both the reached total and the limit in
    // the text. The last two rows fill the record space instead, and their message gives no
    // numbers.
    const Case cases[] = {
        { QUELTO_DSP_PELORAND, 4096, 0, 0, literal (65) + "4096\n" + literal (164) + "4094\n" },
        // Refused at exactly the limit: the parameter count is not named, the meters are not over: an internal error.
        { QUELTO_DSP_PELORAND, 4094, 0, 0, juce::String() },
        { QUELTO_DSP_VARNEL, 16386, 0, 0, literal (65) + "16386\n" + literal (164) + "16384\n" },
        { QUELTO_DSP_PELORAND, 0, 1026, 0, literal (66) + "1026\n" + literal (164) + "1024\n" },
        { QUELTO_DSP_VARNEL, 0, 2050, 0, literal (66) + "2050\n" + literal (164) + "2048\n" },
        { QUELTO_DSP_PELORAND, 0, 0, 2040, literal (64) + "\n" },
        { QUELTO_DSP_VARNEL, 0, 0, 4080, literal (64) + "\n" },
    };

    for (auto& c : cases)
    {
        schematic = make<XSchematicContainer> (schematicID);
        setFamily (c.type, 1, 1000);
        auto* gain = test (add (DSPFixtures::gainID));
        gain->parameterTotal = c.parameters;
        gain->meterTotal = c.meters;
        gain->recordPadding = c.padding;
        // Only the row with exactly 4094 parameters makes the module refuse them, which leads to
        // the internal error instead of a named limit.
        gain->refuseParameters = c.parameters == 4094;
        // Text from before the compile must survive: the limit message is appended, not put in its
        // place.
        message = "earlier\n";
        Images images (c.type, 1);

        EXPECT_FALSE (compile (images));
        EXPECT_EQ (status, QUELTO_RESULT_ERROR);
        // An empty expectation stands for the internal error SCH0006.
        EXPECT_EQ (message, "earlier\n" + (c.expected.isNotEmpty() ? c.expected : literal (71) + "SCH0006\n"));
    }

    // A record that stops just below the limit is accepted.
    schematic = make<XSchematicContainer> (schematicID);
    setFamily (QUELTO_DSP_PELORAND, 1, 1000);
    // Ten less than the refused Pelorand case above, which had a padding of 2040.
    test (add (DSPFixtures::gainID))->recordPadding = 2030;
    Images images (QUELTO_DSP_PELORAND, 1);
    EXPECT_TRUE (compile (images)) << message;
}

TEST_F (SchematicCompileTest, MoreThan1536PinsOnACoreAreRefused)
{
    setFamily (QUELTO_DSP_VARNEL, 1, 100000);

    // Each module counts 64 inputs, 64 outputs and one more, 129 pins in all. Eleven stay below
    // 1536, and the twelfth brings the total to 1548.
    for (int i = 0; i < 11; ++i)
        add (DSPFixtures::gainID, 0, 64, 64);

    Images fits (QUELTO_DSP_VARNEL, 1);
    ASSERT_TRUE (compile (fits)) << message;   // 11 x 129 = 1419 pins

    add (DSPFixtures::gainID, 0, 64, 64);      // 1548
    // A second set of images, so the refused compile does not start from those the first one
    // filled.
    Images over (QUELTO_DSP_VARNEL, 1);
    EXPECT_FALSE (compile (over));
    EXPECT_EQ (message, literal (399) + "1548\n" + literal (164) + "1536\n");
    EXPECT_EQ (countLog ("XSchematicContainer::xgenerateSchematicNetlist: Maximum # of IO pin has reached per core limit!"), 1);
}

TEST_F (SchematicCompileTest, ActionTriggersFillTheirChannelEntries)
{
    setFamily (QUELTO_DSP_VARNEL, 1, 1000);
    addDSPDefinition ("<DEFINITION ID=\"65517\" NAME=\"ActTrig\" NO_PRESET=\"TRUE\"><IO G_1_T_1_IN=\"1\" IN_1_TO_64=\"TRUE\"/>"
                      "<DSP_PARAMETER ID=\"7\" NAME=\"Trigger Type\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"7\" NON_CURRENT_VALUE_PARAM=\"TRUE\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                      "<DSP_PARAMETER ID=\"8\" NAME=\"Preset No.\" VT=\"0\" DEFAULT=\"-1\" MODTYPE=\"7\" NON_CURRENT_VALUE_PARAM=\"TRUE\" DUPLICATE_POLICY=\"CHANNEL\"/></DEFINITION>");
    auto trigger = XObjectFactory::XcreateOwned<XDSPActionTriggerCompilableComponent> (65517, nullptr);
    ASSERT_NE (trigger, nullptr);
    trigger->inputChannelCount = 64;
    trigger->currentValues = XModulePreset::XcreatePreset (trigger.get(), 1000);
    // The arguments are module type, channel, aux, parameter and value. Parameter 7 switches the
    // trigger of channel 10 on and parameter 8 holds its number, chosen with two different bytes
    // to show their order.
    trigger->currentValues->XsetValue (7, 10, 0, 7, 1);
    trigger->currentValues->XsetValue (7, 10, 0, 8, 0x1234);
    trigger->currentValues->XsetValue (7, 11, 0, 7, 0);          // disabled
    trigger->currentValues->XsetValue (7, 11, 0, 8, 0x55);
    trigger->currentValues->XsetValue (7, 12, 0, 7, 1);          // enabled without value
    // Kept because the trigger is moved into the schematic on the next line. The preset object
    // stays alive inside the module, so more values can be added through this pointer later.
    auto* values = trigger->currentValues.get();
    schematic->XsetSystemComponent (XSchematicContainer::C_cpuSlot, std::move (trigger));

    Images images (QUELTO_DSP_VARNEL, 1);
    auto* section = dynamic_cast<XDSPVarnelNetlist*> (images.netlist.get())->XgetActionTriggerSection();
    // Each channel has 256 bytes, so channel 11 starts at 11 * 256 = 2816 and ends before 3072.
    // The marker value shows whether the compile writes to a disabled channel.
    std::fill (section + 2816, section + 3072, (unsigned char) 0x42); // channel 11 keeps what it held
    ASSERT_TRUE (compile (images)) << message;

    // The entry of channel 10 starts at 10 * 256 = 2560 with a 1 for enabled, followed by 0x1234
    // with the high byte first.
    EXPECT_EQ (section[2560], 0x01);
    EXPECT_EQ (section[2561], 0x12);
    EXPECT_EQ (section[2562], 0x34);

    // The rest of the 256 bytes is filled with 0xFF.
    for (int i = 2563; i < 2816; ++i)
        ASSERT_EQ (section[i], 0xFF) << i;

    EXPECT_EQ (section[2816], 0x42);
    // Channel 12 is enabled but has no number, so its entry starts with the filler and not with
    // the enabled mark.
    EXPECT_EQ (section[3072], 0xFF);

    // Channel 64 does not exist in the section.
    auto* cpu = schematic->XgetSystemComponent (XSchematicContainer::C_cpuSlot);
    // Raising the count to 65 brings channel 64 into the compile. Its entry would start at 64 *
    // 256 = 16384, past the 64 entries of channels 0 to 63, and the compile has to fail rather
    // than write there.
    cpu->inputChannelCount = 65;
    values->XsetValue (7, 64, 0, 7, 1);
    values->XsetValue (7, 64, 0, 8, 3);
    Images again (QUELTO_DSP_VARNEL, 1);
    EXPECT_FALSE (compile (again));
    EXPECT_EQ (message, literal (71) + "SCH0008\n");

    // A netlist of another family has no section.
    message = {};
    Images pelorand (QUELTO_DSP_PELORAND, 1);
    EXPECT_FALSE (compile (pelorand));
    // Only the end is compared, which leaves room for other messages before it.
    EXPECT_TRUE (message.endsWith (literal (71) + "SCH0008\n"));
}

TEST_F (SchematicCompileTest, ParametersFollowComponentIDsAndRecordsTheSequence)
{
    setFamily (QUELTO_DSP_VARNEL, 1, 1000);
    XDSPCompilableComponent* g[4];
    // Out of order and with a duplicate on purpose. Sorted by ID the modules come as 1, 7, 7, 40,
    // that is g[3], g[1], g[2], g[0]; an unstable sort could swap the two sevens.
    const juce::uint16 ids[] = { 40, 7, 7, 1 };

    for (int i = 0; i < 4; ++i)
    {
        g[i] = add (DSPFixtures::gainID);
        g[i]->componentID = ids[i];
    }

    Images images (QUELTO_DSP_VARNEL, 1);
    ASSERT_TRUE (compile (images)) << message;

    // Ascending IDs; the two modules of ID 7 keep their sequence order.
    EXPECT_EQ (TestDSPModule::parameterOrder, juce::Array<const void*> ({ g[3], g[1], g[2], g[0] }));

    // The records follow the sequence: the first one is the first child's.
    const auto* block = images.netlist->XgetBuffer();
    // Records begin at byte 24, right after the header, and open with the object ID of the module,
    // high byte first.
    EXPECT_EQ ((block[24] << 8) | block[25], (int) DSPFixtures::gainID);
}

TEST_F (SchematicCompileTest, PresetsOfNamedSlotsAreWrittenUpToTheFamilysSlotCount)
{
    for (int type : { QUELTO_DSP_PELORAND, QUELTO_DSP_VARNEL })
    {
        auto project = make<XProjectContainer> (130001);
        ASSERT_NE (project, nullptr);
        // The schematic is tied to this round's project, through which the compile finds the named
        // presets.
        schematic = make<XSchematicContainer> (schematicID, project.get());
        setFamily (type, 1, 1000);
        auto* gain = add (DSPFixtures::gainID);
        XUniqueName names;
        juce::uint32 offers = 0;
        ASSERT_TRUE (gain->Xset3rdPartyConfig (0, "Level", names, offers));

        // Slot 5 exists in both families, while 150 is beyond the last slot that Pelorand writes.
        for (juce::uint16 slot : { 5, 150 })
            gain->XsetCurrentValueToPreset (slot);

        // The device enables the slots of the project's presets in a fresh image.
        const auto enable = [] (Images& images)
        {
            // Each new image set needs this again, because the enabled slots are kept in the
            // preset image and not in the schematic.
            for (juce::uint16 slot : { 5, 150 })
                images.preset->XenablePreset (slot, "Scene", false);
        };

        Images images (type, 1);
        enable (images);
        ASSERT_TRUE (compile (images)) << message;
        // The slot is filled in the module and enabled in the image, yet without a project preset
        // of that number nothing is written for it.
        EXPECT_EQ (images.preset->XgetPresetDataSize (5), 0);   // no named preset: no preset data
        EXPECT_EQ (images.config->XgetNumOfConfig(), 1);       // the configurations all the same

        project->XgetPresetContainer()->XaddProjectPresetData (5, "Five", false);
        project->XgetPresetContainer()->XaddProjectPresetData (150, "Late", false);
        Images again (type, 1);
        enable (again);
        ASSERT_TRUE (compile (again)) << message;
        EXPECT_GT (again.preset->XgetPresetDataSize (5), 0);
        // Now that both slots are named, the family alone decides: Varnel writes slot 150 and
        // Pelorand leaves it out without failing the compile.
        EXPECT_EQ (again.preset->XgetPresetDataSize (150) > 0, type != QUELTO_DSP_PELORAND) << type;

        // A preset write refused stops the compile.
        message = {};
        status = QUELTO_RESULT_OK;
        Images refused (type, 1);
        // The missing preset image makes the preset step fail after the netlist has been passed in
        // properly, so the message names the presets.
        EXPECT_FALSE (schematic->XcompileSchematic (&device, refused.netlist.get(), nullptr, refused.config.get(), status, message));
        EXPECT_EQ (message, literal (94) + "\n");
        EXPECT_EQ (countLog ("XSchematicContainer::xgeneratePresetData: Error generating DSP  module preset"), 1);
        // The log entry is expected exactly once per family, so the first round must not leave its
        // own behind.
        clearLog();
        // Destroyed before the project of this round, which goes at the end of the loop body and
        // which the schematic refers to.
        schematic.reset();
    }
}

TEST_F (SchematicCompileTest, CompilingTwiceGivesTheSameImages)
{
    setFamily (QUELTO_DSP_VARNEL, 3, 1000, { 100000, 0, 0, 0, 0, 0, 0 });
    chain (5, 100);
    Images first (QUELTO_DSP_VARNEL, 3), second (QUELTO_DSP_VARNEL, 3);

    ASSERT_TRUE (compile (first)) << message;
    ASSERT_TRUE (compile (second)) << message;
    // Compares the full capacity and not just the used records, so a counter, buffer ID or stray
    // byte carried over from the first run would show.
    EXPECT_EQ (0, memcmp (first.netlist->XgetBuffer(), second.netlist->XgetBuffer(), first.netlist->XgetCapacity()));
    EXPECT_EQ (first.netlist->XgetHashText(), second.netlist->XgetHashText());
}

TEST_F (SchematicCompileTest, TheDebugSettingDumpsEveryCore)
{
    // Switched off again by TearDown.
    XSystemSetting::C_Singleton.logDSPDebug = true;
    setFamily (QUELTO_DSP_VARNEL, 3, 1000, { 100000, 0, 0, 0, 0, 0, 0 });
    chain (1);
    Images images (QUELTO_DSP_VARNEL, 3);
    ASSERT_TRUE (compile (images)) << message;

    for (int core = 0; core < 3; ++core)
    {
        const auto text = folder.child ("DSP_debug_" + juce::String (core) + ".txt").loadFileAsString();
        // A line is "0x", eight hex digits and a comma, 11 characters, plus CR and LF. 2048 lines
        // of four bytes each cover 8192 bytes of a core.
        EXPECT_EQ (text.length(), 2048 * 13) << core;    // 2048 lines "0x%02x%02x%02x%02x," with CR LF
        // The first header word is the small record count, so its leading digits are zeros.
        EXPECT_TRUE (text.startsWith ("0x000"));
        EXPECT_EQ (text.substring (11, 13), "\r\n");
    }
}

TEST_F (SchematicCompileTest, ACompileWithoutImagesOrWhileAnotherRunsIsRefused)
{
    setFamily (QUELTO_DSP_VARNEL, 1, 1000);
    EXPECT_FALSE (schematic->XcompileSchematic (&device, nullptr, nullptr, nullptr, status, message));
    EXPECT_EQ (message, literal (71) + "SCH0003\n");
    EXPECT_EQ (countLog ("XSchematicContainer::XcompileSchematic: Null device or netlist passed in. Abort!"), 1);

    XUniqueVarnelAudioIOBufferID audio (4096, 4097, 4098);
    XUniqueVarnelLogicIOBufferID logic (4096, 4097, 4098);
    // Stands for a running compile: the scope enters its allocators in the static pointers of
    // XCompilableComponent, and a second compile recognises the first by them.
    XIOBufferAllocatorScope running (&audio, &logic);
    message = {};
    Images images (QUELTO_DSP_VARNEL, 1);

    EXPECT_FALSE (compile (images));
    EXPECT_EQ (status, QUELTO_RESULT_ERROR);
    EXPECT_EQ (countLog ("Another compile is running"), 1);
    EXPECT_EQ (XCompilableComponent::C_audioIOBufferSequencePtr, &audio);   // the running compile keeps its allocators
}

TEST_F (SchematicCompileTest, AnExhaustedBufferPoolFailsTheCompile)
{
    struct Exhausted : public TestDSPModule
    {
        // Reports exhaustion through both the return value and the audio ID, so a caller looking
        // at either one sees 0xFFFF.
        juce::uint16 XgetNextIOBuffer (QueltoIOType, juce::uint16& a, juce::uint16&) override
        {
            a = 0xFFFF;
            return 0xFFFF;
        }
    };

    // Must come before chain, which creates its modules from the registered class.
    classes.replace ("XDSPCompilableComponent", [] (const void*) -> XBaseObject* { return new Exhausted(); });
    setFamily (QUELTO_DSP_VARNEL, 1, 1000);
    chain (1);
    Images images (QUELTO_DSP_VARNEL, 1);

    EXPECT_FALSE (compile (images));
    // The same text as for a record that outgrows its space in the limits test.
    EXPECT_EQ (message, literal (64) + "\n");
    // A failed compile has to release the allocators as well; if the pointer stayed set, the next
    // compile would be refused as overlapping.
    EXPECT_EQ (XCompilableComponent::C_audioIOBufferSequencePtr, nullptr);
}

TEST_F (SchematicCompileTest, ValidationReportsUnsupportedModulesAndIgnoresTheMipsLimit)
{
    addDSPDefinition ("<DEFINITION ID=\"14\" NAME=\"Sharp\" SUPPORTED_PROCESSOR=\"OTHER\"><IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>");
    addDSPDefinition ("<DEFINITION ID=\"15\" NAME=\"Slow\" EXCLUDED_SAMPLING_RATE=\"2\"><IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>");

    setFamily (QUELTO_DSP_PELORAND, 1, 1000);
    schematic->samplingRate = 2;
    auto* slow = add (15, 0, 1, 0, "Slow one");

    message = "kept\n";
    // Validation passes for Pelorand although the definition excludes the rate in use.
    EXPECT_TRUE (schematic->XvalidateDSPModules (&device, nullptr, message));     // Pelorand: the rate is not checked
    EXPECT_EQ (message, "kept\n");
    // This check does look at the rate, appends its finding to the text already there and marks
    // the module as not valid.
    EXPECT_FALSE (schematic->XreValidateDSPModule (device.processor, message));   // the re-check tests it
    EXPECT_EQ (message, "kept\n\"Slow one\" -- " + literal (122) + "\"Slow\"" + literal (373) + "192KHz\n");
    EXPECT_FALSE (slow->valid);

    auto* sharp = add (14, 0, 1, 0, "Sharp one");
    auto* lost = add (DSPFixtures::gainID, 0, 1, 1, "Lost");
    // A module without a definition is reported with an empty type name.
    lost->definition = nullptr;
    // From here on the ordinary validation tests the rate too, so the slow module joins the two
    // unsupported ones.
    schematic->dspType = QUELTO_DSP_VARNEL;
    message = {};

    EXPECT_FALSE (schematic->XvalidateDSPModules (&device, nullptr, message));
    // One line per module in the order they were added: the module's name, its type and the
    // reason, either the excluded rate or the unsupported processor.
    EXPECT_EQ (message, "\"Slow one\" -- " + literal (122) + "\"Slow\"" + literal (373) + "192KHz\n"
                      + "\"Sharp one\" -- " + literal (122) + "\"Sharp\"" + literal (123) + "\n"
                      + "\"Lost\" -- " + literal (122) + "\"\"" + literal (123) + "\n");
    EXPECT_FALSE (sharp->valid);
    // The module without a definition appears in the message and the result is false, but its
    // valid flag is left as it was.
    EXPECT_TRUE (lost->valid);

    message = {};
    EXPECT_FALSE (schematic->XvalidateDSPModules (nullptr, nullptr, message));
    EXPECT_EQ (message, literal (71) + "SCH0007\n");

    // A design of 400 % still validates: only the sequence and the per-core limits can fail.
    schematic = make<XSchematicContainer> (schematicID);
    setFamily (QUELTO_DSP_VARNEL, 1, 1000);
    add (DSPFixtures::gainID, 3850);
    EXPECT_TRUE (schematic->XvalidateSchematic (&device, status, message));
    // The overload must not bring up a message box either.
    EXPECT_TRUE (boxes.requests.empty());
}

/** The program's own DSP modules, compiled end to end. */
class SchematicGoldenTest : public SchematicCompileTest
{
protected:
    void SetUp() override
    {
        SchematicCompileTest::SetUp();
        // Registered after the base set-up so that this entry is the one in force, and the records
        // come from the real module code instead of the test module.
        classes.replace ("XDSPCompilableComponent", [] (const void*) -> XBaseObject* { return new XDSPCompilableComponent(); });
    }

    /** The 16-bit words of a core block from the first record to the position given. */
    static juce::String words (const Images& images, juce::uint32 core, int from, int to)
    {
        // Lists big-endian words in decimal, from the first offset up to but not including the
        // second. Both are byte offsets within the core's block, so 24 to 60 gives 18 words.
        juce::StringArray result;
        const auto* block = images.netlist->XgetBuffer() + core * images.netlist->XgetBlockSize();

        for (int i = from; i < to; i += 2)
            result.add (juce::String ((block[i] << 8) | block[i + 1]));

        return result.joinIntoString (" ");
    }
};

TEST_F (SchematicGoldenTest, InputGainOutputOnOneCore)
{
    for (int type : { QUELTO_DSP_PELORAND, QUELTO_DSP_VARNEL })
    {
        schematic = make<XSchematicContainer> (schematicID);
        setFamily (type, 1, 1000);
        chain (1);
        Images images (type, 1);
        ASSERT_TRUE (compile (images)) << message;

        // Pelorand buffers count from 2 (0 and 1 are the empty ones), Varnel ones from 4098.
        const juce::String b (type == QUELTO_DSP_PELORAND ? 2 : 4098), c (type == QUELTO_DSP_PELORAND ? 3 : 4099);
        // A record has four words, starting with object ID, input count and output count, and then
        // the input and output buffers. Source and sink have a single buffer, so a zero word fills
        // them up to 12 bytes, the same length as the gain.
        EXPECT_EQ (words (images, 0, 24, 60), "1 0 1 0 " + b + " 0 "          // source, padded to 4 bytes
                                              "2 1 1 0 " + b + " " + c + " "   // gain
                                              "5 1 0 0 " + c + " 0") << type;  // sink, padded
        // Three records and four buffers, the two empty ones and the two in use. Word 7, the count
        // of buffers shared between cores, is 4 as well because one core is not split.
        EXPECT_EQ (words (images, 0, 0, 24), juce::String ("3 4 9 0 0 0 0 4 0 0 3 0")) << type;
    }
}

TEST_F (SchematicGoldenTest, AnOutputOnTheLastCoreReadsRenumberedBuffers)
{
    setFamily (QUELTO_DSP_VARNEL, 3, 1000, { 100000, 0, 0, 0, 0, 0, 0 });
    auto modules = chain (1);
    add (DSPFixtures::gainID);   // an unconnected module: the empty buffers keep their IDs
    Images images (QUELTO_DSP_VARNEL, 3);
    ASSERT_TRUE (compile (images)) << message;

    // The gain's output crosses to core 2 and takes the first new ID (4098); the source's
    // buffer, on core 0 alone, the next one (4099).
    EXPECT_EQ (modules[2]->coreNumber, 2);
    // The source writes 4099, the unconnected gain reads 4096 and writes 4097, and the gain of the
    // chain reads 4099 and writes 4098. The unconnected module stands before the chain's gain
    // although it was added last.
    EXPECT_EQ (words (images, 0, 24, 60), juce::String ("1 0 1 0 4099 0 2 1 1 0 4096 4097 2 1 1 0 4099 4098"));
    // The sink on core 2 reads 4098, the ID that core 0 writes, so both cores must use the same
    // new number.
    EXPECT_EQ (words (images, 2, 24, 36), juce::String ("5 1 0 0 4098 0"));
    // Words 1 and 7 show the split: four audio buffers, 4096 to 4099, of which the first three, up
    // to 4098, are numbered as shared between cores. Giving crossing buffers the lowest IDs lets a
    // simple count describe them.
    EXPECT_EQ (words (images, 0, 0, 24), juce::String ("3 4 9 0 0 0 0 3 0 0 3 0"));
    // One record, but still the audio count of 4: that word covers the whole schematic and is the
    // same on both cores.
    EXPECT_EQ (words (images, 2, 0, 6), juce::String ("1 4 3"));
}
