/*
 * Shows and edits a control's value as text in three widgets: a script editor with file loading
 * and saving, a plain text box, and a value box that checks entries by value form and can switch
 * between hex and ASCII. Values reach the screen through XobtainDataFromModel and
 * XcontrolComponentValueChangedHandler, and typed text leaves through XupdateNetworkDSPValue.
 * After sending, the two boxes read the control again, so the label follows the control and not
 * the typing. The script editor uses refreshing to tell its own text changes from the user's, and
 * holds edits back for Submit while online. In the value box hexMode governs both display and
 * entry.
 */
#include "gui/widgets/XGUIControlTextComponents.h"

#include "ids/XGenericParameterID.h"
#include "model/panels/XControlPresetComponents.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageRows.h"
#include "services/XPropertyDataList.h"
#include "services/XStagedWrite.h"
#include "services/XSystemSetting.h"
#include "services/XTooltips.h"
#include "services/XUtility.h"

#include <cmath>

namespace
{
    constexpr int selectScriptRow = 885, saveScriptRow = 787;
    constexpr int submitTooltipRow = 207;
    constexpr XLabelTextID textBoxDetailConfigRow = 470;
    constexpr int cannotShowAsASCIILiteral = 392, percentageRangeLiteral = 393, invalidAddressLiteral = 394,
                  textTooLongLiteral = 492;
    const juce::String scriptPattern ("*.lua");

    /** The value label of both text boxes: transparent, in the view's text colour, centred. */
    void styleValueLabel (juce::Label& label, juce::Colour text)
    {
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label.setColour (juce::Label::textColourId, text);
        label.setJustificationType (juce::Justification::centred);
    }

    /** Refreshed from the control: its font, and editable by double click unless the control
        cannot be operated. */
    void refreshValueLabel (juce::Label& label, juce::Colour text, int fontSize, bool nonControllable)
    {
        styleValueLabel (label, text);
        // A stored size of 0 or below becomes 0.1, since a JUCE font needs a positive height.
        label.setFont (juce::jlimit (0.1f, 10000.0f, (float) fontSize));
        // The last argument keeps a typed text when the label loses the focus, instead of
        // discarding it.
        label.setEditable (false, ! nonControllable, false);
    }

    // Called from editorShown, because a JUCE label makes a new text editor for each edit and the
    // styling has to be applied to that one.
    void styleValueEditor (juce::TextEditor& editor, int fontSize, juce::Colour text)
    {
        editor.setFont ((float) fontSize);
        editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        editor.setColour (juce::TextEditor::textColourId, text);
        editor.setColour (juce::TextEditor::highlightColourId, text);
    }

    /** Shows the control's value once the label's editor has gone and a typed text was taken:
        a value held back while the text was typed would otherwise show only with the next one.
        Posted: the label takes a typed text only after telling that its editor went. */
    template <typename View>
    void showValueAfterEditing (View& view)
    {
        // The view may be deleted before the posted call runs; the safe pointer is then null and
        // nothing happens.
        juce::Component::SafePointer<View> safe (&view);
        juce::MessageManager::callAsync ([safe] { if (safe != nullptr) safe->XcontrolComponentValueChangedHandler (nullptr); });
    }

    // Returns a reference into the settings, so that assigning a folder to the result updates the
    // setting. The settings object is set up first if that has not happened yet.
    juce::File& lastUsedFolder()
    {
        if (! XSystemSetting::C_classInitialized)
            XSystemSetting::XsingletonInitialization();

        return XSystemSetting::C_Singleton.browseFolder;
    }
}

XGUIControlCTLTextEditorComponent::XGUIControlCTLTextEditorComponent (XComponent* m)
    : XGUIControlComponent (m)
{
    minimumWidth = leastWidth = 200;
    minimumHeight = leastHeight = 200;
    document.addListener (this);
}

XGUIControlCTLTextEditorComponent::~XGUIControlCTLTextEditorComponent()
{
    // The listener goes first, then the code editor, which refers to the document and must not
    // outlive it, whatever the order of the members.
    document.removeListener (this);
    codeEditor.reset();
}

