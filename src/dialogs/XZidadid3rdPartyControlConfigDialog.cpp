/*
 * Edits one name in a text field and hands it to the control's DSP module, which stores or removes
 * it. XsetupDialog makes sure the single dialog exists and passes the control to the screen, which
 * loads the stored name and fills the disabled property fields. Return in the name field reaches
 * the dialog through the screen's listener list and ends in the same buttonClicked path as a click
 * on Ok. That path calls XapplyName, and the dialog closes as stored when it returns true.
 * storedName is the reference throughout: unchanged text is measured against it and refused text
 * goes back to it.
 */
#include "dialogs/XZidadid3rdPartyControlConfigDialog.h"

#include "definitions/XParameterDefinition.h"
#include "dialogs/X3rdPartyControlNameRules.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "ids/XDSPParameterID.h"
#include "ids/XUniqueName.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/panels/XControlBaseComponent.h"
#include "services/XLiteral.h"

namespace ControlConfigText
{
    constexpr XLabelTextID yes = 81, no = 82, capability = 159, controlMax = 474, controlMin = 475, controlName = 493, dataType = 494,
                           rawMax = 495, rawMin = 496, supportToggle = 497, supportIncrement = 498, objectName = 502, readWrite = 503,
                           readOnly = 504, configuration = 477;
    constexpr int setFailed = 152, removeFailed = 153, nameUsed = 155, limitReached = 156;

    // The order has to follow the screen's Field enum, because one index picks both the caption
    // here and the text set in XsetupScreen.
    constexpr XLabelTextID fieldRows[XZidadid3rdPartyControlConfigScreen::fieldCount] = {
        dataType, capability, controlMax, controlMin, rawMax, rawMin, supportToggle, supportIncrement
    };

    // A Pelorand-family DSP offers at most 100 names, the other families 1000.
    constexpr int pelorandLimit = 100, otherLimit = 1000;
}

XZidadid3rdPartyControlConfigDialog* XZidadid3rdPartyControlConfigDialog::C_Singleton = nullptr;
XScrollWindow* XZidadid3rdPartyControlConfigDialog::C_3rdPartyScroll = nullptr;
XZidadid3rdPartyControlConfigScreen* XZidadid3rdPartyControlConfigDialog::C_3rdPartyScreen = nullptr;

//==============================================================================
XZidadid3rdPartyControlConfigScreen::XZidadid3rdPartyControlConfigScreen()
{
    using namespace ControlConfigText;
    const auto right = juce::Justification::centredRight;
    XBaseDialog::XsetupCaption (nameLabel, XLabelText::XgetLabel (controlName), right);
    XBaseDialog::XsetupTextBox (nameField, XLookAndFeel::C_fontSizeLarge);
    nameField.addListener (this);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (nameField);

    for (int i = 0; i < fieldCount; ++i)
    {
        XBaseDialog::XsetupCaption (fieldLabels[i], XLabelText::XgetLabel (fieldRows[i]), right);
        XBaseDialog::XsetupTextBox (fields[i], XLookAndFeel::C_fontSizeLarge);
        fields[i].setColour (juce::TextEditor::backgroundColourId, XGUIConstant::C_fieldDisabledColour);
        fields[i].setEnabled (false);
        addAndMakeVisible (fieldLabels[i]);
        addAndMakeVisible (fields[i]);
    }

    setSize (580, 330);
}

XDSPModuleComponent* XZidadid3rdPartyControlConfigScreen::xattachedModule() const
{
    // A null attachedModule needs no test of its own, since dynamic_cast turns null into null;
    // callers get null for a missing control, another binding type and another kind of module
    // alike.
    if (controlComponent == nullptr
        || (controlComponent->bindingType != QUELTO_CONTROL_DSP && controlComponent->bindingType != QUELTO_CONTROL_BRIMCASTEL))
        return nullptr;

    return dynamic_cast<XDSPModuleComponent*> (controlComponent->attachedModule);
}

