/*
 * Turns the hub's reports, which carry a device name and at times an ID, into proxies, and tells
 * listeners when proxies come and go. A report on another thread is first moved to the message
 * thread. There xresolve (reports with an ID) or xfindReporter and xreporterOrNew (reports by
 * name) pick the proxy under managerLock; listeners are called after that lock is released. A new
 * name starts on a placeholder ID, which is replaced or merged away once a real ID is known. The
 * maps by ID, by name hash and from name to ID have to agree, so xremoveProxy clears them
 * together.
 */
#include "net/dante/XDanteDeviceProxyManager.h"

#include "net/dante/XDanteBrowseProcessor.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/dante/XDanteProcessDevice.h"
#include "net/dante/XDanteRefusals.h"
#include "model/devices/XDanteDevice.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "services/XListenerCalls.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XMonotonicClock.h"

#include <algorithm>

std::unique_ptr<XDanteDeviceProxyManager> XDanteDeviceProxyManager::C_Singleton;

namespace
{
    // The name maps are keyed by the same hash the process device list uses, so both sides agree
    // on which names are equal.
    juce::uint64 xhash (const juce::String& name) { return XDanteProcessDeviceList::XhashName (name); }

    // Null when the proxy has no record or when its record is of another type.
    XDanteDeviceID* xdanteRecord (XDanteDeviceProxy& proxy) { return dynamic_cast<XDanteDeviceID*> (proxy.XgetDeviceIDObject()); }

    // Returns -1 when the proxy has no record. The state lock is taken inside, often while
    // managerLock is held, so the order is manager first, then proxy.
    juce::int64 xrecordID (XDanteDeviceProxy& proxy)
    {
        const juce::ScopedLock lock (proxy.XgetStateLock());
        auto* record = proxy.XgetDeviceIDObject();
        return record != nullptr ? (juce::int64) record->deviceID : -1;
    }

    juce::String xrecordName (XDanteDeviceProxy& proxy)
    {
        const juce::ScopedLock lock (proxy.XgetStateLock());
        auto* record = proxy.XgetDeviceIDObject();
        return record != nullptr ? record->deviceName : juce::String();
    }

    // With the prefix "P:", ID 7 and the name "Stage" the line reads: P: "7" device Name "Stage".
    juce::String xaddLine (const char* prefix, juce::int64 deviceID, const juce::String& name)
    {
        return juce::String (prefix) + " \"" + juce::String (deviceID) + "\" device Name \"" + name + "\"";
    }

    /** Whether a device of a project follows the unit of the ID (the Dante view's and the set-up
        screens' own devices do not count). */
    bool xfollowedInProject (juce::int64 deviceID)
    {
        auto* units = XPhysicalDeviceManager::XgetInstanceIfExists();
        auto* unit = units != nullptr ? units->XgetDevice ((juce::uint64) deviceID) : nullptr;

        // No unit manager, or no unit of that ID, counts as not followed.
        if (unit == nullptr)
            return false;

        // A listener counts if it is an XBaseDevice but not an XDanteConnectionDetailDevice; one
        // such listener is enough.
        for (auto* listener : unit->statusListeners)
            if (dynamic_cast<XBaseDevice*> (listener) != nullptr && dynamic_cast<XDanteConnectionDetailDevice*> (listener) == nullptr)
                return true;

        return false;
    }
}

XDanteDeviceProxyManager::XDanteDeviceProxyManager()
{
    proxiesByDeviceID.reserve (101);
    proxiesByNameHash.reserve (101);
}

// Built on first use. After XdeleteInstance the next call builds a fresh, empty manager, so a
// reference must not be kept across that.
XDanteDeviceProxyManager& XDanteDeviceProxyManager::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton.reset (new XDanteDeviceProxyManager());

    return *C_Singleton;
}

void XDanteDeviceProxyManager::XdeleteInstance()
{
    C_Singleton.reset();
}

XDanteDeviceProxyManager::~XDanteDeviceProxyManager()
{
    // The timer must not call a manager that is being taken down, so this comes before the maps
    // are emptied.
    XNetworkTimerManager::XunregisterTimerListener (this);

    // Every proxy once, whichever maps still name it.
    std::vector<XDanteDeviceProxy*> owned;

    {
        const juce::ScopedLock lock (managerLock);

        // A proxy usually sits in the name map and in the ID map at once, so each is looked up in
        // owned before it is added. Retiring one twice would act on a proxy already given up.
        for (const auto& [hash, proxy] : proxiesByNameHash)
            if (proxy != nullptr && std::find (owned.begin(), owned.end(), proxy) == owned.end())
                owned.push_back (proxy);

        for (const auto& [id, proxy] : proxiesByDeviceID)
            if (proxy != nullptr && std::find (owned.begin(), owned.end(), proxy) == owned.end())
                owned.push_back (proxy);

        for (auto* proxy : overwritten)
            if (std::find (owned.begin(), owned.end(), proxy) == owned.end())
                owned.push_back (proxy);

        for (const auto& [hash, proxy] : heldPlaceholders)
            if (std::find (owned.begin(), owned.end(), proxy) == owned.end())
                owned.push_back (proxy);

        proxiesByNameHash.clear();
        proxiesByDeviceID.clear();
        overwritten.clear();
        heldPlaceholders.clear();
    }

    // Retired after managerLock is released and the maps are empty, so whatever a proxy does on
    // its way out finds no entry left.
    for (auto* proxy : owned)
        proxy->XretireProxy();
}

//==============================================================================
void XDanteDeviceProxyManager::XaddProxyAddedListener (XProxyListener* listener) { proxyAddedListeners.addIfNotAlreadyThere (listener); }
void XDanteDeviceProxyManager::XremoveProxyAddedListener (XProxyListener* listener) { proxyAddedListeners.removeFirstMatchingValue (listener); }
// A listener is entered once however often it is added, so one removal is enough. The manager
// keeps a bare pointer: a listener has to remove itself before it goes.
void XDanteDeviceProxyManager::XaddProxyRemovedListener (XProxyListener* listener) { proxyRemovedListeners.addIfNotAlreadyThere (listener); }
void XDanteDeviceProxyManager::XremoveProxyRemovedListener (XProxyListener* listener) { proxyRemovedListeners.removeFirstMatchingValue (listener); }

// The xfind methods take no lock themselves; the caller holds managerLock. Null means that there
// is no entry.
XDanteDeviceProxy* XDanteDeviceProxyManager::xfindByName (const juce::String& name) const
{
    const auto found = proxiesByNameHash.find (xhash (name));
    return found != proxiesByNameHash.end() ? found->second : nullptr;
}

XDanteDeviceProxy* XDanteDeviceProxyManager::xfindByID (juce::int64 deviceID) const
{
    const auto found = proxiesByDeviceID.find (deviceID);
    return found != proxiesByDeviceID.end() ? found->second : nullptr;
}

// A name that already has a proxy passes without asking the limit, since nothing new would be
// made. The limit is asked with the current number of proxies, held placeholders included.
bool XDanteDeviceProxyManager::XadmitNewProxy (const juce::String& name)
{
    const juce::ScopedLock lock (managerLock);
    return xfindByName (name) != nullptr || limit.XadmitOne (proxyCount, "device \"" + name + "\"");
}

// The pointer is used after the lock is released, so it is good only until the proxy is removed.
XDanteDeviceProxy* XDanteDeviceProxyManager::XgetProxyByName (const juce::String& name) const
{
    const juce::ScopedLock lock (managerLock);
    return xfindByName (name);
}

