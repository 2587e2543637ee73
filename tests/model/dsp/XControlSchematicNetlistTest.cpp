/*
 * Tests how a control schematic writes the parameters of its blocks into a netlist. The fixture
 * registers one definition whose parameters differ in DUPLICATE_POLICY, makes the factory return a
 * test block, and hands the schematic and the netlist to generate(). The parameter section is then
 * read back as text and split into targets, which are compared in order. The counters, status and
 * message are fixture members that the call updates, so a test sets them before a run and reads
 * them after it.
 */
#include <gtest/gtest.h>

#include "model/dsp/DSPFixtures.h"

#include "ids/XGenericParameterID.h"
#include "ids/images/XDSPBrimcastelNetlist.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/dsp/XDSPTextRows.h"
#include "model/logic/XCTLModuleComponent.h"
#include "services/XLiteral.h"

/** A control-logic block of a test definition. */
class NetlistTestBlock : public XCTLCompilableComponent {};

/** An I/O bridge block of a test definition. */
class NetlistTestBridge : public XCTLIOModuleComponent {};

class ControlSchematicNetlistTest : public ModelFixtures::LoggedModelTest
{
protected:
    static constexpr QueltoObjectID policiesID = 24;

    void SetUp() override
    {
        LoggedModelTest::SetUp();
        // Parameters 6 (policy NONE) and 7 (NON_CURRENT_VALUE_PARAM) are there to be left out: no
        // test expects a target for either.
        DSPFixtures::addDSPDefinition ("<DEFINITION ID=\"24\" NAME=\"POLICY_C\"><IO G_1_T_17_IN=\"1\" G_2_T_17_OUT=\"1\" IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"/>"
                                       "<DSP_PARAMETER ID=\"1\" NAME=\"Module\" VT=\"0\" DEFAULT=\"11\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
                                       "<DSP_PARAMETER ID=\"2\" NAME=\"Channel\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                                       "<DSP_PARAMETER ID=\"3\" NAME=\"Aux\" VT=\"3\" DEFAULT=\"\" MODTYPE=\"0\" DUPLICATE_POLICY=\"AUX\"/>"
                                       "<DSP_PARAMETER ID=\"4\" NAME=\"AuxCh0\" VT=\"0\" DEFAULT=\"4\" MODTYPE=\"1\" DUPLICATE_POLICY=\"AUX_CHNL0\"/>"
                                       "<DSP_PARAMETER ID=\"5\" NAME=\"ChAux\" VT=\"0\" DEFAULT=\"5\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL_AUX\"/>"
                                       "<DSP_PARAMETER ID=\"6\" NAME=\"None\" VT=\"0\" DEFAULT=\"6\" MODTYPE=\"0\" DUPLICATE_POLICY=\"NONE\"/>"
                                       "<DSP_PARAMETER ID=\"7\" NAME=\"Hidden\" VT=\"0\" DEFAULT=\"7\" MODTYPE=\"0\" NON_CURRENT_VALUE_PARAM=\"TRUE\" DUPLICATE_POLICY=\"MODULE\"/>"
                                       "</DEFINITION>");
        // From here on the factory builds a NetlistTestBlock for this class name, so this has to
        // come before the first add().
        classes.replace ("XDSPCompilableComponent", [] (const void*) -> XBaseObject* { return new NetlistTestBlock(); });
        schematic = make<XControlSchematicContainer> (130022);
        netlist.XinitializeNetlistHeader (42, 1);
    }

    XCTLCompilableComponent* add (int inputs, int outputs)
    {
        auto block = XObjectFactory::XcreateOwned<XCTLCompilableComponent> (policiesID, schematic.get());
        // The channel counts have to be in place before the points are rebuilt from the
        // definition.
        block->inputChannelCount = inputs;
        block->outputChannelCount = outputs;
        block->XreConstructIOPointsFromDefinition();
        auto* placed = block.get();
        // Ownership passes to the schematic, so the returned pointer is valid only as long as the
        // schematic keeps the block.
        schematic->XaddChild (block.release());
        return placed;
    }

    /** The targets written, in order, with their values. */
    juce::StringArray segments()
    {
        juce::String text;

        for (juce::uint32 i = 0; i < netlist.XgetParameterFill(); ++i)
        {
            const auto c = netlist.XgetParameterSection()[i];
            text << (c == 0 ? juce::String() : juce::String::charToString ((juce::juce_wchar) c));
        }

        // A carriage return left at the end would give an empty last string, hence trimEnd. It
        // strips blanks as well, so a blank value can be seen only when its target is not the last
        // one.
        return juce::StringArray::fromTokens (text.trimEnd(), ";\r", "");
    }

    bool generate()
    {
        return schematic->XgenerateNetlistParam (parameters, meters, &netlist, status, message, "Main DSP");
    }

    DSPFixtures::ScopedClasses classes;
    std::unique_ptr<XControlSchematicContainer> schematic;
    XDSPVarnelNetlist netlist;
    juce::uint32 parameters = 0, meters = 0;
    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
};