bool XZidadid3rdPartyControlConfigScreen::xisEligible() const
{
    // xattachedModule() has to come first: its non-null result proves that controlComponent may be
    // dereferenced in the rest of the condition.
    return xattachedModule() != nullptr && controlComponent->parameters.size() == 1 && controlComponent->parameters[0] != nullptr;
}

void XZidadid3rdPartyControlConfigScreen::XsetupScreen (XControlBaseComponent* control)
{
    JUCE_ASSERT_MESSAGE_THREAD
    using namespace ControlConfigText;

    controlComponent = control;
    storedName = {};

    if (control != nullptr)
        control->Xget3rdPartyConfigName (storedName);

    // Both names start equal, and the field is filled without notifying so that
    // textEditorTextChanged does not judge a name the user has not typed.
    enteredName = storedName;
    nameField.setText (storedName, juce::dontSendNotification);

    juce::String texts[fieldCount];

    if (control != nullptr)
    {
        const bool ownFamily = control->bindingType == QUELTO_CONTROL_DSP || control->bindingType == QUELTO_CONTROL_BRIMCASTEL;
        auto* definition = ownFamily ? dynamic_cast<XDSPParameterDefinition*> (control->definitionCache) : nullptr;

        // The shown range is the overlap of the control's range and the definition's. With a
        // control from -800 to 120 and a definition from -600 to 100, upper becomes 100 and lower
        // -600. Without a definition the control's own limits stand.
        int upper = control->controlMax, lower = control->controlMin;

        if (definition != nullptr)
        {
            upper = juce::jmin (definition->rawMaximum, upper);
            lower = juce::jmax (definition->rawMinimum, lower);
        }

        // The lambda's parameter hides the label constant of the same name, so the constant needs
        // its namespace in front.
        const auto yesNo = [] (bool yes) { return XLabelText::XgetLabel (yes ? ControlConfigText::yes : ControlConfigText::no); };

        // dataType and the other indices are the Field values here, because class scope is
        // searched before the names brought in by the using-directive; readWrite and readOnly are
        // not in the class and so are label IDs.
        texts[dataType] = X3rdPartyDataTypeName (definition != nullptr ? definition->thirdPartyType : 0);
        // A missing definition reads as read-only, as does one whose moduleType is 1.
        texts[capability] = XLabelText::XgetLabel (definition != nullptr && definition->moduleType != 1 ? readWrite : readOnly);
        texts[controlMax] = control->XgetDSPDisplayStirngFromDisplayRawValue (upper);
        texts[controlMin] = control->XgetDSPDisplayStirngFromDisplayRawValue (lower);
        texts[rawMax] = juce::String (upper);
        texts[rawMin] = juce::String (lower);
        // Here a missing definition counts as yes, for both toggle and increment.
        texts[supportToggle] = yesNo (definition == nullptr || definition->thirdPartyToggle);
        texts[supportIncrement] = yesNo (definition == nullptr || definition->thirdPartyIncrement);
    }

    // For a null control the texts are still empty, which clears what the previous control left in
    // the fields.
    for (int i = 0; i < fieldCount; ++i)
        fields[i].setText (texts[i], juce::dontSendNotification);

    // With secondTop at 75 the height becomes 325. JUCE calls resized() from setSize only when the
    // size really changes, so the layout is also run explicitly.
    setSize (getWidth(), secondTop + 250);
    resized();
    repaint();
}

void XZidadid3rdPartyControlConfigScreen::xrevert (const juce::String& warning)
{
    // An empty warning restores the name without a message.
    if (warning.isNotEmpty())
        XMessageBox::XshowWarningMessage (warning);

    nameField.setText (storedName, juce::dontSendNotification);
}

void XZidadid3rdPartyControlConfigScreen::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor != &nameField)
        return;

    // Only the user's keystrokes come here: set-up and reverts set the text without notifying.
    // A name too long for the device is let through until it is given: refused at a keystroke,
    // the name was cut where typing went on and the refusal counted the bytes of that cut name.
    juce::String refusal;

    // One refused character brings back the whole storedName, not the text as it was before the
    // keystroke.
    if (! X3rdPartyControlNameRules::XcheckCharacters (nameField.getText(), refusal))
        xrevert (refusal);
}

