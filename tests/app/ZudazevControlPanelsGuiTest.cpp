/*
 * Runs the real program and works its project window with the mouse, checking how the windows
 * nested in it open, hide, tile, switch pages and share the palette and property sheet. Each test
 * starts the program, gets a project from a fixture, then alternates one input with a pumpUntil on
 * the state that input should lead to, since the effects arrive through the message loop. Nested
 * windows are found in maps of their parent: editors in childEditorPanels, parameter panels in
 * childControlPanels under the module's componentID. ASSERT guards what later lines depend on,
 * often a pointer about to be used; EXPECT lets the test run on.
 */
#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/editors/XControlDisplay.h"
#include "gui/panels/XControlPanel.h"
#include "gui/editors/XSchedulerEditor.h"
#include "gui/panels/XSiteManagerEditorPanel.h"
#include "gui/panels/XViewPanels.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/sheet/XObjectPropertyDisplay.h"
#include "gui/views/XVarnelDSPDeviceGUIComponent.h"
#include "dialogs/XAsyncCANPanelConfigDialog.h"
#include "support/TestMessageBoxes.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectSchedules.h"
#include "services/XLabelText.h"
#include "support/TestProcess.h"

using namespace ProjectWindowFixtures;

namespace
{
    constexpr QueltoObjectID siteManagerID = 700070;
}

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevControlPanelsGui);

// The panel is hidden on close, not destroyed, and this test relies on it: the pointers to the
// panel and to the module's box are both used again after the close.
TEST (ZudazevControlPanelsGui, AModulesParameterPanelOpensFromItsBoxInTheDevicesSchematicAndClosesWithItsButton)
{
    StartedApplication started;
    // A fatal assertion inside a helper only returns from that helper. The macro ends the test as
    // well, so the dereferences of the controller's panel and project below are not reached after
    // a failed start.
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto& controller = started.controller();
    auto& projectPanel = *controller.projectEditorPanel;
    auto* project = controller.projectContainer.get();

    // A DSP device on the project's drawing, with a level module in its schematic.
    auto* device = placeOnProject<XVarnelDSPDevice> (*project, varnelDSPID, "Rack");
    ASSERT_NE (device, nullptr);

    auto* module = addLevel (*device);
    ASSERT_NE (module, nullptr);

    // A double click on the device's block opens its schematic in a window of the project.
    Mouse mouse;
    auto* opened = openByDoubleClick (mouse, projectPanel, *device);
    ASSERT_NE (opened, nullptr);
    auto& schematicPanel = *opened;
    ASSERT_NE (schematicPanel.editor, nullptr);

    // A double click on the module's box opens its parameter panel inside that window.
    XGUISizableComponent* box = nullptr;
    // The view is looked up anew on each poll, as it may not exist yet when the window opens. The
    // null test has to come before isShowing, and box keeps the view found by the last poll.
    ASSERT_TRUE (pumpUntil ([&] { return (box = viewOf (*schematicPanel.editor, module)) != nullptr && box->isShowing(); }));
    doubleClick (mouse, *box);
    // Asks contains before reading the entry: a juce::HashMap gives a default value for a missing
    // key, here a null pointer, which the wait on isShowing would dereference.
    ASSERT_TRUE (pumpUntil ([&] { return schematicPanel.childControlPanels.contains (module->componentID); }));
    auto* controls = schematicPanel.childControlPanels[module->componentID];
    ASSERT_TRUE (pumpUntil ([&] { return controls->isShowing(); }));
    EXPECT_EQ (controls->XgetPanelName(), module->name);
    ASSERT_NE (controls->display, nullptr);
    EXPECT_GT (controls->display->children.size(), 0);
    EXPECT_EQ (schematicPanel.openChildCount, 1);
    ASSERT_NE (module->editingAttributes, nullptr);

    // Its close button hides it; the next double click shows the same panel again.
    auto* bar = controls->XgetTitleBar();
    ASSERT_NE (bar->buttons[QUELTO_TITLE_BUTTON_CLOSE], nullptr);
    mouse.click (*bar->buttons[QUELTO_TITLE_BUTTON_CLOSE]);
    ASSERT_TRUE (pumpUntil ([&] { return controls->hidden; }));
    // Read without a wait, so the count has to be down by the time the hidden flag is seen. It
    // goes from 1 to 0 while the map keeps its entry.
    EXPECT_EQ (schematicPanel.openChildCount, 0);
    doubleClick (mouse, *box);
    ASSERT_TRUE (pumpUntil ([&] { return controls->isShowing(); }));
    // Compares addresses: a newly built panel with the same content would fail here.
    EXPECT_EQ (schematicPanel.childControlPanels[module->componentID], controls);
}

