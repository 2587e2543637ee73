// Feeds bytes from outside to the control-logic decoders: numbers from byte blocks, decimal text
// in bytes, the fields the extractors cut and the targets of parameter values from the network.

#include "model/logic/XCTLByteCodec.h"
#include "services/XUtility.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;

    // The first bytes choose the settings; the rest is the input.
    const int dataType = data[0] % 6;
    const bool swap = (data[1] & 1) != 0;
    const auto first = (juce::int64) (std::int8_t) data[2] * 37;
    const auto last = (juce::int64) data[3] * 11;
    const auto* bytes = data + 4;
    const auto length = size - 4;

    double value = 0.0;

    if (XCTLByteCodec::XdecodeNumber (bytes, length, dataType, swap, value))
    {
        const auto encoded = XCTLByteCodec::XencodeNumber (value, dataType, swap);
        (void) encoded;
    }

    (void) XCTLByteCodec::XparseNumberText (bytes, length, dataType);
    (void) XCTLByteCodec::XformatNumberText (value, data[1] % 80, (int) last, swap);

    std::size_t start = 0, count = 0;
    XCTLByteCodec::XfixedField (length, first, last, start, count);

    if (count > 0 && (start + count > length))
        __builtin_trap();

    for (std::size_t position = 0, guard = 0; position < length && guard < 64; ++guard)
    {
        const auto field = XCTLByteCodec::XnextField (bytes, length, position, (data[1] & 2) != 0, data[2] % 8, data[3]);

        if (position + field > length)
            __builtin_trap();

        position += field == 0 ? 1 : field;
    }

    juce::String name;
    juce::uint16 id = 0;
    juce::uint8 moduleType = 0, channel = 0, aux = 0, parameter = 0;
    // Texts from the network are decoded as the services decode them before they reach a block.
    const auto target = XUtility::XdecodeUTF8 (bytes, length);
    (void) XCTLByteCodec::XparseControlTarget (target, name, id, moduleType, channel, aux, parameter);
    return 0;
}
