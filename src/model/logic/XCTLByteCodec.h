#pragma once

#include <juce_core/juce_core.h>

/** The byte and text forms the control-logic blocks read from outside and write back: numbers
    encoded into and decoded from bytes, decimal text in bytes, the fields cut out of a byte
    string and the control-logic targets of network updates. Pure functions over juce_core
    only; nothing here logs or keeps state, and no input can make them read or write outside
    the bytes given. */
class XCTLByteCodec
{
public:
    XCTLByteCodec() = delete;

    /** x truncated toward zero and held to the signed 32-bit (64-bit) range; NaN gives 0. */
    static juce::int32 XtoInt32 (double x) noexcept;
    static juce::int64 XtoInt64 (double x) noexcept;

    /** The bytes of x by data type: 0 8-bit, 1 16-bit, 2 32-bit integer (x's integer part),
        3 single, 4 double precision; least significant byte first, reversed with swap. Any
        other type gives no bytes. */
    static juce::MemoryBlock XencodeNumber (double x, int dataType, bool swap);

    /** The number that the first bytes hold by data type (as XencodeNumber writes it; 8-bit
        integers are signed). False, value untouched, for no bytes or fewer bytes than the type
        needs; any other data type gives 0. */
    static bool XdecodeNumber (const void* data, size_t size, int dataType, bool swap, double& value) noexcept;

    /** The number that decimal text in the bytes begins with (up to the first zero byte, each
        byte one Latin-1 character): data types 0 to 2 its integer part as C atoi reads it (held
        to 32 bits), 3 rounded to single precision, 4 as a double; 0 for no number and for any
        other data type. */
    static double XparseNumberText (const void* data, size_t size, int dataType);

    /** x as printf's "%[-][width].[decimals]f" in the "C" locale, as bytes. Width and
        decimals are held to 0..C_maxTextWidth and 0..C_maxDecimals. */
    static juce::MemoryBlock XformatNumberText (double x, int decimals, int width, bool leftJustify);

    static constexpr int C_maxTextWidth = 1024;
    static constexpr int C_maxDecimals = 64;

    /** The byte range first..last (both included, 0-based) of a string of the length: its
        start and length, clipped to the string; empty when last < first or it lies beyond. */
    static void XfixedField (size_t length, juce::int64 first, juce::int64 last, size_t& start, size_t& count) noexcept;

    /** The length of the field that begins at position: up to the terminator (not included)
        for a variable field, else width bytes, each clipped to the bytes left; 0 at or beyond
        the end. */
    static size_t XnextField (const void* data, size_t size, size_t position, bool variable, juce::uint32 width,
                              juce::uint8 terminator) noexcept;

    /** Splits "/CTL/" name "/" component "/" module type "/" channel "/" aux "/" parameter
        (decimal, each byte 0 to 255, the component 0 to 65535). False for anything else. */
    static bool XparseControlTarget (const juce::String& target, juce::String& name, juce::uint16& componentID,
                                     juce::uint8& moduleType, juce::uint8& channel, juce::uint8& aux, juce::uint8& parameter);
};
