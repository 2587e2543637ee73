// The Dante commands of the device proxy: the proxy's own step (the device's name; for channel
// settings the requested value stored and marked pending), then the hub's, which never waits.
// A refused channel request comes back through the proxy manager (XdeviceDanteChannelRequestRefused).

#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "services/XLogger.h"

bool XDanteDeviceProxy::xcommandName (const char* command, juce::String& name) const
{
    const juce::ScopedLock lock (XgetStateLock());
    auto* id = XgetDeviceIDObject();

    if (id == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XDanteDeviceProxy->") + command + ": Error getting Dante Device name.");
        return false;
    }

    name = id->deviceName;
    return true;
}

template <typename T>
bool XDanteDeviceProxy::xrequestChannelValue (unsigned channel, PerChannel<T>& field, PerChannel<T>& reported, const T& value, juce::uint16 pendingBit,
                                              const char* command)
{
    // The proxy keeps 128 channels: a channel beyond them is refused before anything changes.
    if (channel >= (unsigned) MAX_DANTE_CHANNELS)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XDanteDeviceProxy->") + command + ": Invalid channel number :" + juce::String (channel));
        return false;
    }

    if (field[channel] == value)
        return false;

    // While nothing is pending the stored value is the device's: a refusal puts it back.
    if ((channelPendingChanges[channel] & pendingBit) == 0)
        reported[channel] = field[channel];

    field[channel] = value;
    channelPendingChanges[channel] = (juce::uint16) (channelPendingChanges[channel] | pendingBit);
    return true;
}

void XDanteDeviceProxy::XsendDeviceSoftReset()
{
    juce::String name;

    if (xcommandName ("XsendDeviceSoftReset", name))
        XDanteBase::XgetInstance().XsendDeviceSoftReset (name);
}

void XDanteDeviceProxy::XsendDeviceIdentify()
{
    juce::String name;

    if (xcommandName ("XsendDeviceIdentify", name))
        XDanteBase::XgetInstance().XsendDeviceIdentify (name);
}

void XDanteDeviceProxy::XsendDeviceIfstatClearError()
{
    juce::String name;

    if (xcommandName ("XsendDeviceIfstatClearError", name))
        XDanteBase::XgetInstance().XsendDeviceIfstatClearError (name);
}

void XDanteDeviceProxy::XconfigDeviceClockingPerferredMaster (bool preferred)
{
    juce::String name;

    if (xcommandName ("XconfigDeviceClockingPerferredMaster", name))
        XDanteBase::XgetInstance().XconfigClockingPerferredMaster (name, preferred);
}

void XDanteDeviceProxy::XconfigDeviceClockingSlaveOnly (bool enabled)
{
    juce::String name;

    if (xcommandName ("XconfigDeviceClockingSlaveOnly", name))
        XDanteBase::XgetInstance().XconfigClockingSlaveOnly (name, enabled);
}

void XDanteDeviceProxy::XconfigDeviceSamplingRate (juce::uint64 rate)
{
    juce::String name;

    if (xcommandName ("XconfigDeviceSamplingRate", name))
        XDanteBase::XgetInstance().XconfigSamplingRate (name, rate);
}

void XDanteDeviceProxy::XconfigDeviceEncodingFormat (juce::uint64 encoding)
{
    juce::String name;

    if (xcommandName ("XconfigDeviceEncodingFormat", name))
        XDanteBase::XgetInstance().XconfigEncodingFormat (name, encoding);
}

void XDanteDeviceProxy::XconfigDeviceInterfaceDynamic (int interfaceNumber)
{
    juce::String name;

    if (xcommandName ("XconfigDeviceInterfaceDynamic", name))
        XDanteBase::XgetInstance().XconfigDeviceInterfaceDynamic (name, interfaceNumber);
}

void XDanteDeviceProxy::XconfigDeviceInterfaceStatic (int interfaceNumber, int address, int subnet, int dns, int gateway)
{
    juce::String name;

    if (xcommandName ("XconfigDeviceInterfaceStatic", name))
        XDanteBase::XgetInstance().XconfigDeviceInterfaceStatic (name, interfaceNumber, (juce::uint32) address, (juce::uint32) subnet, (juce::uint32) dns,
                                                                 (juce::uint32) gateway);
}

void XDanteDeviceProxy::XconfigDeviceUnicastPerformance (juce::uint64 latencyMicroseconds, juce::uint64 framesPerPacket)
{
    juce::String name;

    if (xcommandName ("XconfigDeviceUnicastPerformance", name))
        XDanteBase::XgetInstance().XconfigDeviceUnicastPerformance (name, latencyMicroseconds, framesPerPacket);
}

