/*
 * Keeps a registry of living dialogs and gives them a common way to be shown, closed, deleted and
 * drawn. XshowDialog hands the dialog to a modal window, and XexitDialog later ends that window's
 * modal state or, without a window, calls the dialog's own listeners. Constructor and destructor
 * keep the registry current, which XdeleteAllDialogs relies on. The remaining helpers set up
 * colours, fonts, positions and the scroll window around a screen.
 */
#include "dialogs/XBaseDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "gui/toolkit/XScrollWindow.h"

namespace DialogRegistry
{
    /** Every dialog built and not yet deleted, oldest first. */
    juce::Array<XBaseDialog*>& dialogRegistry()
    {
        // A function-local static is built on the first call, so the list exists even when a
        // dialog is constructed during static initialisation.
        static juce::Array<XBaseDialog*> dialogs;
        return dialogs;
    }
}

XBaseDialog::XBaseDialog()
{
    DialogRegistry::dialogRegistry().add (this);
}

XBaseDialog::~XBaseDialog()
{
    DialogRegistry::dialogRegistry().removeFirstMatchingValue (this);
}

juce::Component* XBaseDialog::XgetDialogComponent()
{
    // XBaseDialog is not itself a component; the cast crosses to the component base of the
    // concrete class and yields null if there is none.
    return dynamic_cast<juce::Component*> (this);
}

juce::DialogWindow* XBaseDialog::XgetDialogWindow()
{
    auto* component = XgetDialogComponent();
    return component != nullptr ? component->findParentComponentOfClass<juce::DialogWindow>() : nullptr;
}

void XBaseDialog::XexitDialog (int result)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* window = XgetDialogWindow())
    {
        // The result travels on through the window's modal state, so this dialog's own listeners
        // are not called as well.
        window->exitModalState (result);
        return;
    }

    // Walk a copy, last first; call only those still listed.
    const auto listeners = resultListeners;

    for (int i = listeners.size(); --i >= 0;)
        if (resultListeners.contains (listeners[i]))
            listeners[i]->XmodalDialogResultCallback (resultType, result);
}

void XBaseDialog::XshowDialog (const juce::String& title, bool resizable, bool escapeCloses, int dialogResultType)
{
    // XexitDialog reports this type when there is no window. cancelResult is handed over in the
    // next call, so a dialog must have set it by then, as the input and selection dialogs do in
    // their constructors.
    resultType = dialogResultType;
    XModalDialog::XdisplayModalDialog (XgetDialogComponent(), title, resizable, escapeCloses, dialogResultType, cancelResult);
}

void XBaseDialog::XdeleteAllDialogs()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto& dialogs = DialogRegistry::dialogRegistry();

    // The list shrinks as destructors run, so the last entry is fetched anew on each pass instead
    // of stepping an index.
    while (! dialogs.isEmpty())
    {
        auto* dialog = dialogs.getLast();

        // A window still showing the dialog goes first; it does not own its content.
        if (auto* window = dialog->XgetDialogWindow())
        {
            window->clearContentComponent();
            delete window;
        }

        delete dialog; // its destructor leaves the registry and clears its statics
        // Normally finds nothing, since the base destructor has already removed the entry; it
        // ensures that the loop moves on.
        dialogs.removeFirstMatchingValue (dialog);
    }
}

int XBaseDialog::XgetNumberOfDialogs()
{
    return DialogRegistry::dialogRegistry().size();
}

//==============================================================================
void XBaseDialog::XpaintDialogBackground (juce::Graphics& g, const juce::Component& component, bool border)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);

    if (border)
    {
        g.setColour (juce::Colours::darkgrey);
        g.drawRect (component.getLocalBounds(), 1);
    }
}

void XBaseDialog::XpaintGroupBox (juce::Graphics& g, int width, int top, int height, const juce::String& title)
{
    g.setColour (XGUIConstant::C_dialogScreenGroupBoxColour);
    // Leaves 50 pixels free on both sides: a width of 600 gives an outline from x 50 to x 550.
    g.drawRoundedRectangle (juce::Rectangle<int> (50, top, width - 100, height).toFloat(), 5.0f, 1.0f);
    g.setColour (XGUIConstant::C_dialogScreenGroupTextColour);
    g.setFont (XLookAndFeel::C_fontSizeMedium);
    g.drawText (title, 55, top + 2, 400, 15, juce::Justification::centredLeft, true);
}

void XBaseDialog::XplaceButtonRow (const juce::Component& dialog, juce::Button* confirm, juce::Button* cancel)
{
    const int w = dialog.getWidth(), h = dialog.getHeight();

    if (confirm != nullptr && cancel != nullptr)
    {
        // The pair is centred with a gap of 80. On a 400 x 200 dialog the buttons span x 90 to 160
        // and 240 to 310, at y 160; a single button would start at x 165.
        confirm->setBounds (w / 2 - 110, h - 40, 70, 30);
        cancel->setBounds (w / 2 + 40, h - 40, 70, 30);
    }
    else if (auto* single = confirm != nullptr ? confirm : cancel)
    {
        single->setBounds ((w - 70) / 2, h - 40, 70, 30);
    }
}

