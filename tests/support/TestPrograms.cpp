#include "support/TestPrograms.h"

juce::String runProgram (const juce::StringArray& arguments, int& exitCode)
{
    juce::ChildProcess process;
    exitCode = -1;

    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    exitCode = (int) process.getExitCode();
    return output;
}

bool xmllintAccepts (const juce::File& file)
{
    int exitCode = -1;
    runProgram ({ "xmllint", "--noout", file.getFullPathName() }, exitCode);
    return exitCode == 0;
}

juce::String xmllintXPath (const juce::File& file, const juce::String& expression)
{
    int exitCode = -1;
    return runProgram ({ "xmllint", "--xpath", expression, file.getFullPathName() }, exitCode).trimEnd();
}
