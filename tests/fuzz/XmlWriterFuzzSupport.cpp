// The XML writers of ours, which the fuzzed records can call but the targets never do, stand in
// as no-ops; the texts the writers and readers share come from services/XXMLUtilityTexts.cpp.
#include "services/XXMLUtility.h"

bool XXMLUtility::XappendText (juce::OutputStream*, const juce::String&) { return false; }
bool XXMLUtility::XappendAttribute (juce::OutputStream*, juce::StringRef, const juce::String&) { return false; }
bool XXMLUtility::XappendEscapedAttribute (juce::OutputStream*, juce::StringRef, const juce::String&) { return false; }
juce::String XXMLUtility::XconvertTextForXML (const juce::String& text) { return text; }
