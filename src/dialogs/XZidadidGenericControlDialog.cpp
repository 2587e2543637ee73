/*
 * Edits one protocol binding in a round trip: XsetupDialog loads the screen, the callbacks change
 * editedParameter, and Ok copies it back to targetParameter. Each callback updates that copy first
 * and then refreshes the widgets from it, so refused input is replaced by the stored value. The
 * key rows depend on the protocol: their descriptions are set first, then the rows are rebuilt,
 * and the screen height follows from their count. The dialog's constructor creates the screen and
 * scroll window behind the static pointers, so an instance has to exist before the screen is
 * loaded.
 */
#include "dialogs/XZidadidGenericControlDialog.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XGenericProtocolDefinition.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/panels/XControlBaseComponent.h"
#include "services/XLiteral.h"
#include "services/XUtility.h"

namespace GenericControlText
{
    constexpr XLabelTextID deviceIP = 429, valueFormat = 428, protocol = 431, none = 453, unknown = 60, writeMessage = 630,
                           writeReply = 631, readMessage = 632, readReply = 633, deviceConfig = 634, protocolConfig = 635,
                           parameterValues = 636;
    constexpr int invalidIP = 53, maxBelowMin = 145, minAboveMax = 146;

    const juce::String& label (XLabelTextID row) { return XLabelText::XgetLabel (row); }

    // Gives null both for an ID the library does not hold and for a definition of another type, so
    // callers test the result before using it.
    XGenericProtocolDefinition* protocolOf (juce::int32 id)
    {
        return dynamic_cast<XGenericProtocolDefinition*> (XDefinitionLibraryManager::C_Singleton.genericProtocolLibrary.XgetDefinition ((juce::uint32) id));
    }
}

XZidadidGenericControlDialog* XZidadidGenericControlDialog::C_Singleton = nullptr;
XZidadidGenericControlScreen* XZidadidGenericControlDialog::C_genericScreen = nullptr;
XScrollWindow* XZidadidGenericControlDialog::C_genericScroll = nullptr;

//==============================================================================
XZidadidGenericControlScreen::XZidadidGenericControlScreen()
{
    using namespace GenericControlText;
    const auto right = juce::Justification::centredRight;
    const XLabelTextID messageRows[messageCount] = { writeMessage, writeReply, readMessage, readReply };

    // The range captions are fixed English texts.
    XBaseDialog::XsetupCaption (ipLabel, label (deviceIP), right);
    XBaseDialog::XsetupCaption (maxLabel, "Control Value Max", right);
    XBaseDialog::XsetupCaption (minLabel, "Control Value Min", right);
    XBaseDialog::XsetupCaption (decimalLabel, "Num of decimal", right);
    XBaseDialog::XsetupCaption (protocolLabel, label (protocol), right);

    for (int i = 0; i < messageCount; ++i)
        XBaseDialog::XsetupCaption (messageLabels[i], label (messageRows[i]), right);

    for (auto* caption : { &ipLabel, &maxLabel, &minLabel, &decimalLabel, &protocolLabel })
        addAndMakeVisible (caption);

    for (auto& caption : messageLabels)
        addAndMakeVisible (caption);

    for (auto* editor : { &ipEditor, &maxEditor, &minEditor })
    {
        XBaseDialog::XsetupTextBox (*editor, XLookAndFeel::C_fontSizeLarge);
        editor->addListener (this);
        addAndMakeVisible (editor);
    }

    // Item IDs are the decimals plus one, because a JUCE combo box keeps ID 0 for "nothing
    // selected". Two decimals get ID 3, and comboBoxChanged subtracts the one again.
    for (int d = 0; d <= 3; ++d)
        decimalBox.addItem (juce::String (d), d + 1);

    protocolBox.addItem (label (none), C_noneProtocolID);
    auto& library = XDefinitionLibraryManager::C_Singleton.genericProtocolLibrary;

    // Protocol items carry the library's own definition ID, so the selected ID can be stored in
    // PROTOCOL without a lookup table. An ID without a definition gets no item.
    for (auto id : library.XgetDefinitionIDList())
        if (auto* definition = library.XgetDefinition (id))
            protocolBox.addItem (definition->name, (int) id);

    auto setupBox = [this] (juce::ComboBox& box)
    {
        box.setColour (juce::ComboBox::backgroundColourId, XGUIConstant::C_dialogEditorBackgroundColour);
        box.setJustificationType (juce::Justification::centredLeft);
        box.addListener (this);
        addAndMakeVisible (box);
    };

    setupBox (decimalBox);
    setupBox (protocolBox);

    for (auto& box : messageBoxes)
        setupBox (box);

    setSize (765, 370);
}

