/*
 * Shows the program's message, question, text, file and folder boxes and its modal dialogs, or
 * hands each to an installed responder instead. Each entry point looks for the responder first:
 * with one, it fills a request and turns the numeric answer into its own result; without one, it
 * opens the JUCE box. In the answers 0 stands for cancel or refusal, and buttons count from 1.
 * Output arguments are written only on success. Dialogs differ from the boxes: they return before
 * the user has finished, and their result reaches the registered listeners later. The entry points
 * that open something expect the message thread.
 */
#include "services/XMessageBox.h"

#include "gui/toolkit/XQuestionBox.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace XMessageBoxRows
{
    constexpr int ok = 79, cancel = 80, yes = 81, no = 82, information = 83, pleaseSelect = 85, warning = 341;

    // Returns a reference to the one responder pointer, so the setter assigns through it. Being a
    // function-local static, it is ready at its first use, whatever the order in which other
    // statics are built.
    XMessageBoxResponder*& responder()
    {
        static XMessageBoxResponder* current = nullptr;
        return current;
    }

    /** A two-button box: the responder's answer when one is installed (true for the first
        button), else the box itself, blocking or (async) returning at once with false. */
    bool showTwoButtonBox (XMessageBoxRequest::Kind kind, juce::MessageBoxIconType icon, int titleRow,
                           int firstButtonRow, int secondButtonRow, const juce::String& message, bool async)
    {
        JUCE_ASSERT_MESSAGE_THREAD

        const auto title = XLabelText::XgetLabel (titleRow);
        const auto first = XLabelText::XgetLabel (firstButtonRow);
        const auto second = XLabelText::XgetLabel (secondButtonRow);

        // Tested before async, so an installed responder is asked, and its answer returned, even
        // for a box that would otherwise return at once.
        if (auto* responder = XMessageBox::XgetResponder())
        {
            XMessageBoxRequest request;
            request.kind = kind;
            request.title = title;
            request.message = message;
            request.buttons.add (first);
            request.buttons.add (second);
            juce::String reply;
            // Any non-zero answer counts as the first button, 0 as the second.
            return responder->XrespondToBox (request, reply) != 0;
        }

        if (async)
        {
            // The callback does nothing with the click, but it must be there: a non-null callback
            // is what makes JUCE return at once instead of waiting.
            juce::AlertWindow::showOkCancelBox (icon, title, message, first, second, nullptr, juce::ModalCallbackFunction::create ([] (int) {}));
            return false;
        }

        // With a null callback JUCE runs a modal loop here and returns true for the first button.
        return juce::AlertWindow::showOkCancelBox (icon, title, message, first, second, nullptr, nullptr);
    }

    /** What the responder is asked for a question with these buttons. */
    XMessageBoxRequest questionRequest (XMessageBoxRequest::Kind kind, const juce::String& message, const juce::StringArray& buttons)
    {
        // The title is the same for each question; the kind and the button list tell the responder
        // which one it is.
        XMessageBoxRequest request;
        request.kind = kind;
        request.title = XLabelText::XgetLabel (pleaseSelect);
        request.message = message;
        request.buttons = buttons;
        return request;
    }

    bool showBlockingBox (XMessageBoxRequest::Kind kind, juce::MessageBoxIconType icon, int titleRow,
                          int firstButtonRow, int secondButtonRow, const juce::String& message)
    {
        return showTwoButtonBox (kind, icon, titleRow, firstButtonRow, secondButtonRow, message, false);
    }
}

// Returns the responder that was installed before, so a caller can put it back when done. Passing
// null brings the real boxes back. The pointer is only stored, so the responder must live as long
// as it is installed.
XMessageBoxResponder* XMessageBox::XsetResponder (XMessageBoxResponder* responder)
{
    auto* previous = XMessageBoxRows::responder();
    XMessageBoxRows::responder() = responder;
    return previous;
}

XMessageBoxResponder* XMessageBox::XgetResponder()
{
    return XMessageBoxRows::responder();
}

