// The Dante commands of the device proxy: the proxy's own step (the device's name; for channel
// settings the channel checked against the device's and the requested value stored and marked
// pending), then the hub's, which never waits. A channel request the hub or the device refuses
// comes back through the proxy manager (XdeviceDanteChannelRequestRefused).

#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/dante/XDanteRefusals.h"
#include "services/XLogger.h"
#include "services/XNameByteLimit.h"

// Fetches the name the hub's commands are addressed by. The record is read under the state lock
// and the name is copied out, so the caller can go on once the lock is released. With no record
// the failure is logged under the command's name, false comes back and name is left as it was.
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

namespace
{
    /** Why the proxy's name does not reach its own device now, or empty (no manager: nothing to
        check). */
    juce::String xwhyUnreachable (const XDanteDeviceProxy& proxy)
    {
        // An empty answer means go ahead, so without a manager the command is let through. Text,
        // when there is some, is the reason that ends up in the log or in the refusal.
        auto* manager = XDanteDeviceProxyManager::XgetInstanceIfExists();
        return manager != nullptr ? manager->XwhyUnreachable (proxy) : juce::String();
    }

    void xlogNotReached (const char* command, const juce::String& name, const juce::String& why)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XDanteDeviceProxy->") + command + ": not sent to \"" + XLogger::XoutsideText (name) + "\": "
                                       + XLogger::XoutsideText (why));
    }
}

// Gate for the commands that concern the whole device: true means that name is filled and leads to
// this very device. On false name may be filled all the same, so callers have to go by the result.
bool XDanteDeviceProxy::xreachableName (const char* command, juce::String& name) const
{
    if (! xcommandName (command, name))
        return false;

    // Its name may be another device's now, or no device's: the change would reach that one.
    const auto why = xwhyUnreachable (*this);

    if (why.isEmpty())
        return true;

    xlogNotReached (command, name, why);
    return false;
}

// Stores a requested value and says what is left to do. Example: the device has A. A request for B
// sets reported to A and field to B. A request for C before the answer finds the bit set, so
// reported stays A and field becomes C. A refusal can then go back to A, the last value known from
// the device, and not to B, which was merely asked for.
template <typename T>
XDanteDeviceProxy::XChannelStep XDanteDeviceProxy::xrequestChannelValue (const juce::String& device, unsigned channel, PerChannel<T>& field,
                                                                         PerChannel<T>& reported, const T& value, QueltoDanteChannelSetting setting,
                                                                         const char* command)
{
    // Every channel the device reports is kept: one it does not report is refused, aloud,
    // before anything changes.
    XfitChannelTables();

    // This check has to come before field, reported and channelPendingChanges are indexed with the
    // channel below.
    if (! field.XhasChannel ((int) channel))
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XDanteDeviceProxy->") + command + ": Invalid channel number :" + juce::String ((juce::int64) channel));
        XDanteRefusals::XtellChannelRefused (device, (int) channel, setting, DANTE_REFUSED_NO_CHANNEL);
        return XChannelStep::refused;
    }

    // The comparison is with the stored value, which may itself still be pending, so asking twice
    // for the same value sends one request.
    if (field[channel] == value)
        return XChannelStep::unchanged;

    // The setting's number doubles as its bit in the channel's 16-bit mask, so a pending name and
    // a pending mute of one channel are tracked apart.
    const auto pendingBit = (juce::uint16) setting;

    // While nothing is pending the stored value is the device's: a refusal puts it back.
    if ((channelPendingChanges[channel] & pendingBit) == 0)
        reported[channel] = field[channel];

    field[channel] = value;
    // Or-ing keeps the bits of the channel's other pending settings; the cast brings the int
    // result back to 16 bits.
    channelPendingChanges[channel] = (juce::uint16) (channelPendingChanges[channel] | pendingBit);
    return XChannelStep::send;
}

