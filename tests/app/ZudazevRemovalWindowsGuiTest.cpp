#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "gui/sheet/XObjectPropertyDisplay.h"
#include "gui/toolkit/XPropertyComboBoxes.h"
#include "gui/views/XVarnelDSPDeviceGUIComponent.h"
#include "model/dsp/XDSPPhysicalIOCardComponent.h"
#include "support/TestProcess.h"

using namespace ProjectWindowFixtures;

// The windows of a component go with it, whatever takes it away: an undone placement, Delete or
// cut, an undone paste; and a window belongs to its component, not to the ID a newcomer takes.
// A card exchanged in a design's window is undone there, the card module with the slot.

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

namespace CardWindows
{
    constexpr QueltoPropertyID slot1Property = 114;
    constexpr QueltoObjectID audioInputModuleID = 116;

    /** The text the property sheet offers for a card in slot 1. */
    juce::String slotChoice (XVarnelDSPDevice& device, const juce::String& card)
    {
        auto* definition = device.XgetDeviceDefinition();
        const auto position = definition != nullptr ? definition->slotChoiceNames[0][0].indexOf (card) : -1;
        return position >= 0 ? definition->slotChoiceDescriptions[0][0][position] : juce::String();
    }

    XDSPPhysicalIOCardComponent* cardOfSlot1 (XSchematicContainer& schematic)
    {
        for (auto* child : schematic.children)
            if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (child); card != nullptr && card->slotNumber == 1)
                return card;

        return nullptr;
    }
}

// The card of slot 1 exchanged on the sheet of the device's design window, and Ctrl+Z in that
// window: the slot has its card back and the design the same card module, wired as before; the
// project's own undo holds nothing of it.
TEST (ZudazevRemovalWindowsGui, ACardExchangedInTheDesignsWindowIsUndoneThereWithItsSlot)
{
    using namespace CardWindows;
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto& controller = started.controller();
    auto& projectPanel = *controller.projectEditorPanel;
    auto* project = controller.projectContainer.get();

    auto* device = placeOnProject<XVarnelDSPDevice> (*project, varnelDSPID, "Rack");
    ASSERT_NE (device, nullptr);
    juce::var analogue (slotChoice (*device, "CARD_ANALOG_IN_4"));
    const auto logic = slotChoice (*device, "CARD_LOGIC_IN_4");
    ASSERT_TRUE (logic.isNotEmpty());
    ASSERT_TRUE (device->XupdatePropertyAttributes (slot1Property, analogue));
    auto* schematic = schematicOf (*device);
    auto* card = cardOfSlot1 (*schematic);
    auto* inputs = addModule (*device, audioInputModuleID);
    ASSERT_TRUE (card != nullptr && inputs != nullptr);
    ASSERT_NE (card->outputPoints[0]->XcreateNewOutputLink (card->componentID, 0, inputs->componentID, 0), nullptr);
    const auto projectEntries = project->XgetUndoBuffer().size();

    Mouse mouse;
    auto* schematicWindow = openByDoubleClick (mouse, projectPanel, *device);
    ASSERT_NE (schematicWindow, nullptr);
    auto& schematicCanvas = *schematicWindow->editor;
    auto& window = *schematicCanvas.getTopLevelComponent();

    // A click on the design's drawing shows its properties, the cards of the slots with them;
    // slot 1 takes the logic card there. (The first click after a window opened or a menu
    // closed may reach the canvas as a drag, whose band selects boxes: it is clicked again.)
    auto* sheet = controller.objectPropertyPanel->propertyDisplay;
    XBaseComboBox* slot = nullptr;
    const auto showDesignsSheet = [&]
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            clickFreePointOf (mouse, schematicCanvas, *schematicWindow);

            if (pumpUntil ([&] { return sheet->editor == &schematicCanvas
                                        && (slot = dynamic_cast<XBaseComboBox*> (sheet->XgetWidget (slot1Property))) != nullptr && slot->combo.isShowing(); }, 2000))
                return true;
        }

        return false;
    };
    ASSERT_TRUE (showDesignsSheet()) << "the design's sheet shows no card slot";
    EXPECT_EQ (sheet->undoContainer, schematic);
    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromMenuOpenedBy (slot->combo, [&] { mouse.click (slot->combo, false); }, [] { return juce::String ("no menu of cards"); },
                                                      { logic }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return device->slotCardNames[0] == "CARD_LOGIC_IN_4"; })) << "the slot kept its card";
    EXPECT_NE (cardOfSlot1 (*schematic), card);
    EXPECT_FALSE (inputs->inputPoints[0]->connected);

    // Ctrl+Z in the design's window takes the exchange back, slot and design together.
    ASSERT_TRUE (showDesignsSheet());
    pressKey (window, undoKey);
    ASSERT_TRUE (pumpUntil ([&] { return device->slotCardNames[0] == "CARD_ANALOG_IN_4"; })) << "the slot did not get its card back";
    EXPECT_EQ (cardOfSlot1 (*schematic), card);
    ASSERT_NE (inputs->inputPoints[0]->inputLink, nullptr);
    EXPECT_EQ (inputs->inputPoints[0]->inputLink, card->outputPoints[0]->outputLinks.getFirst());
    EXPECT_EQ (project->XgetUndoBuffer().size(), projectEntries) << "the project's undo holds part of the design's step";
    EXPECT_NE (shownViewOf (schematicCanvas, card), nullptr) << "the design's window does not show the card module again";

    for (auto& request : started.boxes.requests)
        EXPECT_NE (request.kind, XMessageBoxRequest::Kind::warning) << request.message;

    started.boxes.answer (2); // closing: do not save
    ASSERT_TRUE (controller.xcloseProject());
}
