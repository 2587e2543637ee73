#include "services/XUtility.h"

#include <juce_cryptography/juce_cryptography.h>

#include <mutex>

namespace XUtilityHashesDetail
{
    juce::String md5Text (const void* data, size_t size)
    {
        static const char nothing = 0;
        return juce::MD5 (data != nullptr ? data : &nothing, data != nullptr ? size : 0).toHexString();
    }

    std::once_flag crcTableOnce;
}

juce::String XUtility::XgenerateFileHashCode (const juce::File& file)
{
    juce::MemoryBlock content;

    if (! file.existsAsFile() || ! file.loadFileAsData (content) || content.getSize() == 0)
        return C_stringEmpty;

    return XUtilityHashesDetail::md5Text (content.getData(), content.getSize());
}

juce::String XUtility::XgenerateHashText (const void* data, size_t size)
{
    return XUtilityHashesDetail::md5Text (data, size);
}

unsigned int XUtility::Xgenerate32BitHashForMemoryBlock (const juce::MemoryBlock& block)
{
    return Xgenerate32BitHashForMemoryBlock (static_cast<const unsigned char*> (block.getData()), (int) block.getSize());
}

unsigned int XUtility::Xgenerate32BitHashForMemoryBlock (const unsigned char* data, int size)
{
    return (unsigned int) XUtilityHashesDetail::md5Text (data, data == nullptr ? 0 : (size_t) juce::jmax (0, size)).hashCode();
}

juce::int64 XUtility::Xgenerate64BitHashForMemoryBlock (const juce::MemoryBlock& block)
{
    return Xgenerate64BitHashForMemoryBlock (static_cast<const unsigned char*> (block.getData()), (int) block.getSize());
}

juce::int64 XUtility::Xgenerate64BitHashForMemoryBlock (const unsigned char* data, int size)
{
    return XUtilityHashesDetail::md5Text (data, data == nullptr ? 0 : (size_t) juce::jmax (0, size)).hashCode64();
}

bool XUtility::XvalidateFileSignature (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;

    auto text = file.loadFileAsString();
    const auto i = text.indexOf (C_signatureHashName);

    // The field is the 32 characters after the name, its equals sign and the opening quote.
    if (i < 0 || i + 43 > text.length())
        return false;

    const auto stored = text.substring (i + 11, i + 43);
    text = text.replaceSection (i + 11, 32, C_signatureEmptyHash);
    const auto computed = XUtilityHashesDetail::md5Text (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return computed == stored;
}

void XUtility::XinitializeCRC32Table (unsigned int polynomial)
{
    std::call_once (XUtilityHashesDetail::crcTableOnce, [polynomial]
    {
        for (juce::uint32 n = 0; n < 256; ++n)
        {
            auto c = n;

            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ ((c & 1) != 0 ? polynomial : 0u);

            C_crcLookupTable[n] = c;
        }

        C_crc32Initialized = true;
    });
}

unsigned int XUtility::XcalculateCRC32 (unsigned int start, const unsigned char* data, int size)
{
    if (size <= 0 || data == nullptr)
        return 0xffffffffu;

    auto r = start;

    for (int i = 0; i < size; ++i)
        r = C_crcLookupTable[(r ^ data[i]) & 0xff] ^ (r >> 8);

    return r;
}
