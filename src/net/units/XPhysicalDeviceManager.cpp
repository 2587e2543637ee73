#include "net/units/XPhysicalDeviceManager.h"

#include "definitions/XUnitModelNames.h"
#include "ids/XBrimcastelDeviceID.h"
#include "ids/XDanteDeviceID.h"
#include "ids/XIP232DeviceID.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "net/proxies/XIP232DeviceProxy.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "services/XFileLock.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XThreeWayMerge.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

namespace QueltoPhysicalDeviceManager
{
    std::unique_ptr<XPhysicalDeviceManager>& instance()
    {
        static std::unique_ptr<XPhysicalDeviceManager> manager;
        return manager;
    }

    juce::CriticalSection& instanceLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    /** One row per proxy class that becomes a unit of the maker, a derived class before its
        base: the unit's object ID, whether the proxy must hold its definition, whether the unit
        looks for its Dante module, and the kind named when the definition is missing. */
    struct UnitKind
    {
        std::function<bool (XDeviceProxy&)> matches;
        QueltoObjectID objectID;
        bool needsDefinition;
        bool pairsDante;
        const char* kindName;
    };

    template <typename ProxyType>
    std::function<bool (XDeviceProxy&)> isA()
    {
        return [] (XDeviceProxy& p) { return dynamic_cast<ProxyType*> (&p) != nullptr; };
    }

    template <typename ProxyType>
    std::function<bool (XDeviceProxy&)> isExactly()
    {
        return [] (XDeviceProxy& p) { return typeid (p) == typeid (ProxyType); };
    }

    const std::vector<UnitKind>& unitKinds()
    {
        static const std::vector<UnitKind> kinds {
            { isA<XIP232DeviceProxy>(),         320010, false, false, "IP232" },
            { isA<XPelorandDSPDeviceProxy>(),   320002, true,  true,  "Pelorand DSP" },
            { isA<XPelorandMiniDeviceProxy>(),  320003, true,  false, "Pelorand Mini" },
            { isA<XPelorandTouchDeviceProxy>(), 320004, true,  false, "Pelorand Touch" },
            { isA<XPelorandPCDeviceProxy>(),    320005, true,  false, "Pelorand PC" },
            { isA<XPelorandSMDeviceProxy>(),    320006, true,  false, "Pelorand SM" },
            { isA<XVarnelQVTIODeviceProxy>(),   320013, true,  true,  "Varnel QVT_IO" },
            { isA<XVarnelDSPDeviceProxy>(),     320008, true,  true,  "Varnel DSP" },
            { isA<XVarnelControlDeviceProxy>(), 320009, true,  false, "Varnel Control" },
            { isA<XTavlinDeviceProxy>(),        320011, true,  false, "Tavlin" },
            { isA<XQVTDorveDeviceProxy>(),      320014, true,  false, "QVT Dorve" },
            { isA<XZorumDeviceProxy>(),         320012, true,  false, "Zorum" },
            { isA<XBrimcastelDSPDeviceProxy>(), 320015, true,  true,  "Brimcastel DSP" },
            // A plain Pelorand unit (no DSP): its proxy is of the family's base class itself.
            { isExactly<XPelorandDeviceProxy>(), 320001, true,  false, "Pelorand" },
        };

        return kinds;
    }

    /** Whether the proxy holds its unit's definition. A Brimcastel proxy keeps none of its own;
        its unit is taken as it comes. */
    bool holdsDefinition (XDeviceProxy& proxy)
    {
        if (auto* pelorand = dynamic_cast<XPelorandDeviceProxy*> (&proxy))
            return pelorand->XgetDeviceDefinitionCache() != nullptr;

        return true;
    }

    /** The Dante products of the maker whose MAC names their unit's first Dante interface. */
    bool isMakersDanteModule (const juce::String& productType)
    {
        static const juce::StringArray modules { "Varnel Module", "QVT2 Module", "Vyn Device", "Mirel Device",
                                                 "Linux Dante Embedded Platform" };
        return modules.contains (productType);
    }

    juce::uint64 keyOf (const juce::String& text)
    {
        return (juce::uint64) text.toUpperCase().hashCode64();
    }

    juce::String macText (const std::optional<XMacAddressBytes>& mac)
    {
        return mac.has_value() ? XUtility::XconvertMacAddressToString (mac->data()) : juce::String();
    }

