#include "dialogs/setup/XNetworkInterfaceSelectionDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "services/XLiteral.h"

XNetworkInterfaceSelectionDialog* XNetworkInterfaceSelectionDialog::C_Singleton = nullptr;
XNetworkInterfaceSelectionScreen* XNetworkInterfaceSelectionDialog::C_networkScreen = nullptr;
XScrollWindow* XNetworkInterfaceSelectionDialog::C_networkScroll = nullptr;

namespace InterfaceSelectionText
{
    constexpr int promptMessage = 27;
}

XNetworkInterfaceSelectionScreen::XNetworkInterfaceSelectionScreen()
{
    promptLabel.setJustificationType (juce::Justification::centred);
    promptLabel.setFont (XLookAndFeel::C_fontSizeLarge);
    promptLabel.setText (XLiteral::XgetLiteral (InterfaceSelectionText::promptMessage), juce::dontSendNotification);
    addAndMakeVisible (promptLabel);

    choiceBox.setJustificationType (juce::Justification::centred);
    choiceBox.setColour (juce::ComboBox::backgroundColourId, XGUIConstant::C_dialogEditorBackgroundColour);
    addAndMakeVisible (choiceBox);
}

void XNetworkInterfaceSelectionScreen::resized()
{
    const int w = getWidth();
    const int x = juce::jmax (0, (w - 450) / 2);
    const int width = juce::jmin (w, 450);
    promptLabel.setBounds (x, topOffset + 20, width, 90);
    choiceBox.setBounds (x + 50, topOffset + 130, width - 100, 25);
}

//==============================================================================
XNetworkInterfaceSelectionDialog* XNetworkInterfaceSelectionDialog::XgetInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (C_Singleton == nullptr)
        C_Singleton = new XNetworkInterfaceSelectionDialog();

    return C_Singleton;
}

XNetworkInterfaceSelectionDialog::XNetworkInterfaceSelectionDialog()
{
    C_networkScreen = new XNetworkInterfaceSelectionScreen();
    C_networkScroll = XattachScreen (*this, *C_networkScreen);
    C_networkScroll->setScrollBarsShown (true, false, true, true);

    okButton.setButtonText (XDialogText::label (XDialogText::ok));
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    setBounds (0, 0, 460, 250);
}

XNetworkInterfaceSelectionDialog::~XNetworkInterfaceSelectionDialog()
{
    XdeleteScreen (C_networkScroll, C_networkScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XNetworkInterfaceSelectionDialog::XsetSelectionStringArray (const juce::String& prompt, const juce::StringArray& entries)
{
    if (C_networkScreen == nullptr)
        return;

    auto& box = C_networkScreen->choiceBox;
    box.clear (juce::sendNotificationAsync);

    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].isNotEmpty())
            box.addItem (entries[i], i + 1);

    box.setSelectedItemIndex (0, juce::sendNotificationAsync);
    C_networkScreen->promptLabel.setText (prompt, juce::dontSendNotification);
}

void XNetworkInterfaceSelectionDialog::buttonClicked (juce::Button*)
{
    XexitDialog (C_networkScreen != nullptr ? C_networkScreen->choiceBox.getSelectedId() : 0);
}

void XNetworkInterfaceSelectionDialog::resized()
{
    const int w = getWidth(), h = getHeight();

    if (C_networkScroll != nullptr)
        C_networkScroll->setBounds (C_networkScroll->getX(), C_networkScroll->getY(), w, h - 50);

    if (auto* screen = C_networkScreen)
    {
        screen->workWidth = w;
        const int available = h - 50;

        if (available >= 176)
        {
            screen->workHeight = available;
            screen->topOffset = (available - 175) / 2;
        }
        else
        {
            screen->workHeight = 175;
        }

        screen->setSize (screen->workWidth, screen->workHeight);
        screen->resized();
    }

    okButton.setBounds ((w - 70) / 2, h - 40, 70, 30);
}
