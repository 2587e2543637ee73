#include "definitions/XDefinitionLibraryManager.h"
#include "net/protocols/PelorandServiceFixture.h"
#include "net/protocols/VarnelServiceFixture.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/SpoofingPeer.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"

// A host on the site's network makes up units by the hundred, from a process of its own; the
// program keeps no more proxies than the limit (4 here, through the setting), says so in one
// line, and the genuine units keep theirs.

namespace XSpoofedUnitsTestDetail
{
    constexpr int C_limit = 4;
    constexpr int C_madeUp = 300;
    constexpr juce::uint64 C_firstMadeUpID = 0x001C2A700000ull;

    const char* const C_pelorandLine = "XPelorandDeviceProxyManager::xaddDeviceProxy: the limit of 4 device proxies is reached";
    const char* const C_varnelLine = "XVarnelDeviceProxyManager::xaddDeviceProxy: the limit of 4 device proxies is reached";
}

using namespace XSpoofedUnitsTestDetail;

/** A running family service whose proxy manager alone answers it, as in the program, with
    the proxy limit at 4. */
template <typename ServiceFixture, typename Manager>
class SpoofedUnitsFixture : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        ASSERT_TRUE (XDefinitionLibraryManager::XloadDefinitionLibraries());
        XSystemSetting::C_Singleton.proxyLimit = C_limit;
        this->service->XremoveDeviceServiceListener (&this->devices);
        this->service->XaddDeviceServiceListener (&manager());
    }

    void TearDown() override
    {
        pumpMessages();
        this->service->XremoveDeviceServiceListener (&manager());
        XProxyProcessorPool::XdeleteInstance();
        Manager::XdeleteInstance();
        XDSPProxyManager::XdeleteInstance();
        pumpMessages();
        XDefinitionLibraryManager::XcleanupLibraries();
        ServiceFixture::TearDown();
    }

    static Manager& manager() { return Manager::XgetInstance(); }

    /** The peer sends the datagrams to the port three times over and ends by itself; then the
        service has taken what it could of them once the limit's line is there and the manager
        holds the limit's number of proxies, and that stays so. */
    void flood (std::vector<std::string> datagrams, int port, const char* limitLine)
    {
        SpoofingPeer peer (std::move (datagrams), { port, 3, 40, 5, 20 });
        ASSERT_TRUE (peer.started());
        ASSERT_TRUE (pumpUntil ([&] { return peer.hasEnded(); }, 25000));
        EXPECT_TRUE (peer.endedCleanly());

        ASSERT_TRUE (pumpUntil ([&] { return this->logCount (limitLine) > 0 && manager().XgetRegistry().XgetProxyCount() == C_limit; }, 10000))
            << manager().XgetRegistry().XgetProxyCount() << " proxies\n" << this->logText().getLastCharacters (2000);
        pumpMessages (300);

        EXPECT_EQ (manager().XgetRegistry().XgetProxyCount(), C_limit);
        EXPECT_EQ (this->logCount (limitLine), 1);
    }
};

class XSpoofedPelorandUnitsTest : public SpoofedUnitsFixture<PelorandServiceFixture, XPelorandDeviceProxyManager>
{
protected:
    /** The made-up units' online checks wait this long for replies that never come. */
    void adjustPlan (SimUnitNetwork& net) override { net.pelorand.replyBudgetMs = 1000; }

    /** Made-up identity reports of known models, each from a made-up ID and a silent address,
        and heartbeats of as many other made-up IDs. */
    std::vector<std::string> madeUpUnits (SimPelorandUnit& model)
    {
        std::vector<std::string> datagrams;

        for (int i = 0; i < C_madeUp; ++i)
        {
            const auto id = C_firstMadeUpID + (juce::uint64) i;
            auto record = model.identityCopy();
            const auto mac = SimPelorandWire::mac (id);
            std::memcpy (record->deviceMac, mac.data(), 6);
            record->deviceID = id;
            record->deviceName = "Made up " + juce::String (i);
            unsigned char silent[4] = { 127, 0, 0, 250 };
            record->XsetDeviceIP (silent);
            datagrams.push_back (SimPelorandWire::frame (2, id, 0xFFFFFFFFFFFFull, 1, 0, SimPelorandWire::cpu (0x800E) + SimPelorandWire::identity (*record)));
            datagrams.push_back (SimPelorandWire::frame (2, id + 0x10000, 0xFFFFFFFFFFFFull, 1, 0, SimPelorandWire::cpu (0x8000)));
        }

        return datagrams;
    }
};

