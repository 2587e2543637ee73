#include "model/logic/LogicFixtures.h"

using namespace LogicFixtures;

class XCTLLogicGatesTest : public LogicTest
{
protected:
    XCTLCompilableComponent* gate (QueltoObjectID id, int channels) { return opened (id, channels); }
};

TEST_F (XCTLLogicGatesTest, AndWritesItsOutputWhenEveryInputHoldsAValueAndOneChanged)
{
    gate (C_and, 2);

    // Right after initialisation update-pending asks for a pass, but no input holds a value.
    EXPECT_EQ (pass(), juce::StringArray());
    EXPECT_FALSE (valid (out (0)));

    // One input alone holds the output back.
    EXPECT_EQ (pass ({ { in (0), true } }), juce::StringArray ({ "9/0/0/0=1" }));
    EXPECT_FALSE (valid (out (0)));

    EXPECT_EQ (pass ({ { in (1), true } }), juce::StringArray ({ "9/1/0/0=1", "9/255/0/1=1" }));
    EXPECT_TRUE ((bool) value (out (0)));
    EXPECT_EQ (fullChanges[1], "/CTL/AND____C/5/9/255/0/1=1");

    // A changed input with the same state writes the output again but reports no input.
    EXPECT_EQ (pass ({ { in (0), true } }), juce::StringArray ({ "9/255/0/1=1" }));
    EXPECT_EQ (pass ({ { in (0), false } }), juce::StringArray ({ "9/0/0/0=0", "9/255/0/1=0" }));
    EXPECT_EQ (pass ({ { in (0), true } }), juce::StringArray ({ "9/0/0/0=1", "9/255/0/1=1" }));

    // Nothing changed: nothing is evaluated.
    EXPECT_EQ (pass(), juce::StringArray());
}

TEST_F (XCTLLogicGatesTest, OrAndXorCombineAllInputs)
{
    struct Case { QueltoObjectID id; std::vector<bool> inputs; const char* output; };
    const Case cases[] = {
        { C_or, { false, false, false }, "0" }, { C_or, { false, true, false }, "1" },
        { C_xor, { true, true, true }, "1" }, { C_xor, { true, true, false }, "0" }, { C_xor, { false, false, true }, "1" },
        { C_and, { true, true, true }, "1" }, { C_and, { true, false, true }, "0" } };

    for (auto& c : cases)
    {
        driver.XcloseEvaluation();
        blocks.clear();
        gate (c.id, 3);

        for (int i = 0; i < 3; ++i)
            driver.XsetBufferValue (in (i), (bool) c.inputs[(size_t) i]);

        const auto result = pass();
        ASSERT_FALSE (result.isEmpty());
        EXPECT_EQ (result[result.size() - 1], juce::String ("9/255/0/1=") + c.output) << c.id << " " << result.joinIntoString (",");
    }
}

TEST_F (XCTLLogicGatesTest, NotInvertsEachChangedChannelOnItsOwnOutput)
{
    gate (C_not, 3);
    EXPECT_EQ (pass ({ { in (2), true } }), juce::StringArray ({ "9/2/0/0=1", "9/2/0/1=0" }));
    EXPECT_FALSE ((bool) value (out (2)));
    EXPECT_FALSE (valid (out (0)));

    // A changed input whose state is the last one still writes and reports the output.
    EXPECT_EQ (pass ({ { in (2), true } }), juce::StringArray ({ "9/2/0/1=0" }));
    EXPECT_EQ (pass ({ { in (0), false } }), juce::StringArray ({ "9/0/0/1=1" }));
    EXPECT_TRUE ((bool) value (out (0)));
}

TEST_F (XCTLLogicGatesTest, GatesChainedThroughTheTablePropagateInOnePass)
{
    // NOT (buffer 10 -> 20) feeds AND input 1 (inputs 20, 21 -> 30), in evaluation order.
    auto* inverter = block (C_not, 1, 1);
    auto* conjunction = block (C_and, 2, 2);
    inverter->bufferTable[0] = 10;
    inverter->bufferTable[64] = 20;
    conjunction->bufferTable[0] = 21;
    conjunction->bufferTable[1] = 20;
    conjunction->bufferTable[64] = 30;
    conjunction->dynamicID = 1;
    ASSERT_TRUE (open());

    driver.XsetBufferValue (21, true);
    pass ({ { 10, false } });
    EXPECT_EQ (fullChanges, juce::StringArray ({ "/CTL/NOT____C/1/9/0/0/1=1", "/CTL/AND____C/2/9/0/0/0=1",
                                                 "/CTL/AND____C/2/9/1/0/0=1", "/CTL/AND____C/2/9/255/0/1=1" }));
    EXPECT_TRUE ((bool) value (30));
}
