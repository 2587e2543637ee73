#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "dialogs/XZidadidDocumentDataDialog.h"
#include "support/ForeignWindow.h"
#include "support/RealKeyboard.h"
#include "support/TestProcess.h"

using namespace ProjectWindowFixtures;

// The keys of the project view after a menu command, a dialog or a message box, all through the
// window system's own pointer and keyboard: a clicked menu, dialog or box window takes the
// window system's focus, and when it went the main window did not get it back, so that Ctrl+Z,
// Delete and the arrows did nothing until the canvas was clicked again. (Made-up events handed
// to the program's windows keep the keys where they were and cannot show it.)

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevKeysAfterMenuGui);

namespace
{
    constexpr int fileMenuIndex = 0, projectMenuIndex = 3;
    constexpr int projectInfoLabel = 402, okButtonLabel = 79;

    /** A click of the window system's own pointer in the middle of a component (or at a point). */
    void realClick (juce::Component& target, std::optional<juce::Point<int>> local = {})
    {
        RealPointer pointer;
        ASSERT_TRUE (pointer.isAvailable()) << "the window system offers no input-test extension";
        ASSERT_TRUE (pointer.moveTo (target.localPointToGlobal (local.value_or (target.getLocalBounds().getCentre()))));
        ASSERT_TRUE (pointer.click()) << "the click was not heard";
    }

    /** Chooses an item of the window's menu bar with the window system's own pointer: a click on
        the menu's title, then on the item once it is highlighted under the pointer. */
    void chooseWithThePointer (ZidadidWindow& window, int menuIndex, const juce::String& item)
    {
        auto* bar = dynamic_cast<juce::MenuBarComponent*> (window.getMenuBarComponent());
        ASSERT_TRUE (bar != nullptr && bar->getModel() != nullptr);
        const auto names = bar->getModel()->getMenuBarNames();
        auto& look = bar->getLookAndFeel();
        int x = 0;

        for (int i = 0; i < menuIndex; ++i)
            x += look.getMenuBarItemWidth (*bar, i, names[i]);

        ASSERT_NO_FATAL_FAILURE (realClick (*bar, juce::Point<int> { x + look.getMenuBarItemWidth (*bar, menuIndex, names[menuIndex]) / 2,
                                                                     bar->getHeight() / 2 }));
        juce::Component* shown = nullptr;
        ASSERT_TRUE (pumpUntil ([&] { return (shown = AppFixtures::findMenuItem (item)) != nullptr && shown->isShowing(); }, 10000))
            << "no menu item " << item;

        // While the menu is up, the program hears the pointer's moves through the menu alone:
        // the item lit under the pointer tells that the move was heard.
        RealPointer pointer;
        pointer.moveTo (shown->localPointToGlobal (shown->getLocalBounds().getCentre()), 1000);
        ASSERT_TRUE (pumpUntil ([&] { return AppFixtures::isHighlighted (*shown); }, 10000)) << "not lit under the pointer: " << item;
        ASSERT_TRUE (pointer.click()) << "the click on " << item << " was not heard";
        ASSERT_TRUE (pumpUntil ([] { return ! AppFixtures::isMenuShowing(); }, 10000)) << "the menu stayed open";
    }

    /** The program on a new project with a device on its drawing, the device's block clicked
        with the window system's own pointer so that the canvas holds the keys. */
    struct ProjectWithBlock
    {
        void start()
        {
            ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
            editor = started.controller().projectEditorPanel->editor;
            project = started.controller().projectContainer.get();
            device = placeOnProject<XVarnelDSPDevice> (*project, varnelDSPID, "Rack", { 100, 100 });
            ASSERT_NE (device, nullptr);
            block = shownViewOf (*editor, device);
            ASSERT_NE (block, nullptr);

            // The menu chosen with made-up events at the start leaves the framework taking the
            // first real press for one on the menu bar: a first click on the empty canvas.
            ASSERT_NO_FATAL_FAILURE (realClick (*editor, juce::Point<int> { 900, 700 }));
            juce::PopupMenu::dismissAllActiveMenus();
            ASSERT_TRUE (pumpUntil ([] { return ! AppFixtures::isMenuShowing(); }));

            ASSERT_NO_FATAL_FAILURE (realClick (*block, freePointOf (*block)));
            ASSERT_TRUE (pumpUntil ([&] { return editor->selectedComponents.contains (block) && editor->hasKeyboardFocus (true); }))
                << "the click on the block left the keys elsewhere";
        }

