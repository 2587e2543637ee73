/*
 * Gives tests of physical units a recorder of notifications, lookups on shipped model data and a
 * builder of Dante proxies. The recorder is registered as a listener, and its handlers turn each
 * call into one short text line, so a test can compare order, count and arguments as plain
 * strings. The lines collect in one unlocked array, which is why recording is tied to the message
 * thread. The lookups and the builder hold no state.
 */
#pragma once

#include "definitions/XUnitModelNames.h"
#include "net/NetTestSupport.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/units/XPhysicalDeviceManager.h"

#include <gtest/gtest.h>

#include <set>

/** Records what a unit tells one of its lists, one line per call ("online 1", "tx-name 1 3 Out 3"),
    and can act during a call (remove itself). */
class UnitEventLog : public XPhysicalDeviceStatusListener,
                     public XPhysicalDanteDeviceStatusListener,
                     public XPhysicalDeviceListener
{
public:
    // The prefix goes in front of each line unchanged, so a separator has to be part of it: "a: "
    // gives "a: online 1". With different prefixes, the lines of several logs can be told apart
    // after they are merged.
    explicit UnitEventLog (juce::String prefix = {}) : tag (std::move (prefix)) {}

    // Status list
    void XdeviceOnlineStatusChangedHandler (XComponent*, bool online) override       { add ("online " + juce::String ((int) online)); }
    // Enum values and flags are written as their numbers, so an expected line depends on the
    // numeric value of the ready status.
    void XdeviceReadyStatusChangedHandler (XComponent*, QueltoDeviceReadyStatus s) override { add ("ready " + juce::String ((int) s)); }
    void XdeviceDanteComponentAddedHandler (XComponent*) override                    { add ("dante-component"); }
    void XdeviceStatusFlagChangedHandler (XComponent*) override                      { add ("flags"); }
    void XdeviceLocalStatusFlagChangedHandler (XComponent*) override                 { add ("local-flags"); }
    void XdeviceNetworkTestResultChangedHandler (XComponent*) override               { add ("test-result"); }
    void XdeviceUSBStatusChangedHandler (XComponent*, bool ok, bool failed) override { add ("usb " + juce::String ((int) ok) + " " + juce::String ((int) failed)); }
    void XdeviceDestroyedHandler (XComponent* device) override
    {
        // The line is added before the callback runs, so the event is on record whatever the
        // callback then does with the device or the lists. An empty callback is skipped, as
        // calling an empty std::function throws.
        add ("destroyed");

        if (onDestroyed)
            onDestroyed (device);
    }

    // Dante lists
    void XdeviceDanteIdentityChangedHandler (const juce::String& n, const juce::String& v, const juce::String& m) override { add ("identity " + n + "/" + v + "/" + m); }
    void XdeviceDanteInterfaceChangedHandler (int count, int i, const juce::uint8* mac, const juce::uint8* ip) override
    {
        add ("interface " + juce::String (count) + " " + juce::String (i) + " " + (mac != nullptr ? juce::String (mac[5]) : "-") + " "
             + (ip != nullptr ? juce::String (ip[3]) : "-"));
    }
    void XdeviceDanteDeviceOnlineStatusChangedHandler (XComponent*, bool online) override  { add ("dante-online " + juce::String ((int) online)); }
    void XdeviceDanteInterfaceOnlineStatusChangedHandler (int i, bool online, int speed) override
    {
        add ("link " + juce::String (i) + " " + juce::String ((int) online) + " " + juce::String (speed));
    }
    void XdeviceDanteDeviceDetailChangedHandler() override { add ("detail"); }
    void XdeviceDanteNumberIOChangedHandler (int in, int out) override { add ("io " + juce::String (in) + " " + juce::String (out)); }
    // The first number of a channel line is the requested flag and the second the channel, so
    // requested, channel 3 and "Out 3" give "tx-name 1 3 Out 3". The sampling lines have no such
    // flag: channel 3 at 48000 gives "tx-rate 3 48000".
    void XdeviceDanteTransmitNameChanged (bool r, int c, const juce::String& v) override     { channel ("tx-name", r, c, v); }
    void XdeviceDanteTransmitLabelChanged (bool r, int c, const juce::String& v) override    { channel ("tx-label", r, c, v); }
    void XdeviceDanteTransmitEnabledChanged (bool r, int c, bool v) override                 { channel ("tx-enable", r, c, juce::String ((int) v)); }
    void XdeviceDanteTransmitMuteChanged (bool r, int c, bool v) override                    { channel ("tx-mute", r, c, juce::String ((int) v)); }
    void XdeviceDanteTransmitSamplingChanged (int c, int rate) override                      { add ("tx-rate " + juce::String (c) + " " + juce::String (rate)); }
    void XdeviceDanteReceiveNameChanged (bool r, int c, const juce::String& v) override      { channel ("rx-name", r, c, v); }
    void XdeviceDanteReceiveMuteChanged (bool r, int c, bool v) override                     { channel ("rx-mute", r, c, juce::String ((int) v)); }
    void XdeviceDanteReceiveConnectionChanged (bool r, int c, const juce::String& v) override { channel ("rx-connection", r, c, v); }
    void XdeviceDanteReceiveSamplingChanged (int c, int rate) override                       { add ("rx-rate " + juce::String (c) + " " + juce::String (rate)); }

    // Manager lists
    void XdeviceAddedHandler (XComponent* d) override      { add ("added " + named (d)); }
    // The name is read from the device during the call, so the device must still be a whole object
    // when its removal is announced.
    void XdeviceRemovedHandler (XComponent* d) override    { add ("removed " + named (d)); }
    void XdeviceDanteAddedHandler (XComponent* d) override { add ("dante-added " + named (d)); }

    // Lines stand in the order of the calls; a test may clear the array between steps.
    juce::StringArray lines;
    std::function<void (XComponent*)> onDestroyed;

private:
    static juce::String named (XComponent* d)
    {
        // The cast gives null for a null pointer as well as for a component of another class, and
        // both are written as "?".
        auto* unit = dynamic_cast<XPhysicalDevice*> (d);
        return unit != nullptr ? unit->name : juce::String ("?");
    }

    void channel (const char* what, bool requested, int c, const juce::String& v)
    {
        add (juce::String (what) + " " + juce::String ((int) requested) + " " + juce::String (c) + " " + v);
    }

    void add (const juce::String& line)
    {
        // The JUCE assertion acts in debug builds, while the expectation below it fails the test
        // in release builds too and names the line. The array has no lock, so a call from another
        // thread could corrupt it.
        JUCE_ASSERT_MESSAGE_THREAD
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread()) << line;
        lines.add (tag + line);
    }

    juce::String tag;
};

