#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XScrollWindow.h"
#include "services/XSoftwareLoader.h"
#include "services/XURLFileLoader.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The new-software dialog: what the version check found (new software, firmware, help file),
    with the release read from XVersionStatics. The installer and the help file download on the
    dialog's own loaders; their reports are handled on the message thread. */
class XZidadidNewSWDetectedDialog : public XBaseDialog,
                                    public XSoftwareLoaderListener,
                                    public XURLFileLoaderListener,
                                    public juce::Component,
                                    public juce::Button::Listener
{
public:
    static XZidadidNewSWDetectedDialog* XgetInstance();
    ~XZidadidNewSWDetectedDialog() override;

    /** Prepares the dialog for one report (the release texts come from XVersionStatics). */
    void XsetUpDialog (bool softwareChanged, bool firmwareChanged, bool helpChanged, const juce::String& helpVersion);

    /** The loaders' reports, on their threads: handed to the message thread. */
    void XsoftwareDownloadCompleted (bool succeeded) override;
    void XfileDownloadCompleted (juce::String localFileName, bool succeeded) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Message thread: the end of a download of kind 1 (installer) or 2 (help file); the box
        that tells the user, then the buttons. */
    static void* xupdateButtonState (void* kind);

    bool softwareChanged = false, firmwareChanged = false, helpChanged = false;
    juce::String installerURL, releaseNote;
    juce::Label titleLabel, softwareLabel, firmwareLabel, helpLabel, releaseNoteTitleLabel;
    XScrollWindow releaseNoteScroll;
    juce::Label releaseNoteLabel;
    juce::ToggleButton dontShowAgainBox;
    juce::TextButton okButton;
    XSoftwareLoader softwareLoader;
    XURLFileLoader urlLoader;

    static XZidadidNewSWDetectedDialog* C_Singleton;
    static juce::TextButton* C_swDownloadButton;
    static juce::TextButton* C_fwManagerButton;
    static juce::TextButton* C_helpDownloadButton;

    /** A download started here has not been reported back. Message thread. */
    static bool C_loadingSoftware;
    /** The result of the last reported download. Message thread. */
    static bool C_downloadSuccessful;
    static juce::String C_swVersion;
    static juce::String C_helpVersion;

    /** The folder chosen for the new release; set just before a download is requested. It is
        the software loader's destination folder, which the loader keeps. */
    static juce::String& C_directoryName;

private:
    XZidadidNewSWDetectedDialog();

    /** The reports on the message thread. */
    void xsoftwareDownloadEnded (bool succeeded);
    void xhelpDownloadEnded (bool succeeded);

    /** The section buttons' texts and states from C_loadingSoftware. */
    static void xshowLoadingState();

    void xstartInstallerDownload();
    void xstartHelpDownload();
};
