/*
 * Opens the dialog with chosen sections, clicks its buttons and checks labels, message boxes,
 * files and settings while a local server supplies the archives. The download flags, several
 * buttons, the version data and the help file tables are static, so SetUp points them at the
 * server and TearDown puts them back or empties them. A test calls show first, queues its answers
 * in boxes before the click that will use them, and then pumps events until a flag changes or the
 * window is gone. Both kinds of download are followed through the same flag, C_loadingSoftware.
 */
#include "dialogs/XZidadidDeviceFirmwareManagerDialog.h"
#include "dialogs/XZidadidNewSWDetectedDialog.h"
#include "dialogs/support/DownloadDialogFixture.h"
#include "services/XVersionChecker.h"
#include "services/XXMLUtility.h"
#include "support/TestMessageBoxes.h"

#include <optional>

// The new-software dialog in a real window, driven by the mouse, against a loopback HTTPS
// server: its sections and sizes, the installer fetched into a chosen folder, "Ok" during a
// download, the help file (its version stored only when it arrived whole) and the way to the
// firmware manager.

class XZidadidNewSWDetectedGuiTest : public DownloadDialogFixture
{
protected:
    using D = XZidadidNewSWDetectedDialog;

    void SetUp() override
    {
        DownloadDialogFixture::SetUp();
        // The help tables hold one run of C_languageCount entries per OEM. This is the first entry
        // of the current OEM's run, which fits the language 0 set below.
        helpIndex = XOem::XcurrentIndex() * XSystemSetting::C_languageCount;
        // Saved before the entries are overwritten, so that TearDown can restore them.
        savedHelp = { XOem::C_oemHelpFileLocalName[helpIndex], XOem::C_oemHelpURLZIPName[helpIndex] };
        XOem::C_oemHelpFileLocalName[helpIndex] = "Help_EN.html";
        XOem::C_oemHelpURLZIPName[helpIndex] = url ("help.zip");
        settings().language = 0;
        settings().displayNewVersionMessage = true;
        // The folder chooser is expected to open here, and a finished download replaces this value
        // with the folder chosen.
        settings().browseFolder = folder.get();

        XVersionStatics::C_version = "4.12.0";
        XVersionStatics::C_downloadURL = url ("release.zip");
        XVersionStatics::C_versionNote = "One.\nTwo.";
        serveZip ("release.zip", { { "Zudazev/readme.txt", "new release" } });
    }

    void TearDown() override
    {
        boxes.reset();
        XBaseDialog::XdeleteAllDialogs();
        // These tables are static and outlast the test, so later tests would otherwise see the
        // local server's address.
        XOem::C_oemHelpFileLocalName[helpIndex] = savedHelp.first;
        XOem::C_oemHelpURLZIPName[helpIndex] = savedHelp.second;
        XVersionStatics::C_version = {};
        XVersionStatics::C_downloadURL = {};
        XVersionStatics::C_versionNote = {};
        DownloadDialogFixture::TearDown();
    }

    /** Shows the dialog as the shell does, in its window; from then on boxes and choosers are
        answered by `boxes`. */
    D* show (bool software, bool firmware, bool help, const juce::String& helpVersion = {})
    {
        auto* dialog = D::XgetInstance();
        dialog->XsetUpDialog (software, firmware, help, helpVersion);
        // Taken between setup and display, the only moment at which the dialog still has the size
        // it gave itself.
        setUpSize = { dialog->getWidth(), dialog->getHeight() };
        XModalDialog::XdisplayModalDialog (dialog, "New Software/Firmware Version Detected", true, false, 0);
        window = DialogWindowDriver::windowOf (*dialog);
        // A new recorder for each call, so requests[0] is the first box raised after the window
        // opened.
        boxes.emplace();
        return dialog;
    }

    // Closing is seen by the dialog losing its window. The dialog object itself is still there,
    // and the tests go on using the pointer.
    bool closed (D* dialog) { return pumpUntil ([&] { return dialog->findParentComponentOfClass<juce::DialogWindow>() == nullptr; }); }

    // Returns at once when nothing is loading, which is why the installer test first waits for the
    // flag to become true. The 60000 gives a download more time than the default limit.
    bool waitForDownload() { return pumpUntil ([] { return ! D::C_loadingSoftware; }, 60000); }

    // Parses the file on disk rather than the settings in memory, so it shows what was really
    // stored. A missing file gives the marker text, a missing attribute an empty string.
    juce::String storedSetting (const char* name)
    {
        const auto root = XXMLUtility::XreadXMLFile (XSystemSetting::XgetSettingsFile());
        const auto* element = root != nullptr ? XXMLUtility::XfindFirstChild (root.get(), "SYSTEM_SETTINGS") : nullptr;
        return element != nullptr ? element->getStringAttribute (name) : "(no settings file)";
    }

    // Needs at least one recorded request, since back() on an empty vector is undefined.
    const XMessageBoxRequest& lastBox() { return boxes->requests.back(); }

