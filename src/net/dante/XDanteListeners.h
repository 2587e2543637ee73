#pragma once

#include "net/dante/XDanteTypes.h"

class XDanteProcessDevice;

/** What the processing thread, the ConMon processor and the route processor report; the hub
    implements it. Every operation runs on the Dante processing thread. */
class XDanteProcessorListener
{
public:
    virtual ~XDanteProcessorListener() = default;

    virtual void XdanteConMonInitConnectionFailedHandler (const juce::String& text) = 0;
    virtual void XdanteConMonKeepAliveRegistrationStatusHandler (XDanteProcessDevice* record, bool registered) = 0;
    virtual void XdanteDeviceNodeDetectedHandler (const juce::String& name, juce::uint32 change) = 0;
    virtual void XdanteChannelNodeDetectedHandler (const juce::String& name, juce::uint32 change) = 0;
    virtual void XdanteLabelNodeDetectedHandler (const juce::String& name, juce::uint32 change) = 0;
    virtual void XdanteDeviceKeepAliveMessageDetectedHandler (XDanteProcessDevice* record, juce::uint16 receiveStatus) = 0;
    virtual void XdanteDeviceRoutingOpenHandler (XDanteProcessDevice* record, bool open) = 0;
    virtual void XdanteDevicePingResultHandler (XDanteProcessDevice* record, bool success) = 0;
    virtual void XdanteDeviceRequestTimeOutHandler (XDanteProcessDevice* record, QueltoDanteRequestType type) = 0;
    /** The once-a-second pass reached the record. */
    virtual void XdanteDevicePassHandler (XDanteProcessDevice* record) = 0;
    virtual void XdanteConmonReceiveChannelChangedHandler (XDanteProcessDevice* record) = 0;
    virtual void XdanteConmonReceiveFlowChangedHandler (XDanteProcessDevice* record) = 0;
    virtual void XdanteConmonTransmitChannelChangedHandler (XDanteProcessDevice* record) = 0;
    virtual void XdanteConmonTransmitLabelChangedHandler (XDanteProcessDevice* record) = 0;
    virtual void XdanteConmonPropertyChangedHandler (XDanteProcessDevice* record) = 0;
    virtual void XdeviceIdentityUpdateHandler (XDanteProcessDevice* record) = 0;
    virtual void XdeviceInterfaceUpdateHandler (XDanteProcessDevice* record, int interfaceNumber) = 0;
    virtual void XdeviceInterfaceOnlineStatusUpdateHandler (XDanteProcessDevice* record, int interfaceNumber, bool online, juce::uint32 linkSpeed) = 0;
    virtual void XdeviceInterfaceDetailUpdateHandler (XDanteProcessDevice* record, int interfaceNumber) = 0;
    virtual void XdeviceVersionUpdateHandler (XDanteProcessDevice* record) = 0;
    virtual void XdeviceSamplingRateUpdateHandler (XDanteProcessDevice* record) = 0;
    virtual void XdeviceEncodingUpdateHandler (XDanteProcessDevice* record) = 0;
    virtual void XdeviceClockingDetailUpdateHandler (XDanteProcessDevice* record) = 0;
    virtual void XdeviceClockingStateUpdateHandler (XDanteProcessDevice* record, int interfaceNumber) = 0;
    virtual void XdeviceIfstatUpdateHandler (XDanteProcessDevice* record, int interfaceNumber) = 0;
    virtual void XdeviceUnicastLatencyUpdateHandler (XDanteProcessDevice* record) = 0;
    virtual void XdeviceNumberOfDanteIOUpdateHandler (XDanteProcessDevice* record, int inputs, int outputs) = 0;
    virtual void XdeviceDanteTransmitChannelNameChangedHandler (XDanteProcessDevice* record, int channel) = 0;
    virtual void XdeviceDanteTransmitChannelInfoChangedHandler (XDanteProcessDevice* record, int channel) = 0;
    virtual void XdeviceDanteReceiveChannelNameChangedHandler (XDanteProcessDevice* record, int channel) = 0;
    virtual void XdeviceDanteReceiveChannelConnectionChangedHandler (XDanteProcessDevice* record, int channel) = 0;
    virtual void XdeviceDanteReceiveChannelInfoChangedHandler (XDanteProcessDevice* record, int channel) = 0;
    /** The record's interface status names another MAC-derived ID than the record took: the
        device its name reaches is another one now (a chain of renames, a replaced unit). Told
        before the record takes the new ID. */
    virtual void XdanteDeviceIDChangedHandler (XDanteProcessDevice* record, juce::int64 newID) = 0;
    /** One interface of the record's former device, whose status came under the record's name
        again (two live devices of one name): the values of the status, stored nowhere; deviceID
        is the former device's. */
    virtual void XdeviceFormerInterfaceHandler (XDanteProcessDevice* record, juce::int64 deviceID, int numInterfaces, int interfaceNumber,
                                                const juce::uint8* mac, juce::uint32 address, bool online, juce::uint32 linkSpeed) = 0;
    /** Another record took the record's ID: the device its name reaches is its former device
        again (a chain of renames undone). */
    virtual void XdanteDeviceFormerDeviceBackHandler (XDanteProcessDevice* record) = 0;
    /** A channel request of a control command was not carried out. */
    virtual void XdanteChannelRequestRefusedHandler (XDanteProcessDevice* record, XDanteChannelRequest request, QueltoDanteRefusal reason) = 0;
    virtual void XdanteCMMCurrentPrimaryInterfaceUpdated (const juce::String& name) = 0;
    virtual void XdanteCMMAvailableNetworkInterfaceUpdated (const juce::StringArray& names) = 0;
};

