#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/setup/XDanteDeviceSetupDialog.h"
#include "dialogs/setup/XDeviceSetupDialog.h"
#include "dialogs/setup/XIP232DeviceSetupDialog.h"
#include "dialogs/XZidadidDeviceIPMappingDialog.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/panels/XViewPanels.h"
#include "gui/views/XNVPelorandDeviceGUIComponent.h"
#include "gui/views/XNVVarnelDeviceGUIComponent.h"
#include "gui/views/XDanteDeviceGUIComponent.h"
#include "gui/views/XVarnelControlDeviceGUIComponent.h"
#include "gui/sheet/XObjectPropertyDisplay.h"
#include "gui/toolkit/XPropertyButtons.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XZorumDevice.h"
#include "gui/views/XVarnelDSPDeviceGUIComponent.h"
#include "model/devices/DeviceFixtures.h"
#include "support/LiveUnits.h"
#include "model/devices/XDanteDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/devices/XDeviceSchematics.h"
#include "model/dsp/XSchematicContainer.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLiteral.h"
#include "model/core/XEditingAttributes.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectSchedules.h"
#include "net/units/XIP232PhysicalDevice.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/PhysicalDeviceTestSupport.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "support/TestProcess.h"
#include "support/TestPrograms.h"

using AppFixtures::Mouse;
using AppFixtures::StartedApplication;

namespace
{
    /** Starts the program without a project, working offline. */
    void startOffline (StartedApplication& started)
    {
        started.boxes.answer (1); // offline work
        started.start();
        ASSERT_TRUE (started.waitForStartup());
    }

    void startWithProject (StartedApplication& started)
    {
        started.boxes.answer (1);
        started.start (AppFixtures::writeEmptyProject (started.work.child ("hall.pjxml")).getFullPathName());
        ASSERT_TRUE (started.waitForStartup());
        ASSERT_NE (started.controller().projectEditorPanel, nullptr);
    }

    /** Presses on a point of a component, drags by steps to another point of it, releases. */
    void drag (Mouse& mouse, juce::Component& target, juce::Point<int> from, juce::Point<int> to)
    {
        auto* top = target.getTopLevelComponent();
        mouse.drag (top, top->getLocalPoint (&target, from).toFloat(), top->getLocalPoint (&target, to).toFloat(), 5);
    }

    struct ProjectRequests : XNetworkViewPanelListener
    {
        void XcreateNewProjectHandler (juce::Array<juce::int64>& deviceIDs) override { requests.add (deviceIDs); }
        juce::Array<juce::Array<juce::int64>> requests;
    };

    /** The network view's requests to open a unit's control view, as "x y" lines. */
    struct ControlRequests : XNetworkViewDisplayListener
    {
        void XupdateCreateButtonStateHandler (bool) override {}
        void XopenDSPDeviceControlRequestHandler (XBaseObject* device, int x, int y) override
        {
            opened.add (device);
            places.add (juce::String (x) + " " + juce::String (y));
        }
        void XopenSimpleDSPDeviceControlRequestHandler (XBaseObject*, int, int) override {}
        juce::Array<XBaseObject*> opened;
        juce::StringArray places;
    };
}

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevPanelsGui);

TEST (ZudazevPanelsGui, TheProjectWindowsCloseButtonClosesTheProject)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithProject (started));
    auto& controller = started.controller();
    auto* bar = controller.projectEditorPanel->XgetProjectTitleBar();
    ASSERT_NE (bar->closeButton, nullptr);
    ASSERT_TRUE (bar->closeButton->isShowing());

    Mouse mouse;
    mouse.click (*bar->closeButton);
    ASSERT_TRUE (pumpUntil ([&] { return controller.projectEditorPanel == nullptr; }));
    EXPECT_EQ (controller.projectContainer, nullptr);
    EXPECT_TRUE (controller.networkViewPanel->isVisible());
}

TEST (ZudazevPanelsGui, AChildEditorPanelIsDraggedMaximisedRestoredAndClosedWithTheMouse)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithProject (started));
    auto& controller = started.controller();
    auto& panel = *controller.projectEditorPanel;
    auto* schedule = controller.projectContainer->XgetScheduler();
    ASSERT_NE (schedule, nullptr);

    panel.XeditContainerRequest (XBaseEditor::C_schedulerComponentID, QUELTO_CONTAINER_COMPONENT_SELF, schedule, 0);
    const auto key = XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, XBaseEditor::C_schedulerComponentID);
    ASSERT_TRUE (panel.childEditorPanels.contains (key));
    auto* child = panel.childEditorPanels[key];
    EXPECT_EQ (child->XgetPanelName(), "Project Schedule Editor");
    ASSERT_TRUE (pumpUntil ([&] { return child->isShowing(); }));
    controller.projectContainer->modified = false;

    // A drag of (47, 33) on the title bar moves the panel by (40, 30) and keeps the place.
    const auto before = child->getPosition();
    auto* bar = child->XgetTitleBar();
    Mouse mouse;
    drag (mouse, *bar, { 30, 7 }, { 77, 40 });
    EXPECT_EQ (child->getPosition(), before + juce::Point<int> (40, 30));
    EXPECT_EQ (juce::Point<int> (child->editingAttributes->x, child->editingAttributes->y), before + juce::Point<int> (40, 30));
    EXPECT_FALSE (child->dragging);
    EXPECT_TRUE (child->selected);
    EXPECT_TRUE (controller.projectContainer->modified);

    // Maximise fills the project window below its title bar; resume brings the place back.
    mouse.click (*bar->buttons[QUELTO_TITLE_BUTTON_MAXIMIZE]);
    ASSERT_TRUE (pumpUntil ([&] { return child->maximized; }));
    EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (2, 32, panel.getWidth() - 4, panel.getHeight() - 34));
    mouse.click (*bar->buttons[QUELTO_TITLE_BUTTON_RESUME]);
    ASSERT_TRUE (pumpUntil ([&] { return ! child->maximized; }));
    EXPECT_EQ (child->getPosition(), before + juce::Point<int> (40, 30));

    // Close hides the panel; it is still there for the next opening.
    mouse.click (*bar->buttons[QUELTO_TITLE_BUTTON_CLOSE]);
    ASSERT_TRUE (pumpUntil ([&] { return child->hidden; }));
    EXPECT_FALSE (child->isVisible());
    EXPECT_EQ (panel.openChildCount, 0);
    EXPECT_NE (controller.projectEditorPanel, nullptr);
}

