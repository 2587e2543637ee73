#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XScrollWindow.h"
#include "services/XDeviceFirmwareInfo.h"
#include "services/XURLFileLoader.h"

/** The firmware files of the catalogue, grouped by device, each with its release note and a
    download button; fetches single files or all of them into the firmware cache and empties it.
    The screen holds the catalogue's records, so a reload of the catalogue leaves nothing
    dangling here. */
class XZidadidDeviceFirmwareManagerScreen : public XURLFileLoaderListener,
                                            public juce::Component,
                                            public juce::Timer,
                                            public juce::Button::Listener
{
public:
    XZidadidDeviceFirmwareManagerScreen();
    ~XZidadidDeviceFirmwareManagerScreen() override;

    /** Rebuilds the rows from the catalogue and listens to the loader from then on, also while
        the dialog is closed, so the catalogue's marks follow the cache. An entry still marked
        loading with no download of it running takes its cached mark from the cache again.
        Message thread. */
    void XactivateScreen();

    /** Removes every row (the records stay in the catalogue). */
    void XcleanupList();

    /** The loader's report, on its thread: handed to the message thread. */
    void XfileDownloadCompleted (juce::String localFileName, bool succeeded) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;

    /** The cache folder every firmware download goes to, with its trailing separator. */
    static juce::String XgetCacheFolderText();

    juce::OwnedArray<juce::Label> groupLabels;
    juce::OwnedArray<juce::Label> versionLabels;
    juce::OwnedArray<juce::TextButton> releaseNoteButtons;
    juce::OwnedArray<juce::TextButton> downloadButtons;
    juce::ReferenceCountedArray<XFirmwareVersionDesc> entries;
    juce::TextButton downloadAllButton;
    juce::TextButton clearAllButton;
    XURLFileLoader loader;

private:
    /** Queues one entry that is neither cached nor loading; false when it is either. */
    bool xqueueEntry (int index);

    /** A finished download, on the message thread: the listed entries and the catalogue's
        current ones of that file follow the cache. */
    void xdownloadFinished (const juce::String& localFileName);

    void xshowReleaseNote (int index);

    /** Text, colour and enabled state of a download button from its entry. */
    static void xshowEntryState (juce::TextButton& button, const XFirmwareVersionDesc& entry);

    JUCE_DECLARE_NON_COPYABLE (XZidadidDeviceFirmwareManagerScreen)
};

/** The dialog around the firmware screen, with "Done". */
class XZidadidDeviceFirmwareManagerDialog : public XBaseDialog,
                                            public juce::Component,
                                            public juce::Button::Listener
{
public:
    static XZidadidDeviceFirmwareManagerDialog* XgetInstance();
    ~XZidadidDeviceFirmwareManagerDialog() override;

    /** The opening sequence of every caller: the dialog, its rows rebuilt, shown modal with the
        title "Device Firmware Manager" and no result reported. */
    static void XopenFirmwareManager();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton doneButton;

    static XZidadidDeviceFirmwareManagerDialog* C_Singleton;
    static XZidadidDeviceFirmwareManagerScreen* C_fwScreen;
    static XScrollWindow* C_fwScroll;

private:
    XZidadidDeviceFirmwareManagerDialog();
};
