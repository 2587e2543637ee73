/*
 * Announces new software, firmware and help, and runs the installer and help downloads from the
 * dialog. XsetUpDialog chooses the sections and copies the version data; the buttons then start a
 * loader, whose report is posted to the message thread, where the matching "ended" method updates
 * the state and xupdateButtonState tells the user and frees the buttons. Both downloads share
 * C_loadingSoftware and C_downloadSuccessful, so only one may run at a time. The three section
 * buttons are static but live and die with the singleton.
 */
#include "dialogs/XZidadidNewSWDetectedDialog.h"

#include "dialogs/XZidadidDeviceFirmwareManagerDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "services/XLiteral.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"
#include "services/XVersionChecker.h"

namespace NewSoftwareText
{
    constexpr XLabelTextID title = 739, releaseNote = 740, firmwareManager = 741, dontShowAgain = 742, loading = 744,
                           downloadSoftware = 757, downloadHelp = 778;
    constexpr int newSoftware = 293, isAvailable = 294, newFirmware = 295, newHelp = 341, helpAvailable = 342,
                  softwareFailed = 321, softwareDone = 322, softwareDoneIn = 323, quitWhileLoading = 324, chooseFolder = 325,
                  softwareDoneHow = 326, aboutToDownload = 335, aboutToDownloadHelp = 343, helpFailed = 344, helpDone = 345;

    inline const juce::String& label (XLabelTextID row) { return XLabelText::XgetLabel (row); }
    inline const juce::String& literal (int row) { return XLiteral::XgetLiteral (row); }

    /** Height of a text laid out at a width in the default font, plus a margin. */
    inline int heightOf (const juce::String& text, int width)
    {
        juce::AttributedString attributed;
        attributed.setWordWrap (juce::AttributedString::byWord);
        attributed.append (text, juce::Font());
        juce::TextLayout layout;
        layout.createLayout (attributed, (float) width);
        // The height is rounded up so that the last line is not cut: 71.3 becomes 72, plus 20
        // makes 92.
        return (int) std::ceil (layout.getHeight()) + 20;
    }

    // The kinds start at 1 because xupdateButtonState uses 0 for a call without a kind.
    enum DownloadKind { installer = 1, helpFile = 2 };
}

XZidadidNewSWDetectedDialog* XZidadidNewSWDetectedDialog::C_Singleton = nullptr;
juce::TextButton* XZidadidNewSWDetectedDialog::C_swDownloadButton = nullptr;
juce::TextButton* XZidadidNewSWDetectedDialog::C_fwManagerButton = nullptr;
juce::TextButton* XZidadidNewSWDetectedDialog::C_helpDownloadButton = nullptr;
bool XZidadidNewSWDetectedDialog::C_loadingSoftware = false;
bool XZidadidNewSWDetectedDialog::C_downloadSuccessful = false;
juce::String XZidadidNewSWDetectedDialog::C_swVersion;
juce::String XZidadidNewSWDetectedDialog::C_helpVersion;
// A reference, not a copy: assigning the chosen folder here sets the loader's own destination
// folder.
juce::String& XZidadidNewSWDetectedDialog::C_directoryName = XSoftwareLoader::C_destinationFolder;

XZidadidNewSWDetectedDialog* XZidadidNewSWDetectedDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
    {
        // The buttons must exist before the dialog is constructed, since its constructor adds them
        // as children and registers itself as their listener.
        C_swDownloadButton = new juce::TextButton (NewSoftwareText::label (NewSoftwareText::downloadSoftware));
        C_fwManagerButton = new juce::TextButton (NewSoftwareText::label (NewSoftwareText::firmwareManager));
        C_helpDownloadButton = new juce::TextButton (NewSoftwareText::label (NewSoftwareText::downloadHelp));
        C_Singleton = new XZidadidNewSWDetectedDialog();
    }

    return C_Singleton;
}

