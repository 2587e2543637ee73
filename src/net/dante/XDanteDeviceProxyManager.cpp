#include "net/dante/XDanteDeviceProxyManager.h"

#include "net/dante/XDanteBrowseProcessor.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/dante/XDanteProcessDevice.h"
#include "net/proxies/XDSPProxyManager.h"
#include "services/XListenerCalls.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"

#include <algorithm>

std::unique_ptr<XDanteDeviceProxyManager> XDanteDeviceProxyManager::C_Singleton;

namespace
{
    juce::uint64 xhash (const juce::String& name) { return XDanteProcessDeviceList::XhashName (name); }

    XDanteDeviceID* xdanteRecord (XDanteDeviceProxy& proxy) { return dynamic_cast<XDanteDeviceID*> (proxy.XgetDeviceIDObject()); }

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

    juce::String xaddLine (const char* prefix, juce::int64 deviceID, const juce::String& name)
    {
        return juce::String (prefix) + " \"" + juce::String (deviceID) + "\" device Name \"" + name + "\"";
    }
}

XDanteDeviceProxyManager::XDanteDeviceProxyManager()
{
    proxiesByDeviceID.reserve (101);
    proxiesByNameHash.reserve (101);
}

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
    // Every proxy once, whichever maps still name it.
    std::vector<XDanteDeviceProxy*> owned;

    {
        const juce::ScopedLock lock (managerLock);

        for (const auto& [hash, proxy] : proxiesByNameHash)
            if (proxy != nullptr && std::find (owned.begin(), owned.end(), proxy) == owned.end())
                owned.push_back (proxy);

        for (const auto& [id, proxy] : proxiesByDeviceID)
            if (proxy != nullptr && std::find (owned.begin(), owned.end(), proxy) == owned.end())
                owned.push_back (proxy);

        for (auto* proxy : overwritten)
            if (std::find (owned.begin(), owned.end(), proxy) == owned.end())
                owned.push_back (proxy);

        proxiesByNameHash.clear();
        proxiesByDeviceID.clear();
        overwritten.clear();
    }

    for (auto* proxy : owned)
        proxy->XretireProxy();
}

//==============================================================================
void XDanteDeviceProxyManager::XaddProxyAddedListener (XProxyListener* listener) { proxyAddedListeners.addIfNotAlreadyThere (listener); }
void XDanteDeviceProxyManager::XremoveProxyAddedListener (XProxyListener* listener) { proxyAddedListeners.removeFirstMatchingValue (listener); }
void XDanteDeviceProxyManager::XaddProxyRemovedListener (XProxyListener* listener) { proxyRemovedListeners.addIfNotAlreadyThere (listener); }
void XDanteDeviceProxyManager::XremoveProxyRemovedListener (XProxyListener* listener) { proxyRemovedListeners.removeFirstMatchingValue (listener); }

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

bool XDanteDeviceProxyManager::XadmitNewProxy (const juce::String& name)
{
    const juce::ScopedLock lock (managerLock);
    return xfindByName (name) != nullptr || limit.XadmitOne (proxyCount, "device \"" + name + "\"");
}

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

void XDanteDeviceProxyManager::XforEachKeyedProxy (const std::function<void (juce::int64, XDanteDeviceProxy&)>& f) const
{
    const juce::ScopedLock lock (managerLock);

    for (const auto& [id, proxy] : proxiesByDeviceID)
        if (proxy != nullptr)
            f (id, *proxy);
}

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
    return ! proxy.addAnnounced && proxy.ioCountsReceived && proxy.identityReceived;
}

void XDanteDeviceProxyManager::xannounce (XDanteDeviceProxy* proxy)
{
    JUCE_ASSERT_MESSAGE_THREAD
    XcallListenersLastFirst (proxyAddedListeners, [proxy] (XProxyListener& listener) { listener.XproxyAddedHandler (proxy); });
}

