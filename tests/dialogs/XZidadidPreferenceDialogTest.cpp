/*
 * Drives the general, editing and debug preference screens of one shared dialog through their
 * widgets and checks what reaches the settings. SetUp loads the dialog and clears the modified
 * flag, so a flag found set later comes from the test's own action. A widget's synchronous
 * notification runs the screen's listener, which stores the value and sets the flag; the Done
 * button then writes the file and clears the flag. Font choices wait for their apply button, and
 * the log level bypasses the settings. The last test starts a network service against an occupied
 * port to see a role refused.
 */
#include "dialogs/XZidadidPreferenceDialog.h"
#include "gui/toolkit/XLookAndFeels.h"
#include "ids/XPelorandDeviceID.h"
#include "net/NetTestSupport.h"
#include "net/XNetworkTimerManager.h"
#include "net/protocols/XPelorandService.h"
#include "services/XLiteral.h"
#include "services/ServicesTestSupport.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

// The preference screens: each widget writes its setting at once and marks the settings;
// "Done" writes the file only when something changed.

class XZidadidPreferenceDialogTest : public ServicesFixture
{
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        dialog = XZidadidPreferenceDialog::XgetInstance();
        dialog->XloadDialogData();
        settings().settingsModified = false;
    }

    // The font test installs a look and feel and changes the static font sizes, and the debug test
    // raises the static log level. These outlive the fixture object, so they are put back here;
    // size class 1 is the one the font test finds shown as "Normal".
    void TearDown() override
    {
        XLookAndFeels::C_Singleton.generalLookAndFeel.reset();
        XLookAndFeel::XapplyFontSizeClass (1);
        XLogger::C_CurrentLogLevel = XLOG_ERROR;
        ServicesFixture::TearDown();
    }

    XZidadidPreferenceGeneralScreen& general() { return *XZidadidPreferenceDialog::C_generalScreen; }
    XZidadidPreferenceEditingScreen& editing() { return *XZidadidPreferenceDialog::C_editingScreen; }
    XZidadidPreferenceDebugScreen& debug() { return *XZidadidPreferenceDialog::C_debugScreen; }

    // Both helpers notify synchronously, so the screen's listener has finished when they return
    // and the next line can check the setting. JUCE sends nothing when the selection or toggle
    // state is unchanged.
    static void choose (juce::ComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); }
    static void toggle (juce::Button& button) { button.setToggleState (! button.getToggleState(), juce::sendNotificationSync); }

    XZidadidPreferenceDialog* dialog = nullptr;
    TestMessageBoxes boxes;
};

TEST_F (XZidadidPreferenceDialogTest, EveryGeneralWidgetWritesItsSettingAtOnce)
{
    auto& g = general();
    EXPECT_EQ (g.regionBox.getSelectedId(), settings().region + 1);
    EXPECT_EQ (g.getHeight(), 455);

    struct Case { const char* what; std::function<void()> act; std::function<bool()> stored; };
    // Item IDs start at 1, since JUCE keeps 0 for no selection: region item 6 stores 5. Intervals
    // are stored as values, so offline item 3 stores 12 and polling item 1 stores 0.
    const Case cases[] = {
        { "region", [&] { choose (g.regionBox, 6); }, [] { return settings().region == 5; } },
        { "language", [&] { choose (g.languageBox, 6); }, [] { return settings().language == 5; } },
        { "offline", [&] { choose (g.offlineBox, 3); }, [] { return settings().offlineTolerance == 12; } },
        { "polling", [&] { choose (g.pollingBox, 1); }, [] { return settings().dsp3rdPartyPeriodicRead == 0; } },
        { "skip Dante", [&] { toggle (g.skipDanteToggle); }, [] { return settings().skipDante; } },
        { "start-up", [&] { toggle (g.startupToggle); }, [] { return ! settings().displayStartup; } },
        { "advanced", [&] { toggle (g.advancedToggle); }, [] { return settings().showAdvancedMenu; } },
        { "new version", [&] { toggle (g.newVersionToggle); }, [] { return ! settings().displayNewVersionMessage; } },
        // Offline no service runs: the roles are taken at the next online start.
        { "PC panel role", [&] { toggle (g.pcPanelRoleToggle); }, [] { return settings().pelorandPCPanelRole; } },
        { "Varnel unit role", [&] { toggle (g.unitRoleToggle); }, [] { return settings().varnelUnitRole; } },
    };

    // The rows that expect true need these settings to start false, since a toggle only flips the
    // current state. They are set before XactivateScreen, which copies the settings into the
    // widgets; set afterwards, the toggles would still show the old values.
    settings().skipDante = false;
    settings().showAdvancedMenu = false;
    settings().pelorandPCPanelRole = false;
    settings().varnelUnitRole = false;
    g.XactivateScreen();

    for (auto& c : cases)
    {
        settings().settingsModified = false;
        c.act();
        EXPECT_TRUE (c.stored()) << c.what;
        EXPECT_TRUE (settings().settingsModified) << c.what;
    }

    EXPECT_TRUE (g.danteNote.isVisible()) << "shown while Dante is skipped";
    toggle (g.skipDanteToggle);
    EXPECT_FALSE (g.danteNote.isVisible());

    // The value already stored writes nothing and marks nothing.
    settings().settingsModified = false;
    // The first call moves the box from item 3, left by the table, to item 2; the second finds it
    // there already. Because JUCE stays silent on an unchanged selection, comboBoxChanged is
    // called by hand below to reach the listener's own comparison with the stored value.
    choose (g.offlineBox, 2);
    choose (g.offlineBox, 2);
    settings().settingsModified = false;
    g.comboBoxChanged (&g.offlineBox);
    EXPECT_FALSE (settings().settingsModified);
}