XControlCTLTextEditorComponent* XGUIControlCTLTextEditorComponent::xgetEditor() const
{
    return dynamic_cast<XControlCTLTextEditorComponent*> (model);
}

// Swaps C_cr for its escaped form on the way to the control, and XfromStoredForm swaps it back on
// the way to the screen. Text that skips one of the two would reach the other side in the wrong
// form.
juce::String XGUIControlCTLTextEditorComponent::XtoStoredForm (const juce::String& text)
{
    return text.replace (XUtility::C_cr, XUtility::C_escapedCr);
}

juce::String XGUIControlCTLTextEditorComponent::XfromStoredForm (const juce::String& stored)
{
    return stored.replace (XUtility::C_escapedCr, XUtility::C_cr);
}

void XGUIControlCTLTextEditorComponent::XinstantiateGUIChildObject()
{
    // On a second call the old editor is taken out before its replacement is made. The text
    // survives, since it lives in the document and not in the editor.
    if (codeEditor != nullptr)
        removeChildComponent (codeEditor.get());

    codeEditor = std::make_unique<juce::CodeEditorComponent> (document, nullptr);
    codeEditor->setEnabled (! nonControllable);
    addAndMakeVisible (*codeEditor);

    submitButton.setButtonText ("Submit");
    submitButton.addListener (this);
    xsetSubmitPending (false);
    submitButton.setTooltip (XTooltips::XgetTooltip (submitTooltipRow));
    addAndMakeVisible (submitButton);

    loadButton.setButtonText ("Load script from file...");
    loadButton.addListener (this);
    addAndMakeVisible (loadButton);
    saveButton.setButtonText ("Save script to file...");
    saveButton.addListener (this);
    addAndMakeVisible (saveButton);

    XGUIControlComponent::XinstantiateGUIChildObject();
}

// Keeps codeModified, the state of the button and its colour in step, so the flag should not be
// set by itself.
void XGUIControlCTLTextEditorComponent::xsetSubmitPending (bool pending)
{
    codeModified = pending;
    submitButton.setEnabled (pending);
    submitButton.setColour (juce::TextButton::buttonColourId, pending ? juce::Colours::pink : juce::Colours::lightgrey);
}

void XGUIControlCTLTextEditorComponent::xshowControlText (XControlCTLTextEditorComponent& control)
{
    // Replacing the whole text is a deletion and an insertion: neither is an edit of the user's.
    const juce::ScopedValueSetter<bool> quiet (refreshing, true);
    document.replaceAllContent (XfromStoredForm (XUtility::XconvertVarDataValueToString (control.dspValue, QUELTO_VALUE_STRING)));
}

void XGUIControlCTLTextEditorComponent::XobtainDataFromModel()
{
    XGUIControlComponent::XobtainDataFromModel();

    if (auto* control = xgetEditor())
    {
        if (codeEditor != nullptr)
            codeEditor->setEnabled (! nonControllable);

        xshowControlText (*control);
        loadFileEnabled = control->loadFromFile;
        loadButton.setVisible (loadFileEnabled && ! nonControllable);
        submitButton.setVisible (! nonControllable);
        xsetSubmitPending (false);
    }

    repaint();
}

void XGUIControlCTLTextEditorComponent::XcontrolComponentValueChangedHandler (XBaseObject*)
{
    if (auto* control = xgetEditor())
    {
        // The arriving value replaces the whole document, unsent edits included, so there is
        // nothing left to submit.
        xshowControlText (*control);
        xsetSubmitPending (false);
    }
}

void XGUIControlCTLTextEditorComponent::paint (juce::Graphics& g)
{
    baseColour = bodyColour;
    XGUIControlComponent::paint (g);
}

void XGUIControlCTLTextEditorComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    XGUIControlComponent::resized();

    if (codeEditor != nullptr)
    {
        // An operable editor starts at y = 37, below the button row that runs from 2 to 32.
        if (nonControllable)
            codeEditor->setBounds (2, 2, W - 4, H - 5);
        else
            codeEditor->setBounds (2, 37, W - 4, H - 39);
    }

    if (! loadFileEnabled)
        return;

    submitButton.setBounds (5, 2, 130, 30);
    loadButton.setBounds (140, 2, 130, 30);
    saveButton.setBounds (275, 2, 130, 30);
}

void XGUIControlCTLTextEditorComponent::codeDocumentTextInserted (const juce::String&, int)
{
    xdocumentChanged();
}

void XGUIControlCTLTextEditorComponent::codeDocumentTextDeleted (int, int)
{
    xdocumentChanged();
}

void XGUIControlCTLTextEditorComponent::xdocumentChanged()
{
    auto* control = xgetEditor();

    // refreshing marks text that the view put in itself; sending that on would echo the control's
    // own value back to it.
    if (refreshing || control == nullptr)
        return;

    // Online, edits wait for Submit, and just the first one has to switch the button on. In the
    // other modes each edit writes the whole text to the control at once, so nothing is left
    // pending.
    if (control->dataValueMode == QUELTO_CONTROL_ONLINE)
    {
        if (! codeModified)
            xsetSubmitPending (true);

        return;
    }

    auto text = XtoStoredForm (document.getAllContent());
    control->XupdateNetworkDSPValue (text);
    xsetSubmitPending (false);
}

void XGUIControlCTLTextEditorComponent::xsubmit()
{
    if (auto* control = xgetEditor())
    {
        auto text = XtoStoredForm (document.getAllContent());
        control->XupdateNetworkDSPValue (text);
        xsetSubmitPending (false);
    }
}

void XGUIControlCTLTextEditorComponent::buttonClicked (juce::Button* button)
{
    if (button == &submitButton)
        xsubmit();
    else if (button == &loadButton)
        xloadFromFile();
    else if (button == &saveButton)
        xsaveToFile();
}

void XGUIControlCTLTextEditorComponent::xloadFromFile()
{
    juce::File file;

    if (! XMessageBox::XbrowseForFileToOpen (XLabelText::XgetLabel (selectScriptRow), lastUsedFolder(), scriptPattern, file))
        return;

    // Remembered as soon as a file is chosen, even if it then proves missing or empty.
    lastUsedFolder() = file.getParentDirectory();

    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;

    juce::MemoryBlock bytes;

    // An unreadable or empty file leaves the document as it was.
    if (! file.loadFileAsData (bytes) || bytes.isEmpty())
        return;

    // One change for the whole file: the control never sees the document empty in between.
    {
        const juce::ScopedValueSetter<bool> quiet (refreshing, true);
        document.replaceAllContent (XUtility::XdecodeUTF8 (bytes.getData(), bytes.getSize()));
    }

    // Has to stand outside the block above: refreshing is back to its old value here, so the
    // loaded text counts as one edit and is sent or left pending like typed text. Inside the block
    // the call would return at once.
    xdocumentChanged();
}

void XGUIControlCTLTextEditorComponent::xsaveToFile()
{
    juce::File file;

    if (! XMessageBox::XbrowseForFileToSave (XLabelText::XgetLabel (saveScriptRow), lastUsedFolder(), scriptPattern, true, file)
        || file.getFullPathName().isEmpty())
        return;

    lastUsedFolder() = file.getParentDirectory();

    // Written beside the real file (a link stays a link) and renamed over it: a failed save
    // leaves the old script whole. An empty script empties the file the same way.
    const auto text = document.getAllContent().toStdString();
    // A folder that cannot be made is turned into a failed outcome, so both failures reach the
    // same report below. The file gets the document as shown, not the escaped form that goes to
    // the control.
    const auto written = file.getParentDirectory().createDirectory() ? XStagedWrite::XwriteData (file, text.data(), text.size())
                                                                     : XWriteOutcome::Xfailed (file.getParentDirectory(), 0, "its folder cannot be made");

    if (! written)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUIControlCTLTextEditorComponent->xsaveToFile: cannot write " + written.XlogText());
        XMessageBox::XshowWarningMessage (XLiteral::XformatLiteral (XMessageRow::scriptNotSaved, { file.getFullPathName() }));
    }
}

