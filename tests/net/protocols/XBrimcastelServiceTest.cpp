#include "net/protocols/BrimcastelServiceFixture.h"

#include "net/XCertificatePinStore.h"

#include "ids/XPelorandDeviceID.h"
#include "support/TestStreamAcceptor.h"
#include "net/protocols/XBrimcastelEventStream.h"
#include "services/XUtility.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <time.h>

namespace XBrimcastelServiceTestDetail
{
class XBrimcastelServiceTest : public BrimcastelServiceFixture
{
protected:
    /** One discovery cycle with the units seen just now; waits for the units' work and their
        streams. The time the units were seen, for later cycles of the test's own clock. */
    juce::int64 discover (TestServiceSource& source, std::vector<SimBrimcastelUnit*> seen)
    {
        const auto now = XMonotonicClock::XnowMs();
        std::vector<juce::NetworkServiceDiscovery::Service> list;

        for (auto* unit : seen)
            list.push_back (TestServiceSource::service (unit->description(), now));

        source.set (list);
        service->XrunDiscoveryCycle (now);
        EXPECT_TRUE (waitForUnitWork());

        for (auto* unit : seen)
            EXPECT_TRUE (unit->waitForStream()) << unit->address;

        return now;
    }

    /** Stream bytes of the unit as its stream connection hands them on. */
    void stream (juce::uint64 id, const std::string& data)
    {
        service->XHTTPAsyncDataHandler (0, id, juce::MemoryBlock (data.data(), data.size()));
    }

