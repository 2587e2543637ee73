#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XScrollWindow.h"

/** A heading and a long read-only text (release notes) in a scrolling area, with "Ok". The
    opener builds it with the public constructor, keeps it in C_Singleton and fills it with
    XsetText before each display. */
class XUserInfoDisplayDialog : public XBaseDialog,
                               public juce::Component,
                               public juce::Button::Listener
{
public:
    XUserInfoDisplayDialog();
    ~XUserInfoDisplayDialog() override;

    /** Sets the heading and the text and sizes the text label to the wrapped text. */
    void XsetText (const juce::String& heading, const juce::String& text);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::Label headingLabel;
    XScrollWindow scrollWindow;
    juce::Label textLabel;
    juce::TextButton okButton;
    juce::String shownText;

    static XUserInfoDisplayDialog* C_Singleton;
};
