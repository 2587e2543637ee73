#include "net/proxies/XVarnelFamilyDeviceProxies.h"

#include "ids/XVarnelDeviceID.h"
#include "net/protocols/XVarnelService.h"
#include "services/XInstanceHome.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

#include <optional>

// The push of a compiled design to a Varnel DSP unit.

std::recursive_mutex XVarnelDSPDeviceProxy::C_deviceLoadingLock;
int XVarnelDSPDeviceProxy::C_concurrentProcessing = 0;
XConcurrentDownloadGate XVarnelDSPDeviceProxy::C_downloadGate (C_deviceLoadingLock, C_concurrentProcessing);

namespace
{
    const juce::String logPrefix ("XVarnelDSPDeviceProxy->xloadDeviceNetlistPresetSchematic: ");
    const juce::String blankHash (juce::String::repeatedString (" ", 32));

    constexpr int loadingPresetLabel = 261;
    constexpr int loadingGroupListLabel = 697;

    const char* const networkLogicPath = "/root/data/NetworkLogicConfig.xml";
    const char* const networkVoltagePath = "/root/data/NetworkVoltageConfig.xml";
    const char* const schedulerPath = "/root/data/scheduler.conf";
    const char* const controlSchematicPath = "/root/data/ProjectControlSchematic.xml";
    const char* const genericProtocolPath = "/root/data/CustomGenericProtocolConf.xml";
    const char* const luaDriverFolder = "/root/data/LuaDriverCache";

    /** What this instance's compile wrote for the load: never a file another instance wrote. */
    juce::File localFile (const juce::String& name)
    {
        return XInstanceHome::XgetCompileFile (name);
    }

    /** Uploads a local file's whole content when the file exists; true when it does not. */
    bool uploadIfPresent (XVarnelService& service, XVarnelDeviceID& unit, const juce::File& file, const juce::String& path)
    {
        juce::MemoryBlock bytes;

        if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
            return true;

        return service.XloadDeviceFile (&unit, path, bytes.getData(), (juce::uint32) bytes.getSize());
    }

    void putBigEndian (unsigned char* at, juce::uint64 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            at[i] = (unsigned char) (value >> (8 * (bytes - 1 - i)));
    }
}

bool XVarnelDSPDeviceProxy::xdownloadDesign (const juce::Array<juce::var>& values, bool force)
{
    auto* netlist = dynamic_cast<XDSPQueltoNetlist*> (values[0].getObject());
    auto* schematic = dynamic_cast<XDSPQueltoSchematic*> (values[1].getObject());
    auto* presets = dynamic_cast<XDSPQueltoPreset*> (values[2].getObject());
    auto* config = dynamic_cast<XDSPQuelto3rdPartyControlConfig*> (values[3].getObject());

    return C_downloadGate.XrunDownload (*this, [&]
    {
        const auto load = [&]
        {
            return xloadDeviceNetlistPresetSchematic (netlist, presets, schematic, config, (bool) values[4], values[5].toString(),
                                                      values[6].toString(), force);
        };

        const auto linkEndsBefore = XVarnelService::XLoadSteps::XlinkEndsSoFar();

        if (load())
            return true;

        // The unit ended the link after a request of the load was written (it restarted, or a
        // segment was lost at the wrong moment): it may have taken it or not. A load's steps are
        // made to be done again from the first (NetlistInit first): it starts once more, on a
        // new link, and fails only if that fails too.
        if (XVarnelService::XLoadSteps::XlinkEndsSoFar() == linkEndsBefore)
            return false;

        XLogger::Xlog (XLOG_ERROR, logPrefix + "Unit " + juce::String::toHexString ((juce::int64) XgetDeviceIDNumber())
                                         + " ended the link during the load: the load starts again from its first step");
        return load();
    });
}

