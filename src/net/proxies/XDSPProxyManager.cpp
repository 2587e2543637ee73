#include "net/proxies/XDSPProxyManager.h"

#include "definitions/XDSPModuleDefinition.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "ids/XDSPBrimcastelParameterID.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/XGenericParameterID.h"
#include "net/protocols/XPelorandService.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "net/proxies/XDSPBrimcastelProxies.h"
#include "net/proxies/XDSPGenericProxy.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"


namespace
{
    /** h = h * 101 + code point over the text: the key of text-addressed proxies and names. */
    juce::int64 nameHash (const juce::String& text)
    {
        return text.hashCode64();
    }

    template <typename Manager>
    bool onlineIn (Manager* manager, juce::uint64 deviceID, bool& known)
    {
        if (manager == nullptr)
            return false;

        auto proxy = manager->XfindDeviceProxy (deviceID);
        known = (bool) proxy;
        return proxy && proxy->XgetProxyOnlineStatus();
    }
}

XDSPProxyManager::XDSPProxyManager()
{
    periodicReadCountdown = xreadPeriod();
}

XDSPProxyManager::~XDSPProxyManager()
{
    std::map<juce::uint64, Unit> held;

    {
        const juce::ScopedLock sl (managerLock);
        held.swap (units);
    }

    for (auto& unit : held)
        for (auto& entry : unit.second.proxies)
            delete entry.second;
}

//==============================================================================
XDSPProxyManager::ProxyKey XDSPProxyManager::xkeyOf (XDSPParameterID* parameter)
{
    ProxyKey key { parameter->XgenerateProxyKey(), {}, 0 };

    if (auto* thirdParty = dynamic_cast<XDSP3rdPartyParameterID*> (parameter))
    {
        key.address = thirdParty->IP;
        key.port = (int) thirdParty->PORT;
    }

    return key;
}

XDSPProxy* XDSPProxyManager::xfindLocked (juce::uint64 deviceID, const ProxyKey& key) const
{
    const auto unit = units.find (deviceID);

    if (unit == units.end())
        return nullptr;

    if (const auto found = unit->second.proxies.find (key); found != unit->second.proxies.end())
        return found->second;

    if (key.address.isEmpty() && key.port == 0)
        if (const auto named = unit->second.namedProxies.find (key.key); named != unit->second.namedProxies.end())
            return named->second;

    return nullptr;
}

XDSPProxy* XDSPProxyManager::XgetDSPProxyObject (juce::uint64 deviceID, XDSPParameterID* parameter)
{
    if (parameter == nullptr)
        return nullptr;

    const auto key = xkeyOf (parameter);

    {
        const juce::ScopedLock sl (managerLock);
        xunitEntry (deviceID, parameter);

        if (auto* proxy = xfindLocked (deviceID, key))
        {
            proxy->XretainProxy();
            return proxy;
        }
    }

    // Built outside the lock: creation looks the unit up in the device proxy managers.
    auto created = xcreateProxy (deviceID, parameter);

    if (created == nullptr)
        return nullptr;

    const juce::ScopedLock sl (managerLock);
    auto& unit = xunitEntry (deviceID, parameter);

    // Another caller may have made the same proxy meanwhile: one proxy per key.
    if (auto* existing = xfindLocked (deviceID, key))
    {
        existing->XretainProxy();
        return existing;
    }

    auto* proxy = created.release();
    unit.proxies[key] = proxy;

    if (XDSPQueltoProxy::XisPeriodicVarnel (parameter))
        if (auto* own = dynamic_cast<XDSPQueltoProxy*> (proxy))
            own->XaddProxyListener (this);

    if (auto* local = dynamic_cast<XDSPBrimcastelLocalParameterID*> (parameter))
        if (local->localText1.isNotEmpty() && local->XgetControlString().isNotEmpty())
            unit.namedProxies[nameHash (local->localText1)] = proxy;

    proxy->XretainProxy();
    return proxy;
}

