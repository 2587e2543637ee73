#include "dialogs/XZidadidDeviceFirmwareManagerDialog.h"

#include "dialogs/XUserInfoDisplayDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "services/XSystemSetting.h"

namespace FirmwareManagerText
{
    constexpr XLabelTextID done = 219, version = 381, title = 701, releaseNote = 740, downloaded = 743, loading = 744, getFile = 745,
                           downloadAll = 751;

    inline const juce::String& label (XLabelTextID row) { return XLabelText::XgetLabel (row); }
}

XZidadidDeviceFirmwareManagerDialog* XZidadidDeviceFirmwareManagerDialog::C_Singleton = nullptr;
XZidadidDeviceFirmwareManagerScreen* XZidadidDeviceFirmwareManagerDialog::C_fwScreen = nullptr;
XScrollWindow* XZidadidDeviceFirmwareManagerDialog::C_fwScroll = nullptr;

//==============================================================================
XZidadidDeviceFirmwareManagerScreen::XZidadidDeviceFirmwareManagerScreen()
{
    downloadAllButton.setButtonText (FirmwareManagerText::label (FirmwareManagerText::downloadAll));
    clearAllButton.setButtonText ("Clear All Cached Firmware Files");

    for (auto* button : { &downloadAllButton, &clearAllButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (560, 420);
}

XZidadidDeviceFirmwareManagerScreen::~XZidadidDeviceFirmwareManagerScreen()
{
    // Once removed, the loader neither calls nor is calling this screen.
    loader.XremoveDownloadListener (this);
    stopTimer();
    XcleanupList();
}

juce::String XZidadidDeviceFirmwareManagerScreen::XgetCacheFolderText()
{
    // The folder the catalogue placed every entry's cache path in.
    return XSystemSetting::C_Singleton.appDataFolder + "/" + XDeviceFirmwareInfo::C_cacheFolderName + "/";
}

void XZidadidDeviceFirmwareManagerScreen::XcleanupList()
{
    removeAllChildren();
    groupLabels.clear();
    versionLabels.clear();
    releaseNoteButtons.clear();
    downloadButtons.clear();
    entries.clear();
}

void XZidadidDeviceFirmwareManagerScreen::XactivateScreen()
{
    JUCE_ASSERT_MESSAGE_THREAD
    using namespace FirmwareManagerText;

    XcleanupList();
    addAndMakeVisible (downloadAllButton);
    addAndMakeVisible (clearAllButton);

    const int w = getWidth();
    int y = 40;

    for (auto bootID : XDeviceFirmwareInfo::XgetBootIDs())
    {
        const auto list = XDeviceFirmwareInfo::XgetFirmwareList (bootID);

        if (list == nullptr || list->versions.isEmpty() || list->versions.getFirst() == nullptr)
            continue;

        auto* group = groupLabels.add (new juce::Label ({}, list->versions.getFirst()->firmwareName));
        group->setJustificationType (juce::Justification::centredLeft);
        group->setColour (juce::Label::textColourId, juce::Colours::black);
        group->setFont (XLookAndFeel::C_fontSizeLarge);
        group->setBounds (20, y + 20, w - 20, 20);
        addAndMakeVisible (group);
        y += 45;

        for (auto* entry : list->versions)
        {
            // A mark no report will ever clear (its download went with an earlier screen's
            // loader): the cache tells what the entry is, and a missing file can be fetched again.
            if (entry->downloadPending && ! loader.XisLoading (entry->cacheFile))
            {
                entry->downloadPending = false;
                entry->cached = juce::File (entry->cacheFile).existsAsFile();
            }

            entries.add (entry);

            auto* version = versionLabels.add (new juce::Label ({}, label (FirmwareManagerText::version) + entry->firmwareVersion));
            version->setJustificationType (juce::Justification::centredLeft);
            version->setColour (juce::Label::backgroundColourId, juce::Colours::lightgrey);
            version->setColour (juce::Label::textColourId, juce::Colours::black);
            version->setFont (XLookAndFeel::C_fontSizeLarge);
            version->setBounds (50, y, w - 240, 20);
            addAndMakeVisible (version);

            auto* note = releaseNoteButtons.add (new juce::TextButton (label (releaseNote)));
            note->setBounds (w - 180, y, 80, 20);
            note->addListener (this);
            addAndMakeVisible (note);

            auto* download = downloadButtons.add (new juce::TextButton());
            xshowEntryState (*download, *entry);
            download->setBounds (w - 90, y, 80, 20);
            download->addListener (this);
            addAndMakeVisible (download);
            y += 25;
        }
    }

    setSize (560, y);
    loader.XaddDownloadListener (this);
}

void XZidadidDeviceFirmwareManagerScreen::xshowEntryState (juce::TextButton& button, const XFirmwareVersionDesc& entry)
{
    using namespace FirmwareManagerText;

    const auto row = entry.cached ? downloaded : entry.downloadPending ? loading : getFile;
    const auto colour = entry.cached ? juce::Colours::blue : entry.downloadPending ? juce::Colours::red : juce::Colours::black;

    if (button.getButtonText() != label (row))
        button.setButtonText (label (row));

    button.setColour (juce::TextButton::textColourOffId, colour);
    button.setEnabled (! entry.cached && ! entry.downloadPending);
}

bool XZidadidDeviceFirmwareManagerScreen::xqueueEntry (int index)
{
    auto* entry = entries[index].get();
    auto* button = downloadButtons[index];

    if (entry == nullptr || button == nullptr || entry->cached || entry->downloadPending)
        return false;

    // An archive must hold the very file the catalogue names; nothing else of it is taken.
    const auto folder = XgetCacheFolderText();
    XArchiveCheck check;

    if (entry->unzip)
        check.XrequireFile (entry->cacheFile, folder);

    // Refused only when the loader holds that file already, whose report then clears the mark.
    loader.XaddFileToLoader (entry->cacheFile, folder, entry->downloadURL, entry->unzip, XArchiveKind::firmware, std::move (check));
    entry->downloadPending = true;
    xshowEntryState (*button, *entry);
    return true;
}

void XZidadidDeviceFirmwareManagerScreen::buttonClicked (juce::Button* button)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (button == &downloadAllButton)
    {
        for (int i = 0; i < juce::jmin (downloadButtons.size(), entries.size()); ++i)
            xqueueEntry (i);

        loader.XstartLoader();
        return;
    }

    if (button == &clearAllButton)
    {
        for (int i = 0; i < juce::jmin (downloadButtons.size(), entries.size()); ++i)
        {
            if (auto* entry = entries[i].get())
            {
                const juce::File file (entry->cacheFile);

                if (file.existsAsFile())
                    file.deleteFile();

                entry->cached = false;
                entry->downloadPending = false;
            }
        }

        startTimer (10);
        return;
    }

    const int rows = juce::jmin (releaseNoteButtons.size(), downloadButtons.size(), entries.size());

    for (int i = 0; i < rows; ++i)
    {
        if (button == releaseNoteButtons[i])
        {
            xshowReleaseNote (i);
            return;
        }

        if (button == downloadButtons[i])
        {
            if (xqueueEntry (i))
                loader.XstartLoader();

            return;
        }
    }
}

void XZidadidDeviceFirmwareManagerScreen::xshowReleaseNote (int index)
{
    if (XUserInfoDisplayDialog::C_Singleton == nullptr)
        XUserInfoDisplayDialog::C_Singleton = new XUserInfoDisplayDialog();

    auto* display = XUserInfoDisplayDialog::C_Singleton;
    const auto& heading = FirmwareManagerText::label (FirmwareManagerText::releaseNote);
    display->setSize (650, 400);
    display->XsetText (heading, XDeviceFirmwareInfo::XgetReleaseNote (entries[index]->descriptionName));
    XModalDialog::XdisplayModalDialog (display, heading, true, false, 0);
}

void XZidadidDeviceFirmwareManagerScreen::XfileDownloadCompleted (juce::String localFileName, bool)
{
    // The records and the buttons belong to the message thread: the report goes there, and is
    // dropped when the screen is gone by then.
    juce::MessageManager::callAsync ([screen = juce::Component::SafePointer<XZidadidDeviceFirmwareManagerScreen> (this), localFileName]
    {
        if (screen != nullptr)
            screen->xdownloadFinished (localFileName);
    });
}

void XZidadidDeviceFirmwareManagerScreen::xdownloadFinished (const juce::String& localFileName)
{
    // A file counts as downloaded only by its presence in the cache. The catalogue's records
    // are those the unit tiles read; after a reload they are others than the rows show.
    const auto follow = [&localFileName] (XFirmwareVersionDesc& entry)
    {
        if (entry.cacheFile != localFileName)
            return false;

        entry.downloadPending = false;
        entry.cached = juce::File (localFileName).existsAsFile();
        return true;
    };

    for (auto* entry : entries)
        if (follow (*entry))
            startTimer (10);

    for (auto bootID : XDeviceFirmwareInfo::XgetBootIDs())
        if (const auto list = XDeviceFirmwareInfo::XgetFirmwareList (bootID))
            for (auto* entry : list->versions)
                follow (*entry);
}

void XZidadidDeviceFirmwareManagerScreen::timerCallback()
{
    stopTimer();
    repaint();
}

void XZidadidDeviceFirmwareManagerScreen::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);

    for (int i = 0; i < juce::jmin (entries.size(), downloadButtons.size()); ++i)
        xshowEntryState (*downloadButtons[i], *entries[i]);
}