// The palette and the sheet serve whichever editor was last worked in. The test moves both to the
// schematic first, so that their return to the project is a real change.
TEST (ZudazevControlPanelsGui, ClosingADevicesSchematicWindowGivesThePaletteAndSheetBackToTheProject)
{
    StartedApplication started;
    XVarnelDSPDevice* device = nullptr;
    ASSERT_NO_FATAL_FAILURE (startWithRack (started, device));
    auto& controller = started.controller();
    auto& projectPanel = *controller.projectEditorPanel;
    auto* sheet = XObjectPropertyPanel::XgetInstance()->propertyDisplay;
    ASSERT_NE (sheet, nullptr);

    // The schematic's window opened and clicked in: the palette lists DSP modules for it.
    Mouse mouse;
    auto* opened = openByDoubleClick (mouse, projectPanel, *device);
    ASSERT_NE (opened, nullptr);
    ASSERT_NE (opened->editor, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return opened->editor->isShowing(); }));
    // The point lies 20 pixels in from the bottom right corner, for example (780, 580) in an
    // editor of 800 by 600. The wait above comes first because the editor's size is read here.
    mouse.click (*opened->editor, { opened->editor->getWidth() - 20, opened->editor->getHeight() - 20 });
    // Both conditions stand in one wait, so it does not matter whether the palette or the sheet
    // changes first.
    ASSERT_TRUE (pumpUntil ([&] { return paletteKind() == QUELTO_TREE_DSP && sheet->sourceEditor == opened->editor; }));

    // Its close button: the project's devices and the project's rows come back.
    auto* bar = opened->XgetTitleBar();
    ASSERT_NE (bar->buttons[QUELTO_TITLE_BUTTON_CLOSE], nullptr);
    mouse.click (*bar->buttons[QUELTO_TITLE_BUTTON_CLOSE]);
    ASSERT_TRUE (pumpUntil ([&] { return opened->hidden; }));
    EXPECT_TRUE (pumpUntil ([&] { return paletteKind() == QUELTO_TREE_SYSTEM; }));
    EXPECT_EQ (sheet->sourceEditor, projectPanel.editor);

    // A device dropped from the palette at once lands on the project.
    const auto before = controller.projectContainer->children.size();
    // The leaf is passed as a function, so it can be looked up in the tree the palette holds at
    // the time of the drag. The second function tells when the drop has landed: one more child on
    // the project than before.
    ASSERT_TRUE (dragFromPalette ([] { return paletteLeafOf (varnelDSPID); }, *projectPanel.editor, { 600, 80 },
                                  [&] { return controller.projectContainer->children.size() == before + 1; }));
}

