#include "net/proxies/XHeldDSPProxies.h"

#include "net/proxies/XDSPProxyManager.h"

XHeldDSPProxies::~XHeldDSPProxies()
{
    const juce::ScopedLock sl (lock);

    for (auto* proxy : held)
        proxy->XreleaseProxy();

    held.clear();
}

void XHeldDSPProxies::XapplyValue (juce::uint64 unitID, XDSPParameterID& parameter, const juce::String& value)
{
    auto& manager = XDSPProxyManager::XgetInstance();

    if (! manager.XhasDSPProxy (unitID, &parameter))
    {
        auto* created = manager.XgetDSPProxyObject (unitID, &parameter);

        if (created == nullptr)
            return;

        // The use handed out stays with the unit's list; a proxy listed already gives it back.
        const juce::ScopedLock sl (lock);

        if (! held.insert (created).second)
            created->XreleaseProxy();
    }

    manager.XupdateDSPProxyValueFromNetwork (&parameter, value);
}

int XHeldDSPProxies::XgetCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) held.size();
}
