// The XML writers of ours, which the fuzzed records can call but the targets never do, stand in
// as no-ops; the texts the writers and readers share are as the program has them.
#include "services/XXMLUtility.h"

const juce::String XXMLUtility::C_slt = "<";
const juce::String XXMLUtility::C_sgt = ">";
const juce::String XXMLUtility::C_scloselt = "</";
const juce::String XXMLUtility::C_snewline = "\n";
const juce::String XXMLUtility::C_strue = "TRUE";
const juce::String XXMLUtility::C_sfalse = "FALSE";

bool XXMLUtility::XappendText (juce::OutputStream*, const juce::String&) { return false; }
bool XXMLUtility::XappendAttribute (juce::OutputStream*, juce::StringRef, const juce::String&) { return false; }
bool XXMLUtility::XappendEscapedAttribute (juce::OutputStream*, juce::StringRef, const juce::String&) { return false; }
juce::String XXMLUtility::XconvertTextForXML (const juce::String& text) { return text; }
