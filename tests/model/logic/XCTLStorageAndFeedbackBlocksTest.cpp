#include "model/logic/LogicFixtures.h"

using namespace LogicFixtures;

class XCTLStorageAndFeedbackBlocksTest : public LogicTest
{
protected:
    XCTLCompilableComponent* single (QueltoObjectID id, int channels = 1) { return opened (id, channels); }
};

TEST_F (XCTLStorageAndFeedbackBlocksTest, StorageReportsAChangedInputAsStateAndStoredValue)
{
    single (C_lstore);
    EXPECT_EQ (pass(), juce::StringArray());
    EXPECT_EQ (pass ({ { in (0), true } }), juce::StringArray ({ "9/0/0/0=1", "5/0/0/2=1" }));
    EXPECT_TRUE ((bool) value (out (0)));
    EXPECT_EQ (pass ({ { in (0), true } }), juce::StringArray());

    // A stored value from the network is kept but never written to the output.
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/LSTORE_C/5/5/0/0/2", "0"));
    EXPECT_EQ (pass(), juce::StringArray());
    EXPECT_TRUE ((bool) value (out (0)));

    driver.XcloseEvaluation();
    blocks.clear();
    single (C_nstore);
    const auto nan = std::nan ("");
    EXPECT_EQ (pass ({ { in (0), nan } }).size(), 2);
    EXPECT_EQ (pass ({ { in (0), nan } }).size(), 2);   // a NaN never equals the last value

    driver.XcloseEvaluation();
    blocks.clear();
    single (C_bstore);
    EXPECT_EQ (pass ({ { in (0), bytesValue ("010a") } }), juce::StringArray ({ "9/0/0/0=010a", "5/0/0/2=010a" }));
    EXPECT_EQ (pass ({ { in (0), 3.0 } }), juce::StringArray());
}

TEST_F (XCTLStorageAndFeedbackBlocksTest, FeedbackPassesItsInputOnePassLate)
{
    single (C_lfb, 2);

    // First pass: the outputs get the initial values, unreported.
    EXPECT_EQ (pass(), juce::StringArray());
    EXPECT_TRUE (valid (out (0)) && valid (out (1)));
    EXPECT_FALSE ((bool) value (out (0)));

    EXPECT_EQ (pass ({ { in (0), true } }), juce::StringArray ({ "9/0/0/0=1" }));
    EXPECT_FALSE ((bool) value (out (0)));
    EXPECT_EQ (pass(), juce::StringArray());
    EXPECT_TRUE ((bool) value (out (0)));

    // An input changed to the same value is passed on again without a report.
    EXPECT_EQ (pass ({ { in (0), true } }), juce::StringArray());
    EXPECT_EQ (pass(), juce::StringArray());

    // Initial values from the network do not touch an output that holds a value; channel 255
    // names no channel.
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/LFB____C/5/0/1/0/2", "1"));
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/LFB____C/5/0/255/0/2", "1"));
    pass();
    EXPECT_FALSE ((bool) value (out (1)));
}

TEST_F (XCTLStorageAndFeedbackBlocksTest, ALoopThroughFeedbackAdvancesOneStepPerPass)
{
    // NOT (20 -> 21) feeds the feedback block (21 -> 20): an oscillator of one step per pass.
    auto* feedback = block (C_lfb, 1, 1);
    auto* inverter = block (C_not, 1, 2);
    feedback->bufferTable[0] = 21;
    feedback->bufferTable[64] = 20;
    inverter->bufferTable[0] = 20;
    inverter->bufferTable[64] = 21;
    inverter->dynamicID = 1;
    ASSERT_TRUE (open());

    juce::StringArray outputs;

    for (int n = 0; n < 4; ++n)
    {
        pass();
        outputs.add (value (21).toString());
    }

    EXPECT_EQ (outputs, juce::StringArray ({ "1", "0", "1", "0" }));

    // Numeric and binary loops carry their values the same way.
    driver.XcloseEvaluation();
    blocks.clear();
    single (C_nfb);
    pass ({ { in (0), 2.5 } });
    EXPECT_DOUBLE_EQ ((double) value (out (0)), 0.0);
    pass();
    EXPECT_DOUBLE_EQ ((double) value (out (0)), 2.5);

    driver.XcloseEvaluation();
    blocks.clear();
    single (C_bfb);
    EXPECT_EQ (pass ({ { in (0), bytesValue ("ab") } }), juce::StringArray ({ "9/0/0/0=ab" }));
    pass();
    EXPECT_EQ (value (out (0)).getBinaryData()->getSize(), 1u);
}