bool XVarnelDSPDeviceProxy::xloadDeviceNetlistPresetSchematic (XDSPQueltoNetlist* netlist, XDSPQueltoPreset* presets,
                                                               XDSPQueltoSchematic* schematic, XDSPQuelto3rdPartyControlConfig* config,
                                                               bool touchConfig, const juce::String& name, const juce::String& projectText,
                                                               bool force)
{
    // The steps that log their own line fail with an empty text.
    const auto fail = [this] (const juce::String& text)
    {
        if (text.isNotEmpty())
            XLogger::Xlog (XLOG_ERROR, text);

        if (XisMultiStepBusy())
        {
            XendProgressPlan();
            XupdateDeviceIDLocalStatusFlag (QUELTO_LOCAL_STATUS_IN_PROGRESS, false);
        }

        return false;
    };

    if (netlist == nullptr || presets == nullptr || schematic == nullptr || config == nullptr)
        return fail (logPrefix + "Null netlist, preset, schematic or config passed in!");

    auto unit = xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();

    if (unit == nullptr || service == nullptr)
        return fail (logPrefix + "Invalid Device ID object");

    // A list the unit cannot take is refused before anything is sent.
    if (schematic->XgetProjectGroupIDs().size() > C_maxProjectGroups)
        return fail (logPrefix + "error updating device group ID! More than " + juce::String (C_maxProjectGroups) + " project groups.");

    // Every step of the load, its value exchanges too, waits as its transfers do; the value
    // read after it has its own waits.
    std::optional<XVarnelService::XLoadSteps> loadSteps;
    loadSteps.emplace();

    const auto netlistHash = netlist->XgenerateHash();
    const auto netlistSize = netlist->XgetDataSize();
    const auto schematicHash = schematic->XgetHashText().isNotEmpty() ? schematic->XgetHashText() : schematic->XgenerateHash();
    const auto schematicSize = schematic->XgetBufferSize();
    bool needNetlist = true;

    if (! force)
    {
        // The unit's project ID is read into a local: the caller's image keeps its own.
        juce::String unitProjectID, unitNetlistHash, unitSchematicHash;
        juce::uint32 unitNetlistSize = 0, unitSchematicSize = 0;

        if (! service->XreadDeviceConfigInfo (unit.get(), unitProjectID, unitNetlistHash, unitNetlistSize, unitSchematicHash, unitSchematicSize))
            return fail (logPrefix + "error reading Netlist or Schematic info!");

        if (unitNetlistHash == netlistHash && unitSchematicSize == schematicSize && unitSchematicHash == schematicHash)
        {
            XLogger::Xlog (XLOG_INFO, logPrefix + "No need to load same netlist to device. Return.");
            needNetlist = false;
        }
    }

    // Changed slots are sent, slots the design lost are removed.
    juce::Array<juce::uint16> changed, removed;

    for (juce::uint16 slot = 0; slot < (juce::uint16) juce::jmin (presets->XgetSlotCount(), XDSPQueltoPreset::C_maxSlots); ++slot)
        presets->XgenerateHash (slot);

    {
        const juce::ScopedLock sl (designLock);

        for (juce::uint16 slot = 0; slot < XDSPQueltoPreset::C_maxSlots; ++slot)
        {
            if (presets->XhasPreset (slot))
            {
                if (presets->XgetHash (slot) != presetCache->XgetHash (slot))
                    changed.add (slot);
            }
            else if (presetCache->XgetHash (slot).isNotEmpty())
            {
                removed.add (slot);
            }
        }
    }

    const bool presetWork = ! changed.isEmpty() || ! removed.isEmpty();
    const unsigned char noConfig[2] = { 0, 0 };
    const bool hasConfig = config->XgetNumOfConfig() != 0;
    const void* configData = hasConfig ? (const void*) config->XgetBuffer() : (const void*) noConfig;
    const juce::uint32 configLength = hasConfig ? config->XgetBufferSize() : 2;

    XbeginProgressPlan ((presetWork ? 2 * changed.size() : 0) + (needNetlist ? 4 : 0) + 3);
    auto* cardNetlist = dynamic_cast<XDSPVarnelNetlist*> (netlist);

    if (needNetlist)
    {
        const bool sent = service->XsendTCPStringCommand (unit.get(), VARNEL_COMMAND_RUN, "/Dev/NetlistInit", "1")
                       && service->XsetDeviceConfigInfo (unit.get(), {}, blankHash, 0, blankHash, 0)
                       && service->XloadDeviceNetlist (unit.get(), netlist->XgetBuffer(), netlistSize)
                       && service->XloadDeviceSchematic (unit.get(), schematic->XgetBuffer(), schematicSize)
                       && service->XsetDeviceConfigInfo (unit.get(), schematic->XgetProjectID(), netlistHash, netlistSize, schematicHash, schematicSize);

        if (! sent)
            return fail (logPrefix + "error updating device Netlist/Schematic!");

        if (cardNetlist != nullptr && cardNetlist->cardCount != 0)
        {
            unsigned char cards[4 * XDSPVarnelNetlist::C_cardSlotCount] = {};
            const auto count = juce::jmin (cardNetlist->cardCount, (juce::uint32) XDSPVarnelNetlist::C_cardSlotCount);

            for (juce::uint32 i = 0; i < count; ++i)
                putBigEndian (cards + 4 * i, cardNetlist->cardIDs[i], 4);

            if (! service->XloadDeviceCardConfigInfo (unit.get(), cards, 4 * count))
                return fail (logPrefix + "error loading card config to device");
        }
    }

    if (presetWork)
    {
        const auto& loading = XLabelText::XgetLabel (loadingPresetLabel);

        for (auto slot : changed)
        {
            juce::uint32 size = 0;
            auto* bytes = presets->XgetFilledPresetBuffer (slot, size);
            XupdateDeviceIDLocalProgress (true, false, loading, 0.0);

            if (bytes == nullptr || size == 0
                || ! service->XsendTCPBinaryCommand (unit.get(), VARNEL_COMMAND_UPLOAD, "/Dev/Preset/" + juce::String (slot + 1), bytes, (juce::int32) size))
                return fail (logPrefix + "error loading preset data for Preset ID:" + juce::String (slot));

            XupdateDeviceIDLocalProgress (false, true, loading, 1.0);
        }

        if (! removed.isEmpty() && ! service->XremoveDevicePreset (unit.get(), removed))
            return fail (logPrefix + "error deleting old preset data");
    }

    if (configLength != 0 && ! service->XloadDevice3rdPartyConfig (unit.get(), configData, configLength))
        return fail (logPrefix + "error updating device 3rd Party Config!");

    if (! xloadDesignFiles (*unit, *netlist, *schematic, touchConfig, projectText))
        return fail ({});

    if (! xverifyDesign (*unit, needNetlist, *netlist, *schematic, *presets, *config))
        return fail ({});

    if (! service->XsendDevicePowerOnPresetRequest (unit.get(), schematic->XgetPowerOnPreset()))
        return fail (logPrefix + "error setting device power on preset!");

    if (! service->XsendTCPStringCommand (unit.get(), VARNEL_COMMAND_SET_STR, "/Dev/Name", name))
        return fail (logPrefix + "error setting device name!");

    // The record follows the name the design gave the unit (a failed answer is logged; the
    // next identity request brings it).
    service->XsendDeviceInfoRequest (unit.get());

    if (needNetlist && ! service->XsendTCPStringCommand (unit.get(), VARNEL_COMMAND_RUN, "/Dev/NetlistRun", "1"))
        return fail (logPrefix + "error issuing netlist run command to device!");

    if (unit->wanBased)
    {
        service->XdisconnectRemoteDevice (unit.get(), false);
        service->XreconnectRemoteDeviceUpdateConnection (unit.get());
    }

    // The value read that follows runs a plan of its own; the record's busy flag ends here.
    loadSteps.reset();
    XendProgressPlan();
    XupdateDeviceIDLocalStatusFlag (QUELTO_LOCAL_STATUS_IN_PROGRESS, false);

    if (! XupdateAllDSPValueFromNetwork())
        return fail (logPrefix + "error reading back current value from device!");

    XsetProxyReadyStatus (1);
    return true;
}

