#include "app/VarnelApplication.h"
#include "gui/widgets/XGUIDrawingWebBrowser.h"

// The framework's standard start (create the application object, initialise, run the message
// loop, shut down), written out for one addition before it.
JUCE_CREATE_APPLICATION_DEFINE (VarnelApplication)

int main (int argc, char* argv[])
{
    // Run as an embedded web browser's page process, the program readies itself for that first;
    // the framework's start then runs the page.
    XWebPageProcess::XstartAsPageProcess (argc, argv);

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
