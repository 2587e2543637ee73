/*
 * Builds stamps from the modification time that stat() reports and the size and hash of the
 * content. XofFile reads the bytes and passes them to XofBytes, and any failure gives a stamp with
 * known false, which matches no other.
 */
#include "services/XFileStamp.h"

#include "services/XUtility.h"

#include <sys/stat.h>

namespace XFileStampDetail
{
    bool modifiedNs (const juce::File& file, juce::int64& ns)
    {
        struct stat info {};

        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            return false;

        // The cast comes before the product, so it is reckoned in 64 bits: 2 s and 5 ns give
        // 2000000005.
        ns = (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec;
        return true;
    }
}

XFileStamp XFileStamp::XofFile (const juce::File& file)
{
    juce::MemoryBlock content;

    if (! file.existsAsFile() || ! file.loadFileAsData (content))
        return {};

    return XofBytes (file, content.getData(), content.getSize());
}

XFileStamp XFileStamp::XofBytes (const juce::File& file, const void* data, size_t size)
{
    XFileStamp stamp;

    if (! XFileStampDetail::modifiedNs (file, stamp.modifiedNs))
        return {};

    stamp.known = true;
    stamp.size = (juce::int64) size;
    stamp.hash = XUtility::XgenerateContentHash (data, size);
    return stamp;
}

juce::String XFileStamp::XlogText() const
{
    if (! known)
        return "unknown";

    // juce::Time counts milliseconds.
    return juce::String (size) + " bytes, modified " + juce::Time (modifiedNs / 1000000).toISO8601 (true);
}
