/*
 * Carries a control's value between the user, the place the value is stored and the state shown on
 * screen. An edit enters through an XupdateNetworkDSPValue overload, which sets the display fields
 * and then writes to the held proxies or to the attached module, as dataValueMode says. A change
 * from outside enters through changeListenerCallback online or XcurrentValueUpdatedHandler
 * offline, and both end in xupdateObjectDSPValue. The rebinding methods further down edit the
 * parameters' IDs in place and attach no proxies themselves; that is left to xattachProxies, which
 * releases the old ones first.
 */
#include "model/panels/XControlBaseComponent.h"

#include "definitions/XParameterDefinition.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/XGenericParameterID.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XCompilableComponent.h"
#include "model/project/XProjectContainer.h"
#include "net/proxies/XDSPProxy.h"
#include "net/proxies/XDSPProxyManager.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

#include <cmath>

// Where a control's value lives: offline the current values of its project DSP module, online
// the DSP proxies of the live units (one shared proxy per bound parameter and unit).

//==============================================================================
// The user's value.

void XControlBaseComponent::XupdateNetworkDSPValue (int displayRaw)
{
    int raw = displayRaw;

    if (definitionCache != nullptr && (bindingType == QUELTO_CONTROL_DSP || bindingType == QUELTO_CONTROL_BRIMCASTEL))
    {
        int lowest = 0, highest = 0, step = 0;
        // The grid starts at the lower limit, not at zero, and values go down to it. With limits
        // -10 and 20 and step 4, raw 1 lies 11 above the bottom, 11 % 4 = 3 is taken off, and -2
        // remains. The difference is formed in 64 bits because raw minus a negative limit can
        // exceed an int.
        XgetEffectiveRange (lowest, highest, step);

        // Only values strictly inside the limits snap; a step below 1 gives no grid.
        if (step >= 1 && raw > lowest && raw < highest)
            raw -= (int) (((juce::int64) raw - lowest) % step);
    }
    else if (xhasRecord() && controlStep != C_unset && controlStep >= 1 && raw > controlMin && raw < controlMax)
    {
        // Without a usable definition the control's own limits set the grid: with minimum 0,
        // maximum 100 and step 5, a raw 43 becomes 40.
        raw -= (int) (((juce::int64) raw - controlMin) % controlStep);
    }

    // Compared after snapping, so a drag that stays within one grid step sends nothing unless
    // forceSend is set.
    if (raw == displayRawValue && ! forceSend)
        return;

    // Comes before the send because xsendToProxies passes on dspValue, not raw.
    xsetFromDisplayRaw (raw);

    if (dataValueMode == QUELTO_CONTROL_ONLINE)
    {
        xsendToProxies();
    }
    else if (dataValueMode == QUELTO_CONTROL_OFFLINE)
    {
        // By now the control has already taken the new value; without a module or its current
        // values there is nowhere to store it. Only the missing module is logged.
        if (attachedModule == nullptr || attachedModule->XgetCurrentValues() == nullptr)
        {
            if (attachedModule == nullptr)
                XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent->XupdateNetworkDSPValue: Error DSP module object null under offline edit mode");

            return;
        }

        for (auto* parameter : parameters)
        {
            // One edit is written under each bound parameter's own key, and the module announces
            // only the keys for which XsetValue returns true.
            const auto key = parameter->XgenerateParamKey();

            // The module tells every control on it, this one included, and is marked modified.
            if (attachedModule->XgetCurrentValues()->XsetValue ((juce::int32) key, juce::var (raw)))
                attachedModule->XnotifyCurrentValueUpdated (key, false);
        }
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent->XupdateNetworkDSPValue: Invalid Data Value Mode");
    }
}