TEST_F (XSpoofedPelorandUnitsTest, MadeUpIdentitiesFromAnotherProcessGetNoMoreProxiesThanTheLimitAndAGenuineUnitKeepsItsOwn)
{
    // The genuine unit is found first, as on a site before the attack.
    auto& genuine = addUnit (0x001C2A000777ull);
    genuine.editIdentity ([] (XPelorandDeviceID& id) { id.deviceModelName = "GENERIC_PELORAND_DSP_UNIT"; id.deviceName = "Foyer"; });
    genuine.sendHeartbeat (0);
    ASSERT_TRUE (pumpUntil ([&] { return (bool) manager().XfindDeviceProxy (genuine.deviceID); }, 5000));

    flood (madeUpUnits (genuine), network->pelorand.serverPorts[0], C_pelorandLine);
    EXPECT_LE (manager().XgetCountedUnitCount(), C_limit);
    EXPECT_LE (logCount ("heartbeat counts of units without a proxy is reached"), 1);

    // The genuine unit kept its proxy and is still heard.
    auto proxy = manager().XfindDeviceProxy (genuine.deviceID);
    ASSERT_TRUE (proxy);
    EXPECT_EQ (proxy->XgetDeviceName(), "Foyer");
    genuine.sendHeartbeat (0x10);
    EXPECT_TRUE (pumpUntil ([&] { return proxy->XgetProxyOnlineStatus() && proxy->XgetDeviceIDSnapshot()->statusFlags == 0x10u; }, 5000));

    // A made-up unit removed makes room: a genuine unit that reports then gets its proxy.
    for (auto& held : manager().XgetRegistry().XgetAllProxies())
        if (held->XgetDeviceIDNumber() != genuine.deviceID)
            manager().xremoveDeviceProxy ((juce::int64) held->XgetDeviceIDNumber());

    auto& late = addUnit (0x001C2A000778ull);
    late.editIdentity ([] (XPelorandDeviceID& id) { id.deviceModelName = "GENERIC_PELORAND_DSP_UNIT"; id.deviceName = "Stage"; });
    late.sendIdentity();
    EXPECT_TRUE (pumpUntil ([&] { return (bool) manager().XfindDeviceProxy (late.deviceID); }, 5000));
}

class XSpoofedVarnelUnitsTest : public SpoofedUnitsFixture<VarnelServiceFixture, XVarnelDeviceProxyManager>
{
protected:
    /** Heartbeats of made-up units of a known model, naming an address where nothing listens. */
    static std::vector<std::string> madeUpHeartbeats()
    {
        std::vector<std::string> datagrams;

        for (int i = 0; i < C_madeUp; ++i)
            datagrams.push_back (SimVarnelWire::encode ("HeartBeat", { { "/Int/SrcMac", SimVarnelWire::macText (C_firstMadeUpID + (juce::uint64) i) },
                                                                      { "/Int/DestMac", "00-00-00-00-00-00" }, { "/Sys/CtrlPort", "9" },
                                                                      { "/Sys/Status", "0" }, { "/Sys/Ip", "127.0.0.250" },
                                                                      { "/Dev/Model", "GENERIC_VARNEL_DSP" }, { "/Sys/Gateway", "127.0.0.1" },
                                                                      { "/Sys/Subnet", "255.0.0.0" }, { "/Sys/Dhcp", "0" } }));

        return datagrams;
    }
};

TEST_F (XSpoofedVarnelUnitsTest, MadeUpHeartbeatsFromAnotherProcessGetNoMoreProxiesThanTheLimitAndAGenuineUnitKeepsItsOwn)
{
    units.push_back (std::make_unique<SimVarnelUnit> (*network, 0x001C2A0A0777ull, "GENERIC_VARNEL_DSP"));
    auto& genuine = *units.back();
    // It beats once a second, as a unit does: an identity request a loaded machine let time out
    // is made again at a later beat.
    auto lastBeat = juce::Time::getMillisecondCounterHiRes() - 1000.0;
    ASSERT_TRUE (pumpUntil ([&]
    {
        if (juce::Time::getMillisecondCounterHiRes() - lastBeat >= 1000.0)
        {
            genuine.sendHeartbeat();
            lastBeat = juce::Time::getMillisecondCounterHiRes();
        }

        auto p = manager().XfindDeviceProxy (genuine.deviceID);
        return p && p->XgetProxyOnlineStatus();
    }, 10000));

    flood (madeUpHeartbeats(), network->varnel.serverPort, C_varnelLine);

    // Only the admitted made-up units were asked for their identity, a few times each (and
    // failed to answer): the hundreds refused cost no request.
    EXPECT_LT (logCount ("XVarnelService::xhandleHeartBeatMessage: Error getting device info from device"), C_madeUp / 10);

    // The genuine unit kept its proxy and is still heard.
    auto proxy = manager().XfindDeviceProxy (genuine.deviceID);
    ASSERT_TRUE (proxy);
    EXPECT_TRUE (proxy->XgetProxyOnlineStatus());
    genuine.sendHeartbeat (0x4);
    EXPECT_TRUE (pumpUntil ([&] { return proxy->XgetDeviceIDSnapshot()->statusFlags == 0x4u; }, 5000));
}

