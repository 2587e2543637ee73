#include "ids/images/XDSPQueltoSchematic.h"

#include "ids/images/XImageCacheFile.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

namespace XDSPQueltoSchematicDetail
{
    const juce::String caller ("XDSPQueltoSchematic");
    const juce::String suffix ("_Schematic.xml");
}

void XDSPQueltoSchematic::XsetDeviceID (juce::uint64 id, const juce::String& project, juce::uint16 preset)
{
    deviceID = id;
    projectID = project;
    powerOnPreset = preset;
}

unsigned char* XDSPQueltoSchematic::XcreateSchematicBuffer (juce::uint32 size)
{
    buffer.setSize (size, false);
    return static_cast<unsigned char*> (buffer.getData());
}

unsigned char* XDSPQueltoSchematic::XcreateReadBackBuffer (juce::uint32 size, juce::uint32 limit, const juce::String& caller)
{
    if (size > limit)
    {
        XLogger::Xlog (XLOG_ERROR, caller + "device reports a schematic of " + juce::String (size) + " bytes, more than the "
                                       + juce::String (limit) + " a read-back carries; not read");
        return nullptr;
    }

    return XcreateSchematicBuffer (size);
}

juce::String XDSPQueltoSchematic::XgenerateHash()
{
    hashText = XUtility::XgenerateHashText (buffer.getData(), buffer.getSize());
    return hashText;
}

bool XDSPQueltoSchematic::XwriteToCacheFile()
{
    using namespace XDSPQueltoSchematicDetail;
    return XImageCacheFile::XwriteToCache (caller, "schematic", deviceID, suffix, buffer.getData(), buffer.getSize());
}

bool XDSPQueltoSchematic::XloadFromCacheFile()
{
    using namespace XDSPQueltoSchematicDetail;
    return XImageCacheFile::XloadFromCache (caller, deviceID, suffix, buffer);
}
