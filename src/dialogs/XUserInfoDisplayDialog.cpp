/*
 * Shows a heading over a long text in a scrolling area and ends with result 0 when the button is
 * clicked. XsetText keeps the text in shownText and then runs resized(), which measures the
 * wrapped text and sets the label's height from it. The scroll window views the label without
 * owning it.
 */
#include "dialogs/XUserInfoDisplayDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"

XUserInfoDisplayDialog* XUserInfoDisplayDialog::C_Singleton = nullptr;

XUserInfoDisplayDialog::XUserInfoDisplayDialog()
{
    headingLabel.setJustificationType (juce::Justification::centred);
    headingLabel.setColour (juce::Label::textColourId, XGUIConstant::C_dialogScreenTextColour);
    headingLabel.setFont (XLookAndFeel::C_fontSizeTitle);

    textLabel.setJustificationType (juce::Justification::topLeft);
    textLabel.setColour (juce::Label::backgroundColourId, juce::Colours::lightgrey);
    textLabel.setColour (juce::Label::textColourId, juce::Colours::grey);
    textLabel.setFont (XLookAndFeel::C_fontSizeLarge);
    scrollWindow.setViewedComponent (&textLabel, false);

    okButton.setButtonText (XDialogText::label (XDialogText::ok));
    okButton.addListener (this);

    addAndMakeVisible (headingLabel);
    addAndMakeVisible (scrollWindow);
    addAndMakeVisible (okButton);
    setSize (650, 400);
}

XUserInfoDisplayDialog::~XUserInfoDisplayDialog()
{
    // The label is a member, so the scroll window has to let go of it while both still exist.
    scrollWindow.setViewedComponent (nullptr, false);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XUserInfoDisplayDialog::XsetText (const juce::String& heading, const juce::String& text)
{
    headingLabel.setText (heading, juce::dontSendNotification);
    shownText = text;
    textLabel.setText (text, juce::dontSendNotification);
    // A new text does not change the dialog's size, so JUCE would not call resized() and the label
    // would keep the height of the former text.
    resized();
}

void XUserInfoDisplayDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, true);
}

void XUserInfoDisplayDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    headingLabel.setBounds (30, 30, w - 60, 30);
    scrollWindow.setBounds (30, 65, w - 60, h - 90);

    // The label is as tall as the text wrapped at its width, plus a margin.
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (shownText, juce::Font());
    juce::TextLayout layout;
    layout.createLayout (attributed, (float) (w - 80));
    // At a dialog width of 650 the label is 570 wide in a scroll window of 590, so 20 pixels stay
    // free beside it.
    textLabel.setBounds (0, 0, w - 80, (int) std::ceil (layout.getHeight()) + 20);

    okButton.setBounds ((w - 70) / 2, h - 60, 70, 30);
}

void XUserInfoDisplayDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XexitDialog (0);
}
