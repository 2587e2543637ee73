#include "net/proxies/XVarnelFamilyDeviceProxies.h"

#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/XVarnelDeviceID.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XDesignCaches.h"
#include "net/proxies/XPeriodicValueRead.h"
#include "net/proxies/XProxyClock.h"
#include "net/proxies/XVarnelReplyValues.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

const juce::String XVarnelDSPDeviceProxy::C_diagnosticFileName ("/root/report");
const juce::String XVarnelDSPDeviceProxy::C_projectBackupFileName ("/root/data/ProjectFileBackup.xml");
const juce::String XVarnelDSPDeviceProxy::C_tavlinConfigFileName ("/root/data/TavlinConfig.xml");
std::atomic<int> XVarnelDSPDeviceProxy::C_onlineRetryPauseMs { 5000 };
std::atomic<int> XVarnelDSPDeviceProxy::C_samplingRatePauseMs { 3000 };
const juce::Array<juce::int32> XVarnelDSPDeviceProxy::C_emptySamplingRateList;

namespace
{
    constexpr juce::uint32 invalidSize = 0xFFFFFFFF;

    /** The eight resource targets, in the order of the record's resource fields. */
    const char* const resourceTargets[XVarnelDeviceID::C_resourceCount] = {
        "/CPU/DMDA/Used/1", "/CPU/DMDA/Used/2", "/CPU/PMDA/Used/1", "/CPU/PMDA/Used/2",
        "/CPU/ExtMem/Used/1", "/CPU/ExtMem/Used/2", "/CPU/Temperature", "/CPU/DspErr/Write"
    };

    /** The order the unit is asked in. */
    const int resourceRequestOrder[XVarnelDeviceID::C_resourceCount] = { 2, 3, 0, 1, 4, 5, 6, 7 };

    juce::String textOf (const unsigned char* data, juce::uint32 length)
    {
        return data != nullptr ? XUtility::XdecodeUTF8 (data, length) : juce::String();
    }
}

//==============================================================================
XVarnelDSPDeviceProxy::XVarnelDSPDeviceProxy (XDeviceID* record)
    : XVarnelDeviceProxy (record),
      netlistCache (new XDSPVarnelNetlist()),
      schematicCache (new XDSPQueltoSchematic()),
      presetCache (new XDSPVarnelPreset())
{
    schematicCache->XsetDeviceID (0, {}, XDesignCaches::C_noPowerOnPreset);
    const int interval = XSystemSetting::C_Singleton.dspPeriodicRead;
    periodicReadCounter = XPeriodicValueRead::XrandomStart (interval);
}

XVarnelDSPDeviceProxy::~XVarnelDSPDeviceProxy() = default;

XDSPVarnel3rdPartyControlConfig& XVarnelDSPDeviceProxy::XgetThirdPartyConfigCache()
{
    const juce::ScopedLock sl (designLock);
    return XDesignCaches::XthirdPartyConfigOf (thirdPartyConfigCache, XgetDeviceIDNumber());
}

int XVarnelDSPDeviceProxy::XgetHeldDSPProxyCount() const
{
    return heldDSPProxies.XgetCount();
}

//==============================================================================
bool XVarnelDSPDeviceProxy::XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values)
{
    const int count = values.size();

    if (count <= 1 && command == C_proxyCommandOnlineAction)
        return xonlineAction (XOnlineSpell::XofAction (*this, values));

    if (count == 0)
    {
        switch (command)
        {
            case C_proxyCommandOfflineAction:  return xofflineAction();
            // The periodic read: a read that runs already brings the values.
            case C_proxyCommandReadAllValues:  return XreadAllValuesUnlessRunning() != XValueReadResult::failed;
            case C_proxyCommandReadResources:  return xreadResourceUsage();
            default: break;
        }
    }
    else if (count == 1)
    {
        const auto& value = values.getReference (0);

        switch (command)
        {
            case C_proxyCommandReadDiagnostic:    return xreadDeviceFileToLocalFile (C_diagnosticFileName, value.toString());
            case C_proxyCommandReadProjectBackup: return xreadDeviceFileToLocalFile (C_projectBackupFileName, value.toString(), XArchiveKind::projectBackup);
            case C_proxyCommandReadTouchConfig:   return xreadDeviceFileToLocalFile (C_tavlinConfigFileName, value.toString());
            case C_proxyCommandSetSamplingRate:   return xsetSamplingRate ((int) value);

            case C_proxyCommandReadAllValues:
                // The unit's status word fell: bit 1 re-reads files and values, bit 2 drops both connections.
                xfollowStatusChange (((int) value & 1) != 0, ((int) value & 2) != 0);
                return true;
            default: break;
        }
    }
    else if (count == 2 && command == C_proxyCommandRecallPreset)
    {
        return xrecallPreset ((juce::int64) values.getReference (0));
    }
    else if (count == 7 && (command == C_proxyCommandLoadDesign || command == C_proxyCommandForceLoadDesign))
    {
        return xdownloadDesign (values, command == C_proxyCommandForceLoadDesign);
    }

    return XVarnelDeviceProxy::XperformRemoteCommand (command, values);
}

