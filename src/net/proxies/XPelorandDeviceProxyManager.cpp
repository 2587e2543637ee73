#include "net/proxies/XPelorandDeviceProxyManager.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XPelorandDeviceID.h"
#include "net/protocols/XPelorandService.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XProxyClock.h"
#include "services/XLogger.h"

#include <algorithm>

std::function<bool()> XPelorandDeviceProxyManager::C_sendDeviceInfoRequest = []
{
    XPelorandService::XsendDeviceInfoRequest();
    return true;
};

XPelorandDeviceProxyManager::~XPelorandDeviceProxyManager()
{
    // Mapped proxies can outlive the manager (a posted announcement or a hold keeps them) and
    // the DSP proxy manager goes next: their DSP proxy uses are given back now.
    XHeldDSPProxies::XreleaseAllOf<XPelorandDSPDeviceProxy> (registry);
}

XProxyHold<XPelorandDeviceProxy> XPelorandDeviceProxyManager::XfindDeviceProxyByName (const juce::String& name) const
{
    const juce::ScopedLock sl (registry.XgetLock());
    const auto found = nameMap.find (name.hashCode());
    return found != nameMap.end() ? XProxyHold<XPelorandDeviceProxy> (found->second) : XProxyHold<XPelorandDeviceProxy>();
}

int XPelorandDeviceProxyManager::XgetHeartbeatCount (juce::uint64 deviceID) const
{
    const juce::ScopedLock sl (registry.XgetLock());
    const auto found = heartbeatCounts.find (deviceID);
    return found != heartbeatCounts.end() ? found->second.count : 0;
}

int XPelorandDeviceProxyManager::XgetCountedUnitCount() const
{
    const juce::ScopedLock sl (registry.XgetLock());
    return (int) heartbeatCounts.size();
}

int XPelorandDeviceProxyManager::xcountHeartbeat (juce::uint64 deviceID, bool hasProxy)
{
    const auto now = XProxyClock::XnowMs();
    const auto limit = (size_t) XProxyLimit::XgetLimit();
    XProxyLimit::Decision decision;

    {
        const juce::ScopedLock sl (registry.XgetLock());

        if (auto found = heartbeatCounts.find (deviceID); found != heartbeatCounts.end())
        {
            found->second.lastMs = now;
            return ++found->second.count;
        }

        if (heartbeatCounts.size() >= limit)
            for (auto it = heartbeatCounts.begin(); it != heartbeatCounts.end();)
                it = std::abs (now - it->second.lastMs) >= C_heartbeatCountForgetMs ? heartbeatCounts.erase (it) : std::next (it);

        // A unit with a proxy (offline, reporting itself busy) is counted whatever the others'
        // counts: it is one of the proxies the limit allows.
        decision = countLimit.XdecideOne (hasProxy ? 0 : heartbeatCounts.size());

        if (decision.admitted)
            heartbeatCounts[deviceID] = { 1, now };
    }

    // A new unit's first count, or its refusal (logged once while the counts stay full).
    if (decision.firstRefusal)
        countLimit.XlogRefusal (XProxyLimit::XdescribeUnit (deviceID));

    return decision.admitted ? 1 : 0;
}

//==============================================================================
namespace
{
    /** Whether a count of heartbeats is one at which the unit's identity is asked: the 1st,
        2nd, 4th ... 128th, then every 128th. */
    bool asksAt (int count)
    {
        return count <= 128 ? juce::isPowerOfTwo (count) : count % 128 == 0;
    }

    void holdSendsTo (juce::uint64 deviceID, bool held)
    {
        if (auto* service = XPelorandService::XgetInstance())
            service->XholdSendsTo (deviceID, held);
    }
}

