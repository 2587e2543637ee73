// Fuzzes the decoding of a wall controller's logo text (LOGO_DATA of the project file): a text
// is taken only as a whole bitmap of the display. Attribute values reach it as the XML reader
// decodes them, so the bytes go through the same UTF-8 decoding.
#include "services/XUtility.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = XUtility::XdecodeUTF8 (data, size);
    constexpr size_t bitmapSize = 1568;

    juce::MemoryBlock bitmap ("kept", 4);

    if (XUtility::XdecodeFixedSizeBase64 (text, bitmapSize, bitmap))
    {
        if (bitmap.getSize() != bitmapSize)
            __builtin_trap();
    }
    else if (bitmap != juce::MemoryBlock ("kept", 4))
    {
        __builtin_trap();
    }

    return 0;
}
