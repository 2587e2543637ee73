#include "net/dante/XDanteDeviceProxyManager.h"

#include "net/dante/XDanteBrowseProcessor.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/dante/XDanteProcessDevice.h"
#include "net/proxies/XDSPProxyManager.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"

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

XDanteDeviceProxy* XDanteDeviceProxyManager::xcreateDeviceProxy (const juce::String& name, bool& announce,
                                                                 const std::function<void (XDanteDeviceProxy&)>& before)
{
    announce = false;

    if (! XadmitNewProxy (name))
        return nullptr;

    ++proxyCount;
    const auto placeholder = (juce::int64) placeholderIDs.XnextID (this);
    auto record = std::make_unique<XDanteDeviceID>();
    record->deviceID = (juce::uint64) placeholder;
    record->deviceName = name;

    auto* proxy = new XDanteDeviceProxy (record.release());
    proxy->objectID = 300006;
    proxy->parent = nullptr;
    proxy->XobjectInitialize();
    proxy->viewObjectID = 9999999;
    proxy->XadoptByManager();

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
    // Only a real ID keys a proxy.
    if (deviceID >= C_firstPlaceholderID)
        return;

    const auto current = xrecordID (*proxy);

    if ((juce::uint64) current >= (juce::uint64) C_firstPlaceholderID)
    {
        placeholderIDs.XreleaseID ((juce::uint64) current);
    }
    else if (current != deviceID)
    {
        // From one real ID to another: the old entry goes, so the proxy is reachable once.
        const auto stale = proxiesByDeviceID.find (current);

        if (stale != proxiesByDeviceID.end() && stale->second == proxy)
            proxiesByDeviceID.erase (stale);
    }

    proxy->XsetDeviceID (deviceID);
    xaddDeviceProxy (deviceID, name, proxy, announce);
}

void XDanteDeviceProxyManager::xrename (XDanteDeviceProxy* proxy, const juce::String& name)
{
    const auto old = xrecordName (*proxy);

    if (old.isEmpty() || name.isEmpty())
        return;

    const auto oldEntry = proxiesByNameHash.find (xhash (old));

    if (oldEntry == proxiesByNameHash.end() || oldEntry->second != proxy || proxiesByNameHash.count (xhash (name)) > 0)
        return;

    proxiesByNameHash.erase (oldEntry);
    proxiesByNameHash[xhash (name)] = proxy;

    {
        const juce::ScopedLock lock (proxy->XgetStateLock());
        proxy->XgetDeviceIDObject()->deviceName = name;
    }

    proxy->XsendAction (C_proxyActionNameChanged);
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
        proxy = xfindByName (name);

        if (proxy == nullptr)
        {
            proxy = xcreateDeviceProxy (name, announce);
        }
        else if (xannounceDue (*proxy))
        {
            proxy->addAnnounced = true;
            announce = true;
        }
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
        proxy = xfindByName (name);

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

    {
        const juce::ScopedLock lock (managerLock);
        auto* byName = xfindByName (name);
        auto* byID = xfindByID (deviceID);

        if (byName == nullptr && byID == nullptr)
        {
            proxy = xcreateDeviceProxy (name, announce);
        }
        else if (byID == nullptr)
        {
            proxy = byName;
            xrekey (proxy, deviceID, name, announce);
        }
        else if (byName == nullptr)
        {
            proxy = byID;
            xrename (proxy, name);
        }
        else
        {
            proxy = byName;
        }
    }

    if (proxy == nullptr)
        return;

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

    {
        const juce::ScopedLock lock (managerLock);
        auto* byName = xfindByName (name);
        auto* byID = xfindByID (deviceID);

        if (byName != nullptr && byID != nullptr)
        {
            proxy = byName;

            if (xannounceDue (*proxy))
            {
                proxy->addAnnounced = true;
                announce = true;
            }
        }
        else if (byName != nullptr)
        {
            proxy = byName;
            xrekey (proxy, deviceID, name, announce);
        }
        else
        {
            proxy = xcreateDeviceProxy (name, announce);
        }
    }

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
        proxy = xfindByName (name);

        if (proxy == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XDanteDeviceProxyManager->XdeviceNumberOfDanteIOUpdateHandler: Cannot find device Proxy: " + name);
            return;
        }

        {
            const juce::ScopedLock stateLock (proxy->XgetStateLock());

            if (auto* record = xdanteRecord (*proxy))
            {
                if (record->danteNumOfInput != inputs)
                {
                    record->danteNumOfInput = inputs;
                    record->danteNumOfOutput = outputs;
                    changed = true;
                }
                else if (record->danteNumOfOutput != outputs)
                {
                    record->danteNumOfOutput = outputs;
                    changed = true;
                }
            }
        }

        proxy->ioCountsReceived = true;
        xaddDeviceProxy (xrecordID (*proxy), name, proxy, announce);
    }

    if (changed)
    {
        // Every channel the device now reports has its place before anyone hears of the count.
        proxy->XfitChannelTables();
        proxy->XsendAction (C_proxyActionDanteChannelCount);
    }

    if (announce)
        xannounce (proxy);
}

void XDanteDeviceProxyManager::xupdate (const juce::String& name, const char* unknownText, const std::function<void (XDanteDeviceProxy&)>& update)
{
    XDanteDeviceProxy* proxy = nullptr;

    {
        const juce::ScopedLock lock (managerLock);
        proxy = xfindByName (name);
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

        if (proxy == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XDanteDeviceProxyManager::xremoveDeviceProxy: Cannot find Dante Device Proxy to delete");
            return;
        }

        // Every entry of the proxy goes, so nothing is left to reach it.
        for (auto it = proxiesByDeviceID.begin(); it != proxiesByDeviceID.end();)
            it = it->second == proxy ? proxiesByDeviceID.erase (it) : std::next (it);

        for (auto it = proxiesByNameHash.begin(); it != proxiesByNameHash.end();)
            it = it->second == proxy ? proxiesByNameHash.erase (it) : std::next (it);

        overwritten.erase (std::remove (overwritten.begin(), overwritten.end(), proxy), overwritten.end());
        --proxyCount;
    }

    XcallListenersLastFirst (proxyRemovedListeners, [proxy] (XProxyListener& listener) { listener.XproxyRemovedHandler (proxy); });
    XDSPProxyManager::XgetInstance().XclearAllProxyObjectDeviceIDCache ((juce::uint64) deviceID);
    proxy->XretireProxy();
}