void XControlBaseComponent::XupdateNetworkDSPValue (juce::String& text)
{
    if (text == dspValue.toString() && ! forceSend)
        return;

    // Both the binding type and its cache are required, since the unit text below is read from
    // whichever cache matches.
    const bool generic = genericCache != nullptr && (bindingType == QUELTO_CONTROL_GENERIC || bindingType == QUELTO_CONTROL_LUA_DRIVER);
    const bool defined = definitionCache != nullptr && (bindingType == QUELTO_CONTROL_DSP || bindingType == QUELTO_CONTROL_BRIMCASTEL);

    if (! generic && ! defined)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent->XupdateNetworkDSPValue: String type not supported other than Generic parameter");
        return;
    }

    // Text has no numeric form here, so the numeric display fields are zeroed. The unit is added
    // to displayText only; dspValue keeps the bare text, and that is what gets sent.
    displayRawValue = 0;
    displayValue = roundedDisplayValue = 0.0;
    dspValue = text;
    displayText = text + (showUnit ? (generic ? genericCache->DSP_UNIT : definitionCache->unit) : juce::String());
    xsendDSPValue();
}

void XControlBaseComponent::XupdateNetworkDSPValue (double value)
{
    // The held value is read as a double, so a held text "2.5" equals an incoming 2.5 and nothing
    // is sent. NaN never compares equal, so it always gets past this test.
    if (value == (double) dspValue && ! forceSend)
        return;

    const bool generic = genericCache != nullptr && (bindingType == QUELTO_CONTROL_GENERIC || bindingType == QUELTO_CONTROL_LUA_DRIVER);
    const bool defined = definitionCache != nullptr && (bindingType == QUELTO_CONTROL_DSP || bindingType == QUELTO_CONTROL_BRIMCASTEL);

    if (! generic && ! defined)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent->XupdateNetworkDSPValue: Double type not supported other than Generic parameter");
        return;
    }

    // The integer form is the number cut toward zero; one outside the 32-bit range (or not a
    // number) must not reach the cast.
    displayRawValue = std::isfinite (value) ? (juce::int32) juce::jlimit (-2147483648.0, 2147483647.0, value) : 0;
    // The display numbers keep the fraction that the integer form loses: 2.75 gives
    // displayRawValue 2 but displayValue 2.75.
    displayValue = roundedDisplayValue = value;
    dspValue = value;
    displayText = XUtility::XformatDoubleValue (value) + (showUnit ? (generic ? genericCache->DSP_UNIT : definitionCache->unit) : juce::String());
    xsendDSPValue();
}

void XControlBaseComponent::XupdateNetworkDSPValue (const juce::MemoryBlock& block)
{
    // getBinaryData gives null when the held value is not binary, so the first block after a
    // number or a text is always taken as new.
    if (const auto* held = dspValue.getBinaryData(); held != nullptr && *held == block && ! forceSend)
        return;

    // Raw blocks are accepted for definition-based bindings only; generic and Lua driver bindings,
    // which may take text and doubles, are turned away here.
    if (definitionCache == nullptr || (bindingType != QUELTO_CONTROL_DSP && bindingType != QUELTO_CONTROL_BRIMCASTEL))
    {
        XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent->XupdateNetworkDSPValue: String type not supported other than Generic parameter");
        return;
    }

    displayRawValue = 0;
    displayValue = roundedDisplayValue = 0.0;
    dspValue = block;
    displayText = XUtility::XconvertMemoryBlockToDisplayString (block);
    xsendDSPValue();
}

bool XControlBaseComponent::xsendsToTheUnit() const
{
    // A window of a design the unit no longer holds would drive the parameters of another
    // design under this control's address. Online the module is no longer attached, but the
    // control remembers it (its window's design outlives its controls).
    const auto* module = attachedModule != nullptr ? attachedModule : rememberedModule;

    // With no module known there is no design to compare with, so sending is allowed. Bindings
    // other than DSP and BRIMCASTEL end up here, because xattachOfflineDSPModule returns before
    // remembering a module for them.
    if (module == nullptr || module->XisInTheUnitsDesign())
        return true;

    XLogger::Xlog (XLOG_WARNING, "XControlBaseComponent: the unit no longer holds the design of this window, nothing sent");
    return false;
}

// Looks at the same module as xsendsToTheUnit but answers the opposite way when there is none:
// false, so the write is marked as being for the project's design.
bool XControlBaseComponent::xwritesForTheUnitsDesign() const
{
    const auto* module = attachedModule != nullptr ? attachedModule : rememberedModule;
    return module != nullptr && module->XisInALiveDesign();
}