bool XZidadid3rdPartyControlConfigScreen::xkeepsNameRules()
{
    juce::String refusal;

    if (X3rdPartyControlNameRules::XcheckName (nameField.getText(), refusal))
        return true;

    // The typed name stays in the field, to be shortened there.
    XMessageBox::XshowWarningMessage (refusal);
    return false;
}

void XZidadid3rdPartyControlConfigScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    const auto text = editor.getText();

    // Unchanged text ends here, before any message or request; xkeepsNameRules() comes last
    // because it may open a warning.
    if (&editor != &nameField || controlComponent == nullptr || text == storedName || ! xkeepsNameRules())
        return;

    auto* module = xattachedModule();
    // Return asks whether the name is free before anything is stored, so a clash gets its own
    // message. A click on Ok goes straight to XapplyName, where a refusal by the module shows as a
    // failed store.
    auto name = text;

    // The control's own name in another letter case is no other control's.
    if (module != nullptr && (XUniqueName::XisSameName (name, storedName) || module->XpropagateParentCheck3rdPartyControlConfigNameRequest (0, name)))
        XsendScreenAction (dialogs, QUELTO_DIALOG_SCREEN_ACCEPT);
    else
        xrevert (XLiteral::XgetLiteral (ControlConfigText::nameUsed));
}

void XZidadid3rdPartyControlConfigScreen::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    // Escape undoes the typing and sends no action to the dialog from here.
    if (&editor == &nameField)
        nameField.setText (storedName, juce::dontSendNotification);
}

bool XZidadid3rdPartyControlConfigScreen::XapplyName()
{
    JUCE_ASSERT_MESSAGE_THREAD
    using namespace ControlConfigText;

    if (controlComponent == nullptr)
        return false;

    // Unchanged text returns false without a message or a request; a name against the rules has
    // already been reported by xkeepsNameRules().
    if (nameField.getText() == storedName || ! xkeepsNameRules())
        return false;

    enteredName = nameField.getText();

    auto* module = xattachedModule();
    // An emptied field means removal. storedName cannot be empty then, because equal texts have
    // returned above.
    const bool removing = enteredName.isEmpty();

    // The limit matters just for a control that had no name, since a rename adds none to the
    // count. With a limit of 100, a count of 99 lets the hundredth name through and a count of 100
    // is refused.
    if (storedName.isEmpty() && module != nullptr)
    {
        const int limit = controlComponent->XgetDSPDeviceType() == 0 ? pelorandLimit : otherLimit;

        if (module->XpropagateParentCheck3rdPartyControlConfigCountRequest (0) >= limit)
        {
            xrevert (XLiteral::XgetLiteral (limitReached) + juce::String (limit));
            return false;
        }
    }

    // Stays false for a control that is not eligible, so that case takes the same failure path as
    // a request the module refuses.
    bool stored = false;

    if (xisEligible())
    {
        // xisEligible() has proved that there is one non-null parameter and that module, found by
        // the same lookup, is not null.
        const auto key = (int) controlComponent->parameters[0]->XgenerateParamKey();
        // The request gets a copy, so enteredName stays as typed whatever the call does with its
        // argument.
        auto name = enteredName;
        stored = removing ? module->XpropagateParentRemove3rdPartyControlConfigRequest (key, 0, module->componentID)
                          : module->XpropagateParentSet3rdPartyControlConfigRequest (key, 0, module->componentID, name);
    }

    if (! stored)
    {
        xrevert (XLiteral::XgetLiteral (removing ? removeFailed : setFailed));
        return false;
    }

    // Moved on only after success; until then xrevert() needs the old name.
    storedName = enteredName;
    return true;
}

