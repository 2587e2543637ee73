#include "ids/XDSP3rdPartyMessageFormat.h"

#include "services/XNumberScales.h"

namespace XDSP3rdPartyMessageFormatDetail
{
    /** A token's hexadecimal digits, other characters passed over; -1 above 255. */
    int hexToken (const juce::String& token)
    {
        int value = 0;

        for (auto c : token)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue (c);

            if (digit < 0)
                continue;

            value = value * 16 + digit;

            if (value > 255)
                return -1;
        }

        return value;
    }

    /** A token's leading decimal integer (C's atoi); -1 outside 0-255. */
    int decimalToken (const juce::String& token)
    {
        auto p = token.getCharPointer();

        while (juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        bool negative = false;

        if (*p == '-' || *p == '+')
            negative = (*p++ == '-');

        int value = 0;
        bool digits = false;

        while (juce::CharacterFunctions::isDigit (*p))
        {
            digits = true;
            value = value * 10 + (int) (*p++ - '0');

            if (value > 255)
                return -1;
        }

        return negative && digits && value != 0 ? -1 : value;
    }

    /** The decimal text of count bytes (up to a zero byte) times 10^decimals, cut toward zero
        in exact decimal arithmetic. The bytes come from a device and are read as ASCII. */
    int scaledDecimal (const unsigned char* bytes, int count, int decimals)
    {
        const auto* text = reinterpret_cast<const char*> (bytes);
        return XNumberScales::XheldInt (XNumberScales::XtruncatedOfText (text, text + count, decimals));
    }

    juce::uint32 unsignedSum (const unsigned char* bytes, int from, int to, int skipFrom = 0, int skipTo = -1)
    {
        juce::uint32 sum = 0;

        for (int i = from; i < to; ++i)
            if (i < skipFrom || i > skipTo)
                sum += bytes[i];

        return sum;
    }
}

void XDSP3rdPartyMessageFormat::XupdateFraming()
{
    startByte = startType == X3RDPARTY_START_CUSTOM ? customStartByte : 0;
    startLength = startType == X3RDPARTY_START_CUSTOM ? 1 : 0;

    switch (endType)
    {
        case X3RDPARTY_END_CR:     endByte = 0x0D; endLength = 1; break;
        case X3RDPARTY_END_LF:     endByte = 0x0F; endLength = 1; break;
        case X3RDPARTY_END_CRLF:   endByte = 0x0F; endLength = 2; break;
        case X3RDPARTY_END_CUSTOM: endByte = customEndByte; endLength = 1; break;
        default:                   endByte = 0; endLength = 0; break;
    }
}

bool XDSP3rdPartyMessageFormat::XconvertStringToBinary (const juce::String& text, juce::MemoryBlock& out,
                                                        juce::StringArray& pieces, bool keepPieces) const
{
    using namespace XDSP3rdPartyMessageFormatDetail;
    pieces.clear();

    if (text.isEmpty())
    {
        out.reset();
        return true;
    }

    if (text.getNumBytesAsUTF8() > (size_t) C_maxPatternBytes)
        return false;

    juce::MemoryOutputStream payload;

    if (stringFormat == 0)
    {
        payload.write (text.toRawUTF8(), text.getNumBytesAsUTF8());

        if (keepPieces)
            for (auto c : text)
                pieces.add (juce::String::charToString (c));
    }
    else if (stringFormat >= 1 && stringFormat <= 4)
    {
        const auto separator = (stringFormat == 1 || stringFormat == 3) ? ' ' : ',';
        const bool hexadecimal = stringFormat <= 2;
        int position = 0;

        while (position < text.length())
        {
            auto end = text.indexOfChar (position, separator);

            if (end < 0)
                end = text.length();

            const auto token = text.substring (position, end);
            position = end + 1;

            if (token.isEmpty())
                continue;

            const auto value = hexadecimal ? hexToken (token) : decimalToken (token);

            if (value < 0 || payload.getDataSize() >= (size_t) C_maxPatternBytes)
                return false;

            payload.writeByte ((char) value);

            if (keepPieces)
                pieces.add (token);
        }
    }
    else
    {
        return false;
    }

    juce::MemoryOutputStream message;

    if (startType == X3RDPARTY_START_CUSTOM)
        message.writeByte ((char) customStartByte);

    message.write (payload.getData(), payload.getDataSize());

    switch (endType)
    {
        case X3RDPARTY_END_CR:     message.writeByte (0x0D); break;
        case X3RDPARTY_END_LF:     message.writeByte (0x0F); break;
        case X3RDPARTY_END_CRLF:   message.writeByte (0x0D); message.writeByte (0x0F); break;
        case X3RDPARTY_END_CUSTOM: message.writeByte ((char) customEndByte); break;
        default: break;
    }

    out.replaceAll (message.getData(), message.getDataSize());
    return checkSumType == X3RDPARTY_CHECKSUM_NONE || XgenerateCheckSum (out);
}