TEST (ZudazevPanelsGui, LiveUnitsTilesAreChosenWithTheMouseForANewProjectAndAnOfflineOneIsOfferedForRemoval)
{
    // Declared first: the units the manager deletes at the program's end still use them.
    juce::OwnedArray<DeviceFixtures::IdentityProxy> proxies;
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startOffline (started));
    auto& controller = started.controller();
    auto& panel = *controller.networkViewPanel;
    auto& display = *panel.display;
    ASSERT_TRUE (pumpUntil ([&] { return panel.isShowing(); }));

    ProjectRequests projects;
    panel.XaddListener (&projects);

    for (auto [id, online, name] : { std::tuple (0xA1, true, "Stage rack"), std::tuple (0xA2, true, "Lobby amp"), std::tuple (0xA3, false, "Spare") })
    {
        proxies.add (new DeviceFixtures::IdentityProxy ((juce::uint64) id, name));
        proxies.getLast()->XsetProxyOnlineStatus (online);
        auto* unit = new XPhysicalDevice (proxies.getLast());
        unit->XobjectInitialize();
        XPhysicalDeviceManagerTestAccess::XadoptUnit ((juce::uint64) id, unit);
    }

    ASSERT_TRUE (pumpUntil ([&] { return display.XgetTiles().size() == 3 && display.XgetTiles()[0]->isShowing(); }));
    auto tiles = display.XgetTiles();
    EXPECT_FALSE (panel.createButton.isEnabled());

    // A click selects the first tile, Ctrl+click adds the second; the button sends both units.
    Mouse mouse;
    mouse.click (*tiles[1], { 60, 20 });
    ASSERT_TRUE (pumpUntil ([&] { return panel.createButton.isEnabled(); }));
    mouse.clickWith (*tiles[0], { 60, 20 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    ASSERT_TRUE (pumpUntil ([&] { return display.selection.size() == 2; }));
    EXPECT_TRUE (tiles[1]->selectState && tiles[0]->selectState);
    mouse.click (panel.createButton);
    ASSERT_TRUE (pumpUntil ([&] { return projects.requests.size() == 1; }));
    EXPECT_EQ (projects.requests[0], juce::Array<juce::int64> ({ 0xA2, 0xA1 }));

    // The new project opens in the project view; units of no known family give it no device.
    ASSERT_TRUE (pumpUntil ([&] { return controller.currentView == 2; }));
    ASSERT_NE (controller.projectContainer, nullptr);
    EXPECT_TRUE (controller.projectContainer->children.isEmpty());
    EXPECT_TRUE (controller.projectContainer->modified);

    // Back in the network view, a click on the free background ends the selection.
    mouse.click (*controller.networkViewButton);
    ASSERT_TRUE (pumpUntil ([&] { return controller.currentView == 0 && display.isShowing(); }));
    mouse.click (display, { display.getWidth() - 40, display.getHeight() - 40 });
    ASSERT_TRUE (pumpUntil ([&] { return ! panel.createButton.isEnabled(); }));
    EXPECT_TRUE (display.selection.isEmpty());

    // The offline unit's popup offers its removal; no proxy manager holds it, so the user is warned.
    const auto asked = started.boxes.requests.size();
    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromPopupMenu (*tiles[2], { 60, 20 }, { "Remove Device From Darevivo" }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return started.boxes.requests.size() > asked; }));
    EXPECT_EQ (started.boxes.requests.back().message, "Error removing device : " + tiles[2]->XgetComponentName());
    EXPECT_EQ (display.XgetTiles().size(), 3);

    panel.XremoveListener (&projects);
}

