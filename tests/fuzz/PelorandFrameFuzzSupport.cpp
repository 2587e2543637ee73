// The identity and parameter records the Pelorand readers fill can also read and write
// themselves as XML, which the frame target never does: those helpers stand in here as no-ops.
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
juce::String XXMLUtility::XreadText (const juce::XmlElement*, juce::StringRef, const juce::String& absent) { return absent; }
int XXMLUtility::XreadInt (const juce::XmlElement*, juce::StringRef, int absent) { return absent; }
bool XXMLUtility::XreadFlag (const juce::XmlElement*, juce::StringRef) { return false; }