//==============================================================================
/** The changes of one Dante device, named by its Dante device name; the Dante device proxy
    manager implements it. The hub calls its listeners on the message thread. */
class XDanteNetworkListener
{
public:
    virtual ~XDanteNetworkListener() = default;

    virtual void XdeviceOnlineStatusUpdateHandler (const juce::String& name, bool online) = 0;
    virtual void XdeviceIdentityUpdateHandler (const juce::String& name, const juce::String& manufacturerName, juce::uint64 manufacturerID,
                                               const juce::String& modelName, juce::uint64 modelID, const juce::String& modelVersion) = 0;
    virtual void XdeviceInterfaceUpdateHandler (const juce::String& name, juce::int64 deviceID, int numInterfaces, int interfaceNumber,
                                                const juce::uint8* mac, juce::uint32 address) = 0;
    virtual void XdeviceInterfaceOnlineStatusUpdateHandler (const juce::String& name, juce::int64 deviceID, int interfaceNumber, bool online,
                                                            juce::uint32 linkSpeed) = 0;
    /** The interface reports of a second device under the name, whose hub record is another
        device's (the record's former device heard again): they bind nothing to the name. */
    virtual void XdeviceNamesakeInterfaceUpdateHandler (const juce::String& name, juce::int64 deviceID, int numInterfaces, int interfaceNumber,
                                                        const juce::uint8* mac, juce::uint32 address) = 0;
    virtual void XdeviceNamesakeInterfaceOnlineStatusUpdateHandler (const juce::String& name, juce::int64 deviceID, int interfaceNumber, bool online,
                                                                    juce::uint32 linkSpeed) = 0;
    virtual void XdeviceInterfaceDetailUpdateHandler (const juce::String& name, int interfaceNumber, juce::uint32 subnet, juce::uint32 gateway,
                                                      juce::uint32 dns, bool dhcp) = 0;
    virtual void XdeviceVersionUpdateHandler (const juce::String& name, const juce::String& danteModelName, const juce::String& softwareVersion,
                                              const juce::String& firmwareVersion, juce::uint32 capabilityFlags) = 0;
    virtual void XdeviceSamplingRateUpdateHandler (const juce::String& name, juce::uint64 rate, const juce::Array<juce::uint64>& available) = 0;
    virtual void XdeviceEncodingUpdateHandler (const juce::String& name, juce::uint64 encoding, const juce::Array<juce::uint64>& available) = 0;
    virtual void XdeviceClockingDetailUpdateHandler (const juce::String& name, QueltoDanteClockServoState servo, bool preferred, int drift,
                                                     int maxDrift, juce::uint16 capabilities) = 0;
    virtual void XdeviceClockingStateUpdateHandler (const juce::String& name, int interfaceNumber, QueltoDanteClockState state) = 0;
    virtual void XdeviceIfstatUpdateHandler (const juce::String& name, int interfaceNumber, juce::uint64 transmit, juce::uint64 receive,
                                             juce::uint16 flags) = 0;
    virtual void XdeviceUnicastLatencyUpdateHandler (const juce::String& name, juce::uint64 latency, juce::uint64 framesPerPacket,
                                                     juce::uint64 minimum) = 0;
    virtual void XdeviceNumberOfDanteIOUpdateHandler (const juce::String& name, int inputs, int outputs) = 0;
    virtual void XdeviceDanteTransmitChannelNameChangedHandler (const juce::String& name, int channel, const juce::String& channelName,
                                                                const juce::String& label) = 0;
    virtual void XdeviceDanteTransmitChannelInfoChangedHandler (const juce::String& name, int channel, int sampleRate, bool enabled, bool muted) = 0;
    virtual void XdeviceDanteReceiveChannelNameChangedHandler (const juce::String& name, int channel, const juce::String& channelName) = 0;
    virtual void XdeviceDanteReceiveChannelConnectionChangedHandler (const juce::String& name, int channel, const juce::String& subscription) = 0;
    virtual void XdeviceDanteReceiveChannelInfoChangedHandler (const juce::String& name, int channel, int sampleRate, bool muted) = 0;
    /** A channel setting asked of the device was not carried out: refused before it left, by the
        device, or never answered. proxyID: the real ID of the proxy that asked for it
        (XDanteChannelRequest::C_noProxyID when none did: the name tells). */
    virtual void XdeviceDanteChannelRequestRefusedHandler (const juce::String& name, int channel, QueltoDanteChannelSetting setting,
                                                           QueltoDanteRefusal reason, juce::int64 proxyID) = 0;
    /** A channel setting asked of the device while this program's rename of it waited was not
        sent: the stack took the rename (newName), and the record of the old name goes. */
    virtual void XdeviceDanteChannelRequestRenamedHandler (const juce::String& name, int channel, QueltoDanteChannelSetting setting,
                                                           juce::int64 proxyID, const juce::String& newName) = 0;
};

//==============================================================================
/** The network interfaces the local CMM service offers and uses; told on the message thread. */
class XDanteCMMNetworkListener
{
public:
    virtual ~XDanteCMMNetworkListener() = default;

    virtual void XdanteCMMCurrentPrimaryInterfaceUpdated (const juce::String& name) = 0;
    virtual void XdanteCMMAvailableNetworkInterfaceUpdated (const juce::StringArray& names) = 0;
};

//==============================================================================
/** Errors of the Dante integration the user must hear of; told on the message thread. */
class XDanteSystemErrorListener
{
public:
    virtual ~XDanteSystemErrorListener() = default;

    virtual void XdanteSystemErrorHandler (QueltoDanteErrorType type, const juce::String& text) = 0;
};
