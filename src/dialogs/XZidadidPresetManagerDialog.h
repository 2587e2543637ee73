#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XLabels.h"
#include "gui/toolkit/XScrollWindow.h"

#include <bitset>

class XDSPBaseDevice;
class XProjectContainer;
class XProjectPresetContainer;
class XProjectPreset;

/** All 200 preset numbers of the project: per used number its name (edited in place), its mute
    flag and the buttons "Details", "Copy to" and "Delete"; the devices' stored values follow
    copies and deletions. */
class XZidadidPresetManagerScreen : public XModalDialogResultListener,
                                    public juce::Component,
                                    public juce::Button::Listener,
                                    public juce::TextEditor::Listener
{
public:
    XZidadidPresetManagerScreen();
    ~XZidadidPresetManagerScreen() override;

    /** Binds the project and its preset list and gives every row its state. */
    void XsetupScreen (XProjectContainer* newProject, XProjectPresetContainer* newPresets);

    void XmodalDialogResultCallback (int dialogID, int result) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor& editor) override;

    /** Renames the preset of a row, or creates it when the number is free. */
    void xsetPresetName (int row, const juce::String& name);

    /** Disables every "Copy to" when all numbers are used; else enables those of used rows. */
    void xcheckCopyStatus();

    enum class RowState { used, free, deleted };
    void xsetRowState (int row, RowState state);

    static constexpr int C_rowCount = 200;
    static constexpr int C_copyDialog = 2, C_detailDialog = 3;

    XProjectContainer* project = nullptr;          // not owned
    XProjectPresetContainer* presetContainer = nullptr; // not owned
    int pendingCopySource = -1;

    juce::Label nameHeader, muteHeader;
    juce::OwnedArray<juce::Label> numberLabels;
    juce::OwnedArray<XTextEditor> nameFields;
    juce::OwnedArray<juce::ToggleButton> muteToggles;
    juce::OwnedArray<juce::TextButton> detailButtons, copyButtons, deleteButtons;

private:
    XProjectPreset* xpreset (int row) const;
    void xmarkProjectModified();
    void xmuteChanged (int row);
    void xshowDetails (int row);
    void xstartCopy (int row);
    void xdeletePreset (int row);
    void xfinishCopy (int result);

    /** Calls the operation on every device that keeps preset values (Pelorand and Varnel DSP
        devices); false when one of them failed. Marks the project modified when one was called. */
    bool xforEachPresetDevice (const std::function<bool (XDSPBaseDevice&)>& operation);

    /** The numbers used when the copy dialog opened: a copy goes only to a number that was
        free then, i.e. to the preset that dialog created. */
    std::bitset<C_rowCount> usedBeforeCopy;
};

class XZidadidPresetManagerDialog : public XBaseDialog,
                                    public juce::Component,
                                    public juce::Button::Listener
{
public:
    static XZidadidPresetManagerDialog* XgetInstance();
    ~XZidadidPresetManagerDialog() override;

    void XsetupDialog (XProjectContainer* newProject, XProjectPresetContainer* newPresets);

    /** While the project is online the dialog says that what it changes reaches the units only
        at their next load (they keep the presets of their last one). */
    void XsetOnline (bool online);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    XProjectContainer* project = nullptr;               // not owned
    XProjectPresetContainer* presetContainer = nullptr; // not owned
    juce::TextButton doneButton;
    juce::Label onlineNote;

    static XZidadidPresetManagerDialog* C_Singleton;
    static XZidadidPresetManagerScreen* C_managerScreen;
    static XScrollWindow* C_managerScroll;

private:
    XZidadidPresetManagerDialog();
};