bool XVarnelDSPDeviceProxy::xonlineAction (const XOnlineSpell& spell)
{
    // Started late, after the unit went offline: its values are not the unit's to show.
    if (spell.XhasEnded())
        return false;

    XDSPProxyManager::XgetInstance().XupdateDSPProxyOnlineStatus (XgetDeviceIDNumber(), true);

    return onlineRetry.XrunTries (*this, spell, C_onlineRetryPauseMs.load(), [this] { return xcheckDSPDeviceOnlineAction (false, true, true); },
                                  "XVarnelDSPDeviceProxy");
}

bool XVarnelDSPDeviceProxy::xofflineAction()
{
    XDSPProxyManager::XgetInstance().XupdateDSPProxyOnlineStatus (XgetDeviceIDNumber(), false);
    auto record = xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();
    const bool disconnected = record != nullptr && service != nullptr && service->XdisconnectRemoteDevice (record.get(), true);
    XsetDeviceIDStatusFlag (0);
    reportAvailable = false;
    logFileAvailable = false;

    if (! disconnected)
        XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDeviceProxy->XperformRemoteCommand: Error performing device offline action");

    return disconnected;
}

bool XVarnelDSPDeviceProxy::xrecallPreset (juce::int64 preset)
{
    auto record = xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();
    return record != nullptr && service != nullptr
        && service->XsendTCPCommand (record.get(), VARNEL_COMMAND_SET, "/Dev/CurrentPreset", juce::String ((juce::uint64) (juce::uint32) preset));
}

bool XVarnelDSPDeviceProxy::xperformClearAllUserData()
{
    if (! XVarnelDeviceProxy::xperformClearAllUserData())
        return false;

    const juce::ScopedLock sl (designLock);
    presetCache->XclearAllPreset();
    return true;
}

bool XVarnelDSPDeviceProxy::xsetSamplingRate (int rate)
{
    if (! xperformClearAllUserData() || ! XProxyClock::XsleepMs (C_samplingRatePauseMs.load()))
        return false;

    auto record = xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();
    XVarnelNumericMessage message;
    message.XinitializeMessage (VARNEL_COMMAND_SET);
    message.XaddSegment (VARNEL_COMMAND_SET, "/Dev/SamplingRate", juce::String (rate));

    if (record != nullptr && service != nullptr && service->xtcpSendControlCommandNoReply (record.get(), message))
        return true;

    XLogger::Xlog (XLOG_ERROR, "XVarnelService->XsendTCPCommandNoReply: Error sending message");
    return false;
}

bool XVarnelDSPDeviceProxy::xreadResourceUsage()
{
    auto record = xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();

    if (record == nullptr || service == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService::XreadDeviceResourceInfo: Null device to send to! Operation aborted!");
        XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDeviceProxy->XperformRemoteCommand: Error reading device usage info");
        return false;
    }

    XVarnelNumericMessage request;
    request.XinitializeMessage (VARNEL_COMMAND_GET);

    for (auto index : resourceRequestOrder)
        request.XaddSegment (VARNEL_COMMAND_GET, resourceTargets[index], "0");

    juce::MemoryBlock reply (1024);
    juce::uint32 replyLength = 0;

    if (! service->xtcpSendControlCommandAndGetReply (record.get(), request, reply, replyLength))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XreadDeviceResourceInfo: Error writing TCP message to remote. Checking whether need to retry...");
        XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDeviceProxy->XperformRemoteCommand: Error reading device usage info");
        return false;
    }

    const auto values = XreadVarnelReplyValues<XVarnelNumericMessage> (reply, replyLength);

    if (! XholdsAnyTarget (values, resourceTargets))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XreadDeviceResourceInfo: The answer of " + record->deviceIPString + " ("
                                       + juce::String::toHexString ((juce::int64) record->deviceID) + ") holds none of the resource targets; the usage is kept");
        XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDeviceProxy->XperformRemoteCommand: Error reading device usage info");
        service->XreplaceControlConnection (record.get());
        return false;
    }

    xwithVarnelRecord<bool> (false, [&values] (XVarnelDeviceID& r)
    {
        for (int i = 0; i < XVarnelDeviceID::C_resourceCount; ++i)
        {
            const auto found = values.find (resourceTargets[i]);
            r.resourceUsage[i] = found != values.end() ? found->second.getIntValue() : 0;
        }

        return true;
    });

    XsendAction (C_proxyActionStatusFlags);
    return true;
}