    /** What the listeners heard of the pieces, values first. */
    std::vector<std::string> heardOf (juce::uint64 id, const std::vector<std::string>& pieces)
    {
        values.events.clear();
        devices.events.clear();

        for (const auto& piece : pieces)
            stream (id, piece);

        auto heard = values.events.snapshot();

        for (const auto& line : devices.events.snapshot())
            heard.push_back (line);

        return heard;
    }
};

TEST_F (XBrimcastelServiceTest, LogsOnOnceAndAgainWhenTheUnitForgetsTheSession)
{
    auto& unit = addUnit (0x001C2A0C0001ull);
    const auto record = recordOf (unit);
    int status = 0;

    EXPECT_TRUE (service->XsendDSPWrite (record.get(), "/xdsp/1/gain", "-6", status));
    EXPECT_TRUE (service->XsendDSPWrite (record.get(), "/xdsp/1/gain", "-3", status));
    EXPECT_EQ (unit.receivedLines(), (std::vector<std::string> { "POST /auth", "POST /api", "POST /api" }));
    EXPECT_EQ (unit.received()[0].body, "username=admin&password=hubnorek");
    EXPECT_EQ (unit.received()[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_TRUE (unit.received()[2].withSession);

    // A unit that restarted answers 401: one logon more, then the request again.
    unit.expireSessions();
    unit.clearReceived();
    EXPECT_TRUE (service->XsendDSPWrite (record.get(), "/xdsp/1/gain", "0", status));
    EXPECT_EQ (unit.receivedLines(), (std::vector<std::string> { "POST /api", "POST /auth", "POST /api" }));
    EXPECT_EQ (unit.value ("/xdsp/1/gain"), "0");

    // A logon the unit refuses is logged and tried again before the request, and before the
    // next one.
    service->XdisconnectRemoteDevice (record.get());
    unit.expireSessions();
    unit.clearReceived();
    unit.script ("/auth", SimBehaviour::status (500, 3));
    EXPECT_FALSE (service->XsendDSPWrite (record.get(), "/xdsp/1/gain", "1", status));
    EXPECT_EQ (status, 401);
    EXPECT_EQ (unit.receivedLines(), (std::vector<std::string> { "POST /auth", "POST /auth", "POST /api", "POST /auth" }));
    EXPECT_EQ (logCount ("XBrimcastelService::xgetHTTPClientConnection: Failed to logon to the device"), 1);

    unit.clearReceived();
    EXPECT_TRUE (service->XsendDSPWrite (record.get(), "/xdsp/1/gain", "2", status));
    EXPECT_EQ (unit.receivedLines(), (std::vector<std::string> { "POST /auth", "POST /api" }));
}

TEST_F (XBrimcastelServiceTest, CommandsReachTheUnit)
{
    auto& unit = addUnit (0x001C2A0C0002ull);
    const auto record = recordOf (unit);
    int status = 0;
    juce::String reply;

    unit.setValue ("/awdsp/2/mute", "true");
    ASSERT_TRUE (service->XsendDSPRead (record.get(), "/awdsp/2/mute", reply, status));
    EXPECT_EQ (reply, "{\"/awdsp/2/mute\":true}");

    ASSERT_TRUE (service->XsendDSPWrite (record.get(), "/device/label", "\"Hall\"", status));
    EXPECT_EQ (unit.value ("/device/label"), "\"Hall\"");

    ASSERT_TRUE (service->XreadDeviceCurrentValue (record.get(), reply, status));
    EXPECT_EQ (reply, "{\"/system/device.currentvalue\":{\"/awdsp/2/mute\":true,\"/device/label\":\"Hall\"}}");

    ASSERT_TRUE (service->XsendPresetRecall (record.get(), 3, status));
    EXPECT_EQ (unit.received().back().body, "{\n\"action\":\"command\",\n\"resource\":[\"/system/preset.recall\"],\n\"arguments\":[\"3\"]\n}");

    ASSERT_TRUE (service->XloadDeviceTextFile (record.get(), "/design/panel.json", "{\"page\":1}", status));
    EXPECT_EQ (unit.file ("/design/panel.json"), "{\"page\":1}");
    EXPECT_EQ (unit.received().back().contentType, "text/plain");

    // Binary files go whole, zero bytes included.
    std::string binary (70000, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = (char) (i * 7);
    ASSERT_TRUE (service->XloadDeviceBinaryFile (record.get(), "/design/netlist.bin", binary.data(), (juce::uint32) binary.size(), status));
    EXPECT_EQ (unit.file ("/design/netlist.bin"), binary);
    EXPECT_EQ (unit.received().back().contentType, "application/octet-stream");

    // A value that would end the JSON early goes as a string: the body stays valid.
    ASSERT_TRUE (service->XsendDSPWrite (record.get(), "/xdsp/1/gain", "1}],\"action\":\"reboot\",\"x\":[{", status));
    EXPECT_TRUE (unit.received().back().validJSON);
    EXPECT_EQ (unit.value ("/xdsp/1/gain"), "\"1}],\\\"action\\\":\\\"reboot\\\",\\\"x\\\":[{\"");

    // Status of the unit passed on; a record of another family sends nothing.
    unit.script ("/api", SimBehaviour::status (503));
    EXPECT_FALSE (service->XsendDSPWrite (record.get(), "/xdsp/1/gain", "1", status));
    EXPECT_EQ (status, 503);

    const auto sent = unit.received().size();
    XPelorandDeviceID other;
    other.deviceID = unit.deviceID;
    other.deviceIPString = unit.address;
    EXPECT_FALSE (service->XsendDSPWrite (&other, "/xdsp/1/gain", "1", status));
    EXPECT_FALSE (service->XloadDeviceBinaryFile (&other, "/a", "x", 1, status));
    EXPECT_EQ (unit.received().size(), sent);
}

TEST_F (XBrimcastelServiceTest, HungUnitTimesOutWhileAnotherAnswers)
{
    auto& hung = addUnit (0x001C2A0C0003ull);
    auto& alive = addUnit (0x001C2A0C0004ull);
    const auto hungRecord = recordOf (hung), aliveRecord = recordOf (alive);
    int status = 0;
    ASSERT_TRUE (service->XsendDSPWrite (hungRecord.get(), "/xdsp/1/gain", "1", status));

    hung.script ("/api", SimBehaviour::holdUntilReleased());
    int hungStatus = 0;
    std::atomic<bool> hungDone { false };
    std::thread caller ([&] { service->XsendDSPWrite (hungRecord.get(), "/xdsp/1/gain", "2", hungStatus); hungDone = true; });

    ASSERT_TRUE (waitUntil ([&] { return hung.heldCount() == 1; }));
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (service->XsendDSPWrite (aliveRecord.get(), "/xdsp/1/gain", "3", status));
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1500u);
    EXPECT_FALSE (hungDone);

    EXPECT_TRUE (waitUntil ([&] { return hungDone.load(); }, 5000));
    caller.join();
    EXPECT_EQ (hungStatus, 400);
    hung.release();
}

TEST_F (XBrimcastelServiceTest, DiscoveryReportsUnitsReadsIdentitiesAndOpensStreams)
{
    auto& unit = addUnit (0x001C2A0C0005ull);
    unit.setInfo ({ { "/system/network.ip", "\"" + unit.address + "\"" }, { "/system/network.netmask", "\"255.255.0.0\"" },
                    { "/system/network.gateway", "\"127.0.0.254\"" }, { "/system/network.dhcp", "\"true\"" },
                    { "/system/network.mac", "\"" + unit.macText() + "\"" }, { "/system/dante1.mac", "\"00:1D:C1:00:00:07\"" },
                    { "/system/model.name", "\"BRIMCASTEL AMP 4\"" }, { "/system/device.name", "\"Stage left\"" },
                    { "/system/unknown", "5" } });
    auto& source = useSource();
    const auto id = std::to_string (unit.deviceID);

    // The unit's work (stream, identity) runs beside the cycle: its identity comes after the
    // cycle has reported the unit.
    const auto seen = discover (source, { &unit });
    EXPECT_EQ (devices.events.snapshot(), (std::vector<std::string> { "heartbeat " + id, "online " + id, "info " + id }));

    const auto record = devices.lastRecord();
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->deviceIPString, juce::String (unit.address));
    EXPECT_EQ (record->deviceBroadcastString, juce::String (unit.address).upToLastOccurrenceOf (".", false, false)
                                                  .upToLastOccurrenceOf (".", true, false) + "255.255");
    EXPECT_EQ (XUtility::XconvertIpAddressToString (record->deviceGateway), "127.0.0.254");
    EXPECT_EQ (record->dhcpEnabled, 1);
    EXPECT_EQ (record->deviceModelName, "BRIMCASTEL AMP 4");
    EXPECT_EQ (record->deviceName, "Stage left");
    EXPECT_EQ (XUtility::XconvertMacAddressToString (record->danteMac[0]), "00-1D-C1-00-00-07");

    // Next cycle, half a second later (a slow first cycle must not age the record past the
    // second after which it is skipped): the stream runs, so no second identity request.
    devices.events.clear();
    service->XrunDiscoveryCycle (seen + 500);
    EXPECT_EQ (devices.events.snapshot(), (std::vector<std::string> { "heartbeat " + id, "online " + id }));

    // A record last seen a second ago is skipped; an unreachable unit is still reported.
    devices.events.clear();
    const auto now = XMonotonicClock::XnowMs();
    source.set ({ TestServiceSource::service (unit.description(), now - 1000),
                  TestServiceSource::service ("AMP-00:1C:2A:0C:00:99-127.0.0.250", now) });
    service->XrunDiscoveryCycle (now);
    EXPECT_TRUE (waitForUnitWork());
    const auto missing = std::to_string (0x001C2A0C0099ull);
    EXPECT_EQ (devices.events.snapshot(), (std::vector<std::string> { "heartbeat " + missing, "online " + missing }));
    EXPECT_EQ (logCount ("XBrimcastelService::xcheckSSEClientConnection: Error connecting to 127.0.0.250 http service!"), 1);
}

TEST_F (XBrimcastelServiceTest, AnUnreachableUnitsPauseRunsOnTheCyclesOwnClock)
{
    // The cycles' clock a day away from the program's own: the pause after a failure is still
    // counted in it, so the unit is skipped within the pause and tried again after it.
    auto& source = useSource();
    const std::string description ("AMP-00:1C:2A:0C:00:98-127.0.0.250");
    const juce::String failed ("XBrimcastelService::xcheckSSEClientConnection: Error connecting to 127.0.0.250 http service!");
    const auto start = XMonotonicClock::XnowMs() + 24 * 3600 * 1000;
    const auto cycleAt = [&] (juce::int64 now)
    {
        source.set ({ TestServiceSource::service (description, now) });
        service->XrunDiscoveryCycle (now);
        return waitForUnitWork();
    };

    ASSERT_TRUE (cycleAt (start));
    ASSERT_EQ (logCount (failed), 1);
    ASSERT_TRUE (cycleAt (start + 1000));
    ASSERT_TRUE (cycleAt (start + XBrimcastelService::C_firstRetryMs - 500));
    EXPECT_EQ (logCount (failed), 1) << "tried again within its pause";

    // Long after any work's time plus the first pause, it is tried again.
    ASSERT_TRUE (cycleAt (start + XBrimcastelService::C_firstRetryMs + 30000));
    EXPECT_EQ (logCount (failed), 2);
}

TEST_F (XBrimcastelServiceTest, AUnitThatRestartedGetsItsStreamBackWithANewLogon)
{
    auto& unit = addUnit (0x001C2A0C0011ull);
    auto& source = useSource();
    discover (source, { &unit });

    // The unit restarts: its connections end and it knows no session any more. Its stream
    // is refused (401) until the program logs on again.
    unit.expireSessions();
    unit.endConnections();
    const auto connection = service->xgetSSEClientConnection (unit.deviceID, unit.address);
    ASSERT_TRUE (waitUntil ([&] { return ! connection->isThreadRunning(); }));
    unit.clearReceived();
    devices.events.clear();

    // The first cycle's stream is refused; the next one logs on first, and its stream stays up
    // (before, every cycle started a stream that was refused and read the identity again).
    for (int cycle = 0; cycle < 4; ++cycle)
    {
        const auto now = XMonotonicClock::XnowMs();
        source.set ({ TestServiceSource::service (unit.description(), now) });
        service->XrunDiscoveryCycle (now);
        ASSERT_TRUE (waitForUnitWork());

        if (cycle == 0)
            ASSERT_TRUE (waitUntil ([&] { return ! connection->isThreadRunning(); }));
    }

    ASSERT_TRUE (unit.waitForStream());
    const auto lines = unit.receivedLines();
    // A logon each for the request and the stream connection.
    EXPECT_EQ (std::count (lines.begin(), lines.end(), "GET /sse"), 2) << ::testing::PrintToString (lines);
    EXPECT_EQ (std::count (lines.begin(), lines.end(), "POST /auth"), 2) << ::testing::PrintToString (lines);
    EXPECT_EQ (devices.events.count ("info "), 2u);
    unit.sendEvent ("{\"/awdsp/1/gain\":-9}");
    EXPECT_TRUE (values.events.waitFor ("value " + std::to_string (unit.deviceID) + " /awdsp/1/gain=-9"));
}

TEST_F (XBrimcastelServiceTest, AStreamTheUnitDoesNotAnswerEndsAndIsStartedAgain)
{
    auto& unit = addUnit (0x001C2A0C0012ull);
    auto& source = useSource();
    unit.script ("/sse", SimBehaviour::holdUntilReleased());
    const auto now = XMonotonicClock::XnowMs();
    source.set ({ TestServiceSource::service (unit.description(), now) });
    service->XrunDiscoveryCycle (now);
    ASSERT_TRUE (waitUntil ([&] { return unit.heldCount() == 1; }));

    // Not answered within the silence limit (2 s here): the stream ends instead of looking alive.
    const auto connection = service->xgetSSEClientConnection (unit.deviceID, unit.address);
    EXPECT_TRUE (waitUntil ([&] { return ! connection->isThreadRunning(); }, 5000));
    EXPECT_EQ (logCount ("Stream of unit " + juce::String (unit.deviceID) + " not answered within 2000 ms; ended"), 1);
    unit.release();

    ASSERT_TRUE (waitForUnitWork());
    discover (source, { &unit });
    EXPECT_TRUE (connection->isThreadRunning());
}

namespace
{
    /** A host that takes TCP connections on the unit port and never answers a TLS handshake. */
    struct HungUnit
    {
        explicit HungUnit (SimUnitNetwork& network) : HungUnit (network, network.allocateAddress()) {}

        /** At an address of its own choosing (more hosts than the network hands out). */
        HungUnit (SimUnitNetwork& network, const std::string& at)
            : address (at),
              acceptor ({ address, network.brimcastel.unitPort }, [] (TestStream& stream)
              {
                  char buffer[256];
                  while (stream.read (buffer, sizeof (buffer), 50) >= 0) {}
              })
        {
        }

        std::string description (int n) const
        {
            char mac[18];
            std::snprintf (mac, sizeof (mac), "00:1C:2A:0C:0E:%02X", n);
            return std::string ("AMP-") + mac + "-" + address;
        }

        const std::string address;
        TestStreamAcceptor acceptor;
    };
}

TEST_F (XBrimcastelServiceTest, UnitsWhoseHandshakeNeverEndsHoldNoOtherUnitBack)
{
    // Five units announced by one hostile host, each at an address that takes the connect test
    // and never answers the handshake, and a genuine unit listed after them.
    std::vector<std::unique_ptr<HungUnit>> hung;
    std::vector<juce::NetworkServiceDiscovery::Service> list;
    const auto now = XMonotonicClock::XnowMs();

    for (int i = 0; i < 5; ++i)
    {
        hung.push_back (std::make_unique<HungUnit> (*network));
        ASSERT_TRUE (hung.back()->acceptor.ok);
        list.push_back (TestServiceSource::service (hung.back()->description (i), now));
    }

    auto& unit = addUnit (0x001C2A0C0013ull);
    list.push_back (TestServiceSource::service (unit.description(), now));
    auto& source = useSource();
    source.set (list);

    // The cycle reports all six at once and waits for none; the genuine unit's stream starts
    // within the cycle (a serial cycle reached it after the others' handshakes timed out).
    const auto started = juce::Time::getMillisecondCounterHiRes();
    service->XrunDiscoveryCycle (now);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);
    EXPECT_EQ (devices.events.count ("heartbeat "), 6u);
    EXPECT_EQ (devices.events.count ("online "), 6u);
    EXPECT_TRUE (unit.waitForStream (3000)) << "a hung unit's work takes about 6 s here";
    EXPECT_TRUE (devices.events.waitFor ("info " + std::to_string (unit.deviceID)));

    // Cycles while their work still runs: the hung units are not tried again meanwhile, and
    // every unit is still reported. The genuine unit's work ends just after its stream starts
    // (on a loaded machine, after the check above).
    EXPECT_TRUE (waitUntil ([&] { return service->XgetUnitWorkCount() == 5; }, 3000)) << service->XgetUnitWorkCount();
    devices.events.clear();
    service->XrunDiscoveryCycle (now + 500);
    EXPECT_EQ (devices.events.count ("heartbeat "), 6u);
    EXPECT_EQ (devices.events.count ("online "), 6u);
    EXPECT_EQ (service->XgetUnitWorkCount(), 5);
    EXPECT_TRUE (waitForUnitWork (30000));
}

TEST_F (XBrimcastelServiceTest, UnitWorkIsBoundedInAllAndByAddress)
{
    std::vector<std::unique_ptr<HungUnit>> hung;
    std::vector<juce::NetworkServiceDiscovery::Service> list;
    const auto now = XMonotonicClock::XnowMs();

    for (int i = 0; i < 10; ++i)
    {
        hung.push_back (std::make_unique<HungUnit> (*network));
        list.push_back (TestServiceSource::service (hung.back()->description (i), now));
    }

    // Two more units named at the first address: that address has one unit's work at a time,
    // and as it announces three it comes after the addresses announcing one.
    list.insert (list.begin() + 1, TestServiceSource::service (hung.front()->description (0x20), now));
    list.insert (list.begin() + 2, TestServiceSource::service (hung.front()->description (0x21), now));
    auto& source = useSource();
    source.set (list);
    service->XrunDiscoveryCycle (now);

    // Twelve listed: eight in all, the addresses of one unit first, the one heard last and the
    // one heard first by turns (9, 1, 8, 2, 7, 3, 6, 4): the one in the middle waits.
    EXPECT_EQ (service->XgetUnitWorkCount(), 8);
    EXPECT_EQ (devices.events.count ("heartbeat "), 12u);
    EXPECT_EQ (logCount ("at " + juce::String (hung[5]->address) + " waits: the work of 8 units runs, 0 of them at that address"), 1);
    EXPECT_TRUE (waitUntil ([&] { return hung[9]->acceptor.accepted.load() > 0 && hung[4]->acceptor.accepted.load() > 0; }));
    EXPECT_EQ (hung[5]->acceptor.accepted.load(), 0);
    EXPECT_EQ (hung[0]->acceptor.accepted.load(), 0);
    EXPECT_TRUE (waitForUnitWork (30000));

    // Their work over (and each of the eight waiting out its pause), the one left and the first
    // address's first unit go, and its other two wait for it.
    service->XrunDiscoveryCycle (now + 1);
    EXPECT_EQ (service->XgetUnitWorkCount(), 2);
    EXPECT_EQ (logCount ("at " + juce::String (hung[0]->address) + " waits: the work of 2 units runs, 1 of them at that address"), 1);
    EXPECT_TRUE (waitUntil ([&] { return hung[0]->acceptor.accepted.load() > 0 && hung[5]->acceptor.accepted.load() > 0; }));
    EXPECT_TRUE (waitForUnitWork (30000));
}

TEST_F (XBrimcastelServiceTest, AFailedTryGivesItsConnectionBackAndItsWorkerGoesAtTheNextStep)
{
    // Eight made-up units at hosts that take the connect and never answer the handshake (the
    // logon gives up after 2 s here), and a genuine unit. The hosts' tries fail; they keep no
    // connection, and the genuine unit keeps its two.
    std::vector<std::unique_ptr<HungUnit>> hung;
    std::vector<juce::NetworkServiceDiscovery::Service> list;
    const auto now = XMonotonicClock::XnowMs();

    for (int i = 0; i < 8; ++i)
    {
        hung.push_back (std::make_unique<HungUnit> (*network));
        ASSERT_TRUE (hung.back()->acceptor.ok);
        list.push_back (TestServiceSource::service (hung.back()->description (0x40 + i), now));
    }

    auto& unit = addUnit (0x001C2A0C0085ull);
    list.push_back (TestServiceSource::service (unit.description(), now));
    auto& source = useSource();
    source.set (list);
    service->XrunDiscoveryCycle (now);

    // Steps as the service thread takes them, until every try has ended (the ninth waits for
    // a place).
    ASSERT_TRUE (waitUntil ([&]
    {
        service->XhandOutFreedPlaces (now + 50);
        return service->XgetUnitWorkCount() == 0 && logCount ("to its logon") == 8;
    }, 20000));
    ASSERT_TRUE (unit.waitForStream());
    ASSERT_TRUE (devices.events.waitFor ("info " + std::to_string (unit.deviceID)));

    service->XhandOutFreedPlaces (now + 100);
    const auto counts = service->XgetDiscoveryCounts();
    EXPECT_EQ (counts.connections, 2) << "the stream and request connections of the genuine unit only";
    EXPECT_EQ (counts.workers, 0);
    EXPECT_EQ (counts.tries, 9);
}

TEST_F (XBrimcastelServiceTest, AHostThatCutsOffTheLogonFailsItsTryAsOneThatNeverAnswers)
{
    // A host that takes the connect and closes every connection at once: no unit answering.
    // Its try fails (before, it went on to start a stream and counted as reached): it waits out
    // its pause, and the source is told.
    const auto host = network->allocateAddress();
    TestStreamAcceptor closing ({ host, network->brimcastel.unitPort }, [] (TestStream&) {});
    ASSERT_TRUE (closing.ok);
    auto& source = useSource();
    const auto description = "AMP-00:1C:2A:0C:0F:20-" + host;
    const auto cycleAt = [&] (juce::int64 now)
    {
        source.set ({ TestServiceSource::service (description, now) });
        service->XrunDiscoveryCycle (now);
        return waitForUnitWork();
    };

    const auto now = XMonotonicClock::XnowMs();
    ASSERT_TRUE (cycleAt (now));
    const auto accepted = closing.accepted.load();
    EXPECT_GT (accepted, 0);
    EXPECT_EQ (logCount ("No answer from " + juce::String (host) + " to its logon"), 1);

    ASSERT_TRUE (cycleAt (now + 1050));
    EXPECT_EQ (closing.accepted.load(), accepted) << "tried again within its pause";
    EXPECT_EQ (source.failures(), std::vector<juce::String> { juce::String (0x001C2A0C0F20ull) + "@" + juce::String (host) });
}

/** The family's own limits of a connect (10 s, the TLS handshake included) and of the logon
    (5 s of silence, 30 s in all): a hung host's work takes as long as on a site. */
class XBrimcastelServiceHungHostsTest : public XBrimcastelServiceTest
{
protected:
    void adjustPlan (SimUnitNetwork& net) override
    {
        XBrimcastelServiceTest::adjustPlan (net);
        const XBrimcastelNetworkPlan own;
        net.brimcastel.connectTimeoutMs = own.connectTimeoutMs;
        net.brimcastel.silenceLimitMs = own.silenceLimitMs;
        net.brimcastel.valueReplyBudgetMs = own.valueReplyBudgetMs;
    }
};

TEST_F (XBrimcastelServiceHungHostsTest, AGenuineUnitListedAfterAnyNumberOfHungHostsHasItsStreamWithinAboutOneHungHostsWork)
{
    // Hosts that take the connect test and never answer a TLS handshake, listed before a
    // genuine unit: announced by one hostile address, or each by itself (broken units on the
    // site). Cycles run once a second, as the service's own do.
    struct Case { int hung; bool ownSenders; juce::uint32 withinMs; };
    const Case cases[] = { { 8, true, 30000 }, { 20, true, 30000 }, { 20, false, 30000 }, { 100, false, 30000 } };
    const juce::IPAddress hostile ("127.0.0.250");
    juce::uint64 genuineID = 0x001C2A0C0030ull;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.hung) + (c.ownSenders ? " hung hosts, each announcing itself" : " hung hosts, announced from one address"));
        std::vector<std::unique_ptr<HungUnit>> hung;

        for (int i = 0; i < c.hung; ++i)
        {
            hung.push_back (std::make_unique<HungUnit> (*network));
            ASSERT_TRUE (hung.back()->acceptor.ok);
        }

        auto& unit = addUnit (++genuineID);
        auto& source = useSource();
        const auto cycle = [&]
        {
            const auto now = XMonotonicClock::XnowMs();
            std::vector<juce::NetworkServiceDiscovery::Service> list;

            for (int i = 0; i < c.hung; ++i)
            {
                list.push_back (TestServiceSource::service (hung[(size_t) i]->description (i), now));
                list.back().address = c.ownSenders ? juce::IPAddress (hung[(size_t) i]->address) : hostile;
            }

            list.push_back (TestServiceSource::service (unit.description(), now));
            list.back().address = juce::IPAddress (unit.address);
            source.set (list);
            service->XrunDiscoveryCycle (now);
        };

        const auto started = juce::Time::getMillisecondCounter();

        while (unit.streamCount() == 0 && juce::Time::getMillisecondCounter() - started < c.withinMs)
        {
            cycle();
            unit.waitForStream (1000);
        }

        EXPECT_GE (unit.streamCount(), 1) << "no stream within " << c.withinMs << " ms";
        EXPECT_TRUE (devices.events.waitFor ("info " + std::to_string (unit.deviceID)));
        std::printf ("[ hung hosts ] %d %s: the genuine stream after %u ms\n", c.hung, c.ownSenders ? "self-announced" : "from one address",
                     juce::Time::getMillisecondCounter() - started);

        // Hung hosts whose work failed are not tried again at once: their pause (4 s first)
        // holds through the cycles that follow.
        if (c.hung == XBrimcastelService::C_maximumUnitWork)
        {
            std::vector<int> accepted;

            for (auto& h : hung)
                accepted.push_back (h->acceptor.accepted.load());

            for (int i = 0; i < 2; ++i)
            {
                cycle();
                juce::Thread::sleep (500);
            }

            int triedAgain = 0;

            for (size_t i = 0; i < hung.size(); ++i)
                triedAgain += accepted[i] > 0 && hung[i]->acceptor.accepted.load() > accepted[i] ? 1 : 0;

            EXPECT_EQ (triedAgain, 0) << "a failed host was tried again within its pause";
        }

        // The hosts go; their work ends (cut short by the hosts' end).
        source.set ({});
        hung.clear();
        EXPECT_TRUE (waitForUnitWork (15000));
    }
}

