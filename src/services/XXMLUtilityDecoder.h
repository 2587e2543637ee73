#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace XXMLUtilityReaderDetail
{
    /** UTF-16 text (after its byte-order mark) as UTF-8: surrogate pairs make one character,
        a lone surrogate refuses the text (false, with the reason) and a trailing odd byte is
        ignored, as other readers do. */
    bool decodeUTF16 (const unsigned char* data, size_t size, bool bigEndian, std::string& out, juce::String& error);

    /** Brings the reader's input to UTF-8: a UTF-16 byte-order mark decodes it (surrogate
        pairs as one character), a UTF-8 one is skipped, and a declared ISO-8859-1 or
        windows-1252 encoding converts it and a declared US-ASCII one checks it. Any other
        declared encoding is refused. bytes and size then point at the UTF-8 form (in storage
        when converted); false and a reason in error on refusal. */
    bool decodeToUTF8 (const unsigned char*& bytes, size_t& size, std::string& storage, juce::String& error);

    /** For a document declared UTF-8 (or undeclared, without a UTF-16 byte-order mark) that is
        not valid UTF-8: its text with each byte that starts no valid sequence read as
        windows-1252 (XUtility::XrepairUTF8), a UTF-8 byte-order mark left out, in storage, and
        the number of bytes so read. False (storage untouched) for any other document. */
    bool repairUTF8 (const unsigned char* bytes, size_t size, std::string& storage, size_t& repaired);

    /** For input that is there (not null, not empty), decodeToUTF8, then a check that the
        result is valid UTF-8 and not empty; false and a reason in error otherwise. */
    bool checkedUTF8 (const unsigned char*& bytes, size_t& size, std::string& storage, juce::String& error);
}