// Gives the caller no answer: the responder's number and reply are dropped, and the real box
// returns at once while it is still on screen.
void XMessageBox::XshowInfoMessage (const juce::String& message)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* responder = XgetResponder())
    {
        XMessageBoxRequest request;
        request.kind = XMessageBoxRequest::Kind::info;
        request.title = XLabelText::XgetLabel (XMessageBoxRows::information);
        request.message = message;
        request.buttons.add (XLabelText::XgetLabel (XMessageBoxRows::ok));
        juce::String reply;
        responder->XrespondToBox (request, reply);
        return;
    }

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon,
                                            XLabelText::XgetLabel (XMessageBoxRows::information), message,
                                            XLabelText::XgetLabel (XMessageBoxRows::ok));
}

// Offers both buttons but passes on neither choice; a caller that must know whether the user
// agreed needs XshowWarningMessage, which waits.
void XMessageBox::XshowWarningMessageAsync (const juce::String& message)
{
    XMessageBoxRows::showTwoButtonBox (XMessageBoxRequest::Kind::warning, juce::MessageBoxIconType::WarningIcon,
                                       XMessageBoxRows::warning, XMessageBoxRows::ok, XMessageBoxRows::cancel, message, true);
}

bool XMessageBox::XshowOkCancelMessage (const juce::String& message)
{
    return XMessageBoxRows::showBlockingBox (XMessageBoxRequest::Kind::okCancel, juce::MessageBoxIconType::QuestionIcon,
                                             XMessageBoxRows::pleaseSelect, XMessageBoxRows::ok, XMessageBoxRows::cancel, message);
}

bool XMessageBox::XshowYesCancelMessage (const juce::String& message)
{
    return XMessageBoxRows::showBlockingBox (XMessageBoxRequest::Kind::yesCancel, juce::MessageBoxIconType::QuestionIcon,
                                             XMessageBoxRows::pleaseSelect, XMessageBoxRows::yes, XMessageBoxRows::cancel, message);
}

// Waits for the user: true for OK, false for Cancel.
bool XMessageBox::XshowWarningMessage (const juce::String& message)
{
    return XMessageBoxRows::showBlockingBox (XMessageBoxRequest::Kind::warning, juce::MessageBoxIconType::WarningIcon,
                                             XMessageBoxRows::warning, XMessageBoxRows::ok, XMessageBoxRows::cancel, message);
}

bool XMessageBox::XshowYesNoMessage (const juce::String& message)
{
    return XMessageBoxRows::showBlockingBox (XMessageBoxRequest::Kind::yesNo, juce::MessageBoxIconType::QuestionIcon,
                                             XMessageBoxRows::pleaseSelect, XMessageBoxRows::yes, XMessageBoxRows::no, message);
}

// Returns 1 for yes, 2 for no and 0 for cancel.
int XMessageBox::XshowYesNoCancelMessage (const juce::String& message)
{
    using namespace XMessageBoxRows;
    return XshowThreeButtonQuestion (message, XLabelText::XgetLabel (yes), XLabelText::XgetLabel (no), XLabelText::XgetLabel (cancel));
}

int XMessageBox::XshowThreeButtonMessage (const juce::String& message, const juce::String& first, const juce::String& second,
                                          const juce::String& third)
{
    return XshowThreeButtonQuestion (message, first, second, third);
}

// The shared path of both three-button questions. The result is 1 for the first button, 2 for the
// second and 0 for the third, so the third text should be the one that means cancel.
int XshowThreeButtonQuestion (const juce::String& message, const juce::String& first, const juce::String& second, const juce::String& third)
{
    JUCE_ASSERT_MESSAGE_THREAD
    using namespace XMessageBoxRows;

    const auto title = XLabelText::XgetLabel (pleaseSelect);

    if (auto* responder = XMessageBox::XgetResponder())
    {
        juce::String reply;
        const auto answer = responder->XrespondToBox (questionRequest (XMessageBoxRequest::Kind::yesNoCancel, message, { first, second, third }), reply);
        // Anything but 1 or 2 becomes 0: a responder that counts the third button as 3 still gives
        // cancel.
        return answer == 1 || answer == 2 ? answer : 0;
    }

    return juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, first, second, third,
                                                  nullptr, nullptr);
}

