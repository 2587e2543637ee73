#include "services/XUtility.h"

bool XUtility::XdecodeFixedSizeBase64 (const juce::String& text, size_t expectedSize, juce::MemoryBlock& block)
{
    // The characters of the framework's base-64 text, in the order of their values.
    static const juce::String characters (".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+");
    const int dot = text.indexOfChar ('.');

    // The count comes first and must be the expected size; the text after the dot must carry
    // exactly that many bytes (six bits per character, the last one partly used).
    if (dot < 0 || text.substring (0, dot) != juce::String ((juce::uint64) expectedSize))
        return false;

    const auto encoded = text.substring (dot + 1);

    if ((size_t) encoded.length() != (expectedSize * 8 + 5) / 6 || ! encoded.containsOnly (characters))
        return false;

    juce::MemoryBlock decoded;

    if (! decoded.fromBase64Encoding (text) || decoded.getSize() != expectedSize)
        return false;

    block = std::move (decoded);
    return true;
}
