#include "net/proxies/XVarnelDeviceProxyManager.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XVarnelDeviceID.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XHeartbeatRecord.h"
#include "net/proxies/XProxyClock.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

#include <algorithm>
#include <cstring>

namespace
{
    juce::String dottedText (const unsigned char* address)
    {
        return juce::String (address[0]) + "." + juce::String (address[1]) + "." + juce::String (address[2]) + "." + juce::String (address[3]);
    }
}

XVarnelDeviceProxyManager::~XVarnelDeviceProxyManager()
{
    // Mapped proxies can outlive the manager (a posted announcement or a hold keeps them) and
    // the DSP proxy manager goes next: their DSP proxy uses are given back now.
    XHeldDSPProxies::XreleaseAllOf<XVarnelDSPDeviceProxy> (registry);
}

int XVarnelDeviceProxyManager::XgetHeartbeatTimeCount() const
{
    const juce::ScopedLock sl (registry.XgetLock());
    return (int) heartbeatTimes.size();
}

//==============================================================================
void XVarnelDeviceProxyManager::XDeviceHeartBeatReceived (juce::uint64 deviceID, bool& duplicate, bool& newUnit, bool& requestInfo,
                                                          const juce::String& sender)
{
    const auto now = XProxyClock::XnowMs();

    {
        // Repeats are judged per sender: a host beating under the unit's ID never drowns its own.
        const juce::ScopedLock sl (registry.XgetLock());
        auto& senders = heartbeatTimes[deviceID];
        auto found = senders.find (sender);

        if (found != senders.end())
        {
            const auto since = now - found->second.lastMs;

            if (since >= -4999 && since <= 99)
            {
                duplicate = true;
                newUnit = requestInfo = false;
                return;
            }
        }
        else
        {
            if (senders.size() >= C_sendersPerUnit)
                senders.erase (std::min_element (senders.begin(), senders.end(),
                                                 [] (const auto& a, const auto& b) { return a.second.lastMs < b.second.lastMs; }));

            found = senders.emplace (sender, XSenderBeat {}).first;
        }

        duplicate = false;
        found->second.lastMs = now;

        if (std::abs (now - lastPruneTime) >= C_heartbeatForgetMs)
        {
            lastPruneTime = now;

            for (auto unit = heartbeatTimes.begin(); unit != heartbeatTimes.end();)
            {
                for (auto it = unit->second.begin(); it != unit->second.end();)
                    it = std::abs (now - it->second.lastMs) >= C_heartbeatForgetMs ? unit->second.erase (it) : std::next (it);

                unit = unit->second.empty() ? heartbeatTimes.erase (unit) : std::next (unit);
            }
        }
    }

    auto proxy = registry.XfindProxy (deviceID);

    if (! proxy)
    {
        newUnit = requestInfo = registry.XadmitNewProxy (deviceID, XProxyLimit::XdescribeUnit (deviceID));
        return;
    }

    newUnit = false;

    // A claim taken at its claimant's beat: the record follows, and the unit is asked there,
    // whose answer makes its update connection.
    auto outcome = claims.XjudgeBeat (deviceID, *proxy, sender);

    if (outcome.verdict == XUnitClaims::XVerdict::take && outcome.record != nullptr)
    {
        xtakeReport (deviceID, outcome.record.get(), true, false);
        requestInfo = true;
        return;
    }

    // A unit heard again after going offline is asked at once, then as any unit is.
    if (sender.isEmpty() || sender == proxy->XgetDeviceIPAddressString())
    {
        requestInfo = proxy->XtakeFirstIdentityAsk() || now - proxy->lastInfoRequestTime.load() >= C_infoRequestIntervalMs;

        if (requestInfo)
            proxy->lastInfoRequestTime = now;

        return;
    }

    // Another sender never takes the unit's own ask (a host beating fast would take the ask of
    // a unit back from offline): it is asked on a turn of its own.
    const juce::ScopedLock sl (registry.XgetLock());
    auto& beat = heartbeatTimes[deviceID][sender];
    requestInfo = ! beat.asked || now - beat.lastAskMs >= C_infoRequestIntervalMs;

    if (requestInfo)
    {
        beat.asked = true;
        beat.lastAskMs = now;
    }
}