// Returns the chosen entry counted from 1, or 0 for cancel, so a caller indexes its list with the
// result minus one. An empty list leaves just the cancel button.
int XMessageBox::XshowChoiceMessage (const juce::String& message, const juce::StringArray& choices)
{
    JUCE_ASSERT_MESSAGE_THREAD
    using namespace XMessageBoxRows;

    const auto title = XLabelText::XgetLabel (pleaseSelect);
    const auto cancelText = XLabelText::XgetLabel (cancel);

    if (auto* responder = XgetResponder())
    {
        // Cancel goes last in a copy, leaving the caller's list alone. With three choices the
        // responder sees four buttons; an answer of 1 to 3 is kept, while 4 or a negative number
        // becomes 0.
        auto buttons = choices;
        buttons.add (cancelText);
        juce::String reply;
        const auto answer = responder->XrespondToBox (questionRequest (XMessageBoxRequest::Kind::choice, message, buttons), reply);
        return juce::isPositiveAndNotGreaterThan (answer, choices.size()) ? answer : 0;
    }

    juce::AlertWindow window (title, message, juce::MessageBoxIconType::QuestionIcon, nullptr);

    // Button results start at 1 because 0 is kept for cancel.
    for (int i = 0; i < choices.size(); ++i)
        window.addButton (choices[i], i + 1);

    window.addButton (cancelText, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    const auto answer = window.runModalLoop();
    return juce::isPositiveAndNotGreaterThan (answer, choices.size()) ? answer : 0;
}

// The value goes in as the initial text and comes out as the entered one; on cancel it keeps what
// it had. An empty entry that is confirmed still returns true.
bool XMessageBox::XgetUserStringInput (const juce::String& title, const juce::String& message, juce::String& value, bool password)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* responder = XgetResponder())
    {
        XMessageBoxRequest request;
        request.kind = XMessageBoxRequest::Kind::textInput;
        request.title = title;
        request.message = message;
        request.initialText = value;
        request.password = password;
        request.buttons.add (XLabelText::XgetLabel (XMessageBoxRows::ok));
        request.buttons.add (XLabelText::XgetLabel (XMessageBoxRows::cancel));
        // Starts as the current value, so a responder that accepts without touching the reply
        // confirms the initial text.
        juce::String reply = value;

        if (responder->XrespondToBox (request, reply) == 0)
            return false;

        value = reply;
        return true;
    }

    juce::AlertWindow window (title, message, juce::MessageBoxIconType::QuestionIcon, nullptr);
    window.addTextEditor ("UserInput", value, {}, password);
    window.addButton (XLabelText::XgetLabel (XMessageBoxRows::ok), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton (XLabelText::XgetLabel (XMessageBoxRows::cancel), 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Return ends the loop with 1, Escape with 0, as given to the buttons above.
    if (window.runModalLoop() == 0)
        return false;

    // Found by the name it was added under; the two strings must stay the same. The text is copied
    // out before the window goes at the end of the method.
    auto* editor = window.getTextEditor ("UserInput");
    value = editor != nullptr ? editor->getText() : juce::String();
    return true;
}

// The shared path of opening and saving. The choice is gathered in a local file and copied to the
// result only at the end, so a cancel at the chooser or at the overwrite question leaves the
// caller's file unchanged.
bool XMessageBox::xbrowseForFile (bool forSaving, const juce::String& title, const juce::File& startFolder,
                                  const juce::String& pattern, bool warnAboutOverwriting, juce::File& result)
{
    JUCE_ASSERT_MESSAGE_THREAD

    juce::File chosen;

    if (auto* responder = XgetResponder())
    {
        XMessageBoxRequest request;
        request.kind = forSaving ? XMessageBoxRequest::Kind::saveFile : XMessageBoxRequest::Kind::openFile;
        request.title = title;
        request.startFolder = startFolder;
        request.pattern = pattern;
        request.warnAboutOverwriting = warnAboutOverwriting;
        juce::String reply;

        // An accepted request with an empty reply names no file and is treated as cancelled.
        if (responder->XrespondToBox (request, reply) == 0 || reply.isEmpty())
            return false;

        // juce::File expects an absolute path, so the responder must reply with one.
        chosen = juce::File (reply);
    }
    else
    {
        juce::FileChooser chooser (title, startFolder, pattern);

        if (! (forSaving ? chooser.browseForFileToSave (warnAboutOverwriting) : chooser.browseForFileToOpen()))
            return false;

        chosen = chooser.getResult();
    }

    // Runs for a responder's path as well as for a chosen one. The overwrite question inside it
    // goes through XshowYesNoMessage, so a responder may be asked a second time, with the yesNo
    // kind, during one save.
    if (forSaving && ! xgivePatternExtension (pattern, warnAboutOverwriting, chosen))
        return false;

    result = chosen;
    return true;
}

// Returns false only when the user refuses to overwrite; true means go on, whether or not the name
// was changed.
bool XMessageBox::xgivePatternExtension (const juce::String& pattern, bool warnAboutOverwriting, juce::File& file)
{
    // A name typed without the extension would be saved as it stands, and the chooser that
    // opens such files again (filtered by the same pattern) would not list it. Only a single
    // "*.ext" pattern names the extension to add.
    const auto extension = pattern.trim().fromFirstOccurrenceOf ("*", false, false);

    // With "*.abc" the extension is ".abc" and is usable. "*.*" leaves ".*" and "*.a;*.b" leaves
    // ".a;*.b", both ruled out by their characters, and "*." leaves a single dot, which is too
    // short. In these cases, or when the name has the extension already, the file stays as typed.
    if (! pattern.trim().startsWith ("*.") || extension.length() < 2 || extension.containsAnyOf ("*?;, ")
        || file.hasFileExtension (extension))
        return true;

    // The extension is appended, not exchanged: for "*.abc", "take1" becomes "take1.abc" and
    // "take1.old" becomes "take1.old.abc".
    const auto completed = file.getSiblingFile (file.getFileName() + extension);

    // The chooser asked about the name as typed; the completed name is another file.
    if (warnAboutOverwriting && completed.exists())
    {
        constexpr int filesExistRow = 208, replaceQuestionRow = 199;
        const auto question = XLiteral::XgetLiteral (filesExistRow) + "\"" + completed.getFileName() + "\"\n"
                            + XLiteral::XgetLiteral (replaceQuestionRow);

        // A refusal ends the whole save as a cancel; the chooser is not opened again.
        if (! XshowYesNoMessage (question))
            return false;
    }

    file = completed;
    return true;
}

// The overwrite flag has no use when opening, and the name is taken as chosen, with no extension
// added.
bool XMessageBox::XbrowseForFileToOpen (const juce::String& title, const juce::File& startFolder, const juce::String& pattern, juce::File& result)
{
    return xbrowseForFile (false, title, startFolder, pattern, false, result);
}

bool XMessageBox::XbrowseForFileToSave (const juce::String& title, const juce::File& startFolder, const juce::String& pattern,
                                        bool warnAboutOverwriting, juce::File& result)
{
    return xbrowseForFile (true, title, startFolder, pattern, warnAboutOverwriting, result);
}

// Keeps its own path because a folder needs neither the extension step nor the overwrite question.
// As with files, the result is written only when a non-empty path was chosen.
bool XMessageBox::XbrowseForDirectory (const juce::String& title, const juce::File& startFolder, juce::File& result)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* responder = XgetResponder())
    {
        XMessageBoxRequest request;
        request.kind = XMessageBoxRequest::Kind::chooseFolder;
        request.title = title;
        request.startFolder = startFolder;
        request.pattern = "*";
        juce::String reply;

        if (responder->XrespondToBox (request, reply) == 0 || reply.isEmpty())
            return false;

        result = juce::File (reply);
        return true;
    }

    juce::FileChooser chooser (title, startFolder, "*");

    if (! chooser.browseForDirectory() || chooser.getResult().getFullPathName().isEmpty())
        return false;

    result = chooser.getResult();
    return true;
}

