#include "dialogs/XZidadidWanDeviceDialog.h"
#include "dialogs/support/DialogWindowDriver.h"
#include "gui/panels/XViewPanels.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/VarnelProxyFixture.h"
#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/units/XPhysicalDeviceManager.h"

#include <gtest/gtest.h>

// The remote-device search in a real window, driven by the mouse and the keyboard, against
// simulated Varnel units on the running service: a unit found and connected reaches the device
// managers, bad addresses are refused, units that do not answer or answer without a MAC are not
// found, and the window closed while a unit keeps its answer leaves the query to end on its own.

namespace WanDeviceDialogTestDetail
{
const juce::String detected = "Remote device detected, press connect button to connects to it.";
const juce::String notFound = "Device not found. Please retry.";
const juce::String prompt = "Please enter the IP address of remote device.";

class XZidadidWanDeviceDialogGuiTest : public VarnelProxyFixture<XVarnelWanDeviceProxy>
{
protected:
    XZidadidWanDeviceDialogGuiTest() : VarnelProxyFixture (0x001C2A0C0D01ull, "GENERIC_VARNEL_DSP") {}

    void SetUp() override
    {
        VarnelProxyFixture::SetUp();
        unit->identity.deviceModelName = "GENERIC_VARNEL_DSP";
        unit->identity.deviceName = "Far Rack";

        // The family manager hears the service and the device manager hears the family, as after start-up.
        service->XaddDeviceServiceListener (&XVarnelDeviceProxyManager::XgetInstance());
        XVarnelDeviceProxyManager::XgetInstance().XgetRegistry().XaddAddListener (XPhysicalDeviceManager::XgetInstance());
        driver = std::make_unique<DialogWindowDriver>();
    }

    void TearDown() override
    {
        driver.reset();
        delete XZidadidWanDeviceDialog::C_Singleton;

        if (service != nullptr)
            service->XremoveDeviceServiceListener (&XVarnelDeviceProxyManager::XgetInstance());

        for (auto* each : units)
            each->release();

        XProxyProcessorPool::XdeleteInstance();
        pumpMessages (100);
        XPhysicalDeviceManager::XdeleteInstance();
        XVarnelDeviceProxyManager::XdeleteInstance();
        VarnelProxyFixture::TearDown();
    }

    XZidadidWanDeviceScreen& open()
    {
        auto* dialog = XZidadidWanDeviceDialog::XgetInstance();
        dialog->XopenDialog();
        window = DialogWindowDriver::windowOf (*dialog);
        EXPECT_NE (window, nullptr);
        return *XZidadidWanDeviceDialog::C_wanScreen;
    }

    void search (XZidadidWanDeviceScreen& screen, const juce::String& address)
    {
        DialogWindowDriver::type (screen.ipEditor, address);
        driver->click (screen.searchButton);
    }

    static bool waitForStatus (XZidadidWanDeviceScreen& screen, const juce::String& status)
    {
        return pumpUntil ([&] { return screen.statusLabel.getText() == status; }, 20000);
    }

    /** The state opening the dialog shows. */
    static void expectOpened (XZidadidWanDeviceScreen& screen)
    {
        EXPECT_EQ (screen.ipEditor.getText(), "");
        EXPECT_EQ (screen.statusLabel.getText(), prompt);
        EXPECT_EQ (screen.macLabel.getText() + screen.nameLabel.getText() + screen.modelLabel.getText(), "");
        EXPECT_TRUE (screen.searchButton.isEnabled());
        EXPECT_FALSE (screen.connectButton.isEnabled());
    }

    std::unique_ptr<DialogWindowDriver> driver;
    juce::DialogWindow* window = nullptr;
    std::vector<SimVarnelUnit*> units;
};

TEST_F (XZidadidWanDeviceDialogGuiTest, AUnitFoundByItsAddressIsConnectedAndReachesTheDeviceManagers)
{
    // Opened from the network view's button, as the user opens it.
    juce::Component host;
    XNetworkViewPanel panel;
    host.setBounds (0, 0, 1004, 300);
    host.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 1000, 300);
    host.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    host.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return host.isShowing() && host.getPeer() != nullptr; }));

    RecordingResultListener listener;
    driver->click (panel.searchRemoteButton);
    ASSERT_NE (XZidadidWanDeviceDialog::C_Singleton, nullptr);
    window = DialogWindowDriver::windowOf (*XZidadidWanDeviceDialog::C_Singleton);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Search for Remote Device");
    auto& screen = *XZidadidWanDeviceDialog::C_wanScreen;
    expectOpened (screen);

    // The unit keeps its answer until the search is seen under way: a quick answer would give
    // the button back before the test looks.
    unit->script ("DevInfo", SimBehaviour::holdUntilReleased());
    search (screen, unit->address);
    ASSERT_TRUE (waitUntil ([&] { return unit->heldCount() == 1; }, 20000));
    EXPECT_FALSE (screen.searchButton.isEnabled());
    unit->release();
    ASSERT_TRUE (waitForStatus (screen, detected));
    EXPECT_EQ (screen.macLabel.getText(), juce::String (SimVarnelWire::macText (unit->deviceID)));
    EXPECT_EQ (screen.nameLabel.getText(), "Far Rack");
    EXPECT_EQ (screen.modelLabel.getText(), "GENERIC_VARNEL_DSP");
    EXPECT_EQ (screen.remoteID, unit->deviceID);
    EXPECT_TRUE (screen.connectButton.isEnabled());
    EXPECT_TRUE (screen.searchButton.isEnabled());

    // The search itself announces nothing.
    pumpMessages (100);
    EXPECT_FALSE (XVarnelDeviceProxyManager::XgetInstance().XfindDeviceProxy (unit->deviceID));
    EXPECT_EQ (XPhysicalDeviceManager::XgetInstance()->XgetDevice (unit->deviceID), nullptr);

    driver->click (screen.connectButton);
    ASSERT_TRUE (listener.waitForResult());
    EXPECT_EQ (listener.results[0], std::make_pair (1, 0));
    EXPECT_TRUE (pumpUntil ([&] { return XPhysicalDeviceManager::XgetInstance()->XgetDevice (unit->deviceID) != nullptr; }, 20000));

    auto managed = XVarnelDeviceProxyManager::XgetInstance().XfindDeviceProxy (unit->deviceID);
    ASSERT_TRUE (managed);
    EXPECT_TRUE (managed->XisWanBasedDevice());

    // Opened again: nothing of the last search shows, though the screen keeps the unit's ID.
    auto& again = open();
    expectOpened (again);
    EXPECT_EQ (again.remoteID, unit->deviceID);
    driver->click (again.cancelButton);
}

