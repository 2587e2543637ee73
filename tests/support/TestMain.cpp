#include <gtest/gtest.h>

#include "dialogs/XBaseDialog.h"
#include "gui/editors/XEditorRegistration.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/schematic/XSchematicViewRegistration.h"
#include "gui/widgets/XWidgetViewRegistration.h"
#include "gui/views/XDeviceViewRegistration.h"
#include "gui/widgets/XGUIDrawingWebBrowser.h"
#include "support/TestMessageBoxes.h"
#include "support/TestProcess.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <dlfcn.h>

#if JUCE_LINUX && JUCE_WEB_BROWSER
namespace juce
{
    // The framework's entry of an embedded web browser's child process.
    extern int juce_gtkWebkitMain (int argc, const char* argv[]);
}
#endif

namespace
{
    juce::JUCEApplicationBase* createNoApplication() { return nullptr; }

    /** Dialogs are singletons that keep what they held; each test starts without any, so that
        no test sees the state (or the pointers into the objects) of the one before. */
    struct DialogCleaner : ::testing::EmptyTestEventListener
    {
        void OnTestEnd (const ::testing::TestInfo&) override { XBaseDialog::XdeleteAllDialogs(); }
    };

    // The framework opens the X libraries at run time and closes them at shut-down, after
    // which the leak checker can no longer name the code behind their one-off allocations.
    // Keeping them loaded lets its suppression list recognise them.
    void pinWindowSystemLibraries()
    {
        for (auto* name : { "libX11.so.6", "libXext.so.6", "libXrandr.so.2", "libXinerama.so.1", "libXcursor.so.1", "libXrender.so.1" })
            dlopen (name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
}

// Every test runs on the message thread of a live MessageManager, as the program's code does.
int main (int argc, char** argv)
{
   #if JUCE_LINUX && JUCE_WEB_BROWSER
    // An embedded web browser shows its page from a child: the framework starts this program
    // again with this first argument, and that run must be the browser, not a second test run.
    // It ends without the exit handlers: the leak checker has nothing of the tests to check
    // there, and the browser libraries' one-off allocations would only be reported.
    if (XWebPageProcess::XstartAsPageProcess (argc, argv))
        std::_Exit (juce::juce_gtkWebkitMain (argc, const_cast<const char**> (argv)));
   #endif

    if (TestProcess::answerListRequest (argc, argv))
        return 0;

    ::testing::InitGoogleTest (&argc, argv);
    pinWindowSystemLibraries();

    // A test given a display of its own by the runner (the slow-link window tests) opens its
    // windows there, before the window system first reads DISPLAY.
    if (std::getenv ("ZUDAZEV_USE_LINK_DISPLAY") != nullptr)
        if (const char* linkDisplay = std::getenv ("ZUDAZEV_LINK_DISPLAY"); linkDisplay != nullptr && *linkDisplay != 0)
            setenv ("DISPLAY", linkDisplay, 1);

    // Marks the process as a standalone program before the window system starts, so the
    // framework installs its X error handlers instead of Xlib's, which end the process on
    // the first harmless error.
    juce::JUCEApplicationBase::createInstance = &createNoApplication;

    // The views and editors register themselves as the program does at start.
    XregisterSchematicViews();
    XregisterWidgetViews();
    XregisterDeviceViews();
    XregisterEditors();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;

        // No test may wait for a person: boxes that a test does not answer itself are cancelled.
        TestMessageBoxes unansweredBoxes;
        ::testing::UnitTest::GetInstance()->listeners().Append (new DialogCleaner());
        result = RUN_ALL_TESTS();

        // The embedded browser's libraries, once opened by the framework, are closed at its
        // shut-down like the X libraries: kept for the leak checker's suppression list too.
        for (auto* name : { "libgtk-3.so", "libwebkit2gtk-4.0.so" })
            dlopen (name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);

        // The dialogs a test built go before the framework does, as at the program's end.
        XBaseDialog::XdeleteAllDialogs();
        // The side panels that an editor made on first use go before the framework does.
        XComponentSelectionPanel::XdeleteInstance();
        XObjectPropertyPanel::XdeleteInstance();
    }
    return result;
}
