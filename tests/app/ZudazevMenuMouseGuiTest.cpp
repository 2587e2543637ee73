#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "dialogs/XBaseDialog.h"
#include "gui/panels/XViewPanels.h"
#include "model/project/XProjectContainer.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XOem.h"
#include "support/TestProcess.h"
#include "thirdparty/XLuaDeviceDriverManager.h"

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

    // Dialogs of the settings and about menus, each under its title.
    struct DialogCase { int menu; int item; int title; };
    const DialogCase dialogs[] = { { 1, 15, 236 }, { 7, 6, 204 } };

    for (const auto& d : dialogs)
    {
        const auto before = choose (d.menu, { label (d.item) });
        EXPECT_TRUE (pumpUntil ([&] { return asked (boxes, before).contains (dialogTitled (d.title)); })) << label (d.item);
        XBaseDialog::XdeleteAllDialogs();
    }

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
    auto before = choose (4, { systemMenu, label (752) });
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
