#include "definitions/XLuaDeviceDriverDefinition.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "net/protocols/VarnelServiceFixture.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/VarnelProxyTestSupport.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "support/TestDefinitions.h"
#include "support/TestMessageBoxes.h"

namespace XVarnelPanelPushTestDetail
{
using namespace VarnelProxyTestSupport;

class XVarnelPanelPushTest : public VarnelServiceFixture
{
protected:
    void SetUp() override
    {
        VarnelServiceFixture::SetUp();
        savedMode = XVarnelDeviceProxy::C_varnelDeviceProxyMode.load();
        XVarnelDeviceProxy::C_varnelDeviceProxyMode = 1;
        unit = &addUnit (0x001C2A0C0C01ull);
    }

    void TearDown() override
    {
        XProxyProcessorPool::XdeleteInstance();
        pumpMessages();
        XVarnelDeviceProxy::C_varnelDeviceProxyMode = savedMode;
        VarnelServiceFixture::TearDown();
    }

    template <typename Proxy>
    std::unique_ptr<Proxy> makeProxy()
    {
        auto proxy = std::make_unique<Proxy> (recordOf (*unit).release());
        proxy->XobjectInitialize();
        return proxy;
    }

    juce::ReferenceCountedObjectPtr<XPelorandPanelConfig> panel (const std::string& config, const std::string& generic)
    {
        juce::ReferenceCountedObjectPtr<XPelorandPanelConfig> p (new XPelorandPanelConfig());
        p->deviceID = unit->deviceID;
        std::memcpy (p->XcreatePanelConfigBuffer ((juce::uint32) config.size()), config.data(), config.size());

        if (! generic.empty())
            std::memcpy (p->XcreatePanelGenericProtocolBuffer ((juce::uint32) generic.size()), generic.data(), generic.size());

        return p;
    }

    static void cacheDriver (juce::uint32 id, const juce::String& text)
    {
        const juce::File cache (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (id));
        cache.getParentDirectory().createDirectory();
        cache.replaceWithText (text, false, false, "\n");
    }

    SimVarnelUnit* unit = nullptr;
    juce::uint8 savedMode = 0;
};

TEST_F (XVarnelPanelPushTest, WallControllersAndTouchPanelsTakeTheirPanelConfiguration)
{
    // Driver 12 is cached here, driver 7 is not.
    cacheDriver (12, "<DRIVER>twelve</DRIVER>");

    struct Case { bool tavlin; std::string generic; const char* drivers; const char* genericPath; const char* driverPath; };
    const Case cases[] = {
        { false, "", "12 7", "/root/data/CustomGenericProtocolConf.xml", "/root/data/LuaDriverCache/Lua_12.xml" },
        { false, "<PROTOCOLS/>", "   \t", "/root/data/CustomGenericProtocolConf.xml", nullptr },
        { true, "", "7\n12", "/./ConfigXML/CustomGenericProtocolConf.xml", "/./LuaDriverCache/Lua_12.xml" },
        { true, "<PROTOCOLS>tp</PROTOCOLS>", "", "/./ConfigXML/CustomGenericProtocolConf.xml", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.tavlin ? "touch panel " : "wall controller ") + c.drivers + "|" + c.generic);
        std::unique_ptr<XVarnelDeviceProxy> proxy;

        if (c.tavlin)
            proxy = makeProxy<XTavlinDeviceProxy>();
        else
            proxy = makeProxy<XZorumDeviceProxy>();

        unit->setFile (c.genericPath, "old definition");
        unit->clearReceived();
        auto config = panel ("<PANEL>wall</PANEL>", c.generic);

        ASSERT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandLoadControlConfig, { juce::var (config.get()), c.drivers, "Foyer" })) << logText();

        EXPECT_EQ (unit->file ("/./ControlPanelConfig.xml"), "<PANEL>wall</PANEL>");
        const auto lines = requestLines (*unit);

        if (c.generic.empty())
            EXPECT_LT (positionOf (lines, std::string ("DeleteFile ") + c.genericPath), (std::ptrdiff_t) lines.size());
        else
            EXPECT_EQ (unit->file (c.genericPath), c.generic);

        std::vector<std::string> expectedUploads { "/./ControlPanelConfig.xml" };

        if (! c.generic.empty())
            expectedUploads.push_back (c.genericPath);

        if (c.driverPath != nullptr)
        {
            expectedUploads.push_back (c.driverPath);
            EXPECT_EQ (unit->file (c.driverPath), "<DRIVER>twelve</DRIVER>");
        }

        EXPECT_EQ (uploadedPaths (*unit), expectedUploads);
        EXPECT_EQ (unit->value ("/Dev/Name"), "Foyer");
        ASSERT_FALSE (lines.empty());
        EXPECT_EQ (lines.back(), "Run /Dev/NetlistRun");
        EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    }
}

