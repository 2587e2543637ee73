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

VarnelApplication::VarnelApplication() = default;

// Defined here, where the window's class is complete.
VarnelApplication::~VarnelApplication() = default;

const juce::String VarnelApplication::getApplicationName()    { return XAppConstants::C_applicationName; }
const juce::String VarnelApplication::getApplicationVersion() { return XAppConstants::C_applicationVersion; }
bool VarnelApplication::moreThanOneInstanceAllowed()          { return true; }

void VarnelApplication::initialise (const juce::String&)
{
    // The first texts need the text tables loaded and the system's fonts scanned: both run
    // beside the window's making.
    textTables = std::make_unique<XTextTables::XBackgroundLoad>();
    fontScan = std::make_unique<XOutlineTypeface::XBackgroundScan>();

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
