/*
 * Carries out a DSP unit's remote commands, drives its periodic value read from the timer, and
 * spreads the unit's block of current values over the DSP proxies. Online and recheck commands
 * lead into the design check and load commands into the download; each reads the current values at
 * its end. Value reads go through valueReads, which handles a read that is already running. The
 * netlist image tells which parameter each word belongs to, so it has to be in place, and
 * designLock held, while values are applied.
 */
#include "net/proxies/XPelorandDeviceProxies.h"

#include "ids/XDSPQueltoParameterID.h"
#include "ids/XPelorandDeviceID.h"
#include "net/protocols/XPelorandService.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XPeriodicValueRead.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"

#include <vector>


namespace
{
    /** Label row of the current-value transfer's progress text. */
    constexpr int readingCurrentValueLabel = 256;

    // The first byte is the highest. Each is widened to unsigned before its shift, so a set top
    // bit does not overflow an int: FF FF FF FE gives -2.
    juce::int32 readBigEndianWord (const unsigned char* at)
    {
        return (juce::int32) (((juce::uint32) at[0] << 24) | ((juce::uint32) at[1] << 16) | ((juce::uint32) at[2] << 8) | (juce::uint32) at[3]);
    }
}

XPelorandDSPDeviceProxy::XPelorandDSPDeviceProxy (XDeviceID* record)
    : XPelorandDeviceProxy (record), netlist (new XDSPPelorandNetlist()), schematic (new XDSPQueltoSchematic()),
      presets (new XDSPPelorandPreset()), thirdPartyConfig (new XDSPPelorand3rdPartyControlConfig())
{
    const int interval = XSystemSetting::C_Singleton.dspPeriodicRead;
    // A random start spreads the periodic reads of proxies created together.
    periodicReadCountdown = XPeriodicValueRead::XrandomStart (interval);
}

XPelorandDSPDeviceProxy::~XPelorandDSPDeviceProxy() = default;

// A command is taken here only with the number of values it expects; with another number it goes
// on to the base class.
bool XPelorandDSPDeviceProxy::XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values)
{
    const int count = values.size();

    if (count <= 1 && command == C_proxyCommandOnlineAction)
        return xrunOnlineAction (XOnlineSpell::XofAction (*this, values));

    if (count == 0 && command == C_proxyCommandRecheckOnline)
    {
        // A single check outside any spell: a failure here plans no retry.
        if (! xcheckDSPDeviceOnlineAction (false, true, true))
            return false;

        XsetProxyReadyStatus (1);
        return true;
    }

    if (count == 0 && command == C_proxyCommandOfflineAction)
    {
        XDSPProxyManager::XgetInstance().XupdateDSPProxyOnlineStatus (XgetDeviceIDNumber(), false);
        return true;
    }

    // The periodic and preset-recall reads: a read that runs already brings the values.
    if (count == 0 && command == C_proxyCommandReadAllValues)
        return XreadAllValuesUnlessRunning() != XValueReadResult::failed;

    // The five values are the four images, in either order, and the design's name last.
    if (count == 5 && (command == C_proxyCommandLoadDesign || command == C_proxyCommandForceLoadDesign))
        return xdownloadDesign (values, command == C_proxyCommandForceLoadDesign);

    if (count == 2 && command == C_proxyCommandRecallPreset)
        return xrecallPreset ((juce::int64) values.getReference (0));

    return XPelorandDeviceProxy::XperformRemoteCommand (command, values);
}

// Sends the recall and waits for the reply; it reads no values back. The preset number is cut to
// its low 16 bits, so 0x10005 recalls preset 5.
bool XPelorandDSPDeviceProxy::xrecallPreset (juce::int64 preset)
{
    auto record = XgetDeviceIDSnapshot();
    auto* service = XPelorandService::XgetInstance();
    XPelorandCPUCommandMessage request, reply;
    request.XinitializeMessage();
    request.XloadCommand (PELORAND_CPU_PRESET_RECALL, (juce::uint16) (preset & 0xFFFF), 0);
    reply.XinitializeMessage();

    if (record != nullptr && service != nullptr && service->XgetTCPClient() != nullptr
        && service->xtcpSendCommandAndGetReply (record.get(), request, reply))
        return true;

    XLogger::Xlog (XLOG_ERROR, "XPelorandService->XsendDevicePresetRecallRequest: Error sending TCP preset recall message to device!");
    return false;
}

void XPelorandDSPDeviceProxy::XtimerCallback()
{
    XPelorandDeviceProxy::XtimerCallback();
    onlineRetry.XtickFor (*this);

    // The countdown is ticked first, on each timer call, and the read is queued only when it is
    // due. It is queued asynchronously to keep the network transfer off the timer's thread, so the
    // line below reports a refused queueing, not a failed read.
    if (XPeriodicValueRead::Xtick (periodicReadCountdown, XSystemSetting::C_Singleton.dspPeriodicRead, XgetHeartbeatCountdown() > 0)
        && ! XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandReadAllValues, {}))
        XLogger::Xlog (XLOG_ERROR, "XPelorandDSPDeviceProxy::timerCallback: Error trying to sync DSP data!");
}

