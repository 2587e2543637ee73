#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Hands the keys back when a window of the program that took the window system's focus goes
    away (a menu, a dialog, a message box): the window that held the keys before it takes the
    window system's focus again, and with it the component that held them there. Without a
    window manager nothing else does: the window system then gives its focus to no window, the
    program's own restoring (a menu's, a modal loop's) finds no component holding the keys, and
    typed keys went nowhere until the canvas was clicked again. Nothing is taken back from
    another program the user turned to, nor from a window of the program that holds the focus.
    Message thread only; one lives beside the main window. */
class XWindowFocusReturn : private juce::FocusChangeListener,
                           private juce::ComponentListener,
                           private juce::MouseListener,
                           private juce::AsyncUpdater
{
public:
    XWindowFocusReturn();
    ~XWindowFocusReturn() override;

    XWindowFocusReturn (const XWindowFocusReturn&) = delete;
    XWindowFocusReturn& operator= (const XWindowFocusReturn&) = delete;

    /** Follows a window of the program that may take the window system's focus without ever
        holding the keys (a menu's): its going right after a press in it is a going like a
        dialog's. */
    static void XwatchWindow (juce::Component& window);

private:
    void globalFocusChanged (juce::Component* focused) override;
    void componentBeingDeleted (juce::Component& window) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void handleAsyncUpdate() override;

    void xwatch (juce::Component& window);

    /** Takes out the windows that went. */
    void xforgetClosedWindows();

    /** Whether a window of the program holds the window system's focus. */
    static bool xanyWindowFocused();

    /** Gives the window system's focus back to the latest window that held the keys, or to the
        modal window above it. */
    void xreturnFocus();

    /** The program's windows that held the keys, the latest last. */
    std::vector<juce::Component::SafePointer<juce::Component>> holders;
    std::vector<juce::Component::SafePointer<juce::Component>> watched;
    bool windowWent = false;

    /** The window the last press of the pointer landed in, and when (milliseconds counter). */
    const juce::Component* pressedWindow = nullptr;
    juce::int64 pressedAt = 0;

    /** A window going this soon after a press in it went by that press (a menu's item, a
        dialog's button): the focus the press gave it is the program's to hand back. */
    static constexpr juce::int64 C_pressToCloseMs = 3000;

    static XWindowFocusReturn* C_instance;
};
