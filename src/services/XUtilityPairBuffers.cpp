#include "services/XUtility.h"

#include "services/XLogger.h"

namespace XUtilityPairBuffersDetail
{
    constexpr unsigned char targetStart = '/';
    constexpr unsigned char targetEnd = ':';
    constexpr unsigned char pairSeparator = ';';
    constexpr unsigned char lastPairEnd = '\r';

    bool isStringTarget (const unsigned char* target, unsigned int length)
    {
        if (target == nullptr || length < 4)
            return false;

        return std::memcmp (target, XUtility::C_ctlTargetPrefix.toRawUTF8(), 4) == 0
            || std::memcmp (target, XUtility::C_d_bTargetPrefix.toRawUTF8(), 4) == 0;
    }

    /** Passes up to count bytes from start, kept inside the buffer, to the diagnostic dump. */
    void dumpAround (const unsigned char* buffer, unsigned int size, juce::int64 start, unsigned int count, const char* caption)
    {
        const auto from = (unsigned int) juce::jlimit ((juce::int64) 0, (juce::int64) size, start);
        const auto to = (unsigned int) juce::jlimit ((juce::int64) 0, (juce::int64) size, start + count);
        XUtility::XdumpBuffer (caption, buffer + from, to - from);
    }
}

bool XUtility::XaddNextNumericSegmentToBuffer (unsigned char* buffer, unsigned int size, unsigned int& position,
                                               const unsigned char* target, unsigned int targetLength,
                                               const unsigned char* data, unsigned int dataLength)
{
    using namespace XUtilityPairBuffersDetail;

    if (buffer == nullptr || (target == nullptr && targetLength > 0) || (data == nullptr && dataLength > 0))
        return false;

    const auto needed = (juce::uint64) position + targetLength + dataLength + 2;

    if (needed > size)
        return false;

    // A string target's value must end in a zero byte, which a number does not have: its
    // pair would swallow the pairs after it when read back.
    if (isStringTarget (target, targetLength))
    {
        XLogger::Xlog (XLOG_ERROR, "Detected writing numeric data to CTL and D_B target. Warning this can cause error !!!!");
        return false;
    }

    if (position > 0)
        buffer[position - 1] = pairSeparator;

    auto* p = buffer + position;
    std::memcpy (p, target, targetLength);
    p += targetLength;
    *p++ = targetEnd;

    if (dataLength > 0)
        std::memcpy (p, data, dataLength);

    p += dataLength;
    *p++ = lastPairEnd;
    position = (unsigned int) (p - buffer);
    return true;
}

bool XUtility::XaddNextTargetNumericDataToBuffer (unsigned char* buffer, unsigned int size, unsigned int& position,
                                                  const juce::String& target, int value)
{
    const auto digits = juce::String (value);
    return XaddNextNumericSegmentToBuffer (buffer, size, position,
                                           reinterpret_cast<const unsigned char*> (target.toRawUTF8()), (unsigned int) target.getNumBytesAsUTF8(),
                                           reinterpret_cast<const unsigned char*> (digits.toRawUTF8()), (unsigned int) digits.getNumBytesAsUTF8());
}

bool XUtility::XobtainNextTargetDataPairFromBuffer (unsigned char* buffer, unsigned int size, unsigned int& position,
                                                    unsigned char*& target, unsigned int& targetLength,
                                                    unsigned char*& data, unsigned int& dataLength)
{
    using namespace XUtilityPairBuffersDetail;

    target = nullptr;
    data = nullptr;
    targetLength = 0;
    dataLength = 0;

    if (buffer == nullptr || position >= size)
        return false;

    if (buffer[position] != targetStart)
    {
        dumpAround (buffer, size, (juce::int64) position - 30, 50, "Found wrong target -30 : ");
        dumpAround (buffer, size, position, 50, "Found wrong target 0 : ");
        return false;
    }

    unsigned int c = position + 1;

    while (c < size && buffer[c] != targetEnd)
    {
        if (buffer[c] == lastPairEnd || buffer[c] == pairSeparator)
            return false;

        ++c;
    }

    if (c >= size)
        return false;

    target = buffer + position;
    targetLength = c - position;
    const auto d = c + 1;

    if (d >= size)
        return false;

    unsigned int e = d;
    unsigned int next = 0;

    if (isStringTarget (target, targetLength))
    {
        while (e < size - 1 && buffer[e] != 0)
            ++e;

        next = e + 1;

        if (next < size && buffer[next] == pairSeparator)
            ++next;
    }
    else
    {
        while (e < size && buffer[e] != pairSeparator && buffer[e] != lastPairEnd)
            ++e;

        if (e >= size)
            return false;

        next = buffer[e] == pairSeparator ? e + 1 : e;
    }

    dataLength = e - d;
    data = dataLength > 0 ? buffer + d : nullptr;
    position = next;
    return true;
}

juce::String XUtility::XformatHexStringData (const void* data, unsigned int length)
{
    return XhexOfBytes (data, length, " ");
}

void XUtility::XdumpBuffer (const juce::String& caption, const void* data, unsigned int length)
{
   #if JUCE_DEBUG
    DBG (caption + XhexOfBytes (data, length, " "));
   #else
    juce::ignoreUnused (caption, data, length);
   #endif
}