TEST_F (XBrimcastelServiceHungHostsTest, AUnitHeardAfterAddressesAnnouncingHungHostsIsTriedWithinAboutOneHungHostsWork)
{
    // 50 or 62 addresses each announcing 4 hung hosts of their own (200 and 248 hosts, the
    // latter nearly the list's 256 places), then a genuine unit announcing itself. The places
    // go in turn by announcing address, those announcing fewer records first: the unit is tried
    // at the first place that falls free, within about one hung host's work (about 6 s with
    // the family's own limits). Cycles run once a second, as the service's own do.
    struct Case { int addresses; };
    const Case cases[] = { { 50 }, { 62 } };
    juce::uint64 genuineID = 0x001C2A0C0040ull;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.addresses) + " addresses of 4 hung hosts");
        std::vector<std::unique_ptr<HungUnit>> hung;

        for (int a = 0; a < c.addresses; ++a)
            for (int n = 0; n < 4; ++n)
            {
                hung.push_back (std::make_unique<HungUnit> (*network, "127.2." + std::to_string (a) + "." + std::to_string (n + 1)));
                ASSERT_TRUE (hung.back()->acceptor.ok) << hung.back()->address;
            }

        auto& unit = addUnit (++genuineID);
        auto& source = useSource();
        const auto cycle = [&] (bool withUnit)
        {
            const auto now = XMonotonicClock::XnowMs();
            std::vector<juce::NetworkServiceDiscovery::Service> list;

            for (size_t i = 0; i < hung.size(); ++i)
            {
                list.push_back (TestServiceSource::service (hung[i]->description ((int) i % 250), now));
                list.back().address = juce::IPAddress ("127.3.0." + std::to_string (i / 4 + 1));
            }

            if (withUnit)
            {
                list.push_back (TestServiceSource::service (unit.description(), now));
                list.back().address = juce::IPAddress (unit.address);
            }

            source.set (list);
            service->XrunDiscoveryCycle (now);
        };

        // The hung hosts take every place first; the unit is heard while they hold them.
        for (int i = 0; i < 2; ++i)
        {
            cycle (false);
            juce::Thread::sleep (1000);
        }

        EXPECT_EQ (service->XgetUnitWorkCount(), XBrimcastelService::C_maximumUnitWork);
        const auto started = juce::Time::getMillisecondCounter();
        const juce::uint32 withinMs = 10000;

        while (unit.streamCount() == 0 && juce::Time::getMillisecondCounter() - started < withinMs)
        {
            cycle (true);
            unit.waitForStream (1000);
        }

        EXPECT_GE (unit.streamCount(), 1) << "no stream within " << withinMs << " ms";
        EXPECT_TRUE (devices.events.waitFor ("info " + std::to_string (unit.deviceID)));
        std::printf ("[ hung hosts ] %d addresses of 4: the genuine stream %u ms after it was first heard\n", c.addresses,
                     juce::Time::getMillisecondCounter() - started);

        source.set ({});
        hung.clear();
        EXPECT_TRUE (waitForUnitWork (20000));
    }
}

