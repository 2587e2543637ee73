#include "ids/XPelorandDeviceID.h"
#include "model/core/XObjectFactory.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/VarnelProxyFixture.h"
#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "services/XUtility.h"
#include "support/TestGui.h"

namespace XVarnelWanDeviceProxyTestDetail
{
using SimVarnelWire::macText;

/** WAN proxies as the WAN device dialog makes them (a record with an ID and the typed address,
    object 300014) querying simulated units through the running service, with the Varnel proxy
    manager listening as in the program. */
class XVarnelWanDeviceProxyTest : public VarnelProxyFixture<XVarnelWanDeviceProxy>
{
protected:
    XVarnelWanDeviceProxyTest() : VarnelProxyFixture (0x001C2A0C0D01ull, "GENERIC_VARNEL_DSP") {}

    void SetUp() override
    {
        VarnelProxyFixture::SetUp();
        unit->identity.deviceModelName = "GENERIC_VARNEL_DSP";
        unit->identity.deviceName = "Far Rack";
        service->XaddDeviceServiceListener (&XVarnelDeviceProxyManager::XgetInstance());
    }

    void TearDown() override
    {
        if (service != nullptr)
            service->XremoveDeviceServiceListener (&XVarnelDeviceProxyManager::XgetInstance());

        XProxyProcessorPool::XdeleteInstance();
        pumpMessages();
        XVarnelDeviceProxyManager::XdeleteInstance();
        VarnelProxyFixture::TearDown();
    }

    /** The dialog's proxy for the ID and address; its record names a control port the unit does
        not listen on (a WAN query uses the family's port). */
    static std::unique_ptr<XVarnelDeviceProxy> wanProxy (juce::uint64 deviceID, const std::string& address)
    {
        auto record = std::make_unique<XVarnelDeviceID>();
        record->deviceID = deviceID;
        record->controlPort = 1;
        unsigned char ip[4] = {};
        XUtility::XconvertStringToIPAddress (address, ip);
        record->XsetDeviceIP (ip);

        auto proxy = XObjectFactory::XcreateOwned<XVarnelDeviceProxy> (300014, nullptr, record.get());

        if (proxy != nullptr)
            record.release();

        return proxy;
    }

    static juce::uint64 idOfMac (const unsigned char* mac)
    {
        juce::uint64 id = 0;

        for (int i = 0; i < 6; ++i)
            id = (id << 8) | mac[i];

        return id;
    }

    static std::string info (juce::uint64 id) { return "info " + std::to_string (id) + " wan"; }
};

TEST_F (XVarnelWanDeviceProxyTest, AProbeLearnsTheUnitAndTheUnitsOwnQueryReachesTheManagerAsAWanUnit)
{
    auto probe = wanProxy (XVarnelDeviceProxy::wanProbeDeviceID, unit->address);
    ASSERT_NE (dynamic_cast<XVarnelWanDeviceProxy*> (probe.get()), nullptr);
    ProxyEventRecorder probeEvents (*probe);

    // Queued as the dialog queues it.
    ASSERT_TRUE (probe->XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandWanQuery, {}));
    ASSERT_TRUE (pumpUntil ([&] { return probeEvents.changes == 1; }, 20000));

    const auto learnt = probe->xgetVarnelSnapshot();
    EXPECT_EQ (learnt->deviceID, XVarnelDeviceProxy::wanProbeDeviceID);
    EXPECT_EQ (learnt->deviceModelName, "GENERIC_VARNEL_DSP");
    EXPECT_EQ (learnt->deviceName, "Far Rack");
    EXPECT_EQ (learnt->controlPort, unit->identity.controlPort);
    EXPECT_EQ (learnt->updatePort, unit->identity.updatePort);
    EXPECT_EQ (learnt->deviceIPString, juce::String (unit->address));
    EXPECT_EQ (idOfMac (learnt->deviceMac), unit->deviceID);

    // A probe is never announced.
    EXPECT_TRUE (devices.events.with ("info").empty());
    EXPECT_FALSE (XVarnelDeviceProxyManager::XgetInstance().XfindDeviceProxy (XVarnelDeviceProxy::wanProbeDeviceID));

