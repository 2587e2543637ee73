#pragma once

#include <juce_core/juce_core.h>

/** Checksum of a 3rd-party message. */
enum Quelto3rdPartyCheckSumType : int
{
    X3RDPARTY_CHECKSUM_NONE = 0,
    /** Sum of the bytes from the first one up to the end bytes, big-endian in its field. */
    X3RDPARTY_CHECKSUM_INCLUDE_START = 1,
    /** The same sum without the start byte. */
    X3RDPARTY_CHECKSUM_EXCLUDE_START = 2,
    /** One printable byte before the end bytes: the sum of the bytes before it, modulo 256,
        modulo 96, plus 32. */
    X3RDPARTY_CHECKSUM_PRINTABLE = 3
};

/** How a value sits in a 3rd-party message. */
enum Quelto3rdPartyValueFormat : int
{
    X3RDPARTY_VALUE_NONE = 0,
    X3RDPARTY_VALUE_DECIMAL_TEXT = 1,
    X3RDPARTY_VALUE_INT32 = 2,
    X3RDPARTY_VALUE_UINT16 = 3,
    X3RDPARTY_VALUE_INT8 = 4,
    /** Printable base-96 digits, most significant first, each byte a digit plus 32. */
    X3RDPARTY_VALUE_BASE96 = 5
};

enum Quelto3rdPartyStringStart : int
{
    X3RDPARTY_START_NONE = 0,
    X3RDPARTY_START_CUSTOM = 1
};

/** End bytes; the line feed of these messages is 0x0F ("LF <0x0f>" on the configuration
    screen), not 0x0A. */
enum Quelto3rdPartyStringEnd : int
{
    X3RDPARTY_END_NONE = 0,
    X3RDPARTY_END_CR = 1,
    X3RDPARTY_END_LF = 2,
    X3RDPARTY_END_CRLF = 3,
    X3RDPARTY_END_CUSTOM = 4
};

/** The framing of the messages of one 3rd-party value: how a typed pattern becomes bytes
    (string format, start and end bytes, checksum), and how a device's reply is matched
    against the expected one and its value taken out. Positions are 1-based as the user types
    them. Plain data without references: the parameter ID holds one, and the matching runs on
    the proxies' threads over a copy or a read-only object. */
struct XDSP3rdPartyMessageFormat
{
    int checkSumType = X3RDPARTY_CHECKSUM_NONE;
    int stringFormat = 0;
    int valueFormat = X3RDPARTY_VALUE_NONE;
    int startType = X3RDPARTY_START_NONE;
    int endType = X3RDPARTY_END_NONE;
    int decimals = 0;
    juce::uint8 startByte = 0, endByte = 0;
    juce::uint8 customStartByte = 0, customEndByte = 0;
    int startLength = 0, endLength = 0;
    int checkSumStart = -1, checkSumLength = -1;
    int readResultValueStart = -1, readResultValueLength = -1;

    /** Sets the start and end bytes and their counts from the two types. */
    void XupdateFraming();

    /** Builds one message from a pattern: the start byte, the payload by the string format (0
        the UTF-8 bytes; 1 and 2 hexadecimal, 3 and 4 decimal byte values separated by blanks or
        commas), the end bytes and the checksum. An empty pattern gives an empty message. False,
        out unchanged, for a pattern over 1,024 bytes, a value outside 0-255 or an unknown
        format; false with the message built but without its checksum when the checksum does
        not fit. With keepPieces the tokens go to pieces. */
    bool XconvertStringToBinary (const juce::String& text, juce::MemoryBlock& out, juce::StringArray& pieces, bool keepPieces) const;

    /** Writes the checksum into a built message; false (message unchanged) when it has no room
        for it. */
    bool XgenerateCheckSum (juce::MemoryBlock& message) const;

    /** Whether a reply matches the expected reply (checksum, bytes outside the value and
        checksum fields) and holds a value, which goes to value. */
    bool XinterpretReadResult (const juce::MemoryBlock& reply, const juce::MemoryBlock& expected, int& value) const;

    /** The value of count bytes in a value format; false (value unchanged) for a length the
        format does not take or an unknown format. */
    bool XobtainValue (int format, const unsigned char* bytes, int count, int& value) const;

    static constexpr int C_maxPatternBytes = 1024;
};
