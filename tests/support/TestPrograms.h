#pragma once

#include <juce_core/juce_core.h>

/** Runs a program (a checker such as xmllint, openssl, luac or the DXF reader), waiting up to a
    minute for it, and gives what it printed on its standard output and error; the exit code
    through exitCode (-1 when it did not start). */
juce::String runProgram (const juce::StringArray& arguments, int& exitCode);

/** Whether xmllint accepts the file as well-formed XML. */
bool xmllintAccepts (const juce::File& file);

/** The text of an XPath expression over the file, evaluated by xmllint. */
juce::String xmllintXPath (const juce::File& file, const juce::String& expression);