XZidadidGenericControlScreen::~XZidadidGenericControlScreen() = default;

// Returns a reference into the edited copy, so the same mapping from box index to ID field serves
// xreconstructComboBox for reading and comboBoxChanged for writing. Index 3 falls to the default
// case.
juce::uint32& XZidadidGenericControlScreen::xmessageID (int message)
{
    switch (message)
    {
        case writeMessage: return editedParameter.WRITE_MSG_ID;
        case writeReply:   return editedParameter.WRITE_REPLY_ID;
        case readMessage:  return editedParameter.READ_MSG_ID;
        default:           return editedParameter.READ_REPLY_ID;
    }
}

// Replaces the items of all four boxes with the same message list. It selects nothing, so
// xreconstructComboBox has to run afterwards to show the stored IDs.
void XZidadidGenericControlScreen::xfillMessageBoxes (const XGenericProtocolDefinition& protocol, bool withNone)
{
    juce::Array<juce::int32> ids;
    juce::StringArray names;
    protocol.XgetMessageDescriptionList (ids, names);

    for (auto& box : messageBoxes)
    {
        box.clear (juce::dontSendNotification);

        if (withNone)
            box.addItem (GenericControlText::label (GenericControlText::none), C_noMessageID);

        // ids and names run in parallel. An ID of 0 is left out because JUCE does not accept it as
        // an item ID, and here it stands for "no message" in the stored fields.
        for (int i = 0; i < ids.size(); ++i)
            if (ids[i] != 0)
                box.addItem (names[i], ids[i]);
    }
}

void XZidadidGenericControlScreen::xsetSingleMessageItem (const juce::String& text)
{
    for (auto& box : messageBoxes)
    {
        box.clear (juce::dontSendNotification);
        box.addItem (text, C_noMessageID);
    }
}

// Copies the pointers, not the descriptions, which stay with the protocol definition. Null leaves
// an empty list and so no rows. The visible rows change only when xreconstructParamKeyFields runs
// next.
void XZidadidGenericControlScreen::xsetKeyDescriptions (const XGenericProtocolDefinition* protocol)
{
    juce::Array<XGenericParameterIDDescription*> descriptions;

    if (protocol != nullptr)
        for (auto* description : protocol->protocol.keyParameterIDs)
            descriptions.add (description);

    keyRows.descriptions = descriptions;
}

// Must run on the message thread, as it rebuilds components. The steps build on each other:
// descriptions and message items first, then the rows, then the selections and texts, and last the
// height that depends on the row count.
void XZidadidGenericControlScreen::XsetupScreen (XControlBaseComponent* control, XDSPGenericParameterID* parameter)
{
    JUCE_ASSERT_MESSAGE_THREAD

    targetControl = control;
    targetParameter = parameter;

    if (parameter != nullptr)
        editedParameter.XcopyFromIDObject (parameter);

    if (editedParameter.PROTOCOL == 0)
    {
        protocolBox.setSelectedId (C_noneProtocolID, juce::dontSendNotification);
        xsetKeyDescriptions (nullptr);
        xsetSingleMessageItem (GenericControlText::label (GenericControlText::none));
    }
    else if (auto* protocol = GenericControlText::protocolOf (editedParameter.PROTOCOL))
    {
        xsetKeyDescriptions (protocol);
        xfillMessageBoxes (*protocol, true);
    }

    // (A protocol the library no longer holds leaves the lists and rows as they were.)
    xreconstructParamKeyFields();
    xreconstructComboBox();
    xreloadValueToScreen();
    // The height ends exactly where the key group drawn by paint ends: three rows give 330 + 75 +
    // 30 = 435. An empty list still leaves 30 pixels for the group.
    setSize (getWidth(), C_keyGroupTop + 25 * keyRows.XgetCount() + 30);
}

