#include "net/proxies/XPelorandDeviceProxyManager.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XPelorandDeviceID.h"
#include "net/protocols/XPelorandService.h"
#include "net/proxies/XDSPProxyManager.h"
#include "services/XLogger.h"

std::function<bool()> XPelorandDeviceProxyManager::C_sendDeviceInfoRequest = []
{
    XPelorandService::XsendDeviceInfoRequest();
    return true;
};

XPelorandDeviceProxyManager::~XPelorandDeviceProxyManager() = default;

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
    return found != heartbeatCounts.end() ? found->second : 0;
}

//==============================================================================
void XPelorandDeviceProxyManager::XDeviceHeartBeatReceived (juce::uint64 deviceID, juce::uint16 statusFlags)
{
    auto proxy = registry.XfindProxy (deviceID);
    const bool busy = (statusFlags & 1) != 0;

    if (proxy && ! (busy && ! proxy->XgetProxyOnlineStatus()))
    {
        {
            const juce::ScopedLock sl (registry.XgetLock());
            heartbeatCounts.erase (deviceID);
        }

        proxy->XsetDeviceIDStatusFlag (statusFlags);
        proxy->XsetDeviceOnlineStatus (true);
        return;
    }

    int count = 0;

    {
        const juce::ScopedLock sl (registry.XgetLock());
        count = ++heartbeatCounts[deviceID];
    }

    bool ask = false;

    if (count <= 128)
    {
        ask = juce::isPowerOfTwo (count);

        if (ask)
            XLogger::Xlog (XLOG_ERROR, "XPelorandDeviceProxyManager::XDeviceHeartBeatReceived: *** Sending missed device info request!");
    }
    else
    {
        ask = count % 128 == 0;
    }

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

void XPelorandDeviceProxyManager::XDeviceInfoReceived (juce::uint64 deviceID, XDeviceID* record, bool online)
{
    if (record == nullptr)
        return;

    if (auto proxy = registry.XfindProxy (deviceID))
    {
        const auto knownModel = proxy->XgetDeviceIDSnapshot();
        const bool sameModel = knownModel != nullptr && knownModel->deviceModelName == record->deviceModelName;

        if (proxy->XgetProxyOnlineStatus() || sameModel)
        {
            proxy->XcheckAndUpdateDeviceID (record);
            proxy->XsetDeviceOnlineStatus (online);
            return;
        }

        // An offline unit that changed its model gets a proxy of its new model's class.
        xremoveDeviceProxy ((juce::int64) deviceID);
    }

    xcreateDeviceProxy (deviceID, record, online);
}

void XPelorandDeviceProxyManager::xcreateDeviceProxy (juce::uint64 deviceID, XDeviceID* record, bool online)
{
    auto* definition = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (record->deviceModelName));

    if (definition == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandDeviceProxyManager::XDeviceInfoReceived: Unknown device model proxy object NOT created! Device Name=\""
                                       + XLogger::XoutsideText (record->deviceName) + "\" device Model \""
                                       + XLogger::XoutsideText (record->deviceModelName) + "\"");
        return;
    }

    // A unit whose ID reads negative could never be mapped, so it would belong to nobody.
    if ((juce::int64) deviceID < 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandDeviceProxyManager::XDeviceInfoReceived: Invalid device ID " + juce::String ((juce::int64) deviceID));
        return;
    }

    auto* copy = new XPelorandDeviceID();
    copy->XcopyFromIDObject (record, false);

    const auto proxyID = definition->deviceModel != nullptr ? definition->deviceModel->proxyObjectID : 0;
    std::unique_ptr<XBaseObject> object (XBaseObject::XcreateObject ((QueltoObjectID) proxyID, nullptr, copy));
    auto* proxy = dynamic_cast<XPelorandDeviceProxy*> (object.get());

    if (proxy == nullptr)
    {
        if (object == nullptr)
            delete copy;   // the factory built nothing, so nothing owns the record

        return;
    }

    object.release();
    auto hold = XProxyHold<XPelorandDeviceProxy> (proxy);
    proxy->XsetDeviceDefinitionCache (definition);

    const auto name = record->deviceName;
    XProxyHold<XPelorandDeviceProxy> displaced;

    {
        const juce::ScopedLock sl (registry.XgetLock());
        displaced = registry.XputProxy (deviceID, proxy);

        if (name.isNotEmpty())
        {
            auto& slot = nameMap[name.hashCode()];

            if (slot != nullptr && slot != proxy)
                XLogger::Xlog (XLOG_ERROR, "XPelorandDeviceProxyManager::xaddDeviceProxy: try to add in duplicate device Name \""
                                               + juce::String (deviceID) + "\" device Name \"" + XLogger::XoutsideText (name) + "\"");

            slot = proxy;
        }

        if (displaced)
            for (auto it = nameMap.begin(); it != nameMap.end();)
                it = it->second == displaced.get() ? nameMap.erase (it) : std::next (it);
    }

    if (displaced)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandDeviceProxyManager::xaddDeviceProxy: try to add in duplicate device ID \""
                                       + juce::String (deviceID) + "\" device Name \"" + XLogger::XoutsideText (name) + "\"");
        registry.XannounceRemovedAndRetire (std::move (displaced));
    }

    registry.XannounceAdded (hold, [online] (XPelorandDeviceProxy& p) { p.XsetDeviceOnlineStatus (online); });
}

void XPelorandDeviceProxyManager::xremoveDeviceProxy (juce::int64 deviceID)
{
    XProxyHold<XPelorandDeviceProxy> proxy;

    {
        const juce::ScopedLock sl (registry.XgetLock());
        proxy = registry.XtakeProxy ((juce::uint64) deviceID);

        if (proxy)
        {
            for (auto it = nameMap.begin(); it != nameMap.end();)
                it = it->second == proxy.get() ? nameMap.erase (it) : std::next (it);

            heartbeatCounts.erase ((juce::uint64) deviceID);
        }
    }

    if (! proxy)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandDeviceProxyManager::xremoveDeviceProxy: Cannot find Pelorand Device Proxy to delete");
        return;
    }

    registry.XannounceRemovedAndRetire (std::move (proxy));
    XDSPProxyManager::XgetInstance().XclearAllProxyObjectDeviceIDCache (deviceID);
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
