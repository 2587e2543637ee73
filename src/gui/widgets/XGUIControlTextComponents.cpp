#include "gui/widgets/XGUIControlTextComponents.h"

#include "ids/XGenericParameterID.h"
#include "model/panels/XControlPresetComponents.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSystemSetting.h"
#include "services/XTooltips.h"
#include "services/XUtility.h"

namespace
{
    constexpr int selectScriptRow = 885, saveScriptRow = 787;
    constexpr int submitTooltipRow = 207;
    constexpr XLabelTextID textBoxDetailConfigRow = 470;
    const juce::String scriptPattern ("*.lua");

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
    document.removeListener (this);
    codeEditor.reset();
}

XControlCTLTextEditorComponent* XGUIControlCTLTextEditorComponent::xgetEditor() const
{
    return dynamic_cast<XControlCTLTextEditorComponent*> (model);
}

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

    if (refreshing || control == nullptr)
        return;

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

    lastUsedFolder() = file.getParentDirectory();

    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes) || bytes.isEmpty())
        return;

    // One change for the whole file: the control never sees the document empty in between.
    {
        const juce::ScopedValueSetter<bool> quiet (refreshing, true);
        document.replaceAllContent (XUtility::XdecodeUTF8 (bytes.getData(), bytes.getSize()));
    }

    xdocumentChanged();
}

void XGUIControlCTLTextEditorComponent::xsaveToFile()
{
    juce::File file;

    if (! XMessageBox::XbrowseForFileToSave (XLabelText::XgetLabel (saveScriptRow), lastUsedFolder(), scriptPattern, true, file)
        || file.getFullPathName().isEmpty())
        return;

    lastUsedFolder() = file.getParentDirectory();

    // Written beside the old file and renamed over it: a failed save leaves the old script whole.
    const auto text = document.getAllContent().toStdString();

    // An empty script empties the file: there is nothing to stage.
    const bool written = text.empty() ? file.replaceWithData (nullptr, 0)
                                      : file.getParentDirectory().createDirectory() && XUtility::XreplaceFileWithData (file, text.data(), text.size());

    if (! written)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUIControlCTLTextEditorComponent->xsaveToFile: cannot write " + file.getFullPathName());
        XMessageBox::XshowWarningMessage ("Error saving the script to \"" + file.getFullPathName() + "\".");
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
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::textColourId, textColour);
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, true, false);
    label.addListener (this);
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

    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::textColourId, textColour);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::jlimit (0.1f, 10000.0f, (float) control->fontSize));
    label.setEditable (false, ! nonControllable, false);
    label.setText (control->dspValue.toString(), juce::dontSendNotification);
    repaint();
}

void XGUIControlTextBoxComponent::XcontrolComponentValueChangedHandler (XBaseObject*)
{
    if (auto* control = xgetTextBox())
        label.setText (control->dspValue.toString(), juce::dontSendNotification);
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
    XcontrolComponentValueChangedHandler (control);
}

void XGUIControlTextBoxComponent::editorShown (juce::Label*, juce::TextEditor& editor)
{
    if (auto* control = xgetTextBox())
        editor.setFont ((float) control->fontSize);

    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, textColour);
    editor.setColour (juce::TextEditor::highlightColourId, textColour);
}