//==============================================================================
XGUIControlTextBoxComponent::XGUIControlTextBoxComponent (XComponent* m)
    : XGUIControlComponent (m)
{
    minimumWidth = leastWidth = 40;
    minimumHeight = leastHeight = 20;
}

XGUIControlTextBoxComponent::~XGUIControlTextBoxComponent()
{
    label.removeListener (this);
}

XControlTextBoxComponent* XGUIControlTextBoxComponent::xgetTextBox() const
{
    return dynamic_cast<XControlTextBoxComponent*> (model);
}

bool XGUIControlTextBoxComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    auto* control = xgetTextBox();

    if (control == nullptr)
        return true;

    // Only a generic-protocol binding has a device configuration here (a super user's).
    if (! control->XloadPropertyAttributes (list, editing, layout))
        return false;

    if (dynamic_cast<XDSPGenericParameterID*> (control->XgetFirstParameter()) != nullptr && control->bindingType == QUELTO_CONTROL_GENERIC
        && XSystemSetting::C_Singleton.superUser)
        list.XaddPropertyData (C_detailConfigProperty, false, XLabelText::XgetLabel (textBoxDetailConfigRow));

    return true;
}

bool XGUIControlTextBoxComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    auto* control = xgetTextBox();

    if (control == nullptr)
        return false;

    // A text box has a device configuration for generic-protocol bindings only.
    if (dynamic_cast<XDSPGenericParameterID*> (control->XgetFirstParameter()) == nullptr)
        return control->XupdatePropertyAttributes (property, value);

    return xupdatePropertiesWithDetailConfig (property, value);
}

void XGUIControlTextBoxComponent::XinstantiateGUIChildObject()
{
    styleValueLabel (label, textColour);
    label.setEditable (false, true, false);
    label.addListener (this);
    // The label covers the whole view and takes the mouse, so its clicks have to be passed on for
    // the thumb actions below.
    label.XaddClickListener (this);
    addAndMakeVisible (label);
    XGUIControlComponent::XinstantiateGUIChildObject();
}

void XGUIControlTextBoxComponent::XobtainDataFromModel()
{
    XGUIControlComponent::XobtainDataFromModel();
    auto* control = xgetTextBox();

    if (control == nullptr)
        return;

    refreshValueLabel (label, textColour, control->fontSize, nonControllable);
    // No notification: labelTextChanged would otherwise send the control's own value back to it.
    label.setText (control->dspValue.toString(), juce::dontSendNotification);
    repaint();
}

void XGUIControlTextBoxComponent::XcontrolComponentValueChangedHandler (XBaseObject*)
{
    // A label that is being edited keeps the typed text; editorHidden brings the held-back value
    // in afterwards.
    if (auto* control = xgetTextBox())
        XsetTextUnlessEdited (label, control->dspValue.toString());
}

void XGUIControlTextBoxComponent::editorHidden (juce::Label*, juce::TextEditor&)
{
    showValueAfterEditing (*this);
}

void XGUIControlTextBoxComponent::paint (juce::Graphics& g)
{
    baseColour = bodyColour;
    XGUIControlComponent::paint (g);
}

void XGUIControlTextBoxComponent::resized()
{
    XGUIControlComponent::resized();
    label.setBounds (getLocalBounds());
}

void XGUIControlTextBoxComponent::XclickableLabelMouseDown (const juce::MouseEvent& e)
{
    // With the command key the label acts as the control's thumb; a plain click is left to the
    // label. The event arrives in the label's coordinates and is turned into the view's.
    if (! nonControllable && e.mods.isCommandDown())
        XperformControlThumbAction (QUELTO_CONTROL_THUMB_PRESS, e.getEventRelativeTo (this));
}