    /** The MAC text of the unit's first Dante interface (records that carry one), upper case. */
    juce::String dante1MacText (XDeviceProxy& proxy)
    {
        if (auto* maker = dynamic_cast<XPelorandDeviceProxy*> (&proxy))
            return macText (maker->XgetDeviceDante1MacAddress()).toUpperCase();

        if (auto* brimcastel = dynamic_cast<XBrimcastelDeviceProxy*> (&proxy))
            return macText (brimcastel->XgetDeviceDante1MacAddress()).toUpperCase();

        return {};
    }

    /** The offline removal of a family manager with a registry: logged when the proxy is
        missing or online. */
    template <typename Manager>
    bool removeOfflineProxy (Manager& manager, const juce::String& managerName, juce::uint64 deviceID)
    {
        auto proxy = manager.XfindDeviceProxy (deviceID);

        if (! proxy)
        {
            XLogger::Xlog (XLOG_WARNING, managerName + "::XremoveOfflineProxy: Device Not found! Device ID:" + juce::String (deviceID));
            return false;
        }

        if (proxy->XgetProxyOnlineStatus())
        {
            XLogger::Xlog (XLOG_WARNING, managerName + "::XremoveOfflineProxy: Device is ONLINE! Device ID:" + juce::String (deviceID));
            return false;
        }

        proxy.reset();
        manager.xremoveDeviceProxy ((juce::int64) deviceID);
        return true;
    }
}

//==============================================================================
XPhysicalDeviceManager* XPhysicalDeviceManager::XgetInstance()
{
    const juce::ScopedLock sl (QueltoPhysicalDeviceManager::instanceLock());
    auto& manager = QueltoPhysicalDeviceManager::instance();

    if (manager == nullptr)
        manager.reset (new XPhysicalDeviceManager());

    return manager.get();
}

XPhysicalDeviceManager* XPhysicalDeviceManager::XgetInstanceIfExists()
{
    const juce::ScopedLock sl (QueltoPhysicalDeviceManager::instanceLock());
    return QueltoPhysicalDeviceManager::instance().get();
}

void XPhysicalDeviceManager::XdeleteInstance()
{
    std::unique_ptr<XPhysicalDeviceManager> gone;

    {
        const juce::ScopedLock sl (QueltoPhysicalDeviceManager::instanceLock());
        gone = std::move (QueltoPhysicalDeviceManager::instance());
    }
}

XPhysicalDeviceManager::XPhysicalDeviceManager()
{
    addActionListener (this);
}

XPhysicalDeviceManager::~XPhysicalDeviceManager()
{
    JUCE_ASSERT_MESSAGE_THREAD

    cancelPendingUpdate();
    removeActionListener (this);

    juce::Array<XPhysicalDevice*> owned;

    {
        const juce::ScopedLock lock (deviceLock);

        for (juce::HashMap<juce::uint64, XPhysicalDevice*>::Iterator it (devices); it.next();)
            owned.add (it.getValue());

        devices.clear();
        newDevices.clear();
    }

    for (auto* device : owned)
    {
        if (auto* proxy = device->XgetDeviceProxy())
            proxy->removeActionListener (this);

        delete device;
    }
}

//==============================================================================
void XPhysicalDeviceManager::xonMessageThread (XBaseProxy* proxy, std::function<void (XPhysicalDeviceManager&, XBaseProxy*)> f)
{
    auto run = [hold = XProxyHold<XBaseProxy> (proxy), f]
    {
        if (auto* manager = XgetInstanceIfExists())
            f (*manager, hold.get());
    };

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm != nullptr && mm->isThisTheMessageThread())
        run();
    else if (mm == nullptr || ! juce::MessageManager::callAsync (run))
        XLogger::Xlog (XLOG_ERROR, "XPhysicalDeviceManager: no message loop to carry a proxy report");
}

void XPhysicalDeviceManager::XproxyAddedHandler (XBaseProxy* proxy)
{
    xonMessageThread (proxy, [] (XPhysicalDeviceManager& m, XBaseProxy* p) { m.xaddProxy (p); });
}

void XPhysicalDeviceManager::XproxyRemovedHandler (XBaseProxy* proxy)
{
    xonMessageThread (proxy, [] (XPhysicalDeviceManager& m, XBaseProxy* p) { m.xremoveProxy (p); });
}