XZidadidNewSWDetectedDialog::XZidadidNewSWDetectedDialog()
{
    using namespace NewSoftwareText;

    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, XGUIConstant::C_dialogScreenTextColour);
    titleLabel.setFont (XLookAndFeel::C_fontSizeTitle);
    titleLabel.setText (label (title), juce::dontSendNotification);

    for (auto* section : { &softwareLabel, &firmwareLabel, &helpLabel })
    {
        section->setJustificationType (juce::Justification::topLeft);
        section->setColour (juce::Label::textColourId, XGUIConstant::C_dialogScreenTextColour);
        section->setFont (XLookAndFeel::C_fontSizeLarge);
    }

    releaseNoteTitleLabel.setJustificationType (juce::Justification::centredLeft);
    releaseNoteTitleLabel.setColour (juce::Label::textColourId, XGUIConstant::C_dialogScreenTextColour);
    releaseNoteTitleLabel.setFont (XLookAndFeel::C_fontSizeTitle);
    // Qualified because the member releaseNote, the text of the note, hides the label constant of
    // the same name inside this class.
    releaseNoteTitleLabel.setText (label (NewSoftwareText::releaseNote), juce::dontSendNotification);

    releaseNoteLabel.setJustificationType (juce::Justification::topLeft);
    releaseNoteLabel.setColour (juce::Label::backgroundColourId, juce::Colours::lightgrey);
    releaseNoteLabel.setColour (juce::Label::textColourId, juce::Colours::grey);
    releaseNoteLabel.setFont (XLookAndFeel::C_fontSizeLarge);
    // The false keeps ownership here: the label is a member and must not be deleted by the scroll
    // window.
    releaseNoteScroll.setViewedComponent (&releaseNoteLabel, false);

    dontShowAgainBox.setButtonText (label (dontShowAgain));
    okButton.setButtonText (XDialogText::label (XDialogText::ok));

    // Children are added invisible. The title and OK belong to each variant of the dialog and are
    // shown right below; XsetUpDialog decides about the rest.
    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &softwareLabel, &firmwareLabel, &helpLabel, &releaseNoteTitleLabel,
                                                                 &releaseNoteScroll, &dontShowAgainBox, &okButton })
        addChildComponent (child);

    titleLabel.setVisible (true);
    okButton.setVisible (true);

    for (auto* button : { C_swDownloadButton, C_fwManagerButton, C_helpDownloadButton, &okButton })
    {
        button->addListener (this);

        // OK is already a child from the loop above and needs only the listener.
        if (button != &okButton)
            addChildComponent (button);
    }

    C_loadingSoftware = false;
    softwareLoader.XaddDownloadListener (this);
    urlLoader.XaddDownloadListener (this);
    setSize (650, 550);
}