// The limit counts bytes, not characters, so a text with non-ASCII letters can be refused although
// it looks short enough. Xcheck supplies the reason in refusal, which goes out with the channel
// and setting. Nothing has been stored at this point, so there is nothing to put back.
bool XDanteDeviceProxy::xacceptChannelName (const juce::String& device, unsigned channel, const juce::String& text, QueltoDanteChannelSetting setting,
                                            const char* command)
{
    juce::String refusal;

    if (XNameByteLimit::Xcheck (text, C_danteChannelNameBytes, refusal))
        return true;

    XLogger::Xlog (XLOG_ERROR, juce::String ("XDanteDeviceProxy->") + command + ": Name of " + juce::String (XNameByteLimit::XbytesOf (text))
                                   + " bytes refused for channel " + juce::String ((juce::int64) channel));
    XDanteRefusals::XtellChannelRefused (device, (int) channel, setting, refusal);
    return false;
}

// When the name does not reach the device, nothing is sent and the log alone tells of it: the
// caller gets no result. The other whole-device commands below, up to
// XconfigDeviceUnicastPerformance, follow the same pattern.
void XDanteDeviceProxy::XsendDeviceSoftReset()
{
    juce::String name;

    if (xreachableName ("XsendDeviceSoftReset", name))
        XDanteBase::XgetInstance().XsendDeviceSoftReset (name);
}

void XDanteDeviceProxy::XsendDeviceIdentify()
{
    juce::String name;

    if (xreachableName ("XsendDeviceIdentify", name))
        XDanteBase::XgetInstance().XsendDeviceIdentify (name);
}

void XDanteDeviceProxy::XsendDeviceIfstatClearError()
{
    juce::String name;

    if (xreachableName ("XsendDeviceIfstatClearError", name))
        XDanteBase::XgetInstance().XsendDeviceIfstatClearError (name);
}

// Unlike a channel setting, the wanted value is neither stored nor marked pending here. The proxy
// learns the new state when the device reports its clocking through the manager.
void XDanteDeviceProxy::XconfigDeviceClockingPerferredMaster (bool preferred)
{
    juce::String name;

    if (xreachableName ("XconfigDeviceClockingPerferredMaster", name))
        XDanteBase::XgetInstance().XconfigClockingPerferredMaster (name, preferred);
}

void XDanteDeviceProxy::XconfigDeviceClockingSlaveOnly (bool enabled)
{
    juce::String name;

    if (xreachableName ("XconfigDeviceClockingSlaveOnly", name))
        XDanteBase::XgetInstance().XconfigClockingSlaveOnly (name, enabled);
}

// The rate goes to the hub as given; it is not compared here with the rates the device reported as
// available.
void XDanteDeviceProxy::XconfigDeviceSamplingRate (juce::uint64 rate)
{
    juce::String name;

    if (xreachableName ("XconfigDeviceSamplingRate", name))
        XDanteBase::XgetInstance().XconfigSamplingRate (name, rate);
}

void XDanteDeviceProxy::XconfigDeviceEncodingFormat (juce::uint64 encoding)
{
    juce::String name;

    if (xreachableName ("XconfigDeviceEncodingFormat", name))
        XDanteBase::XgetInstance().XconfigEncodingFormat (name, encoding);
}

void XDanteDeviceProxy::XconfigDeviceInterfaceDynamic (int interfaceNumber)
{
    juce::String name;

    if (xreachableName ("XconfigDeviceInterfaceDynamic", name))
        XDanteBase::XgetInstance().XconfigDeviceInterfaceDynamic (name, interfaceNumber);
}

// The casts keep the bit pattern of the four values, so an int of -1 arrives as 4294967295. Values
// whose top bit is set are negative as int and come through unchanged in their bits.
void XDanteDeviceProxy::XconfigDeviceInterfaceStatic (int interfaceNumber, int address, int subnet, int dns, int gateway)
{
    juce::String name;

    if (xreachableName ("XconfigDeviceInterfaceStatic", name))
        XDanteBase::XgetInstance().XconfigDeviceInterfaceStatic (name, interfaceNumber, (juce::uint32) address, (juce::uint32) subnet, (juce::uint32) dns,
                                                                 (juce::uint32) gateway);
}