TEST (ZudazevPanelsGui, AMakersUnitIsMutedAndSetUpFromItsTilesMenu)
{
    // Declared first: the unit the manager deletes at the program's end still uses them.
    XVarnelDeviceDefinition definition;
    definition.MUTE = true;
    juce::OwnedArray<XDeviceProxy> proxies;
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startOffline (started));
    auto& display = *started.controller().networkViewPanel->display;

    auto* proxy = new DeviceFixtures::RecordingProxy<XPelorandDeviceProxy> (0xB1, "Main DSP");
    proxies.add (proxy);
    proxy->XsetDeviceDefinitionCache (&definition);
    auto* unit = new XPelorandDSPPhysicalDevice (proxy);
    unit->XobjectInitialize();
    XPhysicalDeviceManagerTestAccess::XadoptUnit (0xB1, unit);
    ASSERT_TRUE (pumpUntil ([&] { return display.XgetTiles().size() == 1 && display.XgetTiles()[0]->isShowing(); }));
    auto* tile = display.XgetTiles()[0];
    EXPECT_NE (dynamic_cast<XNVPelorandDSPDeviceGUIComponent*> (tile), nullptr);

    // "Mute Device" asks first, then the unit's proxy is told to mute.
    const auto asked = started.boxes.requests.size();
    started.boxes.answer (1);
    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromPopupMenu (*tile, { 60, 20 }, { "Mute Device" }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return proxy->commands.contains ("3 mode0 1"); }));
    ASSERT_GT (started.boxes.requests.size(), asked);
    EXPECT_EQ (started.boxes.requests[asked].message, "Will mute device: Main DSP\nDo you want to proceed?");

    // "Device Setup..." opens the set-up dialog bound to the unit.
    ASSERT_TRUE (AppFixtures::chooseFromPopupMenu (*tile, { 60, 20 }, { "Device Setup..." }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return started.boxes.requests.back().title == "Device Setup"; }));
    EXPECT_EQ (started.boxes.requests.back().content, dynamic_cast<juce::Component*> (XDeviceSetupDialog::XgetInstance()));
    EXPECT_EQ (XDeviceSetupDialog::XgetInstance()->physicalDevice, unit);
}

TEST (ZudazevPanelsGui, DanteIP232AndBrimcastelUnitsAreSetUpAndOpenedFromTheirTiles)
{
    // Declared first: the units the manager deletes at the program's end still use them.
    juce::OwnedArray<XDeviceProxy> proxies;
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startOffline (started));
    auto& display = *started.controller().networkViewPanel->display;
    ControlRequests controls;
    display.XaddListener (&controls);

    const auto adopt = [&] (XPhysicalDevice* unit, XDeviceProxy* proxy, juce::uint64 id)
    {
        proxies.add (proxy);
        proxy->XsetProxyOnlineStatus (true);
        unit->XobjectInitialize();
        XPhysicalDeviceManagerTestAccess::XadoptUnit (id, unit);
    };

    auto* danteProxy = new DeviceFixtures::IdentityProxy (0xC1, "Stage box");
    auto* dante = new XDantePhysicalDevice (danteProxy);
    adopt (dante, danteProxy, 0xC1);
    auto* boxProxy = new DeviceFixtures::IdentityProxy (0xC2, "Projector");
    auto* box = new XIP232PhysicalDevice (boxProxy);
    adopt (box, boxProxy, 0xC2);
    auto* brimProxy = new DeviceFixtures::RecordingProxy<XBrimcastelDSPDeviceProxy> (0xC3, "Brim");
    brimProxy->XsetProxyReadyStatus (1);
    auto* brim = new XBrimcastelDSPPhysicalDevice (brimProxy);
    adopt (brim, brimProxy, 0xC3);

    XNVDeviceGUIComponent *danteTile = nullptr, *boxTile = nullptr;
    XNVBrimcastelDSPDeviceGUIComponent* brimTile = nullptr;
    ASSERT_TRUE (pumpUntil ([&]
    {
        for (auto* tile : display.XgetTiles())
        {
            if (! tile->isShowing())
                return false;

            if (tile->XgetPhysicalDevice() == dante) danteTile = dynamic_cast<XNVDanteDeviceGUIComponent*> (tile);
            if (tile->XgetPhysicalDevice() == box) boxTile = dynamic_cast<XNVIP232DeviceGUIComponent*> (tile);
            if (tile->XgetPhysicalDevice() == brim) brimTile = dynamic_cast<XNVBrimcastelDSPDeviceGUIComponent*> (tile);
        }

        return danteTile != nullptr && boxTile != nullptr && brimTile != nullptr;
    }));

    // The Dante unit's "Device Setup..." opens the Dante set-up dialog on the unit.
    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromPopupMenu (*danteTile, { 60, 20 }, { "Device Setup..." }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return started.boxes.requests.back().title == "Dante Device Setup"; }));
    EXPECT_EQ (started.boxes.requests.back().content, dynamic_cast<juce::Component*> (XDanteDeviceSetupDialog::XgetInstance()));
    ASSERT_NE (XDanteDeviceSetupDialog::XgetInstance()->XgetWorkingDevice(), nullptr);
    EXPECT_EQ (XDanteDeviceSetupDialog::XgetInstance()->XgetWorkingDevice()->mappedUnit, dante);

    // A double click on the IP-to-serial box opens its set-up dialog.
    Mouse mouse;
    mouse.doubleClick (*boxTile, { 60, 20 });
    ASSERT_TRUE (pumpUntil ([&] { return started.boxes.requests.back().title == "Device Setup"; }));
    EXPECT_EQ (started.boxes.requests.back().content, dynamic_cast<juce::Component*> (XIP232DeviceSetupDialog::XgetInstance()));
    EXPECT_EQ (XIP232DeviceSetupDialog::XgetInstance()->physicalDevice, box);

    // Choosing the ready Brimcastel unit's tile enables its button; a click asks to open the unit.
    mouse.click (*brimTile, { 60, 20 });
    ASSERT_TRUE (pumpUntil ([&] { return brimTile->openConfigurationButton.isEnabled(); }));
    mouse.click (brimTile->openConfigurationButton);
    ASSERT_TRUE (pumpUntil ([&] { return controls.opened.size() == 1; }));
    EXPECT_EQ (controls.opened[0], brim);
    EXPECT_EQ (controls.places[0], juce::String (brimTile->getX()) + " " + juce::String (brimTile->getY()));

    display.XremoveListener (&controls);
}

