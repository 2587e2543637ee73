#include "net/proxies/XDSPQueltoProxy.h"

#include "ids/XDSPQueltoParameterID.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "services/XLogger.h"

XDSPQueltoProxy::XDSPQueltoProxy() = default;
XDSPQueltoProxy::~XDSPQueltoProxy() = default;

void XDSPQueltoProxy::XinitializeDSPProxyObject (XDSPParameterID* parameter)
{
    XDSPProxy::XinitializeDSPProxyObject (parameter);
    auto* own = xtakeParameterCopy<XDSPQueltoParameterID> (parameter);

    if (own == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPQueltoProxy->XinitializeDSPProxyObject: Invalid DSP Parameter.");
        return;
    }

    own->XregenerateProxyKey();

    valueDataType = XDSPProxyManager::XgetInstance().XgetParamDataType (own->XgetModuleDefinitionName(), own->XgetDSPParamID());
}

XDSPQueltoParameterID* XDSPQueltoProxy::XgetQueltoParameterID() const
{
    return dynamic_cast<XDSPQueltoParameterID*> (parameterID.get());
}

XProxyHold<XDeviceProxy> XDSPQueltoProxy::XfindDeviceProxy() const
{
    auto* parameter = XgetQueltoParameterID();

    if (parameter == nullptr)
        return {};

    const auto unit = parameter->XgetDevicePhysicalID();

    // Text targets of Brimcastel units belong to the Brimcastel manager.
    if (parameter->XgetDSPType() == QUELTO_DSP_BRIMCASTEL)
        if (auto* brimcastel = XBrimcastelDeviceProxyManager::C_Singleton.load())
            if (auto proxy = brimcastel->XfindDeviceProxy (unit))
                return proxy;

    if (auto* pelorand = XPelorandDeviceProxyManager::C_Singleton.load())
        if (auto proxy = pelorand->XfindDeviceProxy (unit))
            return XProxyHold<XDeviceProxy> (std::move (proxy));

    if (auto* varnel = XVarnelDeviceProxyManager::C_Singleton.load())
        return varnel->XfindDeviceProxy (unit);

    return {};
}

std::unique_ptr<XDeviceID> XDSPQueltoProxy::XgetDeviceIDCache()
{
    auto proxy = XfindDeviceProxy();
    return proxy ? proxy->XgetDeviceIDSnapshot() : nullptr;
}

void XDSPQueltoProxy::XaddProxyListener (XDSPQueltoProxyListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    proxyListeners.addIfNotAlreadyThere (listener);
}

void XDSPQueltoProxy::XremoveProxyListener (XDSPQueltoProxyListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    proxyListeners.removeAllInstancesOf (listener);
}

bool XDSPQueltoProxy::XhasProxyListener (XDSPQueltoProxyListener* listener) const
{
    const juce::ScopedLock sl (listenerLock);
    return proxyListeners.contains (listener);
}

bool XDSPQueltoProxy::xDSPWrite()
{
    return xrunWriteCycle ([this] (const juce::var& value)
    {
        auto record = XgetDeviceIDCache();

        if (XgetQueltoParameterID() == nullptr || record == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XDSPQueltoProxy->xDSPWrite: Null device ID object or Null parameter ID.");
            return false;
        }

        // A Varnel unit takes the value as a "Set" of the parameter's target.
        auto* parameter = XgetQueltoParameterID();

        if (parameter->XgetDSPType() == QUELTO_DSP_VARNEL)
            if (auto* varnel = XVarnelService::XgetInstance())
                return varnel->XsendDSPWrite (record.get(), parameter->XgetControlString(), (juce::int32) (int) value);

        // The other family services carry their messages elsewhere; nothing reaches the unit here.
        XLogger::Xlog (XLOG_ERROR, "XDSPQueltoProxy->xDSPWrite: no family service to send through");
        return false;
    });
}

bool XDSPQueltoProxy::xDSPRead()
{
    auto record = XgetDeviceIDCache();

    if (XgetQueltoParameterID() == nullptr || record == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPQueltoProxy->xDSPRead: Null device ID object or Null parameter ID.");
        return false;
    }

    XLogger::Xlog (XLOG_ERROR, "XDSPQueltoProxy->xDSPRead: no family service to read through");
    return false;
}
