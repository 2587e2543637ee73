#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "gui/sheet/XObjectPropertyDisplay.h"
#include "gui/toolkit/XPropertyInputBox.h"
#include "gui/views/XVarnelDSPDeviceGUIComponent.h"
#include "support/TestProcess.h"

using namespace ProjectWindowFixtures;

// The keys of the project view after a click on a block: the window system hands the window its
// focus back only after the press when a message box has just closed, and the window then gave
// its keyboard focus to itself, so that Delete, the arrows and the command keys went nowhere.

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevEditorKeysGui);

namespace
{
    constexpr int okLabel = 79;
    constexpr QueltoPropertyID titleProperty = 156;   // the page title of a drawing

    /** The program's own warning box, shown in a window of its own and closed with its Ok
        button; the test's answering of boxes is off meanwhile. */
    void showAndCloseAWarning (Mouse& mouse)
    {
        AppFixtures::showWarningUnanswered ("A warning");
        juce::AlertWindow* box = nullptr;
        ASSERT_TRUE (pumpUntil ([&] { return (box = AppFixtures::shownAlertWindow()) != nullptr && box->getPeer() != nullptr && box->getPeer()->isFocused(); }, 10000))
            << "the box never showed with the focus";
        auto* ok = AppFixtures::buttonOf (*box, XLabelText::XgetLabel (okLabel));
        ASSERT_NE (ok, nullptr);
        mouse.click (*ok);
        ASSERT_TRUE (pumpUntil ([] { return AppFixtures::shownAlertWindow() == nullptr; })) << "the box did not close";
    }

    /** The program started on a new project, and the project view's canvas. */
    struct ProjectView
    {
        void start()
        {
            startWithNewProject (started);
            ASSERT_FALSE (::testing::Test::HasFatalFailure());
            editor = started.controller().projectEditorPanel->editor;
            project = started.controller().projectContainer.get();
            ASSERT_TRUE (editor != nullptr && project != nullptr);
            window = editor->getTopLevelComponent();
        }

        StartedApplication started;
        XBaseEditor* editor = nullptr;
        XProjectContainer* project = nullptr;
        juce::Component* window = nullptr;
    };

    /** The block of a DSP device once its scheduler and controller buttons show (the first DSP
        device of a project takes both): a free point is then one they leave free. */
    XGUISizableComponent* dspBlockOf (XBaseEditor& editor, XVarnelDSPDevice& device)
    {
        auto* block = dynamic_cast<XVarnelDSPDeviceGUIComponent*> (shownViewOf (editor, &device));

        if (block == nullptr || ! pumpUntil ([block] { return block->schedulerButton.isVisible() && block->controllerButton.isVisible(); }))
            return nullptr;

        return block;
    }
}

