#include <gtest/gtest.h>

#include "net/proxies/XOnlineActionRetry.h"

namespace
{
    /** Ticks until the action is due; -1 when it is not due within the limit. */
    int ticksUntilDue (XOnlineActionRetry& retry, int limit = 1000)
    {
        for (int tick = 1; tick <= limit; ++tick)
            if (retry.Xtick())
                return tick;

        return -1;
    }
}

// A full read that failed is made again after 10 ticks, then twice as long after each further
// failure up to 5 minutes, once each time; a success or the unit going offline stops it.
TEST (XOnlineActionRetry, AFailedActionIsDueAgainLaterEachTimeUpToFiveMinutesAndOnlyOnce)
{
    XOnlineActionRetry retry;
    EXPECT_EQ (ticksUntilDue (retry), -1);

    for (const int expected : { 10, 20, 40, 80, 160, 300, 300 })
    {
        retry.XactionFailed();
        EXPECT_EQ (ticksUntilDue (retry), expected);
        EXPECT_EQ (ticksUntilDue (retry), -1) << "due once per failure";
    }

    retry.Xreset();
    EXPECT_EQ (ticksUntilDue (retry), -1);
    retry.XactionFailed();
    EXPECT_EQ (ticksUntilDue (retry), 10) << "a success starts the delays over";
}