XDanteDeviceProxy* XDanteDeviceProxyManager::XgetProxyByDeviceID (juce::int64 deviceID) const
{
    const juce::ScopedLock lock (managerLock);
    return xfindByID (deviceID);
}

// Calls f with managerLock held, so f must not add or remove proxies: that would change the map
// during the loop. Proxies on a placeholder ID are not in this map and are not visited.
void XDanteDeviceProxyManager::XforEachKeyedProxy (const std::function<void (juce::int64, XDanteDeviceProxy&)>& f) const
{
    const juce::ScopedLock lock (managerLock);

    for (const auto& [id, proxy] : proxiesByDeviceID)
        if (proxy != nullptr)
            f (id, *proxy);
}

// The manager is looked up again when the call runs, so a report posted before XdeleteInstance
// does nothing if there is no manager by then. The callers capture by value because their
// arguments are gone at that time.
void XDanteDeviceProxyManager::xonMessageThread (std::function<void (XDanteDeviceProxyManager&)> apply)
{
    XrunOnMessageThread ([apply = std::move (apply)]
    {
        if (auto* manager = XgetInstanceIfExists())
            apply (*manager);
    });
}

//==============================================================================
bool XDanteDeviceProxyManager::xannounceDue (XDanteDeviceProxy& proxy)
{
    // A proxy is announced once, when both its channel counts and its identity are in, in
    // whichever order they came. A held placeholder is kept back, since it may turn out to be a
    // known device.
    return ! proxy.addAnnounced && ! proxy.held && proxy.ioCountsReceived && proxy.identityReceived;
}

// Must be called without managerLock, on the message thread. The caller sets addAnnounced under
// the lock first, so a second report cannot announce the same proxy again.
void XDanteDeviceProxyManager::xannounce (XDanteDeviceProxy* proxy)
{
    JUCE_ASSERT_MESSAGE_THREAD
    XcallListenersLastFirst (proxyAddedListeners, [proxy] (XProxyListener& listener) { listener.XproxyAddedHandler (proxy); });
}

// Counts the proxy at once, which xremoveProxy undoes. The new proxy is in no map yet: the caller
// has to enter it, or nothing would find or retire it.
XDanteDeviceProxy* XDanteDeviceProxyManager::xnewProxy (const juce::String& name, juce::int64 deviceID)
{
    ++proxyCount;
    auto record = std::make_unique<XDanteDeviceID>();
    record->deviceID = (juce::uint64) deviceID;
    record->deviceName = name;

    // The record is handed over as a raw pointer; from here it belongs to the proxy and not to
    // this method.
    auto* proxy = new XDanteDeviceProxy (record.release());
    proxy->objectID = 300006;
    proxy->parent = nullptr;
    proxy->XobjectInitialize();
    proxy->viewObjectID = 9999999;
    proxy->XadoptByManager();
    return proxy;
}

// Makes a proxy for a name whose device ID is unknown. Null means that the limit refused it.
// before runs ahead of the entry in the name map, so the first report is already in the proxy when
// it can be found.
XDanteDeviceProxy* XDanteDeviceProxyManager::xcreateDeviceProxy (const juce::String& name, bool& announce,
                                                                 const std::function<void (XDanteDeviceProxy&)>& before)
{
    announce = false;

    if (! XadmitNewProxy (name))
        return nullptr;

    const auto placeholder = (juce::int64) placeholderIDs.XnextID (this);
    auto* proxy = xnewProxy (name, placeholder);

    if (before)
        before (*proxy);

    // A placeholder ID skips the ID map and the announcement check in xaddDeviceProxy, so this
    // enters the name alone and announce stays false.
    xaddDeviceProxy (placeholder, name, proxy, announce);
    return proxy;
}

// Unlike xcreateDeviceProxy, this asks the limit directly: XadmitNewProxy would wave the name
// through because the absent device still holds it. The proxy goes into heldPlaceholders and
// leaves the name map as it is.
XDanteDeviceProxy* XDanteDeviceProxyManager::xcreateHeld (const juce::String& name, const std::function<void (XDanteDeviceProxy&)>& before)
{
    if (! limit.XadmitOne (proxyCount, "device \"" + name + "\""))
        return nullptr;

    auto* proxy = xnewProxy (name, (juce::int64) placeholderIDs.XnextID (this));
    proxy->held = true;

    if (before)
        before (*proxy);

    heldPlaceholders[xhash (name)] = proxy;
    XLogger::Xlog (XLOG_DEBUG, "XDanteDeviceProxyManager->xcreateHeld: \"" + XLogger::XoutsideText (name)
                                   + "\" is an absent device's name: its reports are held until its ID is known");
    return proxy;
}

// Enters a proxy under its ID, its name or both: a placeholder ID skips the first part, an empty
// name the second. Calling it again for a proxy already entered is harmless to the maps and serves
// to check whether the announcement is due. The caller holds managerLock and has to announce when
// announce comes back true.
void XDanteDeviceProxyManager::xaddDeviceProxy (juce::int64 deviceID, const juce::String& name, XDanteDeviceProxy* proxy, bool& announce)
{
    announce = false;

    const auto check = [&]
    {
        if (proxy->ioCountsReceived && proxy->identityReceived)
        {
            announce = true;
            // Set together with announce, so later calls skip the check and the caller announces
            // once.
            proxy->addAnnounced = true;
        }
    };

    if (deviceID < C_firstPlaceholderID)
    {
        const auto found = proxiesByDeviceID.find (deviceID);

        if (found == proxiesByDeviceID.end())
        {
            proxiesByDeviceID[deviceID] = proxy;
            check();
        }
        else if (found->second == proxy)
        {
            // The same proxy again, as on each report of channel counts: this is where an ID-keyed
            // proxy whose counts come last gets announced.
            if (! proxy->addAnnounced)
                check();
        }
        else
        {
            XLogger::Xlog (XLOG_WARNING, xaddLine ("XDanteDeviceProxyManager->xaddDeviceProxy: try to add in duplicate device ID", deviceID, name));
            xkeepOverwritten (found->second);
            found->second = proxy;
        }
    }

    if (name.isEmpty())
        return;

    const auto hash = xhash (name);
    const auto found = proxiesByNameHash.find (hash);

    if (found == proxiesByNameHash.end())
    {
        XLogger::Xlog (XLOG_DEBUG, xaddLine ("XDanteDeviceProxyManager->xaddDeviceProxy: Add in Name list device ID", deviceID, name));
        proxiesByNameHash[hash] = proxy;
    }
    else if (found->second != proxy)
    {
        XLogger::Xlog (XLOG_WARNING, xaddLine ("XDanteDeviceProxyManager->xaddDeviceProxy: try to add in duplicate device Name", deviceID, name));
        // The proxy that loses the name may have no other entry, as with a placeholder, so it is
        // put aside before its pointer is overwritten.
        xkeepOverwritten (found->second);
        found->second = proxy;
    }
}

void XDanteDeviceProxyManager::xkeepOverwritten (XDanteDeviceProxy* proxy)
{
    // A proxy that lost its map entry to a newer one is still owned: it goes with the manager.
    if (proxy != nullptr && std::find (overwritten.begin(), overwritten.end(), proxy) == overwritten.end())
        overwritten.push_back (proxy);
}