/** The proxy classes of the shipped model rows by family (the rows name them by object ID). */
namespace ShippedModels
{
    // The two families share no ID, and an ID in neither set, such as 300006, makes both functions
    // return false.
    inline bool isPelorandFamily (int proxyID) { return std::set<int> { 300001, 300002, 300003, 300004, 300005, 300008, 300009 }.count (proxyID) != 0; }
    inline bool isVarnelFamily (int proxyID) { return std::set<int> { 300007, 300011, 300012, 300013, 300015 }.count (proxyID) != 0; }

    /** The first four tabs of a unit's set-up dialog: a wall plate's own tab where its model has
        one, the resource usage otherwise. */
    inline juce::String setupTabsOf (const juce::String& model)
    {
        // The first match wins: a plate with both Bluetooth and USB gets the Bluetooth tab. A
        // model that is no wall plate gives null here and ends at "Resource Usage", as does a
        // plate with none of the three features.
        const auto* plate = XUnitModelNames::wallPlateOf (model);
        const juce::String fourth = plate != nullptr && plate->bluetooth ? "Bluetooth Configuration"
                                  : plate != nullptr && plate->usb       ? "USB Config"
                                  : plate != nullptr && plate->amplifier ? "Amp Config"
                                                                         : "Resource Usage";
        return "General|Network|Device Option Configuration|" + fourth;
    }
}

/** A Dante proxy with a name, channel counts and two channels' worth of values. */
inline XDanteDeviceProxy* newDanteProxy (const juce::String& name, juce::uint64 deviceID = 0, const juce::String& productType = {},
                                         int inputs = 4, int outputs = 4)
{
    // The identity is filled before the proxy is built on it, so the proxy's constructor already
    // sees the name and the counts. No pointer to it is kept here.
    auto* identity = new XDanteDeviceID();
    identity->deviceName = name;
    identity->deviceID = deviceID;
    identity->danteProductType = productType;
    identity->danteNumOfInput = inputs;
    identity->danteNumOfOutput = outputs;
    return new XDanteDeviceProxy (identity);
}
