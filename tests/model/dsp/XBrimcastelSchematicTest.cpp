/*
 * Tests how a Brimcastel schematic spreads modules over three cores, stores its pureAW flag,
 * passes an AW design file to the netlist and creates modules from AW JSON. Modules are placed as
 * children of one container, and their order decides the cores that validation writes into
 * coreNumber. The tests change that container step by step, so later expectations in a test depend
 * on the modules and flags left by earlier ones.
 */
#include <gtest/gtest.h>

#include "model/dsp/SchematicFixtures.h"

#include "ids/images/XDSPBrimcastelNetlist.h"
#include "model/dsp/XAWDSPModuleComponent.h"
#include "model/dsp/XBrimcastelSchematicContainer.h"
#include "services/XLiteral.h"

using namespace SchematicFixtures;

/** An AW module of the test: the placement rules only ask what it is. */
class BrimcastelTestAWModule : public XAWDSPModuleComponent {};

// Adds an AW definition and a three-core container to the plain schematic fixture. The inherited
// schematic stays available for comparing the two kinds.
class BrimcastelSchematicTest : public DSPSchematicTest
{
protected:
    static constexpr QueltoObjectID awID = 4096;

    void SetUp() override
    {
        DSPSchematicTest::SetUp();
        addDSPDefinition ("<DEFINITION ID=\"4096\" NAME=\"AWMixer\"><IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"/></DEFINITION>");
        // Definition 4096 needs a concrete class behind it; both place and the JSON import then
        // obtain this test class from the factory.
        classes.replace ("XAWDSPModuleComponent", [] (const void*) -> XBaseObject* { return new BrimcastelTestAWModule(); });
        brimcastel = make<XBrimcastelSchematicContainer> (130028);
        ASSERT_NE (brimcastel, nullptr);
        brimcastel->numDSPCore = 3;
        brimcastel->XsetDeviceResource (1000, std::array<juce::uint32, 7> {}.data(), 0, 0, {});
    }

    // Appends a one-channel module to the container. The order of calls matters to the tests,
    // because cores are given out in child order.
    XDSPCompilableComponent* place (QueltoObjectID id, const juce::String& moduleName)
    {
        auto module = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (id, brimcastel.get());
        module->inputChannelCount = module->outputChannelCount = 1;
        module->XreConstructIOPointsFromDefinition();
        module->XsetName (moduleName);
        auto* placed = module.get();
        brimcastel->XaddChild (placed);
        // The owner lets go only once the container has the child, so exactly one of them is left
        // to delete it.
        module.release();
        return placed;
    }

    // Joins the core numbers in the order of the arguments, so one string compares a whole
    // placement and a failure shows all of it.
    juce::String coresOf (std::initializer_list<XDSPCompilableComponent*> modules)
    {
        juce::StringArray cores;

        for (auto* m : modules)
            cores.add (juce::String (m->coreNumber));

        return cores.joinIntoString (" ");
    }

    // Clears status and message before each run, so that an exact comparison of the message sees
    // the text of this run alone.
    bool validate()
    {
        status = QUELTO_RESULT_OK;
        message = {};
        return brimcastel->XvalidateSchematic (&device, status, message);
    }

    std::unique_ptr<XBrimcastelSchematicContainer> brimcastel;
    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
};

TEST_F (BrimcastelSchematicTest, AnAWModuleTakesACoreOfItsOwnInAMixedDesign)
{
    auto* x = place (DSPFixtures::gainID, "X");
    auto* aw1 = place (awID, "AW1");
    auto* y = place (DSPFixtures::gainID, "Y");
    ASSERT_TRUE (validate()) << message;
    // X stays on core 0, AW1 moves on to core 1, and Y may not share it and moves to core 2, the
    // last of three.
    EXPECT_EQ (coresOf ({ x, aw1, y }), "0 1 2");

    // A second AW module meets the rule on the last core.
    place (awID, "AW2");
    EXPECT_FALSE (validate());
    // The message names the definition, AWMixer, and not the module's own name, AW2.
    EXPECT_EQ (message, XLiteral::XgetLiteral (356) + "AWMixer" + XLiteral::XgetLiteral (357) + "\n");

    // A pure AW design is placed by the ordinary rules.
    brimcastel->pureAW = true;
    EXPECT_TRUE (validate());
    EXPECT_EQ (coresOf ({ x, aw1, y }), "0 0 0");
}

TEST_F (BrimcastelSchematicTest, TheModuleAfterAnAWModuleArmsNothing)
{
    auto* aw1 = place (awID, "AW1");
    auto* aw2 = place (awID, "AW2");
    auto* z = place (DSPFixtures::gainID, "Z");
    ASSERT_TRUE (validate()) << message;
    // AW1 skips core 0 although nothing was placed there, and makes the next module move on to
    // core 2. That module is AW2, which uses up the move without asking for another, so Z shares
    // core 2. A further move would need a fourth core.
    EXPECT_EQ (coresOf ({ aw1, aw2, z }), "1 2 2");
}

TEST_F (BrimcastelSchematicTest, PureAWIsWrittenOnlyWhenSetAndReadExactly)
{
    brimcastel->pureAW = true;
    auto file = folder.child ("brim.xml");
    ASSERT_TRUE (brimcastel->XsaveSchematicXML (file, false));
    EXPECT_TRUE (file.loadFileAsString().contains ("<BRIMCASTEL_SCHEMATIC"));
    EXPECT_TRUE (file.loadFileAsString().contains (" PURE_AW=\"TRUE\""));

    auto loaded = make<XBrimcastelSchematicContainer> (130028);
    ASSERT_TRUE (loaded->XloadSchematicXML (file));
    EXPECT_TRUE (loaded->pureAW);

    auto lower = juce::parseXML ("<BRIMCASTEL_SCHEMATIC PURE_AW=\"true\"/>");
    // pureAW is true from the load above, so a false result shows that the attribute was read and
    // rejected, not merely ignored. Only the upper-case TRUE sets the flag.
    loaded->XloadXMLAttribute (lower.get());
    EXPECT_FALSE (loaded->pureAW);

    brimcastel->pureAW = false;
    ASSERT_TRUE (brimcastel->XsaveSchematicXML (file, false));
    // A false flag leaves no attribute at all. The check also relies on the second save replacing
    // the contents of the same file.
    EXPECT_FALSE (file.loadFileAsString().contains ("PURE_AW"));

    // A plain schematic does not take a Brimcastel file.
    EXPECT_FALSE (schematic->XloadSchematicXML (file));
}

TEST_F (BrimcastelSchematicTest, TheNetlistLearnsTheFirstAWDesignFile)
{
    place (DSPFixtures::gainID, "X");
    XDSPQueltoNetlist::Ptr netlist = new XDSPBrimcastelNetlist();
    netlist->XinitializeNetlistHeader (1, 3);
    juce::ReferenceCountedObjectPtr<XDSPQueltoPreset> preset = new XDSPBrimcastelPreset();
    XDSPVarnel3rdPartyControlConfig config;

    ASSERT_TRUE (brimcastel->XcompileSchematic (&device, netlist.get(), preset.get(), &config, status, message)) << message;
    // With no AW module among the children the compile succeeds and the design file name stays
    // empty.
    EXPECT_TRUE (dynamic_cast<XDSPBrimcastelNetlist*> (netlist.get())->XgetAWDesignFile().isEmpty());

    place (awID, "AW1");
    // A fresh netlist is used, so the name found below can only come from the second compile.
    XDSPQueltoNetlist::Ptr again = new XDSPBrimcastelNetlist();
    again->XinitializeNetlistHeader (1, 3);
    ASSERT_TRUE (brimcastel->XcompileSchematic (&device, again.get(), preset.get(), &config, status, message)) << message;
    // The file name is built from the definition's name under the AWSchematicStore folder, not
    // from the module name AW1.
    EXPECT_EQ (dynamic_cast<XDSPBrimcastelNetlist*> (again.get())->XgetAWDesignFile(),
               folder.get().getFullPathName() + "/AWSchematicStore/AWMixer.awb");

    // Any other netlist image is refused.
    XDSPQueltoNetlist::Ptr varnel = new XDSPVarnelNetlist();
    varnel->XinitializeNetlistHeader (1, 3);
    EXPECT_FALSE (brimcastel->XcompileSchematic (&device, varnel.get(), preset.get(), &config, status, message));
}

TEST_F (BrimcastelSchematicTest, AnAWDesignCreatesItsModulesInTheCallersSchematic)
{
    // The length is counted in UTF-8 bytes, not characters, since the import takes a raw buffer.
    const auto import = [this] (const juce::String& text)
    {
        return XSchematicContainer::XloadContainerAWJsonFromDataBuffer ((const unsigned char*) text.toRawUTF8(),
                                                                       (juce::uint32) text.getNumBytesAsUTF8(), *brimcastel);
    };

    // An empty array, an object without a class and an empty buffer all succeed without creating
    // anything. A bare number and cut-off JSON fail.
    EXPECT_TRUE (import ("[]"));
    EXPECT_TRUE (import ("{\"mod_name\":\"x\"}"));
    EXPECT_TRUE (XSchematicContainer::XloadContainerAWJsonFromDataBuffer (nullptr, 0, *brimcastel));
    EXPECT_FALSE (import ("42"));
    EXPECT_FALSE (import ("[{\"mod_name\":"));
    EXPECT_TRUE (brimcastel->children.isEmpty());

    // A class that is no AW module kind (hex 1FFE3 is 65507, a card) builds nothing.
    EXPECT_FALSE (import ("[{\"mod_name\":\"Card\",\"classID\":\"1FFE3\"}]"));
    EXPECT_TRUE (brimcastel->children.isEmpty());

    // Quoted with escaped quotes, as units send it; entries without a name or class are passed over.
    EXPECT_TRUE (import ("\"[{\\\"mod_name\\\":\\\"Zone \\u00e9\\\",\\\"classID\\\":\\\"11000\\\",\\\"ctrlList\\\":[{\\\"ctrl_name\\\":\\\"gain\\\",\\\"size\\\":2}]},"
                         "{\\\"classID\\\":\\\"1000\\\"}]\""));
    ASSERT_EQ (brimcastel->children.size(), 1);
    auto* module = dynamic_cast<XAWDSPModuleComponent*> (brimcastel->children[0]);
    ASSERT_NE (module, nullptr);
    // Hex 11000 is 69632, and 69632 - 65536 = 4096, the AW definition added in SetUp.
    EXPECT_EQ (module->objectID, 4096u);   // 0x11000 modulo 65536
    EXPECT_EQ (module->name, juce::String (juce::CharPointer_UTF8 ("Zone \xc3\xa9")));
    EXPECT_EQ (module->x, 10);
    EXPECT_EQ (module->width, 100);
    EXPECT_EQ (module->height, 60);
}