void XDanteDeviceProxy::XconfigDeviceUnicastPerformance (juce::uint64 latencyMicroseconds, juce::uint64 framesPerPacket)
{
    juce::String name;

    if (xreachableName ("XconfigDeviceUnicastPerformance", name))
        XDanteBase::XgetInstance().XconfigDeviceUnicastPerformance (name, latencyMicroseconds, framesPerPacket);
}

// Shared path of the channel settings: name, text length, storing, reachability, then the hub.
// True means that the request was handed over or that the value was stored already, not that the
// device accepted it. send runs before this returns, so the lambdas passed in may capture their
// caller's arguments by reference.
template <typename T, typename Send>
bool XDanteDeviceProxy::xchannelCommand (const char* command, unsigned channel, PerChannel<T>& field, PerChannel<T>& reported, const T& value,
                                         QueltoDanteChannelSetting setting, Send&& send)
{
    juce::String name;

    if (! xcommandName (command, name))
        return false;

    // A name for a channel's fixed field is refused before anything changes.
    if constexpr (std::is_same_v<T, juce::String>)
        if ((setting == DANTE_CHANNEL_RX_NAME || setting == DANTE_CHANNEL_TX_LABEL) && ! xacceptChannelName (name, channel, value, setting, command))
            return false;

    const auto step = xrequestChannelValue (name, channel, field, reported, value, setting, command);

    // Both outcomes without a request end here: unchanged returns true, refused returns false. The
    // refusal was already logged and told by xrequestChannelValue.
    if (step != XChannelStep::send)
        return step != XChannelStep::refused;

    // A name that does not reach this device now would carry the change to another: it stays
    // here, refused, as any refusal is.
    if (const auto why = xwhyUnreachable (*this); why.isNotEmpty())
    {
        xlogNotReached (command, name, why);

        // The new value is already stored and marked pending, so it has to be put back before the
        // refusal is told. If xputBackRefused returns false, no refusal is told.
        if (xputBackRefused ((int) channel, setting))
            XDanteRefusals::XtellChannelRefused (name, (int) channel, setting, why);

        return false;
    }

    // The request carries the proxy's real ID: its refusal comes back here whatever the device
    // is named by then. A placeholder's ID is in no map (and is given out again): its refusal
    // goes by the name.
    const auto id = (juce::int64) XgetDeviceIDNumber();
    // A proxy keyed by ID 7 sends 7 along. One still on a placeholder sends C_noProxyID instead.
    send (XDanteBase::XgetInstance(), name, id < XDanteDeviceProxyManager::C_firstPlaceholderID ? id : XDanteChannelRequest::C_noProxyID);
    return true;
}

// The subscription is stored as channel@device, while the hub gets the two parts separately.
// Transmit channel "Vox" of device "Stage" is stored as "Vox@Stage".
bool XDanteDeviceProxy::XconfigConnectDeviceReceiveChannel (unsigned channel, const juce::String& transmitDevice, const juce::String& transmitChannel)
{
    return xchannelCommand ("XconfigConnectDeviceReceiveChannel", channel, receiveConnectionNames, reportedReceiveConnectionNames,
                            transmitChannel + "@" + transmitDevice, DANTE_CHANNEL_RX_CONNECTION, [&] (XDanteBase& hub, const juce::String& name, juce::int64 id)
                            { hub.XconfigConnectDeviceReceiveChannel (name, channel, transmitDevice, transmitChannel, id); });
}

// No connection is stored as an empty string. A channel whose stored connection is already empty
// counts as unchanged: true comes back and no request goes out.
bool XDanteDeviceProxy::XconfigClearDeviceReceiveChannel (unsigned channel)
{
    return xchannelCommand ("XconfigClearDeviceReceiveChannel", channel, receiveConnectionNames, reportedReceiveConnectionNames, juce::String(),
                            DANTE_CHANNEL_RX_CONNECTION, [&] (XDanteBase& hub, const juce::String& name, juce::int64 id) { hub.XconfigClearDeviceReceiveChannel (name, channel, id); });
}