// Moves a proxy from its placeholder ID to the real one. Example: a proxy on a placeholder learns
// ID 7, so the placeholder ID is freed, the record gets 7 and the ID map gains 7. A proxy already
// on 7 that is offered 9 stays as it is. An empty name leaves the name map alone.
void XDanteDeviceProxyManager::xrekey (XDanteDeviceProxy* proxy, juce::int64 deviceID, const juce::String& name, bool& announce)
{
    const auto current = xrecordID (*proxy);

    // Only a real ID keys a proxy, and it is never replaced by another.
    if (! xisRealID (deviceID) || xisRealID (current))
        return;

    // Done before XsetDeviceID, using the ID read above, because the record holds the real ID
    // afterwards.
    placeholderIDs.XreleaseID ((juce::uint64) current);
    proxy->XsetDeviceID (deviceID);
    xaddDeviceProxy (deviceID, name, proxy, announce);
}

// Gives the proxy a new name in its record and in the name map. takesEntry decides what happens
// when another proxy holds the name: true replaces that entry, false leaves it. The one that loses
// the entry stays reachable by its ID. An empty name changes nothing.
void XDanteDeviceProxyManager::xnameAs (XDanteDeviceProxy* proxy, const juce::String& name, bool takesEntry)
{
    if (name.isEmpty())
        return;

    const auto old = xrecordName (*proxy);

    if (old != name)
    {
        const auto oldHash = xhash (old);

        // The old entry is erased only if it is this proxy's own. In a swap the other device may
        // have taken it already, and erasing it would lose that one.
        if (const auto oldEntry = proxiesByNameHash.find (oldHash); oldEntry != proxiesByNameHash.end() && oldEntry->second == proxy)
        {
            proxiesByNameHash.erase (oldEntry);

            // The old name's reports are another ID's now: its proxy is found under it again.
            if (const auto bound = boundIDs.find (oldHash); bound != boundIDs.end())
                if (auto* other = xfindByID (bound->second); other != nullptr && other != proxy)
                    proxiesByNameHash.try_emplace (oldHash, other);
        }
    }

    // A name another proxy holds stays with it (a namesake) unless that one gives it up; this
    // one is then found by its ID.
    if (takesEntry)
        proxiesByNameHash[xhash (name)] = proxy;
    else
        proxiesByNameHash.try_emplace (xhash (name), proxy);

    // The map entry above is made even when the name is the same, since a namesake may get a name
    // that has become free.
    if (old == name)
        return;

    {
        const juce::ScopedLock lock (proxy->XgetStateLock());
        proxy->XgetDeviceIDObject()->deviceName = name;
    }

    // Sent after the state lock is released, so whoever reacts can read the record.
    proxy->XsendAction (C_proxyActionNameChanged);
}

// Finds the proxy a report by name belongs to, in the order binding, held placeholder, plain name.
// The order matters: for two devices of one name the name map may still show the first, while the
// binding says whose reports come now. Null means unknown, or a name held by an absent device that
// is not bound to it.
XDanteDeviceProxy* XDanteDeviceProxyManager::xfindReporter (const juce::String& name) const
{
    const auto hash = xhash (name);

    if (const auto bound = boundIDs.find (hash); bound != boundIDs.end())
        if (auto* proxy = xfindByID (bound->second))
            return proxy;

    if (const auto held = heldPlaceholders.find (hash); held != heldPlaceholders.end())
        return held->second;

    auto* proxy = xfindByName (name);

    // An offline device of a real ID whose name is not bound to it: what comes under its name
    // now is another record's, known by its ID once it reports it.
    if (proxy != nullptr && ! xholdsName (*proxy, hash))
        return nullptr;

    return proxy;
}

// Picks or makes the proxy for a report without an ID. If nobody reports under the name but the
// map still has a holder, that holder is an absent device, so a held placeholder gathers the
// reports. With no holder at all an ordinary placeholder is made. before runs on the proxy in each
// case.
XDanteDeviceProxy* XDanteDeviceProxyManager::xreporterOrNew (const juce::String& name, bool& announce, const std::function<void (XDanteDeviceProxy&)>& before)
{
    announce = false;

    if (auto* proxy = xfindReporter (name))
    {
        if (before)
            before (*proxy);

        return proxy;
    }

    if (xfindByName (name) != nullptr)
        return xcreateHeld (name, before);

    return xcreateDeviceProxy (name, announce, before);
}

// Tells whether reports under the name may be taken as this proxy's. A placeholder qualifies by
// its name alone; a proxy of a real ID has to be bound to the name or be online.
bool XDanteDeviceProxyManager::xholdsName (XDanteDeviceProxy& proxy, juce::uint64 hash) const
{
    const auto id = xrecordID (proxy);

    if (! xisRealID (id))
        return true;

    // An online proxy is its record's.
    const auto bound = boundIDs.find (hash);
    return (bound != boundIDs.end() && bound->second == id) || proxy.XgetProxyOnlineStatus();
}

// Ties a name to the ID whose reports now come under it. Example: ID 7 was bound to "A" and
// reports as "B". The entry for "A" goes, "B" leads to 7, and if "A" was shared by 7 and 9 that
// mark goes too. A binding "B" had to another ID is replaced.
void XDanteDeviceProxyManager::xbind (juce::uint64 hash, juce::int64 deviceID)
{
    // One name per ID: the ID's record under another name ended (the device was renamed), so
    // that record's late reports, its end among them, reach no proxy.
    for (auto it = boundIDs.begin(); it != boundIDs.end();)
        it = it->second == deviceID && it->first != hash ? boundIDs.erase (it) : std::next (it);

    // A device of a shared name reported under another: the name is one device's again.
    for (auto it = sharedNames.begin(); it != sharedNames.end();)
        it = it->first != hash && (it->second.first == deviceID || it->second.second == deviceID) ? sharedNames.erase (it) : std::next (it);

    boundIDs[hash] = deviceID;
}

// True when the ID is known under a different name, which xresolve takes as the sign of a rename.
bool XDanteDeviceProxyManager::xisBoundElsewhere (juce::int64 deviceID, juce::uint64 hash) const
{
    for (const auto& [name, id] : boundIDs)
        if (id == deviceID && name != hash)
            return true;

    return false;
}

// Common part of the two questions below; an empty text means no objection. A shared name is
// answered here. Otherwise unshared gets the ID, the name and the ID the name is bound to, if
// there is one. It runs with managerLock held, so the answer fits the maps at that moment.
juce::String XDanteDeviceProxyManager::xwhyNameOf (const XDanteDeviceProxy& proxy, const std::function<juce::String (juce::int64, const juce::String&,
                                                                                                                   std::optional<juce::int64>)>& unshared) const
{
    const juce::ScopedLock lock (managerLock);
    // The record and its lock are reached through non-const methods; nothing in the proxy is
    // changed here.
    auto& p = const_cast<XDanteDeviceProxy&> (proxy);
    const auto id = xrecordID (p);

    // A placeholder is its name's; a proxy of no manager's is no record's to check.
    if (! xisRealID (id) || xfindByID (id) != &proxy)
        return {};

    const auto name = xrecordName (p);
    const auto hash = xhash (name);

    // The one record of a shared name may be either device.
    if (const auto shared = sharedNames.find (hash); shared != sharedNames.end() && (shared->second.first == id || shared->second.second == id))
        return XLiteral::XformatLiteral (XMessageRow::danteRefusedNameShared,
                                         { name, juce::String (shared->second.first), juce::String (shared->second.second) });

    const auto bound = boundIDs.find (hash);
    return unshared (id, name, bound != boundIDs.end() ? std::optional<juce::int64> (bound->second) : std::nullopt);
}