void XControlBaseComponent::xsendToProxies()
{
    // Checked once for the whole control: a refusal stops the write to all of its proxies, not
    // just to one.
    if (! xsendsToTheUnit())
        return;

    const auto target = xwritesForTheUnitsDesign() ? XDSPProxy::XWriteFor::unitsDesign : XDSPProxy::XWriteFor::projectDesign;

    for (auto* proxy : proxies)
        proxy->XupdateNetwork (dspValue, forceSend, networkDelay, target);
}

// The shared last step of the text, double and block overloads. They must set dspValue first,
// since it is the only value written here, online or offline.
void XControlBaseComponent::xsendDSPValue()
{
    if (dataValueMode == QUELTO_CONTROL_ONLINE)
    {
        xsendToProxies();
    }
    else if (dataValueMode == QUELTO_CONTROL_OFFLINE)
    {
        if (attachedModule == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent->XupdateNetworkDSPValue: Error DSP module object null under offline edit mode");
            return;
        }

        if (auto* values = attachedModule->XgetCurrentValues())
            for (auto* parameter : parameters)
                if (values->XsetValue ((juce::int32) parameter->XgenerateParamKey(), dspValue))
                    attachedModule->XnotifyCurrentValueUpdated (parameter->XgenerateParamKey(), false);
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent->XupdateNetworkDSPValue: Invalid Data Value Mode");
    }
}

void XControlBaseComponent::xupdateObjectDSPValue (juce::var& value)
{
    // The current value seen in the new value's type: an integer 5 and a text "5" are equal.
    juce::var current = dspValue;

    // Because the held value is converted first, precision can drop out of the comparison: a held
    // 5.7 read as an integer is 5, so an incoming integer 5 counts as no change and 5.7 stays.
    if (value.isString())
        current = dspValue.toString();
    else if (value.isInt() || value.isInt64() || value.isBool())
        current = (juce::int64) dspValue;
    else if (value.isDouble())
        current = (double) dspValue;

    // Binary data is never compared; an incoming block always counts as a change.
    if (value.isBinaryData() || current != value)
    {
        // Without a record the value is not taken over, yet the listeners below are still
        // notified. With one, dspValue must be set before the refresh that works from it.
        if (xhasRecord())
        {
            dspValue = value;
            xrefreshFromDSPValue();
        }
    }
    else
    {
        return;
    }

    XnotifyValueChanged();
}

//==============================================================================
// Offline: the project module.

void XControlBaseComponent::xattachOfflineDSPModule (XCompilableComponent* module)
{
    // These bindings have no project module, so being attached is just a flag. sendChangeMessage
    // is asynchronous: listeners hear of it later, on the message thread.
    if (bindingType != QUELTO_CONTROL_DSP && bindingType != QUELTO_CONTROL_BRIMCASTEL)
    {
        offlineAttached = true;
        sendChangeMessage();
        return;
    }

    // Null means going back to the module used last, so a caller can return to offline editing
    // without knowing which module that was.
    if (module == nullptr)
        module = rememberedModule;

    // Also keeps the control from registering twice with the module it already listens to.
    if (module == attachedModule)
        return;

    if (attachedModule != nullptr)
        xdetachOfflineDSPModule();

    if (module == nullptr)
        return;

    // attachedModule is cleared on detaching while rememberedModule stays, so the two differ once
    // the control has detached.
    attachedModule = rememberedModule = module;
    module->XaddDestroyedListener (this);
    module->XaddModuleListener (this);
}

void XControlBaseComponent::XprefetchOfflineAttachment (XCompilableComponent* module) noexcept
{
    // Unlike xattachOfflineDSPModule, null is not replaced by the remembered module. Nothing is
    // registered here and no attachment state changes.
    if (module == nullptr || (bindingType != QUELTO_CONTROL_DSP && bindingType != QUELTO_CONTROL_BRIMCASTEL))
        return;

    module->destroyedListeners.prefetch (this);
    module->currentValueListeners.prefetch (this);
}

