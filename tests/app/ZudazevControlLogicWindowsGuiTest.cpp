#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "support/TestProcess.h"

using namespace ProjectWindowFixtures;

// The parameter windows of control-logic blocks, opened from their blocks.

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevControlLogicWindowsGui);

TEST (ZudazevControlLogicWindowsGui, AControlLogicBlocksWindowOpensFromItsBlockAndItsBoxesAndScriptTakeWhatIsTyped)
{
    StartedApplication started;
    startWithNewProject (started);
    auto& controller = started.controller();
    auto& projectPanel = *controller.projectEditorPanel;
    auto* project = controller.projectContainer.get();
    auto* logic = project->XgetControlSchematic();

    auto* range = addBlock (*logic, rangeBlockID, { 40, 60 });
    auto* sender = addBlock (*logic, udpSenderBlockID, { 40, 200 });
    auto* script = addBlock (*logic, scriptBlockID, { 40, 340 });
    ASSERT_NE (range, nullptr);
    ASSERT_NE (sender, nullptr);
    ASSERT_NE (script, nullptr);

    projectPanel.XeditContainerRequest (XBaseEditor::C_controlSchematicComponentID, QUELTO_CONTAINER_COMPONENT_SELF, logic, 1);
    auto* logicPanel = projectPanel.childEditorPanels[XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, XBaseEditor::C_controlSchematicComponentID)];
    ASSERT_NE (logicPanel, nullptr);
    logicPanel->XsetSizeAndPosition (5, 40, projectPanel.getWidth() - 10, projectPanel.getHeight() - 50);

    Mouse mouse;
    const auto openWindowOf = [&] (XCTLModuleComponent& block) -> XControlPanel*
    {
        auto* box = shownViewOf (*logicPanel->editor, &block);

        if (box == nullptr)
            return nullptr;

        doubleClick (mouse, *box);

        if (! pumpUntil ([&] { return logicPanel->childControlPanels.contains (block.componentID)
                                      && logicPanel->childControlPanels[block.componentID]->isShowing(); }))
            return nullptr;

        return logicPanel->childControlPanels[block.componentID];
    };

    // A window is closed with its title bar's button once used: it lies over the blocks below.
    const auto close = [&] (XControlPanel& window)
    {
        mouse.click (*window.XgetTitleBar()->buttons[QUELTO_TITLE_BUTTON_CLOSE]);
        return pumpUntil ([&] { return window.hidden; });
    };

    // The range converter's value box takes a number typed after a double click.
    auto* rangeWindow = openWindowOf (*range);
    ASSERT_NE (rangeWindow, nullptr);
    auto* valueBox = valueBoxOf (*rangeWindow, 2);
    ASSERT_NE (valueBox, nullptr);
    typeInto (mouse, valueBox->label, "42.5");
    ASSERT_TRUE (pumpUntil ([&] { return (double) currentValue (*range, 0, 255, 0, 2) == 42.5; }));

    // Closed and opened again: the window shows what was typed.
    ASSERT_TRUE (close (*rangeWindow));
    ASSERT_EQ (openWindowOf (*range), rangeWindow);
    valueBox = valueBoxOf (*rangeWindow, 2);
    ASSERT_NE (valueBox, nullptr);
    EXPECT_TRUE (valueBox->label.getText().startsWith ("42.5")) << valueBox->label.getText();
    ASSERT_TRUE (close (*rangeWindow));

    // The sender's address box takes an address.
    auto* senderWindow = openWindowOf (*sender);
    ASSERT_NE (senderWindow, nullptr);
    auto* addressBox = valueBoxOf (*senderWindow, 1);
    ASSERT_NE (addressBox, nullptr);
    typeInto (mouse, addressBox->label, "192.168.10.20");
    ASSERT_TRUE (pumpUntil ([&] { return currentValue (*sender, 0, 255, 0, 1).toString().contains ("192.168.10.20"); }));
    ASSERT_TRUE (close (*senderWindow));

    // The script block's editor takes typed lines.
    auto* scriptWindow = openWindowOf (*script);
    ASSERT_NE (scriptWindow, nullptr);
    XGUIControlCTLTextEditorComponent* editorView = nullptr;

    for (auto* view : viewsOf<XGUIControlCTLTextEditorComponent> (*scriptWindow))
        if (auto* text = dynamic_cast<XControlCTLTextEditorComponent*> (view->XgetModel()); text != nullptr && text->loadFromFile)
            editorView = view;

    ASSERT_NE (editorView, nullptr);
    ASSERT_NE (editorView->codeEditor, nullptr);
    ASSERT_TRUE (clickForFocus (mouse, *editorView->codeEditor));

    for (auto c : juce::String ("x = 1"))
        editorView->codeEditor->keyPressed (juce::KeyPress (c, {}, c));

    ASSERT_TRUE (pumpUntil ([&] { return currentValue (*script, 0, 255, 0, 0).toString().contains ("x = 1"); }));

    // Saved into the project: the file holds the values.
    const auto saved = started.work.child ("Logic.pjxml");
    saveProjectAs (started, saved);
    const auto text = saved.loadFileAsString();
    EXPECT_TRUE (text.contains ("192.168.10.20"));
    EXPECT_TRUE (text.contains ("x = 1"));
}
