#pragma once

#include <juce_core/juce_core.h>

/** How the tests of a program share processes. The runner starts one process per test suite
    (all of the suite's tests, one after another) unless the suite is declared here to need a
    fresh process for each of its tests: a test that stops the message loop for good, deletes a
    singleton that cannot come back, starts the program's own child process, or otherwise leaves
    the process unfit for the next test.

    In the test file, at namespace scope:

        ZUDAZEV_TEST_OWN_PROCESS (MainWindowGui);

    Every test of that suite then runs in a process of its own, with the ctest label
    "own-process". */
namespace TestProcess
{
    /** Records that each test of the suite needs a process of its own; returns true. */
    bool declareOwnProcess (const char* suiteName);

    /** The suites declared so far, sorted. */
    juce::StringArray ownProcessSuites();

    /** Handles the runner's question for the list of own-process suites: when the arguments
        ask for it, prints one suite per line and returns true (the program then exits). */
    bool answerListRequest (int argc, char** argv);
}

#define ZUDAZEV_TEST_OWN_PROCESS(suite) \
    [[maybe_unused]] static const bool zudazevTestOwnProcess_##suite = TestProcess::declareOwnProcess (#suite)