juce::ListenerList<XModalDialogResultListener> XModalDialog::C_callbackListener;

// A null listener is ignored, and adding one twice has no further effect. The list holds plain
// pointers, so a listener must stay alive as long as it is on it.
void XModalDialog::XaddDialogResultListener (XModalDialogResultListener* listener)
{
    if (listener != nullptr)
        C_callbackListener.add (listener);
}

namespace
{
    /** The window of a modal dialog: closing it by its close button, or by Escape when allowed,
        ends the modal state with the dialog's cancel result rather than the framework's 0. */
    class XModalDialogWindow : public juce::DialogWindow
    {
    public:
        XModalDialogWindow (const juce::String& title, bool escapeCloses, int cancel)
            : juce::DialogWindow (title, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                  escapeCloses, false),
              escapeEnds (escapeCloses), cancelResult (cancel)
        {
        }

        // Only ends the modal state; the window is deleted by the modal manager, as
        // XdisplayModalDialog asks when it enters that state.
        void closeButtonPressed() override { exitModalState (cancelResult); }

        // Returns whether the key was used: false lets Escape go on to other handlers when the
        // dialog must not close by it.
        bool escapeKeyPressed() override
        {
            if (! escapeEnds)
                return false;

            exitModalState (cancelResult);
            return true;
        }