bool XPelorandDeviceProxyManager::xwatchSender (juce::uint64 deviceID, const juce::String& recordAddress, bool recordSilent,
                                                const juce::String& sender)
{
    if (sender.isEmpty() || recordAddress.isEmpty() || sender == recordAddress)
        return false;

    const auto now = XProxyClock::XnowMs();
    int beats = 0;

    {
        const juce::ScopedLock sl (registry.XgetLock());
        auto& unit = senderWatches[deviceID];
        auto& watches = unit.senders;
        auto found = watches.find (sender);

        if (found == watches.end())
        {
            if (watches.size() >= C_sendersPerUnit)
                watches.erase (std::min_element (watches.begin(), watches.end(),
                                                 [] (const auto& a, const auto& b) { return a.second.lastMs < b.second.lastMs; }));

            found = watches.emplace (sender, XSenderWatch {}).first;
        }

        auto& watch = found->second;
        watch.lastMs = now;

        // Explained by the unit's own answer while its address is heard; asked again once not.
        if (watch.explained && ! recordSilent)
            return false;

        watch.explained = false;
        beats = ++watch.beats;

        if (! asksAt (beats))
            return false;

        // One identity request a second for the unit: a beat whose ask waits holds nothing.
        if (unit.asked && now - unit.lastAskMs < C_watchAskIntervalMs)
            return false;

        unit.asked = true;
        unit.lastAskMs = now;
    }

    holdSendsTo (deviceID, true);

    if (beats == 1)
        XLogger::Xlog (XLOG_WARNING, "XPelorandDeviceProxyManager::XDeviceHeartBeatReceived: unit " + juce::String::toHexString ((juce::int64) deviceID)
                                         + " of " + recordAddress + " is heard from " + sender + ": asked where it is");

    return true;
}

void XPelorandDeviceProxyManager::xsettleSenders (juce::uint64 deviceID, const juce::String& recordAddress)
{
    {
        const juce::ScopedLock sl (registry.XgetLock());

        if (const auto found = senderWatches.find (deviceID); found != senderWatches.end())
        {
            auto& watches = found->second.senders;

            for (auto it = watches.begin(); it != watches.end();)
            {
                if (it->first == recordAddress)
                {
                    it = watches.erase (it);
                    continue;
                }

                it->second.explained = true;
                ++it;
            }
        }
    }

    holdSendsTo (deviceID, false);
}

void XPelorandDeviceProxyManager::xfollowClaim (juce::uint64 deviceID, XUnitClaims::XOutcome& outcome)
{
    // A conflict: the record stays, and its sends go there.
    if (outcome.conflictBegan)
        holdSendsTo (deviceID, false);

    if (outcome.verdict == XUnitClaims::XVerdict::take && outcome.record != nullptr)
        xtakeAnswer (deviceID, outcome.record.get(), true);
}

void XPelorandDeviceProxyManager::XDeviceHeartBeatReceived (juce::uint64 deviceID, juce::uint16 statusFlags, const juce::String& sender)
{
    auto proxy = registry.XfindProxy (deviceID);
    const bool busy = (statusFlags & 1) != 0;

    // What is heard at the record's address decides who the record is: a conflict, or a claim
    // taken at its claimant's beat.
    if (proxy)
    {
        auto outcome = claims.XjudgeBeat (deviceID, *proxy, sender);

        if (outcome.conflictBegan || outcome.verdict == XUnitClaims::XVerdict::take)
        {
            xfollowClaim (deviceID, outcome);
            proxy = registry.XfindProxy (deviceID);
        }
    }

    // A known unit online that beats from another address than its record's may have moved:
    // asked who and where it is, online meanwhile, nothing sent to the old address. During a
    // conflict the claimant's beats hold and ask nothing.
    if (proxy && proxy->XgetProxyOnlineStatus() && ! proxy->XisIdentityAwaited() && ! claims.XisInConflict (deviceID, sender))
        if (const auto record = proxy->XgetDeviceIDSnapshot())
            if (xwatchSender (deviceID, record->deviceIPString, proxy->XisRecordAddressSilent(), sender) && C_sendDeviceInfoRequest)
                C_sendDeviceInfoRequest();

    // A unit heard again after going offline is counted and asked as an unknown one is: its
    // identity, not its heartbeat, brings it online (XDeviceInfoReceived).
    if (proxy && ! proxy->XisIdentityAwaited() && ! (busy && ! proxy->XgetProxyOnlineStatus()))
    {
        {
            const juce::ScopedLock sl (registry.XgetLock());
            heartbeatCounts.erase (deviceID);
        }

        proxy->XsetDeviceIDStatusFlag (statusFlags);
        proxy->XsetDeviceOnlineStatus (true);
        return;
    }

    // With no room for its proxy, a new unit is not asked: its identity would be refused.
    if (! proxy && ! registry.XadmitNewProxy (deviceID, XProxyLimit::XdescribeUnit (deviceID)))
        return;

    const int count = xcountHeartbeat (deviceID, (bool) proxy);

    if (count == 0)
        return;

    const bool ask = asksAt (count);

    if (ask && count <= 128)
        XLogger::Xlog (XLOG_ERROR, "XPelorandDeviceProxyManager::XDeviceHeartBeatReceived: *** Sending missed device info request!");

    if (ask && C_sendDeviceInfoRequest)
        C_sendDeviceInfoRequest();
}

