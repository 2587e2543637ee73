#pragma once

#include "dialogs/XBaseDialog.h"

/** The start-up choice: new or open design project, network view, Dante view, or exit; a toggle
    stops it from appearing at later starts. Results: 1 to 4 by option, -1 for Exit. */
class XZidadidStartUpDialog : public XBaseDialog,
                              public juce::Component,
                              public juce::Button::Listener
{
public:
    static XZidadidStartUpDialog* XgetInstance();
    ~XZidadidStartUpDialog() override;

    /** Loads the image of the named embedded resource (empty name: no image; an unknown name
        keeps the previous one) and shows the text. */
    void XloadDialogData (const juce::String& imageName, const juce::String& text);

    /** The drawn size of an image: at most 150 wide, then at most 50 high, in proportion. */
    static juce::Point<int> XscaledImageSize (int width, int height);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::Label messageLabel;
    juce::TextButton optionButtons[4];
    juce::Label descriptionLabels[4];
    juce::ToggleButton doNotShowToggle;
    juce::Label doNotShowLabel;
    juce::TextButton exitButton;
    juce::Image image;
    int imageWidth = 0;
    int imageHeight = 0;

    static constexpr int C_exit = -1;
    static XZidadidStartUpDialog* C_Singleton;

private:
    XZidadidStartUpDialog();
};
