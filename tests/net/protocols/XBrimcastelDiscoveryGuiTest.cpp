#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "dante/support/DanteTestNetwork.h"
#include "gui/panels/XNetworkViewDisplay.h"
#include "gui/panels/XViewPanels.h"
#include "gui/views/XNVVarnelDeviceGUIComponent.h"
#include "net/protocols/XBrimcastelService.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "net/units/CrossProcessFixtures.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "services/XSystemSetting.h"
#include "support/TestProcess.h"
#include "support/units/SimBrimcastelUnit.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace XBrimcastelDiscoveryGuiTestDetail
{
using AppFixtures::StartedApplication;

using CrossProcessFixtures::programLog;
using CrossProcessFixtures::programLogCount;
using CrossProcessFixtures::tileOf;

// Enters a network namespace of its own (the units announce themselves to the broadcast
// addresses of its interfaces and answer on the family's own port) and starts the program.
ZUDAZEV_TEST_OWN_PROCESS (XBrimcastelDiscoveryGui);

// A Brimcastel unit announcing itself on the network is found by the program as started: it
// gets its proxy, its live unit and its tile, and goes offline once it falls silent. Beside it,
// an announcement that names no unit is logged and makes none, and an announced unit that does
// not answer is logged at every cycle while the program goes on.
TEST (XBrimcastelDiscoveryGui, AnAnnouncedUnitIsFoundShownAndGoesOfflineWhenSilent)
{
    DANTE_REQUIRE_PRIVATE_NETWORK();

    if (::testing::Test::IsSkipped())
        return;

    StartedApplication started ("DISPLAY_STARTUP=\"FALSE\" LOG_TO_FILE=\"TRUE\"", { juce::IPAddress ("10.77.0.1") });
    started.boxes.answer (1); // no local Dante services here: the user goes on without Dante
    started.start();
    ASSERT_TRUE (started.waitForStartup (60000));
    ASSERT_NE (XBrimcastelService::XgetInstance(), nullptr);
    EXPECT_TRUE (XBrimcastelService::XgetInstance()->isThreadRunning());

    // The unit answers on the family's own port, as the program's plan has it.
    SimUnitNetwork network;
    network.brimcastel.unitPort = XBrimcastelNetworkPlan().unitPort;
    SimBrimcastelUnit unit (network, 0x001C2A0D0001ull, "GENERIC_BRIMCASTEL_DSP");
    const auto& settings = XSystemSetting::C_Singleton;
    const auto type = settings.brimcastelDiscoveryService.toStdString();
    const auto port = settings.brimcastelDiscoveryPort;
    unit.startAnnouncing (type, port);

    // Beside it: a description that names no unit, and a unit nobody answers for.
    const juce::String unanswered ("127.0.0.99");
    juce::NetworkServiceDiscovery::Advertiser nonsense (type, "AMP-no MAC here-127.0.0.3", port, 443, juce::RelativeTime::milliseconds (300));
    juce::NetworkServiceDiscovery::Advertiser silent (type, "AMP-00:1C:2A:0D:00:09-" + unanswered, port, 443, juce::RelativeTime::milliseconds (300));

    // Found: its proxy of the model's class, its live unit and its tile, online.
    auto& display = *started.controller().networkViewPanel->display;
    ASSERT_TRUE (pumpUntil ([&] { auto* tile = tileOf (display, unit.deviceID); return tile != nullptr && tile->XisDeviceOnline(); }, 30000))
        << programLog();
    auto* tile = tileOf (display, unit.deviceID);
    EXPECT_NE (dynamic_cast<XNVBrimcastelDSPDeviceGUIComponent*> (tile), nullptr);
    EXPECT_TRUE (XBrimcastelDeviceProxyManager::XgetInstance().XfindDeviceProxy (unit.deviceID));
    auto* live = XPhysicalDeviceManager::XgetInstance()->XgetDevice (unit.deviceID);
    ASSERT_NE (live, nullptr);
    ASSERT_NE (live->XgetDeviceProxy(), nullptr);
    EXPECT_EQ ((int) live->XgetDeviceProxy()->objectID, 300016);
    EXPECT_EQ (live->XgetDeviceProxy()->XgetDeviceIDSnapshot()->deviceIPString, juce::String (unit.address));
    EXPECT_TRUE (unit.waitForStream());

    // The unanswered unit is told of at every cycle; the one without a MAC once; neither has a tile.
    ASSERT_TRUE (pumpUntil ([&] { return programLogCount ("Error connecting to " + unanswered + " http service!") >= 2; }, 30000)) << programLog();
    EXPECT_EQ (programLogCount ("Service description \"AMP-no MAC here-127.0.0.3\" names no Brimcastel unit; ignored"), 1);
    EXPECT_EQ (display.XgetTiles().size(), 1);
    EXPECT_FALSE (XBrimcastelDeviceProxyManager::XgetInstance().XfindDeviceProxy (0x001C2A0D0009ull));

    // Silent, the unit goes offline; its tile stays, showing it offline.
    unit.stopAnnouncing();
    ASSERT_TRUE (pumpUntil ([&] { return ! live->XisUnitOnline(); }, 30000));
    tile = tileOf (display, unit.deviceID);
    ASSERT_NE (tile, nullptr);
    EXPECT_FALSE (tile->XisDeviceOnline());

    // Quitting stops the service with the program.
    started.window().closeButtonPressed();
    ASSERT_TRUE (pumpUntil ([&] { return started.window().XisExitApproved(); }));
    started.stop();
    EXPECT_EQ (XBrimcastelService::XgetInstance(), nullptr);
}
// The program started while 300 senders of one record each that names no unit flood the
// discovery port (each sender once every 100 ms from an address of its own, at most 600 rounds):
// the list is full of them before the unit first announces itself, and the unit is found.
TEST (XBrimcastelDiscoveryGui, AUnitIsFoundByTheProgramStartedWhileRecordsNamingNoUnitFloodTheList)
{
    DANTE_REQUIRE_PRIVATE_NETWORK();

    if (::testing::Test::IsSkipped())
        return;

    const auto port = XSystemSetting::C_defaultBrimcastelDiscoveryPort;
    constexpr int senders = 300, rounds = 600;
    std::vector<std::unique_ptr<juce::DatagramSocket>> sockets;

    for (int k = 0; k < senders; ++k)
    {
        sockets.push_back (std::make_unique<juce::DatagramSocket>());
        ASSERT_TRUE (sockets.back()->bindToPort (0, "127.7." + std::to_string (k / 250) + "." + std::to_string (1 + k % 250)));
    }

    std::atomic<bool> stop { false };
    std::atomic<int> round { 0 };
    std::thread flooding ([&]
    {
        for (; round < rounds && ! stop; ++round)
            for (int k = 0; k < senders; ++k)
            {
                const auto bytes = "<QueltoBrimcastelUnit id=\"junk-" + std::to_string (k) + "\" name=\"junk " + std::to_string (k)
                                   + "\" address=\"127.0.0.1\" port=\"443\"/>";
                sockets[(size_t) k]->write ("127.0.0.1", port, bytes.data(), (int) bytes.size());

                // Paced (100 ms a round): a burst of them all would overrun the socket's buffer.
                if (k % 30 == 29)
                    juce::Thread::sleep (10);
            }
    });

    StartedApplication started ("DISPLAY_STARTUP=\"FALSE\" LOG_TO_FILE=\"TRUE\"", { juce::IPAddress ("10.77.0.1") });
    started.boxes.answer (1); // no local Dante services here: the user goes on without Dante
    started.start();
    const bool up = started.waitForStartup (60000);
    const bool full = up && pumpUntil ([&] { return programLogCount ("services announced: further ones are not recorded") >= 1; }, 30000);

    SimUnitNetwork network;
    network.brimcastel.unitPort = XBrimcastelNetworkPlan().unitPort;
    SimBrimcastelUnit unit (network, 0x001C2A0D0011ull, "GENERIC_BRIMCASTEL_DSP");

    if (full)
        unit.startAnnouncing (XSystemSetting::C_Singleton.brimcastelDiscoveryService.toStdString(), port);

    auto& display = *started.controller().networkViewPanel->display;
    const bool found = full && pumpUntil ([&] { auto* tile = tileOf (display, unit.deviceID); return tile != nullptr && tile->XisDeviceOnline(); }, 30000);
    unit.stopAnnouncing();
    stop = true;
    flooding.join();

    ASSERT_TRUE (up);
    EXPECT_TRUE (full) << "the flood did not fill the list: " << programLog();
    EXPECT_TRUE (found) << "the unit was not found in " << round.load() << " rounds of the flood: " << programLog();
    EXPECT_TRUE (unit.waitForStream());
    EXPECT_EQ (display.XgetTiles().size(), 1);

    started.window().closeButtonPressed();
    ASSERT_TRUE (pumpUntil ([&] { return started.window().XisExitApproved(); }));
    started.stop();
}
} // namespace XBrimcastelDiscoveryGuiTestDetail