TEST (ZudazevPanelsGui, AProjectMadeFromADanteUnitOfManyChannelsTakesEveryChannelsName)
{
    // Declared first: the unit the manager deletes at the program's end still uses it.
    std::unique_ptr<XDanteDeviceProxy> proxy (newDanteProxy ("Recorder", 0xC4, {}, 200, 160));
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startOffline (started));
    proxy->XsetProxyOnlineStatus (true);

    // Channels are counted from 0 here, from 1 where the user sees them.
    for (int n = 0; n < 200; ++n)
        proxy->XdeviceDanteReceiveChannelNameChanged (n, "Track " + juce::String (n + 1));

    for (int n = 0; n < 160; ++n)
        proxy->XdeviceDanteTransmitChannelNameChanged (n, "Out " + juce::String (n + 1), "Mix " + juce::String (n + 1));

    auto* unit = new XDantePhysicalDevice (proxy.get());
    unit->XobjectInitialize();
    XPhysicalDeviceManagerTestAccess::XadoptUnit (0xC4, unit);

    auto& display = *started.controller().networkViewPanel->display;
    XNVDeviceGUIComponent* tile = nullptr;
    ASSERT_TRUE (pumpUntil ([&]
    {
        for (auto* shown : display.XgetTiles())
            if (shown->XgetPhysicalDevice() == unit && shown->isShowing())
                tile = shown;

        return tile != nullptr;
    }));

    // The unit chosen and the create button pressed: its device has every channel, named.
    Mouse mouse;
    mouse.click (*tile, { 160, 80 });
    auto& panel = *started.controller().networkViewPanel;
    ASSERT_TRUE (pumpUntil ([&] { return panel.createButton.isEnabled(); }));
    mouse.click (panel.createButton);
    ASSERT_TRUE (pumpUntil ([&] { return started.controller().currentView == 2 && started.controller().projectContainer != nullptr; }));
    auto* project = started.controller().projectContainer.get();
    ASSERT_EQ (project->children.size(), 1);
    auto* device = dynamic_cast<XDanteDevice*> (project->children[0]);
    ASSERT_NE (device, nullptr);
    ASSERT_EQ (device->inputPoints.size(), 200);
    ASSERT_EQ (device->outputPoints.size(), 160);

    for (int i : { 0, 127, 128, 199 })
        EXPECT_EQ (device->inputPoints[i]->label, "Track " + juce::String (i + 1)) << i;

    for (int i : { 0, 128, 159 })
        EXPECT_EQ (device->outputPoints[i]->label, "Mix " + juce::String (i + 1)) << i;
}

TEST (ZudazevPanelsGui, TheSidePanelsCollapseExpandAndWidenWithTheMouseAndTheProjectWindowFollows)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithProject (started));
    auto& controller = started.controller();
    auto& palette = *controller.componentSelectionPanel;
    auto& properties = *controller.objectPropertyPanel;
    auto& project = *controller.projectEditorPanel;
    ASSERT_TRUE (pumpUntil ([&] { return palette.isShowing() && properties.isShowing(); }));
    const int w = controller.getWidth();
    ASSERT_EQ (palette.getWidth(), 250);
    ASSERT_EQ (project.getX(), 250);

    // Collapsed, the palette is a 20-pixel strip and the project window moves left.
    Mouse mouse;
    mouse.click (palette.collapseButton);
    ASSERT_TRUE (pumpUntil ([&] { return palette.getWidth() == 20; }));
    EXPECT_EQ (project.getX(), 20);
    EXPECT_TRUE (palette.verticalTitle.isShowing());

    // A click on the strip brings back the width it had.
    mouse.click (palette.expandArea);
    ASSERT_TRUE (pumpUntil ([&] { return palette.getWidth() == 250; }));
    EXPECT_EQ (project.getX(), 250);

    // The property panel's inner edge dragged 50 pixels left: 300 wide, the project window narrower.
    drag (mouse, properties, { 1, properties.getHeight() / 2 }, { -49, properties.getHeight() / 2 });
    ASSERT_TRUE (pumpUntil ([&] { return properties.getWidth() == 300; }));
    EXPECT_EQ (properties.getX(), w - 300);
    EXPECT_EQ (project.getRight(), w - 300);
}

