#pragma once

#include "dialogs/XBaseDialog.h"
#include "dialogs/XGenericAttributeRows.h"
#include "gui/toolkit/XScrollWindow.h"

class XControlBaseComponent;
class XGenericProtocolDefinition;

/** Binds a control to a value of a device that speaks a protocol described in XML: the
    device's address, the protocol, the four messages that write and read the value, the raw
    range and decimals, and the key values that single the value out. Edits go to a copy until
    Ok. */
class XZidadidGenericControlScreen : public juce::Component,
                                     public juce::Button::Listener,
                                     public juce::TextEditor::Listener,
                                     public juce::ComboBox::Listener
{
public:
    XZidadidGenericControlScreen();
    ~XZidadidGenericControlScreen() override;

    /** Takes the control and a copy of its binding, and loads the protocol's messages and key
        rows. */
    void XsetupScreen (XControlBaseComponent* control, XDSPGenericParameterID* parameter);

    void xreconstructComboBox();
    void xreconstructParamKeyFields();
    void xreloadValueToScreen();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button*) override {}
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override { xapplyEditor (editor); }
    void textEditorFocusLost (juce::TextEditor& editor) override { xapplyEditor (editor); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { xreloadValueToScreen(); }
    void textEditorTextChanged (juce::TextEditor&) override {}
    void comboBoxChanged (juce::ComboBox* box) override;

    /** The four message boxes: write, write reply, read, read reply. */
    enum Message { writeMessage, writeReply, readMessage, readReply, messageCount };

    XControlBaseComponent* targetControl = nullptr;      // not owned
    XDSPGenericParameterID* targetParameter = nullptr;   // not owned
    XDSPGenericParameterID editedParameter;
    XGenericAttributeRows keyRows;

    juce::Label ipLabel, maxLabel, minLabel, decimalLabel, protocolLabel, messageLabels[messageCount];
    XTextEditor ipEditor, maxEditor, minEditor;
    juce::ComboBox decimalBox, protocolBox, messageBoxes[messageCount];

    static constexpr int C_keyGroupTop = 330, C_noneProtocolID = 1, C_noMessageID = -1;

private:
    void xapplyEditor (juce::TextEditor& editor);
    /** Fills the four message boxes from the protocol, with a first "None" item when asked. */
    void xfillMessageBoxes (const XGenericProtocolDefinition& protocol, bool withNone);
    /** Leaves the four message boxes with one item of the text. */
    void xsetSingleMessageItem (const juce::String& text);
    void xsetKeyDescriptions (const XGenericProtocolDefinition* protocol);
    juce::uint32& xmessageID (int message);
};

class XZidadidGenericControlDialog : public XBaseDialog,
                                     public juce::Component,
                                     public juce::Button::Listener
{
public:
    static XZidadidGenericControlDialog* XgetInstance();
    ~XZidadidGenericControlDialog() override;

    static void XsetupDialog (XControlBaseComponent* control, XDSPGenericParameterID* parameter);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton okButton, cancelButton;

    static constexpr int C_ok = 0, C_cancelled = 1;
    static XZidadidGenericControlDialog* C_Singleton;
    static XZidadidGenericControlScreen* C_genericScreen;
    static XScrollWindow* C_genericScroll;

private:
    XZidadidGenericControlDialog();
};
