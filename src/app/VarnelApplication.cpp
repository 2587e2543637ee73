#include "app/VarnelApplication.h"

#include "app/AppConstants.h"
#include "app/ZidadidWindow.h"
#include "app/Zudazev.h"
#include "gui/editors/XEditorRegistration.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/schematic/XSchematicViewRegistration.h"
#include "gui/widgets/XWidgetViewRegistration.h"
#include "gui/views/XDeviceViewRegistration.h"
#include "gui/toolkit/XLookAndFeels.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

namespace
{
    /** The window system library's handler of a broken connection (its display argument is
        passed as an untyped pointer: the program does not include the library's headers). */
    using DisplayLossHandler = int (*) (void*);

    /** A line for the person who started the program, where no window can show it: on the
        standard error, and in the log. */
    void tellWithoutWindow (const juce::String& text)
    {
        XLogger::Xlog (XLOG_ERROR, "VarnelApplication: " + text);
        std::fprintf (stderr, "%s\n", text.toRawUTF8());
        std::fflush (stderr);
    }

    /** Every link to a unit is a thread of its own, and a link that returns after a cut brings
        every unit's links back at once: the C library gives each thread that allocates while
        others do a pool of its own (up to eight per core), and keeps what a pool once held, so
        that each cut left megabytes more resident. Two pools hold what the program needs; the
        bound is the program's own, not left to the environment it is started in. */
    void boundAllocatorPools()
    {
       #if defined(__GLIBC__)
        if (mallopt (M_ARENA_MAX, 2) != 1)
            XLogger::Xlog (XLOG_WARNING, "VarnelApplication: the allocator's pools could not be bounded");
       #endif
    }

    int endOnDisplayLoss (void*)
    {
        tellWithoutWindow (juce::String (XAppConstants::C_applicationName)
                           + " lost the connection to its display (the desktop session ended or the display went away) and ends.");

        // As the library would end the process, with the same code, but without the static
        // destructors: they ran while the services' threads and objects were still alive.
        std::_Exit (1);
    }
}

VarnelApplication::VarnelApplication() = default;

// Defined here, where the window's class is complete.
VarnelApplication::~VarnelApplication() = default;

const juce::String VarnelApplication::getApplicationName()    { return XAppConstants::C_applicationName; }
const juce::String VarnelApplication::getApplicationVersion() { return XAppConstants::C_applicationVersion; }
bool VarnelApplication::moreThanOneInstanceAllowed()          { return true; }

void VarnelApplication::initialise (const juce::String&)
{
    // Before the first threads of the program's own.
    boundAllocatorPools();

    // The first texts need the text tables loaded and the system's fonts scanned: both run
    // beside the window's making.
    textTables = std::make_unique<XTextTables::XBackgroundLoad>();
    fontScan = std::make_unique<XOutlineTypeface::XBackgroundScan>();

    // Every path of the program goes through its windows: without a display there is nothing
    // to show, and the start-up dialog would be placed on a screen that does not exist.
    if (! XhasDisplay())
    {
        XreportNoDisplay();
        setApplicationReturnValue (1);
        quit();
        return;
    }

    XendOnDisplayLoss();

    // The settings' start-up builds the look-and-feels through the GUI's step.
    XLookAndFeels::XinstallStartUpStep();

    // The object model cannot name the views; the GUI registers them with the factory.
    XregisterSchematicViews();
    XregisterWidgetViews();
    XregisterDeviceViews();
    XregisterEditors();

    // The new window is built before the old one (if any) goes.
    mainWindow = std::make_unique<ZidadidWindow>();

    // Other platforms hand a project file that launched the program to anotherInstanceStarted
    // right after the start; here it arrives as the command line, so it takes the same road.
    const auto arguments = getCommandLineParameterArray();

    if (! arguments.isEmpty())
        anotherInstanceStarted (arguments.joinIntoString (" "));
}

bool VarnelApplication::XhasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void VarnelApplication::XendOnDisplayLoss()
{
    // The library is the one the framework's window system loaded; it is only looked up here.
    auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);

    if (library == nullptr)
        return;

    using SetHandler = DisplayLossHandler (*) (DisplayLossHandler);

    if (auto* setHandler = reinterpret_cast<SetHandler> (dlsym (library, "XSetIOErrorHandler")))
        setHandler (endOnDisplayLoss);

    dlclose (library);
}

void VarnelApplication::XreportNoDisplay()
{
    const auto* variable = std::getenv ("DISPLAY");
    // Without DISPLAY the window system tries the first display of this machine.
    const auto display = variable != nullptr && *variable != 0
                           ? "the display \"" + XLogger::XoutsideText (XUtility::XdecodeUTF8 (variable, std::strlen (variable))) + "\""
                           : juce::String ("the display \":0.0\" (DISPLAY is not set)");
    const auto text = juce::String (XAppConstants::C_applicationName) + " cannot open " + display
                    + ": it shows its windows on a graphical desktop. Start it from one, or set DISPLAY to a display it may use.";

    tellWithoutWindow (text);
}

void VarnelApplication::shutdown()
{
    // A drag image that still fades out after a drop (a window of its own for a few frames)
    // goes now, while the windowing system it belongs to is still there: left to the desktop's
    // own end it was destroyed after that system was gone.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);

    mainWindow.reset();
    fontScan.reset();
    textTables.reset();

    // The side panels are made by the first editor that needs them.
    XComponentSelectionPanel::XdeleteInstance();
    XObjectPropertyPanel::XdeleteInstance();
}

juce::File VarnelApplication::xresolveCandidate (const juce::String& candidate)
{
    // A relative path (from a shell) names an entry below the current folder.
    return juce::File::getCurrentWorkingDirectory().getChildFile (candidate);
}

bool VarnelApplication::XisAcceptableProjectPath (const juce::String& candidate)
{
    if (candidate.isEmpty() || ! candidate.contains (".pjxml"))
        return false;

    const auto file = xresolveCandidate (candidate);
    return file.exists() && ! file.isDirectory();
}

void VarnelApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    if (mainWindow == nullptr)
        return;

    if (! XisAcceptableProjectPath (commandLine))
        return;

    if (auto* controller = mainWindow->XgetController())
        controller->pendingProjectPath = xresolveCandidate (commandLine).getFullPathName();
}

void VarnelApplication::systemRequestedQuit()
{
    if (mainWindow != nullptr && mainWindow->XisExitApproved())
    {
        juce::MessageManager::getInstance()->stopDispatchLoop();
        return;
    }

    if (mainWindow != nullptr)
        mainWindow->closeButtonPressed();
    else
        quit();
}