TEST (ZudazevPanelsGui, ANewProjectFromUnitsTakesEachFamilysModelCardsAndChannels)
{
    // Declared first: the units the manager deletes at the program's end still use them.
    juce::OwnedArray<XDeviceProxy> proxies;
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& controller = started.controller();

    // A Varnel DSP unit with cards: analog inputs in slots 1 and 4, slot 2 left as it is, slot 3 empty.
    auto* rackProxy = new DeviceFixtures::RecordingProxy<XVarnelDSPDeviceProxy> (0xB1, "Rack");
    proxies.add (rackProxy);
    auto& rackRecord = *dynamic_cast<XVarnelDeviceID*> (rackProxy->XgetDeviceIDObject());
    rackRecord.deviceModelName = "GENERIC_VARNEL_DSP";
    rackRecord.cardObjectID[1] = 600002;
    rackRecord.cardObjectID[2] = 9999999;
    rackRecord.cardObjectID[3] = 0;
    rackRecord.cardObjectID[4] = 600002;
    rackRecord.samplingRate = 1;
    auto* rack = new XVarnelDSPPhysicalDevice (rackProxy);
    rack->XobjectInitialize();
    XPhysicalDeviceManagerTestAccess::XadoptUnit (0xB1, rack);

    // The model allows fewer analog inputs than the cards bring: taken over, and told.
    auto* model = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition ("GENERIC_VARNEL_DSP"));
    ASSERT_NE (model, nullptr);
    model->MAX_ANALOG_IN = 4;

    auto* ampProxy = new DeviceFixtures::RecordingProxy<XPelorandDeviceProxy> (0xB2, "Amp");
    proxies.add (ampProxy);
    ampProxy->XgetDeviceIDObject()->deviceModelName = "GENERIC_PELORAND_DSP_UNIT";
    auto* amp = new XPelorandPhysicalDevice (ampProxy);
    amp->XobjectInitialize();
    XPhysicalDeviceManagerTestAccess::XadoptUnit (0xB2, amp);

    // A Dante unit with blank names, a label over a name, and more channels than points are named.
    auto* deskProxy = new DeviceFixtures::IdentityProxy (0xB3, "Desk");
    proxies.add (deskProxy);
    auto* desk = new DeviceFixtures::RecordingDanteUnit<> (deskProxy);
    desk->XobjectInitialize();
    desk->name = "Desk";
    desk->report (2, 3, { "Mic 1", "  " }, { "tx1", "tx2", "tx3" }, { "", "Lead", "" });
    XPhysicalDeviceManagerTestAccess::XadoptUnit (0xB3, desk);

    // A plain unit is of no family; an ID of 0 and an unknown ID find none.
    proxies.add (new DeviceFixtures::IdentityProxy (0xB4, "Other"));
    auto* other = new XPhysicalDevice (proxies.getLast());
    other->XobjectInitialize();
    XPhysicalDeviceManagerTestAccess::XadoptUnit (0xB4, other);

    juce::Array<juce::int64> ids { 0, 0xB1, 0xB4, 0xB2, 0x99, 0xB3 };
    started.boxes.requests.clear();
    controller.XcreateNewProjectHandler (ids);
    drainMessageQueue();

    ASSERT_NE (controller.projectContainer, nullptr);
    auto& project = *controller.projectContainer;
    EXPECT_EQ (controller.currentView, 2);
    EXPECT_TRUE (project.modified);
    ASSERT_EQ (project.children.size(), 3);

    auto* rackDevice = dynamic_cast<XVarnelDSPDevice*> (project.children[0]);
    auto* ampDevice = dynamic_cast<XVarnelBaseDevice*> (project.children[1]);
    auto* deskDevice = dynamic_cast<XDanteDevice*> (project.children[2]);
    ASSERT_NE (rackDevice, nullptr);
    ASSERT_NE (ampDevice, nullptr);
    ASSERT_NE (deskDevice, nullptr);

    // One row from x = 100, without gaps for the units skipped.
    EXPECT_EQ (juce::Point<int> (rackDevice->x, rackDevice->y), juce::Point<int> (100, 50));
    EXPECT_EQ (ampDevice->x, 250);
    EXPECT_EQ (deskDevice->x, 400);
    EXPECT_EQ (juce::Point<int> (deskDevice->width, deskDevice->height), juce::Point<int> (250, 120));

    EXPECT_EQ (rackDevice->name, "Rack");
    EXPECT_EQ (ampDevice->name, "Amp");
    EXPECT_EQ (deskDevice->name, "Desk");
    EXPECT_EQ (rackDevice->mappedDeviceID, 0xB1);
    EXPECT_EQ (ampDevice->mappedDeviceID, 0xB2);
    EXPECT_EQ (deskDevice->mappedDeviceID, 0xB3);
    EXPECT_EQ (deskDevice->mappedUnit, desk);

    // The Dante device is one of the library's: it offers its mapping and control items.
    EXPECT_NE (deskDevice->XgetCardBasedDefinition(), nullptr);
    EXPECT_TRUE (deskDevice->XisSupportConfigMapping());
    EXPECT_TRUE (deskDevice->XisSupportControlMapping());

    EXPECT_EQ (rackDevice->slotCardNames[0], "CARD_ANALOG_IN_4");
    EXPECT_TRUE (rackDevice->slotCardNames[2].isEmpty());
    EXPECT_EQ (rackDevice->slotCards[2], nullptr);
    EXPECT_EQ (rackDevice->slotCardNames[3], "CARD_ANALOG_IN_4");
    auto* schematic = XDeviceSchematics::XgetFirstSchematic (rackDevice->children);
    ASSERT_NE (schematic, nullptr);
    EXPECT_EQ (schematic->samplingRate, 1);

    ASSERT_GE (deskDevice->inputPoints.size(), 2);
    ASSERT_GE (deskDevice->outputPoints.size(), 3);
    EXPECT_EQ (deskDevice->inputPoints[0]->label, "Mic 1");
    EXPECT_TRUE (deskDevice->inputPoints[1]->label.isEmpty());
    EXPECT_EQ (deskDevice->outputPoints[0]->label, "tx1");
    EXPECT_EQ (deskDevice->outputPoints[1]->label, "Lead");

    const auto overLimit = XLiteral::XgetLiteral (12) + "Rack" + XLiteral::XgetLiteral (415) + XLiteral::XgetLiteral (412) + "4"
                         + XLiteral::XgetLiteral (414);
    ASSERT_FALSE (started.boxes.requests.empty());
    EXPECT_EQ (started.boxes.requests[0].message, overLimit);

    // With a project open, the request is refused with a warning and nothing changes.
    started.boxes.requests.clear();
    controller.XcreateNewProjectHandler (ids);
    ASSERT_EQ (started.boxes.requests.size(), 1u);
    EXPECT_EQ (started.boxes.requests[0].message, XLiteral::XgetLiteral (111));
    EXPECT_EQ (controller.projectContainer.get(), &project);
    EXPECT_EQ (project.children.size(), 3);

    started.boxes.answer (2); // closing: do not save
    ASSERT_TRUE (controller.xcloseProject());
}