bool XPelorandDSPDeviceProxy::XupdateAllDSPValueFromNetwork()
{
    return valueReads.XreadAfterRunning ([this] { return xreadAllValues(); });
}

XValueReadResult XPelorandDSPDeviceProxy::XreadAllValuesUnlessRunning()
{
    return valueReads.XreadUnlessRunning ([this] { return xreadAllValues(); });
}

bool XPelorandDSPDeviceProxy::xreadAllValues()
{
    // Asked before a plan is begun here, or this read would take its own plan for the caller's.
    // From here on, each return goes through finish.
    const bool ownPlan = ! XisMultiStepBusy();

    if (ownPlan)
        XbeginProgressPlan (1);

    // A plan of the caller's (a design download) stays the caller's to end.
    const auto finish = [this, ownPlan] (bool result)
    {
        if (ownPlan)
            XendProgressPlan();

        return result;
    };

    auto record = XgetDeviceIDSnapshot();
    auto* service = XPelorandService::XgetInstance();

    if (record == nullptr || service == nullptr)
        return finish (false);

    juce::HeapBlock<unsigned char> values (C_currentValueSize, true);
    XPelorandCPUPresetLoadMessage message;
    message.XinitializeMessage();
    message.XloadCommand (PELORAND_CPU_PRESET_READ_SEGMENT, (juce::uint16) C_currentValueSlot, 0);

    // Each value counts from the arrival of its segment's reply: a push that came after it is
    // newer, one that came before gives way (XHeldDSPProxies::XreplyArrived).
    constexpr juce::uint32 segmentSize = 512;
    // The count is rounded up so that a partly filled last segment has its own mark: 1000 bytes
    // would need (1000 + 511) / 512 = 2.
    std::vector<juce::uint64> arrivals ((C_currentValueSize + segmentSize - 1) / segmentSize, 0);
    const auto arrived = [&arrivals] (juce::uint32 segment)
    {
        if (segment < arrivals.size())
            arrivals[segment] = XDSPProxy::XnextValueMark();
    };

    if (! service->xtcpSendCommandSequenceAndGetReply (record.get(), PELORAND_SEQUENCE_READ, PELORAND_CPU_PRESET_READ_BEGIN,
                                                       PELORAND_CPU_PRESET_READ_END, PELORAND_LOAD_DEFAULT, (juce::uint16) segmentSize, message,
                                                       values.get(), C_currentValueSize, true, readingCurrentValueLabel, arrived))
        return finish (false);

    // Taken only after the transfer, so this read does not itself keep the design locked while it
    // waits for the unit. A download calling it holds the lock already.
    const juce::ScopedLock dl (designLock);
    juce::uint32 coreSizes = 0;

    for (juce::uint32 core = 0; core < netlist->XgetCoreCount(); ++core)
        coreSizes += netlist->XgetModuleCount (core);

    // Without a netlist buffer or modules, no word can be matched to a parameter, so the values
    // read are dropped.
    if (netlist->XgetCoreCount() == 0 || netlist->XgetBuffer() == nullptr || coreSizes == 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandDSPDeviceProxy->xapplyDeviceCurrentValueToDSPProxy: Invalid Netlist Data");
        return finish (false);
    }

    if (values[0] != 0x00)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandDSPDeviceProxy->xapplyDeviceCurrentValueToDSPProxy: Current Preset Value not enabled");
        return finish (false);
    }

    auto& manager = XDSPProxyManager::XgetInstance();
    const auto unitID = record->deviceID;

    for (juce::uint32 n = 0; n < XDSPPelorandNetlist::C_maxEntries; ++n)
    {
        XDSPQueltoParameterID parameter;
        // The call gets a copy, so n still gives the word's place whatever happens to index.
        juce::uint32 index = n;

        if (! netlist->XobtainParamIDFromIndex (index, parameter))
            break;

        // Word n starts 4 * n bytes after C_valueOffset. For its arrival the last byte counts: a
        // word at offset 510 ends at 513, and 513 / 512 picks segment 1.
        const auto offset = C_valueOffset + 4 * n;
        juce::var value ((int) readBigEndianWord (values.get() + offset));
        // A word across two segments is whole with the later one.
        const auto arrival = arrivals[juce::jmin ((size_t) ((offset + 3) / segmentSize), arrivals.size() - 1)];

        if (! heldDSPProxies.Xhold (unitID, parameter))
            continue;

        if (auto proxy = manager.XgetDSPProxy (parameter.XgetDevicePhysicalID(), &parameter);
            proxy && XHeldDSPProxies::XreadValueCounts (*proxy, arrival))
        {
            // The value goes in before the proxy is marked online and valid, so those marks do not
            // appear over an old value.
            proxy->XupdateUIObject (value);
            proxy->XsetProxyOnlineStatus (true);
            proxy->XsetValueValid();
        }
    }

    return finish (true);
}
