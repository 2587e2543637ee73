#include "model/logic/LogicFixtures.h"

using namespace LogicFixtures;

/** The holders, queues and selectors of both kinds (numbers and byte strings), and the binary
    delay. */
class XCTLRoutingBlocksTest : public LogicTest
{
protected:
    XCTLCompilableComponent* routing (QueltoObjectID id, int channels)
    {
        auto* b = opened (id, channels);
        pass();
        return b;
    }
};

TEST_F (XCTLRoutingBlocksTest, HoldersPassOnTheEnableEdgeOrWhileItIsOnInLevelMode)
{
    routing (C_nbuffer, 2);
    EXPECT_EQ (pass ({ { in (1), 1.5 }, { in (2), 2.0 } }), juce::StringArray ({ "9/0/0/1=1.5", "9/1/0/1=2" }));
    EXPECT_EQ (pass ({ { in (0), true } }), juce::StringArray ({ "9/255/0/0=1", "9/0/0/2=1.5", "9/1/0/2=2" }));
    EXPECT_EQ (pass ({ { in (1), 3.0 } }), juce::StringArray ({ "9/0/0/1=3" }));

    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/NBUFFERC/5/0/255/0/3", "1"));
    EXPECT_EQ (pass ({ { in (1), 4.0 } }), juce::StringArray ({ "9/0/0/1=4", "9/0/0/2=4", "9/1/0/2=2" }));

    // The enable losing its value counts as off.
    driver.XcloseEvaluation();
    blocks.clear();
    routing (C_bbuffer, 1);
    EXPECT_EQ (pass ({ { in (0), true }, { in (1), bytesValue ("0a0b") } }), juce::StringArray ({ "9/255/0/0=1", "9/0/0/1=0a0b", "9/0/0/2=0a0b" }));
    EXPECT_EQ (value (out (0)).getBinaryData()->toBase64Encoding(), bytes ("0a0b").toBase64Encoding());
    EXPECT_EQ (pass ({ { in (1), 5.0 } }), juce::StringArray());   // no bytes: skipped
}

TEST_F (XCTLRoutingBlocksTest, QueuesLetOneValuePerEvaluationOutInChannelOrder)
{
    routing (C_nqueue, 3);
    EXPECT_EQ (pass ({ { in (0), 1.0 }, { in (1), 2.0 }, { in (2), 3.0 } }),
               juce::StringArray ({ "9/0/0/0=1", "9/1/0/0=2", "9/2/0/0=3", "9/255/0/1=1" }));
    bool none[400] {};
    EXPECT_TRUE (blocks[0]->XneedToProcessModule (none));
    EXPECT_EQ (pass ({ { in (1), 2.0 } }), juce::StringArray ({ "9/1/0/0=2", "9/255/0/1=2" }));   // entered again
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/1=3" }));
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/1=2" }));
    EXPECT_FALSE (blocks[0]->XneedToProcessModule (none));

    driver.XcloseEvaluation();
    blocks.clear();
    routing (C_bqueue, 2);
    pass ({ { in (0), bytesValue ("01") }, { in (1), bytesValue ("02") } });
    EXPECT_EQ (changes[2], "9/255/0/1=01");

    // Clean-up drops what the binary queue still holds.
    driver.XcloseEvaluation();
    EXPECT_TRUE (dynamic_cast<XCTLQueueComponent*> (blocks[0])->queue.empty());
}

TEST_F (XCTLRoutingBlocksTest, InputSelectorsCopyTheSelectedChannelAndSelectNothingOutOfRange)
{
    routing (C_ninsel, 3);
    pass ({ { in (1), 10.0 }, { in (2), 20.0 }, { in (3), 30.0 } });
    EXPECT_EQ (pass ({ { in (0), 2.9 } }), juce::StringArray ({ "9/255/0/0=2", "9/255/0/2=20" }));
    EXPECT_EQ (pass ({ { in (0), 2.2 } }), juce::StringArray());              // the same integer part
    EXPECT_EQ (pass ({ { in (3), 31.0 } }), juce::StringArray ({ "9/2/0/1=31" }));
    EXPECT_EQ (pass ({ { in (2), 21.0 } }), juce::StringArray ({ "9/1/0/1=21", "9/255/0/2=21" }));

    EXPECT_EQ (pass ({ { in (0), 0.0 } }), juce::StringArray ({ "9/255/0/0=0" }));
    EXPECT_EQ (pass ({ { in (0), 4.0 } }), juce::StringArray ({ "9/255/0/0=4" }));
    EXPECT_DOUBLE_EQ ((double) value (out (0)), 21.0);

    driver.XcloseEvaluation();
    blocks.clear();
    routing (C_binsel, 2);
    pass ({ { in (1), bytesValue ("aa") } });
    EXPECT_EQ (pass ({ { in (0), 1.0 } }), juce::StringArray ({ "9/255/0/0=1", "9/255/0/2=aa" }));
    EXPECT_EQ (pass ({ { in (1), 7.0 } }), juce::StringArray ({ "9/255/0/2=aa" }));   // not bytes: the last bytes recorded
}

TEST_F (XCTLRoutingBlocksTest, OutputSelectorsMoveTheValueToTheSelectedOutput)
{
    routing (C_noutsel, 3);
    EXPECT_EQ (pass ({ { in (0), 1.0 }, { in (1), 5.0 } }), juce::StringArray ({ "9/255/0/0=1", "9/255/0/1=5", "9/0/0/2=5" }));
    EXPECT_EQ (pass ({ { in (0), 3.0 } }), juce::StringArray ({ "9/255/0/0=3", "9/2/0/2=5" }));
    EXPECT_DOUBLE_EQ ((double) value (out (0)), 5.0);

    // -1 is reported as an unsigned number and selects nothing.
    EXPECT_EQ (pass ({ { in (0), -1.0 } }), juce::StringArray ({ "9/255/0/0=4294967295" }));

    driver.XcloseEvaluation();
    blocks.clear();
    routing (C_boutsel, 2);
    EXPECT_EQ (pass ({ { in (0), 2.0 }, { in (1), bytesValue ("00ff") } }), juce::StringArray ({ "9/255/0/0=2", "9/255/0/1=00ff", "9/1/0/2=00ff" }));
}

TEST_F (XCTLRoutingBlocksTest, BinaryDelayKeepsEveryValueAndReleasesTheFirstDueOne)
{
    routing (C_bdelay, 1);
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/BDELAY_C/5/0/255/0/2", "1000"));
    pass();
    EXPECT_EQ (pass ({ { in (0), bytesValue ("01") } }), juce::StringArray ({ "9/0/0/0=01" }));
    clock.XadvanceMs (10);
    EXPECT_EQ (pass ({ { in (0), bytesValue ("01") } }), juce::StringArray());   // the same bytes, delayed again
    clock.XadvanceMs (990);
    EXPECT_EQ (pass(), juce::StringArray ({ "9/0/0/1=01" }));
    clock.XadvanceMs (10);
    EXPECT_EQ (pass(), juce::StringArray ({ "9/0/0/1=01" }));

    // After the delay is shortened a newer entry whose time has come leaves first.
    pass ({ { in (0), bytesValue ("02") } });   // due at +1000
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/BDELAY_C/5/0/255/0/2", "0"));
    EXPECT_EQ (pass(), juce::StringArray ({ "9/0/0/1=02" }));   // the current value entered again, due at once
}
