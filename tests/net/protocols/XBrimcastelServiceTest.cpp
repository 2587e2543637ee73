#include "net/protocols/BrimcastelServiceFixture.h"

#include "ids/XPelorandDeviceID.h"
#include "services/XUtility.h"

#include <thread>

namespace XBrimcastelServiceTestDetail
{
class XBrimcastelServiceTest : public BrimcastelServiceFixture
{
protected:
    /** One discovery cycle with the units seen just now; waits for their streams. The time
        the units were seen, for later cycles of the test's own clock. */
    juce::int64 discover (TestServiceSource& source, std::vector<SimBrimcastelUnit*> seen)
    {
        const auto now = juce::Time::currentTimeMillis();
        std::vector<juce::NetworkServiceDiscovery::Service> list;

        for (auto* unit : seen)
            list.push_back (TestServiceSource::service (unit->description(), now));

        source.set (list);
        service->XrunDiscoveryCycle (now);

        for (auto* unit : seen)
            EXPECT_TRUE (unit->waitForStream()) << unit->address;

        return now;
    }

    void stream (juce::uint64 id, const std::string& data)
    {
        service->XHTTPAsyncMessageHandler (0, id, 0, juce::String (data));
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

    const auto seen = discover (source, { &unit });
    EXPECT_EQ (devices.events.snapshot(), (std::vector<std::string> { "heartbeat " + id, "info " + id, "online " + id }));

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
    const auto now = juce::Time::currentTimeMillis();
    source.set ({ TestServiceSource::service (unit.description(), now - 1000),
                  TestServiceSource::service ("AMP-00:1C:2A:0C:00:99-127.0.0.250", now) });
    service->XrunDiscoveryCycle (now);
    const auto missing = std::to_string (0x001C2A0C0099ull);
    EXPECT_EQ (devices.events.snapshot(), (std::vector<std::string> { "heartbeat " + missing, "online " + missing }));
    EXPECT_EQ (logCount ("XBrimcastelService::xcheckSSEClientConnection: Error connecting to 127.0.0.250 http service!"), 1);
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
    const std::string id = std::to_string (unit), prefix = "event: sse-message\ndata: ";

    struct Case { const char* name; std::vector<std::string> pieces; std::vector<std::string> heard; const char* logged; };
    const Case cases[] = {
        { "two events in one piece", { prefix + "{\"/app/1/x\":1}\n\n" + prefix + "{\"/remote/2/y\":\"on\"}\n\n" },
          { "value " + id + " /app/1/x=1", "value " + id + " /remote/2/y=on" }, nullptr },
        { "status as a string", { prefix + "{\"/system/status\":\"12\"}" }, {}, nullptr },
        { "status past 32 bits", { prefix + "{\"/system/status\":4294967296}" }, {}, nullptr },
        { "quoted event", { prefix + "\"{\\\"/device/name\\\":\\\"A\\\"}\"" }, { "device " + id + " /device/name=A" }, nullptr },
        { "split in three", { prefix + "{\"/xdsp/1", "/a\":", "2}\n\n" }, { "value " + id + " /xdsp/1/a=2" }, nullptr },
        { "not an event", { "data: {\"/xdsp/1/a\":2}" }, {}, "invalid sse data format: NOT starting with: " },
        { "bad JSON stops the piece", { prefix + "{\"/xdsp/1/a\" 2}" + prefix + "{\"/xdsp/1/b\":3}" }, {}, "XHTTPAsyncMessageHandler: invalid data format: " },
        { "cut event then a new one", { prefix + "{\"/xdsp/1/a\":", prefix + "{\"/xdsp/1/b\":3}" }, { "value " + id + " /xdsp/1/b=3" }, "incomplete sse event dropped" },
        { "2 MiB event", { prefix + "{\"/xdsp/1/a\":\"" + std::string (1 << 20, 'x'), std::string (1 << 20, 'y'), "\"}" }, {},
          "sse event longer than 1048576 bytes dropped" },
    };

    for (const auto& c : cases)
    {
        values.events.clear();
        devices.events.clear();
        const auto before = c.logged != nullptr ? logCount (c.logged) : 0;

        for (const auto& piece : c.pieces)
            stream (unit, piece);

        std::vector<std::string> heard = values.events.snapshot();
        for (const auto& line : devices.events.snapshot())
            heard.push_back (line);

        EXPECT_EQ (heard, c.heard) << c.name;

        if (c.logged != nullptr)
        {
            EXPECT_GE (logCount (c.logged), before + 1) << c.name;
        }

        // Nothing of the case is left to join the next one.
        stream (unit, prefix + "{}");
    }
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
    const auto now = juce::Time::currentTimeMillis();
    const std::vector<std::string> refused { "AMP-not a MAC at all-127.0.0.9", "AMP-00:1C:2A:0C:00:0C-evil.example/?", "AMP-00:1C:2A:0C:00:0D-" };
    std::vector<juce::NetworkServiceDiscovery::Service> list { TestServiceSource::service (unit.description(), now) };

    for (const auto& description : refused)
        list.push_back (TestServiceSource::service (description, now));

    source.set (list);
    service->XrunDiscoveryCycle (now);
    ASSERT_TRUE (unit.waitForStream());
    service->XrunDiscoveryCycle (now + 500);

    // Only the unit is reported; nothing was asked of the hosts the others name.
    const auto id = std::to_string (unit.deviceID);
    EXPECT_EQ (devices.events.snapshot(), (std::vector<std::string> { "heartbeat " + id, "info " + id, "online " + id, "heartbeat " + id, "online " + id }));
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

    // A unit never talked to: its connections are made (and log on) to be dropped.
    service->XdisconnectRemoteDevice (record.get());
    EXPECT_EQ (unit.receivedLines(), (std::vector<std::string> { "POST /auth", "POST /auth" }));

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
    source.set ({ TestServiceSource::service (unit.description(), juce::Time::currentTimeMillis() + 600000) });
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

TEST_F (XBrimcastelServiceTest, ServiceThreadRunsCyclesUntilShutDown)
{
    auto& unit = addUnit (0x001C2A0C000Aull);
    auto& source = useSource();
    source.set ({ TestServiceSource::service (unit.description(), juce::Time::currentTimeMillis() + 60000) });
    service->startThread();

    EXPECT_TRUE (devices.events.waitFor ("online ", 2, 5000));
    EXPECT_EQ (devices.events.count ("info "), 1u);
    ASSERT_TRUE (unit.waitForStream());

    XBrimcastelService::XshutdownService();
    service = nullptr;
    EXPECT_TRUE (waitUntil ([&] { return unit.streamCount() == 0; }));
}
} // namespace XBrimcastelServiceTestDetail