        /** The arrow, Delete and Ctrl+Z typed on the window system's own keyboard reach the canvas:
            the block moves a grid step, goes, and comes back. */
        void expectTheKeysReachTheCanvas()
        {
            // The window takes the window system's focus back (and the framework has heard of
            // it), and the canvas the keys.
            auto* window = editor->getTopLevelComponent();
            ASSERT_TRUE (settleWindowFocus (*window, 5000)) << "the window never took the focus back (the keys are with " << describeFocus() << ")";
            ASSERT_TRUE (pumpUntil ([&] { return editor->hasKeyboardFocus (true); }, 5000)) << "the keys are with " << describeFocus();

            RealKeyboard keys;
            ASSERT_TRUE (keys.isAvailable()) << "the window system offers no input-test extension";
            const int x = device->x;
            ASSERT_TRUE (keys.press (juce::KeyPress (juce::KeyPress::rightKey)));
            EXPECT_TRUE (pumpUntil ([&] { return device->x == x + 10; }, 5000))
                << "the arrow did not move the block (the keys are with " << describeFocus() << ")";
            ASSERT_TRUE (keys.press (juce::KeyPress (juce::KeyPress::deleteKey)));
            ASSERT_TRUE (pumpUntil ([&] { return project->children.isEmpty(); }, 5000)) << "Delete left the block";
            ASSERT_TRUE (keys.press (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
            EXPECT_TRUE (pumpUntil ([&] { return project->children.size() == 1; }, 5000)) << "Ctrl+Z did not bring the block back";
        }

        juce::String describeFocus() const
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            auto* window = editor->getTopLevelComponent();
            return (focused != nullptr ? juce::String (typeid (*focused).name()) : juce::String ("no component"))
                 + (window->getPeer() != nullptr && window->getPeer()->isFocused() ? ", the window focused" : ", the window not focused")
                 + ", " + juce::String (editor->selectedComponents.size()) + " selected";
        }

        void close()
        {
            started.boxes.answer (2); // closing: do not save
            EXPECT_TRUE (started.controller().xcloseProject());
        }

        StartedApplication started;
        XBaseEditor* editor = nullptr;
        XProjectContainer* project = nullptr;
        XVarnelDSPDevice* device = nullptr;
        XGUISizableComponent* block = nullptr;
    };