void XPhysicalDeviceManager::XproxyUpdatedHandler (XBaseProxy* proxy)
{
    xonMessageThread (proxy, [] (XPhysicalDeviceManager& m, XBaseProxy* p) { m.xupdateProxy (p); });
}

//==============================================================================
bool XPhysicalDeviceManager::xclassify (XDeviceProxy& proxy, QueltoObjectID& objectID, bool& pairs)
{
    for (auto& kind : QueltoPhysicalDeviceManager::unitKinds())
    {
        if (! kind.matches (proxy))
            continue;

        if (kind.needsDefinition && ! QueltoPhysicalDeviceManager::holdsDefinition (proxy))
        {
            XLogger::Xlog (XLOG_ERROR, juce::String ("XPhysicalDeviceManager::XproxyAddedHandler: ") + kind.kindName
                                           + " Device Definition is null. Abort Adding Device!");
            return false;
        }

        objectID = kind.objectID;
        pairs = kind.pairsDante;
        return true;
    }

    XLogger::Xlog (XLOG_ERROR, "XPhysicalDeviceManager::XproxyAddedHandler: Unexpected Proxy Type \"" + juce::String ((int) proxy.objectID)
                                   + "\". Abort Adding Device!");
    return false;
}

void XPhysicalDeviceManager::xaddProxy (XBaseProxy* baseProxy)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* proxy = dynamic_cast<XDeviceProxy*> (baseProxy);

    if (proxy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPhysicalDeviceManager::XproxyAddedHandler: Null Device Proxy object to add. Abort Adding Device!");
        return;
    }

    const auto deviceID = proxy->XgetDeviceIDNumber();
    QueltoObjectID objectID = 320007;
    bool pairs = false;

    if (auto* dante = dynamic_cast<XDanteDeviceProxy*> (proxy))
    {
        if (xpairDanteProxy (*dante))
        {
            xdeviceListChanged();
            return;
        }
    }
    else if (! xclassify (*proxy, objectID, pairs))
    {
        return;
    }

    std::unique_ptr<XPhysicalDevice> device (dynamic_cast<XPhysicalDevice*> (XBaseObject::XcreateObject (objectID, nullptr, proxy)));

    if (device == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPhysicalDeviceManager::XproxyAddedHandler: Cannot build the unit of object ID " + juce::String ((int) objectID));
        return;
    }

    device->XobjectInitialize();
    const bool paired = pairs && xsearchDanteComponentForQueltoDevice (proxy, device.get());
    auto* unit = device.get();

    proxy->addActionListener (this);

    if (! xstoreDevice (deviceID, device.release()))
    {
        // A second proxy under a known ID makes no unit: nothing here follows it, and it may
        // outlive the manager.
        if (auto* held = XgetDevice (deviceID); held == nullptr || held->XgetDeviceProxy() != proxy)
            proxy->removeActionListener (this);
    }
    else if (paired)
    {
        XcallListenersLastFirst (addedListeners, [unit] (XPhysicalDeviceListener& l) { l.XdeviceDanteAddedHandler (unit); });
    }

    xdeviceListChanged();
}

bool XPhysicalDeviceManager::xstoreDevice (juce::uint64 deviceID, XPhysicalDevice* device)
{
    {
        const juce::ScopedLock lock (deviceLock);

        if (! devices.contains (deviceID))
        {
            devices.set (deviceID, device);
            newDevices.add (device);
            sendActionMessage (XBaseProxy::C_actionText[C_proxyActionNewPhysicalDevices]);
            return true;
        }
    }

    XLogger::Xlog (XLOG_ERROR, "XPhysicalDeviceManager::XaddDevice: try to add in duplicate device");

    // The unit listens to the proxy it shares with the first one; the manager keeps listening
    // for the first.
    delete device;
    return false;
}

bool XPhysicalDeviceManager::xpairDanteProxy (XDanteDeviceProxy& dante)
{
    const auto record = dante.XgetDeviceIDSnapshot();
    auto* id = dynamic_cast<XDanteDeviceID*> (record.get());
    const auto name = record != nullptr ? record->deviceName.toUpperCase() : juce::String();
    const auto productType = id != nullptr ? id->danteProductType : juce::String();

    bool isModule = QueltoPhysicalDeviceManager::isMakersDanteModule (productType);
    juce::String key;
    XPhysicalDevice* owner = nullptr;

    if (isModule)
    {
        key = QueltoPhysicalDeviceManager::macText (dante.XgetDeviceMacAddress()).toUpperCase();
        owner = XgetDeviceWithDanteMac (key);
    }
    else if (XUtility::XisQueltoDanteName (name))
    {
        key = name;
        owner = XgetDeviceWithMacName (name);
    }
    else
    {
        return false;
    }

    if (owner != nullptr)
    {
        xattachDante (*owner, dante);
        return true;
    }

    const juce::ScopedLock lock (pendingLock);
    auto& pending = isModule ? pendingModules : pendingMacNamed;
    pending.try_emplace (QueltoPhysicalDeviceManager::keyOf (key), XProxyHold<XDanteDeviceProxy> (&dante));   // the first one stays
    return true;
}

