/*
 * Displays the command strings that a control's first proxy yields for writing its current DSP
 * value and for reading it back. XsetupDialog is the way in: it makes sure the singleton exists,
 * then passes the control to the screen, which fetches the strings once, decides which of the two
 * sections appear and sizes itself to fit. Painting and layout then work from the section flags
 * and tops stored there, so a later change of the value shows only after another setup.
 */
#include "dialogs/XZidadidNativeControlStringDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/panels/XControlBaseComponent.h"
#include "net/proxies/XDSPProxy.h"

namespace NativeStringText
{
    constexpr XLabelTextID writeTitle = 661, readTitle = 662, explanation = 663;
    const juce::Colour fieldColour { 0xff9a9a9a };
}

XZidadidNativeControlStringDialog* XZidadidNativeControlStringDialog::C_Singleton = nullptr;
XZidadidNativeControlStringScreen* XZidadidNativeControlStringDialog::C_nativeScreen = nullptr;
XScrollWindow* XZidadidNativeControlStringDialog::C_nativeScroll = nullptr;

//==============================================================================
XZidadidNativeControlStringScreen::XZidadidNativeControlStringScreen()
{
    for (auto* field : { &writeField, &readField })
        field->setColour (juce::TextEditor::backgroundColourId, NativeStringText::fieldColour);

    setSize (580, 290);
}

// A hidden field is detached, a shown one attached again with fresh text, so repeated setups can
// switch a section off and on. Multi-line with word wrap keeps a long command within the fixed
// width.
void XZidadidNativeControlStringScreen::xshowField (juce::TextEditor& field, bool shown, const juce::String& text)
{
    if (! shown)
    {
        removeChildComponent (&field);
        field.setVisible (false);
        return;
    }

    addAndMakeVisible (field);
    field.setEnabled (false);
    field.setMultiLine (true, true);
    field.setText (text, juce::dontSendNotification);
}

void XZidadidNativeControlStringScreen::XsetupScreen (XControlBaseComponent* control)
{
    JUCE_ASSERT_MESSAGE_THREAD

    controlComponent = control;
    readShown = control != nullptr;
    // A control with periodicBroadcast set gets the read section alone; a null control gets
    // neither.
    writeShown = control != nullptr && ! control->periodicBroadcast;

    auto* proxy = control != nullptr ? control->proxies.getFirst() : nullptr;
    // Emptied first because a control without a proxy skips both calls below, and its fields must
    // not keep the previous control's commands.
    writeString = {};
    readString = {};

    if (writeShown)
    {
        writeTop = 90;

        if (proxy != nullptr)
            proxy->XobtainDSPWriteCommandString (juce::var (control->dspValue), writeString);
    }

    if (readShown)
    {
        // The read section moves up to 90 when there is no write section. Boxes are 80 high, so
        // with both shown the first ends at 170 and the second starts at 180.
        readTop = writeShown ? 180 : 90;

        if (proxy != nullptr)
            proxy->XobtainDSPReadCommandString (readString);
    }

    xshowField (writeField, writeShown, writeString);
    xshowField (readField, readShown, readString);

    const int lastTop = readShown ? readTop : 0;
    // Gives a height of 270 with both sections, 180 with the read section alone and 90 for a null
    // control.
    setSize (getWidth(), lastTop + 90);
    // setSize() calls resized() only when the size changes; the direct call places the fields for
    // an unchanged height too.
    resized();
    repaint();
}

void XZidadidNativeControlStringScreen::paint (juce::Graphics& g)
{
    using namespace NativeStringText;
    const int w = getWidth();
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);

    const std::pair<bool, int> sections[] = { { writeShown, writeTop }, { readShown, readTop } };

    for (auto [shown, top] : sections)
        if (shown)
        {
            g.setColour (XGUIConstant::C_dialogScreenGroupBoxColour);
            g.drawRoundedRectangle (50.0f, (float) top, (float) w - 100.0f, 80.0f, 5.0f, 1.0f);
        }

    g.setColour (XGUIConstant::C_dialogScreenGroupTextColour);
    g.setFont (XLookAndFeel::C_fontSizeLarge);
    g.drawFittedText (XLabelText::XgetLabel (explanation), 50, 20, w - 100, 80, juce::Justification::centredLeft, 2);
    g.setFont (XLookAndFeel::C_fontSizeMedium);

    if (writeShown)
        g.drawText (XLabelText::XgetLabel (writeTitle), 55, writeTop + 2, w - 100, 15, juce::Justification::centredLeft, true);

    if (readShown)
        g.drawText (XLabelText::XgetLabel (readTitle), 55, readTop + 2, w - 100, 15, juce::Justification::centredLeft, true);
}

void XZidadidNativeControlStringScreen::resized()
{
    const int w = getWidth();

    if (writeShown)
        writeField.setBounds (75, writeTop + 20, w - 145, 40);

    if (readShown)
        readField.setBounds (75, readTop + 20, w - 145, 40);
}

//==============================================================================
XZidadidNativeControlStringDialog* XZidadidNativeControlStringDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidNativeControlStringDialog();

    return C_Singleton;
}

XZidadidNativeControlStringDialog::XZidadidNativeControlStringDialog()
{
    C_nativeScreen = new XZidadidNativeControlStringScreen();
    C_nativeScroll = XattachScreen (*this, *C_nativeScreen);
    XaddOkCancelButtons (*this, this, &okButton, nullptr);
    // Comes last because it triggers resized(), which needs the screen, the scroll window and the
    // button.
    setSize (600, 340);
}

XZidadidNativeControlStringDialog::~XZidadidNativeControlStringDialog()
{
    XdeleteScreen (C_nativeScroll, C_nativeScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadidNativeControlStringDialog::XsetupDialog (XControlBaseComponent* control)
{
    // Called for its side effect: C_nativeScreen is null until the constructor has run.
    XgetInstance();
    C_nativeScreen->XsetupScreen (control);
}

void XZidadidNativeControlStringDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
}

void XZidadidNativeControlStringDialog::resized()
{
    XlayoutScreenDialog (*this, C_nativeScroll, C_nativeScreen, 580, &okButton, nullptr);
}

void XZidadidNativeControlStringDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XexitDialog (1);
}
