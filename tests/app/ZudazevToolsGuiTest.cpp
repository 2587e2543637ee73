#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "app/ZudazevCommandTable.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "support/TestProcess.h"

using AppFixtures::StartedApplication;

namespace
{
    void run (Zudazev& controller, int command)
    {
        juce::ApplicationCommandTarget::InvocationInfo info (command);
        controller.perform (info);
    }

    /** Units that report themselves online: two Pelorand units, a Varnel unit and a Dante
        device, and one Pelorand unit that went offline. */
    void reportUnits()
    {
        XPelorandDeviceID amp, old;
        amp.deviceID = 0x001C2A000042ull;
        amp.deviceName = "amp";
        amp.deviceModelName = "GENERIC_PELORAND_DSP_UNIT";
        amp.deviceMac[5] = 0x42;
        old.deviceID = 0x001C2A000043ull;
        old.deviceName = "gone";
        old.deviceModelName = "GENERIC_PELORAND_DSP_UNIT";
        XPelorandDeviceProxyManager::XgetInstance().XDeviceInfoReceived (amp.deviceID, &amp, true);
        XPelorandDeviceProxyManager::XgetInstance().XDeviceInfoReceived (old.deviceID, &old, false);

        XVarnelDeviceID rack;
        rack.deviceID = 0x001C2A0A0203ull;
        rack.deviceName = "rack";
        rack.deviceModelName = "GENERIC_VARNEL_DSP";
        XVarnelDeviceProxyManager::XgetInstance().XDeviceInfoReceived (rack.deviceID, &rack, true, false);

        auto& dante = XDanteDeviceProxyManager::XgetInstance();
        const juce::uint8 mac[6] = { 0, 0x1D, 0xC1, 0, 0, 7 };
        dante.XdeviceIdentityUpdateHandler ("desk", "Maker", 1, "Console", 2, "1.0");
        dante.XdeviceInterfaceUpdateHandler ("desk", 77, 1, 0, mac, 0x0A000005u);
        dante.XdeviceOnlineStatusUpdateHandler ("desk", true);
        drainMessageQueue();
    }
}

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevToolsGui);

TEST (ZudazevToolsGui, HeartbeatMonitorStartsAfreshWithTheUnitsOnlineFamilyByFamily)
{
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& controller = started.controller();
    reportUnits();

    // Cancelled at the question or at the chooser: nothing starts.
    const auto file = started.work.child ("heartbeat.txt");
    started.boxes.answer (0);
    run (controller, ZudazevCommandTable::heartbeatMonitor);
    started.boxes.answer (1);
    started.boxes.answer (0);
    run (controller, ZudazevCommandTable::heartbeatMonitor);
    EXPECT_FALSE (XLogger::C_heartbeatMonitor);
    EXPECT_FALSE (file.exists());

    // An existing file is replaced.
    ASSERT_TRUE (file.replaceWithText ("older run\n"));
    started.boxes.answer (1);
    started.boxes.answer (1, file.getFullPathName());
    run (controller, ZudazevCommandTable::heartbeatMonitor);
    ASSERT_TRUE (XLogger::C_heartbeatMonitor);

    const auto& question = started.boxes.requests[started.boxes.requests.size() - 2];
    EXPECT_EQ (question.kind, XMessageBoxRequest::Kind::yesCancel);
    EXPECT_EQ (question.message, XLiteral::XgetLiteral (339));
    const auto& chooser = started.boxes.requests.back();
    EXPECT_EQ (chooser.kind, XMessageBoxRequest::Kind::saveFile);
    EXPECT_EQ (chooser.title, XLiteral::XgetLiteral (338));
    EXPECT_TRUE (chooser.warnAboutOverwriting);
    EXPECT_EQ (XSystemSetting::C_Singleton.browseFolder, file.getParentDirectory());

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 4) << file.loadFileAsString();
    EXPECT_TRUE (lines[0].endsWith (" Starting heartbeat monitor")) << lines[0];
    EXPECT_TRUE (lines[1].contains ("amp - ")) << lines[1];
    EXPECT_TRUE (lines[2].contains ("rack - ")) << lines[2];
    EXPECT_TRUE (lines[3].contains ("desk - ")) << lines[3];
    EXPECT_FALSE (file.loadFileAsString().contains ("older run"));

    // The same command stops it.
    run (controller, ZudazevCommandTable::heartbeatMonitor);
    EXPECT_FALSE (XLogger::C_heartbeatMonitor);
}

TEST (ZudazevToolsGui, NetworkCaptureStartsAfreshAndShowsItsStopButton)
{
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& controller = started.controller();

    const auto file = started.work.child ("capture.txt");
    ASSERT_TRUE (file.replaceWithText ("older capture\n"));
    started.boxes.answer (1);
    started.boxes.answer (1, file.getFullPathName());
    run (controller, ZudazevCommandTable::networkCapture);

    EXPECT_EQ (started.boxes.requests[started.boxes.requests.size() - 2].message, XLiteral::XgetLiteral (337));
    EXPECT_TRUE (XLogger::C_networkCapture);
    EXPECT_EQ (XLogger::C_captureIndex, 0u);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 0);
    EXPECT_TRUE (controller.stopCaptureButton->isVisible());

    // The first record is number 1.
    const juce::uint8 message[3] = { 1, 2, 3 };
    XLogger::XnetworkCapture ("10.0.0.9", 10002, XCAPTURE_SEND, message, 3);
    EXPECT_TRUE (file.loadFileAsString().contains ("1")) << file.loadFileAsString();
    EXPECT_EQ (XLogger::C_captureIndex, 1u);

    // Stopped from the menu: the button goes.
    run (controller, ZudazevCommandTable::networkCapture);
    EXPECT_FALSE (XLogger::C_networkCapture);
    EXPECT_FALSE (controller.stopCaptureButton->isVisible());
}
