#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The online copy of one parameter of one unit: whether the unit is online, whether it has
    reported the value since, and the value itself. Controls and control-logic bridges write
    through XupdateNetwork; the family services store what the unit reports through
    XupdateUIObject. The device families derive their proxies from it and add the messages
    that carry a value to the unit.

    The value is guarded by proxyLock; the two flags may be read from any thread. */
class XDSPProxy
{
public:
    XDSPProxy() = default;
    virtual ~XDSPProxy() = default;

    /** Stores the online flag; going offline forgets that the unit reported the value. True
        when the flag changed. */
    virtual bool XsetProxyOnlineStatus (bool online);
    bool XgetProxyOnlineStatus() const noexcept { return onlineFlag.load(); }

    /** Whether the unit has reported the value since the proxy went online. */
    bool XisValueValid() const noexcept { return valueValid.load(); }

    /** A copy of the cached value, taken under the proxy's lock. */
    juce::var XgetCachedValue() const;

    /** The user-to-unit entry. Without force, a value of the same type that equals the cached
        one is dropped; otherwise it becomes the cached value. True when the value was taken or
        dropped as equal. The families send the taken value to the unit. */
    virtual bool XupdateNetwork (juce::var& value, bool force);

    /** The unit-to-user entry: the value the unit reported becomes the cached value, and while
        the proxy is online it counts as reported. Always true. */
    virtual bool XupdateUIObject (juce::var& value);

    /** Whether two values have the same type and content (bytes compared for binary values);
        an integer 1 and a double 1.0 differ. */
    static bool XisSameValue (const juce::var& a, const juce::var& b);

    mutable juce::CriticalSection proxyLock;

protected:
    /** Guarded by proxyLock. */
    juce::var cachedValue { 0 };

private:
    std::atomic<bool> onlineFlag { false };
    std::atomic<bool> valueValid { false };

    JUCE_DECLARE_NON_COPYABLE (XDSPProxy)
};