TEST_F (XBrimcastelServiceHungHostsTest, AGoneUnitsDisconnectMakesNoConnectionAndHoldsNoOtherUnitBack)
{
    // A unit gone from its address, which now takes the connect and never answers (the family's
    // own connect limit, 10 s): its proxy goes offline and disconnects it, while the next cycle
    // reports a unit that streams.
    auto& streaming = addUnit (0x001C2A0C0081ull);
    auto& source = useSource();
    discover (source, { &streaming });
    devices.events.clear();

    HungUnit gone (*network);
    ASSERT_TRUE (gone.acceptor.ok);
    XBrimcastelDeviceID record;
    record.deviceID = 0x001C2A0C0082ull;
    record.deviceIPString = gone.address;

    std::atomic<bool> done { false };
    std::thread offline ([&] { service->XdisconnectRemoteDevice (&record); done = true; });

    // Before, the disconnect made a connection and logged on under the lock every cycle takes.
    ASSERT_TRUE (waitUntil ([&] { return done.load() || gone.acceptor.accepted.load() > 0; }, 10000));
    const auto now = XMonotonicClock::XnowMs();
    source.set ({ TestServiceSource::service (streaming.description(), now) });
    const auto started = juce::Time::getMillisecondCounterHiRes();
    service->XrunDiscoveryCycle (now);
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - started;
    offline.join();

    EXPECT_LT (tookMs, 3000.0) << "the cycle waited for the disconnect";
    EXPECT_EQ (devices.events.count ("heartbeat " + std::to_string (streaming.deviceID)), 1u);
    EXPECT_EQ (gone.acceptor.accepted.load(), 0) << "the disconnect connected to the unit";
    EXPECT_EQ (logCount ("Failed to logon to the device"), 0);
    EXPECT_EQ (streaming.streamCount(), 1);
}

