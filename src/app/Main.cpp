#include "app/VarnelApplication.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

// The framework's standard start (create the application object, initialise, run the message
// loop, shut down), written out for one addition before it.
JUCE_CREATE_APPLICATION_DEFINE (VarnelApplication)

int main (int argc, char* argv[])
{
    // Run as an embedded web browser's page process, this program may be sent SIGTERM when slow
    // to quit, and the framework then waits until it has *exited*: ended by the signal, it would
    // keep the framework waiting for good. So the signal ends it with an exit.
    // A closed browser's page process is stopped until its browser goes: it goes with this
    // program too, when the program ends without ending it.
    if (argc >= 2 && std::strcmp (argv[1], "--juce-gtkwebkitfork-child") == 0)
    {
        std::signal (SIGTERM, [] (int) { std::_Exit (0); });
        prctl (PR_SET_PDEATHSIG, SIGKILL);

        if (getppid() == 1) // the program ended before that was set
            std::_Exit (0);
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
