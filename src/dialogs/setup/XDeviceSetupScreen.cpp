#include "dialogs/setup/XDeviceSetupScreen.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "services/XLiteral.h"
#include "services/XMessageBox.h"

XDeviceSetupScreen::~XDeviceSetupScreen()
{
    xunbind();
}

void XDeviceSetupScreen::XdeviceDestroyedHandler (XComponent* unit)
{
    if (unit != nullptr && unit == static_cast<XComponent*> (physicalDevice))
        XdeActivateScreen();
}

void XDeviceSetupScreen::XactivateScreen (XPhysicalDevice* unit)
{
    JUCE_ASSERT_MESSAGE_THREAD

    xunbind();
    physicalDevice = unit;

    if (unit == nullptr)
        return;

    unit->addChangeListener (this);
    unit->statusListeners.addIfNotAlreadyThere (this);
}

void XDeviceSetupScreen::XdeActivateScreen()
{
    JUCE_ASSERT_MESSAGE_THREAD
    xunbind();
}

void XDeviceSetupScreen::xunbind()
{
    if (physicalDevice == nullptr)
        return;

    physicalDevice->removeChangeListener (this);
    physicalDevice->statusListeners.removeAllInstancesOf (this);
    physicalDevice = nullptr;
}

void XDeviceSetupScreen::XshowNameEditing (juce::Component& tab, bool editing, juce::TextEditor& nameField, juce::Button& modifyButton,
                                           juce::Button& cancelButton, const juce::String& buttonText)
{
    modifyButton.setButtonText (buttonText);
    nameField.setEnabled (editing);
    nameField.setColour (juce::TextEditor::backgroundColourId, editing ? XGUIConstant::C_fieldEnabledColour : XGUIConstant::C_fieldDisabledColour);

    if (editing)
        tab.addAndMakeVisible (cancelButton);
    else
        tab.removeChildComponent (&cancelButton);
}

bool XDeviceSetupScreen::XconfirmNewDeviceName (const juce::String& currentName, juce::TextEditor& nameField)
{
    // Message rows.
    constexpr int sameName = 101, emptyName = 51, nameTaken = 52, willRename = 103, proceed = 36;
    const auto newName = nameField.getText();

    if (newName == currentName)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (sameName));
        return false;
    }

    if (newName.trim().isEmpty())
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (emptyName));
        nameField.setText (currentName, juce::dontSendNotification);
        return false;
    }

    // Without a manager no other unit is known, so every name is free.
    auto* manager = XPhysicalDeviceManager::XgetInstanceIfExists();

    if (manager != nullptr && ! manager->XcheckAvailableDeviceName (newName))
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (nameTaken));
        nameField.setText (currentName, juce::dontSendNotification);
        return false;
    }

    return XMessageBox::XshowYesNoMessage (XLiteral::XgetLiteral (willRename) + "\"" + newName + "\"" + XLiteral::XgetLiteral (proceed));
}

//==============================================================================
void XDeviceSetupScreen::XfillBackground (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (XGUIConstant::C_dialogScreenBackgroundColour);
    g.fillRect (area);
}

void XDeviceSetupScreen::XdrawGroupBox (juce::Graphics& g, int width, int top, int height, const juce::String& title, int titleOffset)
{
    XdrawFrame (g, { 50, top, width - 100, height });

    g.setColour (XGUIConstant::C_dialogScreenGroupTextColour);
    g.setFont (XLookAndFeel::C_fontSizeMedium);
    g.drawText (title, 55, top + titleOffset, 400, 15, juce::Justification::centredLeft, true);
}

void XDeviceSetupScreen::XdrawFrame (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (XGUIConstant::C_dialogScreenGroupBoxColour);
    g.drawRoundedRectangle (area.toFloat(), 5.0f, 1.0f);
}

void XDeviceSetupScreen::XdrawCaption (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height)
{
    g.setColour (XGUIConstant::C_dialogScreenTextColour);
    g.setFont (XLookAndFeel::C_fontSizeLarge);
    g.drawText (text, x, y, width, height, juce::Justification::centredLeft, true);
}

void XDeviceSetupScreen::XdrawNothingToShow (juce::Graphics& g, const juce::String& text)
{
    g.setColour (juce::Colours::red);
    g.setFont (XLookAndFeel::C_fontSizeLarge);
    g.drawText (text, 55, 22, 400, 15, juce::Justification::centredLeft, true);
}