// Example: proxy 7 is named "Stage". Bound to 7, the name reaches it; bound to 9, the reason for
// not sending comes back; bound to none, its online state decides.
juce::String XDanteDeviceProxyManager::XwhyUnreachable (const XDanteDeviceProxy& proxy) const
{
    return xwhyNameOf (proxy, [&proxy] (juce::int64 id, const juce::String&, std::optional<juce::int64> bound)
    {
        // The hub's one record of the name is the device of the ID the name is bound to; bound
        // to none, it is this one's while it is online.
        const bool reaches = bound.has_value() ? *bound == id : const_cast<XDanteDeviceProxy&> (proxy).XgetProxyOnlineStatus();
        return reaches ? juce::String() : XDanteRefusals::XreasonText (DANTE_REFUSED_NOT_SENT);
    });
}

// Asks whether a subscription to this source's name would lead to another device. Unlike
// XwhyUnreachable, an unbound name raises no objection even when the source is offline.
// heldSubscription only selects the longer message that includes it.
juce::String XDanteDeviceProxyManager::XwhyNameReachesAnother (const XDanteDeviceProxy& source, const juce::String& heldSubscription) const
{
    return xwhyNameOf (source, [&heldSubscription] (juce::int64 id, const juce::String& name, std::optional<juce::int64> bound)
    {
        // Bound to none, the name may still be the source's (a device restarting under it).
        if (! bound.has_value() || *bound == id)
            return juce::String();

        if (heldSubscription.isNotEmpty())
            return XLiteral::XformatLiteral (XMessageRow::danteHeldSourceNameElsewhere,
                                             { name, juce::String (*bound), juce::String (id), heldSubscription });

        return XLiteral::XformatLiteral (XMessageRow::danteSourceNameElsewhere, { name, juce::String (*bound), juce::String (id) });
    });
}

// Makes a proxy on a real ID straight away. The empty name passed to xaddDeviceProxy keeps it out
// of the name map, so a live holder of the name is not pushed out; takesName then replaces the
// entry when that holder is absent. Null when the limit refuses.
XDanteDeviceProxy* XDanteDeviceProxyManager::xaddByID (const juce::String& name, juce::int64 deviceID, bool takesName)
{
    if (! limit.XadmitOne (proxyCount, "device \"" + name + "\""))
        return nullptr;

    auto* proxy = xnewProxy (name, deviceID);
    bool announce = false;
    xaddDeviceProxy (deviceID, {}, proxy, announce);

    if (takesName)
        proxiesByNameHash[xhash (name)] = proxy;

    return proxy;
}

void XDanteDeviceProxyManager::xtellNamesake (const juce::String& name, juce::int64 knownID, juce::int64 deviceID, bool wait)
{
    XLogger::Xlog (XLOG_WARNING, "XDanteDeviceProxyManager->xtellNamesake: a second device named \"" + XLogger::XoutsideText (name) + "\", known ID "
                                     + juce::String (knownID) + ", new ID " + juce::String (deviceID));

    // Recorded at once, even when the message waits, because XwhyUnreachable has to hold back
    // commands from this moment on.
    sharedNames[xhash (name)] = { knownID, deviceID };

    if (! wait)
    {
        xshowNamesake (name, knownID, deviceID);
        return;
    }

    const auto same = [&] (const Namesake& n) { return n.knownID == knownID && n.deviceID == deviceID; };

    // A pair waits in the list once, and not at all if it was told before, so repeated reports
    // neither add messages nor push back the due time.
    if (toldNamesakes.count ({ knownID, deviceID }) == 0 && std::none_of (pendingNamesakes.begin(), pendingNamesakes.end(), same))
        pendingNamesakes.push_back ({ name, knownID, deviceID, XMonotonicClock::XnowMs() + C_tellAfterMs });

    xfollowTick();
}

void XDanteDeviceProxyManager::xshowNamesake (const juce::String& name, juce::int64 knownID, juce::int64 deviceID)
{
    // insert reports whether the pair is new, so each pair of known ID and new ID is shown once in
    // the life of this manager.
    if (toldNamesakes.insert ({ knownID, deviceID }).second)
        XMessageBox::XshowWarningMessageAsync (XLiteral::XformatLiteral (XMessageRow::danteNamesakeDevices,
                                                                         { name, juce::String (knownID), juce::String (deviceID) }));
}

// Notes that an absent device's name went to another one. The message waits because the absent
// device may just be in the middle of a rename: xheardID withdraws it if that ID reports in time.
// During a replay it is logged but not queued.
void XDanteDeviceProxyManager::xtellNameTaken (const juce::String& name, juce::int64 absentID, juce::int64 deviceID)
{
    XLogger::Xlog (XLOG_WARNING, "XDanteDeviceProxyManager->xtellNameTaken: \"" + XLogger::XoutsideText (name) + "\" is device ID " + juce::String (deviceID)
                                     + " now; device ID " + juce::String (absentID) + " is offline");

    if (replaying || toldNamesTaken.count ({ absentID, deviceID }) != 0)
        return;

    const auto same = [&] (const NameTaken& p) { return p.absentID == absentID && p.deviceID == deviceID; };

    if (std::none_of (pendingNamesTaken.begin(), pendingNamesTaken.end(), same))
        pendingNamesTaken.push_back ({ name, absentID, deviceID, XMonotonicClock::XnowMs() + C_tellAfterMs });

    xfollowTick();
}

void XDanteDeviceProxyManager::xheardID (juce::int64 deviceID)
{
    // A device renamed into another's name while that one was being renamed (a swap): it is
    // here under its new name, not absent.
    if (! replaying)
        pendingNamesTaken.erase (std::remove_if (pendingNamesTaken.begin(), pendingNamesTaken.end(),
                                                 [deviceID] (const NameTaken& p) { return p.absentID == deviceID; }),
                                 pendingNamesTaken.end());
}

// Registers with the timer once, however many messages wait. XtimerCallback ends it when both
// lists are empty.
void XDanteDeviceProxyManager::xfollowTick()
{
    if (! followsTick)
    {
        followsTick = true;
        XNetworkTimerManager::XregisterTimerListener (this);
    }
}

// Gives out the messages whose time has come. Those on taken names are moved to due under the lock
// and dealt with after it.
void XDanteDeviceProxyManager::XtimerCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<NameTaken> due;

    {
        const juce::ScopedLock lock (managerLock);
        const auto now = XMonotonicClock::XnowMs();

        for (auto it = pendingNamesTaken.begin(); it != pendingNamesTaken.end();)
        {
            // erase returns the next element, so the iterator moves on by itself here and by ++ in
            // the other branch.
            if (it->dueMs <= now)
            {
                due.push_back (*it);
                it = pendingNamesTaken.erase (it);
            }
            else
            {
                ++it;
            }
        }

        // A second device of a name is told while the name is still shared by the two.
        for (auto it = pendingNamesakes.begin(); it != pendingNamesakes.end();)
        {
            if (it->dueMs > now)
            {
                ++it;
                continue;
            }

            const auto shared = sharedNames.find (xhash (it->name));

            // If the binding or the end of a record has cleared the shared name meanwhile, or the
            // name is now shared by another pair, the message is dropped unseen.
            if (shared != sharedNames.end() && shared->second == std::make_pair (it->knownID, it->deviceID))
                xshowNamesake (it->name, it->knownID, it->deviceID);

            it = pendingNamesakes.erase (it);
        }

        if (followsTick && pendingNamesTaken.empty() && pendingNamesakes.empty())
        {
            followsTick = false;
            XNetworkTimerManager::XunregisterTimerListener (this);
        }
    }

    // The physical-device layer takes its own lock, which it holds while it calls this manager:
    // it is asked with this one's released.
    for (const auto& taken : due)
    {
        // The order of the two tests matters: a pair no project follows is not entered as told, so
        // it can still be told later if a project follows the absent device by then.
        if (! xfollowedInProject (taken.absentID) || ! toldNamesTaken.insert ({ taken.absentID, taken.deviceID }).second)
            continue;

        XMessageBox::XshowWarningMessageAsync (XLiteral::XformatLiteral (XMessageRow::danteNameTakenFromAbsent,
                                                                         { taken.name, juce::String (taken.deviceID), juce::String (taken.absentID) }));
    }
}

