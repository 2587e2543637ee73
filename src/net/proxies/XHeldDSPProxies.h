#pragma once

#include <juce_core/juce_core.h>

#include <set>

class XDSPProxy;
class XDSPParameterID;

/** The DSP proxies a unit's current-value reads created. Each holds one use for the unit's
    life, so a value read into a proxy that no control shows yet is still there when a control
    asks for it; the uses are given back when the unit's proxy goes, and the DSP proxy manager
    then collects those nobody else uses. */
class XHeldDSPProxies
{
public:
    XHeldDSPProxies() = default;
    ~XHeldDSPProxies();

    /** Hands the value to the unit's DSP proxy of the parameter (its key already made),
        creating and holding that proxy when the manager has none yet. */
    void XapplyValue (juce::uint64 unitID, XDSPParameterID& parameter, const juce::String& value);

    int XgetCount() const;

private:
    mutable juce::CriticalSection lock;
    std::set<XDSPProxy*> held;

    JUCE_DECLARE_NON_COPYABLE (XHeldDSPProxies)
};