//==============================================================================
bool XVarnelDSPDeviceProxy::XsetDeviceIDStatusFlag (juce::uint32 flags)
{
    juce::uint32 previous = 0;

    {
        const juce::ScopedLock sl (stateLock);

        if (XgetDeviceIDObject() != nullptr)
            previous = XgetDeviceIDObject()->statusFlags;
    }

    if (! XVarnelDeviceProxy::XsetDeviceIDStatusFlag (flags))
        return false;

    const bool resync = (previous & 0x20) != 0 && (flags & 0x20) == 0;
    const bool release = (previous & 0x80) != 0 && (flags & 0x80) == 0;

    if (! resync && ! release)
        return true;

    // The reactions talk to the unit: they run on a pool thread, never on the service's.
    XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandReadAllValues, { (resync ? 1 : 0) | (release ? 2 : 0) });
    return true;
}

void XVarnelDSPDeviceProxy::xfollowStatusChange (bool resync, bool release)
{
    auto record = xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();

    if (record == nullptr || service == nullptr)
        return;

    // A step of this program's own load ended (the load runs on, and its end checks what the
    // unit holds): a check now would take the link the load's next steps use.
    if (resync && XisDesignLoadRunning())
    {
        XLogger::Xlog (XLOG_DEBUG, "XVarnelDSPDeviceProxy::xfollowStatusChange: the unit's load step ended during this program's load; its end checks the unit");
        resync = false;
    }

    if (resync)
    {
        // The unit ended a load, perhaps another computer's: what it holds is checked as when it
        // comes online (its files, and its design and presets where they changed, which tells
        // whatever shows or drives the design), then its values are read.
        service->XdisconnectRemoteDevice (record.get(), false);
        xcheckDSPDeviceOnlineAction (false, false, true);
        service->XreconnectRemoteDeviceUpdateConnection (record.get());
        XupdateAllDSPValueFromNetwork();
    }

    if (release)
        service->XdisconnectRemoteDevice (record.get(), true);
}

void XVarnelDSPDeviceProxy::XtimerCallback()
{
    XVarnelDeviceProxy::XtimerCallback();
    onlineRetry.XtickFor (*this);

    if (XPeriodicValueRead::Xtick (periodicReadCounter, XSystemSetting::C_Singleton.dspPeriodicRead, XgetHeartbeatCountdown() > 0)
        && ! XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandReadAllValues, {}))
        XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDeviceProxy::timerCallback: Error trying to sync DSP data!");
}

void XVarnelDSPDeviceProxy::XupdateDeviceFirmwareStatus()
{
    XVarnelDeviceProxy::XupdateDeviceFirmwareStatus();

    auto* definition = definitionCache.load();
    auto record = xgetVarnelSnapshot();

    if (definition == nullptr || record == nullptr)
        return;

    const auto required = definition->deviceModel != nullptr ? definition->deviceModel->mainBoardFirmwareVersion : juce::String();
    XupdateDeviceIDLocalStatusFlag (QUELTO_LOCAL_STATUS_MAINBOARD_OUTDATED,
                                    ! XUtility::XcheckDeviceVersion (required, record->XextractMainBoardVersionFromVersionString()));
}