    private:
        const bool escapeEnds;
        const int cancelResult;
    };
}

// Returns while the dialog is still open. The result type is the caller's tag for the dialog: when
// above 0 it is sent to the listeners with the result, otherwise no one is told. The content stays
// the caller's and must outlive the window.
void XModalDialog::XdisplayModalDialog (juce::Component* content, const juce::String& title, bool resizable,
                                        bool escapeCloses, int resultType, int cancelResult)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* responder = XMessageBox::XgetResponder())
    {
        XMessageBoxRequest request;
        request.kind = XMessageBoxRequest::Kind::dialog;
        request.title = title;
        request.content = content;
        request.resultType = resultType;
        request.cancelResult = cancelResult;
        juce::String reply;
        const int result = responder->XrespondToBox (request, reply);

        // Results arrive after the call returns, as they do from a real window.
        if (resultType > 0)
            juce::MessageManager::callAsync ([result, resultType] { XdialogExitCallback (result, resultType); });

        return;
    }

    // The frame is chosen before the content goes in: fitting the window to a content under the
    // framework's own title bar and then switching to the native one handed the old bar's border
    // to the content, so a dialog kept and shown again grew by that border each time. The window
    // reaches the desktop once it is complete: made there at once, it was made a second time for
    // the native title bar.
    auto* window = new XModalDialogWindow (title, escapeCloses, cancelResult);
    window->setUsingNativeTitleBar (true);
    window->setResizable (resizable, false);
    // The window takes its size from the content, so the content must have its size by now;
    // centring comes after, since it uses the window's width and height.
    window->setContentNonOwned (content, true);
    window->centreAroundComponent (nullptr, window->getWidth(), window->getHeight());
    window->addToDesktop();
    // The last argument makes the window delete itself when dismissed, which is why it is never
    // deleted here.
    window->enterModalState (true, nullptr, true);

    // Attached after the modal state begins, because the manager looks for the window among its
    // modal components and would find none before.
    if (resultType > 0)
        juce::ModalComponentManager::getInstance()->attachCallback (window, juce::ModalCallbackFunction::create (XdialogExitCallback, resultType));

    // Comes last, since a component can take the keyboard focus only once it is showing.
    if (content != nullptr)
        content->grabKeyboardFocus();
}

// Reached from the modal manager and from the posted responder result alike. The arguments change
// places on the way: listeners get the type first, then the result, and use the type to tell whose
// dialog ended.
void XModalDialog::XdialogExitCallback (int result, int resultType)
{
    C_callbackListener.call ([resultType, result] (XModalDialogResultListener& l) { l.XmodalDialogResultCallback (resultType, result); });
}
