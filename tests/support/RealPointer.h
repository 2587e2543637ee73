#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/XServerConnection.h"

#include <functional>

/** The window system's own pointer, moved and pressed through the server's input-test extension
    on a connection of its own: the program hears it as it hears a hand, with the pointer grab a
    press makes, and its own questions about the pointer (where it is, which buttons are held) get
    the answers its events told. A drag needs that: while it runs the framework asks the server
    whether the button is still held, and an event made up inside the program (a button the
    server never saw pressed) was then taken back as a release half-way.
    Each step returns once the program has handled it (false when it never did in time). */
class RealPointer : private juce::MouseListener
{
public:
    RealPointer();
    ~RealPointer() override;

    /** How drag() fails when the pressed component never started a drag. */
    static constexpr const char* neverStarted = "the drag never started";

    /** How drag() fails when the program never heard the press (what lay under the pointer
        follows in the text). */
    static constexpr const char* pressNotHeard = "the press was not heard";

    /** How drag() fails when the target never heard the drag where it was to be dropped; the
        item was taken back to where it was picked up before the button was let go (what lay
        under the drop point follows in the text). */
    static constexpr const char* neverHeardAtDrop = "the target never heard the drag at the drop point";

    /** Whether the server offers the extension (every step fails without it). */
    bool isAvailable() const { return display != nullptr; }

    /** Moves the pointer to a point of the screen and waits until the program has had the
        move (a drag, with the button held). */
    bool moveTo (juce::Point<int> onScreen, int timeoutMs = 10000);

    /** Presses or releases the left button where the pointer is and waits until the program
        has had the press or the release. */
    bool press (int timeoutMs = 10000) { return button (true, timeoutMs); }
    bool release (int timeoutMs = 10000) { return button (false, timeoutMs); }

    /** A quick click where the pointer is: press and release reach the program together, as
        they do under a hand, so that it handles both before anything either of them posted.
        Waits until the program has had the release. */
    bool click (int timeoutMs = 10000);

    /** Drags with the left button from a point of the screen to another as a hand does, going
        on at each step only once the program shows it: the press heard, the drag running
        (dragRunning, asked after the third of twelve moves), the target hearing the drag at the
        drop point (heardAtDrop: the pointer goes a pixel to and fro there until it holds; to()
        is asked again each time, as the target may move on the screen, and the pointer comes to
        rest over a few moves only where to() still is); then the release.
        Returns the step that failed (the button let go), or nothing. */
    juce::String drag (juce::Point<int> from, const std::function<juce::Point<int>()>& to,
                       const std::function<bool()>& dragRunning, const std::function<bool()>& heardAtDrop);

private:
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }

    bool button (bool down, int timeoutMs);
    juce::String whatIsUnder (juce::Point<int> onScreen) const;
    bool waitFor (const std::function<bool()>& handled, int timeoutMs);
    void wakeWindows();

    XServerConnection display { XServerConnection::Needs::inputTest };
    unsigned long wakeAtom = 0;
    bool held = false;
    juce::Point<int> lastHeard { -1, -1 };
    int downs = 0, ups = 0;
};
