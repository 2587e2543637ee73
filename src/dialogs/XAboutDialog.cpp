#include "dialogs/XAboutDialog.h"

#include "gui/toolkit/XLookAndFeel.h"
#include "resources/XResourceLibrary.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"

namespace AboutText
{
    constexpr int noticeRow = 1, productRow = 2;
}

XAboutDialog* XAboutDialog::C_Singleton = nullptr;
XScrollWindow* XAboutDialog::C_aboutScroll = nullptr;
XAboutScreen* XAboutDialog::C_aboutScreen = nullptr;

//==============================================================================
XAboutScreen::XAboutScreen()
{
    for (auto* label : { &titleLabel, &noticeLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }

    titleLabel.setFont (XLookAndFeel::C_fontSizeTitle);
    noticeLabel.setFont (XLookAndFeel::C_fontSizeSmall);
}

int XAboutScreen::XlogoDrawHeight() const
{
    return XhasLogo() ? logoHeight * XlogoDrawWidth (contentWidth) / logoWidth : 0;
}

void XAboutScreen::resized()
{
    const int w = getWidth();
    const int s = XlogoDrawWidth (w);
    const int c = 20 + XlogoDrawHeight();
    titleLabel.setBounds ((w - s) / 2, c + topMargin, s, 25);
    noticeLabel.setBounds ((w - s) / 2, c + topMargin + 35, s, 20);
}

void XAboutScreen::paint (juce::Graphics& g)
{
    if (! XhasLogo())
        return;

    const int s = XlogoDrawWidth (getWidth());
    g.drawImage (logo, (getWidth() - s) / 2, topMargin + 10, s, XlogoDrawHeight(), 0, 0, logo.getWidth(), logo.getHeight());
}

//==============================================================================
XAboutDialog* XAboutDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XAboutDialog();

    return C_Singleton;
}

XAboutDialog::XAboutDialog()
{
    C_aboutScreen = new XAboutScreen();
    C_aboutScroll = XattachScreen (*this, *C_aboutScreen);
    C_aboutScroll->setScrollBarsShown (true, false, true, true);

    XaddOkCancelButtons (*this, this, &okButton, nullptr);
    setSize (250, 300);
}

XAboutDialog::~XAboutDialog()
{
    XdeleteScreen (C_aboutScroll, C_aboutScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XAboutDialog::XloadEditionData()
{
    auto& screen = *C_aboutScreen;
    const int edition = XOem::XcurrentIndex();
    const auto& logoName = XOem::C_oemImageName[edition];

    if (logoName.isEmpty())
    {
        screen.logo = {};
        screen.logoWidth = 0;
        screen.logoHeight = 0;
    }
    else
    {
        const auto bytes = XResourceLibrary::XgetNamedResource (logoName);

        if (bytes.getSize() > 0)
        {
            screen.logo = juce::ImageCache::getFromMemory (bytes.getData(), (int) bytes.getSize());
            screen.logoWidth = screen.logo.getWidth();
            screen.logoHeight = screen.logo.getHeight();
        }
    }

    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    screen.titleLabel.setText (XOem::C_oemLiteral[AboutText::productRow * XOem::C_oemCount + edition] + " " + XSystemSetting::C_Singleton.softwareVersion,
                               juce::dontSendNotification);
    screen.noticeLabel.setText (XOem::C_oemLiteral[AboutText::noticeRow * XOem::C_oemCount + edition], juce::dontSendNotification);
    resized();
}

void XAboutDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    auto& screen = *C_aboutScreen;
    C_aboutScroll->setBounds (C_aboutScroll->getX(), C_aboutScroll->getY(), w, h - 50);

    screen.contentWidth = w;
    int available = h;

    if (auto* parent = screen.getParentComponent())
        available = parent->getHeight();
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        available = display->userArea.getHeight();

    const int content = 85 + (screen.XhasLogo() ? screen.XlogoDrawHeight() : 0);
    screen.contentHeight = content;
    screen.topMargin = 0;
    int screenHeight = content;

    if (content < available)
    {
        screen.topMargin = (available - content) / 2;
        screenHeight = available;
    }

    screen.setBounds (0, 0, w, screenHeight);
    screen.resized();
    screen.repaint();
    okButton.setBounds ((w - 70) / 2, h - 40, 70, 30);
}

void XAboutDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
}

void XAboutDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XexitDialog (0);
}