    /** The program's own warning box, shown in a window of its own that holds the focus (the
        test's answering of boxes is off meanwhile). */
    void showAWarningBox (juce::AlertWindow*& box)
    {
        AppFixtures::showWarningUnanswered ("A warning");
        ASSERT_TRUE (pumpUntil ([&] { return (box = AppFixtures::shownAlertWindow()) != nullptr && box->getPeer() != nullptr; }, 10000)) << "the box never showed";
        ASSERT_TRUE (settleWindowFocus (*box));
    }
}

TEST (ZudazevKeysAfterMenuGui, AfterAMenuCommandTheCanvasKeepsTheKeys)
{
    ProjectWithBlock view;
    ASSERT_NO_FATAL_FAILURE (view.start());

    // File > Save Project As, its file given to the chooser.
    const auto file = view.started.work.child ("Keys.pjxml");
    view.started.boxes.answer (1, file.getFullPathName());
    ASSERT_NO_FATAL_FAILURE (chooseWithThePointer (view.started.window(), fileMenuIndex, saveAsItem));
    ASSERT_TRUE (pumpUntil ([&] { return file.existsAsFile(); })) << "the project was not saved";

    view.expectTheKeysReachTheCanvas();
    view.close();
}

TEST (ZudazevKeysAfterMenuGui, AfterADialogClosesTheCanvasKeepsTheKeys)
{
    ProjectWithBlock view;
    ASSERT_NO_FATAL_FAILURE (view.start());

    // Project > Project Information, shown in a window of its own and closed with its Ok button.
    auto* answering = XMessageBox::XsetResponder (nullptr);
    ASSERT_NO_FATAL_FAILURE (chooseWithThePointer (view.started.window(), projectMenuIndex, XLabelText::XgetLabel (projectInfoLabel)));
    auto* dialog = XZidadidDocumentDataDialog::XgetInstance();
    juce::DialogWindow* window = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (window = dialog->findParentComponentOfClass<juce::DialogWindow>()) != nullptr && window->isShowing(); }))
        << "no dialog showed";
    ASSERT_TRUE (settleWindowFocus (*window));
    ASSERT_NO_FATAL_FAILURE (realClick (dialog->okButton));
    ASSERT_TRUE (pumpUntil ([&] { return dialog->findParentComponentOfClass<juce::DialogWindow>() == nullptr; })) << "the dialog stayed";
    XMessageBox::XsetResponder (answering);

    view.expectTheKeysReachTheCanvas();
    view.close();
}

TEST (ZudazevKeysAfterMenuGui, AfterAMessageBoxClosesTheCanvasKeepsTheKeys)
{
    ProjectWithBlock view;
    ASSERT_NO_FATAL_FAILURE (view.start());

    // The program's warning box, in a window of its own, closed with its Ok button.
    juce::AlertWindow* box = nullptr;
    ASSERT_NO_FATAL_FAILURE (showAWarningBox (box));
    auto* ok = AppFixtures::buttonOf (*box, XLabelText::XgetLabel (okButtonLabel));
    ASSERT_NE (ok, nullptr);
    ASSERT_NO_FATAL_FAILURE (realClick (*ok));
    ASSERT_TRUE (pumpUntil ([] { return AppFixtures::shownAlertWindow() == nullptr; })) << "the box did not close";

    view.expectTheKeysReachTheCanvas();
    view.close();
}