TEST_F (XBrimcastelServiceHungHostsTest, TheConnectIsTestedFirstAndOnlyAHostThatTookItGetsAConnectionAndALogon)
{
    // Made-up units at an address nothing listens on (the connect refused) and at one that takes
    // no connect and refuses nothing, beside a genuine unit, with the family's own limits (a
    // connect with its handshake: 10 s). Their tries end within the connect test's 3 s, and
    // nothing is made or sent for them; the genuine unit is asked what it always was.
    BrimcastelFlood::SilentHost silent ("127.8.0.2", network->brimcastel.unitPort);
    ASSERT_TRUE (silent.ok);
    auto& unit = addUnit (0x001C2A0C0083ull);
    auto& source = useSource();
    const auto now = XMonotonicClock::XnowMs();
    source.set ({ TestServiceSource::service ("AMP-00:1C:2A:0C:0F:01-127.8.0.1", now),
                  TestServiceSource::service ("AMP-00:1C:2A:0C:0F:02-" + silent.address, now),
                  TestServiceSource::service (unit.description(), now) });
    const auto started = juce::Time::getMillisecondCounterHiRes();
    service->XrunDiscoveryCycle (now);
    ASSERT_TRUE (unit.waitForStream());
    ASSERT_TRUE (waitForUnitWork (30000));
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_LT (tookMs, 6000.0) << "a try waited for a connection's connect limit";
    EXPECT_EQ (logCount ("Failed to logon to the device"), 0);
    EXPECT_EQ (logCount ("Error connecting to 127.8.0.1 http service!"), 1);
    EXPECT_EQ (logCount ("Error connecting to " + juce::String (silent.address) + " http service!"), 1);

    auto lines = unit.receivedLines();
    std::sort (lines.begin(), lines.end());
    EXPECT_EQ (lines, (std::vector<std::string> { "GET /sse", "GET /system/device.info", "POST /auth", "POST /auth" }));
}

/** Hung hosts whose work ends only when the test's manual clock says: the program's own limits
    of a connect and a logon are far beyond what a test waits. */
class XBrimcastelServiceManualHungTest : public XBrimcastelServiceTest
{
protected:
    void adjustPlan (SimUnitNetwork& net) override
    {
        XBrimcastelServiceTest::adjustPlan (net);
        net.brimcastel.connectTimeoutMs = net.brimcastel.silenceLimitMs = net.brimcastel.valueReplyBudgetMs = 120000;
    }
};

TEST_F (XBrimcastelServiceManualHungTest, AUnitHeardAfterAnyNumberOfHungHostsOfOneInstanceEachIsTriedAtTheFirstPlaceThatFallsFree)
{
    // 100 or 250 hosts that take the TLS connect and never answer, each announcing itself from
    // its own address, hold every place before a genuine unit is first heard. A hung host's
    // work lasts six cycles (6.3 s, as the family's limits make it on a site); cycles run on
    // the manual clock, 1.05 s apart, each once the work it may wait for has settled.
    constexpr int cycleMs = 1050, workCycles = 6;
    struct Case { int hung; };
    const Case cases[] = { { 100 }, { 250 } };
    juce::uint64 genuineID = 0x001C2A0C0060ull;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.hung) + " hung hosts of one instance each");
        XMonotonicClock::XScopedManualClock clock;
        std::vector<std::unique_ptr<ManualHungHost>> hung;

        for (int i = 0; i < c.hung; ++i)
        {
            hung.push_back (std::make_unique<ManualHungHost> (*network, "127.6." + std::to_string (i / 200) + "." + std::to_string (1 + i % 200),
                                                              (juce::int64) workCycles * cycleMs));
            ASSERT_TRUE (hung.back()->acceptor.ok) << hung.back()->address;
        }

        auto& unit = addUnit (++genuineID);
        auto& source = useSource();
        const auto settled = [&] { return waitForHeldWork (hung); };

        const auto cycle = [&] (bool withUnit)
        {
            clock.XadvanceMs (cycleMs);
            EXPECT_TRUE (settled()) << "the work of hosts whose hold ended did not end";
            const auto now = XMonotonicClock::XnowMs();
            std::vector<juce::NetworkServiceDiscovery::Service> list;

            for (int i = 0; i < c.hung; ++i)
            {
                list.push_back (TestServiceSource::service (hung[(size_t) i]->description (0x001C2A0CA000ull + (juce::uint64) i), now));
                list.back().address = juce::IPAddress (hung[(size_t) i]->address);
            }

            if (withUnit)
            {
                list.push_back (TestServiceSource::service (unit.description(), now));
                list.back().address = juce::IPAddress (unit.address);
            }

            source.set (list);
            service->XrunDiscoveryCycle (now);
            EXPECT_TRUE (settled()) << "the cycle's work did not settle";
        };

        // The hung hosts take every place first.
        for (int i = 0; i < 2; ++i)
            cycle (false);

        EXPECT_EQ (service->XgetUnitWorkCount(), XBrimcastelService::C_maximumUnitWork);

        // The unit's work ends with its identity read, its stream started.
        const auto info = "info " + std::to_string (unit.deviceID);
        int cycles = 0;

        while (devices.events.count (info) == 0 && cycles < 5 * workCycles)
        {
            cycle (true);
            ++cycles;
        }

        EXPECT_EQ (devices.events.count (info), 1u) << "not reached within " << cycles << " cycles";
        EXPECT_LE (cycles, workCycles + 1) << "not within one hung host's work and one cycle";
        EXPECT_TRUE (unit.waitForStream());
        std::printf ("[ hung hosts ] %d of one instance each: the genuine stream %d cycles (%.2f s) after its first announcement\n", c.hung,
                     cycles, cycles * cycleMs / 1000.0);

        source.set ({});
        clock.XadvanceMs ((juce::int64) workCycles * cycleMs);
        EXPECT_TRUE (waitForUnitWork (20000));
        hung.clear();
    }
}

TEST_F (XBrimcastelServiceManualHungTest, APlaceFreedBetweenCyclesGoesAtTheNextStepToTheNextUnitOfTheCyclesOrder)
{
    // Eight hung hosts and a genuine unit, each announcing itself: the cycle's order gives the
    // eight places to the hosts (the one heard last and the one heard first by turns: the unit,
    // fifth of nine, comes last). The first host's hold ends long before the others'.
    auto& clock = useManualClock();
    std::vector<std::unique_ptr<ManualHungHost>> hung;

    for (int i = 0; i < 8; ++i)
    {
        hung.push_back (std::make_unique<ManualHungHost> (*network, "127.6.1." + std::to_string (i + 1), i == 0 ? 1000 : 600000));
        ASSERT_TRUE (hung.back()->acceptor.ok);
    }

    auto& unit = addUnit (0x001C2A0C0084ull);
    auto& source = useSource();
    const auto now = XMonotonicClock::XnowMs();
    std::vector<juce::NetworkServiceDiscovery::Service> list;

    for (int i = 0; i < 8; ++i)
    {
        if (i == 4)
        {
            list.push_back (TestServiceSource::service (unit.description(), now));
            list.back().address = juce::IPAddress (unit.address);
        }

        list.push_back (TestServiceSource::service (hung[(size_t) i]->description (0x001C2A0CB000ull + (juce::uint64) i), now));
        list.back().address = juce::IPAddress (hung[(size_t) i]->address);
    }

    source.set (list);
    service->XrunDiscoveryCycle (now);
    ASSERT_TRUE (waitUntil ([&] { return std::all_of (hung.begin(), hung.end(), [] (auto& h) { return h->holds(); }); }));
    EXPECT_EQ (service->XgetUnitWorkCount(), XBrimcastelService::C_maximumUnitWork);

    // A step while every place is taken starts nothing.
    service->XhandOutFreedPlaces (now + 50);
    EXPECT_TRUE (unit.receivedLines().empty());

    // The first host's hold ends, its try with it: the next step, not the next cycle, gives its
    // place to the unit.
    clock.XadvanceMs (1000);
    ASSERT_TRUE (waitForHeldWork (hung));
    service->XhandOutFreedPlaces (XMonotonicClock::XnowMs());
    EXPECT_TRUE (unit.waitForStream());
    EXPECT_TRUE (devices.events.waitFor ("info " + std::to_string (unit.deviceID)));

    source.set ({});
    clock.XadvanceMs (600000);
    EXPECT_TRUE (waitForUnitWork (20000));
}

