// The identity and parameter records the Pelorand readers fill can also read and write
// themselves as XML, which the frame target never does: those helpers stand in here as no-ops.
#include "services/XXMLUtility.h"

juce::String XXMLUtility::XreadText (const juce::XmlElement*, juce::StringRef, const juce::String& absent) { return absent; }
int XXMLUtility::XreadInt (const juce::XmlElement*, juce::StringRef, int absent) { return absent; }
bool XXMLUtility::XreadFlag (const juce::XmlElement*, juce::StringRef) { return false; }
