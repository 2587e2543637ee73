#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "app/support/MouseWheel.h"
#include "dante/support/DanteTestNetwork.h"
#include "dialogs/XZidadidPreferenceDialog.h"
#include "gui/editors/PaletteDragWindow.h"
#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XProjectEditorPanel.h"
#include "gui/panels/XViewPanels.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "ids/XDeviceID.h"
#include "model/devices/XPelorandPanelDevices.h"
#include "model/project/XProjectContainer.h"
#include "net/protocols/XPelorandService.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XSystemSetting.h"
#include "support/TestPrograms.h"
#include "support/TestProcess.h"
#include "support/units/SimulatedSite.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using AppFixtures::Mouse;
using AppFixtures::StartedApplication;

// Enters a network namespace of its own (per process) and starts the services for real.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevUnitRolesGui);

namespace
{
    constexpr const char* computerAddress = "10.77.0.1";
    constexpr int panelPort = 10001;

    /** Whether a TCP connection to the address and port is refused (nothing listens there). */
    bool refusesConnections (const char* address, int port)
    {
        const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons ((uint16_t) port);
        ::inet_pton (AF_INET, address, &to.sin_addr);
        const bool refused = ::connect (fd, reinterpret_cast<sockaddr*> (&to), sizeof (to)) != 0;
        ::close (fd);
        return refused;
    }

    /** While it lives, dialogs open in windows of their own as for the user (no responder). */
    struct DialogsInWindows
    {
        DialogsInWindows() : previous (XMessageBox::XsetResponder (nullptr)) {}
        ~DialogsInWindows() { XMessageBox::XsetResponder (previous); }
        XMessageBoxResponder* previous;
    };

    /** Opens the preferences from the Settings menu, clicks the PC panel role's toggle (the
        wheel brings its row into view first) and closes them with "Done". */
    void clickPanelRoleInPreferences (StartedApplication& started, Mouse& mouse, const std::function<bool()>& done)
    {
        DialogsInWindows windows;
        juce::String failure;
        AppFixtures::regainWindowFocus (started.window());
        ASSERT_TRUE (AppFixtures::chooseFromMenuBar (started.window(), 1, { XLabelText::XgetLabel (15) }, failure)) << failure;
        ASSERT_TRUE (pumpUntil ([] { auto* d = XZidadidPreferenceDialog::C_Singleton; return d != nullptr && d->isShowing()
                                                                                        && d->getTopLevelComponent()->getPeer() != nullptr; }));
        auto& dialog = *XZidadidPreferenceDialog::C_Singleton;
        auto& general = *XZidadidPreferenceDialog::C_generalScreen;
        auto& scroll = *XZidadidPreferenceDialog::C_generalScroll;

        for (int turn = 0; turn < 20 && ! scroll.getViewArea().contains (general.pcPanelRoleToggle.getBounds()); ++turn)
            turnWheel (scroll, -0.25f);

        ASSERT_TRUE (scroll.getViewArea().contains (general.pcPanelRoleToggle.getBounds())) << "the role's row never came into view";
        mouse.click (general.pcPanelRoleToggle);
        ASSERT_TRUE (pumpUntil (done, 20000));
        mouse.click (dialog.doneButton);
        ASSERT_TRUE (pumpUntil ([&] { return ! dialog.isShowing(); }));
    }
}

