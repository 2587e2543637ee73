// The Dante commands of the hub: each finds the device's record on the processing thread and
// sends a ConMon control or query, or asks the route processor.

#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteBrowseProcessor.h"
#include "net/dante/XDanteConmonProcessor.h"
#include "net/dante/XDanteProcessDevice.h"
#include "net/dante/XDanteRefusals.h"
#include "net/dante/XDanteRouteProcessor.h"
#include "net/dante/XDanteText.h"
#include "services/XLiteral.h"

#include <arpa/inet.h>

void XDanteBase::xwithRecord (const juce::String& name, const juce::String& notFound, std::function<void (XDanteProcessDevice&)> command,
                              std::function<void()> unknown, const juce::String& notFoundTail)
{
    XDanteBrowseProcessor::XrunOnProcessingThread ([name, notFound, notFoundTail, command = std::move (command), unknown = std::move (unknown)]
    {
        auto* record = XDanteProcessDeviceList::XgetInstance().XgetProcessDevice (name);

        if (record == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, notFound + XLogger::XoutsideText (name) + notFoundTail);

            if (unknown)
                unknown();

            return;
        }

        command (*record);
    });
}

void XDanteBase::xwithChannelRecord (const juce::String& name, const juce::String& notFound, XDanteChannelRequest request,
                                     std::function<void (XDanteProcessDevice&)> command, const juce::String& notFoundTail)
{
    xwithRecord (name, notFound, [request, command = std::move (command)] (XDanteProcessDevice& record)
    {
        // Behind this program's rename of the device: it goes only where the rename did not.
        if (auto* hub = XgetInstanceIfExists())
        {
            if (auto* rename = hub->xrenameOf (record))
            {
                rename->behind.emplace_back (request, command);
                return;
            }
        }

        command (record);
    }, [name, request] { xtellChannelRefused (name, request, DANTE_REFUSED_NOT_SENT); }, notFoundTail);
}

void XDanteBase::xtellChannelRefused (const juce::String& name, XDanteChannelRequest request, QueltoDanteRefusal reason)
{
    xtellNetworkListeners ([name, request, reason] (XDanteNetworkListener& listener)
                           { listener.XdeviceDanteChannelRequestRefusedHandler (name, (int) request.channel, request.setting, reason, request.proxyID); });
}

void XDanteBase::xtellRenameRefused (const juce::String& name, const juce::String& newName, std::function<juce::String()> why)
{
    XrunOnMessageThread ([name, newName, why = std::move (why)] { XDanteRefusals::XtellRenameRefused (name, newName, why()); });
}

void XDanteBase::XdanteChannelRequestRefusedHandler (XDanteProcessDevice* record, XDanteChannelRequest request, QueltoDanteRefusal reason)
{
    if (record != nullptr && request.XisSet())
        xtellChannelRefused (record->danteDeviceName, request, reason);
}

namespace
{
    /** Sends a control body built by fill to the record's device. */
    template <typename Fill, typename Size>
    void xsendControl (XDanteProcessDevice& record, Fill&& fill, Size&& size)
    {
        juce::uint8 body[64] {};
        fill (body);
        XDanteConmonProcessor::XgetInstance().xsendConMonControlMessage (&record, body, size (body));
    }
}

void XDanteBase::XsendDeviceIfstatQuery (const juce::String& name)
{
    xwithRecord (name, "XDanteBase::XsendDeviceIfstatQuery: Cannot obtain destination device :", [] (XDanteProcessDevice& record)
    {
        xsendControl (record, [] (juce::uint8* body) { conmon_vivavazo_init_ifstats_control (body, 0); },
                      [] (const juce::uint8*) { return conmon_vivavazo_ifstats_control_get_size(); });
    });
}