void XControlBaseComponent::xdetachOfflineDSPModule()
{
    if (bindingType != QUELTO_CONTROL_DSP && bindingType != QUELTO_CONTROL_BRIMCASTEL)
    {
        offlineAttached = false;
        sendChangeMessage();
        return;
    }

    if (attachedModule != nullptr)
    {
        attachedModule->XremoveDestroyedListener (this);
        attachedModule->XremoveModuleListener (this);
    }

    // rememberedModule is kept on purpose: online sends still check its design, and a later attach
    // with null returns to it. Callers that change what the control is bound to clear it
    // themselves, as xexpandToAllDeviceDSPParameterList does.
    attachedModule = nullptr;
}

void XControlBaseComponent::XcomponentDestroyedHandler (XComponent* component)
{
    if (component == nullptr)
        return;

    // Both pointers have to go, since xsendsToTheUnit would otherwise call into a destroyed module
    // through the remembered one. The module is only compared by address here, never used.
    if (static_cast<XComponent*> (attachedModule) == component)
        attachedModule = nullptr;

    if (static_cast<XComponent*> (rememberedModule) == component)
        rememberedModule = nullptr;
}

void XControlBaseComponent::XcurrentValueUpdatedHandler (juce::uint32 key, bool allValues)
{
    if (dataValueMode != QUELTO_CONTROL_OFFLINE)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent::XcurrentValueUpdatedHandler: Received data update while NOT in offline mode!");
        return;
    }

    // Without a project module there is no stored value to look up, so the control falls back to
    // 0.
    if (bindingType != QUELTO_CONTROL_DSP && bindingType != QUELTO_CONTROL_BRIMCASTEL)
    {
        juce::var zero (0);
        xupdateObjectDSPValue (zero);
        return;
    }

    // parameterKeys must match the current parameters, or updates meant for this control are
    // dropped here. When all values changed, the key is not looked at.
    if (! allValues && parameterKeys.count (key) == 0)
        return;

    // The first parameter speaks for the whole control: with parameters A and B bound, a change to
    // B passes the key test, but the value read and shown is A's.
    auto* first = parameters.getFirst();
    auto* values = attachedModule != nullptr ? attachedModule->XgetCurrentValues() : nullptr;
    juce::var value;

    // If the value cannot be read, the control keeps showing its previous one.
    if (first == nullptr || values == nullptr || ! values->XgetValue ((juce::int32) first->XgenerateParamKey(), value))
    {
        XLogger::Xlog (XLOG_WARNING, "XControlBaseComponent::XcurrentValueUpdatedHandler: Not able to obtain DSP value from module object");
        return;
    }

    xupdateObjectDSPValue (value);
}

//==============================================================================
// Online: the DSP proxies.

XDSPProxy* XControlBaseComponent::xobtainProxy (juce::int64 unit, XDSPParameterID* parameter)
{
    if (parameter == nullptr)
        return nullptr;

    // When proxySource is set it fully replaces the shared manager; a null from it is not retried
    // there.
    return proxySource ? proxySource (unit, parameter) : XDSPProxyManager::XgetInstance().XgetDSPProxyObject (unit, parameter);
}

void XControlBaseComponent::xholdProxy (XDSPProxy* proxy)
{
    // Registration must stay mirrored in xreleaseProxy. The action side applies only to proxies
    // that are also an ActionBroadcaster.
    proxy->addChangeListener (this);

    if (auto* actions = dynamic_cast<juce::ActionBroadcaster*> (proxy))
        actions->addActionListener (this);
}

void XControlBaseComponent::xreleaseProxy (XDSPProxy* proxy)
{
    // Both listener registrations are taken back before the proxy is given up, because after the
    // release it may be due for clean-up.
    proxy->removeChangeListener (this);

    if (auto* actions = dynamic_cast<juce::ActionBroadcaster*> (proxy))
        actions->removeActionListener (this);

    // The same rule as a finished pool command: the last user raises the clean-up flag.
    proxy->XreleaseProxy();
}

void XControlBaseComponent::xdetachAllDSPProxy()
{
    for (auto* proxy : proxies)
        xreleaseProxy (proxy);

    proxies.clearQuick();
}

