#include "net/proxies/XVarnelFamilyDeviceProxies.h"

#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XDSPBrimcastelParameterID.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/images/XDSPQueltoNetlist.h"
#include "ids/images/XDSPQueltoPreset.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "net/protocols/XBrimcastelMessage.h"
#include "net/protocols/XBrimcastelService.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XDesignCaches.h"
#include "net/proxies/XProxyClock.h"
#include "resources/XResourceLibrary.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

#include <jansson.h>

#include <utility>

std::recursive_mutex XBrimcastelDSPDeviceProxy::C_deviceLoadingLock;
int XBrimcastelDSPDeviceProxy::C_concurrentProcessing = 0;
XConcurrentDownloadGate XBrimcastelDSPDeviceProxy::C_downloadGate (C_deviceLoadingLock, C_concurrentProcessing);
std::atomic<int> XBrimcastelDSPDeviceProxy::C_onlineRetryPauseMs { 5000 };

namespace
{
    constexpr juce::uint32 loadingBit = 0x20;
    constexpr juce::uint32 releaseBit = 0x80;

    /** Follow-up bits of command 15 with one argument. */
    constexpr int resyncFollowUp = 1;
    constexpr int releaseFollowUp = 2;

    template <typename Bytes, size_t N>
    std::optional<Bytes> bytesOf (const unsigned char (&source)[N])
    {
        Bytes bytes {};
        std::copy (source, source + N, bytes.begin());
        return bytes;
    }
}

//==============================================================================
void XBrimcastelDeviceProxy::XsetDeviceOnlineStatus (bool online)
{
    if (! xchangeOnlineStatus (online))
        return;

    if (online)
        XqueueOnlineAction();
    else
        XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandOfflineAction, {});
}

bool XBrimcastelDeviceProxy::XsetProxyOnlineStatus (bool online)
{
    if (! XBaseProxy::XsetProxyOnlineStatus (online))
        return false;

    XsendAction (C_proxyActionOnlineStatus);
    return true;
}

std::unique_ptr<XBrimcastelDeviceID> XBrimcastelDeviceProxy::xgetBrimcastelSnapshot() const
{
    auto snapshot = XgetDeviceIDSnapshot();

    if (dynamic_cast<XBrimcastelDeviceID*> (snapshot.get()) == nullptr)
        return nullptr;

    return std::unique_ptr<XBrimcastelDeviceID> (static_cast<XBrimcastelDeviceID*> (snapshot.release()));
}

std::optional<XMacAddressBytes> XBrimcastelDeviceProxy::XgetDeviceDante1MacAddress() const
{
    auto record = xgetBrimcastelSnapshot();
    return record != nullptr ? bytesOf<XMacAddressBytes> (record->danteMac[0]) : std::nullopt;
}

std::optional<XIPv4AddressBytes> XBrimcastelDeviceProxy::XgetDeviceDante1IPAddress() const
{
    auto record = xgetBrimcastelSnapshot();
    return record != nullptr ? bytesOf<XIPv4AddressBytes> (record->danteIP[0]) : std::nullopt;
}

std::optional<XIPv4AddressBytes> XBrimcastelDeviceProxy::XgetDeviceDante1SubnetMaskAddress() const
{
    auto record = xgetBrimcastelSnapshot();
    return record != nullptr ? bytesOf<XIPv4AddressBytes> (record->danteSubnet[0]) : std::nullopt;
}

std::optional<XIPv4AddressBytes> XBrimcastelDeviceProxy::XgetDeviceDante1GatewayAddress() const
{
    auto record = xgetBrimcastelSnapshot();
    return record != nullptr ? bytesOf<XIPv4AddressBytes> (record->danteGatewayAddress[0]) : std::nullopt;
}

bool XBrimcastelDeviceProxy::XgetDeviceDante1DHCPEnableFlag() const
{
    auto record = xgetBrimcastelSnapshot();
    return record != nullptr && record->danteDhcp[0] != 0;
}

