/*
 * Gathers suite names from static initialisers into one list and prints it when the runner's flag
 * is among the arguments, so the answer is complete only once main has begun.
 */
#include "support/TestProcess.h"

#include <cstdio>
#include <cstring>

namespace TestProcessDetail
{
    // Filled by static initialisers of the test files, so it is built on first use.
    juce::StringArray& suites()
    {
        static juce::StringArray list;
        return list;
    }

    const char* const C_listFlag = "--zudazev_list_own_process_suites";
}

bool TestProcess::declareOwnProcess (const char* suiteName)
{
    // A suite declared twice is still listed once.
    TestProcessDetail::suites().addIfNotAlreadyThere (suiteName);
    return true;
}

juce::StringArray TestProcess::ownProcessSuites()
{
    auto list = TestProcessDetail::suites();
    // Sorts a copy, case-sensitively; the shared list keeps its order.
    list.sort (false);
    return list;
}

bool TestProcess::answerListRequest (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], TestProcessDetail::C_listFlag) == 0)
        {
            for (auto& suite : ownProcessSuites())
                std::printf ("%s\n", suite.toRawUTF8());

            std::fflush (stdout);
            return true;
        }
    }

    return false;
}
