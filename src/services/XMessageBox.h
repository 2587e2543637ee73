#pragma once

#include <juce_core/juce_core.h>

// The seam between the program and its user: declared here for every layer to call, implemented
// by the GUI toolkit (gui/toolkit/XMessageBox.cpp), answered by a responder in tests.
namespace juce { class Component; }

/** What a message box, file chooser or dialog asks of the user. */
struct XMessageBoxRequest
{
    enum class Kind { info, okCancel, yesCancel, warning, yesNo, textInput, openFile, saveFile, chooseFolder, dialog, yesNoCancel, choice };

    Kind kind = Kind::info;
    juce::String title;
    juce::String message;
    juce::StringArray buttons;
    juce::String initialText;          // text input: the text shown first
    bool password = false;             // text input: shown as bullets
    juce::File startFolder;            // file choosers
    juce::String pattern;              // file choosers, e.g. "*.dspxml"
    bool warnAboutOverwriting = false; // save chooser
    juce::Component* content = nullptr; // dialogs
    int resultType = 0;                // dialogs
    int cancelResult = 0;              // dialogs: the result of a window closed by its button or Escape
};

/** Answers the boxes in place of the user (tests, scripted runs). Installed with
    XMessageBox::XsetResponder; while one is installed no window opens. */
class XMessageBoxResponder
{
public:
    virtual ~XMessageBoxResponder() = default;

    /** Returns 1 for the first button (Ok, Yes, confirm) and 0 for the second (Cancel, No);
        for dialogs the dialog's result. Text input and file choosers put the typed text or the
        chosen path into reply. */
    virtual int XrespondToBox (const XMessageBoxRequest& request, juce::String& reply) = 0;
};

/** The one way the program talks to the user outside its windows: message boxes, text input
    and file choosers, with titles and captions in the current language. Message thread only
    (asserted), with or without a responder: other threads post to it. */
class XMessageBox
{
public:
    /** Information box; returns at once. */
    static void XshowInfoMessage (const juce::String& message);

    /** Warning box ("Warning Detected.", Ok and Cancel) that returns at once; the answer is
        not used. */
    static void XshowWarningMessageAsync (const juce::String& message);

    /** Blocking boxes; true for the first button. */
    static bool XshowOkCancelMessage (const juce::String& message);
    static bool XshowYesCancelMessage (const juce::String& message);
    static bool XshowWarningMessage (const juce::String& message);
    static bool XshowYesNoMessage (const juce::String& message);

    /** The save question ("Please Select", Yes, No, Cancel): 1 Yes, 2 No, 0 Cancel. A responder
        answers with the same numbers. */
    static int XshowYesNoCancelMessage (const juce::String& message);

    /** A question ("Please Select") with three buttons of the given texts: 1 for the first, 2
        for the second, 0 for the third (the cancel) or a closed box. */
    static int XshowThreeButtonMessage (const juce::String& message, const juce::String& first, const juce::String& second,
                                        const juce::String& third);

    /** A question ("Please Select") with one button for each choice and Cancel: 1 for the
        first choice, 2 for the second and so on, 0 for Cancel or a closed box. A responder
        answers with the same numbers (the request's buttons: the choices, then Cancel). */
    static int XshowChoiceMessage (const juce::String& message, const juce::StringArray& choices);

    /** Asks for one line of text; on Ok the value receives it and the result is true. */
    static bool XgetUserStringInput (const juce::String& title, const juce::String& message, juce::String& value, bool password);

    /** Lets the user pick one existing file; false when cancelled. */
    static bool XbrowseForFileToOpen (const juce::String& title, const juce::File& startFolder, const juce::String& pattern, juce::File& result);

    /** Lets the user pick a file to save to; false when cancelled. A name chosen without the
        extension of a single "*.ext" pattern gets it, after asking before it replaces a file of
        the completed name when overwriting is to be warned about. */
    static bool XbrowseForFileToSave (const juce::String& title, const juce::File& startFolder, const juce::String& pattern,
                                      bool warnAboutOverwriting, juce::File& result);

    /** Lets the user pick a folder; false when cancelled. */
    static bool XbrowseForDirectory (const juce::String& title, const juce::File& startFolder, juce::File& result);

    /** Installs a responder (null removes it); returns the one it replaces. */
    static XMessageBoxResponder* XsetResponder (XMessageBoxResponder* responder);
    static XMessageBoxResponder* XgetResponder();

private:
    static bool xbrowseForFile (bool forSaving, const juce::String& title, const juce::File& startFolder,
                                const juce::String& pattern, bool warnAboutOverwriting, juce::File& result);
    static bool xgivePatternExtension (const juce::String& pattern, bool warnAboutOverwriting, juce::File& file);
};

/** Receives the result of a dialog shown through XModalDialog. */
class XModalDialogResultListener
{
public:
    virtual ~XModalDialogResultListener() = default;
    virtual void XmodalDialogResultCallback (int resultType, int result) = 0;
};

/** Shows dialog components in modal windows and hands their results to the listeners. */
class XModalDialog
{
public:
    static juce::ListenerList<XModalDialogResultListener> C_callbackListener;

    /** Registers a listener once; null is ignored. */
    static void XaddDialogResultListener (XModalDialogResultListener* listener);

    /** Shows the content (not owned) in a modal window and returns at once. With a result type
        above 0 the listeners hear the result when the window closes. A window closed by its
        close button, or by Escape when that closes it, ends with the cancel result. Message
        thread only. */
    static void XdisplayModalDialog (juce::Component* content, const juce::String& title, bool resizable,
                                     bool escapeCloses, int resultType, int cancelResult = 0);

    /** Tells every listener, last registered first. */
    static void XdialogExitCallback (int result, int resultType);
};