void XPhysicalDeviceManager::xattachDante (XPhysicalDevice& owner, XDanteDeviceProxy& dante)
{
    owner.XsetDanteAuxDeviceProxy (&dante);
    dante.addActionListener (this);
    XcallListenersLastFirst (addedListeners, [&owner] (XPhysicalDeviceListener& l) { l.XdeviceDanteAddedHandler (&owner); });
}

bool XPhysicalDeviceManager::xsearchDanteComponentForQueltoDevice (XBaseProxy* baseProxy, XPhysicalDevice* device)
{
    auto* proxy = dynamic_cast<XDeviceProxy*> (baseProxy);

    if (device == nullptr || proxy == nullptr)
        return false;

    juce::uint64 key = 0;
    std::map<juce::uint64, XProxyHold<XDanteDeviceProxy>>* pending = nullptr;

    if (dynamic_cast<XVarnelDSPDeviceProxy*> (proxy) != nullptr || dynamic_cast<XBrimcastelDSPDeviceProxy*> (proxy) != nullptr)
    {
        key = QueltoPhysicalDeviceManager::keyOf (QueltoPhysicalDeviceManager::dante1MacText (*proxy));
        pending = &pendingModules;
    }
    else if (dynamic_cast<XPelorandDeviceProxy*> (proxy) != nullptr)
    {
        key = QueltoPhysicalDeviceManager::keyOf (QueltoPhysicalDeviceManager::macText (proxy->XgetDeviceMacAddress()));
        pending = &pendingMacNamed;
    }
    else
    {
        return false;
    }

    XProxyHold<XDanteDeviceProxy> dante;

    {
        const juce::ScopedLock lock (pendingLock);
        const auto found = pending->find (key);

        if (found == pending->end())
            return false;

        dante = std::move (found->second);
        pending->erase (found);
    }

    device->XsetDanteAuxDeviceProxy (dante.get());
    dante->addActionListener (this);
    return true;
}

//==============================================================================
void XPhysicalDeviceManager::xremoveProxy (XBaseProxy* baseProxy)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* proxy = dynamic_cast<XDeviceProxy*> (baseProxy))
    {
        if (auto* dante = dynamic_cast<XDanteDeviceProxy*> (proxy))
        {
            xhandOverMergedUnit (*dante);
            xforgetDanteProxy (*dante);
        }

        // Only the unit that wraps this very proxy goes (a duplicate's proxy leaves the first).
        const auto deviceID = proxy->XgetDeviceIDNumber();
        auto* unit = XgetDevice (deviceID);

        if (unit != nullptr && unit->XgetDeviceProxy() == proxy)
            xdeleteDevice (deviceID, true);

        proxy->removeActionListener (this);
    }

    xdeviceListChanged();
}

void XPhysicalDeviceManager::xhandOverMergedUnit (XDanteDeviceProxy& dante)
{
    auto* successor = dante.mergedInto;

    if (successor == nullptr)
        return;

    auto* gone = XgetDevice (dante.XgetDeviceIDNumber());
    auto* next = XgetDevice (successor->XgetDeviceIDNumber());

    // A placeholder merged into the proxy of its device's real ID: whoever followed its unit
    // follows that proxy's unit.
    if (gone != nullptr && gone->XgetDeviceProxy() == &dante && next != nullptr && next != gone)
        XcallListenersLastFirst (gone->statusListeners, [gone, next] (XPhysicalDeviceStatusListener& l) { l.XdeviceReplacedHandler (gone, next); });
}