XDSPProxyManager::Unit& XDSPProxyManager::xunitEntry (juce::uint64 deviceID, XDSPParameterID* parameter)
{
    const auto [entry, made] = units.try_emplace (deviceID);

    // The Pelorand service passes on only the value broadcasts of units the program watches.
    if (auto* own = dynamic_cast<XDSPQueltoParameterID*> (parameter); made && own != nullptr && own->XgetDSPType() == QUELTO_DSP_PELORAND)
        xsetBroadcastInterest (deviceID, true);

    return entry->second;
}

void XDSPProxyManager::xsetBroadcastInterest (juce::uint64 deviceID, bool interested)
{
    if (auto* service = XPelorandService::XgetInstance())
    {
        if (interested)
            service->XaddInterestedDSPBroadcastDeviceID ((juce::int64) deviceID);
        else
            service->XremoveInterestedDSPBroadcastDeviceID ((juce::int64) deviceID);
    }
}

std::unique_ptr<XDSPProxy> XDSPProxyManager::xcreateProxy (juce::uint64 deviceID, XDSPParameterID* parameter)
{
    std::unique_ptr<XDSPProxy> proxy;
    QueltoObjectID objectID = C_noObjectID;
    bool online = false;

    if (dynamic_cast<XDSPQueltoParameterID*> (parameter) != nullptr)
    {
        proxy = std::make_unique<XDSPQueltoProxy>();
        objectID = 310001;
        bool known = false;
        online = onlineIn (XPelorandDeviceProxyManager::C_Singleton.load(), deviceID, known);

        if (! known)
            online = onlineIn (XVarnelDeviceProxyManager::C_Singleton.load(), deviceID, known);
    }
    else if (dynamic_cast<XDSPBrimcastelLocalParameterID*> (parameter) != nullptr)
    {
        proxy = std::make_unique<XDSPBrimcastelLocalProxy>();
        objectID = 310005;
        online = deviceID == 0;
    }
    else if (dynamic_cast<XDSPBrimcastelParameterID*> (parameter) != nullptr)
    {
        // A Brimcastel parameter starts as its unit stands.
        proxy = std::make_unique<XDSPBrimcastelProxy>();
        objectID = 310004;
        bool known = false;
        online = onlineIn (XBrimcastelDeviceProxyManager::C_Singleton.load(), deviceID, known);
    }
    else if (dynamic_cast<XDSP3rdPartyParameterID*> (parameter) != nullptr || dynamic_cast<XDSPGenericParameterID*> (parameter) != nullptr)
    {
        const QueltoObjectID id = dynamic_cast<XDSP3rdPartyParameterID*> (parameter) != nullptr ? 310002 : 310003;
        std::unique_ptr<XBaseObject> object (XBaseObject::XcreateObject (id, nullptr, nullptr));

        if (auto* made = dynamic_cast<XDSPProxy*> (object.get()))
        {
            object.release();
            proxy.reset (made);
        }

        if (proxy == nullptr)
            return nullptr;

        proxy->XinitializeDSPProxyObject (parameter);
        proxy->XsetProxyOnlineStatus (true);
        return proxy;
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPProxyManager->XgetDSPProxyObject: Unexpected parameter ID type");
        return nullptr;
    }

    proxy->objectID = objectID;
    proxy->parent = nullptr;
    proxy->XobjectInitialize();
    proxy->viewObjectID = C_noObjectID;
    proxy->XsetProxyOnlineStatus (online);
    proxy->XinitializeDSPProxyObject (parameter);
    return proxy;
}

XDSPProxyHold XDSPProxyManager::XfindDSPProxy (juce::uint64 deviceID, XDSPParameterID* parameter)
{
    if (parameter == nullptr)
        return {};

    const juce::ScopedLock sl (managerLock);
    return XDSPProxyHold (xfindLocked (deviceID, xkeyOf (parameter)));
}

bool XDSPProxyManager::XhasDSPProxy (juce::uint64 deviceID, XDSPParameterID* parameter)
{
    return (bool) XfindDSPProxy (deviceID, parameter);
}

