#include "model/devices/DeviceFixtures.h"
#include "model/devices/XDanteDevice.h"
#include "net/XNetworkTimerManager.h"
#include "net/proxies/XDSPGenericProxy.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "support/TestGui.h"
#include "thirdparty/XLuaDeviceDriverManager.h"
#include "thirdparty/XLuaDeviceDriverProcessor.h"

using namespace DeviceFixtures;

namespace XLuaDriverEndToEndTestHelpers
{
    constexpr QueltoObjectID danteID = 900001;
    constexpr juce::uint32 driverID = 4500100;

    /** A driver that speaks a line protocol with its device: "VAL name value" from the device
        moves the named control, a control write goes out as "SET name value". */
    juce::String driverScript (int port)
    {
        return "PORT = " + juce::String (port) + "\n"
               "function LuaDriverInitialization (id, ip)\n"
               "  PID = id\n"
               "  CLIENT = XTCPClientSetup (id, ip, PORT, 0)\n"
               "  XTCPClientSendMessage (id, CLIENT, 'HELLO\\n')\n"
               "end\n"
               "function LuaTCPClientMessageReceivedCallback (c, d)\n"
               "  for name, value in d:gmatch ('VAL (%S+) (%S+)\\n') do XUIUpdateRequest (PID, name, value) end\n"
               "end\n"
               "function LuaUIUpdatedCallback (name, value) XTCPClientSendMessage (PID, CLIENT, 'SET ' .. name .. ' ' .. value .. '\\n') end\n";
    }

    /** The simulated device: accepts the driver's connection and trades lines with it. */
    struct LinePeer
    {
        LinePeer() { listening = listener.createListener (0, "127.0.0.1"); }

        bool accept (int timeoutMs)
        {
            if (listener.waitUntilReady (true, timeoutMs) != 1)
                return false;

            connection.reset (listener.waitForNextConnection());
            return connection != nullptr;
        }

        /** The next line (without its line feed); empty after the time-out. */
        juce::String readLine (int timeoutMs)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (! pending.contains ("\n") && juce::Time::getMillisecondCounter() < end)
            {
                char buffer[256];

                if (connection->waitUntilReady (true, 50) != 1)
                    continue;

                const int count = connection->read (buffer, (int) sizeof (buffer), false);

                if (count <= 0)
                    break;

                pending += juce::String::fromUTF8 (buffer, count);
            }

            const auto line = pending.upToFirstOccurrenceOf ("\n", false, false);
            pending = pending.fromFirstOccurrenceOf ("\n", false, false);
            return line;
        }

        bool send (const juce::String& text) { return connection->write (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()) > 0; }

        juce::StreamingSocket listener;
        std::unique_ptr<juce::StreamingSocket> connection;
        juce::String pending;
        bool listening = false;
    };
}

using namespace XLuaDriverEndToEndTestHelpers;

class XLuaDriverEndToEndTest : public DeviceTest
{
protected:
    ProjectFixtures::ScopedClassRegistration realDanteDevice { "XDanteDevice", [] (const void* unit) -> XBaseObject*
                                                               { return new XDanteDevice (static_cast<XPhysicalDevice*> (const_cast<void*> (unit))); } };

    void SetUp() override
    {
        DeviceTest::SetUp();
        XLuaDeviceDriverManager::XgetInstance()->XaddListener (&XDSPProxyManager::XgetInstance());
    }

    void TearDown() override
    {
        XLuaDeviceDriverManager::XclearAllLuaDeviceDriverProcessing();
        EXPECT_TRUE (pumpUntil ([] { return XLuaDeviceDriverProcessor::XgetLiveCount() == 0; }, 30000));
        XLuaDeviceDriverManager::XgetInstance()->XremoveListener (&XDSPProxyManager::XgetInstance());

        // As at shut-down: running proxy commands end before the proxies go.
        XProxyProcessorPool::XdeleteInstance();
        XDSPProxyManager::XdeleteInstance();
        drainMessageQueue();
        XDSPProxy::C_needDSPProxyCleanup = false;
        DeviceTest::TearDown();
    }