// Selects the items that match the edited copy. The protocol and message boxes are set without
// notification, as a notice would lead back into comboBoxChanged, which calls this method.
void XZidadidGenericControlScreen::xreconstructComboBox()
{
    decimalBox.setText (juce::String (editedParameter.DSP_DECIMAL), juce::sendNotificationAsync);
    protocolBox.setSelectedId (editedParameter.PROTOCOL != 0 ? editedParameter.PROTOCOL : C_noneProtocolID, juce::dontSendNotification);

    for (int i = 0; i < messageCount; ++i)
    {
        const auto id = xmessageID (i);
        // A stored 0 is shown through item ID -1. When the box has no item for the ID, JUCE shows
        // it blank, and the stored value is not touched.
        messageBoxes[i].setSelectedId (id != 0 ? (int) id : C_noMessageID, juce::dontSendNotification);
    }
}

void XZidadidGenericControlScreen::xreconstructParamKeyFields()
{
    // The rows are rebuilt from keyRows.descriptions, so xsetKeyDescriptions has to come first.
    // resized is called directly because JUCE calls it only when the size changes, and new rows
    // need bounds even at an unchanged size.
    keyRows.Xrebuild (*this, this, keyRows.descriptions);
    resized();
    repaint();
}

// Overwrites the three editors and the key rows with the stored values. Escape uses it to drop
// typed text, and the change handlers use it to show what was really accepted.
void XZidadidGenericControlScreen::xreloadValueToScreen()
{
    ipEditor.setText (editedParameter.IP, juce::dontSendNotification);
    maxEditor.setText (juce::String (editedParameter.DSP_MAX), juce::dontSendNotification);
    minEditor.setText (juce::String (editedParameter.DSP_MIN), juce::dontSendNotification);
    keyRows.XshowValues (editedParameter.keyAttributes);
}

// Return and loss of focus both end here. Text is taken over only when it passes its check, and
// the reload at the end restores the stored value otherwise.
void XZidadidGenericControlScreen::xapplyEditor (juce::TextEditor& editor)
{
    using namespace GenericControlText;
    const auto text = editor.getText();

    if (&editor == &ipEditor)
    {
        // An empty address is not stored and raises no warning, so the former address reappears. A
        // conversion result of 0 counts as invalid.
        if (text.isNotEmpty())
        {
            if (XUtility::XconvertStringToIPAddress (text) != 0)
                editedParameter.IP = text;
            else
                XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (invalidIP));
        }
    }
    else if (&editor == &maxEditor || &editor == &minEditor)
    {
        if (XUtility::XisDoubleNumberString (text))
        {
            // Rounds to the nearest whole number with halves going up: 2.5 becomes floor(3.0) = 3,
            // and -2.5 becomes floor(-2.0) = -2.
            const auto value = (juce::int32) std::floor (XUtility::XatofText (text) + 0.5);
            const bool isMax = &editor == &maxEditor;
            auto& bound = isMax ? editedParameter.DSP_MAX : editedParameter.DSP_MIN;

            // Compares after rounding, so typing 99.6 over a stored 100 changes nothing and the
            // reload shows 100 again.
            if (value != bound)
            {
                // Each bound is checked against the other one, so the stored range cannot be
                // turned round by an edit. Equal bounds pass. To move a range of 0 to 10 up to 20
                // to 30, the maximum has to be entered first, since a minimum of 20 is refused
                // while the maximum is 10.
                if (isMax && value < editedParameter.DSP_MIN)
                    XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (maxBelowMin));
                else if (! isMax && value > editedParameter.DSP_MAX)
                    XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (minAboveMax));
                else
                {
                    bound = value;
                    xreconstructComboBox();
                }
            }
        }
    }
    else
    {
        // An editor that is none of the three fixed ones belongs to a key row, whose value goes
        // into keyAttributes.
        keyRows.XapplyEditor (editor, editedParameter.keyAttributes);
    }

    xreloadValueToScreen();
}