void XDanteDeviceProxy::XconfigConnectDeviceReceiveChannel (unsigned channel, const juce::String& transmitDevice, const juce::String& transmitChannel)
{
    juce::String name;

    if (xcommandName ("XconfigConnectDeviceReceiveChannel", name)
        && xrequestChannelValue (channel, receiveConnectionNames, reportedReceiveConnectionNames, transmitChannel + "@" + transmitDevice, PENDING_RX_CONNECTION,
                                 "XconfigConnectDeviceReceiveChannel"))
        XDanteBase::XgetInstance().XconfigConnectDeviceReceiveChannel (name, channel, transmitDevice, transmitChannel);
}

void XDanteDeviceProxy::XconfigClearDeviceReceiveChannel (unsigned channel)
{
    juce::String name;

    if (xcommandName ("XconfigClearDeviceReceiveChannel", name)
        && xrequestChannelValue (channel, receiveConnectionNames, reportedReceiveConnectionNames, juce::String(), PENDING_RX_CONNECTION,
                                 "XconfigClearDeviceReceiveChannel"))
        XDanteBase::XgetInstance().XconfigClearDeviceReceiveChannel (name, channel);
}

void XDanteDeviceProxy::XconfigSetDeviceReceiveChannelName (unsigned channel, const juce::String& channelName)
{
    juce::String name;

    if (xcommandName ("XconfigSetDeviceReceiveChannelName", name)
        && xrequestChannelValue (channel, receiveChannelNames, reportedReceiveChannelNames, channelName, PENDING_RX_NAME,
                                 "XconfigSetDeviceReceiveChannelName"))
        XDanteBase::XgetInstance().XconfigSetDeviceReceiveChannelName (name, channel, channelName);
}

void XDanteDeviceProxy::XconfigSetDeviceTransmitChannelLabel (unsigned channel, const juce::String& label)
{
    juce::String name;

    if (! xcommandName ("XconfigSetDeviceTransmitChannelLabel", name))
        return;

    const auto oldLabel = channel < (unsigned) MAX_DANTE_CHANNELS ? transmitChannelLabels[channel] : juce::String();

    if (xrequestChannelValue (channel, transmitChannelLabels, reportedTransmitChannelLabels, label, PENDING_TX_LABEL, "XconfigSetDeviceTransmitChannelLabel"))
        XDanteBase::XgetInstance().XconfigSetDeviceTransmitChannelLabel (name, channel, oldLabel, label);
}

void XDanteDeviceProxy::XconfigSetDeviceReceiveChannelMute (unsigned channel, bool muted)
{
    juce::String name;

    if (xcommandName ("XconfigSetDeviceReceiveChannelMute", name)
        && xrequestChannelValue (channel, receiveChannelMuteStates, reportedReceiveChannelMuteStates, muted, PENDING_RX_MUTE,
                                 "XconfigSetDeviceReceiveChannelMute"))
        XDanteBase::XgetInstance().XconfigSetDeviceReceiveChannelMute (name, channel, muted);
}

void XDanteDeviceProxy::XconfigSetDeviceTransmitChannelMute (unsigned channel, bool muted)
{
    juce::String name;

    if (xcommandName ("XconfigSetDeviceTransmitChannelMute", name)
        && xrequestChannelValue (channel, transmitChannelMuteStates, reportedTransmitChannelMuteStates, muted, PENDING_TX_MUTE,
                                 "XconfigSetDeviceTransmitChannelMute"))
        XDanteBase::XgetInstance().XconfigSetDeviceTransmitChannelMute (name, channel, muted);
}

void XDanteDeviceProxy::XconfigSetDeviceTransmitChannelEnable (unsigned channel, bool enabled)
{
    juce::String name;

    if (xcommandName ("XconfigSetDeviceTransmitChannelEnable", name)
        && xrequestChannelValue (channel, transmitChannelEnableStates, reportedTransmitChannelEnableStates, enabled, PENDING_TX_ENABLE,
                                 "XconfigSetDeviceTransmitChannelEnable"))
        XDanteBase::XgetInstance().XconfigSetDeviceTransmitChannelEnable (name, channel, enabled);
}

void XDanteDeviceProxy::XconfigSetDeviceName (const juce::String& newName)
{
    juce::String name;

    if (xcommandName ("XconfigSetDeviceName", name))
        XDanteBase::XgetInstance().XconfigSetDeviceName (name, newName);
}
