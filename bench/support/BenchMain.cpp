#include "support/BenchFreshProcess.h"
#include "support/BenchReport.h"
#include "support/TestFolders.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "net/XNetworkTimerManager.h"
#include "services/XMessageBox.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"

#include <cstdio>

#include <malloc.h>

namespace
{
    juce::JUCEApplicationBase* createNoApplication() { return nullptr; }

    /** A benchmark must never wait for a person: every box is cancelled and reported. */
    class CancelEveryBox : public XMessageBoxResponder
    {
    public:
        int XrespondToBox (const XMessageBoxRequest& request, juce::String&) override
        {
            std::fprintf (stderr, "bench: a message box was cancelled: %s\n", request.message.toRawUTF8());
            return 0;
        }
    };
}

// The cases run on the message thread of a live MessageManager, as the program's code does,
// with the settings and the log in a scratch folder.
int main (int argc, char** argv)
{
    // What a case frees stays in the process. Otherwise the allocator hands the top of the heap
    // back to the system after a large free and the next iteration has every page mapped and
    // cleared again, or not, depending on what ran before: a floor that frees a whole parsed
    // tree between iterations measured 50 ms in one run and 76 ms in the next.
    mallopt (M_TRIM_THRESHOLD, 1 << 30);

    juce::JUCEApplicationBase::createInstance = &createNoApplication;
    juce::ScopedJuceInitialiser_GUI juce;

    ScopedTestFolder appData;
    XSystemSetting::XsingletonInitialization();
    XSystemSetting::C_Singleton.appDataFolder = appData.get().getFullPathName();
    XSystemSetting::C_Singleton.logToFile = true;
    XLogger::C_CurrentLogLevel = XLOG_ERROR;

    CancelEveryBox boxes;
    XMessageBox::XsetResponder (&boxes);

    // A process started for one timed piece of work runs that work instead of the cases.
    const int result = BenchFreshProcess::runIfAsked (argc, argv) ? 0 : BenchReport::runAll (argc, argv);

    // The network timer and clean-up threads the cases started and the definitions they loaded go
    // before the framework's leak check, as at the program's end.
    XNetworkTimerManager::XshutdownInstance();
    XNetworkThreadCleanupManager::XshutdownInstance();
    XDefinitionLibraryManager::XcleanupLibraries();
    XMessageBox::XsetResponder (nullptr);
    XSystemSetting::C_Singleton.logToFile = false;
    return result;
}