// Handles every box of the screen: it stores the choice in the edited copy, then refreshes all
// selections and texts from there.
void XZidadidGenericControlScreen::comboBoxChanged (juce::ComboBox* box)
{
    const int id = box->getSelectedId();

    if (box == &decimalBox)
    {
        if (id - 1 != editedParameter.DSP_DECIMAL && id >= 1 && id <= 5)
            editedParameter.DSP_DECIMAL = id - 1;
    }
    else if (box == &protocolBox)
    {
        const int protocolID = id == C_noneProtocolID ? 0 : id;

        // Choosing the current protocol again must not run the branch below, which would
        // initialise the binding anew and rebuild the rows.
        if (protocolID != editedParameter.PROTOCOL)
        {
            editedParameter.PROTOCOL = protocolID;

            if (protocolID == 0)
            {
                // The stored message IDs stay for a later protocol.
                xsetKeyDescriptions (nullptr);
                xsetSingleMessageItem (GenericControlText::label (GenericControlText::unknown));
            }
            else if (auto* protocol = GenericControlText::protocolOf (protocolID))
            {
                // Works on the edited copy, so Cancel discards its effect too. It comes before the
                // refresh at the end of the method, which reads the copy.
                protocol->protocol.XinitializeParameterIDData (&editedParameter);
                xsetKeyDescriptions (protocol);
                // After a fresh choice the boxes get no "None" item, unlike in XsetupScreen. A
                // message ID of 0 then has no matching item and its box is blank.
                xfillMessageBoxes (*protocol, false);
            }

            xreconstructParamKeyFields();
            setSize (getWidth(), C_keyGroupTop + 25 * keyRows.XgetCount() + 30);
        }
    }
    else
    {
        // Item ID -1 is stored as 0, the value for "no message". jmax also turns any other
        // negative ID into 0, and 0 is what JUCE reports when nothing is selected.
        for (int i = 0; i < messageCount; ++i)
            if (box == &messageBoxes[i])
                xmessageID (i) = id == C_noMessageID ? 0u : (juce::uint32) juce::jmax (0, id);
    }

    xreconstructComboBox();
    xreloadValueToScreen();
}

// The key group's height uses the same formula as setSize, so the two have to change together.
// With two rows the box is 25 * 2 + 30 = 80 high.
void XZidadidGenericControlScreen::paint (juce::Graphics& g)
{
    using namespace GenericControlText;
    const int w = getWidth();
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);
    XBaseDialog::XpaintGroupBox (g, w, 10, 55, label (deviceConfig));
    XBaseDialog::XpaintGroupBox (g, w, 75, 80, label (valueFormat));
    XBaseDialog::XpaintGroupBox (g, w, 165, 155, label (protocolConfig));
    XBaseDialog::XpaintGroupBox (g, w, C_keyGroupTop, 25 * keyRows.XgetCount() + 30, label (parameterValues));
}

