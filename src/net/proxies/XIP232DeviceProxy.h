#pragma once

#include "net/proxies/XDeviceProxyRegistry.h"
#include "net/proxies/XProxySingleton.h"
#include "thirdparty/XIP232Service.h"

/** The proxy of an IP-to-serial adaptor. It stays online while discovery replies keep coming
    (base timeout 10 ticks, as the discovery asks every 10 s) and announces its online changes
    as "O". Its one command, 22, writes a new configuration into the adaptor. */
class XIP232DeviceProxy : public XDeviceProxy
{
public:
    explicit XIP232DeviceProxy (XDeviceID* record = nullptr);

    bool XsetProxyOnlineStatus (bool online) override;
    juce::String XgetDeviceImageName() override { return C_defaultIP232DeviceImageName; }

    /** 22 with an XIP232DeviceID: the configuration datagram; everything else is the base's. */
    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override;

    static constexpr int C_ip232BaseTimeout = 10;
    static const juce::String C_defaultIP232DeviceImageName;
};

//==============================================================================
/** Keeps one proxy per adaptor the IP232 discovery reports and tells the physical device
    manager about new and removed adaptors. */
class XIP232DeviceProxyManager : public XIP232DeviceServiceListener,
                                 public XProxySingleton<XIP232DeviceProxyManager>
{
public:
    ~XIP232DeviceProxyManager() override = default;

    /** One discovery reply (the IP232 service's thread). */
    void XIP232DeviceInfoReceived (juce::uint64 deviceID, XIP232DeviceID* record, bool online) override;

    /** The user removes an adaptor that is offline; an online or unknown one stays (logged). */
    bool XremoveOfflineProxy (juce::uint64 deviceID);

    XDeviceProxyRegistry<XIP232DeviceProxy>& XgetRegistry() noexcept { return registry; }

private:
    friend class XProxySingleton<XIP232DeviceProxyManager>;
    XIP232DeviceProxyManager() = default;

    /** Takes the adaptor's proxy out and announces it; logged when it is not there. */
    void xremoveDeviceProxy (juce::uint64 deviceID);

    /** A report's effect on a known proxy: online state, then the ready status mirrors it. */
    static void xapplyReport (XIP232DeviceProxy& proxy, bool online);

    XDeviceProxyRegistry<XIP232DeviceProxy> registry { "XIP232DeviceProxyManager::xaddDeviceProxy" };

    JUCE_DECLARE_NON_COPYABLE (XIP232DeviceProxyManager)
};
