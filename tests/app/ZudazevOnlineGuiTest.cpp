#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "dante/support/DanteTestNetwork.h"
#include "ids/IdentityTestSupport.h"
#include "ids/XDanteDeviceID.h"
#include "ids/XIP232DeviceID.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/protocols/XBrimcastelService.h"
#include "net/protocols/XPelorandService.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "services/XLiteral.h"
#include "support/TakenPort.h"
#include "support/TestProcess.h"
#include "thirdparty/X3rdPartyService.h"
#include "thirdparty/XGenericDSPService.h"
#include "thirdparty/XIP232Service.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <set>

using AppFixtures::StartedApplication;

namespace
{
    /** The names of the process's threads, each with its count. */
    std::multiset<std::string> threadNames()
    {
        std::multiset<std::string> names;

        if (auto* dir = ::opendir ("/proc/self/task"))
        {
            while (auto* entry = ::readdir (dir))
            {
                if (entry->d_name[0] == '.')
                    continue;

                std::ifstream comm (std::string ("/proc/self/task/") + entry->d_name + "/comm");
                std::string name;
                std::getline (comm, name);
                names.insert (name);
            }

            ::closedir (dir);
        }

        return names;
    }

    /** Threads running now that were not running in `before`. */
    std::string extraThreads (const std::multiset<std::string>& before)
    {
        auto now = threadNames();

        for (const auto& name : before)
            if (auto found = now.find (name); found != now.end())
                now.erase (found);

        std::string list;

        for (const auto& name : now)
            list += name + "; ";

        return list;
    }

    /** The device list the program remembers from its last run, as the records write it: a
        Pelorand DSP unit, a Varnel control unit among the Pelorand records (not restored: it
        comes back when it answers), a Varnel unit reached over the WAN, a Dante device with two
        interfaces, an IP232 adaptor and a Pelorand record of a model nobody knows. */
    bool writeDeviceList (const juce::File& file)
    {
        XPelorandDeviceID amp, control, unknown;
        amp.deviceID = 0x001C2A000066ull;
        amp.deviceName = "amp";
        amp.deviceModelName = "GENERIC_PELORAND_DSP_UNIT";
        control.deviceID = 0x001C2A000067ull;
        control.deviceName = "old control";
        control.deviceModelName = "GENERIC_VARNEL_CONTROLLER";
        unknown.deviceID = 0x001C2A000068ull;
        unknown.deviceName = "stranger";
        unknown.deviceModelName = "NO_SUCH_MODEL";

        XVarnelDeviceID rack;
        rack.deviceID = 0x001C2A0A0203ull;
        rack.deviceName = "rack";
        rack.deviceModelName = "GENERIC_VARNEL_DSP";
        rack.wanBased = true;

        XDanteDeviceID desk;
        desk.deviceID = 77;
        desk.deviceName = "desk";
        desk.danteVendor = "Maker";
        desk.danteProductType = "Console";
        desk.danteNumOfInput = 8;
        desk.danteNumOfOutput = 4;
        desk.danteNumOfInterface = 2;
        desk.danteMac[0][5] = 1;
        desk.danteMac[1][5] = 2;

        XIP232DeviceID serial;
        serial.deviceID = 0x0050C2000001ull;
        serial.deviceName = "serial";

        return IdentityTestSupport::writeDeviceList (file, { &amp, &control, &rack, &desk, &serial, &unknown }).existsAsFile();
    }
}

// Enters a network namespace of its own (per process) and starts the services for real.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevOnlineGui);