    // The dialog's second proxy carries the unit's real ID: the manager makes the unit's proxy.
    auto real = wanProxy (idOfMac (learnt->deviceMac), unit->address);
    ProxyEventRecorder realEvents (*real);
    EXPECT_TRUE (real->XprocessRemoteCommand (C_proxyModeSynchronous, C_proxyCommandWanQuery, {}));
    EXPECT_EQ (devices.events.with ("info"), std::vector<std::string> { info (unit->deviceID) });

    auto managed = XVarnelDeviceProxyManager::XgetInstance().XfindDeviceProxy (unit->deviceID);
    ASSERT_TRUE (managed);
    EXPECT_NE (dynamic_cast<XVarnelDSPDeviceProxy*> (managed.get()), nullptr);
    EXPECT_TRUE (managed->XisWanBasedDevice());
    EXPECT_EQ (managed->XgetBaseTimeout(), XVarnelDeviceProxyManager::C_wanBaseTimeout);
    EXPECT_TRUE (waitUntil ([&] { return unit->updateConnectionCount() >= 1; }, 20000));

    pumpMessages (100);
    EXPECT_EQ (realEvents.changes, 0);
    // Two identity requests, then the managed proxy's own online check.
    const auto words = unit->receivedWords ("control");
    ASSERT_GE (words.size(), 2u);
    EXPECT_EQ (words[0] + " " + words[1], "DevInfo DevInfo");
}

TEST_F (XVarnelWanDeviceProxyTest, AnswersNotFromTheUnitAskedAnnounceNothingAndAProbeStillHearsOfIt)
{
    const std::string pcMac = "00-1C-2A-00-00-01";

    struct Case
    {
        const char* name;
        std::string target, data;
        bool answers, announced, modelRead;
    };

    const std::vector<Case> cases {
        { "addressed to every PC",         "/Int/DestMac",    "00-00-00-00-00-00", true,  true,  true },
        { "addressed to another PC",       "/Int/DestMac",    "00-1C-2A-00-00-99", true,  false, false },
        { "another unit's MAC",            "/Sys/Mac",        "00-1C-2A-0C-0D-FF", true,  false, true },
        { "the PC's own datagram back",    "/Int/SrcMac",     pcMac,               true,  false, false },
        { "no update port",                "/Sys/UpdatePort", "0",                 true,  false, true },
        { "no answer",                     "",                "",                  false, false, false },
    };

    juce::uint64 id = 0x001C2A0C0E01ull;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        devices.events.clear();

        for (const bool probing : { false, true })
        {
            auto& far = addUnit (id);
            far.identity.deviceModelName = "GENERIC_VARNEL_DSP";

            if (c.target.empty())
                far.script ("DevInfo", SimBehaviour::closeConnection());
            else
                far.setInfoSegment (c.target, c.data);

            const auto before = logCount ("XVarnelService::XsendWanDeviceInfoQueryRequest: Error getting device info from device");
            auto proxy = wanProxy (probing ? XVarnelDeviceProxy::wanProbeDeviceID : id, far.address);
            ProxyEventRecorder events (*proxy);

            EXPECT_TRUE (proxy->XprocessRemoteCommand (C_proxyModeSynchronous, C_proxyCommandWanQuery, {}));
            EXPECT_EQ (logCount ("XVarnelService::XsendWanDeviceInfoQueryRequest: Error getting device info from device") - before,
                       c.answers ? 0 : 1);
            EXPECT_EQ (proxy->xgetVarnelSnapshot()->deviceModelName.isNotEmpty(), c.modelRead);

            if (probing)
            {
                EXPECT_TRUE (pumpUntil ([&] { return events.changes == 1; }, 20000));
                EXPECT_TRUE (devices.events.with ("info " + std::to_string (XVarnelDeviceProxy::wanProbeDeviceID)).empty());
            }
            else
            {
                EXPECT_EQ (devices.events.count ("info"), c.announced ? 1u : 0u);
                EXPECT_EQ ((bool) XVarnelDeviceProxyManager::XgetInstance().XfindDeviceProxy (id), c.announced);
            }

            ++id;
        }
    }
}

TEST_F (XVarnelWanDeviceProxyTest, WithoutAVarnelRecordTheQueryFailsAndSendsNothing)
{
    auto record = std::make_unique<XPelorandDeviceID>();
    record->deviceIPString = unit->address;
    XVarnelWanDeviceProxy proxy (record.release());

    EXPECT_FALSE (proxy.XperformRemoteCommand (C_proxyCommandWanQuery, {}));
    EXPECT_TRUE (unit->receivedWords ("control").empty());
}
}
