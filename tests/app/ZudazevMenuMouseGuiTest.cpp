#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "app/ZudazevCommandTable.h"
#include "dialogs/XBaseDialog.h"
#include "dialogs/XZidadidLuaDriverBuilderDialog.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XLuaDriverEditorPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/panels/XViewPanels.h"
#include "model/project/XProjectContainer.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XOem.h"
#include "support/TestProcess.h"
#include "thirdparty/XLuaDeviceDriverManager.h"
#include "thirdparty/XLuaDriverContainer.h"

#include <deque>

using AppFixtures::StartedApplication;

namespace
{
    juce::String label (int row) { return XLabelText::XgetLabel (row); }

    /** The boxes asked since a count, as "kind:title|message" lines. */
    juce::StringArray asked (const TestMessageBoxes& boxes, size_t from)
    {
        juce::StringArray lines;

        for (auto i = from; i < boxes.requests.size(); ++i)
            lines.add (juce::String ((int) boxes.requests[i].kind) + ":" + boxes.requests[i].title + "|" + boxes.requests[i].message);

        return lines;
    }

    juce::String dialogTitled (int row) { return juce::String ((int) XMessageBoxRequest::Kind::dialog) + ":" + label (row) + "|"; }
}

// The program is started and ended for real.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevMenuMouseGui);