void XGUIControlTextBoxComponent::XclickableLabelMouseUp (const juce::MouseEvent& e)
{
    if (! nonControllable && e.mods.isCommandDown())
        XperformControlThumbAction (QUELTO_CONTROL_THUMB_RELEASE, e.getEventRelativeTo (this));
}

void XGUIControlTextBoxComponent::labelTextChanged (juce::Label* changed)
{
    auto* control = xgetTextBox();

    if (control == nullptr || changed != &label)
        return;

    auto text = label.getText();
    control->XupdateNetworkDSPValue (text);
    // Shows what the control now holds, so that typed text which it did not take over as it stood
    // does not stay on the label.
    XcontrolComponentValueChangedHandler (control);
}

void XGUIControlTextBoxComponent::editorShown (juce::Label*, juce::TextEditor& editor)
{
    if (auto* control = xgetTextBox())
        styleValueEditor (editor, control->fontSize, textColour);
}

//==============================================================================
namespace
{
    // Compared with the plain number in the control's valueForm, so these values have to stay as
    // they are. xdisplayText and xsendTypedText both switch on them: a new form needs a case in
    // each, and labelTextChanged takes addressForm for the last one.
    enum ValueForm { textForm = 0, integerForm = 1, numberForm = 2, percentageForm = 3, bytesForm = 4, addressForm = 5 };
    // noConversion and asciiOnly hide the mode button, and asciiOnly also holds bytes to ASCII.
    // The other two start in the form they name and let the user switch.
    enum Conversion { noConversion = 0, hexFirst = 1, asciiFirst = 2, asciiOnly = 3 };

    /** Bytes typed as hex digit pairs; other characters are skipped. */
    juce::MemoryBlock bytesOfHex (const juce::String& typed)
    {
        juce::MemoryBlock bytes;
        // JUCE takes two digits per byte, so a lone last digit is dropped: 1A 2F 3 gives the two
        // bytes 1A and 2F.
        bytes.loadFromHexString (typed);
        return bytes;
    }

