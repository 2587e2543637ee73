// The discovery's list, cycles, pauses and turns on the program's one monotonic clock: the time of
// day of the process stepped an hour back or a day forward changes nothing of when a silent unit
// goes or a failed one is tried again; the manual clock of the test moves them.

#include "net/protocols/BrimcastelServiceFixture.h"
#include "net/protocols/XBrimcastelServiceList.h"
#include "support/TestWallClock.h"

#include <memory>

namespace XBrimcastelDiscoveryClockTestDetail
{
const juce::String type ("QueltoBrimcastelUnit");

std::string announcement (const std::string& id, const std::string& description)
{
    return "<" + type.toStdString() + " id=\"" + id + "\" name=\"" + description + "\" address=\"127.0.0.1\" port=\"443\"/>";
}

struct Step
{
    const char* name;
    long long ms;
};

const Step steps[] = { { "an hour back", -3600LL * 1000 }, { "a day forward", 24LL * 3600 * 1000 } };

/** Sends announcements to the list's port from an address of the sender's own. */
struct Announcer
{
    explicit Announcer (const std::string& from)
    {
        bound = socket.bindToPort (0, from);
    }

    void send (int port, const std::string& bytes)
    {
        socket.write ("127.0.0.1", port, bytes.data(), (int) bytes.size());
    }

    juce::DatagramSocket socket;
    bool bound = false;
};

class XBrimcastelDiscoveryClockTest : public BrimcastelServiceFixture
{
};

TEST_F (XBrimcastelDiscoveryClockTest, AListedRecordGoesAtItsTimeWhateverTheTimeOfDayDoes)
{
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        XMonotonicClock::XScopedManualClock clock;
        XBrimcastelServiceList list (type, 0);
        ASSERT_TRUE (list.XisListening());
        Announcer unit ("127.0.0.1");
        ASSERT_TRUE (unit.bound);
        const auto listed = [&] (const juce::String& id)
        {
            const auto services = list.XgetServices();
            return std::any_of (services.begin(), services.end(), [&] (const auto& s) { return s.instanceID == id; });
        };

        // The receive loop sweeps after each datagram: two probes heard, the first one's sweep
        // has run at the clock's time.
        int probes = 0;
        const auto sweepsAfter = [&]
        {
            for (int i = 0; i < 2; ++i)
            {
                const auto id = "probe-" + std::to_string (++probes);
                unit.send (list.XgetPort(), announcement (id, "probe"));

                if (! waitUntil ([&] { return listed (id); }))
                    return false;
            }

            return true;
        };

        unit.send (list.XgetPort(), announcement ("unit", "AMP-00:1C:2A:0C:00:80-127.0.0.1"));
        ASSERT_TRUE (waitUntil ([&] { return listed ("unit"); }));
        EXPECT_EQ (list.XgetServices()[0].lastSeen.toMilliseconds(), XMonotonicClock::XnowMs()) << "stamped by another clock";

        const TestWallClock::ScopedStep stepped (step.ms);
        clock.XadvanceMs (XBrimcastelServiceList::C_serviceTimeoutMs - 1);
        ASSERT_TRUE (sweepsAfter());
        EXPECT_TRUE (listed ("unit")) << "gone before its time";

        clock.XadvanceMs (2);
        ASSERT_TRUE (sweepsAfter());
        EXPECT_FALSE (listed ("unit")) << "kept after its time";
    }
}

TEST_F (XBrimcastelDiscoveryClockTest, TheServiceThreadsCyclesReportASilentUnitUntilItsTimeAndTryAFailedOneAgainAtItsTime)
{
    // The program's own set-up: the list on a port, the service thread's cycles. A unit that
    // answers and one nobody answers for announce themselves, each from its own address; then
    // the time of day of the process steps.
    auto& unit = addUnit (0x001C2A0C0081ull);
    const std::string nobody ("127.0.0.250");
    const auto failed = "XBrimcastelService::xcheckSSEClientConnection: Error connecting to " + juce::String (nobody) + " http service!";
    const auto unitBeat = "heartbeat " + std::to_string (unit.deviceID);

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const auto& step = steps[i];
        SCOPED_TRACE (step.name);
        // Each case later on the clock than the one before, as the program's clock only goes on.
        auto& clock = i == 0 ? useManualClock() : *manualClock;
        clock.XsetMs (1000000 + (juce::int64) i * 100000000);
        // A unit of its own in each case: its failures do not add up over them.
        const std::string nobodyDescription = "AMP-00:1C:2A:0C:00:" + std::to_string (90 + i) + "-" + nobody;
        const auto nobodyBeat = "heartbeat " + std::to_string (0x001C2A0C0090ull + i);
        devices.events.clear();
        XLogger::XforgetLogFile();
        enableLog().deleteFile();

        auto owned = std::make_unique<XBrimcastelServiceList> (type, 0);
        auto& list = *owned;
        ASSERT_TRUE (list.XisListening());
        service->XsetServiceSource (std::move (owned));
        Announcer fromUnit (unit.address), fromNobody (nobody);
        ASSERT_TRUE (fromUnit.bound && fromNobody.bound);
        const auto announceNobody = [&] { fromNobody.send (list.XgetPort(), announcement ("nobody", nobodyDescription)); };
        // The next cycle: the unit nobody answers for is reported at each (after the unit).
        const auto nextCycle = [&] { return devices.events.waitFor (nobodyBeat, devices.events.count (nobodyBeat) + 1, 8000); };
        // Whether the unit is reported in a cycle wholly after what the test changed.
        const auto reportedAfterChange = [&]
        {
            EXPECT_TRUE (nextCycle());
            const auto before = devices.events.count (unitBeat);
            EXPECT_TRUE (nextCycle());
            return devices.events.count (unitBeat) > before;
        };

        fromUnit.send (list.XgetPort(), announcement ("unit", unit.description()));
        announceNobody();
        service->startThread();
        ASSERT_TRUE (unit.waitForStream (10000));
        ASSERT_TRUE (waitUntil ([&] { return logCount (failed) == 1; }, 10000));

        // From now on the unit is silent; the time of day steps.
        const TestWallClock::ScopedStep stepped (step.ms);

        // Half a second on: the unit is still reported, the other not tried again.
        clock.XadvanceMs (500);
        announceNobody();
        EXPECT_TRUE (reportedAfterChange()) << "a unit heard half a second ago is not reported";
        EXPECT_EQ (logCount (failed), 1) << "tried again before its pause is over";

        // A second and more after its last announcement it is no longer reported; the other
        // still waits out its pause (4 s).
        clock.XadvanceMs (600);
        announceNobody();
        EXPECT_FALSE (reportedAfterChange()) << "a unit silent for more than a second is still reported";
        EXPECT_EQ (logCount (failed), 1) << "tried again before its pause is over";

        // Its pause over, the other is tried again.
        clock.XadvanceMs (XBrimcastelService::C_firstRetryMs);
        announceNobody();
        EXPECT_TRUE (waitUntil ([&] { return logCount (failed) == 2; }, 8000)) << "not tried again after its pause";

        // The next case starts the service's cycles again.
        service->signalThreadShouldExit();
        ASSERT_TRUE (service->waitForThreadToExit (10000));
        ASSERT_TRUE (waitForUnitWork());
        unit.endConnections();
        ASSERT_TRUE (waitUntil ([&] { return unit.streamCount() == 0; }));
    }
}
} // namespace XBrimcastelDiscoveryClockTestDetail
