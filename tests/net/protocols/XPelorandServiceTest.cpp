#include "net/protocols/PelorandServiceFixture.h"

#include "services/XSystemSetting.h"

#include <set>

namespace XPelorandServiceTestDetail
{
    /** Hands the service one datagram as a processor of its servers does. */
    unsigned char deliver (XPelorandService& service, const std::string& bytes)
    {
        juce::MemoryBlock block (bytes.data(), bytes.size());
        unsigned char result = 0xEE;
        service.XudpMessageHandler (block, (unsigned int) bytes.size(), &result);
        return result;
    }
}

namespace XPelorandServiceTestDetail
{
using namespace SimPelorandWire;

class XPelorandServiceTest : public PelorandServiceFixture {};

TEST_F (XPelorandServiceTest, DiscoveryCarriesEveryIdentityField)
{
    auto& unit = addUnit (0x001C2A0A0B0Cull);
    const unsigned char gateway[4] = { 127, 0, 0, 9 }, mask[4] = { 255, 255, 0, 0 };
    const unsigned char dante[4] = { 169, 254, 1, 2 }, danteMask[4] = { 255, 255, 0, 0 }, danteGateway[4] = { 169, 254, 0, 1 };

    unit.editIdentity ([&] (XPelorandDeviceID& id)
    {
        id.deviceName = "Hall left";
        id.deviceModelName = "PELORAND DSP 88";
        id.deviceVersion = "4.0.17";
        id.devicePassword = "secret12";
        std::memcpy (id.deviceGateway, gateway, 4);
        std::memcpy (id.deviceSubnetMask, mask, 4);
        id.XsetDeviceIP (id.deviceIP);
        id.dhcpEnabled = 1;
        id.lastRecalledPreset = 12;
        id.uninitState = 1;
        id.bootID = 0xBEEF;
        id.analogBoardID = 3;
        id.analogBoardVersion = 4;
        id.panelBoardID = 5;
        id.panelBoardVersion = 6;
        id.infoByte1 = 0x71;
        id.infoByte2 = 0x72;
        std::memcpy (id.danteIP[1], dante, 4);
        std::memcpy (id.danteSubnet[1], danteMask, 4);
        std::memcpy (id.danteGatewayAddress[0], danteGateway, 4);
        id.danteDhcp[0] = 0;
        id.danteDhcp[1] = 1;
        id.zidadidApp = 9;
        id.firmwareUpgradeMode = true;
    });

    XPelorandService::XsendDeviceInfoRequest();
    ASSERT_TRUE (devices.events.waitFor ("info " + std::to_string (unit.deviceID)));
    EXPECT_EQ (devices.events.with ("info ")[0], "info " + std::to_string (unit.deviceID) + " network");

    const auto got = devices.lastRecord();
    ASSERT_NE (got, nullptr);
    EXPECT_EQ (got->deviceID, unit.deviceID);
    EXPECT_EQ (got->deviceName, "Hall left");
    EXPECT_EQ (got->deviceModelName, "PELORAND DSP 88");
    EXPECT_EQ (got->deviceVersion, "4.0.17");
    EXPECT_EQ (got->devicePassword, "secret12");
    EXPECT_EQ (got->deviceIPString, juce::String (unit.address));
    EXPECT_EQ (std::memcmp (got->deviceGateway, gateway, 4), 0);
    EXPECT_EQ (std::memcmp (got->deviceSubnetMask, mask, 4), 0);
    EXPECT_EQ (got->deviceBroadcastString, juce::String (unit.address).upToLastOccurrenceOf (".", false, false)
                                               .upToLastOccurrenceOf (".", true, false) + "255.255");
    EXPECT_EQ (got->dhcpEnabled, 1);
    EXPECT_EQ (got->lastRecalledPreset, 12);
    EXPECT_EQ (got->uninitState, 1);
    EXPECT_EQ (got->bootID, 0xBEEF);
    EXPECT_EQ (got->analogBoardID, 3);
    EXPECT_EQ (got->analogBoardVersion, 4);
    EXPECT_EQ (got->panelBoardID, 5);
    EXPECT_EQ (got->panelBoardVersion, 6);
    EXPECT_EQ (got->infoByte1, 0x71);
    EXPECT_EQ (got->infoByte2, 0x72);
    EXPECT_EQ (std::memcmp (got->danteIP[1], dante, 4), 0);
    EXPECT_EQ (std::memcmp (got->danteSubnet[1], danteMask, 4), 0);
    EXPECT_EQ (std::memcmp (got->danteGatewayAddress[0], danteGateway, 4), 0);
    EXPECT_EQ (got->danteDhcp[0], 0);
    EXPECT_EQ (got->danteDhcp[1], 1);
    EXPECT_EQ (got->zidadidApp, 9);
    EXPECT_TRUE (got->firmwareUpgradeMode);

    // The request went out as a broadcast of command 14 from the PC.
    const auto requests = unit.received();
    ASSERT_FALSE (requests.empty());
    EXPECT_FALSE (requests[0].tcp);
    EXPECT_EQ (requests[0].frame.command, 14u);
    EXPECT_EQ (requests[0].frame.source, pc.deviceID);
    EXPECT_EQ (requests[0].frame.destination, 0xFFFFFFFFFFFFull);
    EXPECT_TRUE (requests[0].frame.checksumOk);
}

TEST_F (XPelorandServiceTest, UnitDatagramsReachTheListeners)
{
    auto& unit = addUnit (0x001C2A000042ull);
    const auto id = std::to_string (unit.deviceID);

    struct Case { std::function<void()> send; std::string event; };
    const Case cases[] = {
        { [&] { unit.sendHeartbeat (0x1234, 0); }, "heartbeat " + id + " 4660" },
        { [&] { unit.sendHeartbeat (7, 2); }, "heartbeat " + id + " 7" },
        { [&] { unit.sendPresetRecalled(); }, "preset " + id },
        { [&] { unit.sendNetlistRenewed(); }, "netlist " + id },
        { [&] { unit.sendRaw (frame (2, unit.deviceID, ~0ull, 1, 0, cpu (0x8037))); }, "udptest " + id },
    };

    // Each datagram again until its effect is heard.
    for (const auto& c : cases)
    {
        devices.events.clear();
        EXPECT_TRUE (sendAgainUntil (c.send, [&] { return devices.events.count (c.event) > 0; })) << c.event;
    }

    // The PC answers a unit's UDP test by broadcast, and its own identity on request.
    unit.clearReceived();
    // The identity may come once per interface: wait for both kinds, not for a count.
    std::set<unsigned> answers;
    const auto bothAnswered = [&]
    {
        answers.clear();

        for (const auto& request : unit.received())
            answers.insert (request.frame.command);

        return answers == std::set<unsigned> { 0x8037, 0x800E };
    };

    EXPECT_TRUE (sendAgainUntil ([&]
    {
        unit.sendRaw (frame (2, unit.deviceID, ~0ull, 1, 0, cpu (55)));
        unit.sendRaw (frame (2, unit.deviceID, ~0ull, 1, 0, cpu (14)));
    }, bothAnswered)) << answers.size();
}

TEST_F (XPelorandServiceTest, BroadcastsLeaveThroughEveryInterface)
{
    auto& unit = addUnit (0x001C2A000043ull);
    auto record = recordOf (unit);
    XPelorandCPUCommandMessage reset;
    reset.XinitializeMessage();
    reset.XloadCommand (PELORAND_CPU_RESET, 0, 0);

    struct Case { juce::StringArray interfaces; bool broadcast; size_t copies; };
    const Case cases[] = {
        { {}, true, 2 },
        { {}, false, 1 },
        { { "127.0.0.1", "127.0.0.50" }, true, 3 },
        { { "127.0.0.1", "127.0.0.50" }, false, 2 },
    };

    for (const auto& c : cases)
    {
        XSystemSetting::C_Singleton.localInterfaces = c.interfaces;
        unit.clearReceived();
        ASSERT_TRUE (service->xudpSendCommandToAllInterfaces (c.broadcast ? nullptr : record.get(), reset));
        ASSERT_TRUE (unit.waitForRequests (c.copies));
        juce::Thread::sleep (100);
        EXPECT_EQ (unit.received().size(), c.copies) << c.interfaces.joinIntoString (",") << (c.broadcast ? " broadcast" : " unit");
    }

    XSystemSetting::C_Singleton.localInterfaces.clear();
}

TEST_F (XPelorandServiceTest, DSPValuesOfWantedUnitsOnly)
{
    auto& unit = addUnit (0x001C2A000050ull);
    const auto id = std::to_string (unit.deviceID);
    const SimPelorandUnit::DSPEntry level { "LEVEL", 4, 291, 1, 0, 2, -60 };

    // The filtered port passes values of wanted units only; the others pass everything.
    unit.sendDSPWrite (level, 1);
    unit.sendDSPWrite (level, 0);
    ASSERT_TRUE (values.events.waitFor ("value "));
    juce::Thread::sleep (200);
    EXPECT_EQ (values.events.count ("value "), 1u);

    service->XaddInterestedDSPBroadcastDeviceID ((juce::int64) unit.deviceID);
    unit.sendDSPWrite (level, 1);
    ASSERT_TRUE (values.events.waitFor ("value ", 2));
    EXPECT_EQ (values.events.with ("value ")[1].substr (0, ("value " + id + " LEVEL/291/1/0/2 -60").size()), "value " + id + " LEVEL/291/1/0/2 -60");

    // Multi-writes: each entry keeps its own key; nothing when nobody wants the unit.
    values.events.clear();
    std::vector<SimPelorandUnit::DSPEntry> entries;

    for (int i = 0; i < 3; ++i)
        entries.push_back ({ "GAIN", 3, (unsigned) (10 + i), 0, 0, 1, i });

    unit.sendDSPMultiWrite (entries, -1, 1);
    ASSERT_TRUE (values.events.waitFor ("value ", 3));
    const auto reported = values.events.with ("value ");
    EXPECT_NE (reported[0].substr (reported[0].find ("key")), reported[1].substr (reported[1].find ("key")));

    values.interested = false;
    values.events.clear();
    unit.sendDSPMultiWrite (entries, -1, 1);
    ASSERT_TRUE (values.events.waitFor ("query "));
    juce::Thread::sleep (200);
    EXPECT_EQ (values.events.count ("value "), 0u);
}

TEST_F (XPelorandServiceTest, BadDatagramsAreRefusedWithoutListenerCalls)
{
    using XPelorandServiceTestDetail::deliver;

    const unsigned long long unit = 0x001C2A0000AAull;
    XPelorandDeviceID identity;
    identity.deviceModelName = "X";
    const auto mac = SimPelorandWire::mac (unit);
    std::memcpy (identity.deviceMac, mac.data(), 6);
    const auto fullIdentity = cpu (0x800E) + SimPelorandWire::identity (identity);

    // An identity answer cut at every length is refused before a field is read.
    for (size_t cut = 0; cut < fullIdentity.size(); ++cut)
        EXPECT_EQ (deliver (*service, frame (2, unit, ~0ull, 1, 0, fullIdentity.substr (0, cut))), cut < 2 ? 0x83 : 0x81) << cut;

    EXPECT_EQ (logCount ("XPelorandService->xhandleUDPCPUMessage: Device Info Message of"), (int) fullIdentity.size() - 2);

    const auto address = dspAddress ("GAIN", 3, 10, 0, 0, 1, true);
    struct Case { const char* name; std::string bytes; unsigned char result; const char* logged; };
    const Case cases[] = {
        { "DSP write cut to the address", frame (2, unit, ~0ull, 0, 0, address), 0, "XPelorandService->XudpMessageHandler: DSP write of 34 bytes" },
        { "count 70 with 3 entries", frame (2, unit, ~0ull, 2, 0, u16 (70) + address + u32 (1) + address + u32 (2) + address + u32 (3)), 0,
          "XPelorandService->xreportDSPMultiWrite: Entry count 70 does not fit" },
        { "identity of another unit", frame (2, unit + 1, ~0ull, 1, 0, fullIdentity), 0x81, "Not match with Device Info Data" },
        { "frame head only", frame (2, unit, ~0ull, 1, 0, {}).substr (0, 19), 0xEE, "XPelorandService->XudpMessageHandler: Message of 19 bytes" },
        { "unexpected payload type", frame (2, unit, ~0ull, 7, 0, cpu (0x8000)), 0x82, nullptr },
        { "failed heartbeat", frame (2, unit, ~0ull, 1, 5, cpu (0x8000)), 0x80, nullptr },
        { "unexpected command", frame (2, unit, ~0ull, 1, 0, cpu (51)), 0x83, "Unexpected CPU command received :0x  33" },
        { "the PC's own broadcast", frame (2, pc.deviceID, ~0ull, 1, 0, cpu (0x8000)), 0xEE, nullptr },
        { "ignored command", frame (2, unit, ~0ull, 1, 0, cpu (50)), 0, nullptr },
    };

    values.interested = true;

    for (const auto& c : cases)
    {
        EXPECT_EQ (deliver (*service, c.bytes), c.result) << c.name;

        if (c.logged != nullptr)
        {
            EXPECT_GE (logCount (c.logged), 1) << c.name;
        }
    }

    EXPECT_TRUE (devices.events.snapshot().empty());
    EXPECT_EQ (values.events.count ("value "), 0u);
}

TEST_F (XPelorandServiceTest, HeartbeatFloodWhileListenersChange)
{
    std::vector<SimPelorandUnit*> flooding;

    for (int i = 0; i < 4; ++i)
        flooding.push_back (&addUnit (0x001C2A001000ull + (unsigned long long) i));

    std::atomic<bool> stop { false };
    std::vector<std::thread> senders;

    for (int t = 0; t < 8; ++t)
        senders.emplace_back ([&, t]
        {
            // A unit heartbeat every millisecond per thread: a flood, but one the socket buffers
            // take (a burst beyond them is lost in the kernel, before the server sees it).
            for (int n = 0; ! stop && n < 200; ++n)
            {
                flooding[(size_t) (t % 4)]->sendHeartbeat ((unsigned) n, n % 2 == 0 ? 0 : 2);
                juce::Thread::sleep (1);
            }
        });

    // Listeners come and go while the processors call them.
    RecordingPelorandDeviceListener extra[4];

    for (int round = 0; round < 200; ++round)
    {
        auto& listener = extra[round % 4];

        if (round % 2 == 0)
            service->XaddDeviceServiceListener (&listener);
        else
            service->XremoveDeviceServiceListener (&listener);
    }

    for (auto& listener : extra)
        service->XremoveDeviceServiceListener (&listener);

    for (auto& sender : senders)
        sender.join();


    EXPECT_TRUE (devices.events.waitFor ("heartbeat ", 800)) << devices.events.count ("heartbeat ");
}
} // namespace XPelorandServiceTestDetail