TEST (ZudazevControlPanelsGui, ANewPanelOfTheCANBusControllerShowsEachKeyOfItsTemplateOnce)
{
    // Declared first and therefore destroyed last: the dialog answerer further down is given
    // started.boxes and has to go before it.
    StartedApplication started;
    XVarnelDSPDevice* device = nullptr;
    ASSERT_NO_FATAL_FAILURE (startWithRack (started, device));
    auto& controller = started.controller();
    auto& projectPanel = *controller.projectEditorPanel;
    ASSERT_NE (device->canController, nullptr);

    // The block's "CAN Bus Controller" button opens the device's CAN panels in a window.
    auto* block = dynamic_cast<XVarnelDSPDeviceGUIComponent*> (shownViewOf (*projectPanel.editor, device));
    ASSERT_NE (block, nullptr);
    // The buttons stacked: the CAN bus button above the scheduler's and the controller's.
    ASSERT_TRUE (pumpUntil ([&] { return block->canButton.isShowing() && block->schedulerButton.isShowing()
                                         && block->canButton.getBottom() <= block->schedulerButton.getY(); }));
    Mouse mouse;
    mouse.click (block->canButton);
    // Must be built from the same two parts the program files the window under, or the wait below
    // runs out.
    const auto key = XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_HELD, device->componentID);
    ASSERT_TRUE (pumpUntil ([&] { return projectPanel.childEditorPanels.contains (key) && projectPanel.childEditorPanels[key]->isShowing(); }));
    auto* canPanel = dynamic_cast<XMultiPageEditorPanel*> (projectPanel.childEditorPanels[key]);
    ASSERT_NE (canPanel, nullptr);

    // "New Panel", and Ok in its dialog as it comes (the first kind of panel, bus 0).
    DialogAnswerer newPanel (started.boxes,
                             [] { return XAsyncCANPanelConfigDialog::C_Singleton != nullptr ? XAsyncCANPanelConfigDialog::C_Singleton->XgetDialogComponent() : nullptr; },
                             [] { return XAsyncCANPanelConfigDialog::C_confirmed; });
    // The answerer has to be in place before this click brings up the dialog. Its first function
    // gives null as long as no dialog exists.
    mouse.click (canPanel->pageList.addButton);
    ASSERT_TRUE (pumpUntil ([&] { return canPanel->pageEditors.size() == 1; }));
    // The page's editor counts as soon as it is in the list, while messages may still be queued.
    // Handling them first means that views added late are counted too.
    drainMessageQueue();
    EXPECT_EQ (newPanel.answered, 1);

    // Each key and picture of the template has one view on the page, none two stacked.
    ASSERT_EQ (device->canController->children.size(), 1);
    auto* page = dynamic_cast<XBaseContainer*> (device->canController->children[0]);
    auto* pageEditor = dynamic_cast<XBaseEditor*> (canPanel->pageEditors[0]);
    ASSERT_NE (page, nullptr);
    ASSERT_NE (pageEditor, nullptr);
    // With an empty page the loop below would check nothing and pass.
    ASSERT_FALSE (page->children.isEmpty());

    for (auto* element : page->children)
    {
        int views = 0;

        // Does not stop at the first match, since a second view of the same element is what the
        // test looks for: two stacked views give 2 and fail.
        for (auto* child : pageEditor->children)
            if (auto* view = dynamic_cast<XGUIComponent*> (child); view != nullptr && view->model == element)
                ++views;

        EXPECT_EQ (views, 1) << "element " << element->componentID;
    }

    // The loop finds elements with no view or several; this finds children that show no element.
    // Ten elements with one view each and an eleventh child would pass the loop and fail here.
    EXPECT_EQ (pageEditor->children.size(), page->children.size());
}

TEST (ZudazevControlPanelsGui, TheProjectWindowTilesAndResumesItsWindowsFromItsTitleBar)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto& controller = started.controller();
    auto& panel = *controller.projectEditorPanel;
    auto* project = controller.projectContainer.get();
    auto* bar = panel.XgetProjectTitleBar();

    panel.XeditContainerRequest (XBaseEditor::C_schedulerComponentID, QUELTO_CONTAINER_COMPONENT_SELF, project->XgetScheduler(), 0);
    panel.XeditContainerRequest (XBaseEditor::C_controlSchematicComponentID, QUELTO_CONTAINER_COMPONENT_SELF, project->XgetControlSchematic(), 1);
    // Checked without a wait: both requests must have opened their windows by the time they
    // return.
    ASSERT_EQ (panel.openChildCount, 2);
    ASSERT_TRUE (pumpUntil ([&] { return bar->tileButton != nullptr && bar->tileButton->isShowing(); }));

    Mouse mouse;
    mouse.click (*bar->tileButton);
    ASSERT_TRUE (pumpUntil ([&] { return panel.tileMode; }));

    juce::Array<XBaseTitleBarPanel*> windows;

    // The windows are gathered in an array of their own, so the same ones can be checked again
    // after tiling ends.
    for (juce::HashMap<int, XEditorPanel*>::Iterator i (panel.childEditorPanels); i.next();)
        windows.add (i.getValue());

    ASSERT_EQ (windows.size(), 2);

    for (auto* window : windows)
    {
        EXPECT_TRUE (window->tiled);
        // Two windows share the width, in whole pixels: a panel 1204 wide gives 600 each, and so
        // does one 1205 wide, as the division drops the remainder.
        EXPECT_EQ (window->getWidth(), (panel.getWidth() - 4) / 2);
    }

    ASSERT_TRUE (pumpUntil ([&] { return bar->tileResumeButton->isShowing(); }));
    mouse.click (*bar->tileResumeButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! panel.tileMode; }));

    for (auto* window : windows)
        EXPECT_FALSE (window->tiled);

    EXPECT_TRUE (bar->tileButton->isShowing());
}

