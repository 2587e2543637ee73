#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "gui/views/XVarnelDSPDeviceGUIComponent.h"
#include "support/TestProcess.h"

using namespace ProjectWindowFixtures;

// Preset values saved from the project's views and the highlight that follows them; the
// selection of the project's windows.

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevPresetHighlightGui);

TEST (ZudazevPresetHighlightGui, PresetValuesSavedFromADeviceBlockAndAModuleBoxAreHighlightedWhileTheyAreTheCurrentPreset)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto& controller = started.controller();
    auto& projectPanel = *controller.projectEditorPanel;
    auto* project = controller.projectContainer.get();
    auto* presets = project->XgetPresetContainer();
    ASSERT_TRUE (presets->XaddProjectPresetData (2, "Speech", false));
    presets->lastOfflinePreset = 2;
    presets->XnotifyPresetModified();

    auto* device = placeOnProject<XVarnelDSPDevice> (*project, varnelDSPID, "Rack");
    ASSERT_NE (device, nullptr);
    auto* module = addLevel (*device);
    ASSERT_NE (module, nullptr);

    // The device block's menu copies the design's values into the current preset: marked.
    auto* block = shownViewOf (*projectPanel.editor, device);
    ASSERT_NE (block, nullptr);

    // The first DSP device of the project runs its scheduler and controller: the block grows
    // their buttons on its next refresh, and a free point is one that they leave free.
    auto* dspBlock = dynamic_cast<XVarnelDSPDeviceGUIComponent*> (block);
    ASSERT_NE (dspBlock, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return dspBlock->schedulerButton.isVisible() && dspBlock->controllerButton.isVisible(); }));
    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromPopupMenu (*block, freePointOf (*block), { "Copy Device Values to Preset ...", "(3) - Speech" }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return module->XgetPreset (2) != nullptr; }));
    ASSERT_TRUE (pumpUntil ([&] { return block->presetHighlight; }));

    // Removed from the current preset through the block: the mark goes.
    ASSERT_TRUE (AppFixtures::chooseFromPopupMenu (*block, freePointOf (*block), { "Remove from Current Preset" }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return module->XgetPreset (2) == nullptr; }));
    ASSERT_TRUE (pumpUntil ([&] { return ! block->presetHighlight; }));

    // In the device's schematic the module box saves its values to the current preset: marked.
    Mouse mouse;
    auto* schematicPanel = openByDoubleClick (mouse, projectPanel, *device);
    ASSERT_NE (schematicPanel, nullptr);
    auto* box = shownViewOf (*schematicPanel->editor, module);
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (AppFixtures::chooseFromPopupMenu (*box, freePointOf (*box), { "Save Module Values to Preset ...", "(3) - Speech" }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return module->XgetPreset (2) != nullptr; }));
    ASSERT_TRUE (pumpUntil ([&] { return box->presetHighlight && block->presetHighlight; }));
}

TEST (ZudazevPresetHighlightGui, AClickIntoAWindowOfTheProjectSelectsThatWindowAndNoOther)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto& controller = started.controller();
    auto& panel = *controller.projectEditorPanel;
    auto* project = controller.projectContainer.get();

    panel.XeditContainerRequest (XBaseEditor::C_schedulerComponentID, QUELTO_CONTAINER_COMPONENT_SELF, project->XgetScheduler(), 0);
    panel.XeditContainerRequest (XBaseEditor::C_controlSchematicComponentID, QUELTO_CONTAINER_COMPONENT_SELF, project->XgetControlSchematic(), 1);
    auto* scheduler = panel.childEditorPanels[XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, XBaseEditor::C_schedulerComponentID)];
    auto* logic = panel.childEditorPanels[XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, XBaseEditor::C_controlSchematicComponentID)];
    ASSERT_NE (scheduler, nullptr);
    ASSERT_NE (logic, nullptr);

    // The two windows side by side, so that each can be clicked.
    scheduler->setBounds (10, 40, 300, 300);
    logic->setBounds (330, 40, 300, 300);
    ASSERT_TRUE (pumpUntil ([&] { return scheduler->editor->isShowing() && logic->editor->isShowing(); }));

    Mouse mouse;
    mouse.click (*logic, { 150, 260 });
    ASSERT_TRUE (pumpUntil ([&] { return logic->selected; }));
    EXPECT_FALSE (scheduler->selected);
    EXPECT_FALSE (panel.selected);

    mouse.click (*scheduler, { 150, 260 });
    ASSERT_TRUE (pumpUntil ([&] { return scheduler->selected; }));
    EXPECT_FALSE (logic->selected);
}
