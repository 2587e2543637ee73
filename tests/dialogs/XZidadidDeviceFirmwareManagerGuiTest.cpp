#include "dialogs/XUserInfoDisplayDialog.h"
#include "dialogs/XZidadidDeviceFirmwareManagerDialog.h"
#include "dialogs/support/DownloadDialogFixture.h"

// The firmware manager in a real window, driven by the mouse, against a loopback HTTPS server:
// rows from the catalogue, single downloads and "Download All" (good file, good archive, 404,
// an archive without the file it is for, a server that does not answer), what the buttons show
// (read from the drawing), the release note, clearing the cache and "Done".

class XZidadidDeviceFirmwareManagerGuiTest : public DownloadDialogFixture
{
protected:
    void SetUp() override
    {
        DownloadDialogFixture::SetUp();
        ASSERT_TRUE (silent.createListener (0, "127.0.0.1"));

        serve ("amp12.bin", "amp firmware 1.2");
        serveZip ("board.zip", { { "board.bin", "board firmware" } });
        serveZip ("wrong.zip", { { "other.bin", "another board's firmware" } });

        const auto version = [] (const char* v, const char* file, const juce::String& address, bool unzip, const char* note)
        {
            return juce::String ("<VERSION FW_VERSION=\"") + v + "\" FW_FILE=\"" + file + "\" FW_URL=\"" + address
                 + "\" UNZIP=\"" + (unzip ? "TRUE" : "FALSE") + "\" FW_DESC_NAME=\"" + note + "\"/>";
        };

        folder.child ("FirmwareVersion.xml").replaceWithText (
            "<FIRMWARE_LIST FIRMWARE_FILE_VERSION=\"F1\">"
            "<FIRMWARE NAME=\"Amp\" OEM=\"ZYB\" BOOT_ID=\"0x104\">"
            + version ("1.2", "amp12.bin", url ("amp12.bin"), false, "AMP12")
            + version ("1.3", "amp13.bin", url ("_/not-found"), false, "AMP13")
            + "</FIRMWARE><FIRMWARE NAME=\"Other edition\" OEM=\"NONE\" BOOT_ID=\"0x106\">"
            + version ("9", "x.bin", url ("x.bin"), false, "")
            + "</FIRMWARE><FIRMWARE NAME=\"Board\" OEM=\"ZYB\" BOOT_ID=\"0x105\">"
            + version ("2.0", "board.bin", url ("board.zip"), true, "")
            + version ("2.1", "board21.bin", url ("wrong.zip"), true, "")
            + version ("2.2", "board22.bin", "https://127.0.0.1:" + juce::String (silent.getBoundPort()) + "/board22.bin", false, "")
            + "</FIRMWARE>"
              "<VERSION_DESC DESC_NAME=\"AMP12\"><DESC TEXT=\"Fixes the limiter.\"/><DESC TEXT=\"Faster start.\"/></VERSION_DESC>"
              "</FIRMWARE_LIST>");

        cacheFolder.createDirectory();
        cacheFolder.getChildFile ("amp12.bin").replaceWithText ("amp firmware 1.1");
        XDeviceFirmwareInfo::XloadFirmwareListFromFile();
    }

    void TearDown() override
    {
        silent.close();
        XBaseDialog::XdeleteAllDialogs();
        XDeviceFirmwareInfo::XcleanupList();
        DownloadDialogFixture::TearDown();
    }

    XZidadidDeviceFirmwareManagerScreen& screen() { return *XZidadidDeviceFirmwareManagerDialog::C_fwScreen; }

    /** Row texts: "version: button text". */
    juce::String rows()
    {
        juce::StringArray texts;

        for (int i = 0; i < screen().versionLabels.size(); ++i)
            texts.add (screen().versionLabels[i]->getText() + ": " + screen().downloadButtons[i]->getButtonText());

        return texts.joinIntoString ("|");
    }

    bool anyLoading()
    {
        for (auto* entry : screen().entries)
            if (entry->downloadPending)
                return true;

        return false;
    }

    /** Waits until the row's download ended and the screen has been refreshed. */
    bool waitForRow (int row)
    {
        return pumpUntil ([&] { return ! screen().entries[row]->downloadPending && screen().downloadButtons[row]->getButtonText() != "Loading ..."; },
                          60000);
    }

    juce::File cacheFolder { folder.child ("FirmwareCache") };
    juce::StreamingSocket silent;
};