bool XVarnelDSPDeviceProxy::xloadDesignFiles (XVarnelDeviceID& unit, XDSPQueltoNetlist& netlist, XDSPQueltoSchematic& schematic,
                                              bool touchConfig, const juce::String& projectText)
{
    auto& service = *XVarnelService::XgetInstance();
    auto* cardNetlist = dynamic_cast<XDSPCardNetlist*> (&netlist);
    const auto fail = [] (const juce::String& text) { XLogger::Xlog (XLOG_ERROR, text); return false; };

    // The network tables and the Lua drivers do not fail the load (not every unit may take the
    // tables); the files that did not reach the unit are told to the user once this step ends.
    juce::StringArray notTaken;
    const juce::ScopeGuard tell { [&] { xreportFilesNotTaken (unit, notTaken); } };

    if (cardNetlist != nullptr)
    {
        const auto tableSize = (juce::uint32) (XDSPCardNetlist::C_networkTableEntries * XDSPCardNetlist::C_networkTableEntrySize);

        if (! service.XloadDeviceFile (&unit, networkLogicPath, cardNetlist->XgetNetworkLogicTable(), tableSize))
        {
            XLogger::Xlog (XLOG_ERROR, logPrefix + "error uploading Logic network config buffer");
            notTaken.add (XLiteral::XformatLiteral (XMessageRow::networkLogicTableNotTaken, { networkLogicPath }));
        }

        if (! service.XloadDeviceFile (&unit, networkVoltagePath, cardNetlist->XgetNetworkControlTable(), tableSize))
        {
            XLogger::Xlog (XLOG_ERROR, logPrefix + "error uploading Voltage network config buffer");
            notTaken.add (XLiteral::XformatLiteral (XMessageRow::networkVoltageTableNotTaken, { networkVoltagePath }));
        }
    }

    const auto& groups = schematic.XgetProjectGroupIDs();

    if (groups.isEmpty())
        return fail (logPrefix + "error updating empty device group ID!");

    {
        juce::HeapBlock<unsigned char> list ((size_t) groups.size() * 8, true);

        for (int i = 0; i < groups.size(); ++i)
            putBigEndian (list.get() + 8 * i, (juce::uint64) groups.getUnchecked (i), 8);

        const auto& loading = XLabelText::XgetLabel (loadingGroupListLabel);
        XupdateDeviceIDLocalProgress (true, false, loading, 0.0);

        if (! service.XsendTCPBinaryCommand (&unit, VARNEL_COMMAND_PROJECT_GROUP, "/Dev/GroupID", list.get(), groups.size() * 8))
            return fail (logPrefix + "error updating device group ID!");

        XupdateDeviceIDLocalProgress (false, true, loading, 1.0);
    }

    const bool scheduler = netlist.scheduleOption != 0;
    const bool controller = netlist.controllerOption != 0;

    if (scheduler && ! uploadIfPresent (service, unit, localFile ("systemScheduler.conf"), schedulerPath))
        return fail (logPrefix + "error loading scheduler config file");

    if (controller)
    {
        if (! uploadIfPresent (service, unit, localFile ("ProjectControlSchematic.xml"), controlSchematicPath))
            return fail (logPrefix + "error loading controller config file");

        if (cardNetlist != nullptr && cardNetlist->XgetGenericProtocolBuffer() != nullptr && cardNetlist->XgetGenericProtocolLength() != 0)
        {
            if (! service.XloadDeviceFile (&unit, genericProtocolPath, cardNetlist->XgetGenericProtocolBuffer(), cardNetlist->XgetGenericProtocolLength()))
                return fail ("XVarnelDSPDeviceProxy::xloadDeviceNetlistPresetSchematic error updating device generic protocol definition!");
        }
        else if (! service.XdeleteDeviceFile (&unit, genericProtocolPath))
        {
            return fail (logPrefix + "error deleting device generic protocol definition!");
        }

        if (cardNetlist != nullptr)
            xuploadLuaDrivers (service, unit, cardNetlist->XgetLuaDriverList(), luaDriverFolder, logPrefix + "error updating Lua device driver definition!",
                               notTaken);
    }

    if (! service.XsendTCPCommand (&unit, VARNEL_COMMAND_SET, "/Dev/Scheduler/Enable", scheduler ? "1" : "0")
        || ! service.XsendTCPCommand (&unit, VARNEL_COMMAND_SET, "/Dev/Controller/Enable", controller ? "1" : "0"))
        return fail (logPrefix + "Device option setup error");

    // The backup and the touch-panel file go only when they differ from what the unit holds.
    const auto backup = localFile ("TempProjectXML.zip");

    if (scheduler && projectText.isNotEmpty() && backup.existsAsFile())
    {
        if (XUtility::XgenerateFileHashCode (backup) != unit.projectBackupHash
            && ! uploadIfPresent (service, unit, backup, C_projectBackupFileName))
            return fail (logPrefix + "error loading project backup file");
    }
    else if (projectBackupAvailable.load())
    {
        service.XdeleteDeviceFile (&unit, C_projectBackupFileName);
    }

    if (touchConfig)
    {
        const auto touch = localFile (juce::String (unit.deviceID) + "temp_TavlinConfig.xml");

        if (touch.existsAsFile() && XUtility::XgenerateFileHashCode (touch) != unit.touchConfigHash
            && ! uploadIfPresent (service, unit, touch, C_tavlinConfigFileName))
            return fail (logPrefix + "error loading touch panel config file");
    }
    else if (touchConfigAvailable.load())
    {
        service.XdeleteDeviceFile (&unit, C_tavlinConfigFileName);
    }

    return true;
}