bool XVarnelDeviceProxyManager::XisIdentityAwaited (juce::uint64 deviceID)
{
    auto proxy = registry.XfindProxy (deviceID);
    return proxy && proxy->XisIdentityAwaited();
}

void XVarnelDeviceProxyManager::XidentityRequestNotStarted (juce::uint64 deviceID, const juce::String& sender)
{
    // Only the unit's own ask is given back; another sender's was never its to take.
    if (auto proxy = registry.XfindProxy (deviceID))
        if (sender.isEmpty() || sender == proxy->XgetDeviceIPAddressString())
            proxy->XidentityAskNotStarted();
}

void XVarnelDeviceProxyManager::XNewDeviceHeartBeatReceived (juce::uint64 deviceID, const juce::String& model, const juce::String& IP,
                                                             const juce::String& gateway, const juce::String& subnet, bool dhcp, int controlPort)
{
    if (model.isEmpty())
        return;

    // A heartbeat carries only the unit's addresses and model. When two of a new unit's heartbeats
    // are handled on two service threads at once, the proxy one of them made may already hold the
    // unit's identity reply (its control port, serial number, cards) and be online: the other
    // heartbeat neither wipes that record nor takes the unit offline.
    if (registry.XfindProxy (deviceID))
        return;

    XVarnelDeviceID record;
    XHeartbeatRecord::XfillFromHeartbeat (record, deviceID, model, IP, gateway, subnet, dhcp);
    // Requests made before the identity is in go to the port the heartbeat names.
    record.controlPort = controlPort;
    xcreateDeviceProxy (deviceID, &record, false, false);
}

void XVarnelDeviceProxyManager::XUpdateDeviceIPConfigAfterFailed (juce::uint64 deviceID, const juce::String& IP, const juce::String& gateway,
                                                                  const juce::String& subnet, bool dhcp, const juce::String& sender)
{
    auto proxy = registry.XfindProxy (deviceID);

    if (! proxy)
        return;

    // A heartbeat's addresses are the unit's only when it came from the address it names, and
    // only once the record's address has gone unheard: else any host could move the record. A
    // request that went elsewhere than the record's address says nothing of the unit's state.
    const bool mayStore = sender.isEmpty() || (sender == IP && proxy->XisRecordAddressSilent());
    const bool unitsOwn = mayStore || IP == proxy->XgetDeviceIPAddressString();
    bool changed = false;

    if (mayStore)
    {
        const juce::ScopedLock sl (proxy->XgetStateLock());

        if (auto* record = dynamic_cast<XVarnelDeviceID*> (proxy->XgetDeviceIDObject()))
        {
            const bool same = IP == record->deviceIPString && gateway == dottedText (record->deviceGateway)
                           && subnet == dottedText (record->deviceSubnetMask) && dhcp == (record->dhcpEnabled != 0);

            if (! same)
            {
                XHeartbeatRecord::XstoreAddresses (*record, IP, gateway, subnet, dhcp);
                changed = true;
            }
        }
    }

    if (changed)
        proxy->XsendAction (C_proxyActionIdentityChanged);

    if (unitsOwn)
        proxy->XsetProxyReadyStatus (2);
}

void XVarnelDeviceProxyManager::XupdateDeviceOnlineCount (juce::uint64 deviceID, juce::uint32 status)
{
    auto proxy = registry.XfindProxy (deviceID);

    if (! proxy)
        return;

    // A unit back from offline counts once its identity has answered (XDeviceInfoReceived).
    if (! proxy->XisIdentityAwaited())
    {
        proxy->XsetDeviceOnlineStatus (true);
        proxy->XsetDeviceIDStatusFlag (status);
    }
    else if (proxy->XgetProxyOnlineStatus())
    {
        // Shown online again meanwhile (a check of the unit reached it) while the identity ask
        // waits behind a long exchange with the unit, such as a design's upload: it is heard, so
        // it stays online, and the ask still decides what it is.
        proxy->XreloadHeartbeatCountdown();
    }
}

void XVarnelDeviceProxyManager::XDeviceLocalProgressUpdate (juce::uint64 deviceID, bool started, bool stepDone,
                                                            const juce::String& text, double fraction)
{
    if (auto proxy = registry.XfindProxy (deviceID))
        proxy->XupdateDeviceIDLocalProgress (started, stepDone, text, fraction);
    else
        XLogger::Xlog (XLOG_ERROR, "XVarnelDeviceProxyManager::XDeviceLocalProgressUpdate: Error locating device proxy object");
}