TEST_F (XBrimcastelServiceManualHungTest, AMadeUpUnitThatLeftTheListAndCameBackCountsAsTried)
{
    // A made-up unit whose address refuses the connect is tried once, leaves the list for long
    // after its pause, and comes back heard first beside eight hung hosts never tried: those
    // go before it, and it waits (before, it came back as never tried and took a place).
    auto& clock = useManualClock();
    auto& source = useSource();
    const std::string madeUp ("AMP-00:1C:2A:0C:0F:10-127.8.1.1");
    const juce::String failed ("Error connecting to 127.8.1.1 http service!");
    const auto cycleWith = [&] (bool withMadeUp, const std::vector<std::unique_ptr<ManualHungHost>>& hosts)
    {
        const auto now = XMonotonicClock::XnowMs();
        std::vector<juce::NetworkServiceDiscovery::Service> list;

        if (withMadeUp)
            list.push_back (TestServiceSource::service (madeUp, now));

        for (size_t i = 0; i < hosts.size(); ++i)
        {
            list.push_back (TestServiceSource::service (hosts[i]->description (0x001C2A0CC000ull + i), now));
            list.back().address = juce::IPAddress (hosts[i]->address);
        }

        source.set (list);
        service->XrunDiscoveryCycle (now);
    };

    const std::vector<std::unique_ptr<ManualHungHost>> none;
    cycleWith (true, none);
    ASSERT_TRUE (waitForUnitWork());
    ASSERT_EQ (logCount (failed), 1);

    // The list is told (at the next cycle), to give that unit's records' places first.
    clock.XadvanceMs (XBrimcastelService::C_firstRetryMs + 10000);
    cycleWith (false, none);
    EXPECT_EQ (source.failures(), std::vector<juce::String> { juce::String (0x001C2A0C0F10ull) + "@127.8.1.1" });

    std::vector<std::unique_ptr<ManualHungHost>> hung;

    for (int i = 0; i < 8; ++i)
    {
        hung.push_back (std::make_unique<ManualHungHost> (*network, "127.6.2." + std::to_string (i + 1), 600000));
        ASSERT_TRUE (hung.back()->acceptor.ok);
    }

    clock.XadvanceMs (1050);
    cycleWith (true, hung);
    ASSERT_TRUE (waitForHeldWork (hung));
    EXPECT_EQ (service->XgetUnitWorkCount(), XBrimcastelService::C_maximumUnitWork);
    EXPECT_EQ (logCount (failed), 1) << "tried before units never tried";

    // A place falls free: it is its turn.
    clock.XadvanceMs (600000);
    ASSERT_TRUE (waitForHeldWork (hung));
    service->XhandOutFreedPlaces (XMonotonicClock::XnowMs());
    EXPECT_TRUE (waitForUnitWork (20000));
    EXPECT_EQ (logCount (failed), 2);
}

TEST_F (XBrimcastelServiceTest, AHostAnnouncingTheUnitsInstanceAsItselfTakesNeitherItsStreamNorItsPin)
{
    // A host answers each of the unit's announcements with the unit's instance naming itself
    // as host: it takes the TLS handshake with a certificate of its own and answers nothing.
    // Listed first, it is tried first, pins nothing (two hosts announce the unit), and the
    // genuine unit, tried next, has its stream and its identity read.
    auto& unit = addUnit (0x001C2A0C0050ull);
    const auto impostorAddress = network->allocateAddress();
    const auto credentials = SimBrimcastelUnit::makeCertificate ("impostor");
    TestStreamAcceptor::Options options;
    options.address = impostorAddress;
    options.port = network->brimcastel.unitPort;
    options.certificatePEM = credentials.first;
    options.keyPEM = credentials.second;
    TestStreamAcceptor impostor (options, [] (TestStream& stream)
    {
        char buffer[256];
        while (stream.read (buffer, sizeof (buffer), 50) >= 0) {}
    });
    ASSERT_TRUE (impostor.ok);

    auto forged = unit.description();
    forged.replace (forged.rfind (unit.address), unit.address.size(), impostorAddress);
    auto& source = useSource();
    const auto started = juce::Time::getMillisecondCounter();

    while (unit.streamCount() == 0 && juce::Time::getMillisecondCounter() - started < 15000)
    {
        const auto now = XMonotonicClock::XnowMs();
        auto fake = TestServiceSource::service (forged, now);
        fake.instanceID = "id-" + juce::String (unit.description());
        fake.address = juce::IPAddress (impostorAddress);
        auto real = TestServiceSource::service (unit.description(), now);
        real.address = juce::IPAddress (unit.address);
        source.set ({ fake, real });
        service->XrunDiscoveryCycle (now);
        unit.waitForStream (1000);
    }

    EXPECT_GE (unit.streamCount(), 1);
    EXPECT_GE (impostor.accepted.load(), 1) << "the impostor was never tried";
    EXPECT_TRUE (devices.events.waitFor ("info " + std::to_string (unit.deviceID)));
    EXPECT_EQ (XCertificatePinStore::XgetPinnedFingerprint (unit.deviceID), juce::String()) << "a certificate was pinned while two hosts announce the unit";
    EXPECT_GE (logCount ("is not pinned: the unit is announced from more than one address"), 1);
    EXPECT_EQ (devices.events.count ("heartbeat "), devices.events.count ("online "));
    source.set ({});
    EXPECT_TRUE (waitForUnitWork (15000));
}

TEST_F (XBrimcastelServiceTest, StreamEventsReachTheListeners)
{
    auto& unit = addUnit (0x001C2A0C0006ull);
    auto& source = useSource();
    discover (source, { &unit });
    const auto id = std::to_string (unit.deviceID);

    // Through the unit's stream: two events, one of them split over two writes.
    unit.sendEvent ("{\"/awdsp/1/gain\":-3.5,\"/Int/Temp\":\"41\",\"/system/status\":12,\"/other\":1}");
    unit.sendStreamBytes ("event: sse-message\ndata: {\"/xdsp/4/mu");
    ASSERT_TRUE (devices.events.waitFor ("status "));
    unit.sendStreamBytes ("te\":true}\n\n");
    ASSERT_TRUE (values.events.waitFor ("value ", 2));
    EXPECT_EQ (values.events.snapshot(), (std::vector<std::string> { "value " + id + " /awdsp/1/gain=-3.5", "value " + id + " /xdsp/4/mute=1" }));
    EXPECT_EQ (devices.events.with ("device "), (std::vector<std::string> { "device " + id + " /Int/Temp=41" }));
    EXPECT_EQ (devices.events.with ("status "), (std::vector<std::string> { "status " + id + " 12" }));
}

TEST_F (XBrimcastelServiceTest, StreamDataTable)
{
    const juce::uint64 unit = 0x001C2A0C0007ull;
    const std::string id = std::to_string (unit), event = "event: sse-message\n";
    const auto a = event + "data: {\"/app/1/x\":1}\n\n", b = event + "data: {\"/remote/2/y\":\"on\"}\n\n";
    const std::vector<std::string> both { "value " + id + " /app/1/x=1", "value " + id + " /remote/2/y=on" };
    const std::vector<std::string> onlyB { "value " + id + " /remote/2/y=on" };
    const std::string big (XBrimcastelEventStream::C_maximumEvent, 'x');

    struct Case { const char* name; std::vector<std::string> pieces; std::vector<std::string> heard; const char* logged; };
    const Case cases[] = {
        { "two events in one piece", { a + b }, both, nullptr },
        { "written line by line", { event, "data: {\"/app/1/x\":1}\n", "\n", b }, both, nullptr },
        { "the blank line ending one event comes with the next", { event + "data: {\"/app/1/x\":1}\n", "\n" + b }, both, nullptr },
        { "padding, a comment, an id and a retry before them", { std::string (5000, '\n') + ": keep-alive\nid: 4\nretry: 10\n" + a, b }, both, nullptr },
        { "CR LF, cut between CR and LF", { "event: sse-message\r", "\ndata: {\"/app/1/x\":1}\r\n\r", "\n" + b }, both, nullptr },
        { "lines ending in CR", { "event: sse-message\rdata: {\"/app/1/x\":1}\r\r" + b }, both, nullptr },
        { "an event of another type", { "event: other\ndata: {\"/app/1/x\":1}\n\n" + b }, onlyB, nullptr },
        { "an event without an event line", { "data: {\"/app/1/x\":1}\n\n" + b }, onlyB, nullptr },
        { "no blank line between two events", { event + "data: {\"/app/1/x\":1}\n" + b }, both, nullptr },
        { "JSON over two data lines", { event + "data: {\"/app/1/x\":\ndata: 1}\n\n" + b }, both, nullptr },
        { "a field without a space after its colon", { "event:sse-message\ndata:{\"/app/1/x\":1}\n\n" + b }, both, nullptr },
        { "status as a string", { event + "data: {\"/system/status\":\"12\"}\n\n" }, {}, nullptr },
        { "status past 32 bits", { event + "data: {\"/system/status\":4294967296}\n\n" }, {}, nullptr },
        { "quoted event", { event + "data: \"{\\\"/device/name\\\":\\\"A\\\"}\"\n\n" }, { "device " + id + " /device/name=A" }, nullptr },
        { "bad JSON drops its event only", { event + "data: {\"/xdsp/1/a\" 2}\n\n" + b }, onlyB, "XHTTPAsyncMessageHandler: invalid data format: " },
        { "an event over 1 MiB, in pieces", { event + "data: {\"/xdsp/1/a\":\"" + big, big, "\"}\n\n" + b }, onlyB,
          "sse event longer than 1048576 bytes dropped" },
        { "a data line over 1 MiB", { event + "data: " + big + big + "\n\n" + b }, onlyB, "sse event longer than 1048576 bytes dropped" },
        { "an unfinished event waits", { event + "data: {\"/app/1/x\":1}\n" }, {}, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto before = c.logged != nullptr ? logCount (c.logged) : 0;
        EXPECT_EQ (heardOf (unit, c.pieces), c.heard) << c.name;

        // One line for the dropped event, however many pieces it came in.
        if (c.logged != nullptr)
            EXPECT_EQ (logCount (c.logged), before + 1) << c.name;

        // Nothing of the case is left to join the next one.
        stream (unit, "\n\n");
    }

    // Cut at every byte: both events, whatever the cut.
    const auto whole = ": hello\r\n" + a + b;

    for (size_t cut = 0; cut <= whole.size(); ++cut)
        EXPECT_EQ (heardOf (unit, { whole.substr (0, cut), whole.substr (cut) }), both) << "cut at " << cut;
}

TEST_F (XBrimcastelServiceTest, AnEventInPiecesOfAnySizeIsReadInTimeLinearInItsSize)
{
    // A large event's data, as a unit sends a long list of values, in pieces of 1 byte to
    // 64 KiB: each piece adds to what is held, it is never read again from the start.
    const juce::uint64 unit = 0x001C2A0C0017ull;
    const auto eventOf = [] (size_t size)
    {
        std::string json = "{\"/xdsp/1/a\":\"" + std::string (size - 20, 'v') + "\"}";
        return "event: sse-message\ndata: " + json + "\n\n";
    };

    const auto cpuSecondsFor = [&] (const std::string& bytes, size_t piece)
    {
        values.events.clear();
        timespec start {}, end {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &start);

        for (size_t at = 0; at < bytes.size(); at += piece)
            stream (unit, bytes.substr (at, piece));

        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &end);
        EXPECT_EQ (values.events.count ("value "), 1u) << bytes.size() << " bytes in pieces of " << piece;
        return (double) (end.tv_sec - start.tv_sec) + (double) (end.tv_nsec - start.tv_nsec) / 1e9;
    };

    const auto large = eventOf (XBrimcastelEventStream::C_maximumEvent - 64);

    for (const size_t piece : { (size_t) 1, (size_t) 256, (size_t) 4096, (size_t) 65536 })
        cpuSecondsFor (large, piece);

    // Eight times the size costs about eight times the time (a quadratic reading, 64 times).
    const auto small = eventOf (large.size() / 8);
    const auto smallSeconds = juce::jmax (cpuSecondsFor (small, 256), 1e-4);
    const auto largeSeconds = cpuSecondsFor (large, 256);
    EXPECT_LT (largeSeconds / smallSeconds, 20.0) << smallSeconds << " s for " << small.size() << " bytes, " << largeSeconds << " s for "
                                                  << large.size();
}