void XZidadidDeviceFirmwareManagerScreen::resized()
{
    const int w = getWidth();

    for (auto* group : groupLabels)
        group->setBounds (20, group->getY(), w - 20, 20);

    for (auto* version : versionLabels)
        version->setBounds (50, version->getY(), w - 240, 20);

    for (auto* note : releaseNoteButtons)
        note->setBounds (w - 180, note->getY(), 80, 20);

    for (auto* download : downloadButtons)
        download->setBounds (w - 90, download->getY(), 80, 20);

    downloadAllButton.setBounds (w - 180, 20, 170, 30);
    clearAllButton.setBounds (w - 360, 20, 170, 30);
}

//==============================================================================
XZidadidDeviceFirmwareManagerDialog* XZidadidDeviceFirmwareManagerDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidDeviceFirmwareManagerDialog();

    return C_Singleton;
}

XZidadidDeviceFirmwareManagerDialog::XZidadidDeviceFirmwareManagerDialog()
{
    doneButton.setButtonText (FirmwareManagerText::label (FirmwareManagerText::done));
    doneButton.addListener (this);

    C_fwScreen = new XZidadidDeviceFirmwareManagerScreen();
    C_fwScroll = XattachScreen (*this, *C_fwScreen);
    C_fwScroll->setTopLeftPosition (1, 1);
    addAndMakeVisible (doneButton);
    setSize (580, 420);
}

XZidadidDeviceFirmwareManagerDialog::~XZidadidDeviceFirmwareManagerDialog()
{
    XdeleteScreen (C_fwScroll, C_fwScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadidDeviceFirmwareManagerDialog::XopenFirmwareManager()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* dialog = XgetInstance();

    if (C_fwScreen != nullptr)
        C_fwScreen->XactivateScreen();

    XModalDialog::XdisplayModalDialog (dialog, FirmwareManagerText::label (FirmwareManagerText::title), true, false, 0);
}

void XZidadidDeviceFirmwareManagerDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, true);
}

void XZidadidDeviceFirmwareManagerDialog::resized()
{
    XlayoutScreenDialog (*this, C_fwScroll, C_fwScreen, 460, &doneButton, nullptr);
}

void XZidadidDeviceFirmwareManagerDialog::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;

    // The screen goes on listening to its loader: a download that ends after Done still marks
    // its entry.
    XexitDialog (0);
}