void XZidadid3rdPartyControlConfigScreen::paint (juce::Graphics& g)
{
    using namespace ControlConfigText;
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);
    XBaseDialog::XpaintGroupBox (g, getWidth(), firstTop, 55, XLabelText::XgetLabel (objectName));
    XBaseDialog::XpaintGroupBox (g, getWidth(), secondTop, 230, XLabelText::XgetLabel (configuration));
}

void XZidadid3rdPartyControlConfigScreen::resized()
{
    const int w = getWidth();
    nameLabel.setBounds (70, firstTop + 20, 100, 20);
    nameField.setBounds (175, firstTop + 20, w - 260, 20);

    for (int i = 0; i < fieldCount; ++i)
    {
        // The offsets go with the group boxes that paint() places from the same firstTop and
        // secondTop. With secondTop at 75 the last row (i = 7) runs from 270 to 290, within the
        // height of 325 set in XsetupScreen.
        fieldLabels[i].setBounds (70, secondTop + 20 + 25 * i, 100, 20);
        fields[i].setBounds (175, secondTop + 20 + 25 * i, w - 260, 20);
    }
}

//==============================================================================
XZidadid3rdPartyControlConfigDialog* XZidadid3rdPartyControlConfigDialog::XgetInstance()
{
    // The destructor clears C_Singleton, so a call after deletion builds a new dialog.
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadid3rdPartyControlConfigDialog();

    return C_Singleton;
}

XZidadid3rdPartyControlConfigDialog::XZidadid3rdPartyControlConfigDialog()
{
    cancelResult = C_cancelled;
    setWantsKeyboardFocus (true);
    C_3rdPartyScreen = new XZidadid3rdPartyControlConfigScreen();
    C_3rdPartyScroll = XattachScreen (*this, *C_3rdPartyScreen);
    // Without this entry Return in the name field would not reach XdialogScreenActionHandler.
    C_3rdPartyScreen->dialogs.addIfNotAlreadyThere (this);
    XaddOkCancelButtons (*this, this, &okButton, &cancelButton);
    // Comes last because it triggers resized(), which uses the scroll window, the screen and both
    // buttons.
    setSize (600, 380);
}

XZidadid3rdPartyControlConfigDialog::~XZidadid3rdPartyControlConfigDialog()
{
    // Has to come before XdeleteScreen, as it still uses the screen.
    C_3rdPartyScreen->dialogs.removeAllInstancesOf (this);
    XdeleteScreen (C_3rdPartyScroll, C_3rdPartyScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadid3rdPartyControlConfigDialog::XsetupDialog (XControlBaseComponent* control)
{
    // Called for its side effect: the constructor sets C_3rdPartyScreen, which the next line
    // dereferences.
    XgetInstance();
    C_3rdPartyScreen->XsetupScreen (control);
}

void XZidadid3rdPartyControlConfigDialog::XdialogScreenActionHandler (QueltoDialogScreenAction action)
{
    // Screen actions are turned into button clicks, so keyboard and mouse share one path; other
    // actions are ignored.
    if (action == QUELTO_DIALOG_SCREEN_ACCEPT)
        buttonClicked (&okButton);
    else if (action == QUELTO_DIALOG_SCREEN_CANCEL)
        buttonClicked (&cancelButton);
}

void XZidadid3rdPartyControlConfigDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // On false the dialog stays open, so the user can correct the name or cancel.
        if (C_3rdPartyScreen->XapplyName())
            XexitDialog (C_stored);
    }
    else if (button == &cancelButton)
    {
        XexitDialog (C_cancelled);
    }
}

void XZidadid3rdPartyControlConfigDialog::focusGained (FocusChangeType)
{
    // The dialog takes the focus itself and passes it on, so that typing can go to the name field;
    // the property fields are disabled.
    C_3rdPartyScreen->grabKeyboardFocus();
}

void XZidadid3rdPartyControlConfigDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
}

void XZidadid3rdPartyControlConfigDialog::resized()
{
    XlayoutScreenDialog (*this, C_3rdPartyScroll, C_3rdPartyScreen, 580, &okButton, &cancelButton);
}