//==============================================================================
XBrimcastelDSPDeviceProxy::XBrimcastelDSPDeviceProxy (XDeviceID* record)
    : XBrimcastelDeviceProxy (record),
      netlistCache (new XDSPBrimcastelNetlist()),
      schematicCache (new XDSPQueltoSchematic()),
      presetCache (new XDSPBrimcastelPreset())
{
    schematicCache->XsetDeviceID (0, {}, XDesignCaches::C_noPowerOnPreset);
}

XBrimcastelDSPDeviceProxy::~XBrimcastelDSPDeviceProxy() = default;

XDSPVarnel3rdPartyControlConfig& XBrimcastelDSPDeviceProxy::XgetThirdPartyConfigCache()
{
    const juce::ScopedLock sl (designLock);
    return XDesignCaches::XthirdPartyConfigOf (thirdPartyConfigCache, XgetDeviceIDNumber());
}

bool XBrimcastelDSPDeviceProxy::XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values)
{
    const int count = values.size();

    if (count <= 1 && command == C_proxyCommandOnlineAction)
        return xonlineAction (XOnlineSpell::XofAction (*this, values));

    if (count == 0 && command == C_proxyCommandOfflineAction)
    {
        XDSPProxyManager::XgetInstance().XupdateDSPProxyOnlineStatus (XgetDeviceIDNumber(), false);
        xdisconnectGoneOffline();
        return true;
    }

    if (count == 1 && command == C_proxyCommandReadAllValues)
    {
        const int followUp = (int) values.getReference (0);
        xfollowStatusChange ((followUp & resyncFollowUp) != 0, (followUp & releaseFollowUp) != 0);
        return true;
    }

    if (count == 2 && command == C_proxyCommandRecallPreset)
        return xrecallPreset (values.getReference (1).toString());

    if (count == 9 && (command == C_proxyCommandLoadDesign || command == C_proxyCommandForceLoadDesign))
        return xdownloadDesign (values, command == C_proxyCommandForceLoadDesign);

    XBaseProxy::XperformRemoteCommand (command, values);
    return false;
}

void XBrimcastelDSPDeviceProxy::XtimerCallback()
{
    XBrimcastelDeviceProxy::XtimerCallback();
    onlineRetry.XtickFor (*this);
}

bool XBrimcastelDSPDeviceProxy::xonlineAction (const XOnlineSpell& spell)
{
    // Started late, after the unit went offline: its values are not the unit's to show.
    if (spell.XhasEnded())
        return false;

    XDSPProxyManager::XgetInstance().XupdateDSPProxyOnlineStatus (XgetDeviceIDNumber(), true);

    return onlineRetry.XrunTries (*this, spell, C_onlineRetryPauseMs.load(),
                                  [this] { return xcheckDSPDeviceOnlineAction (false, false, false); }, "XBrimcastelDSPDeviceProxy");
}

bool XBrimcastelDSPDeviceProxy::xrecallPreset (const juce::String& argument)
{
    auto record = xgetBrimcastelSnapshot();
    auto* service = XBrimcastelService::XgetInstance();

    if (record == nullptr)
        return false;

    if (service == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::XsendDevicePresetRecall: Error getting connection client.");
        return false;
    }

    // The argument is escaped for JSON where the body is built.
    int status = 0;
    service->XsendRequest (record.get(), XBrimcastelMessage::C_apiPrefix, XBrimcastelService::C_httpPostCmd, XBrimcastelService::C_httpHeader,
                           XBrimcastelMessage::XbuildPresetRecallAction (XSystemSetting::XgetBrimcastelPresetResource(), argument), status);
    return status == 200;
}

//==============================================================================
bool XBrimcastelDSPDeviceProxy::XsetDeviceIDStatusFlag (juce::uint32 flags)
{
    juce::uint32 before = 0;

    {
        const juce::ScopedLock sl (stateLock);

        if (auto* record = XgetDeviceIDObject())
            before = record->statusFlags;

        if (! XBrimcastelDeviceProxy::XsetDeviceIDStatusFlag (flags))
            return false;
    }

    const bool resync = (before & loadingBit) != 0 && (flags & loadingBit) == 0;
    const bool release = (before & releaseBit) != 0 && (flags & releaseBit) == 0;

    // The reports arrive on the service thread, which must not wait for the unit's answers.
    if (resync || release)
        XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandReadAllValues,
                               { juce::var ((resync ? resyncFollowUp : 0) | (release ? releaseFollowUp : 0)) });

    return true;
}

