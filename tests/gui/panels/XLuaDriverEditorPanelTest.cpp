#include "gui/panels/XLuaDriverEditorPanel.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "dialogs/XZidadidDeviceIPMappingDialog.h"
#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/schematic/XGUIConstant.h"
#include "model/ModelFixtures.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlPanelContainer.h"
#include "net/XNetworkTimerManager.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"
#include "thirdparty/XLuaDeviceDriverManager.h"
#include "thirdparty/XLuaDeviceDriverProcessor.h"
#include "thirdparty/XLuaDriverContainer.h"

using namespace ModelFixtures;

namespace
{
    constexpr juce::uint32 testedDriverID = 4500031;

    const juce::String testedScript = "PID = -1\n"
                                "function LuaDriverInitialization (id, ip, params) PID = id XZidadidLog (id, 'hello ' .. ip .. '\\n') end\n";

    /** Writes down the save requests the panel sends its listeners. */
    struct PanelSaveRecorder : XPanelListener
    {
        void XpanelSaveHandler (juce::Component*) override { ++saves; }
        void XpanelCloseHandler (juce::Component*) override {}
        void XpanelSelectedRequestHandler (juce::Component*) override {}
        void XpanelPresetModifiedRequestHandler (juce::uint16) override {}
        int saves = 0;
    };
}

/** The Lua driver panel as the main controller fills it: a driver document with two pages, its
    form, script and page editors; testing runs the driver's real processor on the loopback
    address. Boxes and the address dialog are answered by the test. */
class XLuaDriverEditorPanelTest : public LoggedModelTest
{
protected:
    void SetUp() override
    {
        LoggedModelTest::SetUp();
        XGUIConstant::XinitializeConstant();

        auto definition = std::make_unique<XLuaDeviceDriverDefinition>();
        definition->ID = testedDriverID;
        definition->name = "Test driver";
        definition->LUA_SCRIPT = testedScript;
        installed = definition.get();
        XDefinitionLibraryManager::C_Singleton.luaDriverLibrary.xaddDefinition (definition.release());

        document = make<XLuaDriverContainer> (130026);
        ASSERT_NE (document, nullptr);
        document->driverDefinition.ID = testedDriverID;
        document->driverDefinition.LUA_SCRIPT = testedScript;
        ASSERT_TRUE (document->XcreateDefaultChild());
        auto page = make<XControlPanelLuaContainer> (130027, document.get());
        page->XsetName ("Page 2");
        ASSERT_TRUE (document->XaddChild (page.release()));

        panel = std::make_unique<XLuaDriverEditorPanel>();
        juce::Array<XBaseObject*> made, pages;
        int panelType = 0;
        ASSERT_TRUE (document->XcreateObjectEditor (nullptr, panelType, made));

        for (auto* editor : made)
        {
            if (auto* form = dynamic_cast<XLuaDriverEditor*> (editor))
                panel->driverEditor.reset (form);
            else if (auto* scriptPage = dynamic_cast<XLuaDriverScriptEditor*> (editor))
                panel->scriptEditor.reset (scriptPage);
            else
                pages.add (editor);
        }

        ASSERT_EQ (pages.size(), 2);
        panel->XsetMultiPageEditors (nullptr, pages, document.get());
        panel->XtitleBarSelectionChanged (0, {});
        // Placed as the main window places it, inside its window.
        mainWindow.setSize (1004, 700);
        mainWindow.addAndMakeVisible (*panel);
        panel->XsetSizeAndPosition (0, 0, 1000, 700);
        panel->XaddPanelListener (&saves);
        document->modified = false;
    }

    void TearDown() override
    {
        panel.reset();
        document.reset();
        XLuaDeviceDriverManager::XclearAllLuaDeviceDriverProcessing();
        EXPECT_TRUE (pumpUntil ([] { return XLuaDeviceDriverProcessor::XgetLiveCount() == 0; }, 30000));
        XComponentSelectionPanel::XdeleteInstance();
        XObjectPropertyPanel::XdeleteInstance();
        XBaseDialog::XdeleteAllDialogs();
        drainMessageQueue();
        XGUIConstant::XreleaseConstant();
        LoggedModelTest::TearDown();
    }

    static void TearDownTestSuite()
    {
        XLuaDeviceDriverManager::XdeleteInstance();
        XNetworkTimerManager::XshutdownInstance();
        XNetworkThreadCleanupManager::XshutdownInstance();
    }

