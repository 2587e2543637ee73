#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XLabels.h"

class XCANControllerContainer;
class XControlPanelCANContainer;

/** The name, panel type and CAN bus ID of a CAN panel page, asked when a page is added (type
    and a free bus ID proposed) and when one is renamed (its type kept). Ends with 0 (Ok) or 1. */
class XAsyncCANPanelConfigDialog : public XBaseDialog,
                                   public juce::Component,
                                   public juce::Button::Listener,
                                   public juce::TextEditor::Listener,
                                   public juce::ComboBox::Listener
{
public:
    static XAsyncCANPanelConfigDialog* XgetInstance();
    ~XAsyncCANPanelConfigDialog() override;

    /** Loads the dialog for the controller's existing panel, or for a new panel (null) with the
        given name. */
    void XsetupDialog (XCANControllerContainer* controller, XControlPanelCANContainer* panel, const juce::String& newName);

    /** The chosen name, panel resource and bus ID. */
    void XgetResult (juce::String& name, juce::String& resource, juce::uint8& busID) const;

    /** The lowest bus ID no CAN panel of the controller uses, or 99 when all sixteen are used. */
    static juce::uint8 XfindFreeBusID (const XCANControllerContainer& controller);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    juce::ComboBox typeBox;
    juce::ComboBox busIDBox;
    XTextEditor nameBox;
    juce::TextButton okButton, cancelButton;
    XCANControllerContainer* controller = nullptr; // not owned
    XControlPanelCANContainer* panel = nullptr;    // not owned
    juce::String chosenName;
    juce::String chosenResource;
    juce::uint8 chosenBusID = 0;

    static const juce::String C_PanelTypeName[3];
    static const juce::String C_PanelTypeResourceName[3];
    static constexpr juce::uint8 C_noFreeBusID = 99;
    static constexpr int C_busIDCount = 16;
    static constexpr int C_confirmed = 0, C_cancelled = 1;
    static XAsyncCANPanelConfigDialog* C_Singleton;

private:
    XAsyncCANPanelConfigDialog();
    void xcommitName();
};
