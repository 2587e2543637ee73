#pragma once

#include "support/ProgramProcess.h"
#include "support/TestFolders.h"

#include <juce_core/juce_core.h>

#include <memory>

/** A second instance beside the test: the test program started again on the same home folder
    (and the same application data folder), running one disabled test of its own, its part, a
    step at a time as the test lets it. The two meet in a folder of the test's: the test writes
    "go-<n>" to let the partner take its step n, the partner writes "done-<n>" once it has.

    The partner's test, named DISABLED_..., runs only when started so; inside it,
    PartnerProcess::XisPartner() tells that it is the partner, awaitStep (n) waits for the go and
    stepDone (n) says it took the step. A partner that fails ends with a failing status and its
    output is in the test's failure message. */
class PartnerProcess
{
public:
    /** Starts the test program on the folders with the one test (Suite.DISABLED_Name). */
    PartnerProcess (const juce::String& testName, const juce::File& home, const juce::File& applicationData);
    ~PartnerProcess();

    /** Lets the partner take step n and waits until it took it; false (the partner's output in
        why) at the deadline or when the partner ended. */
    bool step (int n, juce::String& why, int timeoutMs = 60000);

    /** Waits for the partner to end; true when its test passed (else its output in why). */
    bool finish (juce::String& why, int timeoutMs = 60000);

    /** The partner's output so far. */
    juce::String output() const { return outputFile.loadFileAsString(); }

    pid_t processID() const noexcept { return program != nullptr ? program->pid : 0; }

    //==============================================================================
    /** In the partner: whether this process is one. */
    static bool XisPartner();

    /** In the partner: the application data folder it shares with the test. */
    static juce::File applicationData();

    /** In the partner: waits for the test's go of step n (fails the partner at the deadline). */
    static bool awaitStep (int n, int timeoutMs = 60000);

    /** In the partner: tells the test that step n is taken. */
    static void stepDone (int n);

private:
    ScopedTestFolder meeting;
    juce::File outputFile;
    std::unique_ptr<ProgramProcess::Program> program;
};