bool XDanteDeviceProxy::XconfigSetDeviceReceiveChannelName (unsigned channel, const juce::String& channelName)
{
    return xchannelCommand ("XconfigSetDeviceReceiveChannelName", channel, receiveChannelNames, reportedReceiveChannelNames, channelName,
                            DANTE_CHANNEL_RX_NAME, [&] (XDanteBase& hub, const juce::String& name, juce::int64 id)
                            { hub.XconfigSetDeviceReceiveChannelName (name, channel, channelName, id); });
}

bool XDanteDeviceProxy::XconfigSetDeviceTransmitChannelLabel (unsigned channel, const juce::String& label)
{
    // The label the device carries now goes with the request: the new one replaces it.
    XfitChannelTables();
    // The old label has to be read before xchannelCommand, which overwrites the stored label
    // before it calls the lambda. For a channel the table lacks it stays empty, and
    // xchannelCommand then refuses the request.
    const auto oldLabel = transmitChannelLabels.XhasChannel ((int) channel) ? transmitChannelLabels[channel] : juce::String();

    return xchannelCommand ("XconfigSetDeviceTransmitChannelLabel", channel, transmitChannelLabels, reportedTransmitChannelLabels, label,
                            DANTE_CHANNEL_TX_LABEL, [&] (XDanteBase& hub, const juce::String& name, juce::int64 id)
                            { hub.XconfigSetDeviceTransmitChannelLabel (name, channel, oldLabel, label, id); });
}

bool XDanteDeviceProxy::XconfigSetDeviceReceiveChannelMute (unsigned channel, bool muted)
{
    return xchannelCommand ("XconfigSetDeviceReceiveChannelMute", channel, receiveChannelMuteStates, reportedReceiveChannelMuteStates, muted,
                            DANTE_CHANNEL_RX_MUTE, [&] (XDanteBase& hub, const juce::String& name, juce::int64 id) { hub.XconfigSetDeviceReceiveChannelMute (name, channel, muted, id); });
}

// Mute states are plain bools, so the text length check in xchannelCommand is compiled out for
// them.
bool XDanteDeviceProxy::XconfigSetDeviceTransmitChannelMute (unsigned channel, bool muted)
{
    return xchannelCommand ("XconfigSetDeviceTransmitChannelMute", channel, transmitChannelMuteStates, reportedTransmitChannelMuteStates, muted,
                            DANTE_CHANNEL_TX_MUTE, [&] (XDanteBase& hub, const juce::String& name, juce::int64 id) { hub.XconfigSetDeviceTransmitChannelMute (name, channel, muted, id); });
}

bool XDanteDeviceProxy::XconfigSetDeviceTransmitChannelEnable (unsigned channel, bool enabled)
{
    return xchannelCommand ("XconfigSetDeviceTransmitChannelEnable", channel, transmitChannelEnableStates, reportedTransmitChannelEnableStates, enabled,
                            DANTE_CHANNEL_TX_ENABLE, [&] (XDanteBase& hub, const juce::String& name, juce::int64 id)
                            { hub.XconfigSetDeviceTransmitChannelEnable (name, channel, enabled, id); });
}

// Asks for a new name but leaves the proxy's record on the old one. The record changes when
// reports arrive under the new name and the manager moves the proxy to it.
void XDanteDeviceProxy::XconfigSetDeviceName (const juce::String& newName)
{
    juce::String name;

    if (! xcommandName ("XconfigSetDeviceName", name))
        return;

    // xreachableName is not used here because a refused rename is also told, with both names, and
    // not just logged.
    if (const auto why = xwhyUnreachable (*this); why.isNotEmpty())
    {
        xlogNotReached ("XconfigSetDeviceName", name, why);
        XDanteRefusals::XtellRenameRefused (name, newName, why);
        return;
    }

    XDanteBase::XgetInstance().XconfigSetDeviceName (name, newName);
}
