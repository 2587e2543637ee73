/*
 * Turns the bytes of an XML document into UTF-8 by its byte-order mark and the encoding its
 * declaration names. decodeToUTF8 either leaves the text where it is, moving the caller's pointer
 * past a mark, or converts it into the caller's storage and points there, so that storage must
 * outlive the bytes. UTF-8 input passes through without a validity check. repairUTF8 is a separate
 * step for text that counts as UTF-8 but is not valid.
 */
#include "services/XXMLUtilityDecoder.h"

#include "services/XUtility.h"

#include <cctype>
#include <cstring>

namespace XXMLUtilityReaderDetail
{
    enum class Encoding { utf8, utf16, ascii, latin1, windows1252, unknown };

    void appendCodePoint (std::string& out, juce::juce_wchar c)
    {
        // A code point takes at most four bytes in UTF-8, so the buffer has room to spare. The
        // writer advances its own pointer, and the distance from the buffer's start is the length.
        char buffer[8] = {};
        auto* end = buffer;
        juce::CharPointer_UTF8 writer (end);
        writer.write (c);
        out.append (buffer, (size_t) (writer.getAddress() - buffer));
    }

    juce::String hexByte (unsigned int value)
    {
        // Only the digits are put in upper case, and no leading zeros are added: 0xd800 gives
        // "0xD800".
        return "0x" + juce::String::toHexString ((int) value).toUpperCase();
    }

    bool decodeUTF16 (const unsigned char* data, size_t size, bool bigEndian, std::string& out, juce::String& error)
    {
        const auto unitAt = [data, bigEndian] (size_t i) -> juce::uint32
        {
            return bigEndian ? (juce::uint32) (data[i] << 8 | data[i + 1]) : (juce::uint32) (data[i] | data[i + 1] << 8);
        };

        const auto isLow = [] (juce::uint32 unit) { return unit >= 0xdc00 && unit <= 0xdfff; };
        out.reserve (size);

        for (size_t i = 0; i + 1 < size; i += 2)
        {
            auto c = unitAt (i);

            // The test of i + 3 keeps the look at the second unit inside the input. A high
            // surrogate at the very end therefore falls to the branch below and is refused, as is
            // a low one standing alone.
            if (c >= 0xd800 && c <= 0xdbff && i + 3 < size && isLow (unitAt (i + 2)))
            {
                // Each surrogate carries ten bits. The pair D83D DE00 gives 0x10000 + (0x3D << 10)
                // + 0x200 = 0x1F600. The extra step of two, with the loop's own, passes both
                // units.
                c = 0x10000 + ((c - 0xd800) << 10) + (unitAt (i + 2) - 0xdc00);
                i += 2;
            }
            else if (c >= 0xd800 && c <= 0xdfff)
            {
                error = "unpaired UTF-16 surrogate " + hexByte (c);
                return false;
            }

            if (c < 0x80)
                out.push_back ((char) c);
            else
                appendCodePoint (out, (juce::juce_wchar) c);
        }

        return true;
    }

    bool decodeSingleByte (const unsigned char* data, size_t size, bool windows1252, std::string& out, juce::String& error)
    {
        out.reserve (size + size / 8);

        for (size_t i = 0; i < size; ++i)
        {
            juce::juce_wchar c = data[i];

            // The assignment happens only for windows-1252, where a code point of 0 marks a byte
            // without a character. For Latin-1 c keeps the byte's value, which is already the code
            // point: 0xE9 is U+00E9 and goes out as the two bytes C3 A9.
            if (windows1252 && (c = XUtility::XwindowsCodePoint (data[i])) == 0)
            {
                error = "byte " + hexByte (data[i]) + " is not a windows-1252 character";
                return false;
            }

            if (c < 0x80)
                out.push_back ((char) c);
            else
                appendCodePoint (out, c);
        }

        return true;
    }

    /** The encoding named by the XML declaration at the start of the text, or empty. */
    juce::String declaredEncoding (const unsigned char* data, size_t size)
    {
        // The size test comes first so that the five compared bytes and the one after them exist.
        // The blank is required because a name such as <?xml-stylesheet also starts with these
        // five characters.
        if (size < 6 || std::memcmp (data, "<?xml", 5) != 0 || ! std::isspace (data[5]))
            return {};

        size_t end = 5;

        while (end + 1 < size && ! (data[end] == '?' && data[end + 1] == '>'))
            ++end;

        // The search is limited to the declaration, so the word "encoding" further down in the
        // document is not found.
        const std::string declaration (reinterpret_cast<const char*> (data), end);
        auto i = declaration.find ("encoding");

        if (i == std::string::npos)
            return {};

        // The lambda moves the shared position i, and is used on both sides of the equals sign,
        // where XML allows blanks.
        const auto skipBlanks = [&declaration, &i]
        {
            while (i < declaration.size() && std::isspace ((unsigned char) declaration[i]))
                ++i;
        };

        i += 8;
        skipBlanks();

        if (i >= declaration.size() || declaration[i] != '=')
            return {};

        ++i;
        skipBlanks();

        if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
            return {};

        // The value ends at the same kind of quote that opened it.
        const auto quote = declaration[i++];
        const auto close = declaration.find (quote, i);

        if (close == std::string::npos)
            return {};

        return XUtility::XdecodeUTF8 (declaration.data() + i, close - i);
    }