    /** The title bar's testing switch pressed as a hand presses it; posted results handled. */
    void pressSwitch()
    {
        auto* bar = dynamic_cast<XLuaEditorTitleBar*> (panel->titleBar.get());
        ASSERT_NE (bar, nullptr);
        clickNow (bar->switchButton);

        // A dialog's result arrives posted, and may open the next dialog.
        for (int i = 0; i < 3; ++i)
            drainMessageQueue();
    }

    /** Starts testing against the address, the dialog answered with Ok. */
    void startTesting (const juce::String& address)
    {
        panel->deviceIP = address;
        boxes.answer (XZidadidDeviceIPMappingDialog::C_ok);
        pressSwitch();
    }

    XBaseEditor* pageEditor (int i) const { return dynamic_cast<XBaseEditor*> (panel->pageEditors[i]); }

    juce::String console() const { return panel->scriptEditor->zidadidDocument.getAllContent(); }

    std::unique_ptr<XLuaDriverContainer> document;
    juce::Component mainWindow;
    std::unique_ptr<XLuaDriverEditorPanel> panel;
    XLuaDeviceDriverDefinition* installed = nullptr;
    PanelSaveRecorder saves;
    TestMessageBoxes boxes;
};

TEST_F (XLuaDriverEditorPanelTest, TabsShowTheFormTheScriptAndThePagesAndSizeTheDocument)
{
    EXPECT_EQ (panel->editor, panel->driverEditor.get());
    EXPECT_EQ (panel->tabBar->getCurrentTabIndex(), 0);
    EXPECT_FALSE (panel->pageList.isVisible());
    EXPECT_EQ (panel->driverEditor->viewWidth, 976);
    EXPECT_EQ (panel->driverEditor->viewHeight, 640);
    EXPECT_EQ (document->containerWidth, 976);
    EXPECT_EQ (document->containerHeight, 800);

    // A tab picked with the bar, as a click picks it.
    panel->tabBar->setCurrentTabIndex (1);
    EXPECT_EQ (panel->editor, panel->scriptEditor.get());
    EXPECT_EQ (document->containerHeight, 640);
    EXPECT_EQ (panel->scriptEditor->scriptEditor->getBottom(), 640 - 10);

    // Two dials named "Power" and one "Input" on the pages: the UI names sorted, each once.
    for (auto* name : { "Power", "Input", "Power" })
    {
        auto dial = make<XControlDialComponent> (112000, document->children[0]);
        dial->XcreateInitialLuaDriverControlParameter();
        auto* parameter = dynamic_cast<XDSPGenericParameterID*> (dial->XgetFirstParameter());
        ASSERT_NE (parameter, nullptr);
        ASSERT_TRUE (parameter->XreplaceKeyAttr (0, juce::String (name)));
        ASSERT_TRUE (dynamic_cast<XBaseContainer*> (document->children[0])->XaddChild (dial.release()));
    }

    panel->tabBar->setCurrentTabIndex (2);
    EXPECT_EQ (document->availableUINames, "Input\nPower\n");
    EXPECT_EQ (panel->editor, pageEditor (0));
    EXPECT_TRUE (panel->pageList.isVisible());
    EXPECT_EQ (panel->pageList.getWidth(), 140);
    EXPECT_EQ (XComponentSelectionPanel::XgetInstance()->selectionDisplay->currentKind, QUELTO_TREE_LUA_UI);

    panel->pageList.XselectPageItem (1);
    EXPECT_EQ (panel->editor, pageEditor (1));
    panel->tabBar->setCurrentTabIndex (0);
    EXPECT_EQ (XComponentSelectionPanel::XgetInstance()->selectionDisplay->currentKind, QUELTO_TREE_NONE);
    panel->tabBar->setCurrentTabIndex (2);
    EXPECT_EQ (panel->editor, pageEditor (1));

    // A change of the document offers Save.
    auto* bar = dynamic_cast<XLuaEditorTitleBar*> (panel->titleBar.get());
    ASSERT_NE (bar, nullptr);
    document->XsetDriverAuthor ("Dee");
    drainMessageQueue();
    EXPECT_TRUE (bar->saveButton->isVisible());
}