int XDSPProxyManager::XgetProxyCount (juce::uint64 deviceID) const
{
    const juce::ScopedLock sl (managerLock);
    const auto unit = units.find (deviceID);
    return unit != units.end() ? (int) unit->second.proxies.size() : 0;
}

bool XDSPProxyManager::XhasDeviceEntry (juce::uint64 deviceID) const
{
    const juce::ScopedLock sl (managerLock);
    return units.count (deviceID) != 0;
}

juce::StringArray XDSPProxyManager::XgetSubscriptionList (juce::uint64 deviceID) const
{
    juce::StringArray list;
    const juce::ScopedLock sl (managerLock);

    if (const auto unit = units.find (deviceID); unit != units.end())
        for (auto* target : unit->second.subscriptions)
            list.add (*target);

    return list;
}

//==============================================================================
void XDSPProxyManager::xdeliverValue (XDSPProxy& proxy, const juce::String& text, bool pushed)
{
    juce::var value;

    if (auto* own = dynamic_cast<XDSPQueltoProxy*> (&proxy))
        XUtility::XconvertStringToVarDataValue (value, (QueltoValueDataType) own->XgetValueDataType(), text);
    else
        value = text.getIntValue();

    xdeliverValue (proxy, value, pushed);
}

void XDSPProxyManager::xdeliverValue (XDSPProxy& proxy, juce::var value, bool pushed)
{
    if (pushed)
        proxy.XmarkPushedValue();

    proxy.XupdateUIObject (value);
    proxy.XsetProxyOnlineStatus (true);
    proxy.XsetValueValid();
}

void XDSPProxyManager::XupdateDSPProxyValueFromNetwork (juce::uint64 deviceID, const juce::String& target, const juce::String& value)
{
    XDSPProxyHold proxy;

    {
        const juce::ScopedLock sl (managerLock);
        proxy = XDSPProxyHold (xfindLocked (deviceID, { nameHash (target), {}, 0 }));
    }

    if (proxy)
        xdeliverValue (*proxy, value, true);
}

void XDSPProxyManager::XupdateDSPProxyValueFromNetwork (XDSPParameterID* parameter, const juce::String& value, juce::uint64 readMark)
{
    if (parameter == nullptr)
        return;

    if (auto proxy = XgetDSPProxy (parameter->XgetDevicePhysicalID(), parameter); proxy && ! proxy->XtookPushedValueSince (readMark))
        xdeliverValue (*proxy, value, false);
}

juce::Array<XDSPProxyHold> XDSPProxyManager::XgetAllDSPProxyParametersForDevice (juce::uint64 deviceID)
{
    juce::Array<XDSPProxyHold> found;
    const juce::ScopedLock sl (managerLock);

    if (const auto unit = units.find (deviceID); unit != units.end())
        for (auto& entry : unit->second.proxies)
            if (entry.second->XgetUseCount() > 0 && entry.second->XgetParameterID() != nullptr
                && entry.second->XgetParameterID()->XneedPeriodicQueryFromNetwork())
                found.add (XDSPProxyHold (entry.second));

    return found;
}

void XDSPProxyManager::XupdateDSPProxyOnlineStatus (juce::uint64 deviceID, bool online)
{
    const juce::ScopedLock sl (managerLock);

    if (const auto unit = units.find (deviceID); unit != units.end())
        for (auto& entry : unit->second.proxies)
            entry.second->XsetProxyOnlineStatus (online);
}

void XDSPProxyManager::XclearAllProxyObjectDeviceIDCache (juce::uint64 deviceID)
{
    const juce::ScopedLock sl (managerLock);

    if (const auto unit = units.find (deviceID); unit != units.end())
        for (auto& entry : unit->second.proxies)
            entry.second->XclearDeviceIDCache();
}

