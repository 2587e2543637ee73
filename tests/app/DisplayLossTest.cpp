#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "support/TestChild.h"

#include <cstdlib>

#include <unistd.h>

namespace
{
    /** An X server of the case's own, so that the case can take it away from the program
        without touching the display the other tests use. */
    class OwnDisplay
    {
    public:
        OwnDisplay()
        {
            // A display number no other server holds: its lock file and socket are absent.
            for (int number = 300 + (int) (::getpid() % 400); number < 1000 && name.isEmpty(); ++number)
            {
                const auto n = juce::String (number);

                if (juce::File ("/tmp/.X" + n + "-lock").exists() || juce::File ("/tmp/.X11-unix/X" + n).exists())
                    continue;

                if (! server.start (juce::StringArray { "Xvfb", ":" + n, "-screen", "0", "1280x800x24", "-nolisten", "tcp" }, 0))
                    return;

                const juce::File socket ("/tmp/.X11-unix/X" + n);

                for (int wait = 0; wait < 200 && ! socket.exists() && server.isRunning(); ++wait)
                    juce::Thread::sleep (25);

                if (socket.exists())
                    name = ":" + n;
                else
                    server.kill();
            }
        }

        /** The server ends at once, as it does when a desktop session ends. */
        void takeAway() { server.kill(); }

        juce::String name;

    private:
        juce::ChildProcess server;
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