TEST_F (XLuaDriverEditorPanelTest, TestingRunsTheDriverAgainstTheAddressAndStopsIt)
{
    // A modified driver: "No" to saving leaves everything as it was.
    document->modified = true;
    pressSwitch();
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, "Do you wish to save any changes to the Lua driver before closing?");
    EXPECT_FALSE (panel->testing);

    // "Yes" saves through the panel's listeners; an address that is none asks again.
    document->modified = true;
    boxes.answer (1);
    panel->deviceIP = "10.0.0";
    boxes.answer (XZidadidDeviceIPMappingDialog::C_ok);
    pressSwitch();
    EXPECT_EQ (saves.saves, 1);
    ASSERT_EQ (boxes.requests.size(), 5u);
    EXPECT_EQ (boxes.requests[2].kind, XMessageBoxRequest::Kind::dialog);
    EXPECT_EQ (boxes.requests[2].title, "Device Control IP Setup");
    EXPECT_EQ (boxes.requests[3].message, "Invalid IP address format. Please retry.");
    EXPECT_EQ (boxes.requests[4].kind, XMessageBoxRequest::Kind::dialog);
    EXPECT_FALSE (panel->testing);

    document->modified = false;
    startTesting ("127.0.0.1");
    ASSERT_TRUE (panel->testing);
    EXPECT_TRUE (XLuaDeviceDriverManager::C_debugMode);
    EXPECT_EQ (panel->mappedDeviceID, 0x0F0000007F000001LL);
    EXPECT_FALSE (panel->driverEditor->editable);
    EXPECT_FALSE (dynamic_cast<XControlPanelEditor*> (pageEditor (0))->editingState);
    ASSERT_NE (panel->processor, nullptr);
    EXPECT_TRUE (pumpUntil ([this] { return console().contains ("hello 127.0.0.1"); }, 10000)) << console();

    // Apply restarts the driver with the edited script; Clear empties the console.
    panel->tabBar->setCurrentTabIndex (1);
    auto& page = *panel->scriptEditor;
    page.scriptEditor->moveCaretToEnd (false);
    page.scriptEditor->insertTextAtCaret ("function LuaDriverInitialization (id, ip, params) PID = id XZidadidLog (id, 'second run\\n') end\n");
    EXPECT_EQ (document->driverDefinition.LUA_SCRIPT, testedScript);
    clickNow (page.applyButton);
    EXPECT_TRUE (pumpUntil ([this] { return console().contains ("second run"); }, 10000)) << console();
    clickNow (page.clearButton);
    EXPECT_TRUE (pumpUntil ([this] { return console().isEmpty(); }, 5000)) << console();

    // Stopping asks about the edited script: Cancel keeps testing, No drops the edit.
    const auto asked = boxes.requests.size();
    boxes.answer (0);
    pressSwitch();
    ASSERT_EQ (boxes.requests.size(), asked + 1);
    EXPECT_EQ (boxes.requests.back().message, "Lua script has been modified during ONLINE testing mode, do you want to save the modified script to your editing session?");
    EXPECT_TRUE (panel->testing);

    boxes.answer (2);
    pressSwitch();
    EXPECT_FALSE (panel->testing);
    EXPECT_FALSE (XLuaDeviceDriverManager::C_debugMode);
    EXPECT_EQ (panel->processor, nullptr);
    EXPECT_EQ (XLuaDeviceDriverManager::XgetInstance()->XgetDeviceDriverProcessor ("127.0.0.1"), nullptr);
    EXPECT_EQ (page.scriptDocument.getAllContent(), testedScript);
    EXPECT_TRUE (panel->driverEditor->editable);
    EXPECT_TRUE (dynamic_cast<XControlPanelEditor*> (pageEditor (0))->editingState);
    EXPECT_FALSE (document->modified);
}

TEST_F (XLuaDriverEditorPanelTest, ARefusedOrVanishedDriverLeavesThePanelInDesign)
{
    // Another driver holds the address: the manager's refusal is shown and design stays.
    juce::String message;
    ASSERT_TRUE (XLuaDeviceDriverManager::XregisterLuaDeviceDriverProcessing ("127.0.0.2", installed, nullptr, message));
    startTesting ("127.0.0.2");
    EXPECT_FALSE (panel->testing);
    EXPECT_EQ (boxes.requests.back().message, "Device Driver already registered for IP address : 127.0.0.2");
    EXPECT_TRUE (panel->driverEditor->editable);

    // A driver removed elsewhere while testing: stopping says so and still returns to design.
    startTesting ("127.0.0.3");
    ASSERT_TRUE (panel->testing);
    ASSERT_TRUE (XLuaDeviceDriverManager::XunregisterLuaDeviceDriverProcessing ("127.0.0.3", message));
    pressSwitch();
    EXPECT_EQ (boxes.requests.back().message, "Cannot find Lua processor for IP address : 127.0.0.3");
    EXPECT_FALSE (panel->testing);

    // A panel closed while testing is no longer told of the console.
    startTesting ("127.0.0.4");
    auto* processor = panel->processor;
    ASSERT_NE (processor, nullptr);
    panel.reset();
    processor->XZidadidLog ("after the panel\n");
    drainMessageQueue();
}