TEST_F (ControlSchematicNetlistTest, EveryPolicyWritesItsChannelsAndAuxesChannelPassesFirst)
{
    auto* block = add (4, 2);
    block->XsetCurrentValue (0, 2, 0, 2, juce::var (-7));
    ASSERT_TRUE (generate()) << message;

    const auto id = juce::String (block->componentID);
    const auto t = [&id] (int modType, int channel, int aux, int parameter, const juce::String& value)
    {
        return "/CTL/POLICY_C/" + id + "/" + juce::String (modType) + "/" + juce::String (channel) + "/" + juce::String (aux) + "/"
             + juce::String (parameter) + ":" + value;
    };

    juce::StringArray expected;

    // add (4, 2) gives four channels and two auxes. For each channel the CHANNEL target appears
    // once, with aux 0, and the CHANNEL_AUX target once per aux: 4 x (1 + 2) = 12 targets.
    for (int c = 0; c < 4; ++c)
        for (int a = 0; a < 2; ++a)
        {
            if (a == 0)
                expected.add (t (0, c, 0, 2, c == 2 ? "-7" : "0"));

            expected.add (t (0, c, a, 5, "5"));
        }

    // The targets that are not repeated per channel follow. MODULE and AUX carry 255 in the
    // channel field, AUX_CHNL0 carries 0: 1 + 2 x 2 = 5 more, 17 in all.
    for (int a = 0; a < 2; ++a)
    {
        if (a == 0)
            expected.add (t (0, 255, 0, 1, "11"));

        expected.add (t (0, 255, a, 3, " "));   // an empty text is written as one blank
        expected.add (t (1, 0, a, 4, "4"));
    }

    EXPECT_EQ (segments(), expected);
    // The terms stand for MODULE, CHANNEL, AUX, AUX_CHNL0 and CHANNEL_AUX. The two AUX_CHNL0
    // targets, of MODTYPE 1, are in the parameter count and are also the two meters.
    EXPECT_EQ (parameters, 1u + 4u + 2u + 2u + 8u);
    EXPECT_EQ (meters, 2u);
    EXPECT_EQ (status, QUELTO_RESULT_OK);
}

TEST_F (ControlSchematicNetlistTest, ZeroCountsCountAsOneAndAnEmptySchematicWritesNothing)
{
    // Counting carries on from the value passed in instead of starting again at zero.
    parameters = 5;
    ASSERT_TRUE (generate());
    EXPECT_EQ (parameters, 5u);
    EXPECT_TRUE (segments().isEmpty());

    add (0, 0);
    ASSERT_TRUE (generate());
    EXPECT_EQ (parameters, 5u + 1u + 1u + 1u + 1u + 1u);
}

TEST_F (ControlSchematicNetlistTest, LimitsAreNamedWithTheLimitReached)
{
    add (1, 1);
    parameters = 16385;   // more than 16,384 were counted before the first parameter
    EXPECT_FALSE (generate());
    EXPECT_EQ (status, QUELTO_RESULT_ERROR);
    // The block has five parameters to write, yet the message says 16385 + 1 = 16386: the run
    // stops at the first count over the limit.
    EXPECT_EQ (message, XLiteral::XgetLiteral (65) + "16386\n" + XLiteral::XgetLiteral (164) + "16384\n");

    parameters = 0;
    // With the parameter count back at 0, the block's one meter takes this from 2049 to 2050, over
    // the limit of 2048.
    meters = 2049;
    message = {};
    EXPECT_FALSE (generate());
    EXPECT_EQ (message, XLiteral::XgetLiteral (66) + "2050\n" + XLiteral::XgetLiteral (164) + "2048\n");
    EXPECT_EQ (countLog ("XControlSchematicContainer::XgenerateNetlistParam: Meter count exceed system limit. Count is:2050"), 1);

    // A block without its definition: neither count is over, an internal error.
    parameters = meters = 0;
    message = {};
    dynamic_cast<XCTLCompilableComponent*> (schematic->children[0])->definition = nullptr;
    EXPECT_FALSE (generate());
    EXPECT_EQ (message, XLiteral::XgetLiteral (71) + "SCH0006\n");
}

TEST_F (ControlSchematicNetlistTest, BrimcastelUnitsRunNoControlLogic)
{
    add (1, 1);
    XDSPBrimcastelNetlist brimcastel;
    brimcastel.XinitializeNetlistHeader (1, 1);
    EXPECT_FALSE (schematic->XgenerateNetlistParam (parameters, meters, &brimcastel, status, message, "Hall"));
    EXPECT_EQ (status, QUELTO_RESULT_ERROR);
    EXPECT_EQ (message, XLiteral::XgetLiteral (12) + "Hall\" control logic not supported on this device\n");
    EXPECT_TRUE (brimcastel.XgetParameterTargetText().isEmpty());
}

TEST_F (ControlSchematicNetlistTest, GenericProtocolsAreListedOnce)
{
    classes.replace ("XDSPCompilableComponent", [] (const void*) -> XBaseObject* { return new NetlistTestBridge(); });
    // An entry that is already in the list must stay, and stay in front.
    juce::Array<QueltoObjectID> protocols { 99 };

    for (int protocol : { 7, 7, 8 })
    {
        auto bridge = XObjectFactory::XcreateOwned<XCTLIOModuleComponent> (policiesID, schematic.get());
        XDSPGenericParameterID parameter;   // the block keeps a copy
        parameter.PROTOCOL = protocol;
        bridge->XaddDSPParameter (&parameter);
        schematic->XaddChild (bridge.release());
    }

    auto own = XObjectFactory::XcreateOwned<XCTLIOModuleComponent> (policiesID, schematic.get());
    // A parameter of this type adds no protocol to the list.
    XDSPQueltoParameterID ownFamily;
    own->XaddDSPParameter (&ownFamily);
    schematic->XaddChild (own.release());

    schematic->XdetermineGenericProtocol (protocols);
    EXPECT_EQ (protocols, juce::Array<QueltoObjectID> ({ 99, 7, 8 }));
}