// Picks the proxy for a report with an ID, settling who owns the name. Swap example: 7 is "A" and
// 9 is "B", both bound. 7 reports as "B": it is bound to "A", so it takes the entry and binding of
// "B", and "A" becomes free. 9 then reports as "A", finds no holder and takes it; the entry of "B"
// stays with 7. The caller holds managerLock and has to merge placeholder into the result if one
// comes back.
XDanteDeviceProxy* XDanteDeviceProxyManager::xresolve (const juce::String& name, juce::int64 deviceID, bool binds, bool namesake, bool& announce,
                                                     XDanteDeviceProxy*& placeholder)
{
    placeholder = nullptr;
    announce = false;

    // The record knows no MAC-derived ID yet: a report by its name.
    if (! xisRealID (deviceID))
        return xreporterOrNew (name, announce);

    const auto hash = xhash (name);
    auto* byName = xfindByName (name);
    auto* byID = xfindByID (deviceID);
    XDanteDeviceProxy* held = nullptr;

    // A held placeholder's wait ends with the first real ID. It either becomes that device's proxy
    // below or goes back to the caller to be merged.
    if (const auto found = heldPlaceholders.find (hash); found != heldPlaceholders.end())
    {
        held = found->second;
        heldPlaceholders.erase (found);
        held->held = false;
    }

    const auto bind = [&] { if (binds) xbind (hash, deviceID); };
    // Both facts are fixed before anything is bound or moved: after bind the name would belong to
    // the new ID and the old holder would look different.
    const bool holderOfRealID = byName != nullptr && xisRealID (xrecordID (*byName));
    const bool holderAbsent = holderOfRealID && ! xholdsName (*byName, hash);

    if (byID == nullptr)
    {
        // A device new here under a name an absent device of a real ID holds: it takes the name.
        // Under a live one's, it is a namesake, followed by its ID.
        if (held != nullptr || holderOfRealID)
        {
            // Example: 7 is "Stage" and offline, 9 is new and reports as "Stage". 9 gets a proxy
            // and the name, 7 stays reachable by its ID, and the change of name is noted. If 7
            // were online, it would keep the entry and 9 would be a namesake.
            auto* proxy = held;

            if (proxy != nullptr)
            {
                // What the placeholder gathered is the device's: it becomes its proxy at once.
                xrekey (proxy, deviceID, {}, announce);

                // A live holder keeps its name entry; the former placeholder is then found by its
                // ID, or through the binding.
                if (byName == nullptr || holderAbsent)
                    proxiesByNameHash[hash] = proxy;
            }
            else
            {
                proxy = xaddByID (name, deviceID, holderAbsent);

                if (proxy == nullptr)
                    return nullptr;
            }

            if (holderAbsent)
                xtellNameTaken (name, xrecordID (*byName), deviceID);
            else if (holderOfRealID)
                xtellNamesake (name, xrecordID (*byName), deviceID, namesake);

            bind();
            return proxy;
        }

        if (byName == nullptr)
        {
            auto* proxy = xcreateDeviceProxy (name, announce);

            if (proxy != nullptr)
                bind();

            return proxy;
        }

        // The name's placeholder learns its device's ID.
        xrekey (byName, deviceID, name, announce);
        bind();
        return byName;
    }

    // The ID already has a proxy, so a held placeholder for this name is a second one for the same
    // device.
    placeholder = held;

    if (byName == byID)
    {
        // The name's own device: its reports are its own again.
        bind();
        return byName;
    }

    if (byName == nullptr || ! holderOfRealID)
    {
        // The device renamed elsewhere: the proxy of its ID takes the name (a placeholder the
        // name made meanwhile first gives it up).
        if (byName != nullptr)
        {
            // A held placeholder is made only while a proxy of a real ID holds the name, so the
            // two kinds cannot meet here.
            jassert (placeholder == nullptr);
            placeholder = byName;
            // Freed first, because xnameAs is called without takesEntry and would otherwise leave
            // the name with the placeholder.
            proxiesByNameHash.erase (hash);
        }

        xnameAs (byID, name, false);
        bind();
        return byID;
    }

    if (holderAbsent)
    {
        // The name's device is absent: the name moves to this one.
        xtellNameTaken (name, xrecordID (*byName), deviceID);
        xnameAs (byID, name, true);
        bind();
        return byID;
    }

    // A live proxy holds the name. A device whose ID is bound to another name was renamed into
    // it (a swap of names): it takes the name. Else it is a second device of the name, whose
    // reports come under it from now on.
    if (xisBoundElsewhere (deviceID, hash))
    {
        // The ID's old binding is the evidence of a rename; bind then removes it, so the following
        // reports under the name go the ordinary way.
        xnameAs (byID, name, true);
        bind();
        return byID;
    }

    // The live holder keeps its entry. This proxy takes the name into its record and is found by
    // its ID or by the binding.
    xnameAs (byID, name, false);

    // If the name is already bound to this ID, the pair was noted when that was done and is not
    // raised again.
    if (const auto bound = boundIDs.find (hash); bound == boundIDs.end() || bound->second != deviceID)
        xtellNamesake (name, xrecordID (*byName), deviceID, namesake);

    bind();
    return byID;
}

// Folds a placeholder into the proxy of the real ID and removes it. Must run without managerLock,
// since listeners are called. The placeholder is not to be used afterwards.
void XDanteDeviceProxyManager::xmerge (XDanteDeviceProxy* placeholder, XDanteDeviceProxy* keyed)
{
    JUCE_ASSERT_MESSAGE_THREAD
    keyed->XtakeReportsOf (*placeholder);
    bool announce = false;

    {
        const juce::ScopedLock lock (managerLock);

        // The reports just taken over may complete the proxy's counts or identity, so the
        // announcement is checked again here.
        if (xannounceDue (*keyed))
        {
            keyed->addAnnounced = true;
            announce = true;
        }
    }

    // Whoever followed the placeholder (a project device mapped to its unit) follows the proxy
    // that took its place.
    placeholder->mergedInto = keyed;
    // mergedInto has to be set before this, as the removal listeners read the placeholder one last
    // time. They are told only if the placeholder had been announced to them.
    xremoveProxy (placeholder, xrecordID (*placeholder), placeholder->addAnnounced);

    // Comes after the removal, so listeners see the placeholder go before its successor appears.
    if (announce)
        xannounce (keyed);
}