void XPhysicalDeviceManager::xforgetDanteProxy (XDanteDeviceProxy& dante)
{
    {
        const juce::ScopedLock lock (pendingLock);

        for (auto* pending : { &pendingModules, &pendingMacNamed })
            for (auto it = pending->begin(); it != pending->end();)
                it = it->second.get() == &dante ? pending->erase (it) : std::next (it);
    }

    // The unit it served keeps no pointer to a proxy its manager let go.
    if (auto* owner = xfindDevice ([&dante] (XPhysicalDevice& d) { return d.XgetDanteAuxDeviceProxy() == &dante; }))
    {
        dante.removeActionListener (this);
        owner->XsetDanteAuxDeviceProxy (nullptr);
    }
}

void XPhysicalDeviceManager::xdeleteDevice (juce::uint64 deviceID, bool logMissing)
{
    XPhysicalDevice* removed = nullptr;

    {
        const juce::ScopedLock lock (deviceLock);

        if (devices.contains (deviceID))
        {
            removed = devices[deviceID];
            devices.remove (deviceID);
            newDevices.removeAllInstancesOf (removed);
        }
    }

    if (removed == nullptr)
    {
        if (logMissing)
            XLogger::Xlog (XLOG_ERROR, "XPhysicalDeviceManager::xremoveDevice: cannot find device to remove");

        return;
    }

    XcallListenersLastFirst (removedListeners, [removed] (XPhysicalDeviceListener& l) { l.XdeviceRemovedHandler (removed); });
    delete removed;
}

void XPhysicalDeviceManager::xupdateProxy (XBaseProxy* baseProxy)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* proxy = dynamic_cast<XDeviceProxy*> (baseProxy);
    auto* device = proxy != nullptr ? XgetDevice (proxy->XgetDeviceIDNumber()) : nullptr;

    if (device == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPhysicalDeviceManager::XproxyUpdatedHandler: Null Device Proxy object to update. Abort operation!");
        return;
    }

    if (xsearchDanteComponentForQueltoDevice (proxy, device))
        XcallListenersLastFirst (addedListeners, [device] (XPhysicalDeviceListener& l) { l.XdeviceDanteAddedHandler (device); });

    xdeviceListChanged();
}

void XPhysicalDeviceManager::actionListenerCallback (const juce::String& text)
{
    static const juce::StringArray listLetters { "i", "a", "d", "k", "j" };

    if (listLetters.contains (text))
    {
        xdeviceListChanged();
        return;
    }

    if (text != XBaseProxy::C_actionText[C_proxyActionNewPhysicalDevices])
        return;

    juce::Array<XPhysicalDevice*> announced;

    {
        const juce::ScopedLock lock (deviceLock);
        announced.swapWith (newDevices);
    }

    // A listener may delete a unit (through its proxy's manager) while the others are told.
    for (auto* device : announced)
    {
        const bool held = [this, device]
        {
            const juce::ScopedLock lock (deviceLock);

            for (juce::HashMap<juce::uint64, XPhysicalDevice*>::Iterator it (devices); it.next();)
                if (it.getValue() == device)
                    return true;

            return false;
        }();

        if (held)
            XcallListenersLastFirst (addedListeners, [device] (XPhysicalDeviceListener& l) { l.XdeviceAddedHandler (device); });
    }
}

//==============================================================================
XPhysicalDevice* XPhysicalDeviceManager::XgetDevice (juce::uint64 deviceID)
{
    const juce::ScopedLock lock (deviceLock);
    return devices.contains (deviceID) ? devices[deviceID] : nullptr;
}

XPhysicalDevice* XPhysicalDeviceManager::xfindDevice (const std::function<bool (XPhysicalDevice&)>& test)
{
    const juce::ScopedLock lock (deviceLock);

    for (juce::HashMap<juce::uint64, XPhysicalDevice*>::Iterator it (devices); it.next();)
        if (test (*it.getValue()))
            return it.getValue();

    return nullptr;
}

bool XPhysicalDeviceManager::XgetDeviceListForModel (const juce::String& model, juce::Array<juce::int64>& ids)
{
    return XgetDeviceListWhere ([&model] (XPhysicalDevice& unit)
    {
        auto* proxy = unit.XgetDeviceProxy();
        const auto record = proxy != nullptr ? proxy->XgetDeviceIDSnapshot() : nullptr;
        return (record != nullptr ? record->deviceModelName : juce::String()) == model;
    }, ids);
}

