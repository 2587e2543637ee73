#pragma once

#include "dialogs/XBaseDialog.h"
#include "model/devices/QueltoDevice.h"

class XScrollWindow;

/** The compile results of the project devices that the go-online dialog shows, one entry per row
    in each array. The arrays belong to the caller (the project editor panel), which reads the
    selected and load flags and the skip-Dante flag back after the dialog ended. */
struct XGoOnlineRowData
{
    juce::Array<juce::String>* projectDeviceNames = nullptr;
    juce::Array<bool>* mappedFlags = nullptr;
    juce::Array<juce::String>* physicalDeviceNames = nullptr;
    juce::Array<bool>* onlineFlags = nullptr;
    juce::Array<bool>* loadDesignFlags = nullptr;   // changed by the dialog
    juce::Array<bool>* selectedFlags = nullptr;     // changed by the dialog
    bool* skipDanteFlag = nullptr;                  // changed by the dialog
    juce::Array<bool>* backupMasterFlags = nullptr;
    juce::Array<QueltoDSPNetlistModifiedType>* modifiedTypes = nullptr;
    juce::String backupStatusText;
    bool backupPossible = false;
    juce::Array<bool>* loadRunningFlags = nullptr;   // the unit's previous load still runs
};

/** The rows of the go-online dialog: per project device its name, its unit, the unit's online
    state, the "Load to device" toggle and a remark; the skip-Dante toggle and the backup line. */
class XZidadidGoOnlineScreen : public juce::Component,
                               public juce::Button::Listener
{
public:
    XZidadidGoOnlineScreen();
    ~XZidadidGoOnlineScreen() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;

    /** Takes the row data, sets the skip-Dante flag from the setting and builds the rows; a row
        whose unit runs another sampling rate is listed in one warning before the dialog opens. */
    void XsetupRows (int count, const XGoOnlineRowData& data);

    /** Removes and deletes every row widget. */
    void xclearList();

    /** Forgets the row data (after Ok). */
    void XforgetRows();

    // Reading the caller's arrays: beyond the end a flag is false and a text empty; writing
    // beyond the end appends.
    bool xflag (const juce::Array<bool>* flags, int row) const;
    void xsetFlag (juce::Array<bool>* flags, int row, bool value);
    juce::String xtext (const juce::Array<juce::String>* texts, int row) const;
    QueltoDSPNetlistModifiedType xtype (int row) const;

    /** Sets a row's toggle and remark by its type; true when the row saves the project backup. */
    bool xapplyRowRule (int row);
    void xapplyStatusRule();

    int rowCount = 0;
    XGoOnlineRowData rows;
    juce::Array<bool> confirmUncheckFlags;
    juce::String currentStatusText;

    juce::Label titleLabel, danteHintLabel, skipDanteLabel, statusLabel;
    juce::ToggleButton skipDanteToggle;
    juce::OwnedArray<juce::Label> headerLabels;
    juce::OwnedArray<juce::Label> nameLabels, physicalNameLabels, remarkLabels;
    juce::OwnedArray<juce::ToggleButton> loadToggles;

    static constexpr int C_rowsTop = 225, C_rowPitch = 25;
};

/** The list of project devices shown before a project goes online; Ok ends it with 0 (the
    caller pushes the ticked rows), Cancel with -1 (the project stays offline). */
class XZidadidGoOnlineDialog : public XBaseDialog,
                               public juce::Component,
                               public juce::Button::Listener
{
public:
    static XZidadidGoOnlineDialog* XgetInstance();
    ~XZidadidGoOnlineDialog() override;

    /** Fills the rows from the caller's compile results. */
    void XsetupDialog (int count, const XGoOnlineRowData& data);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton okButton, cancelButton;

    static constexpr int C_ok = 0, C_cancelled = -1;
    static XZidadidGoOnlineDialog* C_Singleton;
    static XZidadidGoOnlineScreen* C_onlineScreen;
    static XScrollWindow* C_onlineScroll;

private:
    XZidadidGoOnlineDialog();
};