bool XDSP3rdPartyMessageFormat::XgenerateCheckSum (juce::MemoryBlock& message) const
{
    using namespace XDSP3rdPartyMessageFormatDetail;
    const auto size = (int) message.getSize();
    auto* bytes = static_cast<unsigned char*> (message.getData());

    if (size == 0)
        return false;

    if (checkSumType == X3RDPARTY_CHECKSUM_PRINTABLE)
    {
        const auto slot = size - endLength - 1;

        if (size <= 2 || slot < 0)
            return false;

        bytes[slot] = slot == 0 ? (unsigned char) 32 : (unsigned char) ((unsignedSum (bytes, 0, slot) % 256) % 96 + 32);
        return true;
    }

    if (checkSumType == X3RDPARTY_CHECKSUM_NONE)
        return true;

    if (checkSumStart <= startLength || (juce::int64) checkSumStart + checkSumLength - 1 + endLength > size)
        return false;

    const auto first = checkSumStart - 1;

    for (int i = 0; i < checkSumLength; ++i)
        bytes[first + i] = 0;

    if (checkSumType != X3RDPARTY_CHECKSUM_INCLUDE_START && checkSumType != X3RDPARTY_CHECKSUM_EXCLUDE_START)
        return true;

    const auto from = checkSumType == X3RDPARTY_CHECKSUM_INCLUDE_START ? 0 : startLength;
    const auto sum = unsignedSum (bytes, from, size - endLength);

    // Big-endian: the field's last byte takes the low 8 bits.
    for (int i = 0; i < checkSumLength; ++i)
        bytes[first + checkSumLength - 1 - i] = i < 4 ? (unsigned char) (sum >> (8 * i)) : (unsigned char) 0;

    return true;
}

