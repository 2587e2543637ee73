#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "ids/XDSPQueltoParameterID.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLogger.h"
#include "support/TestProcess.h"
#include "support/units/SimVarnelUnit.h"
#include "support/units/SimulatedSite.h"

using namespace ProjectWindowFixtures;

// The parameter windows of control-logic blocks, opened from their blocks.

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevControlLogicWindowsGui);

namespace
{
    /** The project's control schematic open in its editor panel, over most of the window below
        the project's title bar and its buttons. */
    XEditorPanel* openControlLogic (XProjectEditorPanel& projectPanel, XControlSchematicContainer& logic)
    {
        projectPanel.XeditContainerRequest (XBaseEditor::C_controlSchematicComponentID, QUELTO_CONTAINER_COMPONENT_SELF, &logic, 1);
        const auto key = XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, XBaseEditor::C_controlSchematicComponentID);
        auto* logicPanel = projectPanel.childEditorPanels.contains (key) ? projectPanel.childEditorPanels[key] : nullptr;

        if (logicPanel != nullptr)
            logicPanel->XsetSizeAndPosition (5, 70, projectPanel.getWidth() - 10, projectPanel.getHeight() - 80);

        return logicPanel;
    }
}

TEST (ZudazevControlLogicWindowsGui, AControlLogicBlocksWindowOpensFromItsBlockAndItsBoxesAndScriptTakeWhatIsTyped)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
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

    auto* logicPanel = openControlLogic (projectPanel, *logic);
    ASSERT_NE (logicPanel, nullptr);

    Mouse mouse;
    const auto openWindowOf = [&] (XCTLModuleComponent& block) { return openParameterWindow (mouse, *logicPanel, block); };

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
    ASSERT_NO_FATAL_FAILURE (typeInto (mouse, valueBox->label, "42.5"));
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
    ASSERT_NO_FATAL_FAILURE (typeInto (mouse, addressBox->label, "192.168.10.20"));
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
    ASSERT_NO_FATAL_FAILURE (saveProjectAs (started, saved));
    const auto text = saved.loadFileAsString();
    EXPECT_TRUE (text.contains ("192.168.10.20"));
    EXPECT_TRUE (text.contains ("x = 1"));
}

namespace
{
    /** How long the unit takes to answer the design's upload: 0 as at once, or longer than a
        loaded machine took in CI (beyond the 5 s the unit tests give a reply). */
    void runOnlineWithTheUnitThatRunsTheControlLogic (int uploadAnswerDelayMs);
}

TEST (ZudazevControlLogicWindowsGui, OnlineABlocksWindowWorksWithTheUnitThatRunsTheControlLogic)
{
    runOnlineWithTheUnitThatRunsTheControlLogic (0);
}

TEST (ZudazevControlLogicWindowsGui, OnlineItEndsOnlineWhenTheUnitAnswersTheDesignsUploadLate)
{
    runOnlineWithTheUnitThatRunsTheControlLogic (6500);
}