void XDanteBase::XsendDeviceSoftReset (const juce::String& name)
{
    xwithRecord (name, "XDanteBase::XsendDeviceSoftReset: Cannot obtain destination device :",
                 [] (XDanteProcessDevice& record) { XDanteConmonProcessor::XgetInstance().XsendDeviceSoftReset (&record); });
}

void XDanteBase::XsendDeviceIdentify (const juce::String& name)
{
    xwithRecord (name, "XDanteBase::XsendDeviceIdentify: Cannot obtain destination device :",
                 [] (XDanteProcessDevice& record) { XDanteConmonProcessor::XgetInstance().XsendQueryMessage (&record, 0x0063); });
}

void XDanteBase::XsendDeviceIfstatClearError (const juce::String& name)
{
    xwithRecord (name, "XDanteBase::XsendDeviceIfstatClearError: Cannot obtain destination device :", [] (XDanteProcessDevice& record)
    {
        xsendControl (record, [] (juce::uint8* body)
        {
            conmon_vivavazo_init_ifstats_control (body, 0);
            conmon_vivavazo_ifstats_control_set_clear_errors (body);
        }, [] (const juce::uint8*) { return conmon_vivavazo_ifstats_control_get_size(); });
    });
}

void XDanteBase::XconfigClockingPerferredMaster (const juce::String& name, bool preferred)
{
    xwithRecord (name, "XDanteBase::XconfigClockingPerferredMaster: Cannot obtain destination device :", [preferred] (XDanteProcessDevice& record)
    {
        xsendControl (record, [preferred] (juce::uint8* body)
        {
            conmon_vivavazo_init_clocking_control (body, 0);
            conmon_vivavazo_clocking_control_set_preferred (body, preferred ? 1 : 0);
        }, [] (const juce::uint8*) { return conmon_vivavazo_clocking_control_get_size(); });
    });
}

void XDanteBase::XconfigClockingSlaveOnly (const juce::String& name, bool enabled)
{
    xwithRecord (name, "XDanteBase::XconfigClockingSlaveOnly: Cannot obtain destination device :", [enabled] (XDanteProcessDevice& record)
    {
        xsendControl (record, [enabled] (juce::uint8* body)
        {
            conmon_vivavazo_init_clocking_control (body, 0);
            conmon_vivavazo_clocking_control_set_slave_only_enabled (body, enabled ? 1 : 0);
        }, [] (const juce::uint8*) { return conmon_vivavazo_clocking_control_get_size(); });
    });
}

void XDanteBase::XconfigSamplingRate (const juce::String& name, juce::uint64 rate)
{
    xwithRecord (name, "XDanteBase::XconfigSamplingRate: Cannot obtain destination device :", [rate] (XDanteProcessDevice& record)
    {
        xsendControl (record, [rate] (juce::uint8* body)
        {
            conmon_vivavazo_init_srate_control (body, 0);
            conmon_vivavazo_srate_control_set_rate (body, (juce::uint32) rate);
        }, [] (const juce::uint8*) { return conmon_vivavazo_srate_control_get_size(); });
    });
}

void XDanteBase::XconfigEncodingFormat (const juce::String& name, juce::uint64 encoding)
{
    xwithRecord (name, "XDanteBase::XconfigEncodingFormat: Cannot obtain destination device :", [encoding] (XDanteProcessDevice& record)
    {
        xsendControl (record, [encoding] (juce::uint8* body)
        {
            conmon_vivavazo_init_enc_control (body, 0);
            conmon_vivavazo_enc_control_set_encoding (body, (juce::uint16) encoding);
        }, [] (const juce::uint8*) { return conmon_vivavazo_enc_control_get_size(); });
    });
}

void XDanteBase::XconfigDeviceInterfaceDynamic (const juce::String& name, int interfaceNumber)
{
    xwithRecord (name, "XDanteBase::XconfigDeviceInterfaceDynamic: Cannot obtain destination device :", [interfaceNumber] (XDanteProcessDevice& record)
    {
        juce::uint8 body[64] {};
        conmon_vivavazo_init_interface_control (body, 0);
        conmon_vivavazo_interface_control_set_interface_address_dynamic (body, (juce::uint16) interfaceNumber);
        XDanteConmonProcessor::XgetInstance().xsendControlThenSoftReset (&record, body, conmon_vivavazo_interface_control_get_size (body));
    });
}