void XVarnelDSPDeviceProxy::XsetDeviceDefinitionCache (XVarnelDeviceDefinition* definition)
{
    XVarnelDeviceProxy::XsetDeviceDefinitionCache (definition);

    auto record = xgetVarnelSnapshot();

    if (record == nullptr)
        return;

    XDesignCaches::XResult caches;

    {
        const juce::ScopedLock sl (designLock);
        caches = XDesignCaches::XloadAndCheck (*netlistCache, *schematicCache, *presetCache, definition,
                                               XDesignCaches::XreportedOf (*record, "XDSPVarnelNetlist"), "XVarnelDSPDeviceProxy");
        if (thirdPartyConfigCache != nullptr)
            thirdPartyConfigCache->deviceID = record->deviceID;
    }

    // An emptied hash makes the next online check read that part again.
    xwithVarnelRecord<bool> (false, [=] (XVarnelDeviceID& r)
    {
        if (caches.netlistStale)
            r.netlistHash = {};

        if (caches.schematicStale)
            r.schematicHash = {};

        return true;
    });
}

//==============================================================================
bool XVarnelDSPDeviceProxy::XupdateAllDSPValueFromNetwork()
{
    return valueReads.XreadAfterRunning ([this] { return xreadAllValues(); });
}

XValueReadResult XVarnelDSPDeviceProxy::XreadAllValuesUnlessRunning()
{
    return valueReads.XreadUnlessRunning ([this] { return xreadAllValues(); });
}

bool XVarnelDSPDeviceProxy::xreadAllValues()
{
    const auto unitID = XgetDeviceIDNumber();
    const auto wanted = XDSPProxyManager::XgetInstance().XgetAllDSPProxyParametersForDevice (unitID);
    const bool ownPlan = ! XisMultiStepBusy();

    if (ownPlan)
        XbeginProgressPlan (1);

    bool result = true;
    auto* service = XVarnelService::XgetInstance();

    if (service != nullptr || ! wanted.isEmpty())
    {
        // Held in a block of the size the unit sent: a buffer of the largest it may send, zeroed
        // at every read of every unit on threads of their own, stayed with the allocator.
        auto record = xgetVarnelSnapshot();
        juce::MemoryBlock values;

        result = record != nullptr && service != nullptr && service->XreadDeviceCurrentDSPValue (record.get(), values, C_currentValueSize);

        if (result)
        {
            heldDSPProxies.XreplyArrived();
            result = xapplyDeviceCurrentValueToDSPProxy (static_cast<unsigned char*> (values.getData()), (unsigned int) values.getSize());
        }
    }

    if (ownPlan)
        XendProgressPlan();

    return result;
}

bool XVarnelDSPDeviceProxy::xapplyDeviceCurrentValueToDSPProxy (unsigned char* data, unsigned int length)
{
    const auto unitID = XgetDeviceIDNumber();

    XDSPQueltoParameterID parameter;
    parameter.XsetDevicePhysicalID (unitID);
    parameter.XsetDSPType (QUELTO_DSP_VARNEL);
    parameter.XregenerateProxyKey();

    unsigned int position = 0;
    unsigned char* target = nullptr;
    unsigned char* value = nullptr;
    unsigned int targetLength = 0, valueLength = 0;

    // The closing carriage return (or the zero bytes behind the data) ends the pairs; bytes that
    // are no pair are told here, where the unit is known.
    while (position < length && data[position] != '\r' && data[position] != 0)
    {
        if (data[position] != '/' || ! XUtility::XobtainNextTargetDataPairFromBuffer (data, length, position, target, targetLength, value, valueLength))
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDeviceProxy->xapplyDeviceCurrentValueToDSPProxy: The current values of " + XgetDeviceIPAddressString()
                                           + " (" + juce::String::toHexString ((juce::int64) unitID) + ") hold no pair at byte " + juce::String (position)
                                           + " of " + juce::String (length) + ": " + XUtility::XformatHexStringData (data + position, juce::jmin (length - position, 32u))
                                           + ". The values behind it are not read");
            break;
        }

        if (target == nullptr || targetLength == 0 || ! parameter.XdecodeParameterFromControlString (textOf (target, targetLength)))
            continue;

        parameter.XregenerateProxyKey();
        heldDSPProxies.XapplyValue (unitID, parameter, textOf (value, valueLength));
    }

    return true;
}

