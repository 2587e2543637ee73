#include "net/dante/DanteRunningFixture.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XDanteDevice.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "support/TestDefinitions.h"

#include <cstring>

/** Status messages of a device "amp", their bodies laid out byte by byte, sent by the fake
    ConMon service through the real client to the running integration. */
class XDanteConmonStatusTest : public DanteRunningFixture
{
protected:
    void SetUp() override
    {
        DanteRunningFixture::SetUp();
        startWithAmp();

        if (HasFatalFailure())
            return;

        network.lines.clear();
    }

    /** Sends the body and waits until the listeners have heard as many lines as expected. */
    void status (const std::string& body, size_t lines)
    {
        network.lines.clear();
        conmon.sendStatus ("amp", body);
        ASSERT_TRUE (pumpUntil ([&] { return network.lines.size() >= lines; }, 3000)) << logText();
        pumpFor (50);
    }

    /** The value an IPv4 field keeps: the four bytes as they stand in the message. */
    static juce::uint32 raw (const char* bytes)
    {
        juce::uint32 value = 0;
        std::memcpy (&value, bytes, 4);
        return value;
    }

    static std::string hex (juce::uint32 value) { return juce::String::toHexString ((juce::int64) value).toStdString(); }

    /** An interface status of three interfaces: 0 online by DHCP, 1 online static, 2 offline. */
    static std::string interfaces (uint8_t lastMacByte)
    {
        DanteBodyWriter body (0x0738, 0x0011, 12 + 3 * 28);
        body.u16 (8, 3);
        const uint16_t flags[3] = { 0x0001, 0x0003, 0x0000 };

        for (size_t i = 0; i < 3; ++i)
        {
            const size_t at = 12 + 28 * i;
            body.u32 (at, 1000).u16 (at + 4, flags[i]);
            body.bytes (at + 6, std::string ("\x00\x1d\xc1\x12\x34", 5) + (char) (lastMacByte + i));
            body.bytes (at + 12, std::string ("\x0a\x00\x00", 3) + (char) (20 + i));
            body.bytes (at + 16, "\xff\xff\xff\x00").bytes (at + 20, std::string ("\x0a\x00\x00\x01", 4)).bytes (at + 24, std::string ("\x0a\x00\x00\xfe", 4));
        }

        return body.data();
    }
};

TEST_F (XDanteConmonStatusTest, TheInterfaceStatusGivesTheMacIDAndStoresTwoInterfaces)
{
    EXPECT_GE (readRecord ("amp", [] (XDanteProcessDevice& r) { return r.deviceID; }), XDanteProcessDeviceList::C_firstPlaceholderID);

    status (interfaces (0x56), 7);
    const juce::int64 macID = 0x001dc1123456ll;
    const auto mask = hex (raw ("\xff\xff\xff\x00")), gateway = hex (raw ("\x0a\x00\x00\xfe")), dns = hex (raw ("\x0a\x00\x00\x01"));
    EXPECT_EQ (network.lines, (std::vector<std::string> {
                                  "interface amp 127793247318 3 0 001dc1123456 " + hex (raw ("\x0a\x00\x00\x14")),
                                  "interface online amp 127793247318 0 1 1000",
                                  "interface detail amp 0 " + mask + " " + gateway + " " + dns + " dhcp",
                                  "interface amp 127793247318 3 1 001dc1123457 " + hex (raw ("\x0a\x00\x00\x15")),
                                  "interface online amp 127793247318 1 1 1000",
                                  "interface detail amp 1 " + mask + " " + gateway + " " + dns + " static",
                                  "interface online amp 127793247318 2 0 1000",
                              }));
    EXPECT_EQ (readRecord ("amp", [] (XDanteProcessDevice& r) { return r.deviceID; }), macID);
    EXPECT_EQ (readRecord ("amp", [] (XDanteProcessDevice& r) { return r.numInterfaces; }), 3);

    for (const char* setter : { "XsetDanteDeviceInterfaceMac", "XsetDanteDeviceInterfaceIP", "XsetDanteDeviceInterfaceSubnet", "XsetDanteDeviceInterfaceGateway",
                                "XsetDanteDeviceInterfaceDNS", "XsetDanteDeviceInterfaceDHCP" })
        EXPECT_TRUE (logText().contains ("XDanteProcessDevice->" + juce::String (setter) + ": Invalid interface Number 2")) << setter;

    EXPECT_TRUE (logText().contains ("Interface Update - Device Name: \"amp\" ID: \"127793247318\" Number of Interfaces: \"3\""));

    // The same message again: only the online reports.
    status (interfaces (0x56), 3);
    EXPECT_EQ (linesStartingWith (network.lines, "interface online").size(), 3u);
    EXPECT_EQ (network.lines.size(), 3u);

    // Another MAC on interface 0 is another device under the name: the name's record ends for
    // the listeners before the reports of the new ID, which the record takes.
    status (interfaces (0x60), 6);
    const juce::int64 otherID = 0x001dc1123460ll;
    EXPECT_TRUE (logText().contains ("XDanteConmonProcessor->xhandleINTERFACE_STATUS: Another device under the name:amp"));
    ASSERT_FALSE (network.lines.empty());
    EXPECT_EQ (network.lines[0], "online amp 0");
    EXPECT_EQ (network.lines[1], "interface amp " + juce::String (otherID).toStdString() + " 3 0 001dc1123460 " + hex (raw ("\x0a\x00\x00\x14")));
    EXPECT_EQ (readRecord ("amp", [] (XDanteProcessDevice& r) { return r.deviceID; }), otherID);
    EXPECT_EQ (readRecord ("amp", [] (XDanteProcessDevice& r) { return r.interfaceMac[0][5]; }), 0x60);
}

