/*
 * Checks how the table of outstanding requests paces, times out and gives up requests, on a clock
 * that moves when the test moves it. A submitted request leaves at once if 50 ms have passed since
 * the last one and an entry is free; otherwise it waits until XprocessWaiting finds its turn. On
 * leaving, its callback gets an entry's index and writes the identifier there, by which
 * xclearOutstandingRequest later finds and frees the entry. Entries without a result are freed by
 * counting calls of xcheckRequestTimeOuts, which do not depend on the clock.
 */
#include "net/NetTestSupport.h"
#include "services/XMonotonicClock.h"
#include "net/dante/XDanteProcessDevice.h"
#include "net/dante/XDanteRequestTable.h"

#include <vector>

/** The table of outstanding requests on a clock the test moves. Identifiers are plain numbers
    dressed as the stack's pointers. */
class XDanteRequestTableTest : public NetFixture
{
protected:
    using Table = XDanteRequestTable<const void*>;

    /** Submits a request that, once reserved, gets the identifier n and is noted as sent. */
    void submit (Table& table, XDanteProcessDevice* record, int n, int ticks = 10, QueltoDanteRequestType type = DANTE_REQUEST_CONMON)
    {
        // The callback may run inside this call or later from XprocessWaiting, so it takes n by
        // value and the table by reference. The table must therefore outlive its waiting requests.
        table.XsubmitRequest (record, type, ticks, [this, &table, n] (int index)
        {
            *table.XidSlot (index) = xid (n);
            // The order and times noted here are what the pacing checks read.
            sent.push_back ({ n, clock.XnowMs() });
        }, "Too many outstanding requests! Abort! #" + juce::String (n));
    }

    // The pointers are compared and printed but not followed. Numbers start at 1 because 0 would
    // give a null pointer.
    static const void* xid (int n) { return reinterpret_cast<const void*> ((juce::pointer_sized_int) n); }

    // A round start makes due times easy to read: the second request is due at 1000050.
    XMonotonicClock::XScopedManualClock clock { 1000000 };
    XDanteProcessDevice amp { "amp" }, mixer { "mixer" };
    std::vector<std::pair<int, juce::int64>> sent;
};

TEST_F (XDanteRequestTableTest, RequestsLeaveAtLeastFiftyMillisecondsApartInCallerOrder)
{
    // The text is the start of the log line for a result whose identifier the table does not know.
    Table table ("NOT FOUND ID:");

    for (int n = 1; n <= 10; ++n)
        submit (table, &amp, n);

    ASSERT_EQ (sent.size(), 1u) << "the first leaves at once";
    EXPECT_EQ (table.XgetWaitingCount(), 9);
    EXPECT_EQ (table.XnextWaitingDueMs(), 1000050);

    // Steps of 10 ms are finer than the 50 ms gap, so a request leaving too early would show.
    while (table.XgetWaitingCount() > 0)
    {
        clock.XadvanceMs (10);
        table.XprocessWaiting();
    }

    ASSERT_EQ (sent.size(), 10u);

    for (size_t i = 1; i < sent.size(); ++i)
    {
        EXPECT_EQ (sent[i].first, (int) i + 1);
        EXPECT_GE (sent[i].second - sent[i - 1].second, 50);
    }

    // Ten requests have nine gaps: 9 * 50 = 450 ms.
    EXPECT_GE (sent.back().second - sent.front().second, 450);
}