bool XControlBaseComponent::xremapAllDSPProxy()
{
    // With no new device, each parameter keeps the unit it already names, and bindings the project
    // no longer holds are skipped.
    return xattachProxies (nullptr, nullptr, "XControlBaseComponent::xremapAllDSPProxy: Cannot obtain DSP Proxy", {});
}

bool XControlBaseComponent::xremapAllDSPProxyToNewDevice (juce::int64 deviceID, XDeviceGenericParameterID* deviceRecord)
{
    // Points all parameters at the one given unit. The extra message makes a null parameter fail
    // with its own log line.
    return xattachProxies (&deviceID, deviceRecord, "XControlBaseComponent::xremapAllDSPProxyToNewDevice: Cannot obtain DSP Proxy",
                           "XControlBaseComponent::xremapAllDSPProxyToNewDevice: Cannot obtain DSP Parameter");
}

bool XControlBaseComponent::xattachProxies (const juce::int64* newDevice, XDeviceGenericParameterID* deviceRecord, const char* noProxy,
                                            const char* noParameter)
{
    // Old proxies go first, so a remap never holds the same proxy twice. The result tells whether
    // proxies could be obtained, not whether a unit is online; after false, those taken so far
    // stay held until the next detach.
    xdetachAllDSPProxy();

    if (parameters.isEmpty())
        return true;

    // Such a definition has no current value to follow, so the control takes no proxy and reports
    // itself offline, which still counts as success.
    if (definitionCache != nullptr && definitionCache->nonCurrentValue)
    {
        onlineAvailable = false;
        XnotifyOnlineStatus (false);
        return true;
    }

    // The starting value suits the rule applied below. For all devices it is false and one online
    // unit raises it; otherwise it is true and one proxy without a valid value lowers it. With
    // three units of which one is online, the first case is available, the second is not.
    bool available = ! toAllDevices;

    for (auto* parameter : parameters)
    {
        if (parameter != nullptr && newDevice != nullptr)
        {
            // Re-targeted to the one unit the panel shows.
            if (auto* generic = dynamic_cast<XDSPGenericParameterID*> (parameter); generic != nullptr && deviceRecord != nullptr)
                generic->XcopyFromDeviceIDObject (deviceRecord);

            // The key is rebuilt after the unit is set and before xobtainProxy is called with this
            // parameter.
            parameter->XsetDevicePhysicalID ((juce::uint64) *newDevice);
            parameter->XregenerateProxyKey();
        }

        if (parameter == nullptr && noParameter != nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, noParameter);
            return false;
        }

        // A binding to what the project no longer holds takes no proxy: the unit it last
        // compiled for may be the deleted device's, still on the network.
        if (parameter != nullptr && newDevice == nullptr && ! XbindingStands (*parameter))
        {
            available = false;
            continue;
        }

        const auto unit = newDevice != nullptr ? *newDevice : (parameter != nullptr ? (juce::int64) parameter->XgetDevicePhysicalID() : 0);
        auto* proxy = parameter != nullptr ? xobtainProxy (unit, parameter) : nullptr;

        if (proxy == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, noProxy);
            return false;
        }

        xholdProxy (proxy);
        // Must be in the list before the synchronisation, which works on the list's first proxy
        // rather than on this one.
        proxies.add (proxy);
        XsynchronizeWithProxyDSPValue();
        const bool holdsValue = proxy->XgetProxyOnlineStatus() && proxy->XisValueValid();

        if (toAllDevices)
            available = available || proxy->XgetProxyOnlineStatus();
        else if (! alwaysOnline && ! holdsValue)
            available = false;
    }

    // onlineAvailable records the real state; onlineDisable only masks what the listeners are
    // told, so lifting it needs no new check of the proxies.
    onlineAvailable = available;
    XnotifyOnlineStatus (available && ! onlineDisable);
    return true;
}

void XControlBaseComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (dataValueMode == QUELTO_CONTROL_OFFLINE)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent::changeListenerCallback: Received DSP proxy update while NOT in online mode!");
        return;
    }

    auto* sender = dynamic_cast<XDSPProxy*> (source);

    if (sender == nullptr || proxies.isEmpty())
        return;

    auto holdsValue = [] (XDSPProxy* p) { return p->XgetProxyOnlineStatus() && p->XisValueValid(); };
    XDSPProxy* taken = sender;
    bool available = false;

    if (toAllDevices)
    {
        // Any online unit may supply the value, whoever sent the change. The first online proxy in
        // the list wins, and the last one serves when none is online.
        taken = proxies.getLast();

        for (auto* proxy : proxies)
        {
            if (proxy->XgetProxyOnlineStatus())
            {
                available = true;
                taken = proxy;
                break;
            }
        }
    }
    else if (alwaysOnline)
    {
        available = true;
    }
    else
    {
        // A single sender without a valid value is enough to make the control unavailable,
        // whatever the others hold.
        available = holdsValue (sender);

        // Regaining availability with several proxies needs every one of them.
        if (available && ! onlineAvailable && proxies.size() >= 2)
        {
            for (auto* proxy : proxies)
            {
                // taken moves along with the check, so the value read below comes from the last
                // proxy looked at: the failing one, or the last in the list when all pass. A
                // control that was already available reads from the sender.
                taken = proxy;

                if (! holdsValue (proxy))
                {
                    available = false;
                    break;
                }
            }
        }
    }

    // Listeners hear only of a change in availability, while the value below is passed on for each
    // report.
    if (available != onlineAvailable)
    {
        onlineAvailable = available;
        XnotifyOnlineStatus (available && ! onlineDisable);
    }

    // A barrier against a pool thread still storing the value it reports.
    {
        // Taken and released at once: it waits for a holder of the lock to finish, and the value
        // is then read outside it.
        const juce::ScopedLock barrier (taken->proxyLock);
    }

    auto value = taken->XgetCachedValue();
    xupdateObjectDSPValue (value);
}

void XControlBaseComponent::XsynchronizeWithProxyDSPValue()
{
    // Runs the change path by hand with the first proxy as sender, so availability and value are
    // both brought up to date from what is cached, without asking the network.
    if (! proxies.isEmpty())
        changeListenerCallback (proxies.getFirst());
}

void XControlBaseComponent::XsynchronizeWithRemoteDSPValue()
{
    auto* proxy = proxies.getFirst();
    auto* first = parameters.getFirst();

    if (proxy == nullptr || first == nullptr)
        return;

    // Whether the value may be requested depends on the binding: a third-party one must have
    // reading enabled, a generic or Lua driver one needs a non-zero READ_MSG_ID, and the rest need
    // an online proxy. Only the first proxy is asked.
    bool read = false;

    if (bindingType == QUELTO_CONTROL_3RD_PARTY)
        read = dynamic_cast<XDSP3rdPartyParameterID*> (first) != nullptr && static_cast<XDSP3rdPartyParameterID*> (first)->XgetReadEnable();
    else if (bindingType == QUELTO_CONTROL_GENERIC || bindingType == QUELTO_CONTROL_LUA_DRIVER)
        read = dynamic_cast<XDSPGenericParameterID*> (first) != nullptr && static_cast<XDSPGenericParameterID*> (first)->READ_MSG_ID != 0;
    else
        read = proxy->XgetProxyOnlineStatus();

    if (read)
        proxy->XreadProxyDSPValueFromNetwork();
}

//==============================================================================
// Rebinding to units.