//==============================================================================
void XDanteDeviceProxyManager::XdeviceOnlineStatusUpdateHandler (const juce::String& name, bool online)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceOnlineStatusUpdateHandler (name, online); });

    bool announce = false;
    XDanteDeviceProxy* proxy = nullptr;

    {
        const juce::ScopedLock lock (managerLock);
        const auto hash = xhash (name);

        if (online)
        {
            // A device coming back under a name may already have its counts and identity, so the
            // announcement is checked below as well.
            proxy = xreporterOrNew (name, announce);

            if (proxy != nullptr && ! announce && xannounceDue (*proxy))
            {
                proxy->addAnnounced = true;
                announce = true;
            }
        }
        else
        {
            // Offline is the record's end: the next record of the name is known by its reports
            // again. The end of a name nothing is known under makes nothing (a renamed device's
            // old record that goes late); a held placeholder whose record ends goes unseen.
            proxy = xfindReporter (name);
            // The proxy had to be found first: with the binding erased, xfindReporter could give
            // another proxy or none.
            boundIDs.erase (hash);
            sharedNames.erase (hash);
        }
    }

    if (proxy == nullptr)
        return;

    if (! online && proxy->held)
    {
        // A held placeholder was not announced, so it is removed without telling the listeners.
        xremoveProxy (proxy, xrecordID (*proxy), false);
        return;
    }

    if (announce)
        xannounce (proxy);

    bool renamed = false;

    {
        const juce::ScopedLock lock (proxy->XgetStateLock());

        // The proxy was found by a hash or a binding, so its record may still carry a different
        // text for the name.
        if (auto* record = xdanteRecord (*proxy); record != nullptr && record->deviceName != name)
        {
            record->deviceName = name;
            renamed = true;
        }
    }

    if (renamed)
        proxy->XsendAction (C_proxyActionNameChanged);

    proxy->XsetProxyOnlineStatus (online);
    proxy->XsetProxyReadyStatus (online ? 1 : 0);
}

void XDanteDeviceProxyManager::XdeviceIdentityUpdateHandler (const juce::String& name, const juce::String& manufacturerName, juce::uint64 manufacturerID,
                                                             const juce::String& modelName, juce::uint64 modelID, const juce::String& modelVersion)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m)
                                 { m.XdeviceIdentityUpdateHandler (name, manufacturerName, manufacturerID, modelName, modelID, modelVersion); });

    bool announce = false;
    XDanteDeviceProxy* proxy = nullptr;

    // Passed on as before, so a proxy made by this very report has its identity before it is
    // entered in a map. It runs under managerLock.
    const auto identify = [&] (XDanteDeviceProxy& p)
    {
        p.XdeviceIdentityUpdate (name, manufacturerName, manufacturerID, modelName, modelID, modelVersion);
        p.identityReceived = true;
    };

    {
        const juce::ScopedLock lock (managerLock);
        proxy = xreporterOrNew (name, announce, identify);

        if (proxy != nullptr && ! announce && xannounceDue (*proxy))
        {
            proxy->addAnnounced = true;
            announce = true;
        }
    }

    // Outside the lock, so a listener may call back into the manager from its handler.
    if (announce && proxy != nullptr)
        xannounce (proxy);
}

void XDanteDeviceProxyManager::XdeviceInterfaceUpdateHandler (const juce::String& name, juce::int64 deviceID, int numInterfaces, int n,
                                                              const juce::uint8* mac, juce::uint32 address)
{
    xinterfaceReport (name, deviceID, numInterfaces, n, mac, address, false);
}

// Same report for a device that shares its name with another: it does not bind the name, and the
// message about the pair waits.
void XDanteDeviceProxyManager::XdeviceNamesakeInterfaceUpdateHandler (const juce::String& name, juce::int64 deviceID, int numInterfaces, int n,
                                                                      const juce::uint8* mac, juce::uint32 address)
{
    xinterfaceReport (name, deviceID, numInterfaces, n, mac, address, true);
}

void XDanteDeviceProxyManager::XdeviceInterfaceOnlineStatusUpdateHandler (const juce::String& name, juce::int64 deviceID, int n, bool online,
                                                                          juce::uint32 linkSpeed)
{
    xlinkReport (name, deviceID, n, online, linkSpeed, false);
}

void XDanteDeviceProxyManager::XdeviceNamesakeInterfaceOnlineStatusUpdateHandler (const juce::String& name, juce::int64 deviceID, int n, bool online,
                                                                                  juce::uint32 linkSpeed)
{
    xlinkReport (name, deviceID, n, online, linkSpeed, true);
}

void XDanteDeviceProxyManager::xinterfaceReport (const juce::String& name, juce::int64 deviceID, int numInterfaces, int n, const juce::uint8* mac,
                                                 juce::uint32 address, bool namesake)
{
    // The bytes are copied because mac may be gone when a posted call runs; the lambda carries the
    // array by value. A null mac becomes six zeros, otherwise six bytes are read.
    std::array<juce::uint8, 6> macBytes {};

    if (mac != nullptr)
        std::copy (mac, mac + 6, macBytes.begin());

    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m)
                                 { m.xinterfaceReport (name, deviceID, numInterfaces, n, macBytes.data(), address, namesake); });

    bool announce = false;
    XDanteDeviceProxy* proxy = nullptr;
    XDanteDeviceProxy* placeholder = nullptr;

    {
        const juce::ScopedLock lock (managerLock);
        // Comes before xresolve, so a device that has just shown itself is not reported as absent
        // by an older entry.
        xheardID (deviceID);
        // A replayed report or one from a namesake finds its proxy but leaves the binding of the
        // name as it is.
        proxy = xresolve (name, deviceID, ! replaying && ! namesake, namesake, announce, placeholder);
    }

    if (proxy == nullptr)
        return;

    // Merged before the update, so the new interface data lands on the surviving proxy on top of
    // what the placeholder had gathered.
    if (placeholder != nullptr)
        xmerge (placeholder, proxy);

    proxy->XdeviceInterfaceUpdateHandler (numInterfaces, n, macBytes.data(), address);

    if (announce)
        xannounce (proxy);
}

void XDanteDeviceProxyManager::xlinkReport (const juce::String& name, juce::int64 deviceID, int n, bool online, juce::uint32 linkSpeed, bool namesake)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.xlinkReport (name, deviceID, n, online, linkSpeed, namesake); });

    bool announce = false;
    XDanteDeviceProxy* proxy = nullptr;
    XDanteDeviceProxy* placeholder = nullptr;

    {
        const juce::ScopedLock lock (managerLock);

        // A link going down does not prove that the device is present under this name, so it
        // neither withdraws a waiting message nor, below, binds the name.
        if (online)
            xheardID (deviceID);

        proxy = xresolve (name, deviceID, online && ! replaying && ! namesake, namesake, announce, placeholder);

        // Covers a proxy that has just received its real ID with counts and identity already in;
        // one on a placeholder is not announced from here.
        if (proxy != nullptr && ! announce && xisRealID (xrecordID (*proxy)) && xannounceDue (*proxy))
        {
            proxy->addAnnounced = true;
            announce = true;
        }
    }

    if (proxy != nullptr && placeholder != nullptr)
        xmerge (placeholder, proxy);

    if (proxy == nullptr)
        return;

    proxy->XdeviceInterfaceOnlineStatusUpdateHandler (n, online, linkSpeed);

    if (announce)
        xannounce (proxy);
}