void XDanteBase::XconfigDeviceInterfaceStatic (const juce::String& name, int interfaceNumber, juce::uint32 address, juce::uint32 subnet,
                                                juce::uint32 dns, juce::uint32 gateway)
{
    xwithRecord (name, "XDanteBase::XconfigDeviceInterfaceStatic: Cannot obtain destination device :",
                 [interfaceNumber, address, subnet, dns, gateway] (XDanteProcessDevice& record)
    {
        juce::uint8 body[64] {};
        conmon_vivavazo_init_interface_control (body, 0);
        conmon_vivavazo_interface_control_set_interface_address_static (body, (juce::uint16) interfaceNumber, htonl (address), htonl (subnet),
                                                                        htonl (dns), htonl (gateway));
        XDanteConmonProcessor::XgetInstance().xsendControlThenSoftReset (&record, body, conmon_vivavazo_interface_control_get_size (body));
    });
}

void XDanteBase::XconfigDeviceUnicastPerformance (const juce::String& name, juce::uint64 latencyMicroseconds, juce::uint64 framesPerPacket)
{
    xwithRecord (name, "XDanteBase::XconfigDeviceUnicastPerformance: Cannot obtain destination device :",
                 [latencyMicroseconds, framesPerPacket] (XDanteProcessDevice& record)
                 {
                     XDanteRouteProcessor::XgetInstance().XsetDanteUnicastPerformance (&record, (juce::uint32) latencyMicroseconds,
                                                                                       (juce::uint16) framesPerPacket);
                 });
}

void XDanteBase::XconfigConnectDeviceReceiveChannel (const juce::String& name, juce::uint32 channel, const juce::String& transmitDevice,
                                                     const juce::String& transmitChannel, juce::int64 proxyID)
{
    // The device is named first; the channel number follows it in the not-found line.
    xwithChannelRecord (name, "XDanteBase::XconfigConnectDeviceReceiveChannel: Cannot obtain destination device :", { channel, DANTE_CHANNEL_RX_CONNECTION, proxyID },
                        [channel, transmitDevice, transmitChannel, proxyID] (XDanteProcessDevice& record)
                        { XDanteRouteProcessor::XgetInstance().XsubscribeReceiveChannel (&record, channel, transmitDevice, transmitChannel, proxyID); },
                        " Or Channel Number:" + juce::String (channel));
}

void XDanteBase::XconfigClearDeviceReceiveChannel (const juce::String& name, juce::uint32 channel, juce::int64 proxyID)
{
    xwithChannelRecord (name, "XDanteBase::XconfigClearDeviceReceiveChannel: Cannot obtain destination device :", { channel, DANTE_CHANNEL_RX_CONNECTION, proxyID },
                        [channel, proxyID] (XDanteProcessDevice& record) { XDanteRouteProcessor::XgetInstance().XunSubscribeReceiveChannel (&record, channel, proxyID); },
                        " Or Channel Number:" + juce::String (channel));
}

void XDanteBase::XconfigSetDeviceReceiveChannelName (const juce::String& name, juce::uint32 channel, const juce::String& channelName, juce::int64 proxyID)
{
    // Clearing a name gives the channel its default name on the device.
    const auto wanted = channelName.isEmpty() ? XdefaultChannelName (channel) : channelName;
    xwithChannelRecord (name, "XDanteBase::XconfigSetDeviceReceiveChannelName: Cannot obtain dante device:", { channel, DANTE_CHANNEL_RX_NAME, proxyID },
                        [channel, wanted, proxyID] (XDanteProcessDevice& record)
                        { XDanteRouteProcessor::XgetInstance().XsetReceiveChannelName (&record, channel, wanted, proxyID); });
}