TEST_F (XDanteRequestTableTest, TheHundredAndFirstWaitsTenSecondsForAFreeEntryThenIsDropped)
{
    Table table ("NOT FOUND ID:");

    // With 50 ms after each submission, the first 100 leave at once and fill the table; the 101st
    // finds no free entry and has waited 50 ms when the loop ends.
    for (int n = 1; n <= 101; ++n)
    {
        submit (table, &amp, n);
        clock.XadvanceMs (50);
        table.XprocessWaiting();
    }

    EXPECT_EQ (table.XgetRequestCount(), 100);
    EXPECT_EQ (table.XgetWaitingCount(), 1);
    // 50 + 9949 = 9999 ms of waiting, one short of the limit.
    clock.XadvanceMs (9949);
    table.XprocessWaiting();
    EXPECT_EQ (table.XgetWaitingCount(), 1) << "still within its ten seconds";
    EXPECT_FALSE (logText().contains ("#101"));

    clock.XadvanceMs (1);
    table.XprocessWaiting();
    EXPECT_EQ (table.XgetWaitingCount(), 0);
    EXPECT_TRUE (logText().contains ("Too many outstanding requests! Abort! #101"));
    EXPECT_EQ (sent.size(), 100u);

    // A result frees an entry: the next request takes the lowest free one.
    XDanteProcessDevice* record = nullptr;
    // Request 42 sits at index 41, as entries were filled in order from 0.
    ASSERT_TRUE (table.xclearOutstandingRequest (xid (42), record));
    EXPECT_EQ (record, &amp);
    // The count covers entries up to the last one in use, so a gap in the middle leaves it at 100.
    EXPECT_EQ (table.XgetRequestCount(), 100);
    submit (table, &mixer, 102);
    ASSERT_EQ (sent.back().first, 102);
    // With the count at its maximum, the table looks for a gap from the start and takes index 41.
    EXPECT_EQ (table.XgetRecord (41), &mixer);
}

TEST_F (XDanteRequestTableTest, PacingOnlyDelaysFourHundredRequestsAnsweredAtOnceAllLeave)
{
    // A push of 400 channel changes, made at once, to devices that answer at once: each leaves
    // in its 50 ms turn, 20 s for the last, and none is given up on the way.
    Table table ("NOT FOUND ID:");

    for (int n = 1; n <= 400; ++n)
        submit (table, n % 2 == 0 ? &amp : &mixer, n);

    // How many of the sent requests have been answered; it follows sent from the front.
    size_t answered = 0;

    // The last request is due after 399 * 50 = 19950 ms. The bound of 4000 steps, 40 s, ends the
    // loop if a request gets stuck.
    for (int step = 0; step < 4000 && (table.XgetWaitingCount() > 0 || answered < sent.size()); ++step)
    {
        clock.XadvanceMs (10);
        table.XprocessWaiting();

        // Answers each request in the step it leaves, so the table never fills. Many wait more
        // than ten seconds here, but for their turn and not for an entry, and that must not drop
        // them.
        for (XDanteProcessDevice* record = nullptr; answered < sent.size(); ++answered)
            ASSERT_TRUE (table.xclearOutstandingRequest (xid (sent[answered].first), record));
    }

    ASSERT_EQ (sent.size(), 400u);
    EXPECT_FALSE (logText().contains ("Too many outstanding requests! Abort!"));
    EXPECT_EQ (table.XgetRequestCount(), 0);

    for (size_t i = 1; i < sent.size(); ++i)
    {
        EXPECT_EQ (sent[i].first, (int) i + 1);
        EXPECT_GE (sent[i].second - sent[i - 1].second, 50);
    }

    EXPECT_GE (sent.back().second - sent.front().second, 399 * 50);
}