namespace
{
    /** A right-click on the block's name band and the path through its menu. */
    bool chooseFromBlockMenu (XDeviceGUIComponent& block, const juce::StringArray& path)
    {
        juce::String failure;

        if (AppFixtures::chooseFromPopupMenu (block, { block.getWidth() / 2, 20 }, path, failure))
            return true;

        ADD_FAILURE() << failure;
        return false;
    }

    /** A Varnel DSP unit of the generic model under the manager, and a project made from it
        (its device mapped to the unit); the block of that device on the project canvas. */
    XDeviceGUIComponent* projectFromVarnelUnit (StartedApplication& started, juce::OwnedArray<XDeviceProxy>& proxies, juce::uint64 id)
    {
        auto* proxy = new DeviceFixtures::RecordingProxy<XVarnelDSPDeviceProxy> (id, "Rack");
        proxies.add (proxy);
        proxy->XgetDeviceIDObject()->deviceModelName = "GENERIC_VARNEL_DSP";
        auto* unit = new XVarnelDSPPhysicalDevice (proxy);
        unit->XobjectInitialize();
        XPhysicalDeviceManagerTestAccess::XadoptUnit (id, unit);

        juce::Array<juce::int64> ids { (juce::int64) id };
        started.controller().XcreateNewProjectHandler (ids);
        drainMessageQueue();
        auto& controller = started.controller();

        if (controller.projectContainer == nullptr || controller.projectEditorPanel == nullptr || controller.projectContainer->children.isEmpty())
            return nullptr;

        auto* device = controller.projectContainer->children[0];
        auto* editor = controller.projectEditorPanel->XgetEditor();
        auto* block = editor != nullptr ? dynamic_cast<XDeviceGUIComponent*> (editor->XgetChildComponent (device->componentID)) : nullptr;

        if (block == nullptr || ! pumpUntil ([block] { return block->isShowing(); }))
            return nullptr;

        return block;
    }

    /** Puts a device into the open project at a place; its block of the kind on the canvas once
        shown, or null. */
    template <typename Block, typename Device>
    Block* addWithBlock (Zudazev& controller, std::unique_ptr<Device> device, juce::Point<int> at)
    {
        if (device == nullptr)
            return nullptr;

        device->x = at.x;
        device->y = at.y;
        auto* model = device.get();

        if (! controller.projectContainer->XaddChild (device.release()))
            return nullptr;

        auto* editor = controller.projectEditorPanel->XgetEditor();
        Block* block = nullptr;
        const bool shown = pumpUntil ([&]
        {
            block = dynamic_cast<Block*> (editor->XgetChildComponent (model->componentID));
            return block != nullptr && block->isShowing();
        });
        return shown ? block : nullptr;
    }
}

TEST (ZudazevPanelsGui, AProjectDeviceIsUnmappedAndMappedFromItsBlocksMenu)
{
    juce::OwnedArray<XDeviceProxy> proxies;
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startOffline (started));
    auto* block = projectFromVarnelUnit (started, proxies, 0xB1);
    ASSERT_NE (block, nullptr);
    auto* device = dynamic_cast<XVarnelDSPDevice*> (block->XgetModel());
    ASSERT_NE (device, nullptr);
    ASSERT_EQ (device->mappedDeviceID, 0xB1);

    const auto choose = [block] (const juce::StringArray& path) { return chooseFromBlockMenu (*block, path); };

    // The ticked unit of "Map Physical Device ..." unmaps the device; choosing it again maps it.
    const auto unitItem = XDeviceGUIComponent::XgetUnitText (XPhysicalDeviceManager::XgetInstance()->XgetDevice (0xB1));
    ASSERT_TRUE (unitItem.startsWith ("Rack <"));
    ASSERT_TRUE (choose ({ "Map Physical Device ...", unitItem }));
    ASSERT_TRUE (pumpUntil ([&] { return device->mappedDeviceID == 0; }));
    ASSERT_TRUE (choose ({ "Map Physical Device ...", unitItem }));
    ASSERT_TRUE (pumpUntil ([&] { return device->mappedDeviceID == 0xB1; }));

    started.boxes.answer (2); // closing: do not save
    ASSERT_TRUE (started.controller().xcloseProject());
}