TEST (ZudazevEditorKeysGui, AfterABoxClosedAClickedBlockTakesTheKeysAndTheSheetLetsTheDeletedBlockGo)
{
    ProjectView view;
    ASSERT_NO_FATAL_FAILURE (view.start());
    auto& controller = view.started.controller();
    auto& editor = *view.editor;
    auto* project = view.project;
    auto& window = *view.window;
    auto* device = placeOnProject<XVarnelDSPDevice> (*project, varnelDSPID, "Rack", { 100, 100 });
    ASSERT_NE (device, nullptr);
    auto* block = dspBlockOf (editor, *device);
    ASSERT_NE (block, nullptr);

    Mouse mouse;
    showAndCloseAWarning (mouse);
    ASSERT_FALSE (::testing::Test::HasFatalFailure());

    // The press selects the block and leaves the keyboard focus with the canvas.
    mouse.click (*block, freePointOf (*block));
    ASSERT_TRUE (editor.selectedComponents.contains (block));
    ASSERT_TRUE (pumpUntil ([&] { return editor.hasKeyboardFocus (true); })) << "the focus is not on the canvas";

    // An arrow moves it one grid step; Delete removes it; Ctrl+Z brings it back.
    const int x = device->x;
    pressKey (window, juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (device->x, x + 10);
    pressKey (window, juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_TRUE (project->children.isEmpty());

    // The sheet lets the removed block go and shows the project's drawing: typed into, it
    // titles the drawing.
    auto* sheet = controller.objectPropertyPanel->propertyDisplay;
    ASSERT_NE (sheet, nullptr);
    EXPECT_TRUE (sheet->selectedComponentViews.isEmpty());
    EXPECT_EQ (sheet->editor, &editor);
    auto* titleBox = dynamic_cast<XStringInputTextBox*> (sheet->XgetWidget (titleProperty));
    ASSERT_NE (titleBox, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return titleBox->editor.isShowing(); })) << "the sheet shows no drawing title";
    EXPECT_EQ (titleBox->editor.getText(), project->title);
    ASSERT_TRUE (AppFixtures::clickForFocus (mouse, titleBox->editor)) << "the title box took no keys";
    titleBox->editor.selectAll();
    titleBox->editor.insertTextAtCaret ("Ground floor");
    pressKey (window, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (project->title, "Ground floor");
    EXPECT_EQ (titleBox->editor.getText(), "Ground floor");

    // A click on the canvas gives it the keys back; Ctrl+Z brings the block back.
    mouse.click (editor, { 600, 500 });
    ASSERT_TRUE (pumpUntil ([&] { return editor.hasKeyboardFocus (true); }));
    pressKey (window, juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    ASSERT_TRUE (pumpUntil ([&] { return project->children.size() == 1; }));
    EXPECT_EQ (dynamic_cast<XNamedComponent*> (project->children.getFirst())->name, "Rack");

    view.started.boxes.answer (2); // closing: do not save
    ASSERT_TRUE (controller.xcloseProject());
}

// A device placed from the palette, copied and pasted with the keys, is a second device with an
// ID and a name of its own and its own design; the project was refused every device before.
TEST (ZudazevEditorKeysGui, ADeviceCopiedAndPastedWithTheKeysIsASecondDeviceOfItsOwn)
{
    ProjectView view;
    ASSERT_NO_FATAL_FAILURE (view.start());
    auto& started = view.started;
    auto& editor = *view.editor;
    auto* project = view.project;
    auto& window = *view.window;

    ASSERT_TRUE (dragFromPalette ([] { return paletteLeafOf (varnelDSPID); }, editor, { 300, 120 },
                                  [&] { return project->children.size() == 1; }));
    auto* original = dynamic_cast<XVarnelDSPDevice*> (project->children.getFirst());
    ASSERT_NE (original, nullptr);
    ASSERT_NE (addLevel (*original), nullptr);
    auto* block = dspBlockOf (editor, *original);
    ASSERT_NE (block, nullptr);

    Mouse mouse;
    mouse.click (*block, freePointOf (*block));
    ASSERT_TRUE (pumpUntil ([&] { return editor.hasKeyboardFocus (true); }));
    started.boxes.requests.clear();
    pressKey (window, juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0));
    pressKey (window, juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0));
    EXPECT_TRUE (started.boxes.messages().isEmpty()) << started.boxes.messages().joinIntoString ("\n");
    ASSERT_EQ (project->children.size(), 2);

    auto* copy = dynamic_cast<XVarnelDSPDevice*> (project->children[1]);
    ASSERT_NE (copy, nullptr);
    EXPECT_NE (copy->componentID, original->componentID);
    EXPECT_NE (copy->name, original->name);
    ASSERT_NE (shownViewOf (editor, copy), nullptr);
    ASSERT_TRUE (editor.selectedComponents.contains (viewOf (editor, copy)));
    auto* copiedSchematic = schematicOf (*copy);
    ASSERT_NE (copiedSchematic, nullptr);
    EXPECT_NE (copiedSchematic, schematicOf (*original));
    EXPECT_EQ (copiedSchematic->children.size(), schematicOf (*original)->children.size());

    // Saved and read by an independent reader: two devices, two IDs, two names.
    const auto saved = started.work.child ("Copied.pjxml");
    saveProjectAs (started, saved);
    EXPECT_EQ (xpathOf (saved, "count(//PROJECT/VARNEL_DSP_DEVICE)"), "2");
    EXPECT_EQ (xpathOf (saved, "string(//PROJECT/VARNEL_DSP_DEVICE[2]/@NAME)"), copy->name);
    EXPECT_NE (xpathOf (saved, "string(//PROJECT/VARNEL_DSP_DEVICE[1]/@COMP_ID)"), xpathOf (saved, "string(//PROJECT/VARNEL_DSP_DEVICE[2]/@COMP_ID)"));

    // Delete takes the copy (it is the selection) and leaves the original.
    pressKey (window, juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_EQ (project->children.size(), 1);
    EXPECT_EQ (project->children.getFirst(), original);
}
