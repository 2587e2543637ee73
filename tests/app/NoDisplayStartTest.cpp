#include <gtest/gtest.h>

#include "app/VarnelApplication.h"
#include "support/TestChild.h"

#include <cstdlib>

namespace
{
    /** Runs the program's own entry (application object, initialise, message loop, shut-down)
        in this process and ends it with the program's exit code. */
    [[noreturn]] void runProgramEntry()
    {
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new VarnelApplication(); };
        const char* arguments[] = { "zudazev", nullptr };
        std::_Exit (juce::JUCEApplicationBase::main (1, arguments));
    }
}

// Started where no display can be opened (a shell without a desktop, a display that went
// away), the program said nothing and crashed when it placed its start-up dialog. It now
// says so on the standard error and ends with exit code 1. Each case runs in a process of
// its own, started before anything in it opened the window system.
TEST (NoDisplayStart, SaysWhichDisplayFailedAndEndsWithAnErrorCode)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // No X server listens on display 4711 (its socket would be /tmp/.X11-unix/X4711); a name
    // carrying a line break is told on one line.
    struct Case { const char* display; const char* told; };
    const Case cases[] = {
        { ":4711", "cannot open the display \":4711\": it shows its windows on a graphical desktop" },
        { ":4711\nforged line", "the display \":4711\\\\nforged line\"" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EXIT (
            {
                TestChild::limitTime (60);
                ::setenv ("DISPLAY", c.display, 1);
                runProgramEntry();
            },
            ::testing::ExitedWithCode (1), c.told)
            << c.display;
    }
}