void XDanteDeviceProxyManager::XdeviceNumberOfDanteIOUpdateHandler (const juce::String& name, int inputs, int outputs)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceNumberOfDanteIOUpdateHandler (name, inputs, outputs); });

    // Every reader of the counts (the unit, its block, the channel tab, the Dante view) takes
    // them from the record: it holds the channels kept.
    inputs = XdanteChannelsKept (inputs);
    outputs = XdanteChannelsKept (outputs);
    bool announce = false;
    bool changed = false;
    XDanteDeviceProxy* proxy = nullptr;

    {
        const juce::ScopedLock lock (managerLock);
        // Counts do not create a proxy: a name nobody reports under is logged and the counts are
        // dropped.
        proxy = xfindReporter (name);

        if (proxy == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XDanteDeviceProxyManager->XdeviceNumberOfDanteIOUpdateHandler: Cannot find device Proxy: " + name);
            return;
        }

        // Stored under the lock but told after it, since XtellChannelCounts may lead to code that
        // asks this manager.
        changed = proxy->XstoreChannelCounts (inputs, outputs);
        proxy->ioCountsReceived = true;

        // A namesake is keyed by its ID only: the name stays with its own proxy.
        xaddDeviceProxy (xrecordID (*proxy), proxy == xfindByName (name) ? name : juce::String(), proxy, announce);
    }

    if (changed)
        proxy->XtellChannelCounts();

    if (announce)
        xannounce (proxy);
}

// Common path for reports that change an existing proxy and make none. The lookup is under
// managerLock, the update is not. It relies on being on the message thread, as its callers see to
// before the call. A null unknownText drops a report for an unknown name without a word.
void XDanteDeviceProxyManager::xupdate (const juce::String& name, const char* unknownText, const std::function<void (XDanteDeviceProxy&)>& update)
{
    XDanteDeviceProxy* proxy = nullptr;

    {
        const juce::ScopedLock lock (managerLock);
        proxy = xfindReporter (name);
    }

    if (proxy != nullptr)
        update (*proxy);
    else if (unknownText != nullptr)
        XLogger::Xlog (XLOG_ERROR, unknownText + name);
}

// Details may arrive before the name has a proxy; they are dropped silently then, as are the
// version, rate, encoding, clocking, counter and latency reports below.
void XDanteDeviceProxyManager::XdeviceInterfaceDetailUpdateHandler (const juce::String& name, int n, juce::uint32 subnet, juce::uint32 gateway,
                                                                    juce::uint32 dns, bool dhcp)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceInterfaceDetailUpdateHandler (name, n, subnet, gateway, dns, dhcp); });

    xupdate (name, nullptr, [&] (XDanteDeviceProxy& p) { p.XdeviceInterfaceDetailUpdate (n, subnet, gateway, dns, dhcp); });
}

void XDanteDeviceProxyManager::XdeviceVersionUpdateHandler (const juce::String& name, const juce::String& danteModelName, const juce::String& softwareVersion,
                                                            const juce::String& firmwareVersion, juce::uint32 capabilityFlags)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m)
                                 { m.XdeviceVersionUpdateHandler (name, danteModelName, softwareVersion, firmwareVersion, capabilityFlags); });

    xupdate (name, nullptr, [&] (XDanteDeviceProxy& p) { p.XdeviceVersionUpdate (danteModelName, softwareVersion, firmwareVersion, capabilityFlags); });
}

// The array of available rates is copied into the posted call, since the reference would not
// outlive this one.
void XDanteDeviceProxyManager::XdeviceSamplingRateUpdateHandler (const juce::String& name, juce::uint64 rate, const juce::Array<juce::uint64>& available)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceSamplingRateUpdateHandler (name, rate, available); });

    xupdate (name, nullptr, [&] (XDanteDeviceProxy& p) { p.XdeviceSamplingRateUpdate (rate, available); });
}

void XDanteDeviceProxyManager::XdeviceEncodingUpdateHandler (const juce::String& name, juce::uint64 encoding, const juce::Array<juce::uint64>& available)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceEncodingUpdateHandler (name, encoding, available); });

    xupdate (name, nullptr, [&] (XDanteDeviceProxy& p) { p.XdeviceEncodingUpdate (encoding, available); });
}

void XDanteDeviceProxyManager::XdeviceClockingDetailUpdateHandler (const juce::String& name, QueltoDanteClockServoState servo, bool preferred, int drift,
                                                                   int maxDrift, juce::uint16 capabilities)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m)
                                 { m.XdeviceClockingDetailUpdateHandler (name, servo, preferred, drift, maxDrift, capabilities); });

    xupdate (name, nullptr, [&] (XDanteDeviceProxy& p) { p.XdeviceClockingDetailUpdate (servo, preferred, drift, maxDrift, capabilities); });
}

void XDanteDeviceProxyManager::XdeviceClockingStateUpdateHandler (const juce::String& name, int n, QueltoDanteClockState state)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceClockingStateUpdateHandler (name, n, state); });

    xupdate (name, nullptr, [&] (XDanteDeviceProxy& p) { p.XdeviceClockingStateUpdate (n, state); });
}

void XDanteDeviceProxyManager::XdeviceIfstatUpdateHandler (const juce::String& name, int n, juce::uint64 transmit, juce::uint64 receive,
                                                           juce::uint16 flags)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceIfstatUpdateHandler (name, n, transmit, receive, flags); });

    xupdate (name, nullptr, [&] (XDanteDeviceProxy& p) { p.XdeviceIfstatUpdate (n, transmit, receive, flags); });
}

void XDanteDeviceProxyManager::XdeviceUnicastLatencyUpdateHandler (const juce::String& name, juce::uint64 latency, juce::uint64 framesPerPacket,
                                                                   juce::uint64 minimum)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceUnicastLatencyUpdateHandler (name, latency, framesPerPacket, minimum); });

    xupdate (name, nullptr, [&] (XDanteDeviceProxy& p) { p.XdeviceUnicastLatencyUpdate (latency, framesPerPacket, minimum); });
}

// From here on the channel reports log an error when the name has no proxy, since they pass a text
// to xupdate.
void XDanteDeviceProxyManager::XdeviceDanteTransmitChannelNameChangedHandler (const juce::String& name, int channel, const juce::String& channelName,
                                                                              const juce::String& label)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceDanteTransmitChannelNameChangedHandler (name, channel, channelName, label); });

    xupdate (name, "XDanteDeviceProxyManager->XdeviceDanteTransmitChannelNameChangedHandler: Cannot find device Proxy: ",
             [&] (XDanteDeviceProxy& p) { p.XdeviceDanteTransmitChannelNameChanged (channel, channelName, label); });
}

void XDanteDeviceProxyManager::XdeviceDanteTransmitChannelInfoChangedHandler (const juce::String& name, int channel, int sampleRate, bool enabled, bool muted)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceDanteTransmitChannelInfoChangedHandler (name, channel, sampleRate, enabled, muted); });

    xupdate (name, "XDanteDeviceProxyManager->XdeviceDanteTransmitChannelInfoChangedHandler: Cannot find device Proxy: ",
             [&] (XDanteDeviceProxy& p) { p.XdeviceDanteTransmitChannelInfoChanged (channel, sampleRate, enabled, muted); });
}

void XDanteDeviceProxyManager::XdeviceDanteReceiveChannelNameChangedHandler (const juce::String& name, int channel, const juce::String& channelName)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceDanteReceiveChannelNameChangedHandler (name, channel, channelName); });

    xupdate (name, "XDanteDeviceProxyManager->XdeviceDanteReceiveChannelNameChangedHandler: Cannot find device Proxy: ",
             [&] (XDanteDeviceProxy& p) { p.XdeviceDanteReceiveChannelNameChanged (channel, channelName); });
}

