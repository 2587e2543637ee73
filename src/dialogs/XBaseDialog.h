#pragma once

#include "services/XLabelText.h"
#include "services/XMessageBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XScrollWindow;

/** What a screen asks of the dialogs that show it. 0 and 3 are the frame's; other values are a
    dialog's own, and dialogs ignore values they do not handle. */
enum QueltoDialogScreenAction : juce::int32
{
    QUELTO_DIALOG_SCREEN_ACCEPT = 0,
    QUELTO_DIALOG_SCREEN_CANCEL = 3
};

/** A dialog that shows a screen; the screen calls it to end the dialog. */
class XDialogScreenListener
{
public:
    virtual ~XDialogScreenListener() = default;
    virtual void XdialogScreenActionHandler (QueltoDialogScreenAction action) = 0;
};

/** Label rows every dialog uses. */
namespace XDialogText
{
    constexpr XLabelTextID ok = 79, cancel = 80, yes = 81, no = 82, applicationInformation = 83, pleaseSelect = 85,
                           warningDetected = 341;

    inline const juce::String& label (XLabelTextID row) { return XLabelText::XgetLabel (row); }
}

/** The base of every dialog. A dialog is a singleton built on first use; the opener fills it,
    shows it in a modal window (XshowDialog) and hears of its end through XModalDialog's result
    listeners. Every dialog that is built is registered, so that the main controller (and the
    test program) can delete them all at the end. A concrete dialog derives from this class first,
    then from juce::Component (or juce::TabbedComponent). */
class XBaseDialog : public XDialogScreenListener
{
public:
    XBaseDialog();
    ~XBaseDialog() override;

    void XdialogScreenActionHandler (QueltoDialogScreenAction) override {}

    /** The close step of every button and screen action: ends the enclosing dialog window's modal
        state with the result; outside a window, tells this dialog's own listeners (last first)
        the dialog's result type and the result. Message thread only. */
    void XexitDialog (int result);

    /** Shows the dialog asynchronously in a modal window; closing the window by its close button
        (or by Escape where allowed) ends it with the dialog's cancel result. */
    void XshowDialog (const juce::String& title, bool resizable, bool escapeCloses, int dialogResultType);

    /** The dialog as a component (null only for a dialog that is not one). */
    juce::Component* XgetDialogComponent();

    /** The window the dialog is shown in, or null. */
    juce::DialogWindow* XgetDialogWindow();

    /** Deletes every dialog built so far, newest first; each clears its own static pointers.
        A dialog still shown has its window closed first. */
    static void XdeleteAllDialogs();

    /** The dialogs built and not yet deleted. */
    static int XgetNumberOfDialogs();

    //==========================================================================================
    // The standard look.

    /** Fills the component with the dialog background colour and, when asked, draws the 1-pixel
        dark grey border. */
    static void XpaintDialogBackground (juce::Graphics& g, const juce::Component& component, bool border);

    /** The group box of a screen: a rounded outline at (50, top), width - 100 wide, with its title
        in the medium font at (55, top + 2). */
    static void XpaintGroupBox (juce::Graphics& g, int width, int top, int height, const juce::String& title);

    /** The button row: two buttons at (w / 2 - 110, h - 40) and (w / 2 + 40, h - 40), one button
        centred at ((w - 70) / 2, h - 40); each 70 x 30. */
    static void XplaceButtonRow (const juce::Component& dialog, juce::Button* confirm, juce::Button* cancel);

    /** The body of a dialog that views a screen: the scroll window (w - 4) x (h - 54) at its
        position, the screen (minimum width or w - 24, whichever is larger) keeping its height;
        then the buttons at ((w - 4) / 2 - 110, h - 39) and ((w - 4) / 2 + 40, h - 39), or one
        button at ((w - 74) / 2, h - 39). */
    static void XlayoutScreenDialog (const juce::Component& dialog, XScrollWindow* scroll, juce::Component* screen,
                                     int minimumScreenWidth, juce::Button* confirm, juce::Button* cancel);

    /** Gives the button row its captions ("Ok", and "Cancel" when there is one), the listener
        and a place on the dialog. */
    static void XaddOkCancelButtons (juce::Component& dialog, juce::Button::Listener* listener, juce::TextButton* ok,
                                     juce::TextButton* cancel);

    /** A scroll window on the dialog that views the screen (not owned). */
    static XScrollWindow* XattachScreen (juce::Component& dialog, juce::Component& screen);

    /** Deletes a dialog's screen and the scroll window viewing it and clears both pointers. */
    template <typename Screen>
    static void XdeleteScreen (XScrollWindow*& scroll, Screen*& screen)
    {
        xdetachScreen (scroll);
        delete screen;
        screen = nullptr;
        xdeleteScroll (scroll);
    }

    /** The width a caption needs to show its text whole in its own font: a column of captions
        is as wide as its widest one, so that no language's caption is cut short. */
    static int XcaptionWidth (const juce::Label& caption);

    /** The width of a column of captions (labels or pointers to them): its widest, at least minimum. */
    template <typename Captions>
    static int XcaptionColumnWidth (const Captions& captions, int minimum)
    {
        int width = minimum;

        for (const auto& caption : captions)
        {
            if constexpr (std::is_pointer_v<std::decay_t<decltype (caption)>>)
                width = juce::jmax (width, XcaptionWidth (*caption));
            else
                width = juce::jmax (width, XcaptionWidth (caption));
        }

        return width;
    }

    /** The width a combo box needs to show its widest item whole, never less than minimum. */
    static int XcomboBoxWidth (juce::ComboBox& box, int minimum);

    /** Caption label in the look of the dialogs: the large font, the screen text colour. */
    static void XsetupCaption (juce::Label& label, const juce::String& text, juce::Justification justification);

    /** A text box in the look of the dialogs: the large font, black text on the editor colour. */
    static void XsetupTextBox (juce::TextEditor& editor, float fontSize);

    /** Result listeners of a dialog shown outside a window; nothing in the program adds to it. */
    juce::Array<XModalDialogResultListener*> resultListeners;

    /** The result type of the dialog, -1 until shown. */
    int resultType = -1;

private:
    static void xdetachScreen (XScrollWindow* scroll);
    static void xdeleteScroll (XScrollWindow*& scroll);

public:
    /** The result a window closed by its close button or by Escape ends with: the result of the
        dialog's own cancelling action (0 for dialogs without one). */
    int cancelResult = 0;
};

/** Sends an action to a list of hosting dialogs, the most recently added first; a dialog that
    leaves the list during the call is not called again. */
void XsendScreenAction (const juce::Array<XDialogScreenListener*>& dialogs, QueltoDialogScreenAction action);
