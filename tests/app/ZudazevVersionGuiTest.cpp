/*
 * Feeds version reports into the program and checks what comes out: the dialogs asked for, the
 * settings, the XVersionStatics values and the settings file. The first test hands reports over
 * directly, one table row at a time, each with a new VersionSettings. The second starts the
 * program and reports from another thread, so its effects appear once messages are pumped. Both
 * work on the shared XSystemSetting::C_Singleton and therefore set the fields they depend on
 * before reporting. Boxes are collected as requests in app.boxes, where the tests count and read
 * them.
 */
#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "dialogs/XZidadidNewSWDetectedDialog.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XOem.h"
#include "support/TestGui.h"
#include "support/TestProcess.h"

#include <atomic>
#include <thread>

using AppFixtures::StartedApplication;

namespace
{
    /** The settings a report is weighed against, in a home folder of the test's own. */
    struct VersionSettings
    {
        // Saved in the initialiser list, before the body overwrites it, so that the destructor can
        // put it back.
        VersionSettings() : previousEdition (XOem::C_CurrentOEM)
        {
            XOem::C_CurrentOEM = QUELTO_OEM_QUELTO; // an edition with a help document
            // Members are built before this body runs, so the folder is asked for after app has
            // been set up.
            XSystemSetting::C_Singleton.appDataFolder = XSystemSetting::XgetApplicationDataFolder().getFullPathName();
        }

        // A destructor body runs before the members go, so the edition is restored while app still
        // exists.
        ~VersionSettings() { XOem::C_CurrentOEM = previousEdition; }

        juce::File helpFile() const { return Zudazev::XgetHelpFile(); }

        // Kind and title must both match: other boxes, such as the driver notice of kind info, are
        // not counted.
        int versionDialogs() const
        {
            return (int) std::count_if (app.boxes.requests.begin(), app.boxes.requests.end(), [] (const auto& r)
            {
                return r.kind == XMessageBoxRequest::Kind::dialog && r.title == XLabelText::XgetLabel (739);
            });
        }

        // Declared first, hence built before previousEdition is read and destroyed after it.
        StartedApplication app; // settings only: the window is not started
        QueltoOemID previousEdition;
    };
}

// The second test starts and ends the program for real.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevVersionGui);

// Each row sets the stored state, hands over one report and compares dialog, help state, display
// flag and settings file with the row's expectations.
TEST (ZudazevVersionGui, ReportsShowTheDialogOnlyWhenTheUserIsToHearOfThem)
{
    // help: the local help file ("missing", or present with the stored help version "same" or
    // an older one "old"). The stored software version is "4.0" in every row.
    struct Case
    {
        // Added to the failure messages, since the rows share the same check lines.
        const char* what;
        bool displayOn, softwareNew, firmwareNew;
        const char* version;
        const char* help;
        // The expected outcome: a dialog shown, a help update pending, and the display flag after
        // the report.
        bool dialog, helpNew, displayAfter;
    };

    // Rows one and two differ in the version alone: 5.0 against the stored 4.0 shows the dialog
    // and turns messages on, while 4.0 against 4.0 stays silent. Version 6.0 without new software
    // shows nothing, yet turns messages on as well.
    const Case cases[] = {
        { "first report of a new version, messages off", false, true, false, "5.0", "same", true, false, true },
        { "same version again, messages off",            false, true, false, "4.0", "same", false, false, false },
        { "same version, messages off, help missing",    false, true, false, "4.0", "missing", false, true, false },
        { "same version, messages on",                   true, true, false, "4.0", "same", true, false, true },
        { "new firmware only, messages off",             false, false, true, "4.0", "same", true, false, false },
        { "other version without new software",          false, false, false, "6.0", "same", false, false, true },
        { "messages on, only the help is older",         true, false, false, "4.0", "old", true, true, true },
    };

    for (const auto& c : cases)
    {
        VersionSettings s;
        auto& settings = XSystemSetting::C_Singleton;
        // Help versions are kept by language, so the entry prepared is the one for the current
        // language.
        const auto language = settings.language;
        settings.displayNewVersionMessage = c.displayOn;
        settings.lastDetectedSoftwareVersion = "4.0";
        settings.lastDetectedHelpVersion[language] = "H2";
        settings.helpUpdatePending = false;
        settings.pendingHelpVersion = {};

        const auto help = s.helpFile();
        // Checked before the file is created below; a failure here ends the whole test, not just
        // the row.
        ASSERT_NE (help, juce::File()) << "the edition has a help file";

        if (juce::String (c.help) != "missing")
        {
            // An empty file is enough: "same" and "old" differ in the version the report carries,
            // not in the file.
            ASSERT_TRUE (help.create().wasOk());
        }

        Zudazev::XVersionReport report;
        report.softwareNew = c.softwareNew;
        report.firmwareNew = c.firmwareNew;
        report.version = c.version;
        // A missing file is reported with the stored H2, so in that row the pending help update
        // comes from the absence alone.
        report.helpVersion = juce::String (c.help) == "old" ? "H3" : "H2";
        report.downloadURL = "https://example.invalid/setup.zip";
        // The markup characters must arrive unchanged, as the check of C_versionNote below
        // demands.
        report.versionNote = "note <&>";
        Zudazev::XtakeVersionReport (report);

        EXPECT_EQ (s.versionDialogs(), c.dialog ? 1 : 0) << c.what;
        EXPECT_EQ (settings.helpUpdatePending, c.helpNew) << c.what;
        EXPECT_EQ (settings.pendingHelpVersion, c.helpNew ? report.helpVersion : juce::String()) << c.what;
        EXPECT_EQ (settings.displayNewVersionMessage, c.displayAfter) << c.what;
        // The reported version is taken over in every row, with or without a dialog.
        EXPECT_EQ (settings.lastDetectedSoftwareVersion, juce::String (c.version)) << c.what;

        // These values are static and could still hold an earlier row's report, so they are
        // compared just where a dialog is expected.
        if (c.dialog)
        {
            EXPECT_EQ (XVersionStatics::C_version, report.version) << c.what;
            EXPECT_EQ (XVersionStatics::C_helpVersion, report.helpVersion) << c.what;
            EXPECT_EQ (XVersionStatics::C_versionNote, report.versionNote) << c.what;
            EXPECT_EQ (XVersionStatics::C_downloadURL, report.downloadURL) << c.what;
            EXPECT_EQ (XVersionStatics::C_swChanged, c.softwareNew) << c.what;
            EXPECT_EQ (XVersionStatics::C_fwChanged, c.firmwareNew) << c.what;
            EXPECT_EQ (XVersionStatics::C_helpChanged, c.helpNew) << c.what;
            EXPECT_NE (XZidadidNewSWDetectedDialog::C_Singleton, nullptr) << c.what;
        }

        // A new software version is remembered in the settings file at once.
        const auto stored = s.app.settingsFile().loadFileAsString();
        // The quotes keep the search to a whole value. In the 4.0 rows it must be absent, because
        // 4.0 was set in memory alone.
        EXPECT_EQ (stored.contains ("\"" + juce::String (c.version) + "\""), juce::String (c.version) != "4.0") << c.what << "\n" << stored;

        // A dialog left over would also satisfy the next row's check that C_Singleton is not null.
        XBaseDialog::XdeleteAllDialogs();
    }
}

