#include "model/logic/LogicFixtures.h"

using namespace LogicFixtures;

class XCTLNumericBlocksTest : public LogicTest
{
protected:
    XCTLCompilableComponent* numeric (QueltoObjectID id, int channels, Settings settings = {})
    {
        return opened (id, channels, settings);
    }
};

TEST_F (XCTLNumericBlocksTest, ConstantsAreWrittenAfterInitialisationUpdatesAndALostValue)
{
    numeric (C_nconst, 2, { { "9/1/0/0", "2.5" } });
    EXPECT_EQ (pass(), juce::StringArray ({ "9/0/0/0=0", "9/1/0/0=2.5" }));
    EXPECT_EQ (pass(), juce::StringArray());

    // The channel-255 form names no channel of this setting.
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/NCONST_C/5/9/255/0/0", "7"));
    EXPECT_EQ (pass(), juce::StringArray());
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/NCONST_C/5/9/0/0/0", "1000000"));
    EXPECT_EQ (pass(), juce::StringArray ({ "9/0/0/0=1e+06", "9/1/0/0=2.5" }));
}

TEST_F (XCTLNumericBlocksTest, RangeConverterMapsBetweenTheTwoPointsAndHoldsTheEnds)
{
    numeric (C_nrconv, 1, { { "0/255/0/2", "0" }, { "0/255/0/3", "10" }, { "0/255/0/4", "0" }, { "0/255/0/5", "100" } });
    pass();

    for (auto [x, y] : { std::pair { -5.0, "0" }, { 0.0, "0" }, { 2.5, "25" }, { 10.0, "100" }, { 12.0, "100" } })
    {
        pass ({ { in (0), x } });
        EXPECT_EQ (changes[changes.size() - 1], juce::String ("9/0/0/1=") + y) << x;
    }

    // The same value reported changed again is converted again but not reported as input.
    EXPECT_EQ (pass ({ { in (0), 12.0 } }), juce::StringArray ({ "9/0/0/1=100" }));

    driver.XcloseEvaluation();
    blocks.clear();
    numeric (C_nrconv, 1, { { "0/255/0/2", "10" }, { "0/255/0/3", "0" }, { "0/255/0/4", "100" }, { "0/255/0/5", "0" } });
    EXPECT_EQ (pass ({ { in (0), 5.0 } }), juce::StringArray ({ "9/0/0/0=5", "9/0/0/1=100" }));
    EXPECT_EQ (pass ({ { in (0), 10.5 } }), juce::StringArray ({ "9/0/0/0=10.5", "9/0/0/1=0" }));
}

TEST_F (XCTLNumericBlocksTest, IfMatchesTheFirstConditionToAThousandth)
{
    // Two conditions: greater than 5, greater than 2.
    numeric (C_nif, 2, { { "0/0/0/3", "2" }, { "0/0/0/4", "5" }, { "0/1/0/3", "2" }, { "0/1/0/4", "2" } });
    EXPECT_EQ (pass ({ { in (0), 7.0 } }), juce::StringArray ({ "9/255/0/0=7", "9/0/0/2=1", "9/1/0/2=0", "9/255/0/1=1" }));
    EXPECT_EQ (pass ({ { in (0), 1.0 } }), juce::StringArray ({ "9/255/0/0=1", "9/0/0/2=0", "9/1/0/2=0", "9/255/0/1=0" }));
    EXPECT_DOUBLE_EQ ((double) value (out (0)), 0.0);
    EXPECT_FALSE ((bool) value (out (1)));

    driver.XcloseEvaluation();
    blocks.clear();
    numeric (C_nif, 1, { { "0/0/0/3", "0" }, { "0/0/0/4", "0.5" } });
    EXPECT_EQ (pass ({ { in (0), 0.5009 } }).joinIntoString (","), "9/255/0/0=0.5009,9/0/0/2=1,9/255/0/1=1");
    EXPECT_EQ (pass ({ { in (0), 0.501 } }).joinIntoString (","), "9/255/0/0=0.501,9/0/0/2=0,9/255/0/1=0");

    // Inputs beyond what a thousandfold holds compare at the limit instead of overflowing.
    EXPECT_EQ (pass ({ { in (0), 1.0e300 } }).joinIntoString (","), "9/255/0/0=1e+300,9/0/0/2=0,9/255/0/1=0");
    EXPECT_EQ (pass ({ { in (0), std::nan ("") } }).size(), 3);
}