TEST_F (XVarnelPanelPushTest, DriversThatDidNotReachTheUnitAreNamedWithItAndThePushStillEnds)
{
    // Driver 12 is cached here and refused by the unit, driver 7 is not cached, driver 5 goes.
    const std::string twelve ("<DRIVER>twelve</DRIVER>");
    cacheDriver (12, twelve);
    cacheDriver (5, "<DRIVER>five</DRIVER>");
    unit->script ("/root/data/LuaDriverCache/Lua_12.xml[0 " + std::to_string (twelve.size()) + " " + std::to_string (twelve.size()) + "]",
                  SimBehaviour::result (3));
    auto proxy = makeProxy<XZorumDeviceProxy>();
    TestMessageBoxes boxes;
    auto config = panel ("<PANEL>wall</PANEL>", "");

    ASSERT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandLoadControlConfig, { juce::var (config.get()), "12 7 5", "Foyer" })) << logText();
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_EQ (unit->file ("/root/data/LuaDriverCache/Lua_5.xml"), "<DRIVER>five</DRIVER>");
    EXPECT_EQ (logCount ("XZorumDeviceProxy::xloadDevicePanelConfig: error updating Lua device driver definition!"), 1);
    EXPECT_EQ (logCount ("XVarnelDeviceProxy::xuploadLuaDrivers: Lua driver 7 not sent, its cache file cannot be read"), 1);

    ASSERT_TRUE (pumpUntil ([&] { return boxes.requests.size() == 1; }));
    const auto record = proxy->xgetVarnelSnapshot();
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_EQ (boxes.requests[0].message,
               "Device \"" + record->deviceName + "\" (" + record->deviceIPString + ") did not take every file of the load, which went on without these:"
               "\n  Lua driver 12 (/root/data/LuaDriverCache/Lua_12.xml): not taken by the unit"
               "\n  Lua driver 7: not sent, its file here cannot be read ("
               + XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (7) + ")");
}

TEST_F (XVarnelPanelPushTest, ATouchPanelOfTheBuiltInModelIsFoundAndTakesItsPanel)
{
    // The unit reports the shipped touch-panel model; the family's manager, with the program's
    // own definitions, gives it the touch-panel proxy.
    ASSERT_TRUE (TestDefinitions::useBuiltIn());
    auto& manager = XVarnelDeviceProxyManager::XgetInstance();
    service->XaddDeviceServiceListener (&manager);
    auto& panelUnit = addUnit (0x001C2A0C0C02ull);
    panelUnit.identity.deviceModelName = "GENERIC_TAVLIN_TOUCH_PANEL";
    panelUnit.identity.deviceName = "Lobby";
    panelUnit.sendHeartbeat();

    // Its identity answer (name and ports) follows the first heartbeat.
    ASSERT_TRUE (waitUntil ([&]
    {
        auto found = manager.XfindDeviceProxy (panelUnit.deviceID);
        return found.get() != nullptr && found->XgetDeviceName() == "Lobby";
    }, 10000)) << logText();
    auto proxy = manager.XfindDeviceProxy (panelUnit.deviceID);
    ASSERT_NE (dynamic_cast<XTavlinDeviceProxy*> (proxy.get()), nullptr);
    EXPECT_EQ (logText().indexOf ("Unknown device model"), -1);

    panelUnit.clearReceived();
    const std::string text ("<PANEL>lobby</PANEL>");
    juce::ReferenceCountedObjectPtr<XPelorandPanelConfig> config (new XPelorandPanelConfig());
    config->deviceID = panelUnit.deviceID;
    std::memcpy (config->XcreatePanelConfigBuffer ((juce::uint32) text.size()), text.data(), text.size());
    EXPECT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandLoadControlConfig, { juce::var (config.get()), "", "Lobby" })) << logText();
    EXPECT_EQ (panelUnit.file ("/./ControlPanelConfig.xml"), text);
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);

    service->XremoveDeviceServiceListener (&manager);
    proxy = {};
    XVarnelDeviceProxyManager::XdeleteInstance();
    TestDefinitions::release();
}

