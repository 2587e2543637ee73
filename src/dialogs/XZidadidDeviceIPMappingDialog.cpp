#include "dialogs/XZidadidDeviceIPMappingDialog.h"

#include "definitions/XGenericParameterIDDescription.h"
#include "dialogs/XGenericAttributeText.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "services/XLiteral.h"
#include "services/XUtility.h"

namespace IPMappingText
{
    constexpr XLabelTextID deviceIPRow = 429, enterIPRow = 641, deviceParametersRow = 656;
    constexpr int invalidIPLiteral = 53;
}

XZidadidDeviceIPMappingDialog* XZidadidDeviceIPMappingDialog::C_Singleton = nullptr;
XZidadidDeviceIPMappingScreen* XZidadidDeviceIPMappingDialog::C_genericScreen = nullptr;
XScrollWindow* XZidadidDeviceIPMappingDialog::C_genericScroll = nullptr;

//==============================================================================
XZidadidDeviceIPMappingScreen::XZidadidDeviceIPMappingScreen()
{
    XBaseDialog::XsetupCaption (ipLabel, XLabelText::XgetLabel (IPMappingText::deviceIPRow), juce::Justification::centredRight);
    XBaseDialog::XsetupTextBox (ipEditor, XLookAndFeel::C_fontSizeLarge);
    ipEditor.addListener (this);
    addAndMakeVisible (ipLabel);
    addAndMakeVisible (ipEditor);
    setSize (560, 150);
}

XZidadidDeviceIPMappingScreen::~XZidadidDeviceIPMappingScreen() = default;

void XZidadidDeviceIPMappingScreen::XsetupScreen (const juce::String& ip, XDeviceGenericParameterID* parameters,
                                                  juce::Array<XGenericParameterIDDescription*>* newDescriptions)
{
    ipAddressText = ip;
    parameterID = parameters;

    if (parameters != nullptr)
        editedParameterID.XcopyFromDeviceIDObject (parameters);

    rows.Xrebuild (*this, this, newDescriptions != nullptr ? *newDescriptions : juce::Array<XGenericParameterIDDescription*>());
    const int n = rows.XgetCount();
    resized();
    repaint();
    xreloadValueToScreen();
    hasParameters = n > 0;
    setSize (getWidth(), n == 0 ? 65 : 105 + 25 * n);
}

void XZidadidDeviceIPMappingScreen::xreloadValueToScreen()
{
    ipEditor.setText (ipAddressText, juce::dontSendNotification);
    rows.XshowValues (editedParameterID.deviceAttributes);
}

void XZidadidDeviceIPMappingScreen::xapplyEditor (juce::TextEditor& editor)
{
    const auto text = editor.getText();

    if (&editor == &ipEditor)
    {
        if (text.isNotEmpty())
        {
            if (XUtility::XconvertStringToIPAddress (text) != 0)
                ipAddressText = text;
            else
                XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (IPMappingText::invalidIPLiteral));
        }
    }
    else
    {
        rows.XapplyEditor (editor, editedParameterID.deviceAttributes);
    }

    xreloadValueToScreen();
}

void XZidadidDeviceIPMappingScreen::textEditorReturnKeyPressed (juce::TextEditor& editor) { xapplyEditor (editor); }
void XZidadidDeviceIPMappingScreen::textEditorFocusLost (juce::TextEditor& editor)        { xapplyEditor (editor); }

void XZidadidDeviceIPMappingScreen::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);
    XBaseDialog::XpaintGroupBox (g, getWidth(), 10, 55, {});
    g.setColour (XGUIConstant::C_dialogScreenGroupTextColour);
    g.setFont (XLookAndFeel::C_fontSizeMedium);
    g.drawText (XLabelText::XgetLabel (IPMappingText::enterIPRow), 55, 12, 500, 15, juce::Justification::centredLeft, true);

    if (hasParameters)
        XBaseDialog::XpaintGroupBox (g, getWidth(), 75, 25 * rows.XgetCount() + 30, XLabelText::XgetLabel (IPMappingText::deviceParametersRow));
}

void XZidadidDeviceIPMappingScreen::resized()
{
    const int w = getWidth();
    ipLabel.setBounds (70, 30, 100, 20);
    ipEditor.setBounds (175, 30, w - 245, 20);

    rows.Xlayout (95, w - 415);
}

//==============================================================================
XZidadidDeviceIPMappingDialog* XZidadidDeviceIPMappingDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidDeviceIPMappingDialog();

    return C_Singleton;
}

XZidadidDeviceIPMappingDialog::XZidadidDeviceIPMappingDialog()
{
    cancelResult = C_cancelled;
    setWantsKeyboardFocus (true);
    C_genericScreen = new XZidadidDeviceIPMappingScreen();
    C_genericScroll = XattachScreen (*this, *C_genericScreen);

    XaddOkCancelButtons (*this, this, &okButton, &cancelButton);
    setSize (640, 130);
}

XZidadidDeviceIPMappingDialog::~XZidadidDeviceIPMappingDialog()
{
    XdeleteScreen (C_genericScroll, C_genericScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadidDeviceIPMappingDialog::XsetupDialog (const juce::String& ip, XDeviceGenericParameterID* parameters,
                                                  juce::Array<XGenericParameterIDDescription*>* descriptions)
{
    C_genericScreen->XsetupScreen (ip, parameters, descriptions);
}

void XZidadidDeviceIPMappingDialog::focusGained (FocusChangeType)
{
    C_genericScreen->grabKeyboardFocus();
}

void XZidadidDeviceIPMappingDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
}

void XZidadidDeviceIPMappingDialog::resized()
{
    XlayoutScreenDialog (*this, C_genericScroll, C_genericScreen, 620, &okButton, &cancelButton);
}

void XZidadidDeviceIPMappingDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        auto& screen = *C_genericScreen;

        if (screen.parameterID != nullptr)
            screen.parameterID->XcopyFromDeviceIDObject (&screen.editedParameterID);

        XexitDialog (C_ok);
    }
    else if (button == &cancelButton)
    {
        XexitDialog (C_cancelled);
    }
}
