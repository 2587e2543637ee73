// The statics of the hash and signature helpers (services/XUtilityHashes.cpp), as the program has
// them, for targets that compile those helpers without the services' statics.
#include "services/XUtility.h"

const juce::String XUtility::C_signatureHashName = "FILE_HASH";
const juce::String XUtility::C_signatureEmptyHash = juce::String::repeatedString (" ", 32);
juce::uint32 XUtility::C_crcLookupTable[256] = {};
std::atomic<bool> XUtility::C_crc32Initialized { false };