TEST (ZudazevUnitRolesGui, ThePCPanelRoleSwitchedOnInThePreferencesTakesAProjectsPanelAndOffClosesItsPort)
{
    DANTE_REQUIRE_PRIVATE_NETWORK();

    if (::testing::Test::IsSkipped())
        return;

    StartedApplication started ("DISPLAY_STARTUP=\"FALSE\"", { juce::IPAddress (computerAddress) });
    started.boxes.answer (1); // without a Dante service here: go on without Dante
    started.start();
    ASSERT_TRUE (started.waitForStartup (60000));
    auto& controller = started.controller();
    ASSERT_TRUE (controller.servicesStarted);
    auto* pelorand = XPelorandService::XgetInstance();
    ASSERT_NE (pelorand, nullptr);
    ASSERT_NE (XSystemSetting::C_Singleton.systemDevice, nullptr);
    const auto pcID = XSystemSetting::C_Singleton.systemDevice->deviceID;
    const auto settingsFolder = started.home.child (".ZYB/ZYB");

    // The role is off by default: nothing listens where a panel listens.
    EXPECT_FALSE (pelorand->XisPCPanelRoleOn());
    EXPECT_TRUE (refusesConnections (computerAddress, panelPort));

    // On in the preferences, with the mouse: the computer's own PC panel unit is found, online.
    Mouse mouse;
    ASSERT_NO_FATAL_FAILURE (clickPanelRoleInPreferences (started, mouse, [&] { return pelorand->XisPCPanelRoleOn(); }));
    EXPECT_FALSE (refusesConnections (computerAddress, panelPort));
    EXPECT_EQ (xmllintXPath (started.settingsFile(), "string(/QUELTO/SYSTEM_SETTINGS/@PELORAND_PC_PANEL_ROLE)"), "TRUE") << "saved by Done";

    auto* units = XPhysicalDeviceManager::XgetInstance();
    XPelorandPCPhysicalDevice* live = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { live = dynamic_cast<XPelorandPCPhysicalDevice*> (units->XgetDevice (pcID)); return live != nullptr && live->XisUnitOnline(); }, 30000));
    auto& display = *controller.networkViewPanel->display;
    ASSERT_TRUE (pumpUntil ([&] { return display.XgetTiles().size() == 1; }, 20000)) << "the computer's tile in the network view";

    // A new project from the File menu; the palette offers the PC panel under User Interfaces.
    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromMenuBar (started.window(), 0, { XLabelText::XgetLabel (8) }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return controller.currentView == 2 && controller.projectEditorPanel != nullptr; }));
    auto* editor = dynamic_cast<XProjectEditor*> (controller.projectEditorPanel->XgetEditor());
    ASSERT_NE (editor, nullptr);
    auto& palette = *controller.componentSelectionPanel->selectionDisplay;
    ASSERT_TRUE (pumpUntil ([&] { return palette.treeView.getRootItem() == palette.systemTreeByMaker.get() && editor->isShowing(); }));
    constexpr QueltoObjectID pcPanelDevice = 700100;
    auto* leaf = PaletteDragWindow::leafOf (*palette.treeView.getRootItem(), pcPanelDevice);
    ASSERT_NE (leaf, nullptr) << "the palette offers no PC panel";
    auto* family = dynamic_cast<XTreeBranchItem*> (leaf->getParentItem());
    ASSERT_NE (family, nullptr);
    EXPECT_EQ (family->name, "User Interfaces");

    auto* project = controller.projectContainer.get();
    ASSERT_NE (project, nullptr);
    const auto dragged = PaletteDragWindow::dragDefinitionOnto (palette, pcPanelDevice, *editor, { 200, 150 });
    ASSERT_TRUE (dragged.isEmpty()) << dragged.toStdString();
    ASSERT_TRUE (pumpUntil ([&] { return project->children.size() == 1; }));
    auto* device = dynamic_cast<XPelorandPCDevice*> (project->children[0]);
    ASSERT_NE (device, nullptr);

    // Mapped to the computer's unit through its block's menu.
    auto* block = dynamic_cast<XDeviceGUIComponent*> (editor->XgetChildComponent (device->componentID));
    ASSERT_NE (block, nullptr);
    ASSERT_TRUE (pumpUntil ([block] { return block->isShowing(); }));
    ASSERT_TRUE (AppFixtures::chooseFromPopupMenu (*block, { block->getWidth() / 2, 20 },
                                                   { XLabelText::XgetLabel (246), XDeviceGUIComponent::XgetUnitText (live) }, failure)) << failure;
    EXPECT_EQ (device->mappedUnit, live);

    // Online: the new project is saved under a name, the list accepted; the panel is pushed.
    auto& window = *controller.projectEditorPanel;
    auto* bar = window.XgetProjectTitleBar();
    const auto projectFile = started.work.child ("panel.pjxml");
    started.boxes.answer (1);
    started.boxes.answer (1, projectFile.getFullPathName());
    {
        GoOnlineListAnswering answering (started.boxes);
        ASSERT_TRUE (pumpUntil ([&] { return bar->switchButton.isShowing(); }));
        mouse.click (bar->switchButton);
        ASSERT_TRUE (pumpUntil ([&] { return answering.listsShown() == 1; }, 20000));
        EXPECT_EQ (answering.rows.joinIntoString ("\n"), device->name + " -> " + live->XgetDeviceProxy()->XgetDeviceName() + " [x]");
        ASSERT_TRUE (pumpUntil ([&] { return ! window.monitoring && window.preparingLabel.getParentComponent() == nullptr; }, 60000));
    }

    EXPECT_TRUE (window.online);
    EXPECT_EQ (live->XgetDeviceProxy()->XgetReadyStatus(), 1);

    // The panel configuration arrived in the settings folder, the device's own XML, and the
    // computer took the device's name.
    const auto config = settingsFolder.getChildFile ("ControlPanelConfig.xml");
    ASSERT_TRUE (pumpUntil ([&] { return config.existsAsFile(); }, 20000));
    EXPECT_TRUE (xmllintAccepts (config)) << config.loadFileAsString();
    EXPECT_EQ (xmllintXPath (config, "string(/QUELTO/QUELTO_HEADER/@XML_TYPE)"), "3");
    EXPECT_EQ (xmllintXPath (config, "count(/QUELTO/PELPANEL_PC_DEVICE)"), "1");
    EXPECT_EQ (xmllintXPath (config, "string(/QUELTO/PELPANEL_PC_DEVICE/@NAME)"), device->name);
    EXPECT_EQ (xmllintXPath (config, "count(/QUELTO/PELPANEL_PC_DEVICE/PC_PANEL)"), "1");
    const auto systemDevice = settingsFolder.getChildFile ("SystemDevice.xml");
    ASSERT_TRUE (pumpUntil ([&] { return xmllintXPath (systemDevice, "string(/QUELTO/DEVICE/@NAME)") == device->name; }, 20000));

    // Back to design mode, the values not kept.
    started.boxes.answer (2);
    mouse.click (bar->switchButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! window.online; }, 20000));

    // Off in the preferences: the port is closed, and the setting is gone from the file.
    ASSERT_NO_FATAL_FAILURE (clickPanelRoleInPreferences (started, mouse, [&] { return ! pelorand->XisPCPanelRoleOn(); }));
    EXPECT_TRUE (refusesConnections (computerAddress, panelPort));
    EXPECT_EQ (pelorand->XgetPanelServer(), nullptr);
    EXPECT_EQ (xmllintXPath (started.settingsFile(), "string(/QUELTO/SYSTEM_SETTINGS/@PELORAND_PC_PANEL_ROLE)"), "");

    started.boxes.answer (2); // closing the project: not saved again
    started.window().closeButtonPressed();
    ASSERT_TRUE (pumpUntil ([&] { return started.window().XisExitApproved(); }));
    started.stop();
    EXPECT_EQ (XPelorandService::XgetInstance(), nullptr);
}