TEST (ZudazevPanelsGui, TwoQuickRightClicksOnABlockShowItsMenuAndOnlyALeftDoubleClickOpensItsEditor)
{
    juce::OwnedArray<XDeviceProxy> proxies;
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startOffline (started));
    auto* block = projectFromVarnelUnit (started, proxies, 0xB4);
    ASSERT_NE (block, nullptr);
    started.window().toFront (true);
    ASSERT_TRUE (settleWindowFocus (started.window()));

    auto& panel = *started.controller().projectEditorPanel;
    const auto key = XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, block->XgetModel()->componentID);
    const juce::Point<int> at { block->getWidth() / 2, 20 };
    Mouse mouse;

    // The user right-clicks, closes the menu with Escape and right-clicks again at once: the
    // second click's menu shows, and nothing opens over it.
    const auto escape = []
    {
        if (auto* item = AppFixtures::findMenuItem ("Map Physical Device ..."))
            item->getParentComponent()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    };
    mouse.doubleClick (*block, at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), [&]
    {
        ASSERT_TRUE (pumpUntil (AppFixtures::isMenuShowing));
        escape();
        ASSERT_TRUE (pumpUntil ([] { return ! AppFixtures::isMenuShowing(); }));
    });
    EXPECT_TRUE (pumpUntil (AppFixtures::isMenuShowing));
    EXPECT_FALSE (panel.childEditorPanels.contains (key));
    escape();
    ASSERT_TRUE (pumpUntil ([] { return ! AppFixtures::isMenuShowing(); }));

    // A left double click opens the device's editor.
    mouse.doubleClick (*block, at);
    EXPECT_TRUE (pumpUntil ([&] { return panel.childEditorPanels.contains (key); }));

    started.boxes.answer (2); // closing: do not save
    ASSERT_TRUE (started.controller().xcloseProject());
}

TEST (ZudazevPanelsGui, AVarnelDSPBlocksControllerButtonOpensTheProjectController)
{
    juce::OwnedArray<XDeviceProxy> proxies;
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto* block = dynamic_cast<XVarnelDSPDeviceGUIComponent*> (projectFromVarnelUnit (started, proxies, 0xB2));
    ASSERT_NE (block, nullptr);
    auto* device = dynamic_cast<XVarnelDSPDevice*> (block->XgetModel());

    // The controller option switched on shows the button; a click opens the control-logic editor.
    device->controllerOption = true;
    block->XobtainDataFromModel();
    ASSERT_TRUE (pumpUntil ([&] { return block->controllerButton.isShowing(); }));
    Mouse mouse;
    mouse.click (block->controllerButton);

    auto& panel = *started.controller().projectEditorPanel;
    const auto key = XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, XBaseEditor::C_controlSchematicComponentID);
    ASSERT_TRUE (pumpUntil ([&] { return panel.childEditorPanels.contains (key) && panel.childEditorPanels[key]->isShowing(); }));

    started.boxes.answer (2);
    ASSERT_TRUE (started.controller().xcloseProject());
}

TEST (ZudazevPanelsGui, ADanteDeviceIsMappedAndGivenItsControlAddressFromItsBlocksMenu)
{
    // Declared first: the unit the manager deletes at the program's end still uses it.
    DeviceFixtures::IdentityProxy proxy (0xC7, "Stage box");
    proxy.XsetProxyOnlineStatus (true);
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithProject (started));
    auto& controller = started.controller();

    auto* unit = new DeviceFixtures::RecordingDanteUnit<> (&proxy);
    unit->XobjectInitialize();
    unit->report (2, 2);
    XPhysicalDeviceManagerTestAccess::XadoptUnit (0xC7, unit);

    // A Dante device of the definition with a control address, here also mappable.
    auto* definition = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (900001));
    ASSERT_NE (definition, nullptr);
    definition->CONF_MAP = true;
    auto device = XObjectFactory::XcreateOwned<XDanteDevice> (900001, controller.projectContainer.get());
    ASSERT_NE (device, nullptr);
    device->XsetNumOfDanteInputOutput (0, 2, 2);
    auto* dante = device.get();
    auto* block = addWithBlock<XDanteDeviceGUIComponent> (controller, std::move (device), { 100, 100 });
    ASSERT_NE (block, nullptr);

    const auto choose = [block] (const juce::StringArray& path) { return chooseFromBlockMenu (*block, path); };

    ASSERT_TRUE (choose ({ "Map Physical Device ...", "Dante Device Mapping", XDeviceGUIComponent::XgetUnitText (unit) }));
    ASSERT_TRUE (pumpUntil ([&] { return dante->mappedDeviceID == 0xC7; }));

    // The user types an address into the dialog and presses Ok.
    struct TypingUser : XMessageBoxResponder
    {
        int XrespondToBox (const XMessageBoxRequest& request, juce::String&) override
        {
            asked.add (request.title);
            XZidadidDeviceIPMappingDialog::C_genericScreen->ipAddressText = "10.0.0.5";
            return XZidadidDeviceIPMappingDialog::C_ok;
        }

        juce::StringArray asked;
    } user;

    auto* previous = XMessageBox::XsetResponder (&user);
    const bool chosen = choose ({ "Map Physical Device ...", "Universal Control IP setting", "Setup IP Address ..." });
    const bool set = pumpUntil ([&] { return dante->controlDeviceIP == "10.0.0.5"; });
    XMessageBox::XsetResponder (previous);
    ASSERT_TRUE (chosen);
    EXPECT_TRUE (set);
    EXPECT_EQ (user.asked, juce::StringArray ({ "Device Control IP Setup" }));
    EXPECT_TRUE (controller.projectContainer->modified);

    started.boxes.answer (2); // closing: do not save
    ASSERT_TRUE (controller.xcloseProject());
}