// The copy between projects: five devices copied with Ctrl+C, File > New Project (not saving
// the first), and Ctrl+V at once pastes them; then File > Open Project of the first, and Ctrl+V
// at once pastes them there. The canvas of the project made or opened takes the keys: they went
// to no component until the page was clicked, and the first paste was lost without a word.
TEST (ZudazevKeysAfterMenuGui, TheCanvasOfAProjectMadeOrOpenedTakesTheKeys)
{
    ProjectWithBlock view;
    ASSERT_NO_FATAL_FAILURE (view.start());
    auto& started = view.started;

    // Four more devices beside the first, all five selected, copied with the keyboard and saved.
    for (int i = 1; i < 5; ++i)
        ASSERT_NE (placeOnProject<XVarnelDSPDevice> (*view.project, varnelDSPID, "Rack " + juce::String (i), { 100 + 300 * i, 100 }), nullptr);

    for (auto* device : view.project->children)
    {
        auto* block = shownViewOf (*view.editor, device);
        ASSERT_NE (block, nullptr);

        if (! view.editor->selectedComponents.contains (block))
            view.editor->XguiComponentToggleSelectRequestHandler (block);
    }

    ASSERT_EQ (view.editor->selectedComponents.size(), 5);
    const auto first = started.work.child ("First.pjxml");
    started.boxes.answer (1, first.getFullPathName());
    ASSERT_NO_FATAL_FAILURE (chooseWithThePointer (started.window(), fileMenuIndex, saveAsItem));
    ASSERT_TRUE (pumpUntil ([&] { return first.existsAsFile(); })) << "the project was not saved";
    ASSERT_TRUE (pumpUntil ([&] { return view.editor->hasKeyboardFocus (true); }, 5000)) << view.describeFocus();

    // Copied, then moved a grid step, so that the project is left unsaved.
    RealKeyboard keys;
    ASSERT_TRUE (keys.isAvailable()) << "the window system offers no input-test extension";
    ASSERT_TRUE (keys.press (juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0)));
    ASSERT_TRUE (pumpUntil ([] { return XBaseEditor::C_globalCopyBuffer.size() == 5; }, 5000)) << "Ctrl+C copied nothing";
    ASSERT_TRUE (keys.press (juce::KeyPress (juce::KeyPress::rightKey)));
    ASSERT_TRUE (pumpUntil ([&] { return view.project->modified; }, 5000)) << "the arrow moved nothing";

    struct Step
    {
        const char* name;
        juce::String item;
        std::vector<std::pair<int, juce::String>> answers;
        int before;
    };

    const Step steps[] = {
        { "File > New Project", XLabelText::XgetLabel (newProjectLabel), { { 2, {} } }, 0 },
        { "File > Open Project", XLabelText::XgetLabel (openProjectLabel), { { 2, {} }, { 1, first.getFullPathName() } }, 5 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        // The next project is told by its ID, not its address: it may take the memory of the
        // one it replaces.
        const juce::String previousID = started.controller().projectContainer != nullptr ? started.controller().projectContainer->projectID : juce::String();

        for (const auto& [button, reply] : step.answers)
            started.boxes.answer (button, reply);

        ASSERT_NO_FATAL_FAILURE (chooseWithThePointer (started.window(), fileMenuIndex, step.item));
        XProjectContainer* next = nullptr;
        ASSERT_TRUE (pumpUntil ([&] { next = started.controller().projectContainer.get(); auto* p = started.controller().projectEditorPanel.get();
                                      return next != nullptr && next->projectID != previousID && p != nullptr && p->editor != nullptr && p->editor->isShowing(); }))
            << "no project shown";
        ASSERT_EQ (next->children.size(), step.before);
        auto* canvas = started.controller().projectEditorPanel->editor;

        // No click: the keys typed next go to the new canvas.
        ASSERT_TRUE (settleWindowFocus (*canvas->getTopLevelComponent(), 5000));
        ASSERT_TRUE (keys.press (juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0)));
        EXPECT_TRUE (pumpUntil ([&] { return next->children.size() == step.before + 5; }, 5000))
            << "Ctrl+V pasted nothing (the keys are with " << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                                                               ? juce::String (typeid (*juce::Component::getCurrentlyFocusedComponent()).name())
                                                               : juce::String ("no component")) << ")";
        EXPECT_TRUE (canvas->hasKeyboardFocus (true));
    }

    started.boxes.answer (2); // closing: do not save
    EXPECT_TRUE (started.controller().xcloseProject());
}

// A box that goes by itself while the user has turned to another program leaves the focus
// there: only a window that held the keys, or went by a press in it, hands them back.
TEST (ZudazevKeysAfterMenuGui, ABoxGoingWhileAnotherProgramHoldsTheFocusLeavesItThere)
{
    ProjectWithBlock view;
    ASSERT_NO_FATAL_FAILURE (view.start());

    juce::AlertWindow* box = nullptr;
    ASSERT_NO_FATAL_FAILURE (showAWarningBox (box));

    ForeignWindow other;
    ASSERT_TRUE (other.isShown());
    ASSERT_TRUE (pumpUntil ([&] { return juce::Component::getCurrentlyFocusedComponent() == nullptr; })) << "the program kept the keys";

    box->exitModalState (0);
    ASSERT_TRUE (pumpUntil ([] { return AppFixtures::shownAlertWindow() == nullptr; })) << "the box did not close";
    drainMessageQueue();
    EXPECT_TRUE (other.holdsFocus()) << "the program took the focus back from the other program";

    view.close();
}