void XDanteDeviceProxyManager::XdeviceDanteReceiveChannelConnectionChangedHandler (const juce::String& name, int channel, const juce::String& subscription)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceDanteReceiveChannelConnectionChangedHandler (name, channel, subscription); });

    xupdate (name, "XDanteDeviceProxyManager->XdeviceDanteReceiveChannelConnectionChangedHandler: Cannot find device Proxy: ",
             [&] (XDanteDeviceProxy& p) { p.XdeviceDanteReceiveChannelConnectionChanged (channel, subscription); });
}

void XDanteDeviceProxyManager::XdeviceDanteReceiveChannelInfoChangedHandler (const juce::String& name, int channel, int sampleRate, bool muted)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceDanteReceiveChannelInfoChangedHandler (name, channel, sampleRate, muted); });

    xupdate (name, "XDanteDeviceProxyManager->XdeviceDanteReceiveChannelInfoChangedHandler: Cannot find device Proxy: ",
             [&] (XDanteDeviceProxy& p) { p.XdeviceDanteReceiveChannelInfoChanged (channel, sampleRate, muted); });
}

// Brings a refusal to the proxy that made the request, so it can put the stored value back.
// proxyID is the ID that xchannelCommand sent along.
void XDanteDeviceProxyManager::XdeviceDanteChannelRequestRefusedHandler (const juce::String& name, int channel, QueltoDanteChannelSetting setting,
                                                                        QueltoDanteRefusal reason, juce::int64 proxyID)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceDanteChannelRequestRefusedHandler (name, channel, setting, reason, proxyID); });

    if (auto* proxy = xrefusedTo (name, proxyID))
        proxy->XdeviceDanteChannelRequestRefused (channel, setting, reason);
    else
        XLogger::Xlog (XLOG_ERROR, "XDanteDeviceProxyManager->XdeviceDanteChannelRequestRefusedHandler: Cannot find device Proxy: " + name);
}

// A refusal because the device has another name by now: the proxy gets a ready text with the new
// name in place of a reason code.
void XDanteDeviceProxyManager::XdeviceDanteChannelRequestRenamedHandler (const juce::String& name, int channel, QueltoDanteChannelSetting setting,
                                                                        juce::int64 proxyID, const juce::String& newName)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceDanteChannelRequestRenamedHandler (name, channel, setting, proxyID, newName); });

    if (auto* proxy = xrefusedTo (name, proxyID))
        proxy->XdeviceDanteChannelRequestRefused (channel, setting, XDanteRefusals::XrenamedHereText (newName));
    else
        XLogger::Xlog (XLOG_ERROR, "XDanteDeviceProxyManager->XdeviceDanteChannelRequestRenamedHandler: Cannot find device Proxy: " + name);
}

// The ID goes first because the device may have been renamed since the request. A request sent
// from a placeholder, or an ID that has no proxy any more, falls back to whoever reports under the
// name.
XDanteDeviceProxy* XDanteDeviceProxyManager::xrefusedTo (const juce::String& name, juce::int64 proxyID) const
{
    const juce::ScopedLock lock (managerLock);
    XDanteDeviceProxy* proxy = nullptr;

    if (xisRealID (proxyID))
        proxy = xfindByID (proxyID);

    return proxy != nullptr ? proxy : xfindReporter (name);
}

//==============================================================================
bool XDanteDeviceProxyManager::XremoveOfflineProxy (juce::uint64 deviceID)
{
    XDanteDeviceProxy* proxy = nullptr;

    {
        const juce::ScopedLock lock (managerLock);
        proxy = xfindByID ((juce::int64) deviceID);
    }

    // A placeholder's ID is in no ID map, so it ends here as not found.
    if (proxy == nullptr)
    {
        XLogger::Xlog (XLOG_WARNING, "XDanteDeviceProxyManager::XremoveOfflineProxy: Device Not found! Device ID:" + juce::String ((juce::int64) deviceID));
        return false;
    }

    if (proxy->XgetProxyOnlineStatus())
    {
        XLogger::Xlog (XLOG_WARNING, "XDanteDeviceProxyManager::XremoveOfflineProxy: Device is ONLINE! Device ID:" + juce::String ((juce::int64) deviceID));
        return false;
    }

    xremoveDeviceProxy ((juce::int64) deviceID);
    return true;
}

void XDanteDeviceProxyManager::xremoveDeviceProxy (juce::int64 deviceID)
{
    XDanteDeviceProxy* proxy = nullptr;

    {
        const juce::ScopedLock lock (managerLock);
        proxy = xfindByID (deviceID);
    }

    if (proxy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteDeviceProxyManager::xremoveDeviceProxy: Cannot find Dante Device Proxy to delete");
        return;
    }

    // told is true, so the removal listeners hear of it.
    xremoveProxy (proxy, deviceID, true);
}

// Takes a proxy out of all the manager's tables and retires it. deviceID has to be the ID in its
// record, since bindings and shared names are cleared by ID and the rest by pointer. It must not
// be called with managerLock held, because the listeners run in between. The pointer is not to be
// used afterwards.
void XDanteDeviceProxyManager::xremoveProxy (XDanteDeviceProxy* proxy, juce::int64 deviceID, bool told)
{
    {
        const juce::ScopedLock lock (managerLock);

        // Every entry of the proxy goes, so nothing is left to reach it.
        for (auto it = proxiesByDeviceID.begin(); it != proxiesByDeviceID.end();)
            it = it->second == proxy ? proxiesByDeviceID.erase (it) : std::next (it);

        for (auto it = proxiesByNameHash.begin(); it != proxiesByNameHash.end();)
            it = it->second == proxy ? proxiesByNameHash.erase (it) : std::next (it);

        // After a merge deviceID is the placeholder's, so the bindings of the real ID survive.
        for (auto it = boundIDs.begin(); it != boundIDs.end();)
            it = it->second == deviceID ? boundIDs.erase (it) : std::next (it);

        for (auto it = heldPlaceholders.begin(); it != heldPlaceholders.end();)
            it = it->second == proxy ? heldPlaceholders.erase (it) : std::next (it);

        for (auto it = sharedNames.begin(); it != sharedNames.end();)
            it = it->second.first == deviceID || it->second.second == deviceID ? sharedNames.erase (it) : std::next (it);

        overwritten.erase (std::remove (overwritten.begin(), overwritten.end(), proxy), overwritten.end());
        // Counterpart of the increment in xnewProxy; calling this twice for one proxy would make
        // the limit admit too many.
        --proxyCount;

        // A placeholder ID can be given out again after this, so it is freed once the tables no
        // longer mention the proxy.
        if (! xisRealID (deviceID))
            placeholderIDs.XreleaseID ((juce::uint64) deviceID);
    }

    // The listeners get the pointer while the proxy still exists, so they can read it and drop
    // their own references.
    if (told)
        XcallListenersLastFirst (proxyRemovedListeners, [proxy] (XProxyListener& listener) { listener.XproxyRemovedHandler (proxy); });

    // Cached lookups of this ID are cleared before the proxy is retired, so none leads to it
    // afterwards.
    XDSPProxyManager::XgetInstance().XclearAllProxyObjectDeviceIDCache ((juce::uint64) deviceID);
    proxy->XretireProxy();
}
