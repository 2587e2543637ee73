#include "net/proxies/XPelorandDeviceProxies.h"

#include "ids/XPelorandDeviceID.h"
#include "net/protocols/XPelorandService.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

#include <cstring>

// A mini panel keeps its configuration where a DSP unit keeps its netlist: the unit's netlist
// info describes the configuration, its schematic info the schematic text.

namespace
{
    const juce::String C_miniLoadLog ("XPelorandMiniDeviceProxy::xloadDeviceMiniPanelConfig: ");
    const juce::String C_miniCheckLog ("XPelorandMiniDeviceProxy::xcheckMiniDeviceOnlineAction: ");
    constexpr juce::uint32 C_miniNoConfig = 0xFFFFFFFF;
    constexpr juce::uint16 C_miniSegmentSize = 1024;
    /** Label row of the load's progress text, "Load Mini Panel". */
    constexpr int C_miniLoadLabelRow = 279;
}

XPelorandMiniDeviceProxy::XPelorandMiniDeviceProxy (XDeviceID* record)
    : XPelorandDeviceProxy (record), config (new XPelorandMiniPanelConfig()), schematic (new XDSPQueltoSchematic())
{
    auto unit = xgetPelorandSnapshot();

    if (unit == nullptr)
        return;

    config->deviceID = unit->deviceID;
    schematic->XsetDeviceID (unit->deviceID, {}, 1000);

    const bool loaded = config->XloadFromCacheFile();
    const auto cachedHash = config->XgenerateHash();

    if (! loaded || cachedHash != unit->netlistHash)
    {
        // The record keeps its hash: the panel's configuration is only read back after a load.
        XLogger::Xlog (XLOG_ERROR, "XPelorandMiniDeviceProxy::XPelorandMiniDeviceProxy: panel mini local cache and hash mismatch");
        XLogger::Xlog (XLOG_ERROR, "Cache File Hash:" + cachedHash);
        XLogger::Xlog (XLOG_ERROR, "DeviceID Hash:" + unit->netlistHash);
    }
}

XPelorandMiniDeviceProxy::~XPelorandMiniDeviceProxy() = default;

bool XPelorandMiniDeviceProxy::XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values)
{
    if (command == C_proxyCommandLoadMiniPanelConfig && values.size() == 4)
    {
        auto* newConfig = dynamic_cast<XPelorandMiniPanelConfig*> (values[0].getObject());
        auto* newSchematic = dynamic_cast<XDSPQueltoSchematic*> (values[1].getObject());

        if (newConfig == nullptr || newSchematic == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, C_miniLoadLog + "Null config or schematic passed in!");
            return false;
        }

        return xloadDeviceMiniPanelConfig (newConfig, newSchematic, values[2].toString(), (bool) values[3]);
    }

    return XPelorandDeviceProxy::XperformRemoteCommand (command, values);
}

