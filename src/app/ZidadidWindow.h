#pragma once

#include "gui/toolkit/XWindowFocusReturn.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Zudazev;

/** The main window: owns its command manager and the main controller, and turns a close
    into the controller's exit check followed, 50 ms later, by the quit request. */
class ZidadidWindow : public juce::DocumentWindow,
                      private juce::Timer
{
public:
    ZidadidWindow();
    ~ZidadidWindow() override;

    void closeButtonPressed() override;

    Zudazev* XgetController() const noexcept { return controller; }
    juce::ApplicationCommandManager& XgetCommandManager() noexcept { return commandManager; }
    bool XisExitApproved() const noexcept { return exitApproved; }

private:
    void timerCallback() override;

    juce::ApplicationCommandManager commandManager;

    // Made first and gone last: it follows the keys through every window of the program.
    XWindowFocusReturn focusReturn;
    Zudazev* controller = nullptr; // owned as the content component
    bool exitApproved = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZidadidWindow)
};