bool XPhysicalDeviceManager::XgetDeviceListWhere (const std::function<bool (XPhysicalDevice&)>& test, juce::Array<juce::int64>& ids)
{
    const juce::ScopedLock lock (deviceLock);
    bool found = false;

    for (juce::HashMap<juce::uint64, XPhysicalDevice*>::Iterator it (devices); it.next();)
    {
        if (test (*it.getValue()))
        {
            auto* proxy = it.getValue()->XgetDeviceProxy();
            ids.add (proxy != nullptr ? (juce::int64) proxy->XgetDeviceIDNumber() : 0);
            found = true;
        }
    }

    return found;
}

XPhysicalDevice* XPhysicalDeviceManager::XgetDeviceWithMacName (const juce::String& text)
{
    return xfindDevice ([&text] (XPhysicalDevice& d)
    {
        auto* proxy = d.XgetDeviceProxy();
        return (proxy != nullptr ? QueltoPhysicalDeviceManager::macText (proxy->XgetDeviceMacAddress()) : juce::String()) == text;
    });
}

XPhysicalDevice* XPhysicalDeviceManager::XgetDeviceWithDanteMac (const juce::String& text)
{
    return xfindDevice ([&text] (XPhysicalDevice& d)
    {
        auto* proxy = d.XgetDeviceProxy();
        return (dynamic_cast<XPelorandDeviceProxy*> (proxy) != nullptr || dynamic_cast<XBrimcastelDSPDeviceProxy*> (proxy) != nullptr)
            && QueltoPhysicalDeviceManager::dante1MacText (*proxy) == text;
    });
}

bool XPhysicalDeviceManager::XcheckAvailableDeviceName (const juce::String& name)
{
    return xfindDevice ([&name] (XPhysicalDevice& d)
    {
        auto* proxy = d.XgetDeviceProxy();
        return proxy != nullptr && proxy->XgetDeviceName() == name;
    }) == nullptr;
}

bool XPhysicalDeviceManager::XremoveOfflinePhysicalDevice (juce::uint64 deviceID)
{
    using namespace QueltoPhysicalDeviceManager;

    return removeOfflineProxy (XPelorandDeviceProxyManager::XgetInstance(), "XPelorandDeviceProxyManager", deviceID)
        || removeOfflineProxy (XVarnelDeviceProxyManager::XgetInstance(), "XVarnelDeviceProxyManager", deviceID)
        || XDanteDeviceProxyManager::XgetInstance().XremoveOfflineProxy (deviceID)
        || XIP232DeviceProxyManager::XgetInstance().XremoveOfflineProxy (deviceID);
}

//==============================================================================
void XPhysicalDeviceManager::xdeviceListChanged()
{
    if (deviceListSwitch)
        xupdateDeviceListXML();
}

void XPhysicalDeviceManager::xupdateDeviceListXML()
{
    triggerAsyncUpdate();
}

bool XPhysicalDeviceManager::XflushDeviceList()
{
    if (! isUpdatePending())
        return true;

    cancelPendingUpdate();
    return XsaveDeviceList();
}

juce::File XPhysicalDeviceManager::XgetDeviceListFile()
{
    return XSystemSetting::XgetApplicationDataFolder().getChildFile ("Devices.xml");
}

void XPhysicalDeviceManager::handleAsyncUpdate()
{
    XsaveDeviceList();
}

namespace QueltoPhysicalDeviceManager
{
    /** The records of a device list, each by its tag and unit (the name too where the ID is 0:
        nothing else tells such records apart) with its whole text, for the merge with another
        instance's saves. */
    XThreeWayMerge::Entries recordsOf (const juce::XmlElement* root)
    {
        XThreeWayMerge::Entries records;

        if (root == nullptr)
            return records;

        const auto addList = [&records] (const juce::XmlElement& list)
        {
            for (auto* record : list.getChildIterator())
            {
                auto key = record->getTagName().toUpperCase() + "/" + record->getStringAttribute ("ID");

                if (record->getStringAttribute ("ID", "0") == "0")
                    key << "/" << record->getStringAttribute ("NAME");

                const auto text = record->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
                bool listed = false;

                for (const auto& entry : records)
                    listed = listed || entry.first == key;

                if (! listed)
                    records.emplace_back (key, text);
            }
        };

        if (root->getTagName().equalsIgnoreCase ("DEVICES"))
            addList (*root);

        for (auto* list : root->getChildIterator())
            if (list->getTagName().equalsIgnoreCase ("DEVICES"))
                addList (*list);

        return records;
    }
}