bool XPelorandMiniDeviceProxy::xloadDeviceMiniPanelConfig (XPelorandMiniPanelConfig* newConfig, XDSPQueltoSchematic* newSchematic,
                                                          const juce::String& name, bool force)
{
    auto unit = xgetPelorandSnapshot();
    auto* service = XPelorandService::XgetInstance();

    if (unit == nullptr || service == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandMiniDeviceProxy::xloadDevicePanelConfig: Invalid Device ID object");
        return false;
    }

    // The caller's images are only read here: their hashes are computed, not stored.
    const auto length = newConfig->XgetHashedLength();
    const auto configHash = XUtility::XgenerateHashText (newConfig->buffer, length);
    const auto schematicHash = XUtility::XgenerateHashText (newSchematic->XgetBuffer(), newSchematic->XgetBufferSize());

    if (! force)
    {
        juce::uint32 unitConfigSize = 0, unitSchematicSize = 0;
        juce::String unitConfigHash, unitSchematicHash;

        if (! service->XsendNetlistInfoRequest (unit.get(), unitConfigSize, unitConfigHash)
            || ! service->XsendSchematicInfoRequest (unit.get(), unitSchematicSize, unitSchematicHash))
        {
            XLogger::Xlog (XLOG_ERROR, C_miniLoadLog + "error reading Config or Schematic info!");
            return false;
        }

        if (unitConfigSize == length && unitConfigHash == configHash && unitSchematicSize == newSchematic->XgetBufferSize()
            && unitSchematicHash == schematicHash)
        {
            XLogger::Xlog (XLOG_INFO, "XPelorandDSPDeviceProxy->xloadDeviceMiniPanelConfig: No need to load same config to device. Return.");
            return true;
        }
    }

    XbeginProgressPlan (4);

    const auto fail = [this] (const juce::String& text)
    {
        XLogger::Xlog (XLOG_ERROR, text);
        XendProgressPlan();
        return false;
    };

    XPelorandCPUPanelMiniLoadMessage segment;
    segment.XinitializeMessage();
    segment.XloadCommand (PELORAND_CPU_MINI_PANEL_LOAD_SEGMENT, 0, 0);

    // The unit's info records are cleared first, so a load broken off leaves no stale match.
    if (! (service->XloadNetlistInfoToDevice (unit.get(), 0, {}) && service->XloadSchematicInfoToDevice (unit.get(), 0, {})
           && service->xtcpSendCommandSequenceAndGetReply (unit.get(), PELORAND_SEQUENCE_LOAD, PELORAND_CPU_MINI_PANEL_LOAD_BEGIN,
                                                           PELORAND_CPU_MINI_PANEL_LOAD_END, PELORAND_LOAD_DEFAULT, C_miniSegmentSize, segment,
                                                           newConfig->buffer, length, false, C_miniLoadLabelRow)
           && service->XloadSchematicToDevice (unit.get(), newSchematic->XgetBuffer(), newSchematic->XgetBufferSize())
           && service->XloadNetlistInfoToDevice (unit.get(), length, configHash)
           && service->XloadSchematicInfoToDevice (unit.get(), newSchematic->XgetBufferSize(), schematicHash)))
        return fail (C_miniLoadLog + "error updating device Panel Config!");

    juce::String keptSchematicHash;
    juce::uint32 keptSchematicSize = 0;

    {
        const juce::ScopedLock sl (imageLock);

        if (! xcheckMiniDeviceOnlineAction (false, false) || config->XgenerateHash() != configHash || schematic->XgenerateHash() != schematicHash)
            return fail (C_miniLoadLog + "error reading device Panel Config!");

        XendProgressPlan();

        if (! (config->XwriteToCacheFile() && schematic->XwriteToCacheFile()))
        {
            XLogger::Xlog (XLOG_ERROR, "XPelorandMiniDeviceProxy->xloadDeviceMiniPanelConfig: error saving config to cache file!");
            return false;
        }

        keptSchematicHash = schematic->XgetHashText();
        keptSchematicSize = schematic->XgetBufferSize();
    }

    xrecordVerifiedDesign (configHash, length, keptSchematicHash, keptSchematicSize);

    if (! service->XsendDeviceNameChangeRequest (unit.get(), name))
    {
        XLogger::Xlog (XLOG_ERROR, C_miniLoadLog + "error setting device name!");
        return false;
    }

    if (! service->XsendRemoteResetRequest (unit.get(), false))
    {
        XLogger::Xlog (XLOG_ERROR, C_miniLoadLog + "error remote reset device!");
        return false;
    }

    return true;
}

bool XPelorandMiniDeviceProxy::xcheckMiniDeviceOnlineAction (bool, bool)
{
    if (! xstartOnlineCheckProcess())
        return true;

    const juce::ScopeGuard checking { [this] { xendOnlineCheckProcess(); } };
    auto unit = xgetPelorandSnapshot();

    if (unit == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, C_miniCheckLog + "Invalid Device ID object");
        return false;
    }

    const juce::ScopedLock sl (imageLock);
    return xreadBack (*unit);
}

bool XPelorandMiniDeviceProxy::xreadBack (XPelorandDeviceID& unit)
{
    auto* service = XPelorandService::XgetInstance();
    juce::uint32 configSize = 0, schematicSize = 0;
    juce::String configHash, schematicHash;

    if (service == nullptr || ! service->XsendNetlistInfoRequest (&unit, configSize, configHash)
        || ! service->XsendSchematicInfoRequest (&unit, schematicSize, schematicHash))
    {
        XLogger::Xlog (XLOG_ERROR, C_miniCheckLog + "error reading Config or Schematic info!");
        return false;
    }

    if (configSize == C_miniNoConfig || schematicSize == C_miniNoConfig)
    {
        XLogger::Xlog (XLOG_INFO, C_miniCheckLog + "Empty Config and Schematic");
        XsetProxyReadyStatus (3);
        return false;
    }

    // The unit's word decides how much is read: never more than the image holds.
    if (configSize > XPelorandMiniPanelConfig::C_bufferSize)
    {
        XLogger::Xlog (XLOG_ERROR, C_miniCheckLog + "device reports a config of " + juce::String (configSize) + " bytes, more than "
                                       + juce::String (XPelorandMiniPanelConfig::C_bufferSize));
        return false;
    }

    // Behind the data the buffer holds its fill, as the configuration travels.
    std::memset (config->buffer, 0xFF, sizeof (config->buffer));

    if (! service->XreadMiniPanelConfigFromDevice (&unit, config->buffer, configSize))
    {
        XLogger::Xlog (XLOG_ERROR, C_miniCheckLog + "error reading Config Data from Device!");
        return false;
    }

    config->usedLength = configSize;
    config->XgenerateHash();

    auto* buffer = schematic->XcreateReadBackBuffer (schematicSize, XPelorandService::C_maximumSchematicSize, C_miniCheckLog);

    if (buffer == nullptr || ! service->XreadSchematicFromDevice (&unit, buffer, schematicSize))
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandDSPDeviceProxy->xcheckDSPDeviceOnlineAction: error reading Schematic Data from Device!");
        return false;
    }

    schematic->XgenerateHash();
    return true;
}