XZidadidNewSWDetectedDialog::~XZidadidNewSWDetectedDialog()
{
    // Once removed, neither loader calls this dialog any more; a report already posted finds
    // no dialog and is dropped. The loaders' threads end with the members.
    softwareLoader.XremoveDownloadListener (this);
    urlLoader.XremoveDownloadListener (this);
    // Detaches the label while both members still exist, so the scroll window is not left pointing
    // at a destroyed component, whatever the order of the members.
    releaseNoteScroll.setViewedComponent (nullptr, false);

    // The pointers are set to null as well as deleted, since they are static and outlive the
    // dialog; XgetInstance creates new buttons together with the next instance.
    for (auto** button : { &C_swDownloadButton, &C_fwManagerButton, &C_helpDownloadButton })
    {
        (*button)->removeListener (this);
        delete *button;
        *button = nullptr;
    }

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

// Prepares the singleton for one showing and has to run before it. The version, address and note
// are copied from XVersionStatics, so the texts and a download started later use the values of
// this moment. C_helpVersion is also what xhelpDownloadEnded records as the last detected version.
void XZidadidNewSWDetectedDialog::XsetUpDialog (bool software, bool firmware, bool help, const juce::String& helpVersion)
{
    JUCE_ASSERT_MESSAGE_THREAD
    using namespace NewSoftwareText;

    softwareChanged = software;
    firmwareChanged = firmware;
    helpChanged = help;
    C_swVersion = XVersionStatics::C_version;
    C_helpVersion = helpVersion;
    installerURL = XVersionStatics::C_downloadURL;
    releaseNote = XVersionStatics::C_versionNote;
    C_loadingSoftware = false;

    softwareLabel.setVisible (software);
    C_swDownloadButton->setVisible (software);
    C_swDownloadButton->setEnabled (software);
    firmwareLabel.setVisible (firmware);
    C_fwManagerButton->setVisible (firmware);
    releaseNoteTitleLabel.setVisible (software);
    releaseNoteScroll.setVisible (software);
    dontShowAgainBox.setVisible (software);

    softwareLabel.setText (literal (newSoftware) + C_swVersion + literal (isAvailable), juce::dontSendNotification);
    firmwareLabel.setText (literal (newFirmware), juce::dontSendNotification);
    helpLabel.setText (literal (newHelp) + C_helpVersion + literal (helpAvailable), juce::dontSendNotification);
    helpLabel.setVisible (help);
    C_helpDownloadButton->setVisible (help);
    C_helpDownloadButton->setEnabled (help);
    xshowLoadingState();

    // The size set here is provisional: when the note is laid out, resized() measures it again for
    // the width it really gets.
    releaseNoteLabel.setText (releaseNote, juce::dontSendNotification);
    releaseNoteLabel.setSize (650, heightOf (releaseNote, 650));

    // The settings have to be loaded before the check box can show the stored choice.
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    // The box is the inverse of the setting: ticked means that the message is not displayed.
    // buttonClicked inverts it again when storing.
    dontShowAgainBox.setToggleState (! XSystemSetting::C_Singleton.displayNewVersionMessage, juce::dontSendNotification);
    // Software with help gives 135 + 240 + 60 = 435; firmware alone gives 195.
    setSize (650, 135 + (software ? 240 : 0) + (firmware ? 60 : 0) + (help ? 60 : 0));
    // Needed because setSize() skips resized() when the size stays the same. Firmware alone and
    // help alone are both 195 high, so a change from one to the other would leave the new section
    // without its place.
    resized();
}

void XZidadidNewSWDetectedDialog::xshowLoadingState()
{
    using namespace NewSoftwareText;

    // Both download buttons switch together because one flag covers both downloads: either shows
    // the loading text in red while the other's file is being fetched.
    for (auto [button, normal] : { std::pair { C_swDownloadButton, downloadSoftware }, std::pair { C_helpDownloadButton, downloadHelp } })
    {
        if (button == nullptr)
            continue;

        button->setButtonText (label (C_loadingSoftware ? loading : normal));
        button->setColour (juce::TextButton::textColourOffId, C_loadingSoftware ? juce::Colours::red : juce::Colours::black);
    }
}

void XZidadidNewSWDetectedDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, true);
}

// Stacks the shown sections from the top, 65 apart, and places OK and the check box from the
// bottom; the release note takes what is left between. For software alone, 650 by 375, the section
// starts at 65, the note title at 130, the note at 152 with a height of 158, OK at 315 and the
// check box at 350.
void XZidadidNewSWDetectedDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    titleLabel.setBounds (30, 30, w - 60, 30);
    int y = 65;

    for (auto [shown, text, button] : { std::tuple { softwareChanged, &softwareLabel, C_swDownloadButton },
                                        std::tuple { firmwareChanged, &firmwareLabel, C_fwManagerButton },
                                        std::tuple { helpChanged, &helpLabel, C_helpDownloadButton } })
    {
        if (! shown)
            continue;

        text->setBounds (30, y, w - 180, 60);

        if (button != nullptr)
            button->setBounds (w - 150, y, 120, 40);

        y += 65;
    }

    int bottom = h - 35;

    if (softwareChanged)
    {
        // The lower limit of 25 keeps the check box from a negative position in a very low window.
        dontShowAgainBox.setBounds (30, juce::jmax (h, 25) - 25, w - 60, 20);
        bottom = juce::jmax (h, 25) - 30;
    }

    // OK is 30 high and ends at this value, so 30 is the least that keeps its top at 0 or below
    // the upper edge.
    bottom = juce::jmax (bottom, 30);
    okButton.setBounds ((w - 70) / 2, bottom - 30, 70, 30);

    // The note's height is bottom - 57 - y, so a remainder of 23 here is the smallest that leaves
    // it at least 1. With less room the title and note keep their earlier bounds.
    if (softwareChanged && bottom - 35 - y >= 23)
    {
        releaseNoteTitleLabel.setBounds (30, y, w - 60, 20);
        releaseNoteScroll.setBounds (30, y + 22, w - 60, bottom - 57 - y);
        releaseNoteLabel.setSize (w - 80, NewSoftwareText::heightOf (releaseNote, w - 80));
    }
}