    /** A text's characters as bytes: one byte each for 7-bit text, UTF-8 beyond it. */
    juce::MemoryBlock bytesOfText (const juce::String& text)
    {
        // The length leaves out the terminating zero, which is therefore not part of the bytes.
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    /** The text that bytes spell, read as UTF-8 (so a text's hex form reads back whole). */
    juce::String textOfBytes (const juce::MemoryBlock& bytes)
    {
        return XUtility::XdecodeUTF8 (bytes.getData(), bytes.getSize());
    }

    bool isClean (const juce::MemoryBlock& bytes)
    {
        return XUtility::XisASCIIHexData (bytes);
    }
}

XGUIControlCTLTextBoxComponent::XGUIControlCTLTextBoxComponent (XComponent* m)
    : XGUIControlComponent (m)
{
    minimumWidth = leastWidth = 70;
    minimumHeight = leastHeight = 20;
}

XGUIControlCTLTextBoxComponent::~XGUIControlCTLTextBoxComponent()
{
    label.removeListener (this);
    modeButton.removeListener (this);
}

XControlCTLTextBoxComponent* XGUIControlCTLTextBoxComponent::xgetValueBox() const
{
    return dynamic_cast<XControlCTLTextBoxComponent*> (model);
}

void XGUIControlCTLTextBoxComponent::XobjectInitialize()
{
    hexMode = true;
    XGUIControlComponent::XobjectInitialize();
}

void XGUIControlCTLTextBoxComponent::XinstantiateGUIChildObject()
{
    styleValueLabel (label, textColour);
    label.setEditable (false, true, false);
    label.addListener (this);
    label.XaddClickListener (this);
    addAndMakeVisible (label);

    if (auto* box = xgetValueBox())
        hexMode = box->hexConversion != asciiFirst && box->hexConversion != asciiOnly;

    modeButton.setButtonText (hexMode ? "Hex" : "ASCII");
    modeButton.addListener (this);
    addAndMakeVisible (modeButton);
    XGUIControlComponent::XinstantiateGUIChildObject();
}

void XGUIControlCTLTextBoxComponent::xshowModeName()
{
    const juce::String name (hexMode ? "Hex" : "ASCII");

    if (modeButton.getButtonText() != name)
    {
        modeButton.setButtonText (name);
        modeButton.repaint();
    }
}

void XGUIControlCTLTextBoxComponent::XobtainDataFromModel()
{
    XGUIControlComponent::XobtainDataFromModel();
    auto* box = xgetValueBox();

    if (box == nullptr)
        return;

    refreshValueLabel (label, textColour, box->fontSize, nonControllable);
    juce::String text;

    // An unknown value form leaves the label's text and the mode button as they were.
    if (! xdisplayText (*box, text))
        return;

    label.setText (text, juce::dontSendNotification);
    // Follows xdisplayText, which can change hexMode when the bytes do not allow ASCII.
    xshowModeName();
    modeButton.setVisible (box->hexConversion != noConversion && box->hexConversion != asciiOnly);
    repaint();
}

// Turns the control's value into label text and may change hexMode on the way. Since hexMode also
// decides how xsendTypedText reads the next entry, the text shown and the mode have to leave here
// in agreement.
bool XGUIControlCTLTextBoxComponent::xdisplayText (XControlCTLTextBoxComponent& box, juce::String& text)
{
    const auto& value = box.dspValue;
    const int conversion = box.hexConversion;

    switch (box.valueForm)
    {
        case textForm:
            text = XUtility::XconvertVarDataValueToString (value, QUELTO_VALUE_STRING);

            if (conversion != noConversion && conversion != asciiOnly && hexMode)
                text = XUtility::XconvertStringToHexDisplayStirng (text);

            return true;

        case integerForm:
            text = XUtility::XconvertVarDataValueToString (value, QUELTO_VALUE_INTEGER);
            return true;

        case numberForm:
        case percentageForm:
            text = XUtility::XconvertVarDataValueToString (value, QUELTO_VALUE_DOUBLE);
            return true;

        case bytesForm:
        {
            // Null when the value holds no binary data, which is then shown as an empty block.
            const auto* held = value.getBinaryData();
            const juce::MemoryBlock bytes = held != nullptr ? *held : juce::MemoryBlock();

            if (conversion == asciiOnly)
            {
                // Unprintable bytes show as full stops; a clean block reads as it stands.
                hexMode = false;
                text = XUtility::XconvertByteToASCII (bytes);
            }
            else if (conversion == noConversion || hexMode)
            {
                // Without a conversion, bytes appear in hex whatever hexMode says, and
                // xsendTypedText reads them back the same way.
                text = XUtility::XconvertMemoryBlockToDisplayString (bytes);
            }
            else if (isClean (bytes))
            {
                text = XUtility::XconvertByteToASCII (bytes);
            }
            else
            {
                // Bytes that no line of text holds are shown in hex.
                hexMode = true;
                text = XUtility::XconvertMemoryBlockToDisplayString (bytes);
            }

            return true;
        }

        case addressForm:
            text = XUtility::XconvertVarDataValueToString (value, QUELTO_VALUE_STRING);
            return true;

        default:
            return false;
    }
}

void XGUIControlCTLTextBoxComponent::XcontrolComponentValueChangedHandler (XBaseObject*)
{
    juce::String text;

    if (auto* box = xgetValueBox(); box != nullptr && xdisplayText (*box, text))
        XsetTextUnlessEdited (label, text);
}

void XGUIControlCTLTextBoxComponent::editorHidden (juce::Label*, juce::TextEditor&)
{
    showValueAfterEditing (*this);
}

void XGUIControlCTLTextBoxComponent::paint (juce::Graphics& g)
{
    baseColour = bodyColour;
    XGUIControlComponent::paint (g);
}

void XGUIControlCTLTextBoxComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    XGUIControlComponent::resized();
    auto* box = xgetValueBox();