TEST (ZudazevUnitRolesGui, RolesKeptInTheSettingsComeOnAtStartUpAPortHeldElsewhereIsNamedAndQuittingClosesThem)
{
    DANTE_REQUIRE_PRIVATE_NETWORK();

    if (::testing::Test::IsSkipped())
        return;

    constexpr int unitControlPort = 19150, unitUpdatePort = 19151;

    // Another program holds the Varnel unit's update port on every address.
    const int holder = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons ((uint16_t) unitUpdatePort);
    address.sin_addr.s_addr = htonl (INADDR_ANY);
    ASSERT_EQ (::bind (holder, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ASSERT_EQ (::listen (holder, 4), 0);

    {
        StartedApplication started ("DISPLAY_STARTUP=\"FALSE\" PELORAND_PC_PANEL_ROLE=\"TRUE\" VARNEL_UNIT_ROLE=\"TRUE\"",
                                    { juce::IPAddress (computerAddress) });
        started.boxes.answer (1); // the port notice
        started.boxes.answer (1); // without a Dante service here: go on without Dante
        started.start();
        ASSERT_TRUE (started.waitForStartup (60000));
        ASSERT_TRUE (started.controller().servicesStarted);

        // The panel role is on and its unit found; the unit role stayed off, whole, and the
        // notice named its port.
        auto* pelorand = XPelorandService::XgetInstance();
        auto* varnel = XVarnelService::XgetInstance();
        ASSERT_NE (pelorand, nullptr);
        ASSERT_NE (varnel, nullptr);
        EXPECT_TRUE (pelorand->XisPCPanelRoleOn());
        EXPECT_FALSE (refusesConnections (computerAddress, panelPort));
        EXPECT_FALSE (varnel->XisUnitRoleOn());
        EXPECT_FALSE (varnel->XisHeartbeatActive());
        EXPECT_TRUE (refusesConnections (computerAddress, unitControlPort));
        ASSERT_FALSE (started.boxes.requests.empty());
        EXPECT_EQ (started.boxes.requests[0].message, XLiteral::XgetLiteral (116) + "    " + juce::String (unitUpdatePort) + "\n" + XLiteral::XgetLiteral (117));

        const auto pcID = XSystemSetting::C_Singleton.systemDevice->deviceID;
        ASSERT_TRUE (pumpUntil ([&] { auto* unit = dynamic_cast<XPelorandPCPhysicalDevice*> (XPhysicalDeviceManager::XgetInstance()->XgetDevice (pcID));
                                      return unit != nullptr && unit->XisUnitOnline(); }, 30000));

        // The user's choice stays in the settings for the next start.
        EXPECT_TRUE (XSystemSetting::C_Singleton.varnelUnitRole);

        started.window().closeButtonPressed();
        ASSERT_TRUE (pumpUntil ([&] { return started.window().XisExitApproved(); }));
        started.stop();
        EXPECT_EQ (xmllintXPath (started.settingsFile(), "string(/QUELTO/SYSTEM_SETTINGS/@VARNEL_UNIT_ROLE)"), "TRUE");
    }

    // Quitting closed the panel's port.
    EXPECT_TRUE (refusesConnections (computerAddress, panelPort));
    ::close (holder);
}