void XDSPProxyManager::XconstructParamDataTypeCache()
{
    std::map<juce::int64, juce::int32> cache;

    for (auto id : XDefinitionLibraryManager::XgetDefinitionIDList (QUELTO_DEF_LIBRARY_CTL))
    {
        auto* block = dynamic_cast<XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition (id));

        if (block == nullptr)
            continue;

        for (auto parameterID : block->parameterOrder)
        {
            auto* parameter = dynamic_cast<XCTLParameterDefinition*> (block->XgetParameterDefinition (parameterID));

            if (parameter == nullptr)
                continue;

            const auto key = nameHash (block->name + juce::String ((int) (juce::uint8) parameterID));

            if (! cache.emplace (key, parameter->valueType).second)
                XLogger::Xlog (XLOG_ERROR, "XDSPProxyManager->XconstructParamDataTypeCache: duplicate parameter ID " + block->name
                                               + " : " + juce::String ((int) (juce::uint8) parameterID));
        }
    }

    const juce::ScopedLock sl (managerLock);
    paramDataTypeCache.swap (cache);
}

juce::int32 XDSPProxyManager::XgetParamDataType (const juce::String& definitionName, juce::uint8 parameterID) const
{
    const juce::ScopedLock sl (managerLock);
    const auto found = paramDataTypeCache.find (nameHash (definitionName + juce::String ((int) parameterID)));
    return found != paramDataTypeCache.end() ? found->second : 0;
}

void XDSPProxyManager::XsetPeriodicReadEnabled (bool enabled)
{
    const juce::ScopedLock sl (managerLock);
    periodicReadEnabled = enabled;
    periodicReadCountdown = xreadPeriod();
}

int XDSPProxyManager::xreadPeriod() const
{
    const int seconds = XSystemSetting::C_Singleton.dsp3rdPartyPeriodicRead;
    return seconds > 0 ? seconds * 1000 : 5000;
}

//==============================================================================
void XDSPProxyManager::XDSPVarnelDataUpdated (juce::int64 deviceID, juce::int64 targetKey, const juce::String& value)
{
    XDSPProxyHold proxy;

    {
        const juce::ScopedLock sl (managerLock);
        proxy = XDSPProxyHold (xfindLocked ((juce::uint64) deviceID, { targetKey, {}, 0 }));
    }

    if (proxy)
        xdeliverValue (*proxy, value, true);
}

void XDSPProxyManager::XObtainStartupSubscriptionList (juce::int64 deviceID, juce::Array<juce::String*>& targets)
{
    const juce::ScopedLock sl (managerLock);

    if (const auto unit = units.find ((juce::uint64) deviceID); unit != units.end())
    {
        targets.clearQuick();

        for (auto* target : unit->second.subscriptions)
            targets.add (const_cast<juce::String*> (target));
    }
}

void XDSPProxyManager::XDSPBrimcastelDataUpdated (juce::int64 deviceID, juce::String& target, juce::String& value)
{
    XupdateDSPProxyValueFromNetwork ((juce::uint64) deviceID, target, value);
}

void XDSPProxyManager::XDSPPelorandDataUpdated (juce::uint64 deviceID, XDSPQueltoParameterID* parameter, juce::int32 value)
{
    xdeliverPelorandValue (deviceID, parameter, value, true);
}

void XDSPProxyManager::XDSPPelorandValueRead (juce::uint64 deviceID, XDSPQueltoParameterID* parameter, juce::int32 value)
{
    xdeliverPelorandValue (deviceID, parameter, value, false);
}

void XDSPProxyManager::xdeliverPelorandValue (juce::uint64 deviceID, XDSPQueltoParameterID* parameter, juce::int32 value, bool pushed)
{
    if (parameter == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPProxyManager->XDSPPelorandDataUpdated: Parameter ID not valid");
        return;
    }

    XDSPProxyHold proxy;

    {
        const juce::ScopedLock sl (managerLock);
        proxy = XDSPProxyHold (xfindLocked (deviceID, xkeyOf (parameter)));
    }

    if (proxy)
        xdeliverValue (*proxy, juce::var (value), pushed);
}

void XDSPProxyManager::XDSPQueryInterestedInDevice (juce::uint64 deviceID, bool& interested)
{
    const juce::ScopedLock sl (managerLock);
    const auto unit = units.find (deviceID);
    interested = unit != units.end() && ! unit->second.proxies.empty();
}

