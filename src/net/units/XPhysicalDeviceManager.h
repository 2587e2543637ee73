#pragma once

#include "net/units/QueltoPhysicalDevice.h"

#include <juce_events/juce_events.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

/** Told when live units appear and go (the network view, the Dante view). Called on the
    message thread; every operation does nothing by default. */
class XPhysicalDeviceListener
{
public:
    virtual ~XPhysicalDeviceListener() = default;

    /** A new unit, announced after it was stored (added-listener list). */
    virtual void XdeviceAddedHandler (XComponent*) {}

    /** A unit about to be deleted (removed-listener list). */
    virtual void XdeviceRemovedHandler (XComponent*) {}

    /** A unit that gained its Dante module (added-listener list). */
    virtual void XdeviceDanteAddedHandler (XComponent*) {}
};

/** Owns every live unit. As the proxy managers' listener it builds the unit of the class a
    new proxy calls for, deletes it when the proxy goes, pairs the maker's units with the Dante
    devices that carry their audio, answers look-ups and keeps the device list file
    ("Devices.xml" in the application data folder) in step with the units.

    Threads: the proxy managers may report on any thread; each report is carried to the message
    thread (a posted call holding the proxy, or at once when it arrives there), where units are
    built, paired, announced and deleted. The device-map lock guards the map for look-ups from
    other threads; the pending lock guards the Dante devices that wait for their unit. The two
    are never held together. */
