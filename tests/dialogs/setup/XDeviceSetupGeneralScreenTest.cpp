#include "dialogs/setup/SetupVarnelUnitFixture.h"
#include "dialogs/setup/XDeviceSetupGeneralScreen.h"
#include "services/XLiteral.h"
#include "services/XSystemSetting.h"

#include <gtest/gtest.h>

// The General tab on a simulated Varnel DSP unit, boxes and file choosers answered in place of the
// user: which rows a unit gets, the name, password, reboot and download commands reaching the unit,
// and refused input sending nothing.

namespace
{
using GeneralScreen = XDeviceSetupGeneralScreen;

class XDeviceSetupGeneralScreenTest : public SetupScreenFixture<XVarnelDSPDeviceProxy, XVarnelDSPPhysicalDevice, GeneralScreen>
{
protected:
    XDeviceSetupGeneralScreenTest() : SetupScreenFixture (0x001C2A0D0001ull, "GENERIC_VARNEL_DSP", "GENERIC_VARNEL_DSP") {}

    /** The unit offers its project backup and diagnostic report files. */
    void offerFiles()
    {
        unit->setFile ("/root/report", "report");
        unit->setFile ("/root/data/ProjectFileBackup.xml", "<PROJECT/>");
        bool changed = false;
        proxy->xcheckDSPDeviceConfigFileStatus (changed);
    }

    std::vector<bool> shownRows() const
    {
        std::vector<bool> shown;

        for (int r = 0; r < GeneralScreen::rowCount; ++r)
            shown.push_back (screen.XisRowShown ((GeneralScreen::Row) r));

        return shown;
    }
};

TEST_F (XDeviceSetupGeneralScreenTest, RowsFollowWhatTheUnitSupportsAndItsLogin)
{
    // Everything: online, logged in, both files on the unit, SET_PASS and REMOTE_RST, a serial number.
    offerFiles();
    ASSERT_TRUE (device->XgetDeviceSerialNumber().isNotEmpty());
    screen.XactivateScreen (device.get());
    EXPECT_EQ (shownRows(), std::vector<bool> (7, true));
    EXPECT_EQ (screen.getHeight(), 10 + 65 + 130 + 10 + 5 * 65);
    EXPECT_EQ (screen.XgetRowTop (GeneralScreen::securityRow), 215);
    EXPECT_EQ (screen.nameField.getText(), "Stage Left");
    EXPECT_FALSE (screen.nameField.isEnabled());
    EXPECT_TRUE (screen.modifyButton.isEnabled());
    EXPECT_EQ (screen.changePasswordButton.getButtonText(), "Add Password");
    EXPECT_FALSE (screen.clearPasswordButton.isEnabled());

    // A password the program was not given: no backup, no reboot, no renaming; the rows below move up.
    setRecord ([] (XVarnelDeviceID& r) { r.devicePassword = "SECRET"; r.localPassword = "WRONG"; });
    screen.XactivateScreen (device.get());
    EXPECT_EQ (shownRows(), (std::vector<bool> { true, true, true, false, true, true, false }));
    EXPECT_FALSE (screen.modifyButton.isEnabled());
    EXPECT_EQ (screen.changePasswordButton.getButtonText(), "Change Password");
    EXPECT_TRUE (screen.clearPasswordButton.isEnabled());
    EXPECT_EQ (screen.XgetRowTop (GeneralScreen::diagnosticRow), 215 + 65);
    EXPECT_EQ (screen.backupButton.getParentComponent(), nullptr);

    // Offline: the rows stay, their buttons are disabled.
    setRecord ([] (XVarnelDeviceID& r) { r.devicePassword = {}; });
    proxy->XsetProxyOnlineStatus (false);
    screen.XactivateScreen (device.get());
    EXPECT_FALSE (screen.modifyButton.isEnabled());
    EXPECT_FALSE (screen.rebootButton.isEnabled());
    EXPECT_FALSE (screen.logButton.isEnabled());
}

TEST_F (XDeviceSetupGeneralScreenTest, AUnitOfAnotherKindGetsNameAndIdentityOnly)
{
    XPhysicalDevice plain (proxy.get());
    screen.XactivateScreen (&plain);
    EXPECT_EQ (shownRows(), (std::vector<bool> { true, true, false, false, false, false, false }));
    EXPECT_FALSE (screen.modifyButton.isEnabled());
    EXPECT_EQ (screen.getHeight(), 10 + 65 + 130 + 10);
    screen.XdeActivateScreen();
}

TEST_F (XDeviceSetupGeneralScreenTest, AConfirmedNewNameReachesTheUnitAndRefusedNamesSendNothing)
{
    addKnownUnit ("Lobby");
    screen.XactivateScreen (device.get());

    const struct
    {
        juce::String typed;
        int messageRow;
    } refused[] = {
        { "Stage Left", 101 }, // unchanged
        { "", 51 },
        { "   ", 51 },
        { "Lobby", 52 },       // another unit's
    };

    for (const auto& c : refused)
    {
        SCOPED_TRACE ("'" + c.typed + "'");
        boxes.requests.clear();
        clickNow (screen.modifyButton);
        ASSERT_TRUE (screen.XisEditingName());
        screen.nameField.setText (c.typed, juce::dontSendNotification);
        clickNow (screen.modifyButton); // Apply

        ASSERT_EQ (boxes.requests.size(), 1u);
        EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
        EXPECT_EQ (boxes.requests[0].message, XLiteral::XgetLiteral (c.messageRow));
        EXPECT_FALSE (screen.XisEditingName());
        EXPECT_EQ (screen.nameField.getText(), "Stage Left");
    }

    // Letter case makes another name; No to the question sends nothing either.
    boxes.requests.clear();
    clickNow (screen.modifyButton);
    screen.nameField.setText ("LOBBY", juce::dontSendNotification);
    clickNow (screen.modifyButton);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, "Will rename device to \"LOBBY\"\nDo you want to proceed?");
    EXPECT_EQ (screen.nameField.getText(), "Stage Left");
    drainMessageQueue();
    EXPECT_TRUE (nothingSentOf ("SetStr"));