void XBrimcastelDSPDeviceProxy::xfollowStatusChange (bool resync, bool release)
{
    auto record = xgetBrimcastelSnapshot();
    auto* service = XBrimcastelService::XgetInstance();

    if (record == nullptr || service == nullptr)
        return;

    if (resync)
    {
        service->XdisconnectRemoteDevice (record.get());
        bool started = false;
        service->xcheckSSEClientConnection (record->deviceID, record->deviceIPString, started);
        XupdateAllDSPValueFromNetwork();
    }
    else if (release)
    {
        service->XdisconnectRemoteDevice (record.get());
    }
}

void XBrimcastelDSPDeviceProxy::xdisconnectGoneOffline()
{
    auto record = xgetBrimcastelSnapshot();
    auto* service = XBrimcastelService::XgetInstance();

    if (record == nullptr || service == nullptr)
        return;

    // Its stream ends, so that the unit heard again is asked its identity when its stream
    // starts anew (it may have restarted as another).
    service->XendEventStream (record.get());

    // A unit writing an upload to its flash may announce nothing for a while: the load's
    // request ends by the unit's answer or its own limits, and its connection with the load.
    {
        const juce::ScopedLock sl (stateLock);

        if (XisMultiStepBusy())
        {
            dropRequestAfterLoad = true;
            return;
        }
    }

    service->XdropRequestConnection (record.get());
}

void XBrimcastelDSPDeviceProxy::xendLoadPlan (XBrimcastelDeviceID& record)
{
    bool drop = false;

    {
        const juce::ScopedLock sl (stateLock);
        XendProgressPlan();
        drop = std::exchange (dropRequestAfterLoad, false);
    }

    // Not when the unit is back meanwhile, nor for a proxy retired meanwhile: the connection
    // is its successor's then.
    if (drop && ! XgetProxyOnlineStatus() && ! XisRetired())
        if (auto* service = XBrimcastelService::XgetInstance())
            service->XdropRequestConnection (&record);
}

//==============================================================================
void XBrimcastelDSPDeviceProxy::XsetDeviceDefinitionCache (XVarnelDeviceDefinition* definition)
{
    XBrimcastelDeviceProxy::XsetDeviceDefinitionCache (definition);

    auto record = xgetBrimcastelSnapshot();

    if (record == nullptr)
        return;

    XDesignCaches::XResult caches;

    {
        const juce::ScopedLock sl (designLock);
        caches = XDesignCaches::XloadAndCheck (*netlistCache, *schematicCache, *presetCache, definition,
                                               XDesignCaches::XreportedOf (*record, "XDSPBrimcastelNetlist"), "XBrimcastelDSPDeviceProxy");
        if (thirdPartyConfigCache != nullptr)
            thirdPartyConfigCache->deviceID = record->deviceID;
    }

    if (! caches.netlistStale && ! caches.schematicStale)
        return;

    const juce::ScopedLock sl (stateLock);

    if (auto* stored = dynamic_cast<XBrimcastelDeviceID*> (XgetDeviceIDObject()))
    {
        if (caches.netlistStale)
            stored->netlistHash = {};

        if (caches.schematicStale)
            stored->schematicHash = {};
    }
}

//==============================================================================
bool XBrimcastelDSPDeviceProxy::XupdateAllDSPValueFromNetwork()
{
    const bool result = valueReads.XreadAfterRunning ([this]
    {
        XDSPProxyManager::XgetInstance().XgetAllDSPProxyParametersForDevice (XgetDeviceIDNumber());
        return xreadAndApplyValues();
    });

    if (! result)
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelDSPDeviceProxy->XupdateAllDSPValueFromNetwork: error reading current value from device.!");

    return result;
}

bool XBrimcastelDSPDeviceProxy::xcheckDSPDeviceOnlineAction (bool, bool, bool)
{
    if (xgetBrimcastelSnapshot() == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelDSPDeviceProxy->xcheckDSPDeviceOnlineAction: Invalid device ID");
        return false;
    }

    if (xreadAndApplyValues())
        return true;

    XLogger::Xlog (XLOG_ERROR, "XBrimcastelDSPDeviceProxy->xcheckDSPDeviceOnlineAction: error reading current value from device.!");
    return false;
}