TEST_F (XDanteConmonStatusTest, StatusBodiesFillTheRecordAndTellOnlyWhatChanged)
{
    struct Case
    {
        const char* what;
        std::string body;
        std::vector<std::string> told;
    };

    // Version 0x0200 statistics: records of 24 bytes from offset 12; 125,000 is stored as 976.
    DanteBodyWriter ifstats (0x0200, 0x0040, 12 + 2 * 24);
    ifstats.u16 (8, 2).u32 (12, 125000).u32 (16, 800).u32 (20, 3).u32 (24, 4).u16 (30, 0x11);
    ifstats.u32 (36, 1024).u16 (54, 1);

    DanteBodyWriter versions (0x070C, 0x0060, 80);
    versions.u32 (8, 0x04020003).u32 (12, 0x01000002).u32 (28, 0xABCD).u32 (40, 7).u32 (44, 9).bytes (64, std::string ("DM-1\0", 5));

    DanteBodyWriter rates (0x0738, 0x0080, 24);
    rates.u16 (8, 16).u16 (10, 2).u32 (12, 48000).u32 (16, 48000).u32 (20, 96000);
    DanteBodyWriter reordered (0x0738, 0x0080, 24);
    reordered.u16 (8, 16).u16 (10, 2).u32 (12, 48000).u32 (16, 96000).u32 (20, 48000);

    DanteBodyWriter encodings (0x0738, 0x0082, 28);
    encodings.u16 (8, 16).u16 (10, 3).u32 (12, 24).u32 (16, 16).u32 (20, 24).u32 (24, 32);

    // Version 0x0400 clocking: ports from 48, an extension block with capabilities and maximum drift.
    DanteBodyWriter clocking (0x0400, 0x0020, 68);
    clocking.u16 (10, 3).u8 (14, 1).u32 (16, (uint32_t) -12).u16 (44, 3).u16 (46, 60);
    clocking.u16 (48, 9).u16 (52, 6).u16 (56, 4).u16 (60, 0x0008).u32 (64, 250);

    const std::vector<Case> cases {
        { "ifstats", ifstats.data(), { "ifstat amp 0 3d000000003 600000004 17", "ifstat amp 1 800000000 0 1" } },
        { "versions", versions.data(), { "version amp DM-1 4.2.3.7 1.0.2.9 abcd" } },
        { "versions again", versions.data(), {} },
        { "rates", rates.data(), { "rate amp 48000 [48000,96000]" } },
        { "rates reordered", reordered.data(), { "rate amp 48000 [96000,48000]" } },
        { "encodings", encodings.data(), { "encoding amp 24 [16,24,32]" } },
        { "clocking", clocking.data(), { "clocking amp 3 preferred -12 250 8", "clock state amp 0 9", "clock state amp 1 6" } },
        { "clocking again", clocking.data(), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        status (c.body, c.told.size());
        EXPECT_EQ (network.lines, c.told);
    }

    EXPECT_TRUE (logText().contains ("XDanteProcessDevice->XsetDanteDeviceClockState: Invalid interface Number 2"));
    EXPECT_EQ (readRecord ("amp", [] (XDanteProcessDevice& r) { return r.ifTxUtil[0]; }), 976u);

    // A type of no interest and a change notice without routing handle.
    status (DanteBodyWriter (0x0738, 0x0062, 8).data(), 0);
    status (DanteBodyWriter (0x0738, 0x0101, 8).data(), 0);
    EXPECT_TRUE (network.lines.empty());
    EXPECT_TRUE (logText().contains ("XDanteConmonProcessor->xhandleTX_CHANNEL_CHANGE: Route Device Not Connected :amp"));

    // Messages of a device without record are dropped.
    conmon.sendStatus ("stranger", rates.data());
    pumpFor (100);
    EXPECT_TRUE (network.lines.empty());
}

TEST_F (XDanteConmonStatusTest, TheIdentityWithoutNamesIsStillKnownAndAsksForMore)
{
    DanteBodyWriter identity (0x0704, 0x00C0, 312);
    identity.bytes (8, "\x01\x02\x03\x04\x05\x06\x07\x08").bytes (16, "\x11\x12\x13\x14\x15\x16\x17\x18").u32 (308, 0x01020003);
    const auto before = conmon.controlBodiesTo ("amp").size();

    status (identity.data(), 1);
    EXPECT_EQ (network.lines, (std::vector<std::string> { "identity amp  807060504030201  1817161514131211 1.2.3" }));
    EXPECT_TRUE (logText().contains ("Null Manufacturer detected for Device:amp"));
    EXPECT_TRUE (logText().contains ("Null Product Type detected for Device:amp"));
    EXPECT_TRUE (readRecord ("amp", [] (XDanteProcessDevice& r) { return r.identityKnown; }));

    // Then the queries 0x0061 and 0x0013 leave, in that order.
    ASSERT_TRUE (pumpUntil ([&] { return conmon.controlBodiesTo ("amp").size() >= before + 2; })) << logText();
    const auto bodies = conmon.controlBodiesTo ("amp");
    EXPECT_EQ (bodies[before], bytesOf ({ 0x07, 0x38, 0x00, 0x61, 0x00, 0x0f, 0x42, 0x40 }));
    EXPECT_EQ (bodies[before + 1], bytesOf ({ 0x07, 0x38, 0x00, 0x13, 0x00, 0x0f, 0x42, 0x40 }));

    // Named at version 0x0701: the names are taken.
    DanteBodyWriter named (0x0701, 0x00C0, 312);
    named.bytes (52, std::string ("Maker\0", 6)).bytes (180, std::string ("Box 8\0", 6));
    status (named.data(), 1);
    EXPECT_EQ (network.lines, (std::vector<std::string> { "identity amp Maker 0 Box 8 0 0.0.0" }));
}

TEST_F (XDanteConmonStatusTest, ADeviceRenamedElsewhereIsItsOneProxyAgainWhenItsIdentityComesFirst)
{
    // The program's proxies, made from what the integration reports (until the test ends).
    struct Proxies
    {
        Proxies() { XDanteBase::XgetInstance().XaddNetworkListener (&XDanteDeviceProxyManager::XgetInstance()); }

        ~Proxies()
        {
            if (auto* hub = XDanteBase::XgetInstanceIfExists())
                hub->XremoveNetworkListener (XDanteDeviceProxyManager::XgetInstanceIfExists());

            XDanteDeviceProxyManager::XdeleteInstance();
        }
    } listening;

    auto& proxies = XDanteDeviceProxyManager::XgetInstance();
    const juce::int64 macID = 0x001dc1123456ll;
    DanteBodyWriter identity (0x0701, 0x00C0, 312);
    identity.bytes (52, std::string ("Maker\0", 6)).bytes (180, std::string ("Amp 4\0", 6));

    status (interfaces (0x56), 7);
    status (identity.data(), 1);
    auto* amp = proxies.XgetProxyByDeviceID (macID);
    ASSERT_NE (amp, nullptr);
    ASSERT_EQ (proxies.XgetProxyByName ("amp"), amp);

    // Renamed elsewhere: the old name leaves, the new one is found; its identity comes before
    // its interfaces.
    onProcessingThread ([] { XDanteBase::XgetInstance().XdanteDeviceNodeDetectedHandler ("amp", 2); });
    browseReports ("amp-stage");
    ASSERT_TRUE (pumpUntil ([&] { return ! conmon.controlBodiesTo ("amp-stage").empty(); })) << logText();
    conmon.sendStatus ("amp-stage", identity.data());
    ASSERT_TRUE (pumpUntil ([&] { return proxies.XgetProxyByName ("amp-stage") != nullptr; })) << logText();
    EXPECT_NE (proxies.XgetProxyByName ("amp-stage"), amp) << "a placeholder until its ID is known";
    conmon.sendStatus ("amp-stage", interfaces (0x56));
    ASSERT_TRUE (pumpUntil ([&] { return proxies.XgetProxyByName ("amp-stage") == amp && amp->XgetProxyOnlineStatus(); })) << logText();

    // One proxy: its ID, the new name, online.
    EXPECT_EQ (proxies.XgetProxyByDeviceID (macID), amp);
    EXPECT_EQ (proxies.XgetProxyByName ("amp"), nullptr);
    EXPECT_EQ (amp->XgetDeviceName(), "amp-stage");
    EXPECT_EQ (dynamic_cast<XDanteDeviceID*> (amp->XgetDeviceIDSnapshot().get())->danteProductType, "Amp 4");
    int keyed = 0;
    proxies.XforEachKeyedProxy ([&keyed] (juce::int64, XDanteDeviceProxy&) { ++keyed; });
    EXPECT_EQ (keyed, 1);
}

//==============================================================================
/** The integration running with the program's proxies, and a project's device mapped to the
    unit of "amp", ID 00:1d:c1:00:00:05, as the device list of the last run brings it back:
    offline. The clock is in the test's hands from the start on. */
class XDanteInterfaceQueryTest : public DanteRunningFixture
{
protected:
    static constexpr juce::int64 C_ampID = 0x001dc1000005ll;

    void SetUp() override
    {
        DanteRunningFixture::SetUp();
        ASSERT_TRUE (TestDefinitions::useBuiltIn());
        proxies = &XDanteDeviceProxyManager::XgetInstance();
        units = XPhysicalDeviceManager::XgetInstance();
        units->XsetDeviceListSwitch (false);
        proxies->XaddProxyAddedListener (units);
        proxies->XaddProxyRemovedListener (units);

        {
            const XDanteDeviceProxyManager::XCachedReplay replay (*proxies);
            const juce::uint8 mac[6] { 0, 0x1d, 0xc1, 0, 0, 5 };
            proxies->XdeviceIdentityUpdateHandler ("amp", "Maker", 1, "Box", 2, "1.0.0");
            proxies->XdeviceNumberOfDanteIOUpdateHandler ("amp", 8, 4);
            proxies->XdeviceInterfaceUpdateHandler ("amp", C_ampID, 1, 0, mac, 0x0a00000a);
            proxies->XdeviceInterfaceOnlineStatusUpdateHandler ("amp", C_ampID, 0, false, 0);
        }

        block = XObjectFactory::XcreateOwned<XDanteDevice> (701002, nullptr);
        ASSERT_TRUE (block != nullptr && block->XmapPhysicalDevice (C_ampID));
        ASSERT_FALSE (block->XisOnline());

        start();
        XDanteBase::XgetInstance().XaddNetworkListener (proxies);
        clock = &useManualClock();
    }

    void TearDown() override
    {
        stop();
        block.reset();
        XPhysicalDeviceManager::XdeleteInstance();
        XDanteDeviceProxyManager::XdeleteInstance();
        TestDefinitions::release();
        DanteRunningFixture::TearDown();
    }

    /** Pumps until the condition holds, the clock moving 10 ms a turn (the requests' pacing). */
    bool pumpAdvancing (const std::function<bool()>& condition)
    {
        return pumpUntil ([&] { clock->XadvanceMs (10); return condition(); });
    }

    /** The once-a-second pass, stepped on the processing thread. */
    void pass()
    {
        onProcessingThread ([] { XDanteBrowseProcessor::XgetInstance().xonceASecondPass(); });
    }

    /** How many interface queries reached the ConMon service for the device. */
    int interfaceQueriesTo (const std::string& name) const
    {
        const auto query = bytesOf ({ 0x07, 0x38, 0x00, 0x13, 0x00, 0x0f, 0x42, 0x40 });
        const auto bodies = conmon.controlBodiesTo (name);
        return (int) std::count (bodies.begin(), bodies.end(), query);
    }

    /** The device's identity status, as its answer to the identity query. */
    void identify (const juce::String& name)
    {
        DanteBodyWriter identity (0x0701, 0x00C0, 312);
        identity.bytes (52, std::string ("Maker\0", 6)).bytes (180, std::string ("Box\0", 4));
        conmon.sendStatus (name.toStdString(), identity.data());
    }

    juce::int64 nextInterfaceQuery (const juce::String& name)
    {
        return readRecord (name, [] (XDanteProcessDevice& r) { return r.nextInterfaceQueryTime; });
    }

    XMonotonicClock::XScopedManualClock* clock = nullptr;
    XDanteDeviceProxyManager* proxies = nullptr;
    XPhysicalDeviceManager* units = nullptr;
    std::unique_ptr<XDanteDevice> block;
};

TEST_F (XDanteInterfaceQueryTest, ADeviceWhoseInterfaceStatusWasLostIsAskedAgainUntilItComes)
{
    // "amp" returns: its identity answers, the interface query it brings leaves, and the answer
    // to that is lost.
    browseReports ("amp");
    identify ("amp");
    ASSERT_TRUE (pumpAdvancing ([&] { return interfaceQueriesTo ("amp") == 1; })) << logText();

    for (int asked = 2; asked <= 11; ++asked)
    {
        SCOPED_TRACE (asked);
        const auto left = XMonotonicClock::XnowMs();
        const auto next = nextInterfaceQuery ("amp");

        // 3 s after the one before left (the clock moved 10 ms a turn while it went), 30 s once
        // ten were asked.
        const juce::int64 gap = asked <= 10 ? 3000 : 30000;
        EXPECT_GE (next, left - 100 + gap);
        EXPECT_LE (next, left + gap);

        // Not before.
        clock->XsetMs (next - 1);
        pass();
        pumpFor (100);
        ASSERT_EQ (interfaceQueriesTo ("amp"), asked - 1);

        clock->XsetMs (next);
        pass();
        ASSERT_TRUE (pumpAdvancing ([&] { return interfaceQueriesTo ("amp") == asked; })) << logText();
        EXPECT_FALSE (block->XisOnline());
    }

    // Its status comes: the device and its block are online; nothing is asked again.
    conmon.sendStatus ("amp", danteInterfaceStatus ({ 5 }));
    ASSERT_TRUE (pumpUntil ([&] { return block->XisOnline(); })) << logText();
    auto* amp = proxies->XgetProxyByDeviceID (C_ampID);
    ASSERT_NE (amp, nullptr);
    EXPECT_TRUE (amp->XgetProxyOnlineStatus());
    EXPECT_EQ (readRecord ("amp", [] (XDanteProcessDevice& r) { return r.deviceID; }), C_ampID);
    clock->XadvanceMs (60000);
    pass();
    pumpFor (100);
    EXPECT_EQ (interfaceQueriesTo ("amp"), 11);
}

TEST_F (XDanteInterfaceQueryTest, DevicesWhoseFirstInterfaceQueryStillWaitsAreNotAskedASecondTime)
{
    constexpr int devices = 64;
    const auto nameOf = [] (int i) { return "dev-" + juce::String (i); };

    // Sixty-four devices tell their identity while the clock stands: their first interface
    // queries wait behind one another.
    for (int i = 0; i < devices; ++i)
    {
        browseReports (nameOf (i));
        identify (nameOf (i));
    }

    const auto known = [&]
    {
        int count = 0;
        onProcessingThread ([&]
        {
            for (int i = 0; i < devices; ++i)
                if (auto* r = XDanteProcessDeviceList::XgetInstance().XgetProcessDevice (nameOf (i)); r != nullptr && r->identityKnown)
                    ++count;
        });
        return count;
    };

    ASSERT_TRUE (pumpUntil ([&] { return known() == devices; })) << logText();

    const auto waiting = [&]
    {
        std::vector<int> counts;
        onProcessingThread ([&]
        {
            for (int i = 0; i < devices; ++i)
            {
                auto* r = XDanteProcessDeviceList::XgetInstance().XgetProcessDevice (nameOf (i));
                counts.push_back (XDanteBrowseProcessor::XgetInstance().XcountQueuedQueries (r, 0x0013)
                                  + XDanteConmonProcessor::XgetInstance().XcountQueries (r, 0x0013));
            }
        });
        return counts;
    };

    pass();
    pass();
    EXPECT_EQ (waiting(), std::vector<int> ((size_t) devices, 1));
}