TEST_F (XZidadidWanDeviceDialogGuiTest, BadAddressesAreRefusedAndSearchWaitsForTheNextOpening)
{
    for (const char* typed : { "", "10.0.0", "a.b.c.d", "10.0.0.1.5" })
    {
        SCOPED_TRACE (typed);
        RecordingResultListener listener;
        auto& screen = open();
        ASSERT_NE (window, nullptr);
        driver->boxes.clear();
        driver->answerBoxesWith ({ "Ok" });
        search (screen, typed);

        ASSERT_TRUE (pumpUntil ([&] { return ! driver->boxes.empty(); }));
        EXPECT_EQ (driver->boxes[0].title, "Warning Detected.");
        EXPECT_EQ (driver->boxes[0].message, "Invalid IP address.\n\nPlease enter another IP Address.");
        driver->stopAnsweringBoxes();
        EXPECT_EQ (screen.ipEditor.getText(), "");
        EXPECT_FALSE (screen.searchButton.isEnabled());
        EXPECT_FALSE (screen.connectButton.isEnabled());
        EXPECT_EQ (screen.proxy, nullptr);

        // The window's close button cancels.
        DialogWindowDriver::closeByWindowButton (*window);
        ASSERT_TRUE (listener.waitForResult());
        EXPECT_EQ (listener.results[0], std::make_pair (1, -1));
    }

    EXPECT_TRUE (unit->receivedWords ("control").empty());
}

TEST_F (XZidadidWanDeviceDialogGuiTest, UnitsThatDoNotAnswerOrAnswerWithoutAMacAreNotFound)
{
    struct Case
    {
        const char* name;
        bool answers;
    };

    juce::uint64 id = 0x001C2A0C0E01ull;

    for (const auto& c : { Case { "a MAC of zeros", true }, Case { "the connection closed", false } })
    {
        SCOPED_TRACE (c.name);
        auto& far = addUnit (id++);
        far.identity.deviceModelName = "GENERIC_VARNEL_DSP";

        if (c.answers)
            far.setInfoSegment ("/Sys/Mac", "00-00-00-00-00-00");
        else
            far.script ("DevInfo", SimBehaviour::closeConnection());

        RecordingResultListener listener;
        auto& screen = open();
        search (screen, far.address);
        ASSERT_TRUE (waitForStatus (screen, notFound));
        EXPECT_EQ (screen.remoteID, 0u);
        EXPECT_EQ (screen.macLabel.getText(), "00-00-00-00-00-00");
        EXPECT_FALSE (screen.connectButton.isEnabled());
        EXPECT_TRUE (screen.searchButton.isEnabled());

        driver->click (screen.cancelButton);
        ASSERT_TRUE (listener.waitForResult());
        EXPECT_EQ (listener.results[0], std::make_pair (1, -1));
    }

    pumpMessages (100);
    EXPECT_EQ (XVarnelDeviceProxyManager::XgetInstance().XgetRegistry().XgetProxyCount(), 0);
}

TEST_F (XZidadidWanDeviceDialogGuiTest, TheDialogGoneWhileAUnitKeepsItsAnswerLeavesTheQueryToEnd)
{
    units.push_back (unit);
    unit->script ("DevInfo", SimBehaviour::holdUntilReleased());

    RecordingResultListener listener;
    auto& screen = open();
    search (screen, unit->address);
    ASSERT_TRUE (waitUntil ([&] { return unit->heldCount() == 1; }, 20000));

    DialogWindowDriver::closeByWindowButton (*window);
    ASSERT_TRUE (listener.waitForResult());
    EXPECT_EQ (listener.results[0], std::make_pair (1, -1));

    // The screen goes with the dialog and gives its proxy back; the pool thread still holds it.
    delete XZidadidWanDeviceDialog::C_Singleton;
    EXPECT_EQ (XZidadidWanDeviceDialog::C_wanScreen, nullptr);

    unit->release();
    EXPECT_TRUE (waitUntil ([&] { return unit->heldCount() == 0; }, 20000));
    // The query ends, its proxy is deleted on the message thread (a leak would fail the run).
    pumpMessages (300);
    EXPECT_FALSE (XVarnelDeviceProxyManager::XgetInstance().XfindDeviceProxy (unit->deviceID));
}
}