TEST_F (XBrimcastelServiceTest, IdentityRepliesTable)
{
    const std::string ip = "\"/system/network.ip\":\"10.1.2.3\"", mac = "\"/system/network.mac\":\"00:1C:2A:0C:00:08\"";
    const auto reply = [] (const std::string& properties) { return juce::String ("{\"/system/device.info\":{" + properties + "}}"); };

    struct Case { const char* name; juce::String body; bool told; const char* broadcast; int dhcp; };
    const Case cases[] = {
        { "IP and MAC", reply (ip + "," + mac), true, "255.255.255.255", 1 },
        { "IP without MAC", reply (ip), false, "", 0 },
        { "MAC without IP", reply (mac), false, "", 0 },
        { "mask after the IP", reply (ip + ",\"/system/network.netmask\":\"255.255.0.0\"," + mac), true, "10.1.255.255", 1 },
        { "mask before the IP", reply ("\"/system/network.netmask\":\"255.255.0.0\"," + ip + "," + mac), true, "10.1.255.255", 1 },
        { "DHCP as the string true", reply (ip + "," + mac + ",\"/system/network.dhcp\":\"true\""), true, "255.255.255.255", 1 },
        { "DHCP as the boolean true", reply (ip + "," + mac + ",\"/system/network.dhcp\":true"), true, "255.255.255.255", 0 },
        { "not JSON", "{\"/system/device.info\":{", false, "", 0 },
        { "no info object", "{\"other\":1}", false, "", 0 },
    };

    for (const auto& c : cases)
    {
        devices.events.clear();
        EXPECT_EQ (service->xhandleDeviceInfoReplyMessage (c.body), c.told) << c.name;
        EXPECT_EQ (devices.events.count ("info "), c.told ? 1u : 0u) << c.name;

        if (c.told)
        {
            const auto record = devices.lastRecord();
            EXPECT_EQ (record->deviceID, 0x001C2A0C0008ull) << c.name;
            EXPECT_EQ (record->deviceIPString, "10.1.2.3") << c.name;
            EXPECT_EQ (record->deviceBroadcastString, c.broadcast) << c.name;
            EXPECT_EQ (record->dhcpEnabled, c.dhcp) << c.name;
        }
    }

    EXPECT_GE (logCount ("XBrimcastelService::xhandleDeviceInfoReplyMessage: invalid data format: "), 1);

    // The reply read for an announced unit speaks for that unit only.
    devices.events.clear();
    EXPECT_FALSE (service->xhandleDeviceInfoReplyMessage (reply (ip + "," + mac), 0x001C2A0C0099ull));
    EXPECT_EQ (logCount ("XBrimcastelService::xhandleDeviceInfoReplyMessage: Unit " + juce::String (0x001C2A0C0099ull)
                         + " answered with the identity of unit " + juce::String (0x001C2A0C0008ull) + "; ignored"), 1);
    EXPECT_TRUE (service->xhandleDeviceInfoReplyMessage (reply (ip + "," + mac), 0x001C2A0C0008ull));
    EXPECT_EQ (devices.events.count ("info "), 1u);
}

TEST_F (XBrimcastelServiceTest, ServicesThatNameNoUnitAreToldOnceAndIgnored)
{
    auto& unit = addUnit (0x001C2A0C000Bull);
    auto& source = useSource();
    const auto now = XMonotonicClock::XnowMs();
    const std::vector<std::string> refused { "AMP-not a MAC at all-127.0.0.9", "AMP-00:1C:2A:0C:00:0C-evil.example/?", "AMP-00:1C:2A:0C:00:0D-" };
    std::vector<juce::NetworkServiceDiscovery::Service> list { TestServiceSource::service (unit.description(), now) };

    for (const auto& description : refused)
        list.push_back (TestServiceSource::service (description, now));

    source.set (list);
    service->XrunDiscoveryCycle (now);
    ASSERT_TRUE (unit.waitForStream());
    ASSERT_TRUE (waitForUnitWork());
    service->XrunDiscoveryCycle (now + 500);

    // Only the unit is reported; nothing was asked of the hosts the others name.
    const auto id = std::to_string (unit.deviceID);
    EXPECT_EQ (devices.events.snapshot(), (std::vector<std::string> { "heartbeat " + id, "online " + id, "info " + id, "heartbeat " + id, "online " + id }));
    EXPECT_EQ (logCount ("Error connecting to"), 0);

    for (const auto& description : refused)
        EXPECT_EQ (logCount ("XBrimcastelService::XrunDiscoveryCycle: Service description \"" + juce::String (description)
                             + "\" names no Brimcastel unit; ignored"), 1) << description;

    // One that leaves the list and comes back is told again.
    list.pop_back();
    source.set (list);
    service->XrunDiscoveryCycle (now + 600);
    list.push_back (TestServiceSource::service (refused.back(), now));
    source.set (list);
    service->XrunDiscoveryCycle (now + 700);
    EXPECT_EQ (logCount ("Service description \"" + juce::String (refused.back()) + "\" names no Brimcastel unit"), 2);
}

TEST_F (XBrimcastelServiceTest, DisconnectDropsTheConnectionAndEndsTheStream)
{
    auto& unit = addUnit (0x001C2A0C0009ull);
    const auto record = recordOf (unit);
    auto& source = useSource();
    int status = 0;

    // A unit never talked to: nothing is made, nothing is sent.
    service->XdisconnectRemoteDevice (record.get());
    EXPECT_TRUE (unit.receivedLines().empty()) << ::testing::PrintToString (unit.receivedLines());

    discover (source, { &unit });
    ASSERT_TRUE (service->XsendDSPWrite (record.get(), "/xdsp/1/gain", "1", status));
    const auto held = service->xgetHTTPClientConnection (unit.deviceID, unit.address);

    unit.clearReceived();
    service->XdisconnectRemoteDevice (record.get());
    EXPECT_TRUE (waitUntil ([&] { return unit.streamCount() == 0; }));

    // A caller that still holds the old connection may finish with it; the next request logs on anew.
    EXPECT_NE (held, nullptr);
    ASSERT_TRUE (service->XsendDSPWrite (record.get(), "/xdsp/1/gain", "2", status));
    EXPECT_EQ (unit.receivedLines(), (std::vector<std::string> { "POST /auth", "POST /api" }));
    EXPECT_NE (service->xgetHTTPClientConnection (unit.deviceID, unit.address), held);

    // The next cycle that sees the unit starts its stream again.
    discover (source, { &unit });
}