TEST (ZudazevOnlineGui, OnlineStartRunsTheServicesRestoresRememberedUnitsAndQuittingLeavesNoThread)
{
    DANTE_REQUIRE_PRIVATE_NETWORK();

    if (::testing::Test::IsSkipped())
        return;

    // The framework's own timer thread lives as long as the message loop: it is started first.
    struct Tick : juce::Timer { void timerCallback() override { stopTimer(); } } tick;
    tick.startTimer (1);
    ASSERT_TRUE (pumpUntil ([] { return threadNames().count ("JUCE Timer") > 0; }, 20000));
    tick.stopTimer();
    const auto before = threadNames();

    {
        TakenPort taken (TakenPort::udp, 19153);
        ASSERT_TRUE (taken.held);

        StartedApplication started ("DISPLAY_STARTUP=\"FALSE\"", { juce::IPAddress ("10.77.0.1") });
        ASSERT_TRUE (writeDeviceList (started.home.child (".ZYB/ZYB/Devices.xml")));
        started.start();
        ASSERT_TRUE (started.waitForStartup (60000));
        auto& controller = started.controller();

        EXPECT_FALSE (XSystemSetting::C_Singleton.noNetworkInterface);
        EXPECT_TRUE (controller.servicesStarted);
        EXPECT_NE (XPelorandService::XgetInstance(), nullptr);
        EXPECT_NE (XVarnelService::XgetInstance(), nullptr);
        EXPECT_NE (XBrimcastelService::XgetInstance(), nullptr);

        // The program's own Varnel proxies look for backups, reports and log files.
        EXPECT_EQ (XVarnelDeviceProxy::C_varnelDeviceProxyMode.load(), 1);

        // The Varnel port is taken: one notice, the port on its own line after four blanks; the
        // Pelorand ports opened, so nothing else is shown.
        int notices = 0;

        for (const auto& request : started.boxes.requests)
        {
            if (request.message.startsWith (XLiteral::XgetLiteral (116)))
            {
                ++notices;
                EXPECT_EQ (request.message, XLiteral::XgetLiteral (116) + "    19153\n" + XLiteral::XgetLiteral (117));
            }
        }

        EXPECT_EQ (notices, 1);

        // The remembered units are back, offline; the control unit's Pelorand record and the
        // unknown model make none; the WAN unit stays WAN-based.
        auto* units = XPhysicalDeviceManager::XgetInstanceIfExists();
        ASSERT_NE (units, nullptr);
        EXPECT_TRUE (units->XgetDeviceListSwitch());

        for (auto id : { 0x001C2A000066ull, 0x001C2A0A0203ull, 0x0050C2000001ull })
        {
            ASSERT_TRUE (pumpUntil ([&] { return units->XgetDevice (id) != nullptr; }, 20000)) << std::hex << id;
            EXPECT_FALSE (units->XgetDevice (id)->XisUnitOnline()) << std::hex << id;
        }

        EXPECT_EQ (units->XgetDevice (0x001C2A000067ull), nullptr);
        EXPECT_EQ (units->XgetDevice (0x001C2A000068ull), nullptr);

        auto rack = XVarnelDeviceProxyManager::XgetInstance().XfindDeviceProxy (0x001C2A0A0203ull);
        ASSERT_TRUE (rack);
        EXPECT_TRUE (rack->XisWanBasedDevice());
        rack.reset();

        auto* desk = XDanteDeviceProxyManager::XgetInstance().XgetProxyByName ("desk");
        ASSERT_NE (desk, nullptr);
        EXPECT_EQ (desk->XgetDanteNumOfInterface(), 2);
        EXPECT_FALSE (desk->XgetProxyOnlineStatus());

        // Quitting through the window's close button.
        started.window().closeButtonPressed();
        ASSERT_TRUE (pumpUntil ([&] { return started.window().XisExitApproved(); }));
        started.stop();

        // Every service is gone, and the device list still holds the remembered units.
        EXPECT_EQ (XPelorandService::XgetInstance(), nullptr);
        EXPECT_EQ (XVarnelService::XgetInstance(), nullptr);
        EXPECT_EQ (XBrimcastelService::XgetInstance(), nullptr);
        EXPECT_EQ (XDanteBase::XgetInstanceIfExists(), nullptr);
        EXPECT_EQ (XPhysicalDeviceManager::XgetInstanceIfExists(), nullptr);

        const auto list = started.home.child (".ZYB/ZYB/Devices.xml").loadFileAsString();

        for (auto* name : { "\"amp\"", "\"rack\"", "\"serial\"" })
            EXPECT_TRUE (list.contains (name)) << name << "\n" << list;
    }

    // No thread of the online run outlives it (stopping waits for each, so a short grace is
    // only for threads that were told to end and are leaving).
    std::string extra;
    EXPECT_TRUE (pumpUntil ([&] { extra = extraThreads (before); return extra.empty(); }, 20000)) << extra;
}