bool XDSP3rdPartyMessageFormat::XinterpretReadResult (const juce::MemoryBlock& reply, const juce::MemoryBlock& expected, int& value) const
{
    using namespace XDSP3rdPartyMessageFormatDetail;
    const auto n = (int) reply.getSize();
    const auto* bytes = static_cast<const unsigned char*> (reply.getData());

    if (n == 0)
        return false;

    // Positions of the checksum the comparison leaves out (0-based, inclusive).
    int skipFrom = 0, skipTo = -1;

    if (checkSumType == X3RDPARTY_CHECKSUM_PRINTABLE)
    {
        const auto slot = n - endLength - 1;

        if (n <= 2 || slot < 0)
            return false;

        if (bytes[slot] != (unsignedSum (bytes, 0, slot) % 256) % 96 + 32)
            return false;

        skipFrom = skipTo = slot;
    }
    else if (checkSumType != X3RDPARTY_CHECKSUM_NONE)
    {
        if (checkSumStart <= startLength || (juce::int64) checkSumStart + checkSumLength - 1 + endLength > n)
            return false;

        skipFrom = checkSumStart - 1;
        skipTo = checkSumStart + checkSumLength - 2;

        if ((checkSumType == X3RDPARTY_CHECKSUM_INCLUDE_START || checkSumType == X3RDPARTY_CHECKSUM_EXCLUDE_START) && checkSumLength >= 1)
        {
            const auto from = checkSumType == X3RDPARTY_CHECKSUM_INCLUDE_START ? 0 : startLength;
            const auto sum = unsignedSum (bytes, from, n - endLength, skipFrom, skipTo);

            for (int i = 0; i < checkSumLength; ++i)
                if (bytes[skipTo - i] != (i < 4 ? (unsigned char) (sum >> (8 * i)) : (unsigned char) 0))
                    return false;
        }
    }

    if (n > (int) expected.getSize())
        return false;

    const auto* pattern = static_cast<const unsigned char*> (expected.getData());
    const auto valueFrom = (juce::int64) readResultValueStart - 1;
    const auto valueTo = (juce::int64) readResultValueStart + readResultValueLength - 2;

    for (int i = 0; i < n; ++i)
    {
        if (valueFormat != X3RDPARTY_VALUE_NONE && i >= valueFrom && i <= valueTo)
            continue;

        if (i >= skipFrom && i <= skipTo)
            continue;

        if (bytes[i] != pattern[i])
            return false;
    }

    if (valueFormat >= X3RDPARTY_VALUE_INT32 && valueFormat <= X3RDPARTY_VALUE_BASE96)
    {
        if (readResultValueStart < 1 || readResultValueLength < 0
            || (juce::int64) readResultValueStart - 1 + readResultValueLength + endLength > n)
            return false;

        return XobtainValue (valueFormat, bytes + readResultValueStart - 1, readResultValueLength, value);
    }

    if (valueFormat == X3RDPARTY_VALUE_DECIMAL_TEXT)
    {
        if (readResultValueStart < 1 || readResultValueStart >= n)
            return false;

        auto length = readResultValueLength;

        if ((juce::int64) readResultValueStart - 1 + readResultValueLength + endLength > n)
            length = n - endLength - readResultValueStart + 1;

        return XobtainValue (X3RDPARTY_VALUE_DECIMAL_TEXT, bytes + readResultValueStart - 1, length, value);
    }

    value = 0;
    return false;
}

bool XDSP3rdPartyMessageFormat::XobtainValue (int format, const unsigned char* bytes, int count, int& value) const
{
    switch (format)
    {
        case X3RDPARTY_VALUE_DECIMAL_TEXT:
        {
            if (count <= 0)
            {
                value = 0;
                return true;
            }

            const auto length = (int) (std::find (bytes, bytes + count, (unsigned char) 0) - bytes);
            // With 0 (or more than 4) decimals this reads the leading integer, as C's atoi does.
            value = XDSP3rdPartyMessageFormatDetail::scaledDecimal (bytes, length, (decimals >= 1 && decimals <= 4) ? decimals : 0);
            return true;
        }

        case X3RDPARTY_VALUE_INT32:
            if (count != 4)
                return false;

            value = (int) (((juce::uint32) bytes[0] << 24) | ((juce::uint32) bytes[1] << 16) | ((juce::uint32) bytes[2] << 8) | bytes[3]);
            return true;

        case X3RDPARTY_VALUE_UINT16:
            if (count != 2)
                return false;

            value = (bytes[0] << 8) | bytes[1];
            return true;

        case X3RDPARTY_VALUE_INT8:
            if (count != 1)
                return false;

            value = (juce::int8) bytes[0];
            return true;

        case X3RDPARTY_VALUE_BASE96:
        {
            juce::uint32 result = 0;

            for (int i = 0; i < count; ++i)
                result = result * 96u + (juce::uint32) ((int) bytes[i] - 32);

            value = (int) result;
            return true;
        }

        default:
            return false;
    }
}