//==============================================================================
void XVarnelDSPDeviceProxy::xreadEnabledFileState (const juce::String& target, const juce::String& path, const juce::String& name,
                                                   bool& enabled, juce::String& hash)
{
    enabled = false;
    hash = {};
    auto record = xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();

    if (record == nullptr || service == nullptr)
        return;

    XVarnelNumericMessage request;
    request.XinitializeMessage (VARNEL_COMMAND_GET);
    request.XaddSegment (VARNEL_COMMAND_GET, target, "0");
    juce::MemoryBlock reply (1024);
    juce::uint32 replyLength = 0;

    if (! service->xtcpSendControlCommandAndGetReply (record.get(), request, reply, replyLength))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->" + name + ": Error writing TCP message to remote. Checking whether need to retry...");
        return;
    }

    const auto values = XreadVarnelReplyValues<XVarnelNumericMessage> (reply, replyLength);
    const auto found = values.find (target);
    enabled = found != values.end() && found->second == "1";

    if (! enabled)
        return;

    juce::uint32 size = 0;

    if (! service->XreadDeviceFileInfo (record.get(), path, size, hash))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->" + name + ": Error reading file hash");
        enabled = false;
        hash = {};
    }
}

void XVarnelDSPDeviceProxy::xcheckDSPDeviceConfigFileStatus (bool& changed)
{
    auto record = xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();

    const auto available = [&] (const juce::String& path, juce::String* hash)
    {
        juce::uint32 size = 0;
        juce::String text;
        const bool there = record != nullptr && service != nullptr && service->XreadDeviceFileInfo (record.get(), path, size, text) && size != 0;

        if (hash != nullptr)
            *hash = text;

        return there;
    };

    juce::String backupHash, touchHash;
    const auto mode = C_varnelDeviceProxyMode.load();

    if (mode == 0)
    {
        reportAvailable = logFileAvailable = projectBackupAvailable = false;
    }
    else
    {
        reportAvailable = available (C_diagnosticFileName, nullptr);
        logFileAvailable = mode == 1 && available (C_logfileFileName, nullptr);
        projectBackupAvailable = mode == 1 && available (C_projectBackupFileName, &backupHash);
    }

    touchConfigAvailable = available (C_tavlinConfigFileName, &touchHash);

    if (xwithVarnelRecord<bool> (false, [&] (XVarnelDeviceID& r)
        {
            if (r.projectBackupHash == backupHash && r.touchConfigHash == touchHash)
                return false;

            r.projectBackupHash = backupHash;
            r.touchConfigHash = touchHash;
            return true;
        }))
        changed = true;
}

bool XVarnelDSPDeviceProxy::xcheckDSPDeviceOnlineAction (bool forceNetlistRead, bool readCurrentValues, bool updateCache)
{
    // Skipped while another check or a download holds the unit: not checked, so no caller takes
    // the unit as checked (an online action tries again later). The other may have read the unit
    // before a change this caller has to see, such as a unit restarted during a load.
    if (! xstartOnlineCheckProcess())
        return false;

    struct EndCheck
    {
        XVarnelDSPDeviceProxy& proxy;
        ~EndCheck() { proxy.xendOnlineCheckProcess(); }
    } endCheck { *this };

    auto record = xgetVarnelSnapshot();

    if (record == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDeviceProxy->xcheckDSPDeviceOnlineAction: Invalid Device ID object");
        return false;
    }

    const juce::ScopedLock sl (designLock);
    return ! XOnlineSpell::XendedOnThisThread() && xcheckOnline (*record, forceNetlistRead, readCurrentValues, updateCache);
}