bool XBrimcastelDSPDeviceProxy::xreadAndApplyValues()
{
    auto record = xgetBrimcastelSnapshot();
    auto* service = XBrimcastelService::XgetInstance();

    if (record == nullptr || service == nullptr)
        return false;

    const juce::ScopedLock sl (designLock);
    juce::String text;
    int status = 0;
    if (! service->XreadDeviceCurrentValue (record.get(), text, status))
        return false;

    heldDSPProxies.XreplyArrived();
    return xapplyDeviceCurrentValueToDSPProxy (text);
}

bool XBrimcastelDSPDeviceProxy::xapplyDeviceCurrentValueToDSPProxy (const juce::String& text)
{
    const auto unitID = XgetDeviceIDNumber();
    XBrimcastelJSON document (XUtility::XunescapeString (text));

    if (document.value == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelDSPDeviceProxy->xapplyDeviceCurrentValueToDSPProxy: invalid current value format: "
                                       + XLogger::XoutsideText (document.errorText));
        return false;
    }

    auto* values = json_is_object (document.value) ? json_object_get (document.value, XBrimcastelMessage::C_currentValueCommand.toRawUTF8())
                                                   : nullptr;

    if (values == nullptr || ! json_is_object (values))
        return true;

    XDSPBrimcastelParameterID awParameter;
    awParameter.XsetDevicePhysicalID (unitID);

    XDSPQueltoParameterID textParameter;
    textParameter.XsetDevicePhysicalID (unitID);
    textParameter.XsetDSPType (QUELTO_DSP_BRIMCASTEL);

    const char* key = nullptr;
    json_t* value = nullptr;

    json_object_foreach (values, key, value)
    {
        const auto target = XUtility::XdecodeUTF8 (key, strlen (key));
        XDSPParameterID* parameter = nullptr;

        if (target.startsWith (XBrimcastelMessage::C_targetAWDSPPrefix))
        {
            if (awParameter.XdecodeParameterFromControlString (target))
                parameter = &awParameter;
        }
        else if (textParameter.XdecodeParameterFromControlString (target))
        {
            parameter = &textParameter;
        }

        if (parameter == nullptr)
            continue;

        parameter->XregenerateProxyKey();
        heldDSPProxies.XapplyValue (unitID, *parameter, XBrimcastelMessage::XvalueText (value));
    }

    return true;
}

//==============================================================================
bool XBrimcastelDSPDeviceProxy::xdownloadDesign (const juce::Array<juce::var>& values, bool fullLoad)
{
    auto* netlist = dynamic_cast<XDSPQueltoNetlist*> (values[0].getObject());
    auto* schematic = dynamic_cast<XDSPQueltoSchematic*> (values[1].getObject());
    auto* presets = dynamic_cast<XDSPQueltoPreset*> (values[2].getObject());
    auto* config = dynamic_cast<XDSPQuelto3rdPartyControlConfig*> (values[3].getObject());
    auto* files = dynamic_cast<XPelorandWebFileListConfig*> (values[4].getObject());
    auto* images = dynamic_cast<XPelorandPanelImageConfig*> (values[5].getObject());

    if (netlist == nullptr || schematic == nullptr || presets == nullptr || config == nullptr || files == nullptr || images == nullptr)
        return false;

    return C_downloadGate.XrunDownload (*this, [&]
    {
        return xloadDeviceNetlistPresetSchematic (netlist, presets, schematic, config, files, images, (bool) values[6],
                                                  values[7].toString(), values[8].toString(), fullLoad);
    });
}

void XBrimcastelDSPDeviceProxy::xstepDone()
{
    XupdateDeviceIDLocalProgress (true, true, {}, 0.0);
}

bool XBrimcastelDSPDeviceProxy::XgetLoadedPresets (std::map<juce::String, juce::String>& presets)
{
    const juce::ScopedLock sl (designLock);
    presets = loadedPresets;
    return presetsLoaded;
}