TEST_F (XVarnelPanelPushTest, AFailedOrMisaddressedPushIsReported)
{
    auto proxy = makeProxy<XZorumDeviceProxy>();
    auto config = panel ("<PANEL/>", "");

    // The unit refuses to delete its generic-protocol definition: ready status 2, nothing after.
    unit->script ("DeleteFile", SimBehaviour::result (1));
    unit->clearReceived();
    EXPECT_FALSE (proxy->XperformRemoteCommand (C_proxyCommandLoadControlConfig, { juce::var (config.get()), "", "Foyer" }));
    EXPECT_EQ (logCount ("XZorumDeviceProxy::xloadDevicePanelConfig: error deleting device generic protocol definition!"), 1);
    EXPECT_EQ (proxy->XgetReadyStatus(), 2);
    EXPECT_EQ (positionOf (requestLines (*unit), "SetStr /Dev/Name"), (std::ptrdiff_t) requestLines (*unit).size());

    // A first argument that is no panel configuration: false, nothing sent, status kept.
    unit->clearReceived();
    juce::ReferenceCountedObjectPtr<XDSPVarnelNetlist> other (new XDSPVarnelNetlist());
    EXPECT_FALSE (proxy->XperformRemoteCommand (C_proxyCommandLoadControlConfig, { juce::var (other.get()), "", "Foyer" }));
    EXPECT_TRUE (requestLines (*unit).empty());
    EXPECT_EQ (proxy->XgetReadyStatus(), 2);

    // A proxy without a Varnel record fails with the invalid-ID line and status 2.
    XZorumDeviceProxy orphan (new XDeviceID());
    orphan.XobjectInitialize();
    EXPECT_FALSE (orphan.XperformRemoteCommand (C_proxyCommandLoadControlConfig, { juce::var (config.get()), "", "Foyer" }));
    EXPECT_EQ (logCount ("XZorumDeviceProxy::xloadDevicePanelConfig: Invalid Device ID object"), 1);
    EXPECT_EQ (orphan.XgetReadyStatus(), 2);
}

TEST_F (XVarnelPanelPushTest, OnlineAndOfflineActions)
{
    // A wall controller looks for its runtime log (mode 1 only); a touch panel sends nothing.
    auto zorum = makeProxy<XZorumDeviceProxy>();
    auto tavlin = makeProxy<XTavlinDeviceProxy>();
    unit->setFile (XVarnelDeviceProxy::C_logfileFileName.toStdString(), "boot ok");

    struct Case { XVarnelDeviceProxy* proxy; juce::uint8 mode; XProxyCommandType command; std::vector<std::string> lines; bool logAvailable; };
    const Case cases[] = {
        { zorum.get(), 1, C_proxyCommandOnlineAction, { "GetFileInfo " + XVarnelDeviceProxy::C_logfileFileName.toStdString() }, true },
        { zorum.get(), 1, C_proxyCommandOfflineAction, {}, false },
        { zorum.get(), 0, C_proxyCommandOnlineAction, {}, false },
        { tavlin.get(), 1, C_proxyCommandOnlineAction, {}, false },
        { tavlin.get(), 1, C_proxyCommandOfflineAction, {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.proxy == zorum.get() ? "wall controller " : "touch panel ") + std::to_string ((int) c.command) + " mode "
                      + std::to_string ((int) c.mode));
        XVarnelDeviceProxy::C_varnelDeviceProxyMode = c.mode;
        unit->clearReceived();
        EXPECT_TRUE (c.proxy->XperformRemoteCommand (c.command, {}));
        EXPECT_EQ (requestLines (*unit), c.lines);
        EXPECT_EQ (c.proxy->logFileAvailable.load(), c.logAvailable);

        if (c.command == C_proxyCommandOnlineAction)
        {
            EXPECT_EQ (c.proxy->XgetReadyStatus(), 1);
        }
    }

    EXPECT_EQ (tavlin->deviceFirmwarePath, "/./Firmware.zip");
    EXPECT_EQ (zorum->deviceFirmwarePath, "/root/tmp/Firmware.zip");
}

} // namespace XVarnelPanelPushTestDetail