bool XPhysicalDeviceManager::XsaveDeviceList()
{
    using namespace QueltoPhysicalDeviceManager;

    const juce::ScopedLock lock (saveLock);
    const auto file = XgetDeviceListFile();
    const XFileLock fileLock (file);
    juce::MemoryOutputStream body;

    if (! xwriteDeviceListBody (&body))
    {
        XLogger::Xlog (XLOG_ERROR, "XPhysicalDeviceManager->xupdateDeviceListXML: Cannot write device list file " + file.getFullPathName());
        return false;
    }

    const auto mine = recordsOf (juce::parseXML (body.toString()).get());
    auto text = body.toString();

    // What another instance wrote since this one last read or wrote the file stays.
    if (listBase.has_value() && file.existsAsFile())
    {
        if (const auto root = XXMLUtility::XreadXMLFile (file))
        {
            const auto disk = recordsOf (root.get());

            if (! XThreeWayMerge::XsameContent (disk, *listBase))
            {
                text = "\n<DEVICES>";

                // A record both changed is merged by attribute: a password typed in the other
                // instance stays when this one saves the unit's new name or address.
                for (const auto& record : XThreeWayMerge::Xmerge (*listBase, mine, disk, XThreeWayMerge::BothAdded::takeMine,
                                                                  XThreeWayMerge::XmergeRecord))
                    text << "\n" << record.second;

                text << "\n</DEVICES>";
            }
        }
    }

    // Owner-only: the records carry the units' passwords.
    if (! XXMLUtility::XwriteDocument (file, QUELTO_XML_TYPE_GENERAL, [&text] (juce::OutputStream* s) { return XXMLUtility::XappendText (s, text); }, true))
    {
        XLogger::Xlog (XLOG_ERROR, "XPhysicalDeviceManager->xupdateDeviceListXML: Cannot write device list file " + file.getFullPathName());
        return false;
    }

    listBase = mine;
    return true;
}

bool XPhysicalDeviceManager::xwriteDeviceListBody (juce::OutputStream* stream)
{
    if (! XXMLUtility::XappendText (stream, "\n<DEVICES>"))
        return false;

    {
        const juce::ScopedLock lock (deviceLock);

        for (juce::HashMap<juce::uint64, XPhysicalDevice*>::Iterator it (devices); it.next();)
            if (auto* proxy = it.getValue()->XgetDeviceProxy())
                if (auto record = proxy->XgetDeviceIDSnapshot())
                    if (! record->XupdateDeviceIDXML (stream))
                        return false;
    }

    return XXMLUtility::XappendText (stream, "\n</DEVICES>");
}

//==============================================================================
namespace QueltoPhysicalDeviceManager
{
    /** Loads each element of the tag (any letter case) under the list into a fresh record of
        the type and hands it on; elements whose attributes do not load are skipped. handOn
        returns false for a record its family's proxy limit leaves no room for: those are
        counted and named in one line, so that a list grown past the limit (by made-up units
        that an older version took in) brings back no more than the limit allows. */
    template <typename RecordType, typename Function>
    void forEachRecord (const juce::XmlElement& list, const char* tag, Function&& handOn)
    {
        int refused = 0;

        for (auto* element : list.getChildIterator())
        {
            if (! element->getTagName().equalsIgnoreCase (tag))
                continue;

            auto record = std::make_unique<RecordType>();

            if (record->XloadDeviceIDXMLAttribute (element) && ! handOn (*record))
                ++refused;
        }

        if (refused > 0)
            XLogger::Xlog (XLOG_ERROR, "XPhysicalDeviceManager::XloadDeviceListXML: " + juce::String (refused) + " " + tag
                                           + " records not restored: the limit of " + juce::String (XProxyLimit::XgetLimit())
                                           + " device proxies is reached");
    }

    /** The Dante integration's form of an interface address: the first octet lowest. */
    juce::uint32 danteAddressOf (const unsigned char (&ip)[4])
    {
        return (juce::uint32) ip[0] | ((juce::uint32) ip[1] << 8) | ((juce::uint32) ip[2] << 16) | ((juce::uint32) ip[3] << 24);
    }
}

