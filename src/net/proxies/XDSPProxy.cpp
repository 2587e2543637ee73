#include "net/proxies/XDSPProxy.h"

#include "model/logic/XCTLValueKinds.h"

bool XDSPProxy::XsetProxyOnlineStatus (bool online)
{
    if (onlineFlag.exchange (online) == online)
        return false;

    if (! online)
        valueValid = false;

    return true;
}

juce::var XDSPProxy::XgetCachedValue() const
{
    const juce::ScopedLock lock (proxyLock);
    return cachedValue;
}

bool XDSPProxy::XupdateNetwork (juce::var& value, bool force)
{
    const juce::ScopedLock lock (proxyLock);

    if (! force && XisSameValue (value, cachedValue))
        return true;

    cachedValue = value;
    return true;
}

bool XDSPProxy::XupdateUIObject (juce::var& value)
{
    {
        const juce::ScopedLock lock (proxyLock);
        cachedValue = value;
    }

    if (onlineFlag)
        valueValid = true;

    return true;
}

bool XDSPProxy::XisSameValue (const juce::var& a, const juce::var& b)
{
    if (a.isBinaryData() || b.isBinaryData())
    {
        const auto* x = a.getBinaryData();
        const auto* y = b.getBinaryData();
        return x != nullptr && y != nullptr && XCTLValues::XsameBytes (*x, *y);
    }

    const auto kind = [] (const juce::var& v)
    {
        return v.isVoid() ? 0 : v.isBool() ? 1 : v.isInt() ? 2 : v.isInt64() ? 3 : v.isDouble() ? 4 : v.isString() ? 5 : 6;
    };

    const auto k = kind (a);

    if (k != kind (b) || k == 6)
        return false;

    return k == 0 || a == b;
}
