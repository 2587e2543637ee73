#include "net/proxies/XHeldDSPProxies.h"

#include "net/proxies/XDSPProxyManager.h"

XHeldDSPProxies::~XHeldDSPProxies()
{
    XreleaseAll();
}

void XHeldDSPProxies::XreleaseAll()
{
    std::set<XDSPProxy*> released;
    int heldFrom = 0;

    {
        const juce::ScopedLock sl (lock);
        released.swap (held);
        heldFrom = managerDeletions;
    }

    // Uses of a DSP proxy manager deleted since were freed with it (a unit proxy taken out of
    // its manager's list before the exit, its removal still posted, goes after the manager).
    if (heldFrom != XDSPProxyManager::XgetDeletionCount())
        return;

    for (auto* proxy : released)
        proxy->XreleaseProxy();
}

bool XHeldDSPProxies::Xhold (juce::uint64 unitID, XDSPParameterID& parameter)
{
    auto& manager = XDSPProxyManager::XgetInstance();

    if (manager.XhasDSPProxy (unitID, &parameter))
        return true;

    auto* created = manager.XgetDSPProxyObject (unitID, &parameter);

    if (created == nullptr)
        return false;

    // The use handed out stays with the unit's list; a proxy listed already gives it back.
    const juce::ScopedLock sl (lock);

    if (held.empty())
        managerDeletions = XDSPProxyManager::XgetDeletionCount();

    if (! held.insert (created).second)
        created->XreleaseProxy();

    return true;
}

void XHeldDSPProxies::XreplyArrived() noexcept
{
    readMark = XDSPProxy::XnextValueMark();
}

bool XHeldDSPProxies::XreadValueCounts (const XDSPProxy& proxy, juce::uint64 replyMark) noexcept
{
    return ! proxy.XtookPushedValueSince (replyMark);
}

void XHeldDSPProxies::XapplyValue (juce::uint64 unitID, XDSPParameterID& parameter, const juce::String& value)
{
    if (Xhold (unitID, parameter))
        XDSPProxyManager::XgetInstance().XupdateDSPProxyValueFromNetwork (&parameter, value, readMark.load());
}

int XHeldDSPProxies::XgetCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) held.size();
}
