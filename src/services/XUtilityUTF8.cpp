#include "services/XUtility.h"

#include <cstring>

// UTF-8 checks for bytes from outside; no other part of the services is needed here.

namespace XUtilityUTF8Detail
{
    /** Decodes one UTF-8 sequence at data[0..size); returns its length, or 0 when malformed. */
    size_t decodeOne (const unsigned char* data, size_t size, juce::juce_wchar& codePoint) noexcept
    {
        const auto lead = data[0];

        if (lead < 0x80)
        {
            codePoint = lead;
            return 1;
        }

        size_t length = 0;
        juce::uint32 value = 0, minimum = 0;

        if ((lead & 0xe0) == 0xc0)      { length = 2; value = lead & 0x1fu; minimum = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { length = 3; value = lead & 0x0fu; minimum = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { length = 4; value = lead & 0x07u; minimum = 0x10000; }
        else return 0;

        if (length > size)
            return 0;

        for (size_t i = 1; i < length; ++i)
        {
            if ((data[i] & 0xc0) != 0x80)
                return 0;

            value = (value << 6) | (data[i] & 0x3fu);
        }

        if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return 0;

        codePoint = (juce::juce_wchar) value;
        return length;
    }
}

juce::juce_wchar XUtility::XwindowsCodePoint (unsigned char byte) noexcept
{
    // windows-1252 differs from ISO-8859-1 in 0x80 to 0x9F; 0 marks the five bytes it leaves undefined.
    static const juce::uint16 high[32] = {
        0x20ac, 0, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017d, 0,
        0, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0, 0x017e, 0x0178
    };

    return byte >= 0x80 && byte <= 0x9f ? (juce::juce_wchar) high[byte - 0x80] : (juce::juce_wchar) byte;
}

size_t XUtility::XrepairUTF8 (const void* data, size_t size, std::string& out)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    size_t repaired = 0;
    out.clear();
    out.reserve (size + size / 8);

    for (size_t i = 0; i < size;)
    {
        juce::juce_wchar c = 0;
        const auto length = XUtilityUTF8Detail::decodeOne (bytes + i, size - i, c);

        if (length > 0)
        {
            out.append (reinterpret_cast<const char*> (bytes + i), length);
            i += length;
            continue;
        }

        // The five bytes windows-1252 leaves undefined keep their ISO-8859-1 meaning.
        c = XwindowsCodePoint (bytes[i]);

        if (c == 0)
            c = bytes[i];

        char encoded[8] = {};
        auto* end = encoded;
        juce::CharPointer_UTF8 writer (end);
        writer.write (c);
        out.append (encoded, (size_t) (writer.getAddress() - encoded));
        ++repaired;
        ++i;
    }

    return repaired;
}

juce::String XUtility::XdecodeWrittenText (const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);

    if (bytes != nullptr && size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        size -= 3;
    }

    std::string text;
    XrepairUTF8 (bytes, bytes != nullptr ? size : 0, text);
    return XdecodeUTF8 (text.data(), text.size());
}

bool XUtility::XisValidUTF8 (const void* data, size_t size) noexcept
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    size_t i = 0;

    while (i < size)
    {
        // Runs of ASCII, the bulk of most files, are passed eight bytes at a time.
        while (i + 8 <= size)
        {
            juce::uint64 block;
            std::memcpy (&block, bytes + i, 8);

            if ((block & 0x8080808080808080ull) != 0)
                break;

            i += 8;
        }

        if (i >= size)
            break;

        juce::juce_wchar c = 0;
        const auto length = XUtilityUTF8Detail::decodeOne (bytes + i, size - i, c);

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}

juce::String XUtility::XdecodeUTF8 (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);

    if (XisValidUTF8 (bytes, size))
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) size);

    juce::String result;
    result.preallocateBytes (size + 16);
    size_t i = 0;

    while (i < size)
    {
        juce::juce_wchar c = 0;
        const auto length = XUtilityUTF8Detail::decodeOne (bytes + i, size - i, c);

        if (length == 0)
        {
            result += (juce::juce_wchar) 0xfffd;
            ++i;
        }
        else
        {
            if (c != 0)
                result += c;

            i += length;
        }
    }

    return result;
}

size_t XUtility::XwholeCharacterBytes (const char* utf8, size_t size, size_t maxBytes) noexcept
{
    if (utf8 == nullptr || size <= maxBytes)
        return utf8 == nullptr ? 0 : size;

    // Back from the cut over continuation bytes to the lead byte of the character it splits.
    auto cut = maxBytes;

    while (cut > 0 && (static_cast<unsigned char> (utf8[cut]) & 0xc0) == 0x80)
        --cut;

    return cut;
}

juce::String XUtility::XtextFittingBytes (const juce::String& text, int maxBytes)
{
    const auto size = text.getNumBytesAsUTF8();

    if (maxBytes <= 0)
        return {};

    if (size <= (size_t) maxBytes)
        return text;

    const auto* utf8 = text.toRawUTF8();
    const auto kept = XwholeCharacterBytes (utf8, size, (size_t) maxBytes);
    return juce::String (juce::CharPointer_UTF8 (utf8), juce::CharPointer_UTF8 (utf8 + kept));
}