namespace
{
void runOnlineWithTheUnitThatRunsTheControlLogic (int uploadAnswerDelayMs)
{
    // The program's log, down to its online and offline lines, goes with a failure to get online:
    // a load that failed under a loaded machine's timing is told only by it.
    StartedApplication started ("DISPLAY_STARTUP=\"FALSE\" LOG_TO_FILE=\"TRUE\"");
    started.boxes.answer (1); // offline work: the test brings its own network
    started.start();
    XLogger::C_CurrentLogLevel = XLOG_DEBUG;
    const auto programLog = [] { return juce::File (XSystemSetting::C_Singleton.appDataFolder).getChildFile ("VarnelSystem.log").loadFileAsString(); };
    ASSERT_TRUE (started.waitForStartup());
    auto& controller = started.controller();

    // A Varnel DSP unit, heard as running units are, and a project device mapped to it that
    // hosts the control logic (the first one placed takes the controller option).
    SimulatedSite site;
    ASSERT_TRUE (site.started);
    XDSPProxyManager::XgetInstance().XconstructParamDataTypeCache();   // the value types of control-logic targets, as an online start reads them
    SimVarnelUnit unit (site.network, 0x001C2A0A0511ull, "GENERIC_VARNEL_DSP");
    VarnelHeartbeats running { &unit };
    ASSERT_TRUE (pumpUntil ([&] { auto* live = XPhysicalDeviceManager::XgetInstance()->XgetDevice (unit.deviceID);
                                  return live != nullptr && live->XgetDeviceProxy()->XgetReadyStatus() != 0; }, 30000));

    controller.xnewProject();
    ASSERT_TRUE (pumpUntil ([&] { return controller.currentView == 2 && controller.projectEditorPanel != nullptr
                                         && controller.projectEditorPanel->isShowing(); }));
    auto& projectPanel = *controller.projectEditorPanel;
    auto* project = controller.projectContainer.get();
    ASSERT_NE (project, nullptr);

    auto made = XObjectFactory::XcreateOwned<XVarnelDSPDevice> (varnelDSPID, project);
    ASSERT_NE (made, nullptr);
    ASSERT_TRUE (static_cast<XBaseContainer*> (made.get())->XcreateDefaultChild());
    made->XsetName ("Rack");
    auto* device = made.get();
    ASSERT_TRUE (project->XaddChild (made.release()));
    ASSERT_TRUE (device->controllerOption);
    ASSERT_TRUE (device->XmapPhysicalDevice ((juce::int64) unit.deviceID));

    // A block of the control logic, its window open. The unit runs it with the block's input
    // range at 7.5: the current values it hands over after a load (a control-logic value is
    // text that ends in a zero byte).
    auto* logic = project->XgetControlSchematic();
    auto* range = addBlock (*logic, rangeBlockID, { 40, 60 });
    ASSERT_NE (range, nullptr);
    const auto target = XDSPQueltoParameterID::XgenerateProtocolTargetString (VARNEL_PROCESS_CTL, range->XgetModuleDefinitionName(),
                                                                              range->componentID, 0, 255, 0, 2).toStdString();
    unit.setBlob ("/Dev/CurrentValue", target + ":7.5" + std::string (1, '\0'));
    auto* logicPanel = openControlLogic (projectPanel, *logic);
    ASSERT_NE (logicPanel, nullptr);
    Mouse mouse;
    auto* window = openParameterWindow (mouse, *logicPanel, *range);
    ASSERT_NE (window, nullptr);
    auto* valueBox = valueBoxOf (*window, 2);
    ASSERT_NE (valueBox, nullptr);
    auto* control = dynamic_cast<XControlBaseComponent*> (valueBox->XgetModel());
    ASSERT_NE (control, nullptr);

    // Online (the project saved first, the list accepted as it stands): the control logic's
    // editor and the block's window work with the unit.
    const auto projectFile = started.work.child ("logic-online.pjxml");
    started.boxes.answer (1);
    started.boxes.answer (1, projectFile.getFullPathName());
    GoOnlineListAnswering answering (started.boxes);
    auto* bar = projectPanel.XgetProjectTitleBar();
    ASSERT_TRUE (pumpUntil ([&] { return bar->switchButton.isShowing(); }));

    if (uploadAnswerDelayMs > 0)
        unit.script ("Upload", SimBehaviour::delayedBy (uploadAnswerDelayMs));

    mouse.click (bar->switchButton);
    ASSERT_TRUE (pumpUntil ([&] { return answering.listsShown() == 1; }, 20000)) << started.boxes.messages().joinIntoString ("\n");
    ASSERT_TRUE (pumpUntil ([&] { return projectPanel.online && ! projectPanel.monitoring; }, 60000))
        << started.boxes.messages().joinIntoString ("\n") << "\n" << programLog();
    EXPECT_EQ (logicPanel->mappedDeviceID, (juce::int64) unit.deviceID);
    EXPECT_EQ (window->operatingMode, QUELTO_GUI_CONTROL_MODE);
    EXPECT_EQ (window->mappedDeviceID, (juce::int64) unit.deviceID);

    auto* parameter = dynamic_cast<XDSPQueltoParameterID*> (control->XgetFirstParameter());
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (parameter->XgetDevicePhysicalID(), unit.deviceID);
    EXPECT_EQ (parameter->XgetControlString().toStdString(), target);

    // The window shows the unit's value, and a value typed into it reaches the unit.
    ASSERT_TRUE (pumpUntil ([&] { return valueBox->label.getText().startsWith ("7.5") && valueBox->isEnabled(); }, 10000))
        << valueBox->label.getText();
    unit.clearReceived();
    ASSERT_NO_FATAL_FAILURE (typeInto (mouse, valueBox->label, "42.5"));
    ASSERT_TRUE (pumpUntil ([&] { return unit.value (target) == "42.5"; }, 10000)) << unit.value (target);
    // (The program's own checks of the unit may fall in between: only the sets are counted.)
    const auto words = unit.receivedWords ("control");
    std::string said;

    for (const auto& word : words)
        said += word + " ";

    EXPECT_EQ (std::count (words.begin(), words.end(), "SetStr"), 1) << said;
    EXPECT_EQ (std::count (words.begin(), words.end(), "Set"), 0);

    // Back to design mode, the units' values not kept (the step offline ends the units' links
    // and services first: seconds on a loaded machine).
    started.boxes.answer (2);
    mouse.click (bar->switchButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! projectPanel.online; }, 30000)) << started.boxes.messages().joinIntoString ("\n");
}
} // namespace