void XPelorandDeviceProxyManager::XDeviceLocalProgressUpdate (juce::uint64 deviceID, bool started, bool stepDone,
                                                              const juce::String& text, double fraction)
{
    if (auto proxy = registry.XfindProxy (deviceID))
        proxy->XupdateDeviceIDLocalProgress (started, stepDone, text, fraction);
    else
        XLogger::Xlog (XLOG_ERROR, "XPelorandDeviceProxyManager::XDeviceLocalProgressUpdate: Error locating device proxy object");
}

void XPelorandDeviceProxyManager::XDeviceInfoReceived (juce::uint64 deviceID, XDeviceID* record, bool online, const juce::String& sender)
{
    if (record == nullptr)
        return;

    // A known unit's record is the unit's own answer's, or a claim's once taken.
    if (auto proxy = registry.XfindProxy (deviceID))
    {
        auto outcome = claims.XjudgeAnswer (deviceID, *proxy, *record, sender);

        if (outcome.verdict == XUnitClaims::XVerdict::take)
        {
            xfollowClaim (deviceID, outcome);
            return;
        }

        if (outcome.conflictBegan)
            holdSendsTo (deviceID, false);

        if (outcome.verdict == XUnitClaims::XVerdict::ignored || outcome.verdict == XUnitClaims::XVerdict::waits)
            return;
    }

    xtakeAnswer (deviceID, record, online);
}

void XPelorandDeviceProxyManager::xtakeAnswer (juce::uint64 deviceID, XDeviceID* record, bool online)
{
    // The identity request goes out through every interface, so a unit's replies can come in on
    // several service threads at once. A new proxy is mapped only into an empty slot and an old
    // one taken out only while it is still the mapped one, each under the registry's lock: the
    // reply that loses a race finds the winner's proxy when it looks again, and updates it.
    for (int look = 0; look < 4; ++look)
    {
        if (auto proxy = registry.XfindProxy (deviceID))
        {
            const auto knownModel = proxy->XgetDeviceIDSnapshot();
            const bool sameModel = knownModel != nullptr && knownModel->deviceModelName == record->deviceModelName;

            if (sameModel)
            {
                // The record first (firmware, serial number, the address), then the unit may
                // count; a sender it was heard from is then either its address or explained.
                proxy->XcheckAndUpdateDeviceID (record);
                xsettleSenders (deviceID, record->deviceIPString);

                if (online)
                    proxy->XidentityAnswered();

                proxy->XsetDeviceOnlineStatus (online);
                return;
            }

            // A unit that changed its model gets a proxy of its new model's class, an online one
            // taken offline first.
            if (proxy->XgetProxyOnlineStatus())
                proxy->XsetDeviceOnlineStatus (false);

            xretireDeviceProxy ((juce::int64) deviceID, xtakeDeviceProxy (deviceID, proxy.get()));
        }

        if (xcreateDeviceProxy (deviceID, record, online))
            return;
    }
}