void XControlBaseComponent::XupdateDSPParameterPhysicalDeviceID (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                                                 juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                                                 juce::HashMap<short, QueltoDSPType>& dspTypes)
{
    if (toAllDevices)
    {
        allDeviceIDs.clearQuick();
        allDSPTypes.clearQuick();

        for (juce::HashMap<short, long long>::Iterator it (dspDeviceIDs); it.next();)
        {
            allDeviceIDs.add ((juce::int64) it.getValue());
            // Filled in step with allDeviceIDs, so the same index means the same unit in both
            // lists; a unit without a known type gets 0.
            allDSPTypes.add (dspTypes.contains (it.getKey()) ? (juce::int32) dspTypes[it.getKey()] : 0);
        }

        if (! allDeviceIDs.isEmpty())
        {
            for (auto* parameter : parameters)
            {
                parameter->XsetDevicePhysicalID ((juce::uint64) allDeviceIDs.getFirst());
                const auto projectID = (short) parameter->XgetDeviceProjectPermID();

                if (auto* generic = dynamic_cast<XDSPGenericParameterID*> (parameter); generic != nullptr && projectID != 0)
                    generic->XcopyFromDeviceIDObject (genericParameters[projectID]);
            }
        }

        if (auto* first = dynamic_cast<XDSPQueltoParameterID*> (parameters.getFirst()))
            xexpandToAllDeviceDSPParameterList (first);

        return;
    }

    for (auto* parameter : parameters)
    {
        auto projectID = parameter->XgetDeviceProjectPermID();

        if (projectID == 0)
            continue;

        // A binding to what the project no longer holds reaches no unit, and a generic one
        // keeps no address from its last compile (a save writes it as it was read).
        if (! XbindingStands (*parameter))
        {
            // When cached units are to be kept, the parameter stays exactly as it was, address
            // included.
            if (auto* project = xgetProject(); project != nullptr && project->XgetReferences().XkeepsCachedUnits())
                continue;

            parameter->XsetDevicePhysicalID (0);

            if (auto* generic = dynamic_cast<XDSPGenericParameterID*> (parameter))
                generic->deviceAttributes.XclearData();

            continue;
        }

        // Two stand-ins name the project's scheduler and controller units.
        if (projectID == 65535 || projectID == 65534)
        {
            const auto option = projectID == 65535 ? &XVarnelDSPDevice::scheduleOption : &XVarnelDSPDevice::controllerOption;
            projectID = 0;

            if (auto* project = xgetProject())
            {
                for (auto* child : project->children)
                {
                    if (auto* device = dynamic_cast<XVarnelDSPDevice*> (child); device != nullptr && device->*option)
                    {
                        projectID = device->componentID;
                        break;
                    }
                }
            }
        }

        // The maps are keyed by short, so IDs above 32767 turn negative: 40000 becomes -25536. The
        // maps must be filled with the same cast for the lookup to match.
        const auto key = (short) projectID;
        parameter->XsetDevicePhysicalID (deviceIDs.contains (key) ? (juce::uint64) deviceIDs[key] : 0);

        if (auto* generic = dynamic_cast<XDSPGenericParameterID*> (parameter))
            generic->XcopyFromDeviceIDObject (genericParameters[key]);
    }
}

void XControlBaseComponent::XupdateQueltoDSPParameterDSPDeviceType (QueltoDSPType type)
{
    if (bindingType != QUELTO_CONTROL_DSP && bindingType != QUELTO_CONTROL_BRIMCASTEL)
        return;

    for (auto* each : parameters)
    {
        if (auto* parameter = dynamic_cast<XDSPQueltoParameterID*> (each))
        {
            if (parameter->XgetDSPType() != (int) type)
                parameter->XsetDSPType ((int) type);

            // Done even when the type is unchanged, so that an ID set earlier without a new key,
            // such as the physical one, is picked up too.
            parameter->XregenerateProxyKey();
        }
    }
}

void XControlBaseComponent::XsetDSPParameterDeviceProjectID (juce::uint16 deviceProjectID)
{
    // Changes the project-side ID only. The physical unit follows in
    // XupdateDSPParameterPhysicalDeviceID, which looks it up by this ID.
    for (auto* parameter : parameters)
        parameter->XsetDeviceProjectPermID (deviceProjectID);
}

void XControlBaseComponent::XsetDSPParameterModuleID (juce::uint16 moduleID)
{
    for (auto* parameter : parameters)
    {
        parameter->XsetModulePermID (moduleID);
        parameter->XregenerateProxyKey();
    }
}

void XControlBaseComponent::XsetDSPParameterChannelID (juce::uint8 channel)
{
    // -1 lies outside the range of a juce::uint8 and means that this ID is left as it is.
    XsetDSPParameterChannelAndAuxID (channel, -1);
}

void XControlBaseComponent::XsetDSPParameterAuxID (juce::uint8 aux)
{
    XsetDSPParameterChannelAndAuxID (-1, aux);
}