    DialogWindowDriver driver;
    std::optional<TestMessageBoxes> boxes;
    juce::DialogWindow* window = nullptr;
    /** The size XsetUpDialog gave (the window may stretch it after). */
    juce::Point<int> setUpSize;
    int helpIndex = 0;
    std::pair<juce::String, juce::String> savedHelp;
};

TEST_F (XZidadidNewSWDetectedGuiTest, EachSectionShowsAndSizesTheDialog)
{
    struct Case { bool software, firmware, help; int height; };
    // The heights add up from a base of 135, with 240 for the software section and 60 each for
    // firmware and help: 135 + 240 = 375, 135 + 60 = 195, and all three give 135 + 240 + 60 + 60 =
    // 495.
    const Case cases[] = {
        { true, false, false, 375 }, { false, true, false, 195 }, { false, false, true, 195 }, { true, true, true, 495 },
    };

    for (auto& c : cases)
    {
        auto* dialog = show (c.software, c.firmware, c.help, "h7");
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (setUpSize, juce::Point<int> (650, c.height));
        // isShowing is true only if the component and its parents are visible in a window on
        // screen, so these checks need the dialog opened by show.
        EXPECT_EQ (D::C_swDownloadButton->isShowing(), c.software);
        EXPECT_EQ (dialog->releaseNoteScroll.isShowing(), c.software);
        EXPECT_EQ (dialog->dontShowAgainBox.isShowing(), c.software);
        EXPECT_EQ (D::C_fwManagerButton->isShowing(), c.firmware);
        EXPECT_EQ (D::C_helpDownloadButton->isShowing(), c.help);
        EXPECT_EQ (D::C_swDownloadButton->getButtonText(), "Download Latest\nSoftware");
        boxes.reset();
        driver.click (dialog->okButton);
        ASSERT_TRUE (closed (dialog));
    }

    // The texts are those of the last row, which had every section on; they can still be read
    // after the window has closed.
    auto* dialog = D::XgetInstance();
    EXPECT_EQ (dialog->softwareLabel.getText(),
               "New Software version 4.12.0 is now available.\nPlease click \"Download Latest Software\" button to download the install package.\n\n");
    EXPECT_EQ (dialog->helpLabel.getText(), "New help file version: h7 is available for download. Press the download button to update to latest help.");
    EXPECT_EQ (dialog->releaseNoteLabel.getText(), "One.\nTwo.");
}

TEST_F (XZidadidNewSWDetectedGuiTest, TheInstallerArrivesInTheChosenFolderAndOkAsksMeanwhile)
{
    const auto destination = folder.child ("installer");
    destination.createDirectory();
    // The server holds the installer back until the question was asked: a slow machine would
    // otherwise finish the download before "Ok" is clicked.
    XVersionStatics::C_downloadURL = url ("_/held/release.zip");
    auto* dialog = show (true, false, false);
    ASSERT_NE (window, nullptr);
    // The tick is the reverse of displayNewVersionMessage, which SetUp made true.
    EXPECT_FALSE (dialog->dontShowAgainBox.getToggleState());

    // Yes to the question, then the folder.
    boxes->answer (1);
    // Answers are used in the order queued: the first goes to the question, this one with its path
    // to the folder chooser. Both must be there before the click.
    boxes->answer (1, destination.getFullPathName());
    driver.click (*D::C_swDownloadButton);
    // Later boxes may follow, so only a minimum is asserted, enough to index the chooser at 1.
    ASSERT_GE (boxes->requests.size(), 2u);
    EXPECT_EQ (boxes->requests[1].kind, XMessageBoxRequest::Kind::chooseFolder);
    EXPECT_EQ (boxes->requests[1].title, "Select the directory to place the software install file");
    EXPECT_EQ (boxes->requests[1].startFolder, folder.get());

    // "Ok" while it loads asks; "No" keeps the dialog and the download.
    ASSERT_TRUE (pumpUntil ([] { return D::C_loadingSoftware; }));
    EXPECT_EQ (D::C_swDownloadButton->getButtonText(), "Loading ...");
    EXPECT_FALSE (D::C_swDownloadButton->isEnabled());
    boxes->answer (0);
    driver.click (dialog->okButton);
    EXPECT_TRUE (lastBox().message.startsWith ("Software downloading in progress, are you sure you want to quit this dialog?"));
    EXPECT_NE (dialog->findParentComponentOfClass<juce::DialogWindow>(), nullptr);
    // Creating this file lets the server send the held archive. It has to come after the checks on
    // the question, and without it the wait below would run into its time limit.
    served.getChildFile ("release.zip.release").create();

    ASSERT_TRUE (waitForDownload());
    EXPECT_TRUE (D::C_downloadSuccessful);
    EXPECT_EQ (destination.getChildFile ("Zudazev/readme.txt").loadFileAsString(), "new release");
    // The chosen folder is remembered as the starting point for the next chooser.
    EXPECT_EQ (settings().browseFolder, destination);
    EXPECT_EQ (lastBox().kind, XMessageBoxRequest::Kind::info);
    EXPECT_TRUE (lastBox().message.startsWith ("Latest software version 4.12.0 has been successfully downloaded to direcotry : "
                                               + destination.getFullPathName() + "\n\n")) << lastBox().message;
    EXPECT_EQ (D::C_swDownloadButton->getButtonText(), "Download Latest\nSoftware");
    EXPECT_TRUE (D::C_swDownloadButton->isEnabled());

    // "Do not show this message again." ticked by the mouse and stored on "Ok".
    driver.click (dialog->dontShowAgainBox);
    EXPECT_TRUE (dialog->dontShowAgainBox.getToggleState());
    driver.click (dialog->okButton);
    ASSERT_TRUE (closed (dialog));
    EXPECT_FALSE (settings().displayNewVersionMessage);
    // Needed beside the next check: without a file, storedSetting returns its marker text, which
    // also differs from "TRUE".
    EXPECT_TRUE (XSystemSetting::XgetSettingsFile().existsAsFile());
    EXPECT_NE (storedSetting ("DISPLAY_NEW_VERSION_MSG"), "TRUE");
}

