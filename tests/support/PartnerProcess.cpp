/*
 * Runs a second copy of the test executable and keeps the two in step through marker files in a
 * shared folder. The constructor hands the folder's path over in environment variables, which the
 * static functions read back inside the child. Each step is a pair of files, so a step number must
 * not be used twice in one meeting: its old files would answer at once.
 */
#include "support/PartnerProcess.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
    const char* const C_meetingVariable = "ZUDAZEV_PARTNER_MEETING";
    const char* const C_dataVariable = "ZUDAZEV_PARTNER_DATA";

    juce::File meetingFolder()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable (C_meetingVariable, {}));
    }

    bool waitForFile (const juce::File& file, int timeoutMs, const std::function<bool()>& stillWorth)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        while (! file.existsAsFile())
        {
            // The file is looked for once more on giving up, as it may have appeared since the
            // loop's own look, for instance when the partner wrote it and then ended.
            if (std::chrono::steady_clock::now() >= deadline || ! stillWorth())
                return file.existsAsFile();

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        return true;
    }
}

PartnerProcess::PartnerProcess (const juce::String& testName, const juce::File& home, const juce::File& applicationData)
    : outputFile (meeting.child ("output.txt"))
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const std::vector<std::string> arguments { "--gtest_also_run_disabled_tests", ("--gtest_filter=" + testName).toStdString() };

    // The child takes the environment as it is at its start.
    ::setenv (C_meetingVariable, meeting.get().getFullPathName().toRawUTF8(), 1);
    ::setenv (C_dataVariable, applicationData.getFullPathName().toRawUTF8(), 1);
    program = std::make_unique<ProgramProcess::Program> (self.getFullPathName().toRawUTF8(), home, arguments, outputFile);
    ::unsetenv (C_meetingVariable);
    ::unsetenv (C_dataVariable);
}

PartnerProcess::~PartnerProcess()
{
    // The process object goes first, while the meeting folder that holds its output file still
    // exists.
    program.reset();
}

bool PartnerProcess::step (int n, juce::String& why, int timeoutMs)
{
    meeting.child ("go-" + juce::String (n)).create();

    // A partner that ended (a zombie until it is waited for) takes no more steps.
    const bool taken = waitForFile (meeting.child ("done-" + juce::String (n)), timeoutMs, [this]
    {
        // The state letter follows the program name, which stands in brackets and may hold
        // brackets itself. Cutting at the last one turns "412 (a) b) Z 1" into "Z 1".
        const auto stat = juce::File ("/proc/" + juce::String (program->pid) + "/stat").loadFileAsString();
        return program->pid != 0 && stat.isNotEmpty() && ! stat.fromLastOccurrenceOf (")", false, false).trim().startsWithChar ('Z');
    });

    if (! taken)
        why = "the partner did not take step " + juce::String (n) + ":\n" + output();

    return taken;
}

bool PartnerProcess::finish (juce::String& why, int timeoutMs)
{
    // On a timeout the child is left running, so finish() may be called again.
    if (! program->waitForEnd (std::chrono::milliseconds (timeoutMs)))
    {
        why = "the partner did not end:\n" + output();
        return false;
    }

    // The exit status alone is not enough: a filter that matches no test also ends with status 0,
    // so the output must report one passed test as well.
    const auto status = program->endStatus();
    const bool passed = WIFEXITED (status) && WEXITSTATUS (status) == 0 && output().contains ("[  PASSED  ] 1 test");

    if (! passed)
        why = "the partner failed:\n" + output();

    return passed;
}

//==============================================================================
bool PartnerProcess::XisPartner()
{
    return meetingFolder().isDirectory();
}

juce::File PartnerProcess::applicationData()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable (C_dataVariable, {}));
}

bool PartnerProcess::awaitStep (int n, int timeoutMs)
{
    // The partner does not watch the test process, so a test that is gone is noticed by the
    // deadline alone.
    return waitForFile (meetingFolder().getChildFile ("go-" + juce::String (n)), timeoutMs, [] { return true; });
}

void PartnerProcess::stepDone (int n)
{
    meetingFolder().getChildFile ("done-" + juce::String (n)).create();
}