TEST_F (XZidadidDeviceFirmwareManagerGuiTest, DownloadsShowTheirStatesAndClearingEmptiesTheCache)
{
    DialogWindowDriver driver;
    XZidadidDeviceFirmwareManagerDialog::XopenFirmwareManager();
    auto* dialog = XZidadidDeviceFirmwareManagerDialog::C_Singleton;
    ASSERT_NE (dialog, nullptr);
    auto* window = DialogWindowDriver::windowOf (*dialog);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Device Firmware Manager");

    // Groups of this edition in file order, a row per version; a cached file is "Downloaded".
    auto& s = screen();
    ASSERT_EQ (s.groupLabels.size(), 2);
    EXPECT_EQ (s.groupLabels[0]->getText() + "|" + s.groupLabels[1]->getText(), "Amp|Board");
    EXPECT_EQ (rows(), "Version :1.2: Downloaded|Version :1.3: Get File|Version :2.0: Get File|Version :2.1: Get File|Version :2.2: Get File");
    EXPECT_EQ (s.getHeight(), 40 + 2 * 45 + 5 * 25);
    EXPECT_FALSE (s.downloadButtons[0]->isEnabled());

    // A reload of the catalogue meanwhile: the screen keeps the records it shows.
    XDeviceFirmwareInfo::XloadFirmwareListFromFile();

    // One at a time: the archive's own file lands; a 404 and an archive without the file it is
    // for leave nothing and come back to "Get File".
    for (int row : { 2, 1, 3 })
    {
        driver.click (*s.downloadButtons[row]);
        ASSERT_TRUE (waitForRow (row)) << row;
    }

    EXPECT_EQ (cacheFolder.getChildFile ("board.bin").loadFileAsString(), "board firmware");
    EXPECT_FALSE (cacheFolder.getChildFile ("amp13.bin").exists());
    EXPECT_FALSE (cacheFolder.getChildFile ("board21.bin").exists());
    EXPECT_FALSE (cacheFolder.getChildFile ("other.bin").exists());
    EXPECT_TRUE (logText().contains ("lacks \"board21.bin\"")) << logText();

    // The server that does not answer keeps its row loading.
    driver.click (*s.downloadButtons[4]);
    EXPECT_EQ (rows(), "Version :1.2: Downloaded|Version :1.3: Get File|Version :2.0: Downloaded|Version :2.1: Get File|Version :2.2: Loading ...");
    EXPECT_FALSE (s.downloadButtons[4]->isEnabled());
    EXPECT_TRUE (s.downloadButtons[1]->isEnabled());

    // What the window shows: blue "Downloaded", black "Get File", red "Loading ...".
    const auto shot = s.createComponentSnapshot (s.getLocalBounds());
    const auto area = [&] (int row) { return s.downloadButtons[row]->getBounds(); };
    EXPECT_TRUE (DrawnText::shows (shot, area (0), DrawnText::blue));
    EXPECT_TRUE (DrawnText::shows (shot, area (2), DrawnText::blue));
    EXPECT_TRUE (DrawnText::shows (shot, area (1), DrawnText::black));
    EXPECT_FALSE (DrawnText::shows (shot, area (1), DrawnText::blue));
    EXPECT_TRUE (DrawnText::shows (shot, area (4), DrawnText::red));
    EXPECT_FALSE (DrawnText::shows (shot, area (0), DrawnText::red));

    silent.close();
    ASSERT_TRUE (waitForRow (4));
    EXPECT_EQ (s.downloadButtons[4]->getButtonText(), "Get File");

    // Clearing deletes the listed files only and frees every row.
    cacheFolder.getChildFile ("notes.txt").replaceWithText ("kept");
    driver.click (s.clearAllButton);
    ASSERT_TRUE (pumpUntil ([&] { return rows().contains ("Downloaded") == false; }));
    EXPECT_FALSE (cacheFolder.getChildFile ("amp12.bin").exists());
    EXPECT_FALSE (cacheFolder.getChildFile ("board.bin").exists());
    EXPECT_TRUE (cacheFolder.getChildFile ("notes.txt").exists());

    // "Download All" queues every free row at once.
    driver.click (s.downloadAllButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! anyLoading() && ! rows().contains ("Loading"); }, 90000));
    EXPECT_EQ (rows(), "Version :1.2: Downloaded|Version :1.3: Get File|Version :2.0: Downloaded|Version :2.1: Get File|Version :2.2: Get File");
    EXPECT_EQ (cacheFolder.getChildFile ("amp12.bin").loadFileAsString(), "amp firmware 1.2");

    // "Done" closes the window.
    driver.click (dialog->doneButton);
    EXPECT_TRUE (pumpUntil ([&] { return dialog->findParentComponentOfClass<juce::DialogWindow>() == nullptr; }));
}

TEST_F (XZidadidDeviceFirmwareManagerGuiTest, ReleaseNoteOpensInItsOwnWindow)
{
    DialogWindowDriver driver;
    XZidadidDeviceFirmwareManagerDialog::XopenFirmwareManager();
    ASSERT_NE (DialogWindowDriver::windowOf (*XZidadidDeviceFirmwareManagerDialog::C_Singleton), nullptr);

    // A version without a note shows an empty text.
    for (auto [row, text] : { std::pair { 0, "Fixes the limiter.\nFaster start.\n" }, std::pair { 2, "" } })
    {
        driver.click (*screen().releaseNoteButtons[row]);
        auto* note = XUserInfoDisplayDialog::C_Singleton;
        ASSERT_NE (note, nullptr);
        auto* window = DialogWindowDriver::windowOf (*note);
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), "Release Note");
        EXPECT_EQ (note->headingLabel.getText(), "Release Note");
        EXPECT_EQ (note->textLabel.getText(), text);
        driver.click (note->okButton);
        EXPECT_TRUE (pumpUntil ([&] { return note->findParentComponentOfClass<juce::DialogWindow>() == nullptr; })) << row;
    }
}