void XZidadidGenericControlScreen::resized()
{
    const int w = getWidth();
    ipLabel.setBounds (70, 30, 100, 20);
    ipEditor.setBounds (175, 30, 200, 20);
    maxLabel.setBounds (70, 95, 100, 20);
    maxEditor.setBounds (175, 95, 200, 20);
    minLabel.setBounds (w / 2 + 20, 95, 100, 20);
    minEditor.setBounds (w / 2 + 125, 95, 200, 20);
    decimalLabel.setBounds (70, 120, 100, 20);
    decimalBox.setBounds (175, 120, 200, 20);
    protocolLabel.setBounds (70, 185, 100, 20);
    protocolBox.setBounds (175, 185, 200, 20);

    for (int i = 0; i < messageCount; ++i)
    {
        messageLabels[i].setBounds (70, 210 + 25 * i, 100, 20);
        messageBoxes[i].setBounds (175, 210 + 25 * i, 200, 20);
    }

    // The rows start 20 pixels below the top of their group, at 350. At the initial width of 765
    // the second argument is 400.
    keyRows.Xlayout (C_keyGroupTop + 20, w - 365);
}

//==============================================================================
XZidadidGenericControlDialog* XZidadidGenericControlDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidGenericControlDialog();

    return C_Singleton;
}

XZidadidGenericControlDialog::XZidadidGenericControlDialog()
{
    cancelResult = C_cancelled;
    C_genericScreen = new XZidadidGenericControlScreen();
    C_genericScroll = XattachScreen (*this, *C_genericScreen);
    XaddOkCancelButtons (*this, this, &okButton, &cancelButton);
    // Comes last because setSize calls resized, which uses the scroll window, the screen and the
    // buttons made above.
    setSize (845, 610);
}

XZidadidGenericControlDialog::~XZidadidGenericControlDialog()
{
    XdeleteScreen (C_genericScroll, C_genericScreen);

    // Clearing the pointer lets the next XgetInstance build a new dialog instead of returning a
    // deleted one.
    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadidGenericControlDialog::XsetupDialog (XControlBaseComponent* control, XDSPGenericParameterID* parameter)
{
    // Creates the dialog on first use. Without it C_genericScreen would still be null in the next
    // line.
    XgetInstance();
    C_genericScreen->XsetupScreen (control, parameter);
}

void XZidadidGenericControlDialog::buttonClicked (juce::Button* button)
{
    auto& s = *C_genericScreen;

    if (button == &okButton)
    {
        // The copy goes back before the range is filled in below, so when the target is also the
        // control's first parameter, the control gets the range just edited.
        if (s.targetParameter != nullptr)
            s.targetParameter->XcopyFromIDObject (&s.editedParameter);

        // A range the control has not set yet comes from the binding.
        auto* control = s.targetControl;

        // dynamic_cast gives null for a missing parameter as well as for one of another type,
        // which makes the static_cast below valid.
        if (control != nullptr && control->bindingType == QUELTO_CONTROL_GENERIC
            && dynamic_cast<XDSPGenericParameterID*> (control->XgetFirstParameter()) != nullptr)
        {
            auto* binding = static_cast<XDSPGenericParameterID*> (control->XgetFirstParameter());
            bool filled = false;

            // Each of the three values is filled only while it still holds its unset marker, so a
            // range set on the control survives. With nothing set and a binding of 0 to 1000, the
            // control gets 0, 1000 and step 1.
            if (control->controlMax == XControlBaseComponent::C_unset)
            {
                control->controlMax = binding->DSP_MAX;
                filled = true;
            }

            if (control->controlMin == XControlBaseComponent::C_unsetMinimum)
            {
                control->controlMin = binding->DSP_MIN;
                filled = true;
            }

            if (control->controlStep == XControlBaseComponent::C_unset)
            {
                control->controlStep = 1;
                filled = true;
            }

            if (filled)
                control->XpropagateParentModifiedState (true);
        }

        // Ok is 0 and Cancel is 1 in this dialog, so a caller has to compare with the constants
        // and not test for non-zero.
        XexitDialog (C_ok);
    }
    else if (button == &cancelButton)
    {
        XexitDialog (C_cancelled);
    }
}

void XZidadidGenericControlDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
}

void XZidadidGenericControlDialog::resized()
{
    XlayoutScreenDialog (*this, C_genericScroll, C_genericScreen, 825, &okButton, &cancelButton);
}