bool XVarnelDSPDeviceProxy::xverifyDesign (XVarnelDeviceID& unit, bool needNetlist, XDSPQueltoNetlist& netlist, XDSPQueltoSchematic& schematic,
                                           XDSPQueltoPreset& presets, XDSPQuelto3rdPartyControlConfig& config)
{
    const auto fail = [] (const juce::String& text) { XLogger::Xlog (XLOG_ERROR, text); return false; };
    auto* service = XVarnelService::XgetInstance();

    // Holding the design lock waits for an online check of the unit that runs now; the check
    // below then reads what the unit holds after the download.
    const juce::ScopedLock sl (designLock);

    if (! xcheckOnline (unit, needNetlist, false, false) || netlistCache->XgenerateHash() != netlist.XgenerateHash()
        || schematicCache->XgenerateHash() != (schematic.XgetHashText().isNotEmpty() ? schematic.XgetHashText() : schematic.XgenerateHash()))
        return fail (logPrefix + "Netlist verification error");

    presetCache->XgenerateAllHash();

    for (juce::uint16 slot = 0; slot < XDSPQueltoPreset::C_maxSlots; ++slot)
        if (presets.XhasPreset (slot) && presets.XgetHash (slot) != presetCache->XgetHash (slot))
            return fail (logPrefix + "Preset:" + juce::String (slot) + " verification error!");

    auto& unitConfig = XgetThirdPartyConfigCache();
    auto* buffer = unitConfig.XgetBuffer();
    const auto expected = config.XgetNumOfConfig();
    const bool read = service->XreadDevice3rdPartyConfig (&unit, buffer, unitConfig.XgetBufferSize());

    if (! read || juce::ByteOrder::bigEndianShort (buffer) != expected
        || (expected != 0 && XDSPQuelto3rdPartyControlConfig::XgenerateHash (config.XgetBuffer(), config.XgetBufferSize())
                                 != XDSPQuelto3rdPartyControlConfig::XgenerateHash (buffer, unitConfig.XgetBufferSize())))
        return fail (logPrefix + "3rd party config verification error!");

    if (! netlistCache->XwriteToCacheFile() || ! schematicCache->XwriteToCacheFile() || ! presetCache->XwriteToCacheFile()
        || ! unitConfig.XwriteToCacheFile())
        return fail (logPrefix + "error saving netlist, schematic, preset or 3rd party config to cache file!");

    const auto storedNetlistHash = netlistCache->XgenerateHash();
    const auto storedSchematicHash = schematicCache->XgenerateHash();
    const auto storedSchematicSize = schematicCache->XgetBufferSize();
    const auto storedNetlistSize = netlist.XgetDataSize();

    xwithVarnelRecord<bool> (false, [&] (XVarnelDeviceID& r)
    {
        r.netlistHash = storedNetlistHash;
        r.schematicHash = storedSchematicHash;
        r.netlistSize = storedNetlistSize;
        r.schematicSize = storedSchematicSize;
        return true;
    });

    XsendAction (C_proxyActionDesignFiles);
    return true;
}