TEST_F (XZidadidNewSWDetectedGuiTest, TheHelpVersionIsStoredOnlyWhenItsFileArrived)
{
    struct Case { const char* name; std::function<void()> serveHelp; bool arrives; const char* message; };
    // The order of the rows matters. The failing ones come first and must leave "h6" and the
    // pending flag as they were; the good one comes last because it changes both and leaves a help
    // file behind. The second row's archive can be fetched but lacks Help_EN.html, and that still
    // counts as a failure.
    const Case cases[] = {
        { "not found", [] {}, false, "Error downloading Help file. Please try again." },
        { "archive without the help file", [this] { serveZip ("help.zip", { { "other.html", "x" } }); }, false,
          "Error downloading Help file. Please try again." },
        { "good archive", [this] { serveZip ("help.zip", { { "Help_EN.html", "<p>help 7</p>" }, { "Settings.xml", "<not/>" } }); }, true,
          "Successfully downloaded latest version of help file." },
    };

    // Index 0 belongs to language 0, chosen in SetUp. The test starts with "h6" known and "h7"
    // waiting.
    settings().lastDetectedHelpVersion[0] = "h6";
    settings().helpUpdatePending = true;
    settings().pendingHelpVersion = "h7";

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.serveHelp();
        auto* dialog = show (false, false, true, "h7");
        ASSERT_NE (window, nullptr);
        boxes->answer (1);
        driver.click (*D::C_helpDownloadButton);
        EXPECT_TRUE (boxes->requests[0].message.startsWith ("You are going to download the latest help file from internet"));
        ASSERT_TRUE (waitForDownload());
        EXPECT_EQ (lastBox().message, c.message);
        EXPECT_EQ (lastBox().kind, c.arrives ? XMessageBoxRequest::Kind::info : XMessageBoxRequest::Kind::warning);
        EXPECT_EQ (settings().lastDetectedHelpVersion[0], c.arrives ? "h7" : "h6");
        // The update stays pending after a failure and is settled only by a file that arrived.
        EXPECT_EQ (settings().helpUpdatePending, ! c.arrives);
        EXPECT_EQ (folder.child ("Help_EN.html").existsAsFile(), c.arrives);
        // The button comes back after a failure too, so the download can be tried again.
        EXPECT_TRUE (D::C_helpDownloadButton->isEnabled());
        boxes.reset();
        driver.click (dialog->okButton);
        ASSERT_TRUE (closed (dialog));
    }

    // Only the help file was taken from the archive; the version is in the settings file.
    EXPECT_EQ (folder.child ("Help_EN.html").loadFileAsString(), "<p>help 7</p>");
    // Reading a missing file gives an empty string, so this holds whether the folder has its own
    // Settings.xml or none; it fails only if the archive's entry was unpacked.
    EXPECT_NE (folder.child ("Settings.xml").loadFileAsString(), "<not/>");
    // The attribute name ends in the language index, here 0.
    EXPECT_EQ (storedSetting ("LAST_DETECTED_HELP_VERSION_0"), "h7");
}

TEST_F (XZidadidNewSWDetectedGuiTest, TheFirmwareButtonOpensTheFirmwareManagerInsteadOfThisDialog)
{
    auto* dialog = show (false, true, false);
    ASSERT_NE (window, nullptr);
    boxes.reset();
    driver.click (*D::C_fwManagerButton);
    ASSERT_TRUE (closed (dialog));
    // The static pointer is read directly, so the test does not create the manager itself by
    // asking for it.
    auto* manager = XZidadidDeviceFirmwareManagerDialog::C_Singleton;
    ASSERT_NE (manager, nullptr);
    auto* managerWindow = DialogWindowDriver::windowOf (*manager);
    ASSERT_NE (managerWindow, nullptr);
    EXPECT_EQ (managerWindow->getName(), "Device Firmware Manager");
    // Closes the manager's window with the mouse before TearDown deletes the dialogs.
    driver.click (manager->doneButton);
}
