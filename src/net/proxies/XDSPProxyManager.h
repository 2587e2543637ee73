#pragma once

#include "net/proxies/XDSPProxy.h"

#include <map>
#include <memory>

class XDSPParameterID;

/** The process-wide registry of DSP proxies: per unit, the proxies by the parameter's proxy
    key. Users that find C_Singleton null create it with XgetInstance. Lookups never create a
    proxy; the device families add the creation with their proxy kinds. */
class XDSPProxyManager
{
public:
    XDSPProxyManager() = default;
    ~XDSPProxyManager() = default;

    /** The manager, created on first use. */
    static XDSPProxyManager& XgetInstance();

    /** Deletes the manager and every proxy it holds (shut-down). */
    static void XdeleteInstance();

    /** Whether the unit holds a proxy under the parameter's proxy key. */
    bool XhasDSPProxy (juce::uint64 deviceID, XDSPParameterID* parameter);

    /** The unit's proxy under the parameter's proxy key, or null. The lock is released before
        the caller uses it. */
    XDSPProxy* XfindDSPProxy (juce::uint64 deviceID, XDSPParameterID* parameter);

    /** Holds the proxy for the unit under the parameter's proxy key and returns the proxy held
        there; a proxy already held under that key stays (the new one is freed). */
    XDSPProxy* XaddDSPProxy (juce::uint64 deviceID, XDSPParameterID* parameter, std::unique_ptr<XDSPProxy> proxy);

    /** Guards the proxy maps. */
    juce::CriticalSection managerLock;

    static XDSPProxyManager* C_Singleton;

private:
    std::map<juce::uint64, std::map<juce::int64, std::unique_ptr<XDSPProxy>>> deviceProxies;

    static juce::CriticalSection C_createLock;

    JUCE_DECLARE_NON_COPYABLE (XDSPProxyManager)
};