void XDSPProxyManager::XDSP3rdPartyDataUpdated (XDSP3rdPartyParameterID* parameter, const juce::MemoryBlock&)
{
    if (parameter == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPProxyManager->XDSP3rdPartyDataUpdated: 3rd Parameter Parameter ID not valid");
        return;
    }

    XDSPProxyHold proxy;

    {
        const juce::ScopedLock sl (managerLock);
        proxy = XDSPProxyHold (xfindLocked (parameter->XgetDevicePhysicalID(), xkeyOf (parameter)));
    }

    // The value itself reaches the proxy through its own read.
    if (proxy)
        proxy->XsetValueValid();
}

void XDSPProxyManager::XDSPGenericDataUpdated (XDSPGenericParameterID* parameter, juce::var& value, bool create)
{
    if (parameter == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPProxyManager->XDSPGenericDataUpdated: Generic Parameter Parameter ID not valid");
        return;
    }

    XDSPProxy* proxy = nullptr;
    XLuaDeviceDriverDataUpdated (parameter, value, create, proxy);
    XDSPProxyHold::XadoptUse (proxy);
}

void XDSPProxyManager::XLuaDeviceDriverDataUpdated (XDSPGenericParameterID* parameter, juce::var& value, bool create, XDSPProxy*& proxy)
{
    proxy = nullptr;

    if (parameter == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPProxyManager->XLuaDeviceDriverDataUpdated: Generic Parameter Parameter ID not valid");
        return;
    }

    const auto key = xkeyOf (parameter);
    const auto deviceID = parameter->XgetDevicePhysicalID();
    XDSPProxyHold found;

    {
        const juce::ScopedLock sl (managerLock);
        found = XDSPProxyHold (xfindLocked (deviceID, key));
    }

    if (! found)
    {
        if (! create)
            return;

        auto made = std::make_unique<XDSPGenericProxy>();
        made->objectID = 310003;
        made->XobjectInitialize();
        made->viewObjectID = C_noObjectID;
        made->XsetProxyOnlineStatus (true);
        made->XinitializeDSPProxyObject (parameter);

        const juce::ScopedLock sl (managerLock);

        if (auto* existing = xfindLocked (deviceID, key))
        {
            found = XDSPProxyHold (existing);
        }
        else
        {
            auto* raw = made.release();
            units[deviceID].proxies[key] = raw;
            found = XDSPProxyHold (raw);
        }
    }

    found->XupdateUIObject (value);
    found->XsetValueValid();
    proxy = found.XreleaseUse();
}

void XDSPProxyManager::XLuaDeviceDriverDataGetState (XDSPGenericParameterID* parameter, juce::var& value)
{
    if (parameter == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPProxyManager->XLuaDeviceDriverDataGetState: Generic Parameter Parameter ID not valid");
        return;
    }

    XDSPProxyHold proxy;

    {
        const juce::ScopedLock sl (managerLock);
        proxy = XDSPProxyHold (xfindLocked (parameter->XgetDevicePhysicalID(), xkeyOf (parameter)));
    }

    value = proxy && proxy->XisValueValid() ? proxy->XgetCachedValue() : juce::var (juce::String());
}

void XDSPProxyManager::XDSPSubscriptionStateChangedHandler (juce::uint64 deviceID, const juce::String* target, bool subscribed)
{
    const juce::ScopedLock sl (managerLock);
    const auto unit = units.find (deviceID);

    if (unit == units.end())
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPProxyManager::XDSPSubscriptionStateChangedHandler: Cannot locate device subscription list");
        return;
    }

    auto& list = unit->second.subscriptions;

    if (subscribed)
        list.addIfNotAlreadyThere (target);
    else if (! list.contains (target))
        XLogger::Xlog (XLOG_ERROR, "XDSPProxyManager::XDSPSubscriptionStateChangedHandler: Cannot locate target to unsubscribe");
    else
        list.removeAllInstancesOf (target);
}