class XPhysicalDeviceManager : public XProxyListener,
                               public juce::ActionListener,
                               public juce::ActionBroadcaster,
                               private juce::AsyncUpdater
{
public:
    /** The manager, created on first use. */
    static XPhysicalDeviceManager* XgetInstance();
    static XPhysicalDeviceManager* XgetInstanceIfExists();

    /** Deletes the manager and every unit it owns (program end; message thread). */
    static void XdeleteInstance();

    ~XPhysicalDeviceManager() override;

    // XProxyListener: any thread.
    void XproxyAddedHandler (XBaseProxy* proxy) override;
    void XproxyRemovedHandler (XBaseProxy* proxy) override;
    void XproxyUpdatedHandler (XBaseProxy* proxy) override;

    /** "i", "a", "d", "k", "j" of a unit's proxy rewrite the device list; "P" (its own)
        announces the units added since the last one. */
    void actionListenerCallback (const juce::String& text) override;

    //==============================================================================
    /** The unit with that device ID, or null. */
    XPhysicalDevice* XgetDevice (juce::uint64 deviceID);

    /** Appends the ID of every unit of that model (exact); true when one was appended. */
    bool XgetDeviceListForModel (const juce::String& model, juce::Array<juce::int64>& ids);

    /** Appends the ID of every unit for which the test holds (0 for a unit without a proxy);
        true when one was appended. The test runs under the map's lock and must not call the
        manager. */
    bool XgetDeviceListWhere (const std::function<bool (XPhysicalDevice&)>& test, juce::Array<juce::int64>& ids);

    /** The unit whose own MAC text ("00-1C-2A-...") is the given one, or null. */
    XPhysicalDevice* XgetDeviceWithMacName (const juce::String& macText);

    /** The maker's unit whose first Dante interface has this MAC text, or null. */
    XPhysicalDevice* XgetDeviceWithDanteMac (const juce::String& macText);

    /** False when a unit already carries exactly this name. */
    bool XcheckAvailableDeviceName (const juce::String& name);

    /** Asks the Pelorand, Varnel, Dante and IP232 proxy managers in turn to remove the offline
        unit's proxy (its unit goes with it); true when one did. */
    bool XremoveOfflinePhysicalDevice (juce::uint64 deviceID);

    /** Pairs the unit with a Dante device waiting for it; true when it did. */
    bool xsearchDanteComponentForQueltoDevice (XBaseProxy* proxy, XPhysicalDevice* device);

    //==============================================================================
    void XaddDeviceAddedListener (XPhysicalDeviceListener* listener)      { addedListeners.addIfNotAlreadyThere (listener); }
    void XremoveDeviceAddedListener (XPhysicalDeviceListener* listener)   { addedListeners.removeAllInstancesOf (listener); }
    void XaddDeviceRemovedListener (XPhysicalDeviceListener* listener)    { removedListeners.addIfNotAlreadyThere (listener); }
    void XremoveDeviceRemovedListener (XPhysicalDeviceListener* listener) { removedListeners.removeAllInstancesOf (listener); }

    //==============================================================================
    /** While on, every change of the units rewrites the device list (once per loop turn). */
    void XsetDeviceListSwitch (bool on) { deviceListSwitch = on; }
    bool XgetDeviceListSwitch() const noexcept { return deviceListSwitch; }

    /** Marks the device list for a rewrite on the next turn of the message loop. */
    void xupdateDeviceListXML();

    /** Writes a rewrite that is due now (tests, shut-down): false when it was due and failed
        (logged; the old file stays). */
    bool XflushDeviceList();

    /** Writes the device list now: false when it could not be written whole (logged; the old
        file stays). Another instance of the program saves the same file: once this one has read
        the file, a save keeps the records the other added, changed or removed since this one
        last read or wrote it, and applies this one's changes since then (XThreeWayMerge), under
        the lock beside the file (XFileLock). */
    bool XsaveDeviceList();

    /** "Devices.xml" in the application data folder. */
    static juce::File XgetDeviceListFile();

    /** Feeds the units of the device list file to the proxy managers, which recreate them
        offline (start-up, message thread). Tags are matched in any letter case. */
    void XloadDeviceListXML();

private:
    // Tests put units of their own kinds under the manager through it.
    friend struct XPhysicalDeviceManagerTestAccess;

    XPhysicalDeviceManager();

    void handleAsyncUpdate() override;

    void xaddProxy (XBaseProxy* proxy);
    void xremoveProxy (XBaseProxy* proxy);
    void xupdateProxy (XBaseProxy* proxy);

    /** The class of unit a proxy calls for; false (logged) for a refused proxy. */
    bool xclassify (XDeviceProxy& proxy, QueltoObjectID& objectID, bool& pairs);

    /** A Dante proxy: gives it to the maker's unit it belongs to, or lets it wait for that unit.
        False when it is an ordinary Dante device. */
    bool xpairDanteProxy (XDanteDeviceProxy& dante);

    /** Gives the unit its Dante proxy and tells the added-listeners. */
    void xattachDante (XPhysicalDevice& owner, XDanteDeviceProxy& dante);

    /** Stores the unit (false, logged, and the unit deleted for a duplicate ID). */
    bool xstoreDevice (juce::uint64 deviceID, XPhysicalDevice* device);

    /** Deletes the unit of the ID after telling the removed-listeners. */
    void xdeleteDevice (juce::uint64 deviceID, bool logMissing);

    /** A Dante proxy that goes leaves the pending maps and the unit it served. */
    void xforgetDanteProxy (XDanteDeviceProxy& dante);

    /** A Dante placeholder merged into another proxy: its unit's followers are told the unit
        that takes its place. */
    void xhandOverMergedUnit (XDanteDeviceProxy& dante);

    /** The first unit (map order) for which the test holds, or null. */
    XPhysicalDevice* xfindDevice (const std::function<bool (XPhysicalDevice&)>& test);

    void xdeviceListChanged();
    bool xwriteDeviceListBody (juce::OutputStream* stream);

    /** Runs f on the message thread with the proxy held: now when called there, else posted. */
    static void xonMessageThread (XBaseProxy* proxy, std::function<void (XPhysicalDeviceManager&, XBaseProxy*)> f);

    /** One save at a time; guards listBase: the records as this instance last read or wrote
        the file (none before it read the file: a save then writes the whole list). */
    juce::CriticalSection saveLock;
    std::optional<std::vector<std::pair<juce::String, juce::String>>> listBase;

    juce::CriticalSection deviceLock;
    juce::HashMap<juce::uint64, XPhysicalDevice*> devices { 101 };
    juce::Array<XPhysicalDevice*> newDevices;

    juce::CriticalSection pendingLock;
    std::map<juce::uint64, XProxyHold<XDanteDeviceProxy>> pendingMacNamed;
    std::map<juce::uint64, XProxyHold<XDanteDeviceProxy>> pendingModules;

    juce::Array<XPhysicalDeviceListener*> addedListeners;
    juce::Array<XPhysicalDeviceListener*> removedListeners;

    bool deviceListSwitch = true;

    JUCE_DECLARE_NON_COPYABLE (XPhysicalDeviceManager)
};
