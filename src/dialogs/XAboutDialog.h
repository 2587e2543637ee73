#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XScrollWindow.h"

/** The content of the about box: the edition's logo, the title line and the notice, centred in
    a taller viewport. */
class XAboutScreen : public XWorkAreaWindow
{
public:
    XAboutScreen();
    ~XAboutScreen() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The drawn logo width for a content width: width - 20 below 290, else 270. */
    static int XlogoDrawWidth (int contentWidth) { return contentWidth < 290 ? contentWidth - 20 : 270; }

    /** The drawn logo height (0 without a valid logo). */
    int XlogoDrawHeight() const;

    bool XhasLogo() const { return logo.isValid() && logoWidth > 0 && logoHeight > 0; }

    int contentWidth = 250;
    int contentHeight = 300;
    int topMargin = 0;
    juce::Image logo;
    int logoWidth = 0;
    int logoHeight = 0;
    juce::Label titleLabel;
    juce::Label noticeLabel;
};

/** The about box: logo, product name and version, the edition's notice, and "Ok". */
class XAboutDialog : public XBaseDialog,
                     public juce::Component,
                     public juce::Button::Listener
{
public:
    static XAboutDialog* XgetInstance();
    ~XAboutDialog() override;

    /** Fills the screen for the current edition: its logo resource (none when the edition names
        none; a missing resource leaves the logo as it was), its product name and the program
        version, its notice; then lays the screen out. */
    void XloadEditionData();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton okButton;

    static XAboutDialog* C_Singleton;
    static XScrollWindow* C_aboutScroll;
    static XAboutScreen* C_aboutScreen;

private:
    XAboutDialog();
};
