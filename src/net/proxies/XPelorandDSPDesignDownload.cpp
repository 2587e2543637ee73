#include "net/proxies/XPelorandDeviceProxies.h"

#include "ids/XPelorandDeviceID.h"
#include "net/protocols/XPelorandService.h"
#include "services/XLogger.h"

// The push of a compiled design to a Pelorand DSP unit: what changed goes over, is read back
// and compared, the verified images go into the unit's cache files, then the unit runs it.

namespace
{
    const juce::String C_downloadLog ("XPelorandDSPDeviceProxy->xloadDeviceNetlistPresetSchematic: ");
    constexpr juce::uint16 C_presetSlots = 70;
    constexpr juce::uint32 C_netlistInfoSize = 4096;
    constexpr juce::uint8 C_initializeAction = 1;

    /** The first argument of the kind: callers hand the four images over in either order. */
    template <typename Image>
    Image* imageOf (const juce::Array<juce::var>& values)
    {
        for (int i = 0; i < 4; ++i)
            if (auto* image = dynamic_cast<Image*> (values[i].getObject()))
                return image;

        return nullptr;
    }
}

bool XPelorandDSPDeviceProxy::xdownloadDesign (const juce::Array<juce::var>& values, bool force)
{
    return xloadDeviceNetlistPresetSchematic (imageOf<XDSPQueltoNetlist> (values), imageOf<XDSPQueltoPreset> (values),
                                              imageOf<XDSPQueltoSchematic> (values), imageOf<XDSPQuelto3rdPartyControlConfig> (values),
                                              values[4].toString(), force);
}