    if (box == nullptr || box->hexConversion == noConversion)
    {
        label.setBounds (0, 0, W, H);
        return;
    }

    label.setBounds (0, 0, W - C_modeButtonWidth, H);
    modeButton.setBounds (W - C_modeButtonWidth, 1, C_modeButtonWidth - 1, H - 2);
}

void XGUIControlCTLTextBoxComponent::XclickableLabelMouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isCommandDown())
        XperformControlThumbAction (QUELTO_CONTROL_THUMB_PRESS, e.getEventRelativeTo (this));
}

void XGUIControlCTLTextBoxComponent::XclickableLabelMouseUp (const juce::MouseEvent& e)
{
    if (! nonControllable && e.mods.isCommandDown())
        XperformControlThumbAction (QUELTO_CONTROL_THUMB_RELEASE, e.getEventRelativeTo (this));
}

void XGUIControlCTLTextBoxComponent::editorShown (juce::Label*, juce::TextEditor& editor)
{
    if (auto* box = xgetValueBox())
        styleValueEditor (editor, box->fontSize, textColour);
}

// Goes through blanks, one sign and the digits, and ignores what follows: "  -12 dB" gives -12.
// Without a digit it returns false and leaves value untouched, so a caller can tell a bad entry
// from a typed 0.
bool XGUIControlCTLTextBoxComponent::XreadLeadingInteger (const juce::String& text, int& value)
{
    auto p = text.getCharPointer();

    while (! p.isEmpty() && juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    if (! juce::CharacterFunctions::isDigit (*p))
        return false;

    // Held to 32 bits instead of overflowing.
    juce::int64 magnitude = 0;

    // Holding the magnitude to 2147483648 in each round keeps the next multiplication by ten well
    // inside 64 bits, however many digits are typed.
    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        magnitude = juce::jmin ((juce::int64) 2147483648LL, magnitude * 10 + (*p - '0'));

    // The magnitude may reach one more than the largest positive value, so that -2147483648 can be
    // typed; 3000000000 becomes 2147483647.
    value = (int) juce::jlimit ((juce::int64) -2147483648LL, (juce::int64) 2147483647LL, negative ? -magnitude : magnitude);
    return true;
}

bool XGUIControlCTLTextBoxComponent::XreadLeadingDouble (const juce::String& text, double& value)
{
    auto p = text.getCharPointer();

    while (! p.isEmpty() && juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    // A number starts with a digit, or a sign or point before one.
    auto start = p;

    if (*start == '-' || *start == '+')
        ++start;

    if (*start == '.')
        ++start;

    // start just looks ahead; the reading below begins at p. The test lets 5, -5 and -.5 through
    // and turns away words such as nan and inf, which JUCE's reader would accept.
    if (! juce::CharacterFunctions::isDigit (*start))
        return false;

    value = juce::CharacterFunctions::readDoubleValue (p);
    // A result that is not finite has already been written to value, so callers have to check the
    // return value before they use it.
    return std::isfinite (value);
}

void XGUIControlCTLTextBoxComponent::labelTextChanged (juce::Label* changed)
{
    auto* box = xgetValueBox();

    if (box == nullptr || changed != &label || box->valueForm < textForm || box->valueForm > addressForm)
        return;

    xsendTypedText (*box, label.getText());
    // Puts the control's value back on the label, so that a refused entry does not stay on show.
    XcontrolComponentValueChangedHandler (box);
}

// hexMode changes what an entry means: for a text form with a conversion, 4869 sends the text Hi
// in hex mode and the four characters 4869 in ASCII mode. A refused entry sends nothing and ends
// in a message box or a log line.
void XGUIControlCTLTextBoxComponent::xsendTypedText (XControlCTLTextBoxComponent& box, const juce::String& typed)
{
    // Used for bytes, where no conversion means hex entry. The text form has its own test below,
    // since there no conversion means plain text.
    const bool hexEntry = box.hexConversion == noConversion || hexMode;

    const auto withinLongest = [&box] (const juce::String& text)
    {
        // A limit of 0 or less means none. The length counts characters, not bytes: with a limit
        // of 8, a ninth character refuses the entry as a whole instead of cutting it.
        if (box.longestText <= 0 || text.length() <= box.longestText)
            return true;

        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (textTooLongLiteral) + juce::String (box.longestText) + " Characters");
        return false;
    };

    const auto noNumber = [&typed]
    {
        XLogger::Xlog (XLOG_ERROR, "XGUIControlCTLTextBoxComponent->labelTextChanged: no number in \"" + typed + "\", nothing sent");
    };

    switch (box.valueForm)
    {
        case textForm:
        {
            if (box.hexConversion != noConversion && hexMode)
            {
                auto text = textOfBytes (bytesOfHex (typed));
                box.XupdateNetworkDSPValue (text);
            }
            else if (withinLongest (typed))
            {
                auto text = typed;
                box.XupdateNetworkDSPValue (text);
            }

            break;
        }

        case integerForm:
        {
            int value = 0;

            if (XreadLeadingInteger (typed, value))
                box.XupdateNetworkDSPValue (value);
            else
                noNumber();

            break;
        }

        case numberForm:
        {
            double value = 0.0;

            if (XreadLeadingDouble (typed, value))
                box.XupdateNetworkDSPValue (value);
            else
                noNumber();

            break;
        }

        case percentageForm:
        {
            // The range is tested on the typed number, so 100.04 is refused and not cut to 100. An
            // accepted value is cut, not rounded, to one decimal: 33.37 becomes 333.7, then 333,
            // and 33.3 is sent.
            double value = 0.0;

            if (! XreadLeadingDouble (typed, value))
                noNumber();
            else if (value < 0.0 || value > 100.0)
                XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (percentageRangeLiteral));
            else
                box.XupdateNetworkDSPValue ((double) (juce::int64) (value * 10.0) / 10.0);

            break;
        }

        case bytesForm:
            if (hexEntry)
                box.XupdateNetworkDSPValue (bytesOfHex (typed));
            else if (withinLongest (typed))
                box.XupdateNetworkDSPValue (bytesOfText (typed));

            break;

        case addressForm:
        {
            unsigned char address[4] {};

            // The conversion serves as a check; the bytes in address are not used further, and the
            // control receives the text as typed.
            if (XUtility::XconvertStringToIPAddress (typed, address))
            {
                auto text = typed;
                box.XupdateNetworkDSPValue (text);
            }
            else
            {
                XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (invalidAddressLiteral));
            }

            break;
        }

        default:
            break;
    }
}