void XZidadidNewSWDetectedDialog::buttonClicked (juce::Button* button)
{
    JUCE_ASSERT_MESSAGE_THREAD
    using namespace NewSoftwareText;

    if (button == &okButton)
    {
        // Answering no keeps the dialog open and the download running, with nothing saved yet.
        if (C_loadingSoftware && ! XMessageBox::XshowYesNoMessage (literal (quitWhileLoading)))
            return;

        auto& settings = XSystemSetting::C_Singleton;
        // Stored even when the check box is hidden. It then still holds the value from
        // XsetUpDialog, so the setting is written back unchanged.
        settings.displayNewVersionMessage = ! dontShowAgainBox.getToggleState();
        settings.settingsModified = true;
        XSystemSetting::XsaveSystemXML();
        XexitDialog (0);
        return;
    }

    // Past this point only the section buttons remain, and none of them may act during a download.
    if (C_loadingSoftware)
        return;

    if (button == C_swDownloadButton)
        xstartInstallerDownload();
    else if (button == C_fwManagerButton)
    {
        XZidadidDeviceFirmwareManagerDialog::XopenFirmwareManager();
        XexitDialog (0);
    }
    else if (button == C_helpDownloadButton)
        xstartHelpDownload();
}

// Asks for consent and then for a folder; declining either, or an empty path, returns before any
// download state is touched.
void XZidadidNewSWDetectedDialog::xstartInstallerDownload()
{
    using namespace NewSoftwareText;

    if (! XMessageBox::XshowYesNoMessage (literal (aboutToDownload)))
        return;

    auto& settings = XSystemSetting::C_Singleton;
    juce::File chosen;

    if (! XMessageBox::XbrowseForDirectory (literal (chooseFolder), settings.browseFolder, chosen))
        return;

    settings.browseFolder = chosen;
    // This also sets the loader's destination, so it has to come before the installer is queued.
    C_directoryName = chosen.getFullPathName();

    if (C_directoryName.isEmpty())
        return;

    C_loadingSoftware = softwareLoader.XaddSoftwareToLoader (installerURL, {});
    C_downloadSuccessful = false;
    // The report is handled through a posted message, so the end of the download cannot be
    // processed before this method has returned; the loading look set below is not applied over a
    // finished state.
    softwareLoader.XstartLoader();

    C_swDownloadButton->setButtonText (label (loading));
    C_swDownloadButton->setColour (juce::TextButton::textColourOffId, juce::Colours::red);

    for (auto* section : { C_swDownloadButton, C_fwManagerButton, C_helpDownloadButton })
        section->setEnabled (false);
}

void XZidadidNewSWDetectedDialog::xstartHelpDownload()
{
    using namespace NewSoftwareText;

    if (! XMessageBox::XshowYesNoMessage (literal (aboutToDownloadHelp)))
        return;

    const auto& settings = XSystemSetting::C_Singleton;
    // The help tables hold one entry per language for each edition, edition after edition. If
    // there were 3 languages, edition 1 with language 2 would be entry 1 * 3 + 2 = 5. The limit on
    // the language keeps a stray setting from reaching a neighbouring edition's entries.
    const auto index = XOem::XcurrentIndex() * XSystemSetting::C_languageCount + juce::jlimit (0, XSystemSetting::C_languageCount - 1, settings.language);
    const auto& helpFile = XOem::C_oemHelpFileLocalName[index];
    const auto localPath = settings.appDataFolder + "/" + helpFile;

    // The archive must hold the edition's help file, and only that is taken from it: nothing
    // else lands beside the settings.
    XArchiveCheck check;
    check.requiredEntries.add (helpFile);

    C_loadingSoftware = urlLoader.XaddFileToLoader (localPath, settings.appDataFolder, XOem::C_oemHelpURLZIPName[index], true,
                                                    XArchiveKind::help, std::move (check));
    C_downloadSuccessful = false;
    urlLoader.XstartLoader();

    C_helpDownloadButton->setButtonText (label (loading));
    C_helpDownloadButton->setColour (juce::TextButton::textColourOffId, juce::Colours::red);

    for (auto* section : { C_swDownloadButton, C_fwManagerButton, C_helpDownloadButton })
        section->setEnabled (false);
}

