#include "ids/images/XPelorandPanelConfig.h"

#include "ids/images/XImageCacheFile.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

unsigned char* XPelorandPanelConfig::XcreatePanelConfigBuffer (juce::uint32 length)
{
    config.setSize (length, false);
    return static_cast<unsigned char*> (config.getData());
}

unsigned char* XPelorandPanelConfig::XcreatePanelGenericProtocolBuffer (juce::uint32 length)
{
    genericProtocol.setSize (length, false);
    return static_cast<unsigned char*> (genericProtocol.getData());
}

juce::String XPelorandPanelConfig::XgenerateHash()
{
    hashText = XUtility::XgenerateHashText (config.getData(), config.getSize());
    return hashText;
}

bool XPelorandPanelConfig::XwriteToCacheFile()
{
    return XImageCacheFile::XwriteToCache ("XPelorandPanelConfig", "panel config", deviceID, "_Panel.xml",
                                           config.getData(), config.getSize());
}

//==============================================================================
XPelorandMiniPanelConfig::XPelorandMiniPanelConfig()
{
    std::memset (buffer, 0xFF, sizeof (buffer));
}

juce::String XPelorandMiniPanelConfig::XgenerateHash()
{
    hashText = XUtility::XgenerateHashText (buffer, XgetHashedLength());
    return hashText;
}

bool XPelorandMiniPanelConfig::XwriteToCacheFile()
{
    return XImageCacheFile::XwriteToCache ("XPelorandMiniPanelConfig", "mini panel config", deviceID, "_MiniPanel.dat",
                                           buffer, XgetHashedLength());
}

bool XPelorandMiniPanelConfig::XloadFromCacheFile()
{
    static const juce::String caller ("XPelorandMiniPanelConfig");
    auto stream = XImageCacheFile::XopenCacheFileToLoad (caller, deviceID, "_MiniPanel.dat");

    if (stream == nullptr)
        return false;

    if (stream->getTotalLength() > (juce::int64) C_bufferSize)
    {
        XLogger::Xlog (XLOG_ERROR, caller + "->XloadFromCacheFile: cache file size too large");
        usedLength = 0;
        return false;
    }

    unsigned char content[C_bufferSize];
    const auto read = stream->read (content, (int) C_bufferSize);

    if (read < 0 || read != stream->getTotalLength())
        return false;

    std::memset (buffer, 0xFF, sizeof (buffer));
    std::memcpy (buffer, content, (size_t) read);
    usedLength = (juce::uint32) read;
    return true;
}

//==============================================================================
namespace XPanelImageConfigDetail
{
    juce::String unitImageName (int number)
    {
        return "PanelImage_" + juce::String (number) + ".img";
    }
}

juce::String XPelorandPanelImageConfig::XsetNextImage (const juce::MemoryBlock* image)
{
    images.add (image);
    return XPanelImageConfigDetail::unitImageName (images.size());
}

juce::String XPelorandPanelImageConfig::XgetImageName (const juce::MemoryBlock* image) const
{
    const int index = images.indexOf (image);
    return index < 0 ? juce::String() : XPanelImageConfigDetail::unitImageName (index + 1);
}

//==============================================================================
void XPelorandWebFileListConfig::XclearArrays()
{
    fileSources.clear();
    fileTargets.clear();
    resourceNames.clear();
    resourceTargets.clear();
}

void XPelorandWebFileListConfig::XaddFileNameToList (const juce::String& source, const juce::String& target)
{
    fileSources.add (source);
    fileTargets.add (target);
}

void XPelorandWebFileListConfig::XaddResourceNameToList (const juce::String& resource, const juce::String& target)
{
    resourceNames.add (resource);
    resourceTargets.add (target);
}
