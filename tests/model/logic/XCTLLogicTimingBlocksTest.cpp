#include "model/logic/LogicFixtures.h"

using namespace LogicFixtures;

/** The timing blocks on the manual clock: every step moves the clock, sets inputs and runs a
    pass, and the change list of the pass is compared. */
class XCTLLogicTimingBlocksTest : public LogicTest
{
protected:
    struct Step
    {
        juce::int64 advanceMs;
        std::vector<std::pair<int, juce::var>> inputs;
        juce::StringArray expected;
    };

    XCTLCompilableComponent* timed (QueltoObjectID id, int channels, Settings settings) { return opened (id, channels, settings); }

    void run (const std::vector<Step>& steps)
    {
        int n = 0;

        for (auto& step : steps)
        {
            clock.XadvanceMs (step.advanceMs);

            for (auto& [buffer, v] : step.inputs)
                driver.XsetBufferValue (buffer, v);

            EXPECT_EQ (pass(), step.expected) << "step " << n << " at +" << step.advanceMs << ": " << changes.joinIntoString (", ");
            ++n;
        }
    }
};

TEST_F (XCTLLogicTimingBlocksTest, DelayRepeatsEveryChangeAfterItsOnOrOffTime)
{
    timed (C_ldelay, 1, { { "0/255/0/2", 1000 }, { "0/255/0/3", 500 } });
    run ({
        { 0, { { in (0), false } }, {} },                          // scheduled off at +500
        { 0, { { in (0), true } }, { "9/0/0/0=1" } },              // on at +1000
        { 200, { { in (0), false } }, { "9/0/0/0=0" } },           // off at +700
        { 300, {}, { "9/0/0/1=0" } },                               // the first off, output rewritten with 0
        { 200, {}, { "9/0/0/1=0" } },
        { 299, {}, {} },
        { 1, {}, { "9/0/0/1=1" } },
        { 1000, {}, {} } });

    EXPECT_TRUE ((bool) value (out (0)));
}

TEST_F (XCTLLogicTimingBlocksTest, DelayEventsDueTogetherEndAtTheLatestAndAnOnBeatsAnOffAtTheSameMillisecond)
{
    timed (C_ldelay, 1, { { "0/255/0/2", 300 }, { "0/255/0/3", 300 } });
    run ({
        { 0, { { in (0), true } }, { "9/0/0/0=1" } },
        { 0, { { in (0), false } }, { "9/0/0/0=0" } },
        { 300, {}, { "9/0/0/1=1" } } });

    // A network update of a delay schedules the current state (0) again.
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/LDELAY_C/5/0/255/0/3", "100"));
    run ({ { 0, {}, {} }, { 99, {}, {} }, { 1, {}, { "9/0/0/1=0" } } });
}

TEST_F (XCTLLogicTimingBlocksTest, TimerPulsesForOneEvaluationAfterItsTimeHasPassed)
{
    timed (C_ltimer, 0, { { "0/255/0/2", 200 }, { "0/255/0/1", "1" } });
    run ({
        { 0, {}, {} },           // armed: due at +200
        { 200, {}, {} },         // exactly at the due millisecond: not yet
        { 1, {}, { "9/255/0/0=1" } },
        { 5, {}, { "9/255/0/0=0" } },   // lowered, and armed again
        { 201, {}, { "9/255/0/0=1" } } });

    // Stopped while raised: still lowered at the next evaluation, then nothing.
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/LTIMER_C/5/0/255/0/1", "0"));
    run ({ { 1, {}, { "9/255/0/0=0" } }, { 1000, {}, {} } });
}

TEST_F (XCTLLogicTimingBlocksTest, TriggerQueueTurnsRisingEdgesIntoSpacedPulses)
{
    timed (C_ltrig, 3, { { "0/255/0/2", 200 } });
    run ({
        { 0, { { in (0), true }, { in (1), true }, { in (2), true } }, { "9/0/0/0=1", "9/1/0/0=1", "9/2/0/0=1", "9/255/0/1=1" } },
        { 200, {}, { "9/255/0/1=0" } },
        { 200, {}, { "9/255/0/1=1" } },   // second pulse at now + 400
        { 200, {}, { "9/255/0/1=0" } },
        { 200, {}, { "9/255/0/1=1" } },   // third at now + 800
        { 200, {}, { "9/255/0/1=0" } },
        // An input that stays 1 makes no further pulse; a new edge 100 ms after the last pulse
        // ended waits until a width after that end.
        { 0, { { in (0), true } }, {} },
        { 100, { { in (0), false } }, { "9/0/0/0=0" } },
        { 0, { { in (0), true } }, { "9/0/0/0=1" } },
        { 99, {}, {} },
        { 1, {}, { "9/255/0/1=1" } } });
}

TEST_F (XCTLLogicTimingBlocksTest, FlickerFilterPassesOnlyStatesHeldForTheFilterTime)
{
    timed (C_lflick, 1, { { "0/255/0/2", 1000 } });
    run ({
        { 0, { { in (0), true } }, { "9/0/0/0=1" } },
        { 300, { { in (0), false } }, { "9/0/0/0=0" } },   // back: the filter restarts with 0
        { 999, {}, {} },
        { 1, {}, { "9/0/0/1=0" } },                          // rewritten with the unchanged state
        { 0, { { in (0), true } }, { "9/0/0/0=1" } },
        { 1000, {}, { "9/0/0/1=1" } } });
}

TEST_F (XCTLLogicTimingBlocksTest, FlipFlopSetsResetsAndTogglesOnRisingEdges)
{
    timed (C_lflipf, -1, {});
    run ({
        { 0, { { in (0), true }, { in (1), true } }, { "5/255/0/4=1", "9/255/0/0=1", "5/255/0/4=0", "9/255/0/1=1" } },
        { 0, { { in (2), true } }, { "5/255/0/4=1", "9/255/0/2=1" } },
        { 0, { { in (2), false } }, { "9/255/0/2=0" } },
        { 0, { { in (0), false } }, { "9/255/0/0=0" } } });

    EXPECT_TRUE ((bool) value (out (0)));

    // A stored state from the network changes Q silently; the next toggle reports its inverse.
    EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/LFLIPF_C/5/5/255/0/4", "0"));
    run ({ { 0, {}, {} }, { 0, { { in (2), true } }, { "5/255/0/4=1", "9/255/0/2=1" } } });
}