TEST (ZudazevControlPanelsGui, APresetPickedInTheProjectTitleBarIsRecalledOnTheDesign)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto& controller = started.controller();
    auto* presets = controller.projectContainer->XgetPresetContainer();
    // The preset's number counts from 0 while the picker's text counts from 1: preset 2 is listed
    // as "(3) - Speech" and comes back as 2 in lastOfflinePreset.
    ASSERT_TRUE (presets->XaddProjectPresetData (2, "Speech", false));
    presets->XnotifyPresetModified();

    auto* bar = controller.projectEditorPanel->XgetProjectTitleBar();
    // Waiting for the number of items keeps the menu from being opened before the new preset is in
    // it.
    ASSERT_TRUE (pumpUntil ([&] { return bar->presetPicker.isShowing() && bar->presetPicker.getNumItems() == 2; }));

    Mouse mouse;
    mouse.click (bar->presetPicker, false);   // the picker opens its menu on the press and wants the release at once
    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromOpenMenu ({ "(3) - Speech" }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return presets->lastOfflinePreset == 2; }));
    // The empty test must come first, as back() on an empty list is undefined. The message is
    // looked for in the latest box only.
    ASSERT_TRUE (pumpUntil ([&] { return ! started.boxes.requests.empty() && started.boxes.requests.back().message == "Successfully applied Preset to Design"; }));
    EXPECT_TRUE (controller.projectContainer->modified);
}

TEST (ZudazevControlPanelsGui, ASiteManagersWindowSwitchesBetweenItsPagesSchedulerAndControlsByItsTabs)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto& controller = started.controller();
    auto& projectPanel = *controller.projectEditorPanel;
    auto* project = controller.projectContainer.get();

    auto* site = placeOnProject<XPelorandSMDevice> (*project, siteManagerID, "Site");
    ASSERT_NE (site, nullptr);

    // A double click on its block opens its window on the web pages.
    Mouse mouse;
    auto* window = dynamic_cast<XSiteManagerEditorPanel*> (openByDoubleClick (mouse, projectPanel, *site));
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return window->tabBar->isShowing(); }));
    EXPECT_TRUE (window->pageList.isVisible());

    // A click on the scheduler's tab shows the scheduler; the pages' tab brings the pages back.
    auto& tabs = *window->tabBar->getTabbedButtonBar().getTabButton (1);
    // Despite its name, tabs is a single button, the one at index 1; selectedTab takes the index
    // of the tab clicked.
    mouse.click (tabs);
    ASSERT_TRUE (pumpUntil ([&] { return window->selectedTab == 1; }));
    // The window has one current editor, which the tabs exchange. The cast brings the scheduler's
    // pointer to the base type, so that both sides compare as the same kind of pointer.
    EXPECT_EQ (window->editor, static_cast<XBaseEditor*> (window->schedulerEditor.get()));
    EXPECT_FALSE (window->pageList.isVisible());
    mouse.click (*window->tabBar->getTabbedButtonBar().getTabButton (0));
    ASSERT_TRUE (pumpUntil ([&] { return window->selectedTab == 0; }));
    EXPECT_TRUE (window->pageList.isVisible());
}