//==============================================================================
// A host under a unit's ID at another address, the unit beating once a second at its own: none
// of the program's exchanges with the unit reach the host. The unit's offline time is made
// 30 s longer than a busy machine could stall its beats, so that only the rule decides.

namespace XSpoofedUnitsTestDetail
{
    /** Calls what is due until the time is over: each at its interval (ms). */
    struct Every
    {
        double intervalMs;
        std::function<void()> action;
        double lastMs = -1.0e9;
    };

    inline void runFor (double ms, std::vector<Every> actions)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        while (juce::Time::getMillisecondCounterHiRes() - start < ms)
        {
            for (auto& a : actions)
                if (juce::Time::getMillisecondCounterHiRes() - a.lastMs >= a.intervalMs)
                {
                    a.action();
                    a.lastMs = juce::Time::getMillisecondCounterHiRes();
                }

            pumpMessages (5);
        }
    }
}

TEST_F (XSpoofedPelorandUnitsTest, AHostAnsweringLateUnderAUnitsIDReachesNoneOfItsExchanges)
{
    auto& unit = addUnit (0x001C2A000791ull);
    unit.sendIdentity();
    ASSERT_TRUE (pumpUntil ([&] { auto p = manager().XfindDeviceProxy (unit.deviceID); return p && p->XgetProxyOnlineStatus(); }, 5000));
    auto proxy = manager().XfindDeviceProxy (unit.deviceID);
    proxy->XsetBaseTimeout (30);
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XgetReadyStatus() != 0; }, 10000));

    // The host beats as the unit does and answers each identity request 100 ms after it.
    auto& host = addUnit (unit.deviceID);
    host.answerIdentityRequests (false);
    int answered = 0;
    double seenAt = -1.0;

    runFor (6000, {
        { 1000, [&] { host.sendHeartbeat (0); unit.sendHeartbeat (0); } },
        { 10, [&]
          {
              const auto now = juce::Time::getMillisecondCounterHiRes();

              if (seenAt < 0 && host.identityRequestsReceived() > answered)
                  seenAt = now;

              if (seenAt >= 0 && now - seenAt >= 100)
              {
                  host.sendIdentity();
                  ++answered;
                  seenAt = -1.0;
              }
          } },
        { 50, [&]
          {
              juce::uint32 size = 0;
              juce::String hash;
              const auto record = proxy->XgetDeviceIDSnapshot();
              service->XsendNetlistInfoRequest (record.get(), size, hash);
          } },
    });

    int tcpAtHost = 0, tcpAtUnit = 0;

    for (auto& r : host.received())
        tcpAtHost += r.tcp ? 1 : 0;

    for (auto& r : unit.received())
        tcpAtUnit += r.tcp ? 1 : 0;

    EXPECT_GE (answered, 1) << "the host answered as the unit";
    EXPECT_EQ (tcpAtHost, 0) << "exchanges reached the host";
    EXPECT_GT (tcpAtUnit, 0);
    EXPECT_EQ (proxy->XgetDeviceIPAddressString().toStdString(), unit.address);
}

TEST_F (XSpoofedVarnelUnitsTest, AHostAnsweringUnderAUnitsIDReachesNoneOfItsRequests)
{
    units.push_back (std::make_unique<SimVarnelUnit> (*network, 0x001C2A0A0791ull, "GENERIC_VARNEL_DSP"));
    auto& unit = *units.back();
    ASSERT_TRUE (pumpUntil ([&]
    {
        unit.sendHeartbeat();
        auto p = manager().XfindDeviceProxy (unit.deviceID);
        return p && p->XgetProxyOnlineStatus();
    }, 10000));
    auto proxy = manager().XfindDeviceProxy (unit.deviceID);
    proxy->XsetBaseTimeout (30);

    // The host beats ten times a second at its own address and answers the identity asked there.
    units.push_back (std::make_unique<SimVarnelUnit> (*network, unit.deviceID, "GENERIC_VARNEL_DSP"));
    auto& host = *units.back();

    runFor (6000, {
        { 1000, [&] { unit.sendHeartbeat(); } },
        { 100, [&] { host.sendHeartbeat(); } },
        { 50, [&]
          {
              juce::String clock;
              const auto record = proxy->XgetDeviceIDSnapshot();
              XVarnelService::XgetInstance()->XreadDeviceRTClock (record.get(), clock);
          } },
    });

    const auto asked = host.receivedWords ("control");
    EXPECT_GE (std::count (asked.begin(), asked.end(), "DevInfo"), 1) << "the host was asked where the unit is";
    EXPECT_EQ (std::count_if (asked.begin(), asked.end(), [] (const std::string& w) { return w != "DevInfo"; }), 0) << "requests reached the host";
    EXPECT_EQ (host.updateConnectionCount(), 0);
    EXPECT_EQ (proxy->XgetDeviceIPAddressString().toStdString(), unit.address);
    EXPECT_GT (unit.receivedWords ("control").size(), 1u);
}