bool XVarnelDSPDeviceProxy::xcheckOnline (XVarnelDeviceID& unit, bool forceNetlistRead, bool readCurrentValues, bool updateCache)
{
    auto* service = XVarnelService::XgetInstance();

    if (service == nullptr)
        return false;

    // Between its reads the check stops once its online spell has ended: the unit is asked who
    // it is before anything more is read from it.
    const auto ended = [] { return XOnlineSpell::XendedOnThisThread(); };

    juce::String clock;
    const bool clockRead = service->XreadDeviceRTClock (&unit, clock);

    if (ended())
        return false;

    XupdateClockStatus (clockRead, clock);

    bool changed = false;
    xcheckDSPDeviceConfigFileStatus (changed);

    if (ended())
        return false;

    juce::String projectID, netlistHash, schematicHash;
    juce::uint32 netlistSize = 0, schematicSize = 0;

    const auto readConfig = [&] { return service->XreadDeviceConfigInfo (&unit, projectID, netlistHash, netlistSize, schematicHash, schematicSize); };
    bool configRead = readConfig();

    // A unit that holds none of the items answers a bare "Ok", which reads exactly like a
    // write's answer that came late: before the unit is taken as empty (its presets cleared) it
    // is asked once more, on a new link.
    if (configRead && ! ended() && (netlistSize == 0 || netlistHash.isEmpty() || schematicSize == 0 || schematicHash.isEmpty()))
    {
        service->XreplaceControlConnection (&unit);
        configRead = readConfig();
    }

    if (ended())
        return false;

    if (! configRead || netlistSize == invalidSize || schematicSize == invalidSize)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDeviceProxy->xcheckDSPDeviceOnlineAction: error reading device config!");
        XsetProxyReadyStatus (2);
        return false;
    }

    bool designRead = false;
    bool schedulerEnabled = false, controllerEnabled = false;
    juce::String schedulerHash, controllerHash;
    xreadEnabledFileState ("/Dev/Scheduler/Enable", "/root/data/scheduler.conf", "XreadDeviceSchedulerInfo", schedulerEnabled, schedulerHash);
    xreadEnabledFileState ("/Dev/Controller/Enable", "/root/data/ProjectControlSchematic.xml", "XreadDeviceControllerInfo",
                           controllerEnabled, controllerHash);

    if (ended())
        return false;

    const auto announce = [this] (bool anything)
    {
        if (anything)
            XsendAction (C_proxyActionDesignFiles);
    };

    const auto store = [this] (auto&& f) { xwithVarnelRecord<bool> (false, [&f] (XVarnelDeviceID& r) { f (r); return true; }); };

    if (schedulerEnabled != unit.schedulerEnabled || schedulerHash != unit.schedulerHash
        || controllerEnabled != unit.controllerEnabled || controllerHash != unit.controllerHash)
    {
        store ([&] (XVarnelDeviceID& r)
        {
            r.schedulerEnabled = schedulerEnabled;
            r.schedulerHash = schedulerHash;
            r.controllerEnabled = controllerEnabled;
            r.controllerHash = controllerHash;
        });
        changed = true;
    }

    if (netlistSize > 0 && netlistHash.isNotEmpty() && (forceNetlistRead || netlistHash != unit.netlistHash))
    {

        const bool read = netlistCache->XallocateIfDeferred() && netlistSize <= netlistCache->XgetCapacity()
                          && service->XreadDeviceNetlist (&unit, netlistCache->XgetBuffer(), netlistCache->XgetCapacity());

        if (ended())
            return false;

        if (! read)
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDeviceProxy->xcheckDSPDeviceOnlineAction: error reading Netlist Data from Device!");
            announce (changed);
            return false;
        }

        netlistCache->XUpdateCacheFromBuffer (netlistSize);
        const auto hash = netlistCache->XgenerateHash();

        if (updateCache)
        {
            store ([&] (XVarnelDeviceID& r) { r.netlistHash = hash; r.netlistSize = netlistSize; });
            changed = designRead = true;

            if (! netlistCache->XwriteToCacheFile())
                XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDeviceProxy->xcheckDSPDeviceOnlineAction: error writing Netlist to cache file!");
        }
    }

    store ([&] (XVarnelDeviceID& r) { r.netlistHash = netlistHash; });

    if (schematicSize > 0 && schematicHash.isNotEmpty()
        && (forceNetlistRead || schematicSize != unit.schematicSize || schematicHash != unit.schematicHash))
    {
        auto* buffer = schematicCache->XcreateReadBackBuffer (schematicSize, XVarnelService::C_maximumReadBack,
                                                              "XVarnelDSPDeviceProxy->xcheckDSPDeviceOnlineAction: ");

        const bool read = buffer != nullptr && service->XreadDeviceSchematic (&unit, buffer, schematicSize);

        if (ended())
            return false;

        if (! read)
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDeviceProxy->xcheckDSPDeviceOnlineAction: error reading Schematic Data from Device!");
            announce (changed);
            return false;
        }

        const auto hash = schematicCache->XgenerateHash();

        if (updateCache)
        {
            store ([&] (XVarnelDeviceID& r) { r.schematicHash = hash; r.schematicSize = schematicSize; });
            changed = designRead = true;

            if (! schematicCache->XwriteToCacheFile())
            {
                XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDeviceProxy->xcheckDSPDeviceOnlineAction: error writing Schematic to cache file!");
                announce (changed);
                return false;
            }
        }
    }

    if (netlistSize == 0 || netlistHash.isEmpty() || schematicSize == 0 || schematicHash.isEmpty())
    {
        XLogger::Xlog (XLOG_DEBUG, "XVarnelDSPDeviceProxy->xcheckDSPDeviceOnlineAction: detected empty device!");
        xforgetDesignOfEmptyUnit (updateCache);
        return false;
    }

    // Another design came with the name its load gave the unit: the record follows it.
    if (designRead)
        service->XsendDeviceInfoRequest (&unit);

    bool presetsChanged = false;

    if (! xreadPresets (unit, updateCache, presetsChanged))
    {
        announce (changed || presetsChanged);
        return false;
    }

    if (ended())
    {
        announce (changed || presetsChanged);
        return false;
    }

    if (readCurrentValues && ! XupdateAllDSPValueFromNetwork())
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDeviceProxy->xcheckDSPDeviceOnlineAction: error reading or applying Current Value from Device!");
        announce (changed || presetsChanged);
        return false;
    }

    announce (changed || presetsChanged);
    return true;
}