void XBaseDialog::XlayoutScreenDialog (const juce::Component& dialog, XScrollWindow* scroll, juce::Component* screen,
                                       int minimumScreenWidth, juce::Button* confirm, juce::Button* cancel)
{
    const int w = dialog.getWidth(), h = dialog.getHeight();

    // The position set earlier is kept; only the size follows the dialog. At a width of 800 the
    // scroll window becomes 796 wide and the screen 776, unless its minimum is larger.
    if (scroll != nullptr)
        scroll->setBounds (scroll->getX(), scroll->getY(), w - 4, h - 54);

    if (screen != nullptr)
        screen->setSize (juce::jmax (minimumScreenWidth, w - 24), screen->getHeight());

    if (confirm != nullptr && cancel != nullptr)
    {
        // Centred on w - 4, the width of the scroll window, not on the dialog. For w 800 the
        // buttons start at x 288 and 438, and a single one at x 363.
        confirm->setBounds ((w - 4) / 2 - 110, h - 39, 70, 30);
        cancel->setBounds ((w - 4) / 2 + 40, h - 39, 70, 30);
    }
    else if (auto* single = confirm != nullptr ? confirm : cancel)
    {
        single->setBounds ((w - 74) / 2, h - 39, 70, 30);
    }
}

void XBaseDialog::XaddOkCancelButtons (juce::Component& dialog, juce::Button::Listener* listener, juce::TextButton* ok,
                                       juce::TextButton* cancel)
{
    for (auto [button, row] : { std::pair { ok, XDialogText::ok }, std::pair { cancel, XDialogText::cancel } })
    {
        // A dialog with one button passes null for the other.
        if (button == nullptr)
            continue;

        button->setButtonText (XDialogText::label (row));
        button->addListener (listener);
        dialog.addAndMakeVisible (button);
    }
}

XScrollWindow* XBaseDialog::XattachScreen (juce::Component& dialog, juce::Component& screen)
{
    // The caller receives the scroll window and must delete it, for which XdeleteScreen serves.
    // The false argument leaves the screen in the caller's ownership.
    auto* scroll = new XScrollWindow();
    scroll->setViewedComponent (&screen, false);
    dialog.addAndMakeVisible (scroll);
    return scroll;
}

void XBaseDialog::xdetachScreen (XScrollWindow* scroll)
{
    // XdeleteScreen calls this first, so that the scroll window no longer refers to the screen
    // when that is deleted.
    if (scroll != nullptr)
        scroll->setViewedComponent (nullptr, false);
}

void XBaseDialog::xdeleteScroll (XScrollWindow*& scroll)
{
    delete scroll;
    scroll = nullptr;
}

int XBaseDialog::XcaptionWidth (const juce::Label& caption)
{
    const auto text = caption.getFont().getStringWidthFloat (caption.getText());
    // Rounded up so that a fraction of a pixel cannot cut the text: 57.2 with borders of 5 and 5
    // gives 58 + 10 + 2 = 70.
    return (int) std::ceil (text) + caption.getBorderSize().getLeftAndRight() + 2;
}

int XBaseDialog::XcomboBoxWidth (juce::ComboBox& box, int minimum)
{
    const auto font = box.getLookAndFeel().getComboBoxFont (box);
    int width = minimum;

    // The box's text sits left of its arrow, which is as wide as the box is high.
    for (int i = 0; i < box.getNumItems(); ++i)
        width = juce::jmax (width, (int) std::ceil (font.getStringWidthFloat (box.getItemText (i))) + 14 + box.getHeight());

    return width;
}

void XBaseDialog::XsetupCaption (juce::Label& label, const juce::String& text, juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (XLookAndFeel::C_fontSizeLarge);
    label.setColour (juce::Label::textColourId, XGUIConstant::C_dialogScreenTextColour);
    label.setJustificationType (justification);
}

void XBaseDialog::XsetupTextBox (juce::TextEditor& editor, float fontSize)
{
    // Set this before filling the box, as it does not restyle text already there. The size is the
    // caller's choice.
    editor.setFont (fontSize);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    editor.setColour (juce::TextEditor::backgroundColourId, XGUIConstant::C_dialogEditorBackgroundColour);
}

void XsendScreenAction (const juce::Array<XDialogScreenListener*>& dialogs, QueltoDialogScreenAction action)
{
    // Handlers may change the list, so the loop walks a copy and checks the live list before each
    // call. If C's handler removes B from A, B, C, then only A is still called; a dialog added
    // meanwhile waits for the next action.
    const auto copy = dialogs;

    for (int i = copy.size(); --i >= 0;)
        if (dialogs.contains (copy[i]))
            copy[i]->XdialogScreenActionHandler (action);
}
