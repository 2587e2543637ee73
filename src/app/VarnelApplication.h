#pragma once

#include "gui/toolkit/XOutlineTypeface.h"
#include "services/XTextTables.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZidadidWindow;

/** The one application object: builds the main window, hands it project files the system
    passes to the running program, and routes every quit request through the exit check. */
class VarnelApplication : public juce::JUCEApplication
{
public:
    VarnelApplication();
    ~VarnelApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** Whether a text handed over by the system names a project file to open: it must
        contain ".pjxml", name an existing entry, and that entry must not be a folder. */
    static bool XisAcceptableProjectPath (const juce::String& candidate);

    ZidadidWindow* XgetMainWindow() const noexcept { return mainWindow.get(); }

private:
    /** Whether the window system has a screen to show windows on (false when no display
        could be opened). */
    static bool XhasDisplay();

    /** When the connection to the display breaks (the desktop session ended, a forwarded
        display went away), the window system's library ends the process from inside whatever
        call found it broken; its exit ran the static destructors while the services' threads
        and objects were still alive, and the program crashed. The program now says so on the
        standard error and in the log and ends with the library's exit code, skipping them. */
    static void XendOnDisplayLoss();

    /** Says on the standard error and in the log that no display could be opened, and which. */
    static void XreportNoDisplay();

    static juce::File xresolveCandidate (const juce::String& candidate);

    std::unique_ptr<XTextTables::XBackgroundLoad> textTables;
    std::unique_ptr<XOutlineTypeface::XBackgroundScan> fontScan;
    std::unique_ptr<ZidadidWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnelApplication)
};