TEST_F (XZidadidPreferenceDialogTest, IntervalsAreShownByRangeAndDoneSavesOnlyChanges)
{
    // Seconds against item, with 0 for no matching item. Several pairs sit on range edges: 5 still
    // belongs to item 2 and 6 already to item 3. Negative values count as 0, and 400 lies past the
    // last range.
    const std::pair<int, int> polling[] = { { -3, 1 }, { 0, 1 }, { 5, 2 }, { 6, 3 }, { 45, 5 }, { 120, 6 }, { 300, 7 }, { 400, 0 } };

    for (auto [seconds, item] : polling)
        EXPECT_EQ (XZidadidPreferenceGeneralScreen::XpollingItemFor (seconds), item) << seconds;

    const std::pair<int, int> offline[] = { { 0, 1 }, { 3, 1 }, { 4, 2 }, { 6, 2 }, { 12, 3 }, { 13, 0 } };

    for (auto [seconds, item] : offline)
        EXPECT_EQ (XZidadidPreferenceGeneralScreen::XofflineItemFor (seconds), item) << seconds;

    // A stored 400 leaves the polling box as it was.
    general().pollingBox.setSelectedId (4, juce::dontSendNotification);
    settings().dsp3rdPartyPeriodicRead = 400;
    general().XactivateScreen();
    EXPECT_EQ (general().pollingBox.getSelectedId(), 4);

    // Deleting the file first makes its existence the proof of a write. The flag is still clear
    // from SetUp, so the first press of Done must leave the file absent.
    const auto file = XSystemSetting::XgetSettingsFile();
    file.deleteFile();
    clickNow (dialog->doneButton);
    EXPECT_FALSE (file.exists()) << "nothing changed, nothing written";

    toggle (general().newVersionToggle);
    clickNow (dialog->doneButton);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_FALSE (settings().settingsModified);
}

TEST_F (XZidadidPreferenceDialogTest, FontsAreTakenOnlyByApplyFont)
{
    auto lookAndFeel = std::make_unique<XLookAndFeel>();
    lookAndFeel->installedTypefaceNames = { "Arial", "DejaVu Sans" };
    XLookAndFeels::C_Singleton.generalLookAndFeel = std::move (lookAndFeel);
    settings().language = 0;
    settings().selectedFont[0] = "Arial";
    settings().fontSize[0] = 1;
    settings().editingSimplifyCount = 7;
    auto& e = editing();
    e.dragBox.setSelectedId (0, juce::dontSendNotification);
    e.XactivateScreen();

    EXPECT_EQ (e.dragBox.getSelectedId(), 0) << "7 is no choice";
    choose (e.dragBox, 2);
    EXPECT_EQ (settings().editingSimplifyCount, 10);
    // Item numbers and stored sizes differ here: stored size 1 is shown as item 4, and item 1
    // stores 0.
    EXPECT_EQ (e.sizeBox.getSelectedId(), 4) << "Normal";
    EXPECT_FALSE (e.applyButton.isEnabled());

    settings().settingsModified = false;
    choose (e.sizeBox, 1);
    EXPECT_TRUE (e.applyButton.isEnabled());
    EXPECT_FLOAT_EQ (e.sampleLabel.getFont().getHeight(), 19.5f);
    EXPECT_EQ (settings().fontSize[0], 1) << "not stored yet";
    choose (e.sizeBox, 4);
    EXPECT_FALSE (e.applyButton.isEnabled()) << "the stored size again";

    choose (e.sizeBox, 1);
    e.fontBox.setText ({}, juce::dontSendNotification);
    clickNow (e.applyButton);
    EXPECT_EQ (settings().fontSize[0], 0);
    EXPECT_EQ (settings().selectedFont[0], "Arial") << "an empty font text stores only the size";
    EXPECT_FLOAT_EQ (XLookAndFeel::C_fontSizeLarge, 19.5f);
    EXPECT_FLOAT_EQ (XLookAndFeel::C_fontSizeTitle, 23.4f);
    EXPECT_FALSE (e.applyButton.isEnabled());
    EXPECT_TRUE (settings().settingsModified);
}