void XPhysicalDeviceManager::XloadDeviceListXML()
{
    JUCE_ASSERT_MESSAGE_THREAD
    using namespace QueltoPhysicalDeviceManager;

    const auto file = XgetDeviceListFile();

    // What is read here is the base of the saves' merge with another instance's saves.
    {
        const juce::ScopedLock saving (saveLock);
        listBase.emplace();
    }

    if (! file.existsAsFile() || file.getSize() == 0)
        return;

    const auto root = XXMLUtility::XreadXMLFile (file);

    if (root == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPhysicalDeviceManager::XloadDeviceListXML: Cannot read device list file " + file.getFullPathName());
        return;
    }

    {
        const juce::ScopedLock saving (saveLock);
        listBase = recordsOf (root.get());
    }

    const juce::ScopedLock lock (deviceLock);

    for (auto* list : root->getChildIterator())
    {
        if (! list->getTagName().equalsIgnoreCase ("DEVICES"))
            continue;

        // A remembered Varnel control unit is not restored: it comes back when it answers.
        forEachRecord<XPelorandDeviceID> (*list, "DEVICE_PELORAND", [] (XPelorandDeviceID& r)
        {
            if (r.deviceModelName == XUnitModelNames::varnelController)
                return true;

            auto& pelorand = XPelorandDeviceProxyManager::XgetInstance();

            if (! pelorand.XgetRegistry().XadmitNewProxy (r.deviceID, XProxyLimit::XdescribeUnit (r.deviceID, r.deviceName, r.deviceModelName)))
                return false;

            pelorand.XDeviceInfoReceived (r.deviceID, &r, false);
            return true;
        });

        forEachRecord<XVarnelDeviceID> (*list, "DEVICE_VARNEL", [] (XVarnelDeviceID& r)
        {
            auto& varnel = XVarnelDeviceProxyManager::XgetInstance();

            if (! varnel.XgetRegistry().XadmitNewProxy (r.deviceID, XProxyLimit::XdescribeUnit (r.deviceID, r.deviceName, r.deviceModelName)))
                return false;

            varnel.XDeviceInfoReceived (r.deviceID, &r, false, r.wanBased);
            return true;
        });

        forEachRecord<XDanteDeviceID> (*list, "DEVICE_DANTE", [] (XDanteDeviceID& r)
        {
            auto& dante = XDanteDeviceProxyManager::XgetInstance();

            if (! dante.XadmitNewProxy (r.deviceName))
                return false;

            // Keyed and announced offline; the name's record on the network is found by its own reports.
            const XDanteDeviceProxyManager::XCachedReplay replay (dante);
            dante.XdeviceIdentityUpdateHandler (r.deviceName, r.danteVendor, r.danteManufacturerID, r.danteProductType, r.danteModelID,
                                                r.danteProductVersion);
            dante.XdeviceNumberOfDanteIOUpdateHandler (r.deviceName, r.danteNumOfInput, r.danteNumOfOutput);

            const int interfaces = juce::jlimit (0, (int) XDanteDeviceID::C_maxInterfaces, (int) r.danteNumOfInterface);

            for (int i = 0; i < interfaces; ++i)
            {
                dante.XdeviceInterfaceUpdateHandler (r.deviceName, (juce::int64) r.deviceID, interfaces, i, r.danteMac[i], danteAddressOf (r.danteIP[i]));
                dante.XdeviceInterfaceOnlineStatusUpdateHandler (r.deviceName, (juce::int64) r.deviceID, i, false, 0);
            }

            return true;
        });

        forEachRecord<XIP232DeviceID> (*list, "DEVICE_IP232", [] (XIP232DeviceID& r)
        {
            auto& ip232 = XIP232DeviceProxyManager::XgetInstance();

            if (! ip232.XgetRegistry().XadmitNewProxy (r.deviceID, XProxyLimit::XdescribeUnit (r.deviceID, r.deviceName)))
                return false;

            ip232.XIP232DeviceInfoReceived (r.deviceID, &r, false);
            return true;
        });

        // Brimcastel units come back as the others do: offline, their proxies made from the record.
        forEachRecord<XBrimcastelDeviceID> (*list, "DEVICE_BRIMCASTEL", [] (XBrimcastelDeviceID& r)
        {
            auto& brimcastel = XBrimcastelDeviceProxyManager::XgetInstance();

            if (! brimcastel.XgetRegistry().XadmitNewProxy (r.deviceID, XProxyLimit::XdescribeUnit (r.deviceID, r.deviceName, r.deviceModelName)))
                return false;

            brimcastel.XDeviceInfoReceived (r.deviceID, &r, false);
            return true;
        });
    }
}