TEST_F (XDanteRequestTableTest, AWaitingRequestIsGivenUpOnlyWhenTheFullTableFreesNothingForTenSeconds)
{
    Table table ("NOT FOUND ID:");
    std::vector<juce::String> dropped;
    // Like submit, with a last callback that notes which request was given up.
    const auto submitNoted = [&] (int n)
    {
        table.XsubmitRequest (&amp, DANTE_REQUEST_CONMON, 10, [this, &table, n] (int index)
        {
            *table.XidSlot (index) = xid (n);
            sent.push_back ({ n, clock.XnowMs() });
        }, "Too many outstanding requests! Abort! #" + juce::String (n), [&dropped, n] { dropped.push_back ("#" + juce::String (n)); });
    };

    for (int n = 1; n <= 100; ++n)
    {
        submitNoted (n);
        clock.XadvanceMs (50);
    }

    // The table is full, so both wait for an entry and not for the pacing.
    submitNoted (101);
    submitNoted (102);
    ASSERT_EQ (table.XgetWaitingCount(), 2);

    // Nine seconds on, an answer frees an entry: the first waiting request takes it.
    clock.XadvanceMs (9000);
    table.XprocessWaiting();
    XDanteProcessDevice* record = nullptr;
    ASSERT_TRUE (table.xclearOutstandingRequest (xid (7), record));
    table.XprocessWaiting();
    ASSERT_EQ (sent.back().first, 101);

    // The next one counts its ten seconds from that answer, not from when it came to wait.
    clock.XadvanceMs (9999);
    // Request 102 has now waited 9000 + 9999 ms in all, but 9999 ms since an entry was last freed.
    table.XprocessWaiting();
    EXPECT_TRUE (dropped.empty());
    EXPECT_EQ (table.XgetWaitingCount(), 1);
    // While the table is full, the next due time is the moment of giving up, so a timer set by it
    // wakes in time to drop the request.
    EXPECT_EQ (table.XnextWaitingDueMs(), clock.XnowMs() + 1);

    clock.XadvanceMs (1);
    table.XprocessWaiting();
    EXPECT_EQ (dropped, (std::vector<juce::String> { "#102" }));
    EXPECT_TRUE (logText().contains ("Too many outstanding requests! Abort! #102"));
    EXPECT_FALSE (logText().contains ("Abort! #101"));

    // A time-out frees entries as an answer does: nothing that waits then is given up.
    submitNoted (103);

    // Eleven ticks, since a count of 10 expires at the 11th. They free the whole table without the
    // clock moving.
    for (int tick = 0; tick <= 10; ++tick)
        table.xcheckRequestTimeOuts();

    clock.XadvanceMs (50);
    table.XprocessWaiting();
    EXPECT_EQ (sent.back().first, 103);
    // Still just #102: request 103 was sent and not dropped.
    EXPECT_EQ (dropped.size(), 1u);
}

TEST_F (XDanteRequestTableTest, FreedEntriesBelowTheCountAreNotReusedBeforeTheCountIsFull)
{
    Table table ("NOT FOUND ID:");

    for (int n = 1; n <= 3; ++n)
    {
        submit (table, &amp, n);
        clock.XadvanceMs (50);
    }

    XDanteProcessDevice* record = nullptr;
    ASSERT_TRUE (table.xclearOutstandingRequest (xid (1), record));
    EXPECT_EQ (table.XgetRequestCount(), 3) << "only the last counted entry lowers the count";
    // Index 0 is free, but the count is 3 and far from full, so the request is added at index 3.
    submit (table, &mixer, 4);
    EXPECT_EQ (table.XgetRecord (3), &mixer);
    EXPECT_EQ (table.XgetRecord (0), nullptr);

    ASSERT_TRUE (table.xclearOutstandingRequest (xid (4), record));
    // Index 3 was the last counted entry, so the count falls from 4 to 3; it stops there because
    // index 2 is in use.
    EXPECT_EQ (table.XgetRequestCount(), 3);

    EXPECT_FALSE (table.xclearOutstandingRequest (xid (0x2a), record));
    // A null identifier matches no entry, even with index 0 free.
    EXPECT_FALSE (table.xclearOutstandingRequest (nullptr, record));
    EXPECT_TRUE (logText().contains ("NOT FOUND ID:0x2a"));
}

TEST_F (XDanteRequestTableTest, ARequestExpiresAtTheTickAfterItsCountRanOut)
{
    Table table ("NOT FOUND ID:");
    submit (table, &amp, 1, 10);
    // Lets the second request leave at once, so both are in the table before the first tick.
    clock.XadvanceMs (50);
    submit (table, &mixer, 2, 2, DANTE_REQUEST_PING);

    for (int tick = 1; tick <= 2; ++tick)
        EXPECT_TRUE (table.xcheckRequestTimeOuts().empty()) << tick;

    // The expired entries are returned with record, type and identifier, because the table has
    // already freed them and can no longer be asked.
    auto expired = table.xcheckRequestTimeOuts();
    ASSERT_EQ (expired.size(), 1u) << "a count of 2 expires at the 3rd tick";
    EXPECT_EQ (expired[0].record, &mixer);
    EXPECT_EQ (expired[0].type, DANTE_REQUEST_PING);
    EXPECT_EQ (expired[0].id, xid (2));
    EXPECT_EQ (table.XgetRequestCount(), 1);

    // Starts at 4 because the call that returned the ping was the 3rd tick.
    for (int tick = 4; tick <= 10; ++tick)
        EXPECT_TRUE (table.xcheckRequestTimeOuts().empty()) << tick;

    expired = table.xcheckRequestTimeOuts();
    ASSERT_EQ (expired.size(), 1u) << "a count of 10 expires at the 11th tick";
    EXPECT_EQ (expired[0].record, &amp);
    EXPECT_EQ (table.XgetRequestCount(), 0);

    // A late result only logs.
    XDanteProcessDevice* record = nullptr;
    EXPECT_FALSE (table.xclearOutstandingRequest (xid (1), record));
}