void XZidadidNewSWDetectedDialog::XsoftwareDownloadCompleted (bool succeeded)
{
    // Components may be touched only on the message thread, so only the result travels there. The
    // SafePointer becomes null when the dialog is deleted before the message is handled.
    juce::MessageManager::callAsync ([dialog = juce::Component::SafePointer<XZidadidNewSWDetectedDialog> (this), succeeded]
    {
        if (dialog != nullptr)
            dialog->xsoftwareDownloadEnded (succeeded);
    });
}

void XZidadidNewSWDetectedDialog::XfileDownloadCompleted (juce::String, bool succeeded)
{
    juce::MessageManager::callAsync ([dialog = juce::Component::SafePointer<XZidadidNewSWDetectedDialog> (this), succeeded]
    {
        if (dialog != nullptr)
            dialog->xhelpDownloadEnded (succeeded);
    });
}

// The shared flags are updated first because xupdateButtonState reads them to choose the message
// and the button state. Passing a pointer to the local kind works as the call is synchronous.
void XZidadidNewSWDetectedDialog::xsoftwareDownloadEnded (bool succeeded)
{
    C_loadingSoftware = false;
    C_downloadSuccessful = succeeded;
    int kind = NewSoftwareText::installer;
    xupdateButtonState (&kind);
}

void XZidadidNewSWDetectedDialog::xhelpDownloadEnded (bool succeeded)
{
    C_loadingSoftware = false;
    C_downloadSuccessful = succeeded;

    // Only a help file that arrived counts: a failed download leaves the help version as it
    // was, so the next check offers it again.
    if (succeeded)
    {
        auto& settings = XSystemSetting::C_Singleton;
        // Versions are kept per language, so a help file fetched for one language does not count
        // for another.
        settings.lastDetectedHelpVersion[juce::jlimit (0, XSystemSetting::C_languageCount - 1, settings.language)] = C_helpVersion;
        settings.helpUpdatePending = false;
        settings.pendingHelpVersion = {};
        settings.settingsModified = true;
        XSystemSetting::XsaveSystemXML();
    }

    int kind = NewSoftwareText::helpFile;
    xupdateButtonState (&kind);
}

// Tells the result in a message box, then restores the buttons. A null pointer gives kind 0, which
// matches no message and only refreshes the buttons. The sections are enabled again after a
// failure too, so the user can retry.
void* XZidadidNewSWDetectedDialog::xupdateButtonState (void* kindPointer)
{
    JUCE_ASSERT_MESSAGE_THREAD
    using namespace NewSoftwareText;

    const auto kind = kindPointer != nullptr ? *static_cast<int*> (kindPointer) : 0;

    if (kind == installer && C_downloadSuccessful)
        XMessageBox::XshowInfoMessage (literal (softwareDone) + C_swVersion + literal (softwareDoneIn) + C_directoryName + literal (softwareDoneHow));
    else if (kind == installer)
        XMessageBox::XshowWarningMessage (literal (softwareFailed));
    else if (kind == helpFile && C_downloadSuccessful)
        XMessageBox::XshowInfoMessage (literal (helpDone));
    else if (kind == helpFile)
        XMessageBox::XshowWarningMessage (literal (helpFailed));

    // A blocking box may have outlived the dialog.
    if (C_Singleton == nullptr)
        return nullptr;

    // Runs after the box, so the buttons keep their loading look and stay disabled until the user
    // has dismissed it.
    xshowLoadingState();

    for (auto* section : { C_swDownloadButton, C_fwManagerButton, C_helpDownloadButton })
        section->setEnabled (! C_loadingSoftware);

    return nullptr;
}