void XVarnelDSPDeviceProxy::xforgetDesignOfEmptyUnit (bool updateCache)
{
    // A unit reset to its factory state, or one whose load was cut short: the images of the
    // design it held would be shown and driven as its design.
    netlistCache->XforgetDesign();
    schematicCache->XforgetDesign();
    presetCache->XclearAllPreset();

    if (updateCache)
        presetCache->XwriteToCacheFile();

    xwithVarnelRecord<bool> (false, [] (XVarnelDeviceID& r)
    {
        r.netlistHash = {};
        r.netlistSize = 0;
        r.schematicHash = {};
        r.schematicSize = 0;
        r.presetHashes.clear();
        return true;
    });

    XsetProxyReadyStatus (3);
    XsendAction (C_proxyActionDesignFiles);
}

bool XVarnelDSPDeviceProxy::xreadPresets (XVarnelDeviceID& unit, bool updateCache, bool& presetsChanged)
{
    auto* service = XVarnelService::XgetInstance();
    constexpr int slots = XVarnelService::C_presetSlots;
    juce::HeapBlock<juce::uint8> flags (slots, true);
    juce::HeapBlock<juce::int32> sizes (slots, true);
    std::vector<juce::String> names ((size_t) slots), hashes ((size_t) slots);

    const bool infoRead = service != nullptr && service->XreadDevicePresetInfo (&unit, flags.get(), sizes.get(), names.data(), hashes.data());

    if (XOnlineSpell::XendedOnThisThread())
        return false;

    if (! infoRead)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDeviceProxy->xcheckDSPDeviceOnlineAction: error reading preset info!");
        return false;
    }

    for (int slot = 0; slot < slots; ++slot)
    {
        const auto s = (juce::uint16) slot;

        if (flags[slot] == 0 && sizes[slot] > 0)
        {
            if (presetCache->XgetHash (s) == hashes[(size_t) slot])
                continue;


            presetsChanged = true;

            if (hashes[(size_t) slot].isEmpty())
            {
                presetCache->XclearPreset (s);
                continue;
            }

            juce::uint32 capacity = 0;
            auto* buffer = presetCache->XgetEntirePresetBuffer (s, capacity);

            const bool read = buffer != nullptr && service->XreadDevicePresetData (&unit, s, buffer, capacity);

            if (XOnlineSpell::XendedOnThisThread())
                return false;

            if (! read)
            {
                XLogger::Xlog (XLOG_ERROR, "XVarnelDSPDeviceProxy->xcheckDSPDeviceOnlineAction: error reading preset data!");
                return false;
            }

            // The unit's preset table is made of the slots' own headers: its size counts the
            // data after the header, as the slot's header did when it was uploaded.
            presetCache->XupdatePresetDataSize (s, sizes[slot]);
            presetCache->XgenerateHash (s);
        }
        else if (presetCache->XhasPreset (s) && presetCache->xgetFilledSize (s) > 0)
        {
            presetCache->XclearPreset (s);
            presetsChanged = true;
        }
    }

    if (presetsChanged && updateCache)
        presetCache->XwriteToCacheFile();

    std::map<juce::uint16, juce::String> unitHashes;

    for (int slot = 0; slot < slots; ++slot)
        if (presetCache->XgetPresetDataSize ((juce::uint16) slot) > 0 && hashes[(size_t) slot].isNotEmpty())
            unitHashes[(juce::uint16) slot] = hashes[(size_t) slot];

    xwithVarnelRecord<bool> (false, [&unitHashes] (XVarnelDeviceID& r) { r.presetHashes = unitHashes; return true; });
    return true;
}
