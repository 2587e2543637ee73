#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/panels/XViewPanels.h"
#include "model/devices/DeviceFixtures.h"
#include "model/core/XEditingAttributes.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectSchedules.h"
#include "support/TestProcess.h"

using AppFixtures::Mouse;
using AppFixtures::StartedApplication;

namespace
{
    juce::File writeProject (const juce::File& file)
    {
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n"
                              "  <QUELTO_HEADER XML_TYPE=\"4\" XML_ZIDADID_APP=\"VarnelZidadid\" XML_APP_VERSION=\""
                              + juce::String (XSystemSetting::C_programVersion) + "\" XML_OEM_ID=\"1\"></QUELTO_HEADER>\n"
                              "  <PROJECT DEF_ID=\"130001\" NAME=\"hall\" PROJECT_ID=\"fixture-id\"/>\n</QUELTO>\n");
        return file;
    }

    void startWithProject (StartedApplication& started)
    {
        started.boxes.answer (1);
        started.start (writeProject (started.work.child ("hall.pjxml")).getFullPathName());
        ASSERT_TRUE (started.waitForStartup());
        ASSERT_NE (started.controller().projectEditorPanel, nullptr);
    }

    /** Presses on a point of a component, drags by steps to another point of it, releases. */
    void drag (Mouse& mouse, juce::Component& target, juce::Point<int> from, juce::Point<int> to)
    {
        auto* top = target.getTopLevelComponent();
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        const auto start = top->getLocalPoint (&target, from).toFloat();
        const auto end = top->getLocalPoint (&target, to).toFloat();
        mouse.send (top, start, {});
        mouse.send (top, start, left);

        for (int step = 1; step <= 5; ++step)
        {
            mouse.send (top, start + (end - start) * (float) step / 5.0f, left);
            drainMessageQueue();
        }

        mouse.send (top, end, {});
        drainMessageQueue();
    }

    struct ProjectRequests : XNetworkViewPanelListener
    {
        void XcreateNewProjectHandler (juce::Array<juce::int64>& deviceIDs) override { requests.add (deviceIDs); }
        juce::Array<juce::Array<juce::int64>> requests;
    };
}

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevPanelsGui);

TEST (ZudazevPanelsGui, TheProjectWindowsCloseButtonClosesTheProject)
{
    StartedApplication started;
    startWithProject (started);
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
    startWithProject (started);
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
    started.boxes.answer (1); // offline work
    started.start();
    ASSERT_TRUE (started.waitForStartup());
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
        XPhysicalDeviceManager::XgetInstance()->XaddPhysicalDevice ((juce::uint64) id, unit);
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

    // A click on the free background ends the selection.
    mouse.click (display, { display.getWidth() - 40, display.getHeight() - 40 });
    ASSERT_TRUE (pumpUntil ([&] { return ! panel.createButton.isEnabled(); }));
    EXPECT_TRUE (display.selection.isEmpty());

    // The offline unit's popup offers its removal; no proxy manager holds it, so the user is warned.
    const auto asked = started.boxes.requests.size();
    mouse.clickWith (*tiles[2], { 60, 20 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromOpenMenu ({ "Remove Device From Darevivo" }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return started.boxes.requests.size() > asked; }));
    EXPECT_EQ (started.boxes.requests.back().message, "Error removing device : " + tiles[2]->XgetComponentName());
    EXPECT_EQ (display.XgetTiles().size(), 3);

    panel.XremoveListener (&projects);
}

TEST (ZudazevPanelsGui, TheSidePanelsCollapseExpandAndWidenWithTheMouseAndTheProjectWindowFollows)
{
    StartedApplication started;
    startWithProject (started);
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