TEST (ZudazevMenuMouseGui, EveryMenuPathChosenWithTheMouseReachesItsAction)
{
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& c = started.controller();
    auto& window = started.window();
    auto& boxes = started.boxes;
    juce::String failure;

    const auto choose = [&] (int menu, const juce::StringArray& path)
    {
        const auto before = boxes.requests.size();
        EXPECT_TRUE (AppFixtures::chooseFromMenuBar (window, menu, path, failure)) << failure;
        return before;
    };

    // View: each view by its item.
    choose (2, { label (167) });
    EXPECT_TRUE (pumpUntil ([&] { return c.currentView == 1; })) << "Dante view";
    EXPECT_TRUE (c.danteViewPanel->isVisible());
    choose (2, { label (0) });
    EXPECT_TRUE (pumpUntil ([&] { return c.currentView == 0; })) << "network view";
    EXPECT_TRUE (c.networkViewPanel->isVisible());

    // Dialogs of the settings, about and device management menus, each under its title.
    struct DialogCase { int menu; int item; int title; };
    const DialogCase dialogs[] = { { 1, 15, 236 }, { 7, 6, 204 }, { 4, 701, 701 } };

    for (const auto& d : dialogs)
    {
        const auto before = choose (d.menu, { label (d.item) });
        EXPECT_TRUE (pumpUntil ([&] { return asked (boxes, before).contains (dialogTitled (d.title)); })) << label (d.item);
        XBaseDialog::XdeleteAllDialogs();
    }

    // Help: without a help document the user is told where to get one; the help update offers
    // its download.
    auto before = choose (8, { label (7) });
    EXPECT_TRUE (pumpUntil ([&] { return boxes.requests.size() > before; }));
    ASSERT_GT (boxes.requests.size(), before);
    EXPECT_EQ (boxes.requests[before].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_EQ (boxes.requests[before].message, XLiteral::XgetLiteral (353));
    before = choose (8, { label (779) + Zudazev::XgetOfferedHelpVersion() });
    EXPECT_TRUE (pumpUntil ([&] { return asked (boxes, before).contains (dialogTitled (739)); }));
    XBaseDialog::XdeleteAllDialogs();

    // Troubleshooting: both tools ask first (answered Cancel: nothing starts); the Lua debug
    // switch flips.
    struct QuestionCase { int item; int question; };
    for (const auto& q : { QuestionCase { 774, 339 }, QuestionCase { 773, 337 } })
    {
        const auto before = choose (6, { label (770) + label (q.item) });
        EXPECT_TRUE (pumpUntil ([&] { return boxes.requests.size() > before; })) << q.item;
        ASSERT_GT (boxes.requests.size(), before);
        EXPECT_EQ (boxes.requests[before].message, XLiteral::XgetLiteral (q.question));
    }

    EXPECT_FALSE (XLogger::C_heartbeatMonitor || XLogger::C_networkCapture);
    const bool debugLogging = XLuaDeviceDriverManager::C_queltoDarevivoLogMode;
    choose (6, { debugLogging ? "Turn OFF Lua Debug Logging" : "Turn ON Lua Debug Logging" });
    EXPECT_TRUE (pumpUntil ([&] { return XLuaDeviceDriverManager::C_queltoDarevivoLogMode != debugLogging; }));

    // Device Management: the main board's USB update asks before anything (answered Cancel).
    const auto systemMenu = XOem::C_oemLabel[1 * XOem::C_oemCount + XOem::XcurrentIndex()];
    before = choose (4, { systemMenu, label (752) });
    EXPECT_TRUE (pumpUntil ([&] { return boxes.requests.size() > before; }));
    ASSERT_GT (boxes.requests.size(), before);
    EXPECT_EQ (boxes.requests[before].message, XLiteral::XgetLiteral (350));
    EXPECT_TRUE (c.firmwareFilePath.isEmpty());

    // File: the open chooser (cancelled), then a new project.
    before = choose (0, { label (9) });
    EXPECT_TRUE (pumpUntil ([&] { return boxes.requests.size() > before; }));
    ASSERT_GT (boxes.requests.size(), before);
    EXPECT_EQ (boxes.requests[before].kind, XMessageBoxRequest::Kind::openFile);
    EXPECT_EQ (boxes.requests[before].title, XLiteral::XgetLiteral (0));
    EXPECT_EQ (c.projectContainer, nullptr);

    choose (0, { label (8) });
    ASSERT_TRUE (pumpUntil ([&] { return c.projectContainer != nullptr && c.currentView == 2; }));
    EXPECT_TRUE (c.projectEditorPanel->isVisible());

    // Project: the project's information dialog.
    before = choose (3, { label (402) });
    EXPECT_TRUE (pumpUntil ([&] { return asked (boxes, before).contains (dialogTitled (105)); }));
    XBaseDialog::XdeleteAllDialogs();

    // File, Close: the new project is not saved; No closes it and the network view returns.
    boxes.answer (2);
    before = choose (0, { label (12) });
    ASSERT_TRUE (pumpUntil ([&] { return c.projectContainer == nullptr; }));
    ASSERT_GT (boxes.requests.size(), before);
    EXPECT_EQ (boxes.requests[before].kind, XMessageBoxRequest::Kind::yesNoCancel);
    EXPECT_EQ (boxes.requests[before].message, XLiteral::XgetLiteral (16));
    EXPECT_EQ (c.currentView, 0);

    // File, Exit: the exit check passes without a project and the program ends.
    choose (0, { label (14) });
    EXPECT_TRUE (pumpUntil ([&] { return window.XisExitApproved(); }));
}

namespace
{
    /** The user's choice in the Lua driver list, made when the list is shown: the list's own
        buttons set its answer as these do. Other boxes go to the test's answers. */
    struct DriverListChoices : XMessageBoxResponder
    {
        explicit DriverListChoices (TestMessageBoxes& b) : boxes (b) { previous = XMessageBox::XsetResponder (this); }
        ~DriverListChoices() override { XMessageBox::XsetResponder (previous); }

        int XrespondToBox (const XMessageBoxRequest& request, juce::String& reply) override
        {
            if (request.kind == XMessageBoxRequest::Kind::dialog && request.resultType == XZidadidLuaDriverBuilderDialog::C_resultType)
            {
                ++listsShown;

                if (! choices.empty())
                {
                    auto* list = XZidadidLuaDriverBuilderDialog::C_Singleton;
                    list->exitAction = choices.front().first;
                    list->chosenDriverID = choices.front().second;
                    choices.pop_front();
                }

                return 0;
            }

            return boxes.XrespondToBox (request, reply);
        }

        TestMessageBoxes& boxes;
        XMessageBoxResponder* previous = nullptr;
        std::deque<std::pair<int, juce::uint32>> choices;
        int listsShown = 0;
    };
}

TEST (ZudazevMenuMouseGui, ALuaDriverIsCreatedSavedCopiedAndOpenedFromTheLuaMenuAndClosedByItsPanel)
{
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    auto& c = started.controller();
    auto& window = started.window();
    auto& boxes = started.boxes;
    DriverListChoices list (boxes);
    juce::String failure;
    AppFixtures::Mouse mouse;
    using Builder = XZidadidLuaDriverBuilderDialog;

    const auto titleButton = [&c] (QueltoTitleBarButtons b) -> juce::Component*
    {
        auto* bar = dynamic_cast<XLuaEditorTitleBar*> (c.luaDriverEditorPanel != nullptr ? c.luaDriverEditorPanel->XgetTitleBar() : nullptr);

        if (bar == nullptr)
            return nullptr;

        return b == QUELTO_TITLE_BUTTON_SAVE ? bar->saveButton.get() : bar->closeButton.get();
    };
    const auto saveShown = [&] { auto* b = titleButton (QUELTO_TITLE_BUTTON_SAVE); return b != nullptr && b->isShowing(); };

    // Lua > Lua Device Drivers, "Create Custom Device Driver": the editor view on a new driver
    // with the next custom ID, its form in front, Save offered.
    const auto next = XLuaDeviceDriverDefinition::C_maxCustomDriverID + 1;
    list.choices.push_back ({ Builder::C_newDriver, next });
    ASSERT_TRUE (AppFixtures::chooseFromMenuBar (window, 5, { label (842) }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return c.currentView == 4; }));
    ASSERT_NE (c.luaDriverEditorPanel, nullptr);
    ASSERT_NE (c.luaDriverContainer, nullptr);
    EXPECT_EQ (c.luaDriverContainer->driverDefinition.ID, next);
    EXPECT_EQ (c.luaDriverContainer->children.size(), 1) << "a new driver has its first page";
    EXPECT_TRUE (c.luaDriverEditorPanel->isShowing());
    EXPECT_EQ (c.luaDriverEditorPanel->XgetEditor(), c.luaDriverEditorPanel->driverEditor.get());
    EXPECT_FALSE (c.networkViewPanel->isVisible());
    EXPECT_FALSE (c.networkViewButton->isVisible());
    EXPECT_FALSE (c.danteViewButton->isVisible());
    EXPECT_FALSE (c.projectViewButton->isVisible());
    EXPECT_TRUE (c.componentSelectionPanel->isVisible());
    EXPECT_TRUE (c.objectPropertyPanel->isVisible());
    EXPECT_TRUE (saveShown());

    // Save with the mouse: written to the driver cache and installed; Save goes away.
    auto* save = titleButton (QUELTO_TITLE_BUTTON_SAVE);
    ASSERT_NE (save, nullptr);
    mouse.click (*save);
    const juce::File savedFile (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (next));
    ASSERT_TRUE (pumpUntil ([&] { return savedFile.existsAsFile(); }));
    EXPECT_EQ (XLuaDeviceDriverDefinition::C_maxCustomDriverID, next);
    EXPECT_FALSE (saveShown());
    const auto savedName = c.luaDriverContainer->driverDefinition.name;

    // While it is tested the panel's close is refused.
    auto* close = titleButton (QUELTO_TITLE_BUTTON_CLOSE);
    ASSERT_NE (close, nullptr);
    c.luaDriverEditorPanel->testing = true;
    auto before = boxes.requests.size();
    mouse.click (*close);
    ASSERT_GT (boxes.requests.size(), before);
    EXPECT_EQ (boxes.requests[before].message, XLiteral::XgetLiteral (436));
    EXPECT_NE (c.luaDriverContainer, nullptr);
    c.luaDriverEditorPanel->testing = false;

    // Close: nothing changed, so nothing asked; the list opens again. "Copy" of the saved driver:
    // the next ID, a free name, the current user and this moment.
    list.choices.push_back ({ Builder::C_copyDriver, next });
    const auto listsBefore = list.listsShown;
    before = boxes.requests.size();
    mouse.click (*close);
    ASSERT_TRUE (pumpUntil ([&] { return list.listsShown == listsBefore + 1 && c.luaDriverContainer != nullptr; }));
    EXPECT_EQ (boxes.requests.size(), before);
    auto& copy = c.luaDriverContainer->driverDefinition;
    EXPECT_EQ (copy.ID, next + 1);
    EXPECT_NE (copy.name, savedName);
    EXPECT_FALSE (XLuaDeviceDriverDefinition::C_nameChecker.XisNameUsed (copy.name));
    EXPECT_EQ (copy.AUTHOR, juce::SystemStats::getFullUserName());
    EXPECT_EQ (copy.C_DATE, copy.M_DATE);
    EXPECT_TRUE (c.luaDriverContainer->modified);
    EXPECT_TRUE (saveShown());
    EXPECT_EQ (c.currentView, 4);

    // Close the unsaved copy: asked; No drops it. "Edit" of the saved driver: its own ID, no Save.
    list.choices.push_back ({ Builder::C_editDriver, next });
    boxes.answer (2);
    before = boxes.requests.size();
    mouse.click (*titleButton (QUELTO_TITLE_BUTTON_CLOSE));
    ASSERT_TRUE (pumpUntil ([&] { return c.luaDriverContainer != nullptr && c.luaDriverContainer->driverDefinition.ID == next; }));
    ASSERT_GT (boxes.requests.size(), before);
    EXPECT_EQ (boxes.requests[before].message, XLiteral::XgetLiteral (435));
    EXPECT_FALSE (juce::File (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (next + 1)).existsAsFile());
    EXPECT_EQ (c.luaDriverContainer->driverDefinition.name, savedName);
    EXPECT_FALSE (saveShown());
    EXPECT_EQ (c.currentView, 4);

    // The Lua menu is the network view's only: from the editor view it is not offered.
    juce::ApplicationCommandInfo info (ZudazevCommandTable::luaEditor);
    c.getCommandInfo (ZudazevCommandTable::luaEditor, info);
    EXPECT_TRUE ((info.flags & juce::ApplicationCommandInfo::isDisabled) != 0);

    // File, Exit: the unchanged driver closes unasked and the program ends.
    before = boxes.requests.size();
    ASSERT_TRUE (AppFixtures::chooseFromMenuBar (window, 0, { label (14) }, failure)) << failure;
    EXPECT_TRUE (pumpUntil ([&] { return window.XisExitApproved(); }));
    EXPECT_EQ (c.luaDriverContainer, nullptr);
    EXPECT_EQ (c.luaDriverEditorPanel, nullptr);
}