bool XPelorandDeviceProxyManager::xcreateDeviceProxy (juce::uint64 deviceID, XDeviceID* record, bool online)
{
    auto* definition = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (record->deviceModelName));

    if (definition == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandDeviceProxyManager::XDeviceInfoReceived: Unknown device model proxy object NOT created! Device Name=\""
                                       + XLogger::XoutsideText (record->deviceName) + "\" device Model \""
                                       + XLogger::XoutsideText (record->deviceModelName) + "\"");
        return true;
    }

    // A unit whose ID reads negative could never be mapped, so it would belong to nobody.
    if ((juce::int64) deviceID < 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandDeviceProxyManager::XDeviceInfoReceived: Invalid device ID " + juce::String ((juce::int64) deviceID));
        return true;
    }

    if (! registry.XadmitNewProxy (deviceID, XProxyLimit::XdescribeUnit (deviceID, record->deviceName, record->deviceModelName)))
        return true;

    auto* copy = new XPelorandDeviceID();
    copy->XcopyFromIDObject (record, false);

    const auto proxyID = definition->deviceModel != nullptr ? definition->deviceModel->proxyObjectID : 0;
    std::unique_ptr<XBaseObject> object (XBaseObject::XcreateObject ((QueltoObjectID) proxyID, nullptr, copy));
    auto* proxy = dynamic_cast<XPelorandDeviceProxy*> (object.get());

    if (proxy == nullptr)
    {
        if (object == nullptr)
            delete copy;   // the factory built nothing, so nothing owns the record

        return true;
    }

    object.release();
    auto hold = XProxyHold<XPelorandDeviceProxy> (proxy);
    proxy->XsetDeviceDefinitionCache (definition);

    const auto name = record->deviceName;

    {
        const juce::ScopedLock sl (registry.XgetLock());

        if (! registry.XputProxyIfAbsent (deviceID, proxy))
        {
            // Another reply of the unit mapped its proxy first: this one was never announced and
            // goes when the hold lets go of it.
            hold->XmarkRetired();
            return false;
        }

        if (name.isNotEmpty())
        {
            auto& slot = nameMap[name.hashCode()];

            if (slot != nullptr && slot != proxy)
                XLogger::Xlog (XLOG_ERROR, "XPelorandDeviceProxyManager::xaddDeviceProxy: try to add in duplicate device Name \""
                                               + juce::String (deviceID) + "\" device Name \"" + XLogger::XoutsideText (name) + "\"");

            slot = proxy;
        }
    }

    registry.XannounceAdded (hold, [online] (XPelorandDeviceProxy& p) { p.XsetDeviceOnlineStatus (online); });
    return true;
}

XProxyHold<XPelorandDeviceProxy> XPelorandDeviceProxyManager::xtakeDeviceProxy (juce::uint64 deviceID, const XPelorandDeviceProxy* mapped)
{
    const juce::ScopedLock sl (registry.XgetLock());
    auto proxy = mapped != nullptr ? registry.XtakeProxyIfMapped (deviceID, mapped) : registry.XtakeProxy (deviceID);

    if (proxy)
    {
        for (auto it = nameMap.begin(); it != nameMap.end();)
            it = it->second == proxy.get() ? nameMap.erase (it) : std::next (it);

        heartbeatCounts.erase (deviceID);

        if (senderWatches.erase (deviceID) != 0)
            holdSendsTo (deviceID, false);

        claims.Xforget (deviceID);
    }

    return proxy;
}

void XPelorandDeviceProxyManager::xretireDeviceProxy (juce::int64 deviceID, XProxyHold<XPelorandDeviceProxy> proxy)
{
    if (! proxy)
        return;

    registry.XannounceRemovedAndRetire (std::move (proxy));
    XDSPProxyManager::XgetInstance().XclearAllProxyObjectDeviceIDCache (deviceID);
}

void XPelorandDeviceProxyManager::xremoveDeviceProxy (juce::int64 deviceID)
{
    auto proxy = xtakeDeviceProxy ((juce::uint64) deviceID, nullptr);

    if (! proxy)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandDeviceProxyManager::xremoveDeviceProxy: Cannot find Pelorand Device Proxy to delete");
        return;
    }

    xretireDeviceProxy (deviceID, std::move (proxy));
}

void XPelorandDeviceProxyManager::XDevicePresetRecalled (juce::uint64 deviceID)
{
    // The recalled values are read back on a pool thread, never on the service's.
    if (auto proxy = registry.XfindProxy (deviceID))
        if (dynamic_cast<XPelorandDSPDeviceProxy*> (proxy.get()) != nullptr)
            proxy->XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandReadAllValues, {});
}

void XPelorandDeviceProxyManager::XDeviceNetlistRenewed (juce::uint64 deviceID)
{
    if (auto proxy = registry.XfindProxy (deviceID))
        if (dynamic_cast<XPelorandDSPDeviceProxy*> (proxy.get()) != nullptr)
            proxy->XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandRecheckOnline, {});
}

void XPelorandDeviceProxyManager::XDeviceUDPTestResultReceived (juce::uint64 deviceID)
{
    if (auto proxy = registry.XfindProxy (deviceID))
        proxy->XhandleUDPTestReply();
}
