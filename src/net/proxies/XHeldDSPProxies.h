#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <set>

class XDSPProxy;
class XDSPParameterID;

/** The DSP proxies a unit's current-value reads created. Each holds one use for the unit's
    life, so a value read into a proxy that no control shows yet is still there when a control
    asks for it; the uses are given back when the unit's proxy goes (or its manager shuts down,
    see XreleaseAllOf), and the DSP proxy manager then collects those nobody else uses. */
class XHeldDSPProxies
{
public:
    XHeldDSPProxies() = default;
    ~XHeldDSPProxies();

    /** Makes sure the manager has the unit's DSP proxy of the parameter (its key already made),
        creating and holding it when there is none yet; false when none could be made. */
    bool Xhold (juce::uint64 unitID, XDSPParameterID& parameter);

    /** The reply of a read of all of the unit's values has arrived (its values are applied
        next): they replace the value of every proxy but one that took a value the unit pushed
        after this, by arrival (XDSPProxy::XnextValueMark). A push that came before the reply is
        no newer than it as far as the proxy can tell (it keeps no order of the unit's pushes: a
        datagram delayed past the read still replaces the read's value when it comes). One read
        runs at a time. */
    void XreplyArrived() noexcept;

    /** Whether a value of the reply arrived last may replace the proxy's. */
    bool XreadValueCounts (const XDSPProxy& proxy) const noexcept { return XreadValueCounts (proxy, readMark.load()); }

    /** The same for a value of a reply that arrived at the mark (a reply in segments marks each). */
    static bool XreadValueCounts (const XDSPProxy& proxy, juce::uint64 replyMark) noexcept;

    /** Xhold, then hands the value of the reply arrived last to that proxy. */
    void XapplyValue (juce::uint64 unitID, XDSPParameterID& parameter, const juce::String& value);

    /** Gives back every held use; a second call finds nothing to give. */
    void XreleaseAll();

    int XgetCount() const;

    /** A family's proxy manager shutting down: the DSP units' proxies it still maps give back
        their uses now. A proxy can outlive its manager (a posted announcement or a hold keeps
        it), and the DSP proxy manager, deleted next, frees every DSP proxy. */
    template <typename DSPUnitProxy, typename Registry>
    static void XreleaseAllOf (const Registry& registry)
    {
        for (auto& proxy : registry.XgetAllProxies())
            if (auto* unit = dynamic_cast<DSPUnitProxy*> (proxy.get()))
                unit->XgetHeldDSPProxies().XreleaseAll();
    }

private:
    mutable juce::CriticalSection lock;
    /** The DSP proxy manager's deletion count when the first of the held uses was taken. */
    int managerDeletions = 0;
    std::set<XDSPProxy*> held;
    std::atomic<juce::uint64> readMark { 0 };

    JUCE_DECLARE_NON_COPYABLE (XHeldDSPProxies)
};