void XDanteBase::XconfigSetDeviceTransmitChannelLabel (const juce::String& name, juce::uint32 channel, const juce::String& oldLabel,
                                                       const juce::String& newLabel, juce::int64 proxyID)
{
    xwithChannelRecord (name, "XDanteBase::XconfigSetDeviceTransmitChannelLabel: Cannot obtain dante device:", { channel, DANTE_CHANNEL_TX_LABEL, proxyID },
                        [channel, oldLabel, newLabel, proxyID] (XDanteProcessDevice& record)
                        { XDanteRouteProcessor::XgetInstance().XsetTransmitChannelLabel (&record, channel, oldLabel, newLabel, proxyID); });
}

void XDanteBase::XconfigSetDeviceReceiveChannelMute (const juce::String& name, juce::uint32 channel, bool muted, juce::int64 proxyID)
{
    xwithChannelRecord (name, "XDanteBase::XconfigSetDeviceReceiveChannelMute: Cannot obtain dante device:", { channel, DANTE_CHANNEL_RX_MUTE, proxyID },
                        [channel, muted, proxyID] (XDanteProcessDevice& record)
                        { XDanteRouteProcessor::XgetInstance().XsetReceiveChannelMute (&record, channel, muted, proxyID); });
}

void XDanteBase::XconfigSetDeviceTransmitChannelMute (const juce::String& name, juce::uint32 channel, bool muted, juce::int64 proxyID)
{
    xwithChannelRecord (name, "XDanteBase::XconfigSetDeviceTransmitChannelMute: Cannot obtain dante device:", { channel, DANTE_CHANNEL_TX_MUTE, proxyID },
                        [channel, muted, proxyID] (XDanteProcessDevice& record)
                        { XDanteRouteProcessor::XgetInstance().XsetTransmitChannelMute (&record, channel, muted, proxyID); });
}

void XDanteBase::XconfigSetDeviceTransmitChannelEnable (const juce::String& name, juce::uint32 channel, bool enabled, juce::int64 proxyID)
{
    xwithChannelRecord (name, "XDanteBase::XconfigSetDeviceTransmitChannelEnable: Cannot obtain dante device:", { channel, DANTE_CHANNEL_TX_ENABLE, proxyID },
                        [channel, enabled, proxyID] (XDanteProcessDevice& record)
                        { XDanteRouteProcessor::XgetInstance().XsetTransmitChannelEnable (&record, channel, enabled, proxyID); });
}

juce::String XDanteBase::XrenameRefusalText (int stackResult)
{
    switch ((aud_error_t) stackResult)
    {
        case AUD_ERR_INVALIDDATA:      return XLiteral::XgetLiteral (XMessageRow::danteRenameInvalidName);
        case AUD_ERR_INVALIDSTATE:
        case AUD_ERR_CLOSING:
        case AUD_ERR_INVALIDPARAMETER: return XLiteral::XgetLiteral (XMessageRow::danteRenameNotReady);
        default:                       return XLiteral::XformatLiteral (XMessageRow::danteRenameNotSent, { XdanteRoutingErrorText ((aud_error_t) stackResult) });
    }
}

juce::String XDanteBase::XrenameUnknownDeviceText()
{
    return XLiteral::XgetLiteral (XMessageRow::danteRenameUnknownDevice);
}

void XDanteBase::XconfigSetDeviceName (const juce::String& name, const juce::String& newName)
{
    xwithRecord (name, "XDanteBase::XconfigSetDeviceName: Cannot obtain dante device:", [name, newName] (XDanteProcessDevice& record)
    {
        if (auto* hub = XgetInstanceIfExists())
            hub->xaskRename (record, name, newName);
    }, [name, newName] { xtellRenameRefused (name, newName, [] { return XrenameUnknownDeviceText(); }); });
}

