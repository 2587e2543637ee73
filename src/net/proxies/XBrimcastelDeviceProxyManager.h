#pragma once

#include "net/proxies/XDeviceProxyRegistry.h"
#include "net/proxies/XProxySingleton.h"

/** The owner of the Brimcastel-family unit proxies: its proxies by device ID under one lock,
    handed out counted. The family's service callbacks complete it. */
class XBrimcastelDeviceProxyManager : public XProxySingleton<XBrimcastelDeviceProxyManager>
{
public:
    /** The unit's proxy (counted), or empty. */
    XProxyHold<XDeviceProxy> XfindDeviceProxy (juce::uint64 deviceID) const { return registry.XfindProxy (deviceID); }

    XDeviceProxyRegistry<XDeviceProxy>& XgetRegistry() noexcept { return registry; }

private:
    friend class XProxySingleton<XBrimcastelDeviceProxyManager>;
    XBrimcastelDeviceProxyManager() = default;

    XDeviceProxyRegistry<XDeviceProxy> registry;

    JUCE_DECLARE_NON_COPYABLE (XBrimcastelDeviceProxyManager)
};