TEST (ZudazevPanelsGui, AControlDevicesDesignIsTiedToADSPDeviceAndASuperUserExportsItsUniversalPanelFromItsBlocksMenu)
{
    // Declared first: the unit the manager deletes at the program's end still uses it.
    juce::OwnedArray<XDeviceProxy> proxies;
    StartedApplication started ("DISPLAY_STARTUP=\"FALSE\" SUPER_USER=\"TRUE\"");
    ASSERT_NO_FATAL_FAILURE (startOffline (started));
    ASSERT_TRUE (XSystemSetting::C_Singleton.superUser);
    auto* rackBlock = projectFromVarnelUnit (started, proxies, 0xB5);
    ASSERT_NE (rackBlock, nullptr);
    auto& controller = started.controller();
    auto* rack = dynamic_cast<XVarnelDSPDevice*> (rackBlock->XgetModel());
    ASSERT_NE (rack, nullptr);

    // A control device whose definition allows mapping, right of the DSP device.
    auto* definition = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (701012));
    ASSERT_NE (definition, nullptr);
    definition->CONF_MAP = true;
    auto device = XObjectFactory::XcreateOwned<XVarnelControlDevice> (701012, controller.projectContainer.get());
    ASSERT_NE (device, nullptr);
    device->XsetName ("Lobby touch");
    auto* touch = device.get();
    auto* block = addWithBlock<XVarnelControlDeviceGUIComponent> (controller, std::move (device), rackBlock->getBounds().getTopRight() + juce::Point<int> (40, 0));
    ASSERT_NE (block, nullptr);

    // No unit of the control device's models: the DSP devices' submenu stands alone; choosing
    // the DSP device ties the design to it, choosing it again (now ticked) unties it.
    const auto choose = [block] (const juce::StringArray& path) { return chooseFromBlockMenu (*block, path); };
    const juce::String associate ("Associate ZYBTouch design with DSP Devices ...");
    const auto rackItem = rack->name + " (" + rack->XgetDeviceDefinition()->name + ")";
    ASSERT_TRUE (choose ({ associate, rackItem }));
    ASSERT_TRUE (pumpUntil ([&] { return rack->XgetAssociatedControlDeviceList().contains (touch); }));
    ASSERT_TRUE (choose ({ associate, rackItem }));
    ASSERT_TRUE (pumpUntil ([&] { return ! rack->XgetAssociatedControlDeviceList().contains (touch); }));

    // The export writes where the user chose; an independent reader reads the design back.
    const auto file = started.work.child ("panels").getChildFile ("lobby.xml");
    file.getParentDirectory().createDirectory();
    const auto asked = started.boxes.requests.size();
    started.boxes.answer (1, file.getFullPathName());
    ASSERT_TRUE (choose ({ "Export Universal Control Panel" }));
    ASSERT_TRUE (pumpUntil ([&] { return started.boxes.requests.size() >= asked + 2; }));
    EXPECT_EQ (started.boxes.requests[asked].kind, XMessageBoxRequest::Kind::saveFile);
    EXPECT_EQ (started.boxes.requests.back().message, "Successfully saved device design to file");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (xmllintAccepts (file));
    EXPECT_EQ (xmllintXPath (file, "string(/QUELTO/QUELTO_HEADER/@XML_TYPE)").trim(), "3") << "a control design";

    started.boxes.answer (2); // closing: do not save
    ASSERT_TRUE (controller.xcloseProject());
}

TEST (ZudazevPanelsGui, AWallControllersLogoIsChosenAndClearedInThePropertySheet)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithProject (started));
    auto& controller = started.controller();

    auto device = XObjectFactory::XcreateOwned<XZorumDevice> (701021, controller.projectContainer.get());
    ASSERT_NE (device, nullptr);
    auto* wall = device.get();
    auto* block = addWithBlock<XZorumDeviceGUIComponent> (controller, std::move (device), { 100, 100 });
    ASSERT_NE (block, nullptr);

    // A black square, as the user's picture file.
    const auto logo = started.work.child ("logo.png");
    {
        juce::Image square (juce::Image::RGB, 20, 20, true);
        square.clear (square.getBounds(), juce::Colours::black);
        juce::FileOutputStream out (logo);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (square, out));
    }

    // A click chooses the block; the sheet shows its logo's name with the chooser buttons.
    Mouse mouse;
    mouse.click (*block, { block->getWidth() / 2, 20 });
    auto* sheet = controller.objectPropertyPanel->propertyDisplay;
    ASSERT_NE (sheet, nullptr);
    XFileSelectionBox* box = nullptr;
    ASSERT_TRUE (pumpUntil ([&]
    {
        box = dynamic_cast<XFileSelectionBox*> (sheet->XgetWidget (XZorumDeviceGUIComponent::C_logoFileProperty));
        return box != nullptr && sheet->propertyShown[XZorumDeviceGUIComponent::C_logoFileProperty] && box->selectButton.isShowing();
    }));
    EXPECT_EQ (box->currentPath, "defaultLogo.png");

    started.boxes.answer (1, logo.getFullPathName());
    mouse.click (box->selectButton);
    ASSERT_TRUE (pumpUntil ([&] { return wall->logoName == "logo.png"; })) << "the picked file's name, without its folder";
    ASSERT_EQ (wall->logoBitmap.getSize(), 1568u);
    EXPECT_EQ (static_cast<const juce::uint8*> (wall->logoBitmap.getData())[46 * 14 + 6], 0xFF); // row 46, columns 48-55
    EXPECT_TRUE (controller.projectContainer->modified);

    mouse.click (box->clearButton);
    ASSERT_TRUE (pumpUntil ([&] { return wall->logoName == "defaultLogo.png"; }));

    started.boxes.answer (2); // closing: do not save
    ASSERT_TRUE (controller.xcloseProject());
}
