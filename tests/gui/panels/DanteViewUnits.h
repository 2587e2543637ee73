#pragma once

// Live Dante units of a test's own for the Dante view: a Dante proxy with chosen channel
// counts and names under a unit that records the subscriptions it is asked for, held by the
// physical device manager as a unit made from a reported proxy is.

#include "net/dante/XDanteDeviceProxy.h"
#include "net/units/QueltoPhysicalDevice.h"
#include "support/LiveUnits.h"

namespace DanteViewUnits
{
    /** A Dante unit that notes each subscription asked of it, as "channel <- source channel@source
        device", and each removal, as "channel <- none"; it then reports its receive channel as a
        unit's Dante device does once it has taken the change. */
    class RecordingDanteUnit : public XDantePhysicalDevice
    {
    public:
        using XDantePhysicalDevice::XDantePhysicalDevice;

        bool XconfigConnectDeviceReceiveChannel (int channel, const juce::String& sourceDevice, const juce::String& sourceChannel) override
        {
            subscriptions.add (juce::String (channel) + " <- " + sourceChannel + "@" + sourceDevice);
            return answer (channel, sourceChannel + "@" + sourceDevice);
        }

        bool XconfigClearDeviceReceiveChannel (int channel) override
        {
            subscriptions.add (juce::String (channel) + " <- none");
            return answer (channel, {});
        }

        juce::StringArray subscriptions;

    private:
        bool answer (int channel, const juce::String& subscription)
        {
            if (auto* dante = dynamic_cast<XDanteDeviceProxy*> (XgetDeviceProxy()))
                dante->XdeviceDanteReceiveChannelConnectionChanged (channel, subscription);

            return true;
        }
    };

    /** Adds the unit to the manager (its listeners hear of it); the proxies array owns the
        proxy and must outlive the manager's units. */
    inline RecordingDanteUnit& addDanteUnit (juce::OwnedArray<XDanteDeviceProxy>& proxies, const juce::String& name, juce::uint64 id,
                                             int receive, int transmit, bool online = true)
    {
        auto* identity = new XDanteDeviceID();
        identity->deviceName = name;
        identity->deviceID = id;
        identity->danteNumOfInput = receive;
        identity->danteNumOfOutput = transmit;
        auto* proxy = proxies.add (new XDanteDeviceProxy (identity));
        proxy->XsetProxyOnlineStatus (online);

        for (int i = 0; i < juce::jmin (receive, 64); ++i)
            proxy->receiveChannelNames[(size_t) i] = "In " + juce::String (i + 1);

        for (int i = 0; i < juce::jmin (transmit, 64); ++i)
            proxy->transmitChannelNames[(size_t) i] = "Out " + juce::String (i + 1);

        auto* unit = new RecordingDanteUnit (proxy);
        unit->XobjectInitialize();
        XPhysicalDeviceManagerTestAccess::XadoptUnit (id, unit);
        return *unit;
    }
}
