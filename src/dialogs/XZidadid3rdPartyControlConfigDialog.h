#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XLabels.h"
#include "gui/toolkit/XScrollWindow.h"

class XControlBaseComponent;
class XDSPModuleComponent;

/** Creates, renames or removes the 3rd-party control name of one control's parameter and shows
    the parameter's 3rd-party properties beside it. Names are checked as they are typed; the
    device's model decides whether a name is free and stores it. */
class XZidadid3rdPartyControlConfigScreen : public juce::Component,
                                            public juce::TextEditor::Listener
{
public:
    XZidadid3rdPartyControlConfigScreen();

    /** Takes the control, its current name and fills the property fields. */
    void XsetupScreen (XControlBaseComponent* control);

    /** The Ok step: true when the name was stored or removed and the dialog may close. */
    bool XapplyName();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    /** The property fields below the name, in their order. */
    enum Field { dataType, capability, controlMax, controlMin, rawMax, rawMin, supportToggle, supportIncrement, fieldCount };

    XControlBaseComponent* controlComponent = nullptr; // not owned
    juce::String storedName, enteredName;
    int firstTop = 10, secondTop = 75;
    juce::Label nameLabel;
    XTextEditor nameField;
    juce::Label fieldLabels[fieldCount];
    juce::TextEditor fields[fieldCount];
    juce::Array<XDialogScreenListener*> dialogs;

private:
    /** The control's DSP module when the control is of an own family and attached to one. */
    XDSPModuleComponent* xattachedModule() const;
    /** Whether the control may hold a name: attached, own family, exactly one parameter. */
    bool xisEligible() const;
    void xrevert (const juce::String& warning);

    /** Whether the typed name keeps the rules of names; refused, it is shown why (the typed
        name stays in the field). */
    bool xkeepsNameRules();
};

class XZidadid3rdPartyControlConfigDialog : public XBaseDialog,
                                            public juce::Component,
                                            public juce::Button::Listener
{
public:
    static XZidadid3rdPartyControlConfigDialog* XgetInstance();
    ~XZidadid3rdPartyControlConfigDialog() override;

    static void XsetupDialog (XControlBaseComponent* control);

    void XdialogScreenActionHandler (QueltoDialogScreenAction action) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void focusGained (FocusChangeType) override;

    juce::TextButton okButton, cancelButton;

    static constexpr int C_stored = 1, C_cancelled = 0;
    static XZidadid3rdPartyControlConfigDialog* C_Singleton;
    static XScrollWindow* C_3rdPartyScroll;
    static XZidadid3rdPartyControlConfigScreen* C_3rdPartyScreen;

private:
    XZidadid3rdPartyControlConfigDialog();
};