/** Requests wait a minute for their replies, as the program's do. */
class XBrimcastelServicePatientTest : public XBrimcastelServiceTest
{
protected:
    void adjustPlan (SimUnitNetwork& net) override { net.brimcastel.replyBudgetMs = 60000; }
};

TEST_F (XBrimcastelServicePatientTest, ShutDownEndsACycleWaitingOnAUnitThatDoesNotAnswer)
{
    // The unit takes the identity request and never answers it.
    auto& unit = addUnit (0x001C2A0C000Eull);
    unit.script ("/system/device.info", SimBehaviour::holdUntilReleased());
    auto& source = useSource();
    source.set ({ TestServiceSource::service (unit.description(), XMonotonicClock::XnowMs() + 600000) });
    service->startThread();
    ASSERT_TRUE (waitUntil ([&] { return unit.heldCount() == 1; }, 10000));

    // The request ends, the cycle with it, and the service goes only once its thread has.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    XBrimcastelService::XshutdownService();
    service = nullptr;
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
    EXPECT_EQ (devices.events.count ("info "), 0u);
    unit.release();
}

TEST_F (XBrimcastelServicePatientTest, ShutDownEndsAHeldRequestAndABusyStreamAtOnce)
{
    auto& unit = addUnit (0x001C2A0C000Full);
    const auto record = recordOf (unit);
    auto& source = useSource();
    discover (source, { &unit });

    // Megabytes on the stream in one go, as a unit that pads its events sends them: the
    // stream's thread takes them in and is still free to stop.
    unit.sendStreamBytes (std::string (4u << 20, 'x'));
    juce::Thread::sleep (500);

    // A request the unit takes and never answers, as a proxy command waits on it.
    unit.script ("/api", SimBehaviour::holdUntilReleased());
    int heldStatus = 0;
    std::atomic<bool> heldDone { false };
    std::thread caller ([&] { service->XsendDSPWrite (record.get(), "/xdsp/1/gain", "2", heldStatus); heldDone = true; });
    ASSERT_TRUE (waitUntil ([&] { return unit.heldCount() == 1; }));

    // The first step of shut-down ends it (the commands' threads are joined next), and refuses
    // every later request without sending it.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    XBrimcastelService::XabortRequestsForShutdown();
    EXPECT_TRUE (waitUntil ([&] { return heldDone.load(); }, 3000));
    caller.join();
    EXPECT_EQ (heldStatus, 400);
    unit.clearReceived();
    int laterStatus = 0;
    EXPECT_FALSE (service->XsendDSPWrite (record.get(), "/xdsp/1/gain", "3", laterStatus));
    EXPECT_TRUE (unit.receivedLines().empty());

    XBrimcastelService::XshutdownService();
    service = nullptr;
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
    EXPECT_TRUE (waitUntil ([&] { return unit.streamCount() == 0; }));
    unit.release();
}

TEST_F (XBrimcastelServicePatientTest, AValueRequestGivesUpWithinItsOwnBudgetAFileTransferWaitsLonger)
{
    auto& unit = addUnit (0x001C2A0D0010ull);
    const auto record = recordOf (unit);
    int status = 0;
    ASSERT_TRUE (service->XsendDSPWrite (record.get(), "/xdsp/1/gain", "1", status));

    // The unit takes a value set and a value read and answers neither: each ends after about
    // five seconds, not the minute of the reply budget.
    unit.script ("/api", SimBehaviour::holdUntilReleased (2));
    juce::String reply;

    for (const bool read : { false, true })
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const bool answered = read ? service->XsendDSPRead (record.get(), "/xdsp/1/gain", reply, status)
                                   : service->XsendDSPWrite (record.get(), "/xdsp/1/gain", "2", status);
        const auto took = juce::Time::getMillisecondCounterHiRes() - started;
        EXPECT_FALSE (answered) << read;
        EXPECT_EQ (status, 400) << read;
        EXPECT_GE (took, 4500.0) << read;
        EXPECT_LT (took, 8000.0) << read;
    }

    // An upload the unit does not answer still waits beyond that, until shut-down ends it.
    unit.script ("/files/design.bin", SimBehaviour::holdUntilReleased());
    int uploadStatus = 0;
    std::atomic<bool> uploadDone { false };
    std::thread uploader ([&] { service->XloadDeviceBinaryFile (record.get(), "/design.bin", "abc", 3, uploadStatus); uploadDone = true; });
    ASSERT_TRUE (waitUntil ([&] { return unit.heldCount() >= 3; }));
    juce::Thread::sleep (7000);
    EXPECT_FALSE (uploadDone);

    XBrimcastelService::XabortRequestsForShutdown();
    EXPECT_TRUE (waitUntil ([&] { return uploadDone.load(); }, 3000));
    uploader.join();
    EXPECT_EQ (uploadStatus, 400);
    unit.release();
}

/** A unit behind a slow link: requests may take longer than a value wait of old (2 s here),
    as long as bytes move; the limits in all are small enough to be seen. */
class XBrimcastelServiceSlowLinkTest : public XBrimcastelServiceTest
{
protected:
    void adjustPlan (SimUnitNetwork& net) override
    {
        XBrimcastelServiceTest::adjustPlan (net);
        net.brimcastel.currentValuesBudgetMs = 8000;
        // The socket takes a small file at once: its upload is silent while the unit reads it.
        net.brimcastel.busySilenceLimitMs = 5000;
        net.brimcastel.uploadAllowanceMs = 1000;
        net.brimcastel.uploadFloorBytesPerSecond = 16384;
    }
};

TEST_F (XBrimcastelServiceSlowLinkTest, ADesignIsReadAndUploadedOverASlowLinkAndATrickleStillEnds)
{
    auto& unit = addUnit (0x001C2A0C0014ull);
    const auto record = recordOf (unit);
    int status = 0;
    ASSERT_TRUE (service->XsendDSPWrite (record.get(), "/awdsp/Mixer/gain/0", "0", status));

    // A design's values, about 9 kB, at 3 kB/s: three seconds and more of reading.
    for (int i = 0; i < 250; ++i)
        unit.setValue ("/awdsp/Module_" + std::to_string (i) + "/gain/0", "-12.5");

    unit.setLinkRates (3000, 0);
    juce::String reply;
    auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (service->XreadDeviceCurrentValue (record.get(), reply, status)) << status;
    EXPECT_GT (juce::Time::getMillisecondCounterHiRes() - started, 2500.0);
    EXPECT_TRUE (reply.contains ("\"/awdsp/Module_249/gain/0\":-12.5")) << reply.length();

    // An upload of 80 kB at 24 kB/s: about 3.5 s, within the limit sized to it (1 s and the
    // file at 16 kB/s: 6 s).
    unit.setLinkRates (0, 24000);
    const std::string file (80000, 'f');
    started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (service->XloadDeviceBinaryFile (record.get(), "/design/big.bin", file.data(), (juce::uint32) file.size(), status)) << status;
    EXPECT_GT (juce::Time::getMillisecondCounterHiRes() - started, 2500.0);
    EXPECT_EQ (unit.file ("/design/big.bin"), file);

    // A unit that trickles its values, a few bytes now and then (100 B/s), is never silent for
    // long: the limit in all ends the read (8 s here).
    unit.setLinkRates (100, 0);
    started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (service->XreadDeviceCurrentValue (record.get(), reply, status));
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    EXPECT_GT (took, 7500.0);
    EXPECT_LT (took, 11000.0);
    unit.setLinkRates (0, 0);
}

TEST_F (XBrimcastelServiceTest, ServiceThreadRunsCyclesUntilShutDown)
{
    auto& unit = addUnit (0x001C2A0C000Aull);
    auto& source = useSource();
    source.set ({ TestServiceSource::service (unit.description(), XMonotonicClock::XnowMs() + 60000) });
    service->startThread();

    EXPECT_TRUE (devices.events.waitFor ("info "));
    EXPECT_TRUE (devices.events.waitFor ("online ", 3, 5000));
    EXPECT_EQ (devices.events.count ("info "), 1u);
    ASSERT_TRUE (unit.waitForStream());

    XBrimcastelService::XshutdownService();
    service = nullptr;
    EXPECT_TRUE (waitUntil ([&] { return unit.streamCount() == 0; }));
}
} // namespace XBrimcastelServiceTestDetail
