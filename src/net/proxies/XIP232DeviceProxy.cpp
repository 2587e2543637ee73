#include "net/proxies/XIP232DeviceProxy.h"

#include "ids/XIP232DeviceID.h"
#include "services/XLogger.h"

const juce::String XIP232DeviceProxy::C_defaultIP232DeviceImageName ("device_ip232_png");

XIP232DeviceProxy::XIP232DeviceProxy (XDeviceID* record) : XDeviceProxy (record)
{
    XsetBaseTimeout (C_ip232BaseTimeout);
}

bool XIP232DeviceProxy::XsetProxyOnlineStatus (bool online)
{
    // Timer registration follows in XsetDeviceOnlineStatus, outside the state lock.
    if (! XBaseProxy::XsetProxyOnlineStatus (online))
        return false;

    XsendAction (C_proxyActionIP232Online);
    return true;
}

bool XIP232DeviceProxy::XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values)
{
    if (command == C_proxyCommandIP232Config && values.size() == 1)
    {
        auto* record = dynamic_cast<XIP232DeviceID*> (values.getReference (0).getObject());
        return record != nullptr && XIP232Service::XsendIP232Config (*record);
    }

    return XDeviceProxy::XperformRemoteCommand (command, values);
}

//==============================================================================
void XIP232DeviceProxyManager::XIP232DeviceInfoReceived (juce::uint64 deviceID, XIP232DeviceID* record, bool online)
{
    if (record == nullptr)
        return;

    if (auto proxy = registry.XfindProxy (deviceID))
    {
        proxy->XcheckAndUpdateDeviceID (record);
        xapplyReport (*proxy, online);
        return;
    }

    if (! registry.XadmitNewProxy (deviceID, XProxyLimit::XdescribeUnit (deviceID, record->deviceName)))
        return;

    auto* copy = new XIP232DeviceID();
    copy->XcopyFromIDObject (record, false);
    auto* proxy = new XIP232DeviceProxy (copy);
    proxy->objectID = 300010;
    proxy->parent = nullptr;
    proxy->XobjectInitialize();
    proxy->viewObjectID = C_noObjectID;

    auto hold = XProxyHold<XIP232DeviceProxy> (proxy);

    if (auto displaced = registry.XputProxy (deviceID, proxy))
    {
        XLogger::Xlog (XLOG_WARNING, "XIP232DeviceProxyManager::xaddDeviceProxy: try to add in duplicate device ID \"" + juce::String (deviceID));
        registry.XannounceRemovedAndRetire (std::move (displaced));
    }

    // Listeners see the adaptor before its first online report.
    registry.XannounceAdded (hold, [online] (XIP232DeviceProxy& p) { xapplyReport (p, online); });
}

void XIP232DeviceProxyManager::xapplyReport (XIP232DeviceProxy& proxy, bool online)
{
    proxy.XsetDeviceOnlineStatus (online);
    proxy.XsetProxyReadyStatus (online ? 1 : 0);
}

bool XIP232DeviceProxyManager::XremoveOfflineProxy (juce::uint64 deviceID)
{
    auto proxy = registry.XfindProxy (deviceID);

    if (! proxy)
    {
        XLogger::Xlog (XLOG_WARNING, "XIP232DeviceProxyManager::XremoveOfflineProxy: Device Not found! Device ID:" + juce::String (deviceID));
        return false;
    }

    if (proxy->XgetProxyOnlineStatus())
    {
        XLogger::Xlog (XLOG_WARNING, "XIP232DeviceProxyManager::XremoveOfflineProxy: Device is ONLINE! Device ID:" + juce::String (deviceID));
        return false;
    }

    xremoveDeviceProxy (deviceID);
    return true;
}

void XIP232DeviceProxyManager::xremoveDeviceProxy (juce::uint64 deviceID)
{
    auto proxy = registry.XtakeProxy (deviceID);

    if (! proxy)
    {
        XLogger::Xlog (XLOG_ERROR, "XIP232DeviceProxyManager::xremoveDeviceProxy: Cannot find IP232 Device Proxy to delete");
        return;
    }

    registry.XannounceRemovedAndRetire (std::move (proxy));
}