XDanteBase::Rename* XDanteBase::xrenameOf (const XDanteProcessDevice& record)
{
    for (auto& rename : renames)
        if (rename.record == &record)
            return &rename;

    return nullptr;
}

void XDanteBase::xaskRename (XDanteProcessDevice& record, const juce::String& name, const juce::String& newName)
{
    // A second rename before the first left: the newer name is the one asked.
    if (auto* waiting = xrenameOf (record))
    {
        XLogger::Xlog (XLOG_WARNING, "XDanteBase::XconfigSetDeviceName: \"" + XLogger::XoutsideText (name) + "\" to be renamed \""
                                         + XLogger::XoutsideText (newName) + "\", not \"" + XLogger::XoutsideText (waiting->newName) + "\"");
        waiting->newName = newName;
        return;
    }

    auto* route = XDanteRouteProcessor::XgetInstanceIfExists();
    auto* conmon = XDanteConmonProcessor::XgetInstanceIfExists();
    renames.push_back ({ &record, name, newName, route != nullptr ? route->XsubmittedMark() : 0, conmon != nullptr ? conmon->XsubmittedMark() : 0, {} });
    xrenameWhenDue (record);
}

void XDanteBase::xrenameWhenDue (XDanteProcessDevice& record)
{
    auto* rename = xrenameOf (record);

    if (rename == nullptr)
        return;

    // What the user asked of the device before the rename reaches it first: each request ends
    // answered, refused or timed out (the table gives a waiting one up after 10 s at most).
    auto* route = XDanteRouteProcessor::XgetInstanceIfExists();
    auto* conmon = XDanteConmonProcessor::XgetInstanceIfExists();

    if ((route != nullptr && route->XholdsRequestsUpTo (&record, rename->routeMark))
        || (conmon != nullptr && conmon->XholdsRequestsUpTo (&record, rename->conmonMark)))
        return;

    const auto taken = std::move (*rename);
    renames.erase (renames.begin() + (rename - renames.data()));
    const auto& name = taken.name;
    const auto& newName = taken.newName;
    const auto result = XDanteRouteProcessor::XgetInstance().XsetDanteDeviceName (&record, newName);

    // A rename that did not leave keeps the device under its name: its record stays, and what
    // waited behind the rename goes now.
    if (result != AUD_SUCCESS)
    {
        xtellRenameRefused (name, newName, [result] { return XrenameRefusalText ((int) result); });

        for (const auto& [request, command] : taken.behind)
            command (record);

        return;
    }

    XLogger::Xlog (XLOG_ERROR, "XDanteBase::XconfigSetDeviceName: Device Renamed to :" + XLogger::XoutsideText (newName));
    record.routingOpenPending = false;
    record.routingOpenRetriesLeft = 5;
    record.routingOpen = false;
    record.routingOpenWaitSeconds = 0;

    // What waited behind the rename never left: it is to be asked again under the new name.
    for (const auto& [request, command] : taken.behind)
        xtellNetworkListeners ([name, request = request, newName] (XDanteNetworkListener& listener)
                               { listener.XdeviceDanteChannelRequestRenamedHandler (name, (int) request.channel, request.setting, request.proxyID, newName); });

    // The device comes back under its new name as a new record.
    xremoveDevice (name);
}

void XDanteBase::xdropRename (XDanteProcessDevice& record)
{
    auto* rename = xrenameOf (record);

    if (rename == nullptr)
        return;

    const auto dropped = std::move (*rename);
    renames.erase (renames.begin() + (rename - renames.data()));
    xtellRenameRefused (dropped.name, dropped.newName, [] { return XDanteRefusals::XreasonText (DANTE_REFUSED_DEVICE_LEFT); });

    for (const auto& [request, command] : dropped.behind)
        xtellChannelRefused (dropped.name, request, DANTE_REFUSED_DEVICE_LEFT);
}