TEST_F (XDanteRequestTableTest, ForgettingARecordFreesItsEntriesAndDropsItsWaitingRequests)
{
    Table table ("NOT FOUND ID:");
    submit (table, &amp, 1);
    submit (table, &mixer, 2);
    submit (table, &amp, 3);
    // The first left at once; the other two came within the same 50 ms and wait.
    EXPECT_EQ (table.XgetWaitingCount(), 2);
    EXPECT_TRUE (table.XisWaiting (&amp));

    // Has to clear both places: the entry of request 1 and the waiting request 3. The mixer's
    // request 2 keeps its turn.
    table.xclearDeviceRequests (&amp);
    EXPECT_EQ (table.XgetRequestCount(), 0) << "the only entry was the record's";
    EXPECT_EQ (table.XgetWaitingCount(), 1);
    EXPECT_FALSE (table.XisWaiting (&amp));

    clock.XadvanceMs (50);
    table.XprocessWaiting();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent.back().first, 2);
    // Request 2 is at its first tick of 10, and the forgotten request 1 must not turn up as
    // expired.
    EXPECT_TRUE (table.xcheckRequestTimeOuts().empty());
}

TEST_F (XDanteRequestTableTest, AFollowUpLeavesRightAfterItsRequestAndADroppedOneRunsItsFallback)
{
    Table table ("NOT FOUND ID:");
    std::vector<juce::String> order;
    submit (table, &mixer, 1);
    // Waits behind request 1, so its callback runs from XprocessWaiting, and the table has to cope
    // with a submission made from inside it.
    table.XsubmitRequest (&amp, DANTE_REQUEST_CONMON, 10, [&] (int)
    {
        order.push_back ("control");
        // The final true puts the request ahead of those already waiting; the empty braces before
        // it mean no fallback.
        table.XsubmitRequest (&amp, DANTE_REQUEST_CONMON, 10, [&] (int) { order.push_back ("reset"); }, "reset dropped", {}, true);
    }, "control dropped");
    submit (table, &mixer, 3);

    for (int step = 0; step < 10; ++step)
    {
        clock.XadvanceMs (50);
        table.XprocessWaiting();
    }

    EXPECT_EQ (order, (std::vector<juce::String> { "control", "reset" }));
    EXPECT_EQ (sent.back().first, 3) << "the follow-up went before the later request";
    // Control leaves at 50 ms, reset at 100 and request 3 at 150. Without the place at the front,
    // request 3 would have left at 100.
    EXPECT_EQ (sent.back().second - sent.front().second, 150);

    // A request dropped for want of an entry still lets its fallback run.
    Table full ("NOT FOUND ID:");

    // Fills every entry, and nothing answers, so the next request can only wait.
    for (int n = 0; n < 100; ++n)
    {
        submit (full, &amp, 100 + n);
        clock.XadvanceMs (50);
    }

    bool fellBack = false;
    // The sending callback does nothing because it is not expected to run; the fallback runs in
    // its place once the ten seconds are over.
    full.XsubmitRequest (&amp, DANTE_REQUEST_CONMON, 10, [] (int) {}, "control dropped", [&] { fellBack = true; });
    clock.XadvanceMs (10000);
    full.XprocessWaiting();
    EXPECT_TRUE (fellBack);
    EXPECT_TRUE (logText().contains ("control dropped"));
}