//==============================================================================
void XVarnelDeviceProxyManager::XDeviceInfoReceived (juce::uint64 deviceID, XDeviceID* record, bool online, bool wan, const juce::String& sender)
{
    if (record == nullptr)
        return;

    if (auto* varnel = dynamic_cast<XVarnelDeviceID*> (record))
        varnel->wanBased = wan;

    // A known unit's record is the unit's own answer's, or a claim's once taken.
    if (auto proxy = registry.XfindProxy (deviceID))
    {
        auto outcome = claims.XjudgeAnswer (deviceID, *proxy, *record, sender);

        if (outcome.verdict == XUnitClaims::XVerdict::ignored || outcome.verdict == XUnitClaims::XVerdict::waits)
            return;

        if (outcome.verdict == XUnitClaims::XVerdict::take && outcome.record != nullptr)
        {
            xtakeReport (deviceID, outcome.record.get(), online, wan);
            return;
        }
    }

    xtakeReport (deviceID, record, online, wan);
}

bool XVarnelDeviceProxyManager::XisUnitRecordAt (juce::uint64 deviceID, const juce::String& address)
{
    auto proxy = registry.XfindProxy (deviceID);
    return ! proxy || proxy->XgetDeviceIPAddressString() == address;
}

void XVarnelDeviceProxyManager::xtakeReport (juce::uint64 deviceID, XDeviceID* record, bool online, bool wan)
{
    // Heartbeats and identity replies of a unit can come in on several service threads at once.
    // A new proxy is mapped only into an empty slot and an old one taken out only while it is
    // still the mapped one, each under the registry's lock: the report that loses a race finds
    // the winner's proxy when it looks again, and updates it.
    for (int look = 0; look < 4; ++look)
    {
        if (auto proxy = registry.XfindProxy (deviceID))
        {
            const auto known = proxy->XgetDeviceIDSnapshot();
            const bool sameModel = known != nullptr && known->deviceModelName == record->deviceModelName;

            if (sameModel)
            {
                if (wan)
                {
                    proxy->XsetBaseTimeout (C_wanBaseTimeout);
                    proxy->XreloadHeartbeatCountdown();
                }

                // The record first (firmware, serial number, cards), then the unit may count.
                proxy->XcheckAndUpdateDeviceID (record);

                if (online)
                    proxy->XidentityAnswered();

                registry.XannounceUpdated (proxy, [online] (XVarnelDeviceProxy& p) { xfollowReport (p, online); });
                return;
            }

            // A unit that changed its model gets a proxy of its new model's class, an online one
            // taken offline first.
            xreplaceDeviceProxy (deviceID, proxy);
        }

        if (xcreateDeviceProxy (deviceID, record, online, wan))
            return;
    }
}

void XVarnelDeviceProxyManager::xfollowReport (XVarnelDeviceProxy& proxy, bool online)
{
    if (online && proxy.XgetProxyOnlineStatus() && proxy.XgetReadyStatus() == 2)
        proxy.XqueueOnlineAction();

    proxy.XsetDeviceOnlineStatus (online);
}

