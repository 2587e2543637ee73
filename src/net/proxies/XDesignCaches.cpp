#include "net/proxies/XDesignCaches.h"

#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "ids/images/XDSPQueltoNetlist.h"
#include "ids/images/XDSPQueltoPreset.h"
#include "ids/images/XDSPQueltoSchematic.h"
#include "services/XLogger.h"

XDesignCaches::XResult XDesignCaches::XloadAndCheck (XDSPQueltoNetlist& netlist, XDSPQueltoSchematic& schematic, XDSPQueltoPreset& presets,
                                                     XVarnelDeviceDefinition* definition, const XReported& reported, const juce::String& owner)
{
    XResult result;
    const auto cores = definition != nullptr && definition->processor != nullptr ? definition->processor->numberOfCores : 1;

    // A unit whose netlist was never read here (one that never answered, or any host's made-up
    // unit) gets its netlist buffer only when its netlist is read.
    if (cores > (int) XDSPQueltoNetlist::C_maxCores)
        XLogger::Xlog (XLOG_ERROR, reported.netlistClass + "::XinitializeNetlistHeader: exceed max number of core");
    else if (netlist.XgetBuffer() == nullptr && ! XDSPQueltoNetlist::XhasCacheFile (reported.unitID))
        netlist.XdeferNetlistHeader (reported.unitID, (juce::uint32) cores);
    else
        netlist.XinitializeNetlistHeader (reported.unitID, (juce::uint32) cores);

    result.netlistStale = ! netlist.XloadFromCacheFile() || netlist.XgenerateHash() != reported.netlistHash;

    schematic.XsetDeviceID (reported.unitID, {}, C_noPowerOnPreset);
    result.schematicStale = ! schematic.XloadFromCacheFile() || schematic.XgenerateHash() != reported.schematicHash
                         || schematic.XgetBufferSize() != reported.schematicSize;

    presets.XinitializePresetHeader (reported.unitID);

    if (! presets.XloadFromCacheFile())
        XLogger::Xlog (XLOG_ERROR, owner + "::XsetDeviceDefinitionCache: Error loading preset local cache");

    presets.XgenerateAllHash();

    if (result.netlistStale)
    {
        XLogger::Xlog (XLOG_WARNING, owner + "::XsetDeviceDefinitionCache: netlist local cache and hash mismatch. Device : "
                                         + XLogger::XoutsideText (reported.deviceName));
        XLogger::Xlog (XLOG_WARNING, owner + "::XsetDeviceDefinitionCache: clearing device ID netlist hash value");
    }

    if (result.schematicStale)
    {
        XLogger::Xlog (XLOG_WARNING, owner + "::XsetDeviceDefinitionCache: schematic local cache and hash mismatch. Device : "
                                         + XLogger::XoutsideText (reported.deviceName));
        XLogger::Xlog (XLOG_WARNING, owner + "::XsetDeviceDefinitionCache: clearing device ID schematic hash value");
    }

    return result;
}

XDSPVarnel3rdPartyControlConfig& XDesignCaches::XthirdPartyConfigOf (juce::ReferenceCountedObjectPtr<XDSPVarnel3rdPartyControlConfig>& image,
                                                                      juce::uint64 unitID)
{
    if (image == nullptr)
    {
        image = new XDSPVarnel3rdPartyControlConfig();
        image->deviceID = unitID;
    }

    return *image;
}