bool XGUIControlCTLTextBoxComponent::xmayShowAsASCII (XControlCTLTextBoxComponent& box) const
{
    if (box.valueForm == bytesForm)
    {
        // The same test that xdisplayText applies to bytes: a looser one here would let the button
        // switch to ASCII and the display fall straight back to hex. A value without binary data
        // may be shown.
        const auto* held = box.dspValue.getBinaryData();
        return held == nullptr || isClean (*held);
    }

    // A text shows as ASCII when its own bytes make one line of 7-bit text.
    if (box.valueForm == textForm)
        return isClean (bytesOfText (XUtility::XconvertVarDataValueToString (box.dspValue, QUELTO_VALUE_STRING)));

    // Numbers and addresses read the same in either mode.
    return true;
}

void XGUIControlCTLTextBoxComponent::buttonClicked (juce::Button* button)
{
    auto* box = xgetValueBox();

    if (button != &modeButton || box == nullptr)
        return;

    // Just the way from hex to ASCII can be refused; the way back needs no check.
    if (hexMode && ! xmayShowAsASCII (*box))
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (cannotShowAsASCIILiteral));
        return;
    }

    // Switched before the value is shown again, because xdisplayText reads the new mode from
    // hexMode.
    hexMode = ! hexMode;
    xshowModeName();
    XcontrolComponentValueChangedHandler (box);
}