bool XPelorandDSPDeviceProxy::xloadDeviceNetlistPresetSchematic (XDSPQueltoNetlist* newNetlist, XDSPQueltoPreset* newPresets,
                                                                 XDSPQueltoSchematic* newSchematic, XDSPQuelto3rdPartyControlConfig* newConfig,
                                                                 const juce::String& name, bool force)
{
    // Each step goes only while this proxy is the unit's: once its manager retired it (the
    // unit came back as another model and has a proxy of that one), nothing more is sent.
    const auto ours = [this] { return ! XisRetired(); };
    const auto fail = [this] (const juce::String& text)
    {
        XLogger::Xlog (XLOG_ERROR, C_downloadLog + (XisRetired() ? "the unit was replaced during the load (" + text + "); nothing more sent" : text));

        if (XisMultiStepBusy())
            XendProgressPlan();

        return false;
    };

    if (newNetlist == nullptr || newPresets == nullptr || newSchematic == nullptr || newConfig == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, C_downloadLog + "Null netlist, preset, schematic or config passed in!");
        return false;
    }

    auto record = xgetPelorandSnapshot();
    auto* service = XPelorandService::XgetInstance();

    if (record == nullptr || service == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, C_downloadLog + "Invalid Device ID object");
        return false;
    }

    // One download of a unit at a time.
    if (downloadRunning.exchange (true))
    {
        XLogger::Xlog (XLOG_ERROR, C_downloadLog + "a design download of this device runs already!");
        return false;
    }

    const juce::ScopeGuard running { [this] { downloadRunning = false; } };

    // The download holds the online-check flag (waiting for a check that runs) and then the
    // design lock, in the order a check takes them: its verification never skips for another
    // check, and no check reads the unit's design halfway through the transfers.
    if (! xwaitForOnlineCheckProcess())
        return false;

    const juce::ScopeGuard checking { [this] { xendOnlineCheckProcess(); } };
    const juce::ScopedLock dl (designLock);
    auto* unit = record.get();
    xprepareImages (unit->deviceID);
    const auto newNetlistHash = newNetlist->XgenerateHash();
    const auto newSchematicHash = newSchematic->XgetHashText().isNotEmpty() ? newSchematic->XgetHashText() : newSchematic->XgenerateHash();
    bool loadNetlist = true;

    if (! force)
    {
        juce::uint32 unitNetlistSize = 0, unitSchematicSize = 0;
        juce::String unitNetlistHash, unitSchematicHash;

        if (! (ours() && service->XsendNetlistInfoRequest (unit, unitNetlistSize, unitNetlistHash))
            || ! (ours() && service->XsendSchematicInfoRequest (unit, unitSchematicSize, unitSchematicHash)))
            return fail ("error reading Netlist or Schematic info!");

        if (unitNetlistHash == newNetlistHash && unitSchematicSize == newSchematic->XgetBufferSize() && unitSchematicHash == newSchematicHash)
        {
            XLogger::Xlog (XLOG_INFO, C_downloadLog + "No need to load same netlist to device. Return.");
            loadNetlist = false;
        }
    }

    // Which slots the design has (mask 0x00) and which of them the unit holds differently.
    juce::uint8 mask[C_presetSlots];
    juce::Array<juce::uint16> changedSlots;
    newPresets->XgenerateAllHash();

    for (juce::uint16 slot = 0; slot < C_presetSlots; ++slot)
    {
        mask[slot] = newPresets->XhasPreset (slot) ? 0x00 : 0xFF;

        if (mask[slot] == 0x00 && newPresets->XgetHash (slot) != presets->XgetHash (slot))
            changedSlots.add (slot);
    }

    // The unit's configuration is always replaced: a design without 3rd-party entries sends the
    // empty image (count 0, every other byte 0xFF), or the unit would keep the old one and map
    // its names onto the new netlist.
    const auto entries = newConfig->XgetNumOfConfig();
    XDSPPelorand3rdPartyControlConfig emptyConfig;
    const auto* configBytes = entries > 0 ? newConfig->XgetBuffer() : emptyConfig.XgetBuffer();
    const auto configSize = entries > 0 ? newConfig->XgetBufferSize() : emptyConfig.XgetBufferSize();

    XbeginProgressPlan ((loadNetlist ? 5 : 1) + 2 * changedSlots.size() + 2);

    if (loadNetlist
        && ! (ours() && service->XloadNetlistInfoToDevice (unit, 0, {}) && ours() && service->XloadSchematicInfoToDevice (unit, 0, {})
              && ours() && service->XloadNetlistToDevice (unit, newNetlist->XgetBuffer(), newNetlist->XgetDataSize())
              && ours() && service->XloadSchematicToDevice (unit, newSchematic->XgetBuffer(), newSchematic->XgetBufferSize())
              && ours() && service->XloadNetlistInfoToDevice (unit, C_netlistInfoSize, newNetlistHash)
              && ours() && service->XloadSchematicInfoToDevice (unit, newSchematic->XgetBufferSize(), newSchematicHash)))
        return fail ("error updating device Netlist/Schematic!");

    for (auto slot : changedSlots)
    {
        juce::uint32 size = 0;
        auto* data = newPresets->XgetFilledPresetBuffer (slot, size);

        if (data == nullptr || size == 0 || ! ours() || ! service->XloadPresetDataToDevice (unit, slot, data, size))
            return fail ("error loading preset data for Preset ID:" + juce::String (slot));
    }

    if (! ours() || ! service->Xload3rdPartyConfigToDevice (unit, configBytes, configSize))
        return fail (entries > 0 ? juce::String ("error updating device 3rd Party Config!")
                                 : juce::String ("error updating device 3rd Party Config! The unit refused the empty configuration (no 3rd-party entries)."));

    // Verification: the check reads back into this proxy's images what the unit reports
    // differently from them (netlist and schematic always after a load).
    if (! ours() || ! xrunOnlineCheck (loadNetlist, false, false) || netlist->XgenerateHash() != newNetlistHash
        || schematic->XgenerateHash() != newSchematicHash)
        return fail ("Netlist verification error");

    presets->XgenerateAllHash();

    for (juce::uint16 slot = 0; slot < C_presetSlots; ++slot)
        if (mask[slot] == 0x00 && presets->XgetHash (slot) != newPresets->XgetHash (slot))
            return fail ("Preset:" + juce::String (slot) + " verification error!");

    // Its count read back must be the design's; a configuration with entries must come
    // back whole.
    if (! ours() || ! service->Xread3rdPartyConfigFromDevice (unit, thirdPartyConfig->XgetBuffer(), thirdPartyConfig->XgetBufferSize())
        || thirdPartyConfig->XgetNumOfConfig() != entries
        || (entries > 0
            && XDSPQuelto3rdPartyControlConfig::XgenerateHash (configBytes, configSize)
                   != XDSPQuelto3rdPartyControlConfig::XgenerateHash (thirdPartyConfig->XgetBuffer(), thirdPartyConfig->XgetBufferSize())))
        return fail ("3rd party config verification error!");

    if (! ours() || ! (netlist->XwriteToCacheFile() && schematic->XwriteToCacheFile() && presets->XwriteToCacheFile() && thirdPartyConfig->XwriteToCacheFile()))
        return fail ("error saving netlist, schematic, preset or 3rd party config to cache file!");

    xrecordVerifiedDesign (netlist->XgetHashText(), C_netlistInfoSize, schematic->XgetHashText(), schematic->XgetBufferSize());

    if (! ours() || ! service->XloadPresetMaskToDevice (unit, mask, C_presetSlots))
        return fail ("error loading preset mask");

    if (! ours() || ! service->XsendDeviceNameChangeRequest (unit, name))
        return fail ("error setting device name!");

    if (! ours() || ! service->xtcpSendSimpleCPUActionCommandMessage (unit, PELORAND_CPU_INITIALIZE, C_initializeAction))
        return fail ("error initializing device!");

    if (loadNetlist && (! ours() || ! service->XsendDeviceNetlistRunRequest (unit)))
        return fail ("error issuing netlist run command to device!");

    if (! ours() || ! XupdateAllDSPValueFromNetwork())
        return fail ("error reading back current value from device!");

    // The value read is the plan's last step; the plan ends here whatever the read did with it.
    if (XisMultiStepBusy())
        XendProgressPlan();

    XsetProxyReadyStatus (1);
    return true;
}
