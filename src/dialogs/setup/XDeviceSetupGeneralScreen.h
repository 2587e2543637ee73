#pragma once

#include "dialogs/setup/XDeviceSetupScreen.h"

#include <array>

class XPelorandDeviceProxy;

/** The General tab: the unit's name and identity and, as the unit supports them, renaming, its
    password, downloads of the project backup, the diagnostic report and the log archive, and a
    remote reboot. Each function is a titled row laid out top to bottom at activation; rows the
    unit lacks take no space. Commands go to the unit's proxy without waiting for the unit; only
    the log archive request and its poll are exchanges on the unit's control connection, bounded
    by the service's time-out. Passwords are never shown or logged. Message thread only. */
class XDeviceSetupGeneralScreen : public XDeviceSetupScreen,
                                  public juce::TextEditor::Listener,
                                  public juce::Timer
{
public:
    XDeviceSetupGeneralScreen();
    ~XDeviceSetupGeneralScreen() override;

    /** Binds the tab and lays out the rows the unit supports; again with the same unit, lays
        them out again. */
    void XactivateScreen (XPhysicalDevice* unit) override;

    /** Leaves a name edit, resets the log request and unbinds. */
    void XdeActivateScreen() override;

    /** A new name reported by the unit shows in the field unless the user is editing it. */
    void XdeviceNameChangedHandler (XComponent* unit, const juce::String& name) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    /** Polls the unit for its log archive while the log request runs. */
    void timerCallback() override;

    enum Row { nameRow, identityRow, securityRow, backupRow, diagnosticRow, logRow, resetRow, rowCount };

    bool XisRowShown (Row row) const noexcept { return rowShown[(size_t) row]; }
    int XgetRowTop (Row row) const noexcept { return rowTop[(size_t) row]; }
    bool XisEditingName() const noexcept { return editing; }

    juce::TextEditor nameField;
    juce::TextButton modifyButton, cancelButton, clearPasswordButton, changePasswordButton;
    juce::TextButton backupButton, diagnosticButton, logButton, rebootButton;

private:
    /** The unit's Pelorand-family proxy (every unit of the maker has one); null otherwise. */
    XPelorandDeviceProxy* xfamilyProxy() const;
    bool xisPasswordValid() const;

    /** The unit's NAME; empty without a proxy or record. */
    juce::String xdeviceName() const;

    /** A shown row takes its height from y and its controls become children; a row not shown
        takes no space and its controls are disabled and removed. */
    void xplaceRow (Row row, bool shown, int& y, int height, std::initializer_list<juce::Component*> controls);

    void xstartNameEdit();
    bool xapplyNameChange();
    void xcancelNameChange();
    /** Leaves editing: the field read-only, Modify back, Cancel hidden. */
    void xleaveNameEdit();

    /** Asks for the unit's current password when it has one; false when cancelled or wrong
        (the wrong one is told). The one place the entry is compared with the unit's password. */
    bool xcheckCurrentPassword();
    void xclearPassword();
    void xchangePassword();

    /** Sends the password (empty: clears it) without waiting; the unit's answer, when it comes,
        is told with message doneRow, or as a failure. */
    void xsendPassword (const juce::String& password, int doneRow);

    void xrebootDevice();
    void xdownloadDiagnosticReport();
    void xdownloadProjectBackup();
    void xrequestLogFiles();
    void xdownloadLogFiles();
    void xresetLogButton();

    /** Asks for a file to save into, starting at the last used folder, which then becomes the
        chosen file's folder; false when cancelled. */
    static bool xchooseFileToSave (int titleRow, const juce::String& pattern, juce::File& chosen);

    std::array<bool, rowCount> rowShown {};
    std::array<int, rowCount> rowTop {};
    int identityHeight = 105;
    bool serialShown = false;
    bool hasPassword = false;
    bool editing = false;
    bool logRequested = false;

    JUCE_DECLARE_NON_COPYABLE (XDeviceSetupGeneralScreen)
};