XDanteDeviceProxy* XDanteDeviceProxyManager::xnewProxy (const juce::String& name, juce::int64 deviceID)
{
    ++proxyCount;
    auto record = std::make_unique<XDanteDeviceID>();
    record->deviceID = (juce::uint64) deviceID;
    record->deviceName = name;

    auto* proxy = new XDanteDeviceProxy (record.release());
    proxy->objectID = 300006;
    proxy->parent = nullptr;
    proxy->XobjectInitialize();
    proxy->viewObjectID = 9999999;
    proxy->XadoptByManager();
    return proxy;
}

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

    xaddDeviceProxy (placeholder, name, proxy, announce);
    return proxy;
}

void XDanteDeviceProxyManager::xaddDeviceProxy (juce::int64 deviceID, const juce::String& name, XDanteDeviceProxy* proxy, bool& announce)
{
    announce = false;

    const auto check = [&]
    {
        if (proxy->ioCountsReceived && proxy->identityReceived)
        {
            announce = true;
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

void XDanteDeviceProxyManager::xrekey (XDanteDeviceProxy* proxy, juce::int64 deviceID, const juce::String& name, bool& announce)
{
    const auto current = xrecordID (*proxy);

    // Only a real ID keys a proxy, and it is never replaced by another.
    if (! xisRealID (deviceID) || xisRealID (current))
        return;

    placeholderIDs.XreleaseID ((juce::uint64) current);
    proxy->XsetDeviceID (deviceID);
    xaddDeviceProxy (deviceID, name, proxy, announce);
}

void XDanteDeviceProxyManager::xnameAs (XDanteDeviceProxy* proxy, const juce::String& name)
{
    if (name.isEmpty())
        return;

    const auto old = xrecordName (*proxy);

    if (old != name)
        if (const auto oldEntry = proxiesByNameHash.find (xhash (old)); oldEntry != proxiesByNameHash.end() && oldEntry->second == proxy)
            proxiesByNameHash.erase (oldEntry);

    // A name another proxy holds stays with it (a namesake); this one is then found by its ID.
    proxiesByNameHash.try_emplace (xhash (name), proxy);

    if (old == name)
        return;

    {
        const juce::ScopedLock lock (proxy->XgetStateLock());
        proxy->XgetDeviceIDObject()->deviceName = name;
    }

    proxy->XsendAction (C_proxyActionNameChanged);
}

XDanteDeviceProxy* XDanteDeviceProxyManager::xfindReporter (const juce::String& name) const
{
    if (const auto namesake = namesakeIDs.find (xhash (name)); namesake != namesakeIDs.end())
        if (auto* proxy = xfindByID (namesake->second))
            return proxy;

    return xfindByName (name);
}

XDanteDeviceProxy* XDanteDeviceProxyManager::xaddNamesake (const juce::String& name, juce::int64 deviceID, XDanteDeviceProxy& known)
{
    const auto knownID = xrecordID (known);

    if (! limit.XadmitOne (proxyCount, "device \"" + name + "\""))
        return nullptr;

    auto* proxy = xnewProxy (name, deviceID);

    // Keyed by its ID only: the name stays with the known proxy.
    bool announce = false;
    xaddDeviceProxy (deviceID, {}, proxy, announce);
    namesakeIDs[xhash (name)] = deviceID;

    xtellNamesake (name, knownID, deviceID);
    return proxy;
}

void XDanteDeviceProxyManager::xtellNamesake (const juce::String& name, juce::int64 knownID, juce::int64 deviceID)
{
    XLogger::Xlog (XLOG_WARNING, "XDanteDeviceProxyManager->xtellNamesake: a second device named \"" + XLogger::XoutsideText (name) + "\", known ID "
                                     + juce::String (knownID) + ", new ID " + juce::String (deviceID));

    if (toldNamesakes.insert ({ knownID, deviceID }).second)
        XMessageBox::XshowWarningMessageAsync (XLiteral::XformatLiteral (XMessageRow::danteNamesakeDevices,
                                                                         { name, juce::String (knownID), juce::String (deviceID) }));
}

XDanteDeviceProxy* XDanteDeviceProxyManager::xresolve (const juce::String& name, juce::int64 deviceID, bool& announce, XDanteDeviceProxy*& placeholder)
{
    placeholder = nullptr;
    auto* byName = xfindByName (name);
    auto* byID = xfindByID (deviceID);
    const auto hash = xhash (name);

    if (byName == nullptr && byID == nullptr)
        return xcreateDeviceProxy (name, announce);

    const bool namedPlaceholder = byName != nullptr && ! xisRealID (xrecordID (*byName));

    if (byName == byID)
    {
        // The name's own device: its reports are its own again.
        namesakeIDs.erase (hash);
        return byName;
    }

    if (byID == nullptr)
    {
        if (namedPlaceholder || ! xisRealID (deviceID))
        {
            xrekey (byName, deviceID, name, announce);
            return byName;
        }

        return xaddNamesake (name, deviceID, *byName);
    }

    if (byName == nullptr || namedPlaceholder)
    {
        // The device renamed elsewhere: the proxy of its ID takes the name (a placeholder the
        // name made meanwhile first gives it up).
        if (byName != nullptr)
        {
            placeholder = byName;
            proxiesByNameHash.erase (hash);
        }

        namesakeIDs.erase (hash);
        xnameAs (byID, name);
        return byID;
    }

    // The name is another device's: this one's reports come under it from now on.
    xnameAs (byID, name);

    if (namesakeIDs.count (hash) == 0 || namesakeIDs[hash] != deviceID)
        xtellNamesake (name, xrecordID (*byName), deviceID);

    namesakeIDs[hash] = deviceID;
    return byID;
}

void XDanteDeviceProxyManager::xmerge (XDanteDeviceProxy* placeholder, XDanteDeviceProxy* keyed)
{
    JUCE_ASSERT_MESSAGE_THREAD
    keyed->XtakeReportsOf (*placeholder);
    bool announce = false;

    {
        const juce::ScopedLock lock (managerLock);

        if (xannounceDue (*keyed))
        {
            keyed->addAnnounced = true;
            announce = true;
        }
    }

    // Whoever followed the placeholder (a project device mapped to its unit) follows the proxy
    // that took its place.
    placeholder->mergedInto = keyed;
    xremoveProxy (placeholder, xrecordID (*placeholder), placeholder->addAnnounced);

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
        proxy = xfindReporter (name);

        if (proxy == nullptr)
        {
            proxy = xcreateDeviceProxy (name, announce);
        }
        else if (xannounceDue (*proxy))
        {
            proxy->addAnnounced = true;
            announce = true;
        }

        // Offline is the record's end: the next record of the name is known by its reports again.
        if (! online)
            namesakeIDs.erase (xhash (name));
    }

    if (proxy == nullptr)
        return;

    if (announce)
        xannounce (proxy);

    bool renamed = false;

    {
        const juce::ScopedLock lock (proxy->XgetStateLock());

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

    const auto identify = [&] (XDanteDeviceProxy& p)
    {
        p.XdeviceIdentityUpdate (name, manufacturerName, manufacturerID, modelName, modelID, modelVersion);
        p.identityReceived = true;
    };

    {
        const juce::ScopedLock lock (managerLock);
        proxy = xfindReporter (name);

        if (proxy != nullptr)
        {
            identify (*proxy);

            if (xannounceDue (*proxy))
            {
                proxy->addAnnounced = true;
                announce = true;
            }
        }
        else
        {
            proxy = xcreateDeviceProxy (name, announce, identify);
        }
    }

    if (announce && proxy != nullptr)
        xannounce (proxy);
}

void XDanteDeviceProxyManager::XdeviceInterfaceUpdateHandler (const juce::String& name, juce::int64 deviceID, int numInterfaces, int n,
                                                              const juce::uint8* mac, juce::uint32 address)
{
    std::array<juce::uint8, 6> macBytes {};

    if (mac != nullptr)
        std::copy (mac, mac + 6, macBytes.begin());

    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m)
                                 { m.XdeviceInterfaceUpdateHandler (name, deviceID, numInterfaces, n, macBytes.data(), address); });

    bool announce = false;
    XDanteDeviceProxy* proxy = nullptr;
    XDanteDeviceProxy* placeholder = nullptr;

    {
        const juce::ScopedLock lock (managerLock);
        proxy = xresolve (name, deviceID, announce, placeholder);
    }

    if (proxy == nullptr)
        return;

    if (placeholder != nullptr)
        xmerge (placeholder, proxy);

    proxy->XdeviceInterfaceUpdateHandler (numInterfaces, n, macBytes.data(), address);

    if (announce)
        xannounce (proxy);
}

void XDanteDeviceProxyManager::XdeviceInterfaceOnlineStatusUpdateHandler (const juce::String& name, juce::int64 deviceID, int n, bool online,
                                                                          juce::uint32 linkSpeed)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceInterfaceOnlineStatusUpdateHandler (name, deviceID, n, online, linkSpeed); });

    bool announce = false;
    XDanteDeviceProxy* proxy = nullptr;
    XDanteDeviceProxy* placeholder = nullptr;

    {
        const juce::ScopedLock lock (managerLock);
        proxy = xresolve (name, deviceID, announce, placeholder);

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
        proxy = xfindReporter (name);

        if (proxy == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XDanteDeviceProxyManager->XdeviceNumberOfDanteIOUpdateHandler: Cannot find device Proxy: " + name);
            return;
        }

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

void XDanteDeviceProxyManager::XdeviceDanteChannelRequestRefusedHandler (const juce::String& name, int channel, QueltoDanteChannelSetting setting,
                                                                        QueltoDanteRefusal reason)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return xonMessageThread ([=] (XDanteDeviceProxyManager& m) { m.XdeviceDanteChannelRequestRefusedHandler (name, channel, setting, reason); });

    xupdate (name, "XDanteDeviceProxyManager->XdeviceDanteChannelRequestRefusedHandler: Cannot find device Proxy: ",
             [&] (XDanteDeviceProxy& p) { p.XdeviceDanteChannelRequestRefused (channel, setting, reason); });
}

