#include "net/proxies/XDSPProxyManager.h"

#include "ids/XDSPParameterID.h"

XDSPProxyManager* XDSPProxyManager::C_Singleton = nullptr;
juce::CriticalSection XDSPProxyManager::C_createLock;

XDSPProxyManager& XDSPProxyManager::XgetInstance()
{
    const juce::ScopedLock lock (C_createLock);

    if (C_Singleton == nullptr)
        C_Singleton = new XDSPProxyManager();

    return *C_Singleton;
}

void XDSPProxyManager::XdeleteInstance()
{
    const juce::ScopedLock lock (C_createLock);
    delete C_Singleton;
    C_Singleton = nullptr;
}

bool XDSPProxyManager::XhasDSPProxy (juce::uint64 deviceID, XDSPParameterID* parameter)
{
    return XfindDSPProxy (deviceID, parameter) != nullptr;
}

XDSPProxy* XDSPProxyManager::XfindDSPProxy (juce::uint64 deviceID, XDSPParameterID* parameter)
{
    if (parameter == nullptr)
        return nullptr;

    const juce::ScopedLock lock (managerLock);
    const auto device = deviceProxies.find (deviceID);

    if (device == deviceProxies.end())
        return nullptr;

    const auto proxy = device->second.find (parameter->XgenerateProxyKey());
    return proxy != device->second.end() ? proxy->second.get() : nullptr;
}

XDSPProxy* XDSPProxyManager::XaddDSPProxy (juce::uint64 deviceID, XDSPParameterID* parameter, std::unique_ptr<XDSPProxy> proxy)
{
    if (parameter == nullptr || proxy == nullptr)
        return nullptr;

    const juce::ScopedLock lock (managerLock);
    auto& held = deviceProxies[deviceID][parameter->XgenerateProxyKey()];

    if (held == nullptr)
        held = std::move (proxy);

    return held.get();
}
