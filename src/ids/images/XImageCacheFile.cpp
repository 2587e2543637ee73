#include "ids/images/XImageCacheFile.h"

#include "services/XLogger.h"
#include "services/XStagedWrite.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

juce::File XImageCacheFile::XgetCacheFile (juce::uint64 deviceID, const juce::String& suffix)
{
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    const auto& folder = XSystemSetting::C_Singleton.appDataFolder;

    // Without a folder the name would land in the working or the root folder.
    if (! juce::File::isAbsolutePath (folder))
        return {};

    return juce::File (folder).getChildFile (juce::String (deviceID) + suffix);
}

bool XImageCacheFile::XwriteToCache (const juce::String& caller, const juce::String& kind, juce::uint64 deviceID,
                                     const juce::String& suffix, const void* data, size_t size)
{
    if (deviceID == 0)
    {
        XLogger::Xlog (XLOG_ERROR, caller + "->XwriteToCacheFile: Cannot read, device ID 0");
        return false;
    }

    const auto file = XgetCacheFile (deviceID, suffix);
    bool written = false;

    // An empty image empties the file, through the same staged write.
    if (file != juce::File())
        written = XStagedWrite::XwriteData (file, data, size).ok;

    if (! written)
        XLogger::Xlog (XLOG_ERROR, caller + "->XwriteToCacheFile: error removing old " + kind + " File:"
                                       + juce::String (deviceID) + suffix);

    return written;
}

std::unique_ptr<juce::FileInputStream> XImageCacheFile::XopenCacheFileToLoad (const juce::String& caller, juce::uint64 deviceID,
                                                                              const juce::String& suffix)
{
    if (deviceID == 0)
    {
        XLogger::Xlog (XLOG_ERROR, caller + "->XloadFromCacheFile: Cannot load, device ID 0");
        return nullptr;
    }

    const auto file = XgetCacheFile (deviceID, suffix);

    if (file == juce::File() || ! file.existsAsFile())
    {
        XLogger::Xlog (XLOG_ERROR, caller + "->XloadFromCacheFile: File Not Found" + juce::String (deviceID) + suffix);
        return nullptr;
    }

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->openedOk())
        return stream;

    XLogger::Xlog (XLOG_ERROR, caller + "->XloadFromCacheFile: Cannot open File:" + stream->getFile().getFileName());
    return nullptr;
}

bool XImageCacheFile::XloadFromCache (const juce::String& caller, juce::uint64 deviceID, const juce::String& suffix,
                                      juce::MemoryBlock& data)
{
    auto stream = XopenCacheFileToLoad (caller, deviceID, suffix);

    if (stream == nullptr)
        return false;

    const auto length = stream->getTotalLength();
    juce::MemoryBlock content;

    if (length > 0 && stream->readIntoMemoryBlock (content, (ssize_t) length) != (size_t) length)
    {
        XLogger::Xlog (XLOG_ERROR, caller + "->XloadFromCacheFile: Cannot read File:" + stream->getFile().getFileName());
        return false;
    }

    data.swapWith (content);
    return true;
}