TEST_F (XZidadidPreferenceDialogTest, TheDebugTabSetsTheLevelOfThisRunAndTheLogSwitches)
{
    auto& d = debug();
    XLogger::C_CurrentLogLevel = XLOG_WARNING;
    d.XactivateScreen();
    drainMessageQueue();
    EXPECT_EQ (d.levelBox.getSelectedId(), 3);
    EXPECT_TRUE (d.logPathLabel.getText().endsWith ("/VarnelSystem.log"));
    EXPECT_EQ (d.getHeight(), 495);

    settings().settingsModified = false;
    choose (d.levelBox, 5);
    EXPECT_EQ (XLogger::C_CurrentLogLevel.load(), XLOG_DEBUG);
    EXPECT_FALSE (settings().settingsModified) << "the level is not a setting";

    toggle (d.logToFileToggle);
    EXPECT_TRUE (settings().logToFile.load());
    EXPECT_TRUE (settings().settingsModified);
    toggle (d.dspDebugToggle);
    EXPECT_TRUE (settings().logDSPDebug);
    toggle (d.logToFileToggle);
}

TEST_F (XZidadidPreferenceDialogTest, ARoleWhosePortIsTakenStaysOffAndItsPortIsNamed)
{
    // Another program listens on every address of the port a PC panel listens on.
    const int holder = ::socket (AF_INET, SOCK_STREAM, 0);
    // The address is value-initialised, so its port is 0 and the system picks a free one at bind;
    // getsockname reads that number back. The socket stays open to the end, so the port remains
    // taken while the role is tried.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_ANY);
    ASSERT_EQ (::bind (holder, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ASSERT_EQ (::listen (holder, 4), 0);
    socklen_t length = sizeof (address);
    ::getsockname (holder, reinterpret_cast<sockaddr*> (&address), &length);
    const int taken = ntohs (address.sin_port);

    XPelorandDeviceID pc;
    pc.deviceID = 0x001C2A000001ull;
    XPelorandNetworkPlan plan;

    for (auto& port : plan.serverPorts)
        port = 0;

    plan.broadcastIP = "127.0.0.1";
    // This is the occupied port; the server ports are 0, so they name no fixed number that could
    // clash. XstartService must still succeed, since the refusal is expected only when the role is
    // taken.
    plan.unitTCPPort = taken;
    juce::Array<int> failed;
    XNetworkTimerManager::XshutdownInstance();
    ASSERT_TRUE (XPelorandService::XstartService (plan, &pc, failed));

    settings().pelorandPCPanelRole = false;
    general().XactivateScreen();
    settings().settingsModified = false;
    toggle (general().pcPanelRoleToggle);

    // The role stays off: its toggle and setting with it, and the notice names the port.
    EXPECT_FALSE (general().pcPanelRoleToggle.getToggleState());
    EXPECT_FALSE (settings().pelorandPCPanelRole);
    EXPECT_FALSE (XPelorandService::XgetInstance()->XisPCPanelRoleOn());
    EXPECT_EQ (XPelorandService::XgetInstance()->XgetPanelServer(), nullptr);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, XLiteral::XgetLiteral (116) + "    " + juce::String (taken) + "\n" + XLiteral::XgetLiteral (117));

    XPelorandService::XshutdownService();
    XNetworkThreadCleanupManager::XshutdownInstance();
    ::close (holder);
}