    // Names compare ignoring case. An empty name, which declaredEncoding also returns for a
    // declaration it cannot follow, counts as UTF-8, the default of XML. The UTF-16 names share
    // one kind because the byte order is taken from the mark.
    Encoding encodingKind (const juce::String& name)
    {
        const auto is = [&name] (std::initializer_list<const char*> names)
        {
            for (auto* n : names)
                if (name.equalsIgnoreCase (n))
                    return true;

            return false;
        };

        if (name.isEmpty() || is ({ "UTF-8", "UTF8" }))                                 return Encoding::utf8;
        if (is ({ "UTF-16", "UTF16", "UTF-16LE", "UTF-16BE" }))                         return Encoding::utf16;
        if (is ({ "US-ASCII", "ASCII" }))                                               return Encoding::ascii;
        if (is ({ "ISO-8859-1", "ISO8859-1", "ISO_8859-1", "ISO-LATIN-1", "LATIN1" }))  return Encoding::latin1;
        if (is ({ "windows-1252", "CP1252" }))                                          return Encoding::windows1252;
        return Encoding::unknown;
    }
}

// True means that storage holds the repaired text, without a byte-order mark. False means there
// was nothing to repair or the text is not meant as UTF-8; storage is then untouched and repaired
// is 0.
bool XXMLUtilityReaderDetail::repairUTF8 (const unsigned char* bytes, size_t size, std::string& storage, size_t& repaired)
{
    repaired = 0;

    if (bytes == nullptr || (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff))))
        return false;

    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        size -= 3;
    }

    // This comes after the mark is skipped, because the declaration is recognised only at the very
    // first byte.
    if (encodingKind (declaredEncoding (bytes, size)) != Encoding::utf8 || XUtility::XisValidUTF8 (bytes, size))
        return false;

    repaired = XUtility::XrepairUTF8 (bytes, size, storage);
    return true;
}

// Storage must be empty on entry, since the decoders append to it. Converted text keeps its old
// declaration, so a second call on the result would decode it wrongly. On false, error holds the
// reason and bytes and size may already have moved.
bool XXMLUtilityReaderDetail::decodeToUTF8 (const unsigned char*& bytes, size_t& size, std::string& storage, juce::String& error)
{
    const bool utf16LE = size >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe;
    const bool utf16BE = size >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff;

    // Called only once decoding is complete: the string may reallocate while it grows, which would
    // leave an earlier pointer dangling.
    const auto useStorage = [&]
    {
        bytes = reinterpret_cast<const unsigned char*> (storage.data());
        size = storage.size();
    };

    if (utf16LE || utf16BE)
    {
        if (! decodeUTF16 (bytes + 2, size - 2, utf16BE, storage, error))
            return false;

        useStorage();
    }
    else if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        size -= 3;
    }

    // For UTF-16 input this reads the converted text, as the declaration can be compared byte by
    // byte only in that form.
    const auto declared = declaredEncoding (bytes, size);
    const auto kind = encodingKind (declared);

    if (kind == Encoding::unknown)
    {
        error = "unsupported encoding \"" + declared + "\"";
        return false;
    }

    if (utf16LE || utf16BE)
    {
        // A UTF-16 document may name UTF-8 or nothing at all: the mark has settled the matter and
        // the text is converted already.
        if (kind == Encoding::utf8 || kind == Encoding::utf16)
            return true;

        error = "encoding \"" + declared + "\" declared in a UTF-16 document";
        return false;
    }

    if (kind == Encoding::utf16)
    {
        error = "encoding \"" + declared + "\" declared without a UTF-16 byte-order mark";
        return false;
    }

    // US-ASCII is a subset of UTF-8, so the bytes need a check but no conversion and stay where
    // they are.
    if (kind == Encoding::ascii)
    {
        for (size_t i = 0; i < size; ++i)
        {
            if (bytes[i] >= 0x80)
            {
                error = "byte " + hexByte (bytes[i]) + " is not US-ASCII";
                return false;
            }
        }
    }

    if (kind == Encoding::latin1 || kind == Encoding::windows1252)
    {
        if (! decodeSingleByte (bytes, size, kind == Encoding::windows1252, storage, error))
            return false;

        useStorage();
    }

    return true;
}
