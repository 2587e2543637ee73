// What the family protocol readers need of the services beyond the utilities the targets
// compile: the log goes nowhere and the utilities' constant texts are as the program has them.
#include "services/XLogger.h"
#include "services/XUtility.h"

void XLogger::Xlog (XLogLevel, const char*) {}
void XLogger::Xlog (XLogLevel, const juce::String&) {}
juce::String XLogger::XoutsideText (const juce::String& text) { return text; }

const juce::String XUtility::C_stringEmpty;
const juce::String XUtility::C_string0 = "0";
const juce::String XUtility::C_string1 = "1";
const juce::String XUtility::C_validDecimalChar = "0123456789-";
const juce::String XUtility::C_validHexChar = "0123456789AaBbCcDdEeFf";
const juce::String XUtility::C_validHexCharWithSpace = "0123456789AaBbCcDdEeFf ";
const juce::String XUtility::C_validMacSeparacter = ":-";
const juce::String XUtility::C_minusSignChar = "-";
const juce::String XUtility::C_cr = "\r";
const juce::String XUtility::C_escapedCr = "\\r";
const juce::String XUtility::C_validDoubleChar = "0123456789.-";
const juce::String XUtility::C_decimalChar = ".";
const juce::String XUtility::C_ctlTargetPrefix = "/CTL";
const juce::String XUtility::C_d_bTargetPrefix = "/D_B";