bool XVarnelDeviceProxyManager::xcreateDeviceProxy (juce::uint64 deviceID, XDeviceID* record, bool online, bool wan)
{
    auto* definition = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (record->deviceModelName));

    if (definition == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDeviceProxyManager::XDeviceInfoReceived: Unknown device model proxy object NOT created! Device Name=\""
                                       + XLogger::XoutsideText (record->deviceName) + "\" device Model \""
                                       + XLogger::XoutsideText (record->deviceModelName) + "\"");
        return true;
    }

    // A unit whose ID reads negative could never be mapped, so it would belong to nobody.
    if ((juce::int64) deviceID < 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDeviceProxyManager::XDeviceInfoReceived: Invalid device ID " + juce::String ((juce::int64) deviceID));
        return true;
    }

    if (! registry.XadmitNewProxy (deviceID, XProxyLimit::XdescribeUnit (deviceID, record->deviceName, record->deviceModelName)))
        return true;

    auto* copy = new XVarnelDeviceID();
    copy->XcopyFromIDObject (record, false);
    XVarnelDeviceProxy::XfillCardDefinitionIDs (*copy, definition);

    const auto proxyID = definition->deviceModel != nullptr ? definition->deviceModel->proxyObjectID : 0;
    std::unique_ptr<XBaseObject> object (XBaseObject::XcreateObject ((QueltoObjectID) proxyID, nullptr, copy));
    auto* proxy = dynamic_cast<XVarnelDeviceProxy*> (object.get());

    if (proxy == nullptr)
    {
        if (object == nullptr)
            delete copy;   // the factory built nothing, so nothing owns the record

        return true;
    }

    object.release();
    auto hold = XProxyHold<XVarnelDeviceProxy> (proxy);
    proxy->XsetDeviceDefinitionCache (definition);

    if (wan)
    {
        proxy->XsetBaseTimeout (C_wanBaseTimeout);
        proxy->XreloadHeartbeatCountdown();
    }

    const auto name = record->deviceName;

    {
        const juce::ScopedLock sl (registry.XgetLock());

        if (! registry.XputProxyIfAbsent (deviceID, proxy))
        {
            // Another report of the unit mapped its proxy first: this one was never announced and
            // goes when the hold lets go of it.
            hold->XmarkRetired();
            return false;
        }

        if (registry.XnameProxy (name, proxy))
            XLogger::Xlog (XLOG_ERROR, "XVarnelDeviceProxyManager::xaddDeviceProxy: try to add in duplicate device Name for ID \""
                                           + juce::String ((juce::int64) deviceID) + "\" device Name \"" + XLogger::XoutsideText (name) + "\"");
    }

    registry.XannounceAdded (hold, [online] (XVarnelDeviceProxy& p) { xfollowReport (p, online); });
    return true;
}

void XVarnelDeviceProxyManager::xreplaceDeviceProxy (juce::uint64 deviceID, XProxyHold<XVarnelDeviceProxy>& proxy)
{
    if (proxy->XgetProxyOnlineStatus())
        proxy->XsetDeviceOnlineStatus (false);

    xretireDeviceProxy (deviceID, registry.XtakeProxyIfMapped (deviceID, proxy.get()));
}

void XVarnelDeviceProxyManager::xremoveDeviceProxy (juce::int64 deviceID)
{
    auto proxy = registry.XtakeProxy ((juce::uint64) deviceID);

    if (! proxy)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDeviceProxyManager::xremoveDeviceProxy: Cannot find Pelorand Device Proxy to delete");
        return;
    }

    xretireDeviceProxy ((juce::uint64) deviceID, std::move (proxy));
}

void XVarnelDeviceProxyManager::xretireDeviceProxy (juce::uint64 deviceID, XProxyHold<XVarnelDeviceProxy> proxy)
{
    if (! proxy)
        return;

    claims.Xforget (deviceID);
    registry.XannounceRemovedAndRetire (std::move (proxy));
    XDSPProxyManager::XgetInstance().XclearAllProxyObjectDeviceIDCache (deviceID);
}

//==============================================================================
void XVarnelDeviceProxyManager::XDeviceUDPTestResultReceived (juce::uint64 deviceID)
{
    if (auto proxy = registry.XfindProxy (deviceID))
        proxy->XhandleUDPTestReply();
}

void XVarnelDeviceProxyManager::XlistenToService (XVarnelService* service)
{
    XVarnelDeviceProxy::C_varnelDeviceProxyMode = 1;

    if (service != nullptr)
        service->XaddDeviceServiceListener (this);
}

void XVarnelDeviceProxyManager::XupdateConnectionMade (juce::uint64 deviceID)
{
    if (auto proxy = registry.XfindProxy (deviceID))
        if (proxy->XnoteUpdateConnectionMade())
            proxy->XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandReadValuesAgain, {});
}

void XVarnelDeviceProxyManager::XDeviceCheckDSPAllowUpdate (juce::uint64 deviceID)
{
    if (auto proxy = registry.XfindProxy (deviceID))
        if (auto* dsp = dynamic_cast<XVarnelDSPDeviceProxy*> (proxy.get()))
            dsp->XwaitForValueRead();
}