    // Yes: command 1 on the pool, the success box, the field keeps the new name.
    boxes.requests.clear();
    boxes.answer (1);
    clickNow (screen.modifyButton);
    screen.nameField.setText ("Balcony", juce::dontSendNotification);
    clickNow (screen.modifyButton);
    EXPECT_TRUE (waitForSent ("SetStr /Dev/Name:Balcony"));
    EXPECT_EQ (boxes.messages(), (juce::StringArray { "Will rename device to \"Balcony\"\nDo you want to proceed?", "Device name set successful." }));
    EXPECT_EQ (screen.nameField.getText(), "Balcony");
    EXPECT_FALSE (screen.XisEditingName());
}

TEST_F (XDeviceSetupGeneralScreenTest, PasswordsAreCheckedUpperCasedAndAnEmptyOneIsRefused)
{
    setRecord ([] (XVarnelDeviceID& r) { r.devicePassword = "OLD1"; r.localPassword = "OLD1"; });
    screen.XactivateScreen (device.get());
    ASSERT_TRUE (screen.XisRowShown (GeneralScreen::securityRow));

    const struct
    {
        const char* name;
        juce::StringArray typed; // current, new, confirmation
        juce::String message;
    } refused[] = {
        { "wrong current password", { "old2" }, "Invalid Password. Please retry." },
        { "confirmation differs", { "old1", "abc", "abd" }, "New password verification error. Please retry." },
        { "empty new password", { "old1", "", "" }, "Invalid Password. Please retry." },
    };

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        boxes.requests.clear();

        // An empty reply leaves the prompt's value as it starts: empty.
        for (auto& t : c.typed)
            boxes.answer (1, t);

        clickNow (screen.changePasswordButton);
        ASSERT_FALSE (boxes.requests.empty());
        EXPECT_TRUE (boxes.requests[0].password);
        EXPECT_EQ (boxes.requests.back().message, c.message);
        boxes.answers.clear();
    }

    drainMessageQueue();
    EXPECT_TRUE (nothingSentOf ("SetStr"));

    // Lower case current password passes; a new one typed in lower case and confirmed in upper case is set upper-cased.
    boxes.requests.clear();
    boxes.answer (1, "old1");
    boxes.answer (1, "new2");
    boxes.answer (1, "NEW2");
    clickNow (screen.changePasswordButton);
    EXPECT_TRUE (waitForSent ("SetStr /Dev/Password:NEW2"));
    EXPECT_TRUE (pumpUntil ([&] { return boxes.requests.back().message == "Password has successfully been set for device."; }));
    EXPECT_EQ (proxy->XgetDeviceLocalPassword(), "NEW2");
    EXPECT_FALSE (logText().contains ("NEW2"));

    // A Varnel unit takes a long password whole.
    const juce::String longOne ("a-password-of-twenty");
    boxes.requests.clear();
    setRecord ([] (XVarnelDeviceID& r) { r.devicePassword = {}; });
    screen.XactivateScreen (device.get());
    boxes.answer (1, longOne);
    boxes.answer (1, longOne);
    clickNow (screen.changePasswordButton);
    EXPECT_TRUE (waitForSent ("SetStr /Dev/Password:" + longOne.toUpperCase().toStdString()));
    EXPECT_TRUE (pumpUntil ([&] { return boxes.requests.back().message == "Password has successfully been set for device."; }));
}

