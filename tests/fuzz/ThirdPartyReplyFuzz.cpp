// Fuzzes the matching of a 3rd-party device's reply against the expected reply, and the building
// of messages from typed patterns. The first bytes choose the framing; the rest is split into
// the expected reply and the reply.
#include "ids/XDSP3rdPartyMessageFormat.h"
#include "services/XUtility.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 12)
        return 0;

    XDSP3rdPartyMessageFormat format;
    format.checkSumType = (int) (data[0] % 6) - 1;
    format.stringFormat = data[1] % 6;
    format.valueFormat = data[2] % 7;
    format.startType = data[3] % 3;
    format.endType = data[4] % 6;
    format.decimals = (int) (data[5] % 7) - 1;
    format.customStartByte = data[6];
    format.customEndByte = data[7];
    format.checkSumStart = (int) (int8_t) data[8];
    format.checkSumLength = (int) (int8_t) data[9];
    format.readResultValueStart = (int) (int8_t) data[10];
    format.readResultValueLength = (int) (int8_t) data[11];
    format.XupdateFraming();

    const auto* rest = data + 12;
    const auto restSize = size - 12;
    const auto split = restSize / 2;
    juce::MemoryBlock expected (rest, split), reply (rest + split, restSize - split);

    int value = 0;
    format.XinterpretReadResult (reply, expected, value);

    // The same bytes as a pattern text (patterns reach the builder as well-formed text, from the
    // XML reader or the configuration screen).
    juce::MemoryBlock out;
    juce::StringArray pieces;
    const auto text = XUtility::XdecodeUTF8 (rest, restSize);
    format.XconvertStringToBinary (text, out, pieces, true);

    if (out.getSize() > 0)
        format.XgenerateCheckSum (out);

    for (int f = 1; f <= 5; ++f)
        format.XobtainValue (f, rest, (int) juce::jmin (restSize, (size_t) 8), value);

    return 0;
}