// A window of the project (a DSP device's schematic, a controller's page) clicked and closed by
// its X: the keys come back to the project's drawing at once. The close hid the window holding
// them, and Ctrl+Z and Ctrl+V did nothing until the drawing was clicked.
TEST (ZudazevKeysAfterMenuGui, AfterAChildWindowIsClosedByItsXTheDrawingTakesTheKeys)
{
    constexpr QueltoObjectID controllerID = 701012;
    ProjectWithBlock view;
    ASSERT_NO_FATAL_FAILURE (view.start());
    auto& projectPanel = *view.started.controller().projectEditorPanel;
    auto* desk = placeOnProject<XVarnelControlDevice> (*view.project, controllerID, "Desk", { 500, 100 });
    ASSERT_NE (desk, nullptr);
    RealKeyboard keys;
    ASSERT_TRUE (keys.isAvailable()) << "the window system offers no input-test extension";

    struct Window { const char* what; XBaseContainer* device; };
    const Window windows[] = { { "the DSP's schematic", view.device }, { "the controller's page", desk } };

    for (const auto& w : windows)
    {
        SCOPED_TRACE (w.what);

        // A device on the drawing clicked and deleted with the keyboard: Ctrl+Z is to bring it back.
        auto* spare = placeOnProject<XVarnelDSPDevice> (*view.project, varnelDSPID, "Spare", { 100, 400 });
        ASSERT_NE (spare, nullptr);
        auto* spareBlock = shownViewOf (*view.editor, spare);
        ASSERT_NE (spareBlock, nullptr);
        ASSERT_NO_FATAL_FAILURE (realClick (*spareBlock, freePointOf (*spareBlock)));
        ASSERT_TRUE (pumpUntil ([&] { return view.editor->hasKeyboardFocus (true); }, 5000)) << view.describeFocus();
        const int devices = view.project->children.size();
        ASSERT_TRUE (keys.press (juce::KeyPress (juce::KeyPress::deleteKey)));
        ASSERT_TRUE (pumpUntil ([&] { return view.project->children.size() == devices - 1; }, 5000)) << "Delete left the block";

        // The window opened by a double click on its block, its drawing clicked.
        auto* block = shownViewOf (*view.editor, dynamic_cast<XBaseObject*> (w.device));
        ASSERT_NE (block, nullptr);
        const auto key = XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, dynamic_cast<XBaseObject*> (w.device)->componentID);
        {
            RealPointer pointer;
            ASSERT_TRUE (pointer.moveTo (block->localPointToGlobal (freePointOf (*block))));
            ASSERT_TRUE (pointer.click() && pointer.click());
        }
        ASSERT_TRUE (pumpUntil ([&] { return projectPanel.childEditorPanels.contains (key) && projectPanel.childEditorPanels[key]->isShowing(); }))
            << "no window opened";
        auto* child = projectPanel.childEditorPanels[key];
        child->XsetSizeAndPosition (700, 40, 600, 500);
        auto* canvas = child->editor;
        ASSERT_NE (canvas, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return canvas->isShowing(); }));
        ASSERT_NO_FATAL_FAILURE (realClick (*canvas, canvas->getLocalPoint (child, juce::Point<int> (300, 300))));
        ASSERT_TRUE (pumpUntil ([&] { return canvas->hasKeyboardFocus (true); }, 5000)) << "the click left the keys with " << view.describeFocus();

        // Closed by its X; no click between.
        auto* close = child->XgetTitleBar()->buttons[QUELTO_TITLE_BUTTON_CLOSE].get();
        ASSERT_NE (close, nullptr);
        ASSERT_NO_FATAL_FAILURE (realClick (*close));
        ASSERT_TRUE (pumpUntil ([&] { return child->hidden; })) << "the window stayed";
        ASSERT_TRUE (keys.press (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
        EXPECT_TRUE (pumpUntil ([&] { return view.project->children.size() == devices; }, 5000))
            << "Ctrl+Z did not bring the block back (the keys are with " << view.describeFocus() << ")";
        EXPECT_TRUE (view.editor->hasKeyboardFocus (true));
    }

    view.close();
}