bool XBrimcastelDSPDeviceProxy::xloadDeviceNetlistPresetSchematic (XDSPQueltoNetlist*, XDSPQueltoPreset* presets, XDSPQueltoSchematic*,
                                                                   XDSPQuelto3rdPartyControlConfig*, XPelorandWebFileListConfig* files,
                                                                   XPelorandPanelImageConfig* images, bool, const juce::String&,
                                                                   const juce::String&, bool)
{
    auto record = xgetBrimcastelSnapshot();

    if (record == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelDSPDeviceProxy->xloadDeviceNetlistPresetSchematic: Invalid device ID");
        return false;
    }

    auto* service = XBrimcastelService::XgetInstance();
    const juce::ScopedLock designSl (designLock);
    const int fileCount = files != nullptr ? juce::jmin (files->fileSources.size(), files->fileTargets.size()) : 0;
    const int resourceCount = files != nullptr ? juce::jmin (files->resourceNames.size(), files->resourceTargets.size()) : 0;
    const int imageCount = images != nullptr ? images->XgetImages().size() : 0;
    XbeginProgressPlan (fileCount + resourceCount + imageCount);

    const auto upload = [&] (const juce::String& path, const void* data, size_t size, bool text)
    {
        int status = 0;

        if (service == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::XloadDeviceFile: Error getting connection client.");
            return false;
        }

        // The unit came back as another model and has a proxy of that one: nothing more of this
        // load goes to it.
        if (XisRetired())
        {
            XLogger::Xlog (XLOG_ERROR, "XBrimcastelDSPDeviceProxy::xloadDeviceNetlistPresetSchematic: unit " + juce::String (record->deviceID)
                                           + " was replaced during the load; " + path + " and the rest not sent");
            return false;
        }

        const bool sent = text ? service->XloadDeviceTextFile (record.get(), path, data, (juce::uint32) size, status)
                               : service->XloadDeviceBinaryFile (record.get(), path, data, (juce::uint32) size, status);

        if (sent)
            xstepDone();

        return sent;
    };

    bool ok = true;

    // Web files go as the bytes they hold: nothing is cut at a zero byte or re-encoded.
    for (int i = 0; ok && i < fileCount; ++i)
    {
        const auto& source = files->fileSources[i];
        const juce::File file (juce::File::isAbsolutePath (source) ? juce::File (source) : juce::File());

        if (source.isEmpty() || ! file.existsAsFile())
            continue;

        juce::MemoryBlock bytes;

        if (! file.loadFileAsData (bytes))
            continue;

        ok = upload ("/" + files->fileTargets[i], bytes.getData(), bytes.getSize(), true);
    }

    for (int i = 0; ok && i < resourceCount; ++i)
    {
        const auto bytes = XResourceLibrary::XgetNamedResource (XUtility::XconvertFileNameToResourceName (files->resourceNames[i]));
        ok = upload ("/" + files->resourceTargets[i], bytes.getData(), bytes.getSize(), false);
    }

    for (int i = 0; ok && i < imageCount; ++i)
    {
        const auto* image = images->XgetImages()[i];

        if (image == nullptr || image->getSize() == 0)
            continue;

        ok = upload ("/images/PanelImage_" + juce::String (i + 1) + ".img", image->getData(), image->getSize(), false);
    }

    // The plan and the record's busy flag end cleared however the download ended.
    const bool unfinished = XgetStepIndex() < XgetStepTotal();
    xendLoadPlan (*record);

    if (unfinished)
        XupdateDeviceIDLocalStatusFlag (QUELTO_LOCAL_STATUS_IN_PROGRESS, false);

    if (! ok)
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelDSPDeviceProxy::xloadDeviceNetlistPresetSchematic: error loading files to device!");
        return false;
    }

    // What the unit now recalls by name: the presets of this load.
    if (auto* loaded = dynamic_cast<XDSPBrimcastelPreset*> (presets))
    {
        loadedPresets.clear();

        for (juce::uint16 slot = 0; slot < XDSPQueltoPreset::C_maxSlots; ++slot)
            if (loaded->XhasPreset (slot))
                loadedPresets[loaded->XgetPresetName (slot)] = loaded->XgetPresetText (slot);

        presetsLoaded = true;
    }

    XsetProxyReadyStatus (1);
    return true;
}
