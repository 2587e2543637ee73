#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XScrollWindow.h"

/** The General tab: region, language, version, data folder, Dante skipping, start-up and
    new-version dialogs, advanced management, offline detection and polling intervals, and the
    computer's roles as a Pelorand PC panel and as a Varnel unit. Each change goes into the
    settings at once and marks them modified; a role is switched on or off at once in the
    running services (one whose port cannot be opened stays off, and the port is named). */
class XZidadidPreferenceGeneralScreen : public juce::Component,
                                        public juce::ComboBox::Listener,
                                        public juce::Button::Listener
{
public:
    XZidadidPreferenceGeneralScreen();
    ~XZidadidPreferenceGeneralScreen() override = default;

    /** Loads every widget from the settings without notifications. */
    void XactivateScreen();

    /** The caption column's width: its widest caption, at least 120. */
    int XcaptionColumnWidth() const;
    /** The width the screen needs to show its captions and choices whole. */
    int XneededWidth();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;

    /** The item of a stored offline tolerance (1 to 3), or 0 when none stands for it. */
    static int XofflineItemFor (int seconds);

    /** The item of a stored polling period (1 to 7), or 0 when none stands for it. */
    static int XpollingItemFor (int seconds);

    static const int C_offlineToranceTime[3];
    static const int C_3rdPartySyncTime[7];

    juce::Label captions[12];
    juce::ComboBox regionBox, languageBox, offlineBox, pollingBox;
    juce::Label versionLabel, folderLabel;
    juce::ToggleButton skipDanteToggle, startupToggle, advancedToggle, newVersionToggle;
    juce::ToggleButton pcPanelRoleToggle, unitRoleToggle;
    juce::Label danteNote, restartNote;
    int generalTop = 10;
    int networkTop = 275;

private:
    /** Switches the role of the toggle as it now stands; a role that stays off turns its
        toggle and setting off again and names its port. */
    using RoleSwitch = bool (*) (bool on, juce::Array<int>& failedPorts);
    void xswitchRole (juce::ToggleButton& toggle, bool& setting, RoleSwitch switchRole);
};

/** Drag drawing, the interface font and its size for the current language. The font and size
    are only taken by "Apply Font" (or "Restore Default"). */
class XZidadidPreferenceEditingScreen : public juce::Component,
                                        public juce::ComboBox::Listener,
                                        public juce::Button::Listener
{
public:
    XZidadidPreferenceEditingScreen();
    ~XZidadidPreferenceEditingScreen() override = default;

    void XactivateScreen();

    /** The caption column's width: its widest caption, at least 120. */
    int XcaptionColumnWidth() const;
    /** The width the screen needs to show its captions and choices whole. */
    int XneededWidth();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;

    /** The sample text height of a font size code: 15 x its scale factor, 13.5 outside 0 to 5. */
    static float XsampleHeight (int fontSizeCode);

    static const int C_simpleEditGUINum[3];
    static const int C_fontSizeNum[6];

    juce::Label dragCaption, fontCaption, sizeCaption;
    juce::ComboBox dragBox, fontBox, sizeBox;
    juce::Label sampleLabel;
    juce::TextButton applyButton, restoreButton;
    int editingTop = 10;
    int fontTop = 75;

private:
    int xselectedSize() const;
    void xupdateSample();
};

/** The log level of this run, the log file and DSP debug switches, where the log lies, and the
    release notes. */
class XZidadidPreferenceDebugScreen : public juce::Component,
                                      public juce::ComboBox::Listener,
                                      public juce::Button::Listener
{
public:
    XZidadidPreferenceDebugScreen();
    ~XZidadidPreferenceDebugScreen() override;

    void XactivateScreen();

    /** The caption column's width: its widest caption, at least 120. */
    int XcaptionColumnWidth() const;
    /** The width the screen needs to show its captions and choices whole. */
    int XneededWidth();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;

    static const int C_debugLevelNum[5];

    juce::Label captions[4];
    juce::ComboBox levelBox;
    juce::Label logPathLabel;
    juce::ToggleButton logToFileToggle, dspDebugToggle;
    juce::Label warningLabel;
    juce::Viewport releaseNoteView;
    juce::Label releaseNoteLabel;
    int debugTop = 10;
    int releaseTop = 175;

private:
    void xlayoutReleaseNote();
};

/** The preferences: three tabs and "Done", which saves the settings file when anything was
    changed. There is no Cancel. */
class XZidadidPreferenceDialog : public XBaseDialog,
                                 public juce::TabbedComponent,
                                 public juce::Button::Listener
{
public:
    static XZidadidPreferenceDialog* XgetInstance();
    ~XZidadidPreferenceDialog() override;

    /** Refreshes the screen of the tab shown from the settings. */
    void XloadDialogData();

    void currentTabChanged (int newIndex, const juce::String& name) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton doneButton;
    int currentTab = 0;

    static XZidadidPreferenceDialog* C_Singleton;
    static XZidadidPreferenceGeneralScreen* C_generalScreen;
    static XScrollWindow* C_generalScroll;
    static XZidadidPreferenceEditingScreen* C_editingScreen;
    static XScrollWindow* C_editingScroll;
    static XZidadidPreferenceDebugScreen* C_debugScreen;
    static XScrollWindow* C_debugScroll;

private:
    XZidadidPreferenceDialog();
    void xactivateTab (int index);
};