//==============================================================================
bool XDanteDeviceProxyManager::XremoveOfflineProxy (juce::uint64 deviceID)
{
    XDanteDeviceProxy* proxy = nullptr;

    {
        const juce::ScopedLock lock (managerLock);
        proxy = xfindByID ((juce::int64) deviceID);
    }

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

    xremoveProxy (proxy, deviceID, true);
}

void XDanteDeviceProxyManager::xremoveProxy (XDanteDeviceProxy* proxy, juce::int64 deviceID, bool told)
{
    {
        const juce::ScopedLock lock (managerLock);

        // Every entry of the proxy goes, so nothing is left to reach it.
        for (auto it = proxiesByDeviceID.begin(); it != proxiesByDeviceID.end();)
            it = it->second == proxy ? proxiesByDeviceID.erase (it) : std::next (it);

        for (auto it = proxiesByNameHash.begin(); it != proxiesByNameHash.end();)
            it = it->second == proxy ? proxiesByNameHash.erase (it) : std::next (it);

        for (auto it = namesakeIDs.begin(); it != namesakeIDs.end();)
            it = it->second == deviceID ? namesakeIDs.erase (it) : std::next (it);

        overwritten.erase (std::remove (overwritten.begin(), overwritten.end(), proxy), overwritten.end());
        --proxyCount;

        if (! xisRealID (deviceID))
            placeholderIDs.XreleaseID ((juce::uint64) deviceID);
    }

    if (told)
        XcallListenersLastFirst (proxyRemovedListeners, [proxy] (XProxyListener& listener) { listener.XproxyRemovedHandler (proxy); });

    XDSPProxyManager::XgetInstance().XclearAllProxyObjectDeviceIDCache ((juce::uint64) deviceID);
    proxy->XretireProxy();
}