TEST_F (XDeviceSetupGeneralScreenTest, ThePasswordMessagesFollowTheUnitsAnswer)
{
    setRecord ([] (XVarnelDeviceID& r) { r.devicePassword = "OLD1"; r.localPassword = "OLD1"; });
    screen.XactivateScreen (device.get());

    const struct
    {
        const char* name;
        juce::Button* button;
        juce::StringArray typed; // current password, then what the action asks
        const char* sent;
        const char* done;
    } actions[] = {
        { "change", &screen.changePasswordButton, { "old1", "new3", "new3" }, "SetStr /Dev/Password:NEW3", "Password has successfully been set for device." },
        { "clear", &screen.clearPasswordButton, { "old1", "" }, "SetStr /Dev/Password:", "Password has been cleared for device." },
    };

    for (const auto& a : actions)
    {
        SCOPED_TRACE (a.name);

        // The action with the unit answering its password request so.
        const auto act = [&] (SimBehaviour answer)
        {
            unit->script ("/Dev/Password", answer);
            unit->clearReceived();
            boxes.requests.clear();

            for (auto& t : a.typed)
                boxes.answer (1, t);

            clickNow (*a.button);
            EXPECT_TRUE (waitForSent (a.sent));
        };

        // The unit refuses: told so, and the program keeps the password it had.
        act (SimBehaviour::result (3));
        EXPECT_TRUE (pumpUntil ([&] { return boxes.messages().contains ("Password set failed. Please retry."); }));
        EXPECT_FALSE (boxes.messages().contains (a.done));
        EXPECT_EQ (proxy->XgetDeviceLocalPassword(), "OLD1");

        // The unit holds its answer: the tab does not wait for it, and says nothing before it.
        act (SimBehaviour::holdUntilReleased());
        const auto asked = boxes.requests.size();
        pumpMessages (100);
        EXPECT_EQ (boxes.requests.size(), asked);
        unit->release();
        EXPECT_TRUE (pumpUntil ([&] { return boxes.requests.size() == asked + 1; }));
        EXPECT_EQ (boxes.requests.back().message, a.done);

        // Put back for the next action.
        setRecord ([] (XVarnelDeviceID& r) { r.devicePassword = "OLD1"; r.localPassword = "OLD1"; });
    }

    EXPECT_FALSE (logText().contains ("NEW3"));
}

TEST_F (XDeviceSetupGeneralScreenTest, ClearingThePasswordAsksForItFirst)
{
    setRecord ([] (XVarnelDeviceID& r) { r.devicePassword = "OLD1"; r.localPassword = "OLD1"; });
    screen.XactivateScreen (device.get());

    // No to the question: nothing.
    boxes.answer (1, "old1");
    boxes.answer (0);
    clickNow (screen.clearPasswordButton);
    EXPECT_EQ (boxes.requests.back().message, "Are you sure you want to clear the password?");

    boxes.requests.clear();
    boxes.answer (1, "old1");
    boxes.answer (1);
    clickNow (screen.clearPasswordButton);
    EXPECT_TRUE (waitForSent ("SetStr /Dev/Password:"));
    EXPECT_TRUE (pumpUntil ([&] { return boxes.requests.back().message == "Password has been cleared for device."; }));
    const auto lines = sent();
    EXPECT_EQ (std::count (lines.begin(), lines.end(), std::string ("SetStr /Dev/Password:")), 1);
}