void XControlBaseComponent::XsetDSPParameterChannelAndAuxID (int channel, int aux)
{
    if (channel < 0 && aux < 0)
        return;

    // One channel or aux ID cannot describe several parameters, so such a control is left
    // untouched and the attempt is logged.
    if (parameters.size() > 1)
    {
        if (channel >= 0)
            XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent::XsetDSPParameterChannelID: Cannot setup Channel ID for multiple DSP paremeter");

        if (aux >= 0)
            XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent::XsetDSPParameterAuxID: Cannot setup Aux ID for multiple DSP paremeter");

        return;
    }

    if (auto* parameter = parameters.getFirst())
    {
        if (channel >= 0)
            parameter->XsetDSPChannelID ((juce::uint8) channel);

        if (aux >= 0)
            parameter->XsetDSPAuxID ((juce::uint8) aux);

        parameter->XregenerateProxyKey();
    }
}

void XControlBaseComponent::XrebuildParameterKeys()
{
    // Needed after the parameters' IDs change, because XcurrentValueUpdatedHandler filters by this
    // set. Each parameter's own key is regenerated along the way.
    parameterKeys.clear();

    for (auto* parameter : parameters)
        parameterKeys.insert (parameter->XregenerateParamKey());
}

void XControlBaseComponent::xexpandToAllDeviceDSPParameterList (XDSPQueltoParameterID* templateParameter)
{
    if (templateParameter == nullptr || ! toAllDevices || allDeviceIDs.isEmpty())
        return;

    // The template is usually the control's own first parameter, which xdeleteParameters destroys
    // below, so its contents are copied first.
    XDSPQueltoParameterID pattern;
    pattern.XcopyFromIDObject (templateParameter);

    // Proxies and module are let go while the old parameters still exist, and the remembered
    // module is forgotten because the new parameters name other units.
    xdetachAllDSPProxy();
    xdetachOfflineDSPModule();
    rememberedModule = nullptr;
    xdeleteParameters();
    parameterKeys.clear();

    // Builds one parameter per unit. From a pattern named CPU____0, a VARNEL unit and a PELORAND
    // unit give two parameters, the first renamed to VRNCPU_0 and the second keeping its name.
    for (int i = 0; i < allDeviceIDs.size(); ++i)
    {
        auto* parameter = new XDSPQueltoParameterID();
        parameter->XcopyFromIDObject (&pattern);
        parameter->XsetDevicePhysicalID ((juce::uint64) allDeviceIDs[i]);
        const int type = i < allDSPTypes.size() ? allDSPTypes[i] : 0;

        if (parameter->XgetDSPType() != type)
            parameter->XsetDSPType (type);

        parameter->XregenerateProxyKey();

        // The preset module of a unit is named after its family.
        if ((type == QUELTO_DSP_VARNEL || type == QUELTO_DSP_BRIMCASTEL) && parameter->XgetModuleDefinitionName() == "CPU____0")
            parameter->XsetModuleDefinitionName (juce::String ("VRNCPU_0"));
        else if (type == QUELTO_DSP_PELORAND && parameter->XgetModuleDefinitionName() == "VRNCPU_0")
            parameter->XsetModuleDefinitionName (juce::String ("CPU____0"));

        // Repeated because the module name may just have changed after the first regeneration.
        parameter->XregenerateProxyKey();
        parameters.add (parameter);
        parameterKeys.insert (parameter->XregenerateParamKey());
    }
}

void XControlBaseComponent::XsubscribeVarnelDSPValueUpdate (bool subscribe)
{
    // The subscribed flag keeps additions and removals paired, so repeated calls do nothing.
    // Unsubscribing has to happen while the control is still online and holds the same proxies,
    // since the loop walks the current list.
    if (! periodicBroadcast || subscribe == subscribed || dataValueMode != QUELTO_CONTROL_ONLINE)
        return;

    // Only the Varnel proxies of periodic modules are pushed by their units.
    for (auto* proxy : proxies)
    {
        auto* own = dynamic_cast<XDSPQueltoProxy*> (proxy);

        if (own == nullptr || ! XDSPQueltoProxy::XisPeriodicVarnel (own->XgetParameterID()))
            continue;

        if (subscribe)
            own->XaddValueSubscriber();
        else
            own->XremoveValueSubscriber();
    }

    subscribed = subscribe;
}
