#include "services/XUtility.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstring>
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

juce::uint64 XUtility::XgenerateContentHash (const void* data, size_t size)
{
    // Four lanes of 64-bit words, each mixed by a multiply and a rotation, then folded.
    constexpr juce::uint64 prime1 = 0x9E3779B185EBCA87ull, prime2 = 0xC2B2AE3D27D4EB4Full, prime3 = 0x165667B19E3779F9ull;
    const auto rotate = [] (juce::uint64 v, int bits) { return (v << bits) | (v >> (64 - bits)); };
    const auto round = [&] (juce::uint64 lane, juce::uint64 word) { return rotate (lane + word * prime2, 31) * prime1; };
    const auto word = [] (const unsigned char* at) { juce::uint64 v; std::memcpy (&v, at, sizeof (v)); return v; };

    const auto* bytes = static_cast<const unsigned char*> (data);
    const auto* end = bytes + (data != nullptr ? size : 0);
    juce::uint64 lanes[4] = { prime1 + prime2, prime2, 0, 0 - prime1 };

    for (; end - bytes >= 32; bytes += 32)
        for (int i = 0; i < 4; ++i)
            lanes[i] = round (lanes[i], word (bytes + 8 * i));

    auto hash = rotate (lanes[0], 1) + rotate (lanes[1], 7) + rotate (lanes[2], 12) + rotate (lanes[3], 18) + (juce::uint64) size;

    for (; end - bytes >= 8; bytes += 8)
        hash = rotate (hash ^ round (0, word (bytes)), 27) * prime1 + prime3;

    for (; bytes < end; ++bytes)
        hash = rotate (hash ^ (*bytes * prime3), 11) * prime1;

    hash ^= hash >> 33;
    hash *= prime2;
    hash ^= hash >> 29;
    hash *= prime3;
    return hash ^ (hash >> 32);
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