TEST_F (XDeviceSetupGeneralScreenTest, RebootAndDownloadsGoToTheUnitAfterTheirQuestions)
{
    offerFiles();
    screen.XactivateScreen (device.get());
    const auto folder = this->folder.get();

    // Reboot: Cancel sends nothing, Ok sends the reset.
    boxes.answer (0);
    clickNow (screen.rebootButton);
    EXPECT_EQ (boxes.requests.back().message,
               "This will remotely reboot the device : Stage Left\nIt will not affect any user data or Ethernet settings.\n\nDo you want to proceed?");
    boxes.answer (1);
    clickNow (screen.rebootButton);
    EXPECT_TRUE (waitForSentStarting ("Reset"));

    // Diagnostic report: question, then the file; the unit's file lands there and the folder is remembered.
    const auto report = folder.getChildFile ("reports/report.txt");
    report.getParentDirectory().createDirectory();
    boxes.answer (1);
    boxes.answer (1, report.getFullPathName());
    clickNow (screen.diagnosticButton);
    EXPECT_TRUE (pumpUntil ([&] { return report.loadFileAsString() == "report"; }));
    EXPECT_EQ (XSystemSetting::C_Singleton.browseFolder, report.getParentDirectory());
    EXPECT_EQ (boxes.requests.back().pattern, "*");

    // Project backup.
    const auto backup = folder.getChildFile ("site.pjxml");
    boxes.answer (1, backup.getFullPathName());
    clickNow (screen.backupButton);
    EXPECT_TRUE (pumpUntil ([&] { return backup.loadFileAsString() == "<PROJECT/>"; }));
    EXPECT_EQ (boxes.requests.back().pattern, "*.pjxml");
    EXPECT_TRUE (boxes.requests.back().warnAboutOverwriting);
}

TEST_F (XDeviceSetupGeneralScreenTest, LogFilesAreRequestedPolledAndDownloaded)
{
    screen.XactivateScreen (device.get());
    ASSERT_TRUE (screen.XisRowShown (GeneralScreen::logRow));

    clickNow (screen.logButton);
    EXPECT_TRUE (waitForSent ("Set /CPU/Log/Prepare:1"));

    // No archive yet: the button waits, disabled.
    screen.timerCallback();
    EXPECT_EQ (screen.logButton.getButtonText(), "Request in Progress ...");
    EXPECT_FALSE (screen.logButton.isEnabled());

    unit->setFile ("/root/tmp/quelto_log.tar.gz", "archive");
    screen.timerCallback();
    EXPECT_EQ (screen.logButton.getButtonText(), "Download Log Files");
    EXPECT_TRUE (screen.logButton.isEnabled());
    EXPECT_EQ (screen.logButton.getTooltip(), "Log files are available to download");

    const auto archive = folder.get().getChildFile ("logs.gz");
    boxes.answer (1, archive.getFullPathName());
    clickNow (screen.logButton);
    EXPECT_TRUE (pumpUntil ([&] { return archive.existsAsFile() && archive.getSize() > 0; }));
    EXPECT_EQ (boxes.requests.back().pattern, "*.gz");

    // Leaving the tab ends the request.
    screen.XdeActivateScreen();
    EXPECT_FALSE (screen.isTimerRunning());
    EXPECT_EQ (screen.logButton.getButtonText(), "Request Log Files");
}

TEST_F (XDeviceSetupGeneralScreenTest, TheUnitGoingAwayDuringANameEditLeavesTheEditWithoutReadingIt)
{
    auto doomed = std::make_unique<XVarnelDSPPhysicalDevice> (proxy.get());
    screen.XactivateScreen (doomed.get());
    clickNow (screen.modifyButton);
    screen.nameField.setText ("Half typed", juce::dontSendNotification);

    doomed.reset();
    EXPECT_EQ (screen.XgetBoundDevice(), nullptr);
    EXPECT_FALSE (screen.XisEditingName());

    // Buttons of the unbound tab touch nothing.
    clickNow (screen.changePasswordButton);
    clickNow (screen.rebootButton);
    EXPECT_TRUE (boxes.requests.empty());
}
}
