// What the firmware loaders and archive readers need of the services beyond the utilities the
// targets compile: the log goes nowhere, the message table is empty (every message reads as its
// fallback text) and every archive kind is limited to 1 MiB, so that a bomb stops early.
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

void XLogger::Xlog (XLogLevel, const char*) {}
void XLogger::Xlog (XLogLevel, const juce::String&) {}
juce::String XLogger::XoutsideText (const juce::String& text) { return text; }

juce::String XLiteral::C_Literal[XLiteral::C_numberOfRows * XTextTableLookup::C_numberOfLanguages];
std::atomic<uint32_t> XLiteral::C_CurrentLanguage { 0 };
const juce::String XLiteral::d_LiteralUnknownMessage ("*** Unknown Message ***");
bool XTextTables::XloadTextTables() { return true; }

const juce::String XUtility::C_stringEmpty;

bool XUtility::XcheckDeviceVersion (const juce::String&, const juce::String&) { return false; }

juce::int64 XUtility::XgetArchiveLimit (XArchiveKind) { return 1 << 20; }