//==============================================================================
void XDSPProxyManager::XtimerCallback()
{
    if (XDSPProxy::C_needDSPProxyCleanup.load())
        xcleanUp();

    if (periodicReadEnabled && XSystemSetting::C_Singleton.dsp3rdPartyPeriodicRead > 0)
        xperiodicReads();

    if (XDSPProxy::C_writesGivenUp.exchange (false))
        xreadGivenUpWrites();
}

void XDSPProxyManager::xreadGivenUpWrites()
{
    // A unit away after a write given up is asked again every tick until it answers: the
    // control counts as unconfirmed until then.
    juce::Array<XDSPProxyHold> waiting;

    {
        const juce::ScopedLock sl (managerLock);

        for (auto& unit : units)
            for (auto& entry : unit.second.proxies)
                if (entry.second->XgetUseCount() > 0 && entry.second->XawaitsReadAfterGivenUp())
                    waiting.add (XDSPProxyHold (entry.second));
    }

    for (auto& proxy : waiting)
        proxy->XreadAgainAfterGivenUp();

    if (! waiting.isEmpty())
        XDSPProxy::C_writesGivenUp = true;
}

void XDSPProxyManager::xcleanUp()
{
    juce::Array<XDSPProxy*> collected;

    // Per unit, the pushed targets of its collected Varnel proxies and one of them to find the unit.
    struct Unsubscription
    {
        XDSPQueltoProxy* proxy;
        juce::StringArray targets;
    };

    std::vector<Unsubscription> unsubscriptions;

    {
        const juce::ScopedLock sl (managerLock);
        XDSPProxy::C_needDSPProxyCleanup = false;

        for (auto unit = units.begin(); unit != units.end();)
        {
            auto& entry = unit->second;
            Unsubscription unsubscription { nullptr, {} };

            for (auto it = entry.proxies.begin(); it != entry.proxies.end();)
            {
                auto* proxy = it->second;

                // Users raise the count under this lock, so a proxy seen unused here stays so.
                if (proxy->XgetUseCount() > 0)
                {
                    ++it;
                    continue;
                }

                for (auto named = entry.namedProxies.begin(); named != entry.namedProxies.end();)
                    named = named->second == proxy ? entry.namedProxies.erase (named) : std::next (named);

                if (auto* own = dynamic_cast<XDSPQueltoProxy*> (proxy))
                {
                    auto* parameter = own->XgetQueltoParameterID();
                    own->XremoveProxyListener (this);

                    if (parameter != nullptr)
                        entry.subscriptions.removeAllInstancesOf (&parameter->XgetControlString());

                    if (XDSPQueltoProxy::XisPeriodicVarnel (parameter))
                    {
                        unsubscription.proxy = own;
                        unsubscription.targets.add (parameter->XgetControlString());
                    }
                }

                collected.add (proxy);
                it = entry.proxies.erase (it);
            }

            if (unsubscription.proxy != nullptr)
                unsubscriptions.push_back (std::move (unsubscription));

            const bool empty = entry.proxies.empty();
            xsetBroadcastInterest (unit->first, ! empty);
            unit = empty ? units.erase (unit) : std::next (unit);
        }
    }

    // The unit's record is looked up outside the lock; the collected proxies still live.
    if (auto* varnel = XVarnelService::XgetInstance())
        for (auto& unsubscription : unsubscriptions)
            if (auto record = unsubscription.proxy->XgetDeviceIDCache())
                varnel->XsendDSPUnsubscriptionMessage (record.get(), unsubscription.targets);

    // The tick runs on the message thread, where proxies are deleted.
    for (auto* proxy : collected)
        delete proxy;
}

void XDSPProxyManager::xperiodicReads()
{
    const int before = periodicReadCountdown;
    periodicReadCountdown -= 1000;

    if (before > 1000)
        return;

    juce::Array<XDSPProxyHold> due;

    {
        const juce::ScopedLock sl (managerLock);

        for (auto& unit : units)
            if (((unit.first >> 48) & 0xFF) != 0)
                for (auto& entry : unit.second.proxies)
                    due.add (XDSPProxyHold (entry.second));
    }

    for (auto& proxy : due)
        proxy->XreadProxyDSPValueFromNetwork();

    periodicReadCountdown = xreadPeriod();
}
