#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "gui/views/XVarnelDSPDeviceGUIComponent.h"
#include "support/TestProcess.h"

using namespace ProjectWindowFixtures;

// The windows of a component go with it, whatever takes it away: an undone placement, Delete or
// cut, an undone paste; and a window belongs to its component, not to the ID a newcomer takes.

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevRemovalWindowsGui);

namespace RemovalWindows
{
    constexpr QueltoObjectID muteModuleID = 6;   // "Mute___0"

    const juce::KeyPress undoKey ('z', juce::ModifierKeys::commandModifier, 0);

    /** A click on a shown point of a canvas that no window of its panel covers, after which the
        canvas holds the keyboard focus. */
    void clickFreePointOf (Mouse& mouse, XBaseEditor& canvas, XEditorPanel& panel)
    {
        ASSERT_NE (panel.scrollWindow, nullptr);
        const auto visible = panel.scrollWindow->getScreenBounds().getIntersection (canvas.getScreenBounds()).reduced (10);
        juce::Point<int> chosen;
        bool found = false;

        for (int y = visible.getBottom(); y > visible.getY() && ! found; y -= 40)
            for (int x = visible.getRight(); x > visible.getX() && ! found; x -= 40)
                if (juce::Desktop::getInstance().findComponentAt ({ x, y }) == &canvas)
                {
                    chosen = canvas.getLocalPoint (nullptr, juce::Point<int> (x, y));
                    found = true;
                }

        ASSERT_TRUE (found) << "no point of the canvas shows free";
        mouse.click (canvas, chosen);
        ASSERT_TRUE (pumpUntil ([&] { return canvas.hasKeyboardFocus (true); })) << "the canvas took no keys";
    }

    /** The module definitions the controls of a parameter window are bound to. */
    juce::StringArray boundDefinitions (XControlPanel& window)
    {
        juce::StringArray names;

        for (auto* view : viewsOf<XGUIControlComponent> (window))
            if (auto* control = dynamic_cast<XControlBaseComponent*> (view->XgetModel()))
                if (auto* parameter = control->XgetFirstParameter())
                    names.addIfNotAlreadyThere (parameter->XgetModuleDefinitionName());

        return names;
    }
}

using namespace RemovalWindows;

TEST (ZudazevRemovalWindowsGui, UndoingADevicesPlacementClosesItsSchematicWindowWithTheWindowsInside)
{
    // A DSP device placed (one undo step of the project), a module in its schematic, and the
    // windows of both open.
    StartedApplication started;
    XVarnelDSPDevice* device = nullptr;
    ASSERT_NO_FATAL_FAILURE (startWithRack (started, device));
    auto& controller = started.controller();
    auto& projectPanel = *controller.projectEditorPanel;
    auto& projectCanvas = *projectPanel.editor;
    auto* project = controller.projectContainer.get();
    auto& window = *projectCanvas.getTopLevelComponent();
    auto* module = addLevel (*device);
    ASSERT_NE (module, nullptr);

    Mouse mouse;
    auto* schematicWindow = openByDoubleClick (mouse, projectPanel, *device);
    ASSERT_NE (schematicWindow, nullptr);
    ASSERT_NE (openParameterWindow (mouse, *schematicWindow, *module), nullptr);
    const auto key = XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, device->componentID);

    // Ctrl+Z on the project's drawing takes the device back, and its windows with it.
    ASSERT_NO_FATAL_FAILURE (clickFreePointOf (mouse, projectCanvas, projectPanel));
    pressKey (window, undoKey);
    ASSERT_TRUE (pumpUntil ([&] { return project->children.isEmpty(); }));

    if (projectPanel.childEditorPanels.contains (key))
    {
        // A window left on the freed design must not read it either: Delete in it.
        auto* stale = projectPanel.childEditorPanels[key];
        ADD_FAILURE() << "the schematic's window outlived its device";

        if (stale != nullptr && stale->editor != nullptr)
        {
            stale->editor->grabKeyboardFocus();
            pressKey (window, juce::KeyPress (juce::KeyPress::deleteKey));
        }
    }

    // The drawing goes on: a device placed again opens a window of its own.
    auto* again = placeOnProject<XVarnelDSPDevice> (*project, varnelDSPID, "Rack");
    ASSERT_NE (again, nullptr);
    auto* reopened = openByDoubleClick (mouse, projectPanel, *again);
    ASSERT_NE (reopened, nullptr);
    EXPECT_NE (reopened->editor, nullptr);
    EXPECT_TRUE (reopened->childControlPanels.size() == 0);

    started.boxes.answer (2); // closing: do not save
    ASSERT_TRUE (controller.xcloseProject());
}

TEST (ZudazevRemovalWindowsGui, AModuleOfTheIDOfAnUndonePlacementOpensInAWindowOfItsOwn)
{
    StartedApplication started;
    XVarnelDSPDevice* device = nullptr;
    ASSERT_NO_FATAL_FAILURE (startWithRack (started, device));
    auto& controller = started.controller();
    auto& projectPanel = *controller.projectEditorPanel;
    Mouse mouse;
    auto* schematicWindow = openByDoubleClick (mouse, projectPanel, *device);
    ASSERT_NE (schematicWindow, nullptr);
    auto& schematicCanvas = *schematicWindow->editor;
    auto& window = *schematicCanvas.getTopLevelComponent();

    // "Mute A" placed and its window opened; Ctrl+Z in the schematic takes it back.
    auto* mute = addModule (*device, RemovalWindows::muteModuleID);
    ASSERT_NE (mute, nullptr);
    mute->XsetName ("Mute A");
    const auto id = mute->componentID;
    auto* muteWindow = openParameterWindow (mouse, *schematicWindow, *mute);
    ASSERT_NE (muteWindow, nullptr);
    EXPECT_EQ (muteWindow->XgetPanelName(), "Mute A");

    ASSERT_NO_FATAL_FAILURE (clickFreePointOf (mouse, schematicCanvas, *schematicWindow));
    pressKey (window, undoKey);
    ASSERT_TRUE (pumpUntil ([&] { return schematicOf (*device)->XgetChildComponent (id) == nullptr; }));
    EXPECT_FALSE (schematicWindow->childControlPanels.contains (id)) << "the module's window outlived it";

    // "Level B" takes the freed ID and opens in a window of its own, bound to its own parameters.
    auto* level = addLevel (*device);
    ASSERT_NE (level, nullptr);
    level->XsetName ("Level B");
    ASSERT_EQ (level->componentID, id);
    auto* levelWindow = openParameterWindow (mouse, *schematicWindow, *level);
    ASSERT_NE (levelWindow, nullptr);
    EXPECT_EQ (levelWindow->XgetPanelName(), "Level B");
    EXPECT_EQ (boundDefinitions (*levelWindow).joinIntoString (" "), "Level__0");

    started.boxes.answer (2); // closing: do not save
    ASSERT_TRUE (controller.xcloseProject());
}
