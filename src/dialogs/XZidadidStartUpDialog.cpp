#include "dialogs/XZidadidStartUpDialog.h"

#include "gui/toolkit/XLookAndFeel.h"
#include "resources/XResourceLibrary.h"
#include "services/XSystemSetting.h"

namespace StartUpText
{
    constexpr XLabelTextID exitRow = 14, firstOptionRow = 515, doNotShowRow = 519, firstDescriptionRow = 520;
    constexpr int optionTops[4] = { 95, 170, 245, 320 };
}

XZidadidStartUpDialog* XZidadidStartUpDialog::C_Singleton = nullptr;

XZidadidStartUpDialog* XZidadidStartUpDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidStartUpDialog();

    return C_Singleton;
}

XZidadidStartUpDialog::XZidadidStartUpDialog()
{
    messageLabel.setFont (XLookAndFeel::C_fontSizeHuge);
    messageLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (messageLabel);

    for (int i = 0; i < 4; ++i)
    {
        optionButtons[i].setButtonText (XLabelText::XgetLabel (StartUpText::firstOptionRow + i));
        optionButtons[i].addListener (this);
        addAndMakeVisible (optionButtons[i]);
        descriptionLabels[i].setText (XLabelText::XgetLabel (StartUpText::firstDescriptionRow + i), juce::dontSendNotification);
        descriptionLabels[i].setFont (XLookAndFeel::C_fontSizeTitle);
        descriptionLabels[i].setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (descriptionLabels[i]);
    }

    doNotShowToggle.addListener (this);
    addAndMakeVisible (doNotShowToggle);
    doNotShowLabel.setText (XLabelText::XgetLabel (StartUpText::doNotShowRow), juce::dontSendNotification);
    doNotShowLabel.setFont (XLookAndFeel::C_fontSizeLarge);
    addAndMakeVisible (doNotShowLabel);

    exitButton.setButtonText (XLabelText::XgetLabel (StartUpText::exitRow));
    exitButton.addListener (this);
    addAndMakeVisible (exitButton);

    setSize (650, 430);
}

XZidadidStartUpDialog::~XZidadidStartUpDialog()
{
    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadidStartUpDialog::XloadDialogData (const juce::String& imageName, const juce::String& text)
{
    if (imageName.isEmpty())
    {
        image = {};
        imageWidth = imageHeight = 0;
    }
    else
    {
        const auto bytes = XResourceLibrary::XgetNamedResource (imageName);

        if (bytes.getSize() > 0)
        {
            image = juce::ImageCache::getFromMemory (bytes.getData(), (int) bytes.getSize());
            imageWidth = image.getWidth();
            imageHeight = image.getHeight();
        }
    }

    messageLabel.setText (text, juce::dontSendNotification);
    repaint();
}

juce::Point<int> XZidadidStartUpDialog::XscaledImageSize (int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};

    if (width > 150)
    {
        height = height * 150 / width;
        width = 150;
    }

    if (height > 50)
    {
        width = width * 50 / height;
        height = 50;
    }

    return { width, height };
}

void XZidadidStartUpDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
    const int w = getWidth();
    const auto size = XscaledImageSize (imageWidth, imageHeight);

    if (image.isValid() && size.x > 0 && size.y > 0)
        g.drawImage (image, 50, 20, size.x, size.y, 0, 0, image.getWidth(), image.getHeight());

    g.setColour (juce::Colours::black);
    g.drawLine (10.0f, 80.0f, (float) (w - 10), 80.0f);
    g.drawLine (10.0f, 385.0f, (float) (w - 10), 385.0f);
    g.setColour (juce::Colours::grey);

    for (float y : { 145.0f, 220.0f, 295.0f })
        g.drawLine (50.0f, y, (float) (w - 50), y);
}

void XZidadidStartUpDialog::resized()
{
    const int w = getWidth();
    messageLabel.setBounds (220, 20, w - 270, 50);

    for (int i = 0; i < 4; ++i)
    {
        optionButtons[i].setBounds (50, StartUpText::optionTops[i], 150, 30);
        descriptionLabels[i].setBounds (220, StartUpText::optionTops[i], w - 270, 30);
    }

    doNotShowToggle.setBounds (10, 395, 30, 30);
    doNotShowLabel.setBounds (30, 395, w - 270, 30);
    exitButton.setBounds (w - 90, 395, 80, 25);
}

void XZidadidStartUpDialog::buttonClicked (juce::Button* button)
{
    int result = 0;

    for (int i = 0; i < 4; ++i)
        if (button == &optionButtons[i])
            result = i + 1;

    if (button == &exitButton)
        result = C_exit;

    if (result == 0)
        return;

    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    XSystemSetting::C_Singleton.displayStartup = ! doNotShowToggle.getToggleState();
    XSystemSetting::XsaveSystemXML();
    XexitDialog (result);
}