TEST_F (XCTLNumericBlocksTest, DelayReleasesOneDueValuePerChannelAndEvaluation)
{
    numeric (C_ndelay, 1, { { "0/255/0/2", "1000" } });
    EXPECT_EQ (pass(), juce::StringArray());
    clock.XadvanceMs (10);
    EXPECT_EQ (pass ({ { in (0), 1.0 } }), juce::StringArray ({ "9/0/0/0=1" }));
    EXPECT_EQ (pass ({ { in (0), 2.0 } }), juce::StringArray ({ "9/0/0/0=2" }));
    clock.XadvanceMs (999);
    EXPECT_EQ (pass(), juce::StringArray());
    clock.XadvanceMs (1);
    EXPECT_EQ (pass(), juce::StringArray ({ "9/0/0/1=1" }));
    EXPECT_EQ (pass(), juce::StringArray ({ "9/0/0/1=2" }));
    EXPECT_EQ (pass(), juce::StringArray());

    // A new delay enters the current value again.
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/NDELAY_C/5/0/255/0/2", "200"));
    EXPECT_EQ (pass(), juce::StringArray());
    clock.XadvanceMs (200);
    EXPECT_EQ (pass(), juce::StringArray ({ "9/0/0/1=2" }));
}

TEST_F (XCTLNumericBlocksTest, ArithmeticWritesAResultOnlyWhenEveryInputHoldsAValue)
{
    numeric (C_nadd, 3);
    EXPECT_EQ (pass ({ { in (0), 1.0 }, { in (1), 2.0 } }), juce::StringArray ({ "9/0/0/0=1", "9/1/0/0=2" }));
    EXPECT_EQ (pass ({ { in (2), 3.0 } }), juce::StringArray ({ "9/2/0/0=3", "9/255/0/1=6" }));

    driver.XcloseEvaluation();
    blocks.clear();
    numeric (C_nsub, 2);
    EXPECT_EQ (pass ({ { in (0), 10.0 }, { in (1), 3.0 }, { in (2), 2.0 } }),
               juce::StringArray ({ "9/255/0/0=10", "9/0/0/1=3", "9/1/0/1=2", "9/255/0/2=5" }));
    EXPECT_EQ (pass ({ { in (0), 11.0 } }), juce::StringArray ({ "9/255/0/0=11", "9/255/0/2=6" }));

    driver.XcloseEvaluation();
    blocks.clear();
    numeric (C_nmult, 1);
    EXPECT_EQ (pass ({ { in (0), 4.0 } }), juce::StringArray ({ "9/0/0/0=4", "9/255/0/1=4" }));
}

TEST_F (XCTLNumericBlocksTest, DivisionGivesAnIntegerQuotientAndARemainderAndWaitsOnAZeroDivisor)
{
    numeric (C_ndiv, 2);

    // A zero product writes nothing and keeps the update-pending of the initialisation, so the
    // block is asked again; the evaluation that does not reach the division clears it.
    EXPECT_EQ (pass ({ { in (0), 1.0 }, { in (1), 0.0 }, { in (2), 1.0 } }), juce::StringArray ({ "9/255/0/0=1", "9/1/0/1=1" }));
    EXPECT_TRUE (blocks[0]->XisUpdatePending());
    EXPECT_FALSE (valid (out (0)));
    EXPECT_EQ (pass(), juce::StringArray());
    EXPECT_FALSE (blocks[0]->XisUpdatePending());

    struct Case { double dividend, first, second; const char* result; const char* remainder; };
    const Case cases[] = { { 7, 2, 1, "3", "1" }, { -7, 2, 1, "-3", "-1" }, { 7.5, 2, 1, "3", "1.5" }, { 20, 2, 4, "2", "4" },
                           { 1.0e12, 1, 1, "2147483647", "9.97853e+11" } };

    for (auto& c : cases)
    {
        pass ({ { in (0), c.dividend }, { in (1), c.first }, { in (2), c.second } });
        EXPECT_EQ (changes[changes.size() - 2], juce::String ("9/255/0/2=") + c.result) << c.dividend;
        EXPECT_EQ (changes[changes.size() - 1], juce::String ("9/255/0/3=") + c.remainder) << c.dividend;
        EXPECT_TRUE (value (out (0)).isInt());
        EXPECT_TRUE (value (out (1)).isDouble());
    }
}

TEST_F (XCTLNumericBlocksTest, CounterStepsOnReleaseWithinItsLimits)
{
    numeric (C_ninc, -1, { { "0/255/0/4", "1" }, { "0/255/0/6", "3" } });
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/3=0" }));   // the output takes the Init Value

    juce::StringArray results;

    for (int press = 0; press < 4; ++press)
    {
        EXPECT_EQ (pass ({ { in (1), true } }), juce::StringArray ({ "9/255/0/1=1" }));
        const auto released = pass ({ { in (1), false } });
        results.add (released[1]);
    }

    EXPECT_EQ (results, juce::StringArray ({ "9/255/0/3=1", "9/255/0/3=2", "9/255/0/3=3", "9/255/0/3=3" }));

    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/NINC___C/5/0/255/0/7", "10"));
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/NINC___C/5/0/255/0/6", "5"));
    pass ({ { in (0), true } });
    EXPECT_EQ (pass ({ { in (0), false } }), juce::StringArray ({ "9/255/0/0=0", "9/255/0/3=10" }));
    pass ({ { in (1), true } });
    EXPECT_EQ (pass ({ { in (1), false } }), juce::StringArray ({ "9/255/0/1=0", "9/255/0/3=5" }));
}
