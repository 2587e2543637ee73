/*
 * Moves band values between the response graph and its source, which dataValueMode selects.
 * Online, a message from a proxy is traced to its band through the proxy lists; offline, a
 * parameter key is traced through the key sets and band bindings to the current values of the
 * attached module. Both ways store through xupdateBandValue, whose result decides whether a
 * single-band update reaches the graph listeners, while a full refresh notifies them once at its
 * end. An edit runs the other way: it is stored first and then sent to the proxy or the module.
 */
#include "model/panels/XControlGraphComponent.h"

#include "definitions/XParameterDefinition.h"
#include "ids/XDSPQueltoParameterID.h"
#include "model/dsp/XCompilableComponent.h"
#include "model/dsp/XDSPComponentEditingAttributes.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "net/proxies/XDSPProxy.h"
#include "services/XLogger.h"

#include <cmath>
#include <cstring>

// The band values of a response graph: online from the band proxies, offline from the attached
// module's current values, and the band edits of the graph views.

namespace XControlGraphValueDetail
{
    const char* const notOnline = "XControlGraphComponent::changeListenerCallback: Received DSP proxy update while NOT in online mode!";
    const char* const notOffline = "XControlGraphComponent::XcurrentValueUpdatedHandler: Received data update while NOT in offline mode!";
    // Values of this kind are byte blocks, not numbers, and are kept in the data member of the
    // band.
    constexpr int dataBlockKind = XControlGraphID::C_customFIRSlot;

    // Expects a proxy that is not null; the callers test for that.
    bool holdsValue (XDSPProxy* proxy) { return proxy->XgetProxyOnlineStatus() && proxy->XisValueValid(); }

    juce::var valueOf (XDSPProxy* proxy)
    {
        // A barrier against a pool thread still storing the value it reports.
        {
            const juce::ScopedLock barrier (proxy->proxyLock);
        }

        return proxy->XgetCachedValue();
    }
}

using namespace XControlGraphValueDetail;

// The indexes are not checked here, so a caller has to keep the band below C_bandCount as well as
// below the length of its lists.
bool XControlGraphComponent::xupdateBandValue (int t, int k, int b, const juce::var& value, bool onlyWhenDifferent)
{
    auto& band = values[t][k][b];
    auto* definition = definitions[t][k];

    if (k == dataBlockKind)
    {
        // A value that carries no binary data counts as an empty block. Blocks are compared in
        // either mode, so onlyWhenDifferent has no effect on this kind.
        const auto* bytes = value.getBinaryData();
        const juce::MemoryBlock incoming = bytes != nullptr ? *bytes : juce::MemoryBlock();

        // Two empty blocks hold no bytes to compare (the framework's comparison would read a null pointer).
        const bool same = incoming.getSize() == band.data.getSize()
                              && (incoming.isEmpty() || std::memcmp (incoming.getData(), band.data.getData(), incoming.getSize()) == 0);

        if (same)
            return false;

        band.data = incoming;

        if (definition != nullptr)
        {
            band.display = band.roundedDisplay = 0.0;
            band.text = {};
        }

        return true;
    }

    const auto raw = (juce::int32) (int) value;

    if (onlyWhenDifferent && raw == band.raw)
        return false;

    band.raw = raw;

    // With a precision of 2, a raw value of 1250 gives a display value of 12.5. Without a
    // definition the raw number changes alone and the display forms keep what they had.
    if (definition != nullptr)
    {
        band.display = raw / std::pow (10.0, (double) definition->precision);
        band.roundedDisplay = definition->XconvertDSPtoDoubleDisplayValueWithCorrectDecimal (raw);
        band.text = definition->XconvertRawValueToDisplayString (raw) + definition->unit;
    }

    return true;
}

void XControlGraphComponent::xfullOnlineRefresh()
{
    for (int t = 0; t < C_typeCount; ++t)
    {
        if (graphBindings[(size_t) t] == nullptr)
            continue;

        // The proxy list is empty until a remap, so its length is checked besides that of the
        // bindings. C_bandCount guards the fixed value array.
        for (int k = 0; k < C_kindCount; ++k)
            for (int b = 0; b < bandBindings[t][k].size() && b < bandProxies[t][k].size() && b < C_bandCount; ++b)
                if (auto* proxy = bandProxies[t][k][b])
                    xupdateBandValue (t, k, b, valueOf (proxy), true);
    }

    // One call after the loops spares the listeners a redraw per band. It comes even if no value
    // differed.
    xnotifyGraphListeners (C_allTypes);
}

void XControlGraphComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (dataValueMode != QUELTO_CONTROL_ONLINE)
    {
        XLogger::Xlog (XLOG_ERROR, notOnline);
        return;
    }

    auto* proxy = dynamic_cast<XDSPProxy*> (source);

    // A null source, as sent by XsynchronizeWithProxyDSPValue, or a broadcaster that is no proxy
    // names no band, so the values are read again from the attached proxies.
    if (proxy == nullptr)
    {
        xfullOnlineRefresh();
        return;
    }

    // Losing availability takes one proxy, regaining it takes all. If one of 30 proxies drops out,
    // its message turns the graph unavailable; when it returns, the other 29 are checked too.
    // While the graph is available, the reporting proxy alone is examined.
    bool available = false;

    if (holdsValue (proxy))
    {
        available = true;

        if (! onlineAvailable)
            for (auto& kinds : bandProxies)
                for (auto& list : kinds)
                    for (auto* each : list)
                        if (each != nullptr && ! holdsValue (each))
                            available = false;
    }

    // The status is passed on at a change only, not with every value that arrives.
    if (available != onlineAvailable)
    {
        onlineAvailable = available;
        XnotifyOnlineStatus (available);
    }

    // The band of the proxy: one proxy serves a unit's key, so a key several band bindings
    // share (the FIR types, graph types 8 and 9) reaches the first of them.
    const auto value = valueOf (proxy);

    for (int t = 0; t < C_typeCount; ++t)
    {
        if (graphBindings[(size_t) t] == nullptr)
            continue;

        for (int k = 0; k < C_kindCount; ++k)
        {
            // indexOf gives -1 for a list without this proxy, and the search goes on with the next
            // kind.
            const int b = bandProxies[t][k].indexOf (proxy);

            if (b < 0 || b >= C_bandCount)
                continue;

            if (xupdateBandValue (t, k, b, value, true))
                xnotifyGraphListeners ((juce::uint32) t);

            // The search ends at the first match whether or not the value differed.
            return;
        }
    }
}

void XControlGraphComponent::XsynchronizeWithProxyDSPValue()
{
    // Null fails the proxy cast and so leads to the full refresh. Outside online mode the call
    // ends with a log entry.
    changeListenerCallback (nullptr);
}

void XControlGraphComponent::XsynchronizeWithRemoteDSPValue()
{
    if (bindingType != QUELTO_CONTROL_DSP)
        return;

    // A proxy that already holds a valid value is not read again, and one that is offline is not
    // asked.
    for (auto& kinds : bandProxies)
        for (auto& list : kinds)
            for (auto* proxy : list)
                if (proxy != nullptr && proxy->XgetProxyOnlineStatus() && ! proxy->XisValueValid())
                    proxy->XreadProxyDSPValueFromNetwork();
}

void XControlGraphComponent::XcurrentValueUpdatedHandler (juce::uint32 key, bool allValues)
{
    auto* current = attachedModule != nullptr ? attachedModule->XgetCurrentValues() : nullptr;

    if (dataValueMode != QUELTO_CONTROL_OFFLINE || attachedModule == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, notOffline);
        return;
    }

    if (current == nullptr)
        return;

    for (int t = 0; t < C_typeCount; ++t)
    {
        // The key set rejects a foreign key without a walk over the bands. With allValues the key
        // is ignored.
        if (graphBindings[(size_t) t] == nullptr || (! allValues && keySets[t].count (key) == 0))
            continue;

        for (int k = 0; k < C_kindCount; ++k)
        {
            for (int b = 0; b < bandBindings[t][k].size() && b < C_bandCount; ++b)
            {
                const auto bindingKey = bandBindings[t][k][b]->XgenerateParamKey();
                juce::var value;

                // A band whose key the module has no value for keeps what it had.
                if ((! allValues && bindingKey != key) || ! current->XgetValue ((juce::int32) bindingKey, value))
                    continue;

                const bool changed = xupdateBandValue (t, k, b, value, true);

                if (! allValues)
                {
                    if (changed)
                        xnotifyGraphListeners ((juce::uint32) t);

                    // A single key is settled by the first band that carries it. With allValues
                    // the loops run on and the listeners are told once below.
                    return;
                }
            }
        }
    }

    if (allValues)
        xnotifyGraphListeners (C_allTypes);
}