TEST_F (XZidadidDeviceFirmwareManagerGuiTest, ADownloadThatEndsAfterDoneMarksItsEntryAndReopeningShowsItDownloaded)
{
    // One version whose file the server sends only once the test lets it.
    serve ("amp14.bin", "amp firmware 1.4");
    folder.child ("FirmwareVersion.xml").replaceWithText (
        "<FIRMWARE_LIST FIRMWARE_FILE_VERSION=\"F1\"><FIRMWARE NAME=\"Amp\" OEM=\"ZYB\" BOOT_ID=\"0x104\">"
        "<VERSION FW_VERSION=\"1.4\" FW_FILE=\"amp14.bin\" FW_URL=\"" + url ("_/held/amp14.bin") + "\" UNZIP=\"FALSE\" FW_DESC_NAME=\"\"/>"
        "</FIRMWARE></FIRMWARE_LIST>");
    XDeviceFirmwareInfo::XloadFirmwareListFromFile();
    const auto record = [] { return XDeviceFirmwareInfo::XgetFirmwareList (0x104)->versions[0]; };

    DialogWindowDriver driver;
    XZidadidDeviceFirmwareManagerDialog::XopenFirmwareManager();
    auto* dialog = XZidadidDeviceFirmwareManagerDialog::C_Singleton;
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);
    driver.click (*screen().downloadButtons[0]);
    EXPECT_EQ (rows(), "Version :1.4: Loading ...");

    driver.click (dialog->doneButton);
    ASSERT_TRUE (pumpUntil ([&] { return dialog->findParentComponentOfClass<juce::DialogWindow>() == nullptr; }));

    // The download ends while the dialog is closed: the catalogue's entry, which the unit tiles
    // read, follows the cache.
    served.getChildFile ("amp14.bin.release").create();
    ASSERT_TRUE (pumpUntil ([&] { return record()->cached && ! record()->downloadPending; }, 60000));
    EXPECT_EQ (cacheFolder.getChildFile ("amp14.bin").loadFileAsString(), "amp firmware 1.4");

    XZidadidDeviceFirmwareManagerDialog::XopenFirmwareManager();
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);
    EXPECT_EQ (rows(), "Version :1.4: Downloaded");
    driver.click (dialog->doneButton);
}

TEST_F (XZidadidDeviceFirmwareManagerGuiTest, AnEntryLeftLoadingWithNoDownloadRunningFollowsTheCacheAndCanBeFetchedAgain)
{
    // Marks a download left that never reported (its loader went with an earlier dialog): one
    // whose file is in the cache meanwhile, one whose file is not.
    for (int bootID : { 0x104, 0x105 })
        for (auto* entry : XDeviceFirmwareInfo::XgetFirmwareList ((short) bootID)->versions)
            entry->downloadPending = true;

    cacheFolder.getChildFile ("board.bin").replaceWithText ("board firmware");

    DialogWindowDriver driver;
    XZidadidDeviceFirmwareManagerDialog::XopenFirmwareManager();
    ASSERT_NE (DialogWindowDriver::windowOf (*XZidadidDeviceFirmwareManagerDialog::C_Singleton), nullptr);
    auto& s = screen();
    EXPECT_EQ (rows(), "Version :1.2: Downloaded|Version :1.3: Get File|Version :2.0: Downloaded|Version :2.1: Get File|Version :2.2: Get File");
    EXPECT_TRUE (s.downloadButtons[1]->isEnabled());
    EXPECT_FALSE (anyLoading());

    // Fetched again: a real download, loading until it reports.
    silent.close();
    serve ("amp13.bin", "amp firmware 1.3");
    s.entries[1]->downloadURL = url ("amp13.bin");
    driver.click (*s.downloadButtons[1]);
    ASSERT_TRUE (waitForRow (1));
    EXPECT_EQ (s.downloadButtons[1]->getButtonText(), "Downloaded");
    EXPECT_EQ (cacheFolder.getChildFile ("amp13.bin").loadFileAsString(), "amp firmware 1.3");
}

TEST_F (XZidadidDeviceFirmwareManagerGuiTest, ClosingDuringADownloadReachesNoDeletedScreen)
{
    DialogWindowDriver driver;
    XZidadidDeviceFirmwareManagerDialog::XopenFirmwareManager();
    ASSERT_NE (DialogWindowDriver::windowOf (*XZidadidDeviceFirmwareManagerDialog::C_Singleton), nullptr);

    // The reports of downloads still running when the dialog goes are dropped.
    silent.close();
    driver.click (screen().downloadAllButton);
    XBaseDialog::XdeleteAllDialogs();
    EXPECT_EQ (XZidadidDeviceFirmwareManagerDialog::C_fwScreen, nullptr);
    drainMessageQueue();
    EXPECT_EQ (XZidadidDeviceFirmwareManagerDialog::C_Singleton, nullptr);
}