// Calls both handlers on a thread of their own, then looks twice: before any message is pumped and
// after.
TEST (ZudazevVersionGui, TheCheckersReportsReachTheMessageThreadWithoutWaitingForIt)
{
    VersionSettings s;
    // Set before start(), so that the answer is there when startup asks.
    s.app.boxes.answer (1); // offline work
    s.app.start();
    ASSERT_TRUE (s.app.waitForStartup());
    auto& settings = XSystemSetting::C_Singleton;
    settings.displayNewVersionMessage = false;
    settings.lastDetectedSoftwareVersion = "4.0";
    auto& controller = s.app.controller();
    // Drops the requests made during startup; otherwise neither the emptiness check nor back()
    // would speak of the reports.
    s.app.boxes.requests.clear();

    // Both reports come from another thread, which returns before anything is shown.
    std::atomic<bool> returned { false };
    juce::String driverText ("Driver A 1.2\n");
    // The strings made inside the lambda are gone when the thread ends, before the message thread
    // shows anything, so "5.1" can arrive below only if the handler kept its value.
    std::thread checker ([&]
    {
        juce::String version ("5.1"), help ("H2"), url ("https://example.invalid/s.zip"), note ("n");
        controller.XsoftwareVersionModifiedHandler (true, false, version, help, url, note);
        controller.XluaDriverModifiedHandler (driverText);
        returned = true;
    });
    // Nothing pumps messages during the join, so a handler that waited for the message thread
    // would hang here.
    checker.join();
    EXPECT_TRUE (returned);
    EXPECT_TRUE (s.app.boxes.requests.empty());

    // Waits for both reports: one version dialog and at least one more request.
    ASSERT_TRUE (pumpUntil ([&] { return s.versionDialogs() == 1 && s.app.boxes.requests.size() >= 2; }));
    EXPECT_EQ (settings.lastDetectedSoftwareVersion, "5.1");
    EXPECT_EQ (XVersionStatics::C_version, "5.1");

    // The driver notice: its text right after the fixed lines.
    const auto& notice = s.app.boxes.requests.back();
    // The driver report was sent second, so its notice is the last request.
    EXPECT_EQ (notice.kind, XMessageBoxRequest::Kind::info);
    EXPECT_EQ (notice.message, XLiteral::XgetLiteral (439) + driverText);

    // Without a text the notice is the fixed lines alone.
    Zudazev::XdisplayLuaDriverDialog (nullptr);
    EXPECT_EQ (s.app.boxes.requests.back().message, XLiteral::XgetLiteral (439));
}