void XControlGraphComponent::XnumOfFrequencyBandUpdatedHandler (juce::uint32 count)
{
    XsetNumberOfFrequencyBand ((juce::uint8) count);
    // The rebuild has set the band numbers to 0, so they are read again from the module. The key 0
    // has no meaning here because allValues is set.
    XcurrentValueUpdatedHandler (0, true);
}

void XControlGraphComponent::XupdateGraphNetworkDSPValue (int t, int k, int b, int rawValue)
{
    if (t < 0 || t >= C_typeCount || k < 0 || k >= C_kindCount || b < 0 || b >= C_bandCount)
        return;

    // Repeating the stored value sends nothing unless forceSend is set.
    if (rawValue == values[t][k][b].raw && ! forceSend)
        return;

    juce::var value (rawValue);
    // Stored before sending, so that the echo from the proxy or the module equals the stored value
    // and does not notify the graph listeners again. False has the display forms made anew even
    // for an equal value in a forced send.
    xupdateBandValue (t, k, b, value, false);

    if (dataValueMode == QUELTO_CONTROL_ONLINE)
    {
        // A band without a proxy keeps the edited value in the graph, and nothing is sent.
        if (b < bandProxies[t][k].size() && bandProxies[t][k][b] != nullptr && xsendsToTheUnit())
        {
            // The band's own delay stays (a graph sets none).
            auto* proxy = bandProxies[t][k][b];
            proxy->XupdateNetwork (value, forceSend, proxy->XgetWriteDelay(),
                                   xwritesForTheUnitsDesign() ? XDSPProxy::XWriteFor::unitsDesign : XDSPProxy::XWriteFor::projectDesign);
        }
    }
    else if (dataValueMode == QUELTO_CONTROL_OFFLINE)
    {
        // The band must have a binding, since its key addresses the value in the module. With 10
        // bindings, an edit of band 12 ends here.
        if (attachedModule == nullptr || b >= bandBindings[t][k].size())
        {
            XLogger::Xlog (XLOG_ERROR, "XControlGraphComponent->XupdateNetworkDSPValue: Error DSP module object null under offline edit mode");
            return;
        }

        const auto key = bandBindings[t][k][b]->XgenerateParamKey();

        // The module tells its controls (this graph sees an equal value) and is marked modified.
        if (auto* current = attachedModule->XgetCurrentValues(); current != nullptr && current->XsetValue ((juce::int32) key, value))
            attachedModule->XnotifyCurrentValueUpdated (key, false);
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XControlGraphComponent->XupdateNetworkDSPValue: Invalid Data Value Mode");
    }
}

void XControlGraphComponent::XsetBandDisplayValue (int t, int k, int b, double display)
{
    if (t < 0 || t >= C_typeCount || k < 0 || k >= C_kindCount || b < 0 || b >= C_bandCount)
        return;

    // The raw value and the text stay as they were. Later updates compare raw values, so an equal
    // one leaves this display value in place.
    values[t][k][b].display = values[t][k][b].roundedDisplay = display;
}

const XDSPParameterDefinition* XControlGraphComponent::XgetBandDefinition (int t, int k) const
{
    // Null stands both for an index out of range and for a quantity without a definition.
    return t >= 0 && t < C_typeCount && k >= 0 && k < C_kindCount ? definitions[t][k] : nullptr;
}

void XControlGraphComponent::XsetGraphEditingAttributes (double graphMaximum, double graphMinimum, juce::int32 showMagnitude, juce::int32 showPhase)
{
    if (attachedModule == nullptr)
        return;

    auto* attributes = dynamic_cast<XDSPComponentEditingAttributes*> (attachedModule->editingAttributes.get());

    // The module is asked to create the attributes when it holds none of this class yet.
    if (attributes == nullptr)
        if (auto* module = dynamic_cast<XDSPModuleComponent*> (attachedModule))
            attributes = dynamic_cast<XDSPComponentEditingAttributes*> (module->XcreateEditingAttributes());

    if (attributes == nullptr)
        return;

    // Equal settings return before the module is marked, so merely opening or redrawing a view
    // with the stored choices does not make the project modified.
    if (attributes->graphMax == graphMaximum && attributes->graphMin == graphMinimum
        && attributes->graphShowMag == showMagnitude && attributes->graphShowPhase == showPhase)
        return;

    attributes->graphMax = graphMaximum;
    attributes->graphMin = graphMinimum;
    attributes->graphShowMag = showMagnitude;
    attributes->graphShowPhase = showPhase;
    attachedModule->XpropagateParentModifiedState (true);
}
