#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "support/TestBrowser.h"
#include "support/TestChild.h"

#include <cstdlib>

#include <unistd.h>

namespace
{
    /** An X server of the case's own, so that the case can take it away from the program
        without touching the display the other tests use. It picks its display number itself
        and writes it to a pipe. */
    class OwnDisplay
    {
    public:
        OwnDisplay()
        {
            int ends[2];

            if (::pipe (ends) != 0)
                return;

            server.start ({ "Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp" },
                          log.child ("xvfb.log"), { { 3, ends[1] } });
            ::close (ends[1]);

            char text[16] = {};
            const auto length = ::read (ends[0], text, sizeof (text) - 1);
            ::close (ends[0]);

            if (length > 0 && server.isRunning())
                name = ":" + juce::String (text).trim();
        }

        /** The server ends, as it does when a desktop session ends. */
        void takeAway() { server.stop(); }

        juce::String name;

    private:
        ScopedTestFolder log;
        TestBackgroundProcess server;
    };
}

// The desktop session ended (or a forwarded display went away) while the design window was
// open: the window system's library ended the process from inside the call that found the
// connection broken, and its exit ran the static destructors while the network and Dante
// services' threads and objects were still alive; the program crashed. It now says so and
// ends with the library's exit code. The case runs in a process of its own, started before
// anything in it opened the window system, on a display of its own.
TEST (DisplayLoss, TheProgramSaysSoAndEndsWithoutACrash)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (
        {
            TestChild::limitTime (120);
            OwnDisplay display;

            if (display.name.isEmpty())
            {
                TestChild::say ("no X server of the case's own could be started");
                std::_Exit (3);
            }

            ::setenv ("DISPLAY", display.name.toRawUTF8(), 1);

            // A loopback address other than 127.0.0.1 counts as a network interface, so the
            // start-up starts the network services and Dante as on a computer on a network.
            AppFixtures::StartedApplication started ("DISPLAY_STARTUP=\"FALSE\"", { juce::IPAddress ("127.0.0.2") });
            started.boxes.defaultAnswer = 1;
            started.start();

            if (! started.waitForStartup())
            {
                TestChild::say ("the design window did not open");
                std::_Exit (4);
            }

            display.takeAway();

            // The program's next exchange with the server finds the connection broken.
            pumpUntil ([] { return false; }, 20000);
            TestChild::say ("the program went on without its display");
            std::_Exit (5);
        },
        ::testing::ExitedWithCode (1), "lost the connection to its display");
}