    /** Each suite runs in a process of its own: its network threads end with it. */
    static void TearDownTestSuite()
    {
        XLuaDeviceDriverManager::XdeleteInstance();
        XNetworkTimerManager::XshutdownInstance();
        XNetworkThreadCleanupManager::XshutdownInstance();
    }

    /** The Dante device model of the project made a device of the installed Lua driver. */
    void installDriver (int port)
    {
        TestDefinitions::markChanged();
        auto* model = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::C_Singleton.varnelDeviceLibrary.XgetDefinition (danteID));
        ASSERT_NE (model, nullptr);
        model->CTL_DRIVER_TYPE = 1;
        model->CTL_PCOL = (juce::int32) driverID;

        auto driver = std::make_unique<XLuaDeviceDriverDefinition>();
        driver->ID = driverID;
        driver->LUA_SCRIPT = driverScript (port);
        ASSERT_TRUE (XDefinitionLibraryManager::C_Singleton.luaDriverLibrary.xaddDefinition (driver.release()));
    }

    /** The parameter a control of the driver's page names: the device and the object name. */
    static std::unique_ptr<XDSPGenericParameterID> controlParameter (const juce::String& objectName)
    {
        auto parameter = std::make_unique<XDSPGenericParameterID>();
        XLuaDeviceDriverDefinition::XinitializeLuaDriverParameterIDData (parameter.get());
        parameter->XsetDevicePhysicalID (0x7F000001);
        parameter->PROTOCOL = (juce::int32) driverID;
        parameter->XreplaceKeyAttr (0, objectName);
        parameter->XregenerateProxyKey();
        parameter->XregenerateParamKey();
        return parameter;
    }
};

TEST_F (XLuaDriverEndToEndTest, APushedDeviceIsDrivenByItsScriptBothWays)
{
    LinePeer device;
    ASSERT_TRUE (device.listening);
    installDriver (device.listener.getBoundPort());

    auto project = make<XDanteDevice> (danteID);
    ASSERT_NE (project, nullptr);
    project->XsetControlDeviceID ("127.0.0.1");

    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    ASSERT_TRUE (project->XpushProjectToPhysicalDevice (units, false, true, message)) << message;

    // The script starts on its own thread and greets the device.
    ASSERT_TRUE (device.accept (10000));
    EXPECT_EQ (device.readLine (5000), "HELLO");

    // The device reports a value twice: the control's proxy follows, held once by the driver.
    ASSERT_TRUE (device.send ("VAL Volume 42\nVAL Volume 43\n"));
    auto parameter = controlParameter ("Volume");
    XDSPProxyHold proxy;

    ASSERT_TRUE (pumpUntil ([&]
    {
        proxy = XDSPProxyManager::XgetInstance().XfindDSPProxy (parameter->XgetDevicePhysicalID(), parameter.get());
        return proxy && proxy->XgetCachedValue().toString() == "43";
    }, 10000));

    EXPECT_NE (dynamic_cast<XDSPGenericProxy*> (proxy.get()), nullptr);
    // The driver's use and this test's; the script's thread may still hold the proxy for a moment
    // after it stored the value it reported.
    EXPECT_TRUE (pumpUntil ([&] { return proxy->XgetUseCount() == 2; }, 5000)) << proxy->XgetUseCount();

    // A control write through the proxy reaches the script, which tells the device.
    juce::var written ("7");
    ASSERT_TRUE (proxy->XupdateNetwork (written, true));
    EXPECT_EQ (device.readLine (10000), "SET Volume 7");

    // Another control of the same driver: its own proxy, its own line.
    auto mute = controlParameter ("Mute");
    ASSERT_TRUE (device.send ("VAL Mute 1\n"));
    XDSPProxyHold muteProxy;

    ASSERT_TRUE (pumpUntil ([&]
    {
        muteProxy = XDSPProxyManager::XgetInstance().XfindDSPProxy (mute->XgetDevicePhysicalID(), mute.get());
        return muteProxy && muteProxy->XgetCachedValue().toString() == "1";
    }, 10000));

    EXPECT_NE (muteProxy.get(), proxy.get());
    juce::var off ("0");
    ASSERT_TRUE (muteProxy->XupdateNetwork (off, true));
    EXPECT_EQ (device.readLine (10000), "SET Mute 0");
}
