/*
 * Opens routing handles to Dante devices and uses them to read channel data, ping devices and
 * change subscriptions, names, labels, mutes and transmit settings. Queries, pings and channel
 * changes go through the shared request table: it hands a send step an entry index, the step
 * passes that entry's ID slot to the library, and a static result handler later finds the record
 * again by the ID. A send step can run after a wait, so it looks at the handle or channel afresh.
 * New values and refused channel requests are reported to the listeners. Background reading
 * advances one component per call of XsendNextBackgroundUpdateChannelCommand, and unanswered
 * requests end through xcheckRequestTimeOuts.
 */
#include "net/dante/XDanteRouteProcessor.h"

#include "net/dante/XDanteBrowseProcessor.h"
#include "net/dante/XDanteConmonProcessor.h"
#include "net/dante/XDanteProcessDevice.h"
#include "net/dante/XDanteText.h"
#include "services/XListenerCalls.h"

#include <algorithm>
#include <map>
#include <optional>

// Created by the first XgetInstance and destroyed by XdeleteInstance. Result handlers reach it
// through XgetInstanceIfExists, so a result that comes in after the deletion finds no processor
// instead of bringing a new one to life.
std::unique_ptr<XDanteRouteProcessor> XDanteRouteProcessor::C_Singleton;

namespace
{
    // Gives log lines a common start, so that shared helpers can name the public operation they
    // run for: "XsetReceiveChannelMute" becomes "XDanteRouteProcessor->XsetReceiveChannelMute: ".
    juce::String xprefix (const char* operation)
    {
        return juce::String ("XDanteRouteProcessor->") + operation + ": ";
    }
}

XDanteRouteProcessor::XDanteRouteProcessor() = default;

// Creates the processor on demand. A call after XdeleteInstance therefore yields a new one that
// knows none of the listeners registered with the old one.
XDanteRouteProcessor& XDanteRouteProcessor::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton.reset (new XDanteRouteProcessor());

    return *C_Singleton;
}

// Tears down in a fixed order: device handles, then the set they were opened from, then the
// processor itself. XcloseDevice and the set are members of the instance, so the reset has to come
// last. Without an instance the call does nothing.
void XDanteRouteProcessor::XdeleteInstance()
{
    if (C_Singleton == nullptr)
        return;

    // The stack keeps a set with open handles; every handle is closed before the set goes.
    if (XDanteProcessDeviceList::XhasInstance())
        for (auto* record : XDanteProcessDeviceList::XgetInstance().XgetAllProcessDevices())
            C_Singleton->XcloseDevice (record);

    if (C_Singleton->routingDevices != nullptr)
    {
        const auto result = dr_devices_delete (C_Singleton->routingDevices);

        // A failed deletion is only logged; the processor is destroyed all the same.
        if (result != AUD_SUCCESS)
            XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XdeleteInstance: Cannot delete the routing devices: " + XdanteErrorText (result));
    }

    C_Singleton.reset();
}

// Adding the same listener twice has no effect, so one XremoveListener is enough to undo it. The
// list holds plain pointers and does not own the listeners: one that is about to be destroyed has
// to be removed first.
void XDanteRouteProcessor::XaddListener (XDanteProcessorListener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void XDanteRouteProcessor::XremoveListener (XDanteProcessorListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

// Calls the function for the registered listeners. It is passed on as an lvalue rather than
// forwarded, because the same callable serves more than one listener.
template <typename Function>
void XDanteRouteProcessor::xnotify (Function&& function)
{
    XcallListenersLastFirst (listeners, function);
}

// The form for static result handlers, which have no object of their own: once the processor is
// gone, the notification is dropped.
template <typename Function>
void XDanteRouteProcessor::xnotifyIfAny (Function&& function)
{
    if (auto* processor = XgetInstanceIfExists())
        processor->xnotify (function);
}

// First step of the result handlers: takes the ID out of the table and gives back the record that
// asked, with the channel request too when the caller wants it. The two answers differ: found says
// that the ID was known, while the returned record can be null even then. A null ID or a deleted
// processor counts as not found.
XDanteProcessDevice* XDanteRouteProcessor::xrecordOfResult (dr_request_id_t requestID, bool& found, XDanteChannelRequest* request)
{
    XDanteProcessDevice* record = nullptr;
    auto* processor = XgetInstanceIfExists();
    found = requestID != nullptr && processor != nullptr && processor->table.xclearOutstandingRequest (requestID, record, request);

    // The answer to a background update ends the wait that holds back the channel reading in
    // xreadChannels. The ID is compared because other requests of the same device can be answered
    // in between, and these must leave the mark alone.
    if (found && record != nullptr && record->pendingUpdateRequestID == requestID)
        record->pendingUpdateRequestID = nullptr;

    return record;
}

//==============================================================================
void XDanteRouteProcessor::XopenDevice (XDanteProcessDevice* record)
{
    if (record == nullptr)
        return;

    // A handle still held would be lost by the open.
    XcloseDevice (record);

    dr_device* device = nullptr;
    // With no device set to open from, an error code takes the place of the library call, so both
    // failures end in the same log line below.
    const auto result = routingDevices != nullptr ? dr_device_open_remote (routingDevices, record->danteDeviceName.toRawUTF8(), &device)
                                                  : AUD_ERR_NOTINITIALISED;
    // Set whatever the result was: a failed open also leaves the record pending, with its wait
    // counted from zero.
    record->routingOpenPending = true;
    record->routingOpen = false;
    record->routingOpenWaitSeconds = 0;

    if (result == AUD_SUCCESS && device != nullptr)
    {
        record->routingDevice = device;
        dr_device_set_changed_callback (device, XdanteRoutingDeviceChangedHandler);
        return;
    }

    XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XopenDevice: Cannot Open device:\"" + XLogger::XoutsideText (record->danteDeviceName) + "\"");
}

// Closes the handle and clears what depended on it: the channel arrays, the awaited update ID and
// the record's place in the background queue. Requests already in the table stay there; their send
// steps notice the null handle or the null arrays. A record without a handle is left as it is.
void XDanteRouteProcessor::XcloseDevice (XDanteProcessDevice* record)
{
    if (record == nullptr || record->routingDevice == nullptr)
        return;

    dr_device_close (record->routingDevice);
    record->routingDevice = nullptr;
    // The channel arrays belong to the handle.
    record->txChannels = nullptr;
    record->rxChannels = nullptr;
    record->pendingUpdateRequestID = nullptr;

    // The two queues run in parallel: updateComponents[i] is the next component for
    // updateDevices[i], so both lose the same index. Walking from the back keeps the indexes still
    // to be visited valid after an erase.
    for (size_t i = updateDevices.size(); i-- > 0;)
    {
        if (updateDevices[i] == record)
        {
            updateDevices.erase (updateDevices.begin() + (std::ptrdiff_t) i);
            updateComponents.erase (updateComponents.begin() + (std::ptrdiff_t) i);
        }
    }
}

// Library callback that moves a device through its opening: resolved leads to the capabilities
// query, active to the reading of its channels. The callback brings only the handle, so the record
// is looked up by device name, and a device without a record is ignored.
void XDanteRouteProcessor::XdanteRoutingDeviceChangedHandler (dr_device* device, uint32_t changes)
{
    // The bits can report other kinds of change as well; without the state bit there is no new
    // state to act on.
    if ((changes & DR_CHANGE_STATE) == 0)
        return;

    auto* record = XDanteProcessDeviceList::XgetInstance().XgetProcessDevice (XdanteText (dr_device_get_name (device), DANTE_NAME_LENGTH));

    if (record == nullptr)
        return;

    switch (dr_device_get_state (device))
    {
        case DR_PUBLIC_STATE_ERROR:
            XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XdanteRoutingDeviceStatusChangedHandler:Device has entered the ERROR state: action='"
                                           + XdanteText (dr_device_get_error_state_action (device)) + ")'");
            break;

        case DR_PUBLIC_STATE_RESOLVED:
            // The query is not sent from inside the callback but put on the browse processor's
            // background list.
            XDanteBrowseProcessor::XgetInstance().XaddBackgroundRoutingQueryList (record, DANTE_ROUTING_QUERY_CAPABILITIES);
            break;

        case DR_PUBLIC_STATE_ACTIVE:
            if (auto* processor = XgetInstanceIfExists())
                processor->XupdateAllChannelInfo (record);

            break;

        default:
            break;
    }
}

// Takes the current channel lists from the handle and puts the record in the background queue,
// which then refreshes its components one after another. The data sent by the device arrives
// later, through XdanteRoutingComponentUpdateResultHandler.
void XDanteRouteProcessor::XupdateAllChannelInfo (XDanteProcessDevice* record)
{
    if (record == nullptr)
        return;

    if (record->routingDevice == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XupdateAllChannelInfo: Route Device Not Connected :" + XLogger::XoutsideText (record->danteDeviceName));
        return;
    }

    dr_device_get_txchannels (record->routingDevice, &record->numTxChannels, &record->txChannels);
    dr_device_get_rxchannels (record->routingDevice, &record->numRxChannels, &record->rxChannels);
    // Has to follow the two calls above, since the record's own tables are fitted to the counts
    // these have just stored.
    record->XfitChannelTables();

    const auto found = std::find (updateDevices.begin(), updateDevices.end(), record);

    if (found != updateDevices.end())
    {
        // A device already queued keeps its place but starts again at component 0. With a second
        // entry its components would be read twice: a device that had reached component 4 goes
        // back to 0 instead of being queued anew.
        updateComponents[(size_t) (found - updateDevices.begin())] = 0;
        return;
    }

    updateDevices.push_back (record);
    updateComponents.push_back (0);
}

// Asks the device for its capabilities; the answer is what tells the listeners whether routing
// opened. A null record or one without a handle is skipped silently.
void XDanteRouteProcessor::XsendRoutingCapabilitiesQurey (XDanteProcessDevice* record)
{
    if (record == nullptr || record->routingDevice == nullptr)
        return;

    table.XsubmitRequest (record, DANTE_REQUEST_CAPABILITY, C_capabilityTicks, [this, record] (int index)
    {
        // The handle may have been closed while the request waited for its entry. Releasing the
        // entry frees it at once, where it would otherwise stay taken until its time-out.
        if (record->routingDevice == nullptr)
        {
            table.XreleaseEntry (index);
            return;
        }

        if (dr_device_query_capabilities (record->routingDevice, XdanteRoutingCapabilitiesResultHandler, table.XidSlot (index)) != AUD_SUCCESS)
            XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XsendRoutingCapabilitiesQurey: Error query capabilities");
    }, "XDanteRouteProcessor->XsendRoutingCapabilitiesQurey: Too many outstanding requests! Abort!");
}

// Reports the end of the opening to the listeners for a failed query as well, with false in place
// of true, so they learn of both outcomes.
void XDanteRouteProcessor::XdanteRoutingCapabilitiesResultHandler (dr_device*, dr_request_id_t requestID, aud_error_t result)
{
    bool found = false;
    auto* record = xrecordOfResult (requestID, found);

    if (record == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XdanteRoutingCapabilitiesResultHandler: Unknown Device. Not handled!");
        return;
    }

    if (result != AUD_SUCCESS)
        XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XdanteRoutingCapabilitiesResultHandler: Error reading devie Capability for Device:"
                                       + XLogger::XoutsideText (record->danteDeviceName));

    xnotifyIfAny ([&] (XDanteProcessorListener& listener) { listener.XdanteDeviceRoutingOpenHandler (record, result == AUD_SUCCESS); });
}

//==============================================================================
void XDanteRouteProcessor::XpingDevice (XDanteProcessDevice* record, bool retry)
{
    if (record == nullptr)
        return;

    if (! record->pingPending)
        record->pingRetriesLeft = 10;
    else if (retry)
        --record->pingRetriesLeft;

    record->pingPending = true;

    table.XsubmitRequest (record, DANTE_REQUEST_PING, C_pingTicks, [this, record] (int index)
    {
        // Without a handle nothing is sent: the entry times out and is reported as a ping time-out.
        if (record->routingDevice == nullptr)
            return;

        const auto result = dr_device_ping (record->routingDevice, XdanteRoutingPingResultHandler, table.XidSlot (index));

        // As with a missing handle, the entry is kept: its time-out is reported as a ping
        // time-out, and the retries hang on that report.
        if (result != AUD_SUCCESS)
            XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XpingDevice: Cannot Ping device:\"" + XLogger::XoutsideText (record->danteDeviceName) + " Reason:"
                                           + XdanteErrorText (result));
    }, "XDanteRouteProcessor->XpingDevice: Too many outstanding requests! Abort!");
}

// Passes on the device's answer, good or bad. A ping that gets no answer does not come through
// here; xcheckRequestTimeOuts reports it.
void XDanteRouteProcessor::XdanteRoutingPingResultHandler (dr_device*, dr_request_id_t requestID, aud_error_t result)
{
    bool found = false;
    auto* record = xrecordOfResult (requestID, found);

    if (record == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XdanteRoutingPingHandler: Unknown request ID. Not handled!");
        return;
    }

    xnotifyIfAny ([&] (XDanteProcessorListener& listener) { listener.XdanteDevicePingResultHandler (record, result == AUD_SUCCESS); });
}

//==============================================================================
void XDanteRouteProcessor::XsendNextBackgroundUpdateChannelCommand()
{
    if (updateDevices.empty() || updateComponents.empty() || updateDevices.front() == nullptr || backgroundWaiting != nullptr)
        return;

    auto* record = updateDevices.front();

    if (updateComponents.front() > 6)
    {
        xfinishBackgroundUpdate (record);
        return;
    }

    // A device that lost its handle leaves the queue without the closing control messages, so that
    // it does not hold up those behind it.
    if (record->routingDevice == nullptr)
    {
        updateDevices.pop_front();
        updateComponents.pop_front();
        return;
    }

    // One step waits for its entry at a time; the lists move on only once it was sent.
    backgroundWaiting = record;

    table.XsubmitRequest (record, DANTE_REQUEST_ROUTING_UPDATE, C_updateTicks, [this, record] (int index)
    {
        // Cleared before the checks, so that each way out of this step lets the next call go on.
        backgroundWaiting = nullptr;

        // While the step waited, the device may have been closed, cleared or overtaken at the head
        // of the queue. The component number read below would then belong to another device, so
        // the entry is given back unused.
        if (updateDevices.empty() || updateDevices.front() != record || record->routingDevice == nullptr)
        {
            table.XreleaseEntry (index);
            return;
        }

        const auto component = updateComponents.front();
        // Marked stale first so that the update asks the device again instead of relying on the
        // copy the handle already has.
        dr_device_mark_component_stale (record->routingDevice, component);
        const auto result = dr_device_update_component (record->routingDevice, XdanteRoutingComponentUpdateResultHandler, table.XidSlot (index),
                                                        component);

        if (result != AUD_SUCCESS)
        {
            const auto text = XdanteRoutingErrorText (result);
            XLogger::Xlog (XLOG_ERROR, record->danteDeviceName.isEmpty()
                                           ? "XDanteRouteProcessor->XsendNextBackgroundUpdateChannelCommand: Error updating component " + juce::String (component)
                                                 + " for UNKNOWN device :" + text
                                           : "XDanteRouteProcessor->XsendNextBackgroundUpdateChannelCommand: Error updating component " + juce::String (component)
                                                 + " for device:" + XLogger::XoutsideText (record->danteDeviceName) + " :" + text);
            // The component number has not moved on, so a later call tries the same component
            // again.
            return;
        }

        // Remembering the ID makes xreadChannels hold back its channel reading until this update
        // is answered or times out. A success without an ID means that no answer will come, so the
        // entry must not stay in the table.
        if (table.XgetID (index) != nullptr)
            record->pendingUpdateRequestID = table.XgetID (index);
        else
            table.XreleaseEntry (index);   // nothing was asked, nothing to wait for

        // Advances once the request is out, without waiting for its answer. After component 5 the
        // head becomes 6; after component 6 the sum is 7 and the device is done.
        if (component + 1 < 7)
            updateComponents.front() = (juce::uint16) (component + 1);
        else
            xfinishBackgroundUpdate (record);
    }, "XDanteRouteProcessor->XsendNextBackgroundUpdateChannelCommand: Too many outstanding requests! Abort!", [this] { backgroundWaiting = nullptr; });
}

// Takes the device off the head of both queues and then sends it three control messages through
// the conmon processor. The caller has to make sure that the record is the one at the head,
// because the pops do not look at it.
void XDanteRouteProcessor::xfinishBackgroundUpdate (XDanteProcessDevice* record)
{
    updateDevices.pop_front();
    updateComponents.pop_front();

    auto& conmon = XDanteConmonProcessor::XgetInstance();
    // One buffer serves all three messages; it is initialised anew before each send, and the
    // matching size function tells how much of it belongs to the message.
    juce::uint8 body[40] {};
    conmon_vivavazo_init_srate_control (body, 0);
    conmon.xsendConMonControlMessage (record, body, conmon_vivavazo_srate_control_get_size());
    conmon_vivavazo_init_enc_control (body, 0);
    conmon.xsendConMonControlMessage (record, body, conmon_vivavazo_enc_control_get_size());
    conmon_vivavazo_init_clocking_control (body, 0);
    conmon.xsendConMonControlMessage (record, body, conmon_vivavazo_clocking_control_get_size());
}

// Refreshes one component at the request of a caller, outside the background queue. It shares the
// result handler with the background steps but does not set pendingUpdateRequestID, so it does not
// hold back the reading of channels.
void XDanteRouteProcessor::xupdateComponentOnRequest (XDanteProcessDevice* record, juce::uint32 component, const char* operation)
{
    if (record == nullptr)
        return;

    const auto prefix = xprefix (operation);

    if (record->routingDevice == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, prefix + "Route Device Not Connected :" + XLogger::XoutsideText (record->danteDeviceName));
        return;
    }

    // The prefix is captured as a string of its own, since the send step can run after this method
    // has returned.
    table.XsubmitRequest (record, DANTE_REQUEST_ROUTING_UPDATE, C_updateTicks, [this, record, component, prefix] (int index)
    {
        if (record->routingDevice == nullptr)
        {
            table.XreleaseEntry (index);
            return;
        }

        dr_device_mark_component_stale (record->routingDevice, component);
        const auto result = dr_device_update_component (record->routingDevice, XdanteRoutingComponentUpdateResultHandler, table.XidSlot (index),
                                                        component);

        if (result != AUD_SUCCESS)
        {
            XLogger::Xlog (XLOG_ERROR, prefix + "Error updating component :" + XdanteRoutingErrorText (result));
            table.XreleaseEntry (index);
        }
        else if (table.XgetID (index) == nullptr)
        {
            // Success without an ID means that nothing was sent. With no result to clear the
            // entry, it would stay until it was reported as a time-out.
            table.XreleaseEntry (index);
        }
    }, prefix + "Too many outstanding requests! Abort!");
}

void XDanteRouteProcessor::XupdateTransmitChannelInfo (XDanteProcessDevice* record)
{
    xupdateComponentOnRequest (record, DR_COMPONENT_TXCHANNELS, "XupdateTransmitChannelInfo");
}

void XDanteRouteProcessor::XupdateReceiveChannelInfo (XDanteProcessDevice* record)
{
    xupdateComponentOnRequest (record, DR_COMPONENT_RXCHANNELS, "XupdateReceiveChannelInfo");
}

void XDanteRouteProcessor::XupdateTransmitLabel (XDanteProcessDevice* record)
{
    xupdateComponentOnRequest (record, DR_COMPONENT_TXLABELS, "XupdateTransmitLabel");
}

void XDanteRouteProcessor::XupdateReceiveChannelFlow (XDanteProcessDevice* record)
{
    xupdateComponentOnRequest (record, DR_COMPONENT_RXFLOWS, "XupdateReceiveChannelFlow");
}

void XDanteRouteProcessor::XupdatePropertyInfo (XDanteProcessDevice* record)
{
    xupdateComponentOnRequest (record, DR_COMPONENT_PROPERTIES, "XupdatePropertyInfo");
}

// Common end of background and requested updates. The result carries no channel data, only the
// news that the handle's copy is fresh, so the values are then read from the handle. A failed
// update leaves the record's values as they were.
void XDanteRouteProcessor::XdanteRoutingComponentUpdateResultHandler (dr_device*, dr_request_id_t requestID, aud_error_t result)
{
    bool found = false;
    auto* record = xrecordOfResult (requestID, found);

    // Tests found rather than the record: a known ID whose record is null is no unknown request
    // and passes without an error line.
    if (! found)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XdanteRoutingComponentUpdateResultHandler: Unknown request ID. Not handled!");
        return;
    }

    auto* processor = XgetInstanceIfExists();

    if (result != AUD_SUCCESS || record == nullptr || processor == nullptr)
        return;

    processor->xreadChannels (record);
}

// Copies the channel state from the handle into the record and reports what changed. The channel
// counts are told on each call; names, subscriptions, flags and latency only when they differ from
// what the record held.
void XDanteRouteProcessor::xreadChannels (XDanteProcessDevice* record)
{
    // The handle's channel lists may have been rebuilt since they were taken.
    if (record->routingDevice != nullptr)
    {
        dr_device_get_txchannels (record->routingDevice, &record->numTxChannels, &record->txChannels);
        dr_device_get_rxchannels (record->routingDevice, &record->numRxChannels, &record->rxChannels);
        record->XfitChannelTables();
    }

    const int inputs = record->numRxChannels, outputs = record->numTxChannels;
    xnotify ([&] (XDanteProcessorListener& listener) { listener.XdeviceNumberOfDanteIOUpdateHandler (record, inputs, outputs); });

    // With several updates under way, this spares a full pass after each answer. If a requested
    // label update is answered while background component 3 is still open, only the counts are
    // told now, and the answer to component 3 brings the rest.
    if (record->pendingUpdateRequestID != nullptr)
        return;   // a later background update reads the channels when it completes

    for (int i = 0; record->txChannels != nullptr && i < (int) record->numTxChannels; ++i)
    {
        const dr_txchannel* channel = record->txChannels[i];

        // An empty slot is skipped but still counted, so i remains the device's channel number in
        // the record and in the notifications.
        if (channel == nullptr)
            continue;

        dr_txlabel labels[1] {};
        // Goes in as the room in the array and comes back as the number of labels found. Only the
        // first label is kept; a failed call or a count of zero gives an empty label.
        uint16_t labelCount = 1;
        const juce::String label = dr_txchannel_get_txlabels (channel, &labelCount, labels) == AUD_SUCCESS && labelCount > 0
                                       ? XdanteText (labels[0].name, sizeof (labels[0].name))
                                       : juce::String();

        // The record's update methods return true when the value was new to them, and that alone
        // triggers the notification.
        if (record->XupdateTransmitChannelName (i, XdanteText (dr_txchannel_get_default_name (channel), DANTE_NAME_LENGTH), label))
            xnotify ([&] (XDanteProcessorListener& listener) { listener.XdeviceDanteTransmitChannelNameChangedHandler (record, i); });

        if (record->XupdateTransmitChannelInfo (i, (juce::int32) dr_txchannel_get_sample_rate (channel), dr_txchannel_is_enabled (channel) != 0,
                                                dr_txchannel_is_muted (channel) != 0))
            xnotify ([&] (XDanteProcessorListener& listener) { listener.XdeviceDanteTransmitChannelInfoChangedHandler (record, i); });
    }

    for (int i = 0; record->rxChannels != nullptr && i < (int) record->numRxChannels; ++i)
    {
        const dr_rxchannel* channel = record->rxChannels[i];

        if (channel == nullptr)
            continue;

        if (record->XupdateReceiveChannelName (i, XdanteText (dr_rxchannel_get_name (channel), DANTE_NAME_LENGTH)))
            xnotify ([&] (XDanteProcessorListener& listener) { listener.XdeviceDanteReceiveChannelNameChangedHandler (record, i); });

        // A subscription text joins a channel name and a device name, hence twice the usual
        // length.
        if (record->XupdateReceiveChannelConnectionName (i, XdanteText (dr_rxchannel_get_subscription (channel), 2 * DANTE_NAME_LENGTH)))
            xnotify ([&] (XDanteProcessorListener& listener) { listener.XdeviceDanteReceiveChannelConnectionChangedHandler (record, i); });

        if (record->XudpateReceiveChannelInfo (i, (juce::int32) dr_rxchannel_get_sample_rate (channel), dr_rxchannel_is_muted (channel) != 0))
            xnotify ([&] (XDanteProcessorListener& listener) { listener.XdeviceDanteReceiveChannelInfoChangedHandler (record, i); });
    }

    if (record->routingDevice != nullptr)
    {
        // The order of the three values is fixed: minimum transmit latency, transmit frames per
        // packet, minimum receive latency. They are compared as a whole, so a change in one of
        // them leads to a single notification.
        const std::array<juce::uint64, 3> latency { dr_device_get_tx_latency_min_us (record->routingDevice), dr_device_get_tx_fpp (record->routingDevice),
                                                    dr_device_get_rx_latency_min_us (record->routingDevice) };

        if (latency != record->unicastLatency)
        {
            record->unicastLatency = latency;
            xnotify ([&] (XDanteProcessorListener& listener) { listener.XdeviceUnicastLatencyUpdateHandler (record); });
        }
    }
}

//==============================================================================
void XDanteRouteProcessor::xrefuse (XDanteProcessDevice* record, XDanteChannelRequest request, QueltoDanteRefusal reason)
{
    if (record != nullptr && request.XisSet())
        xnotify ([&] (XDanteProcessorListener& listener) { listener.XdanteChannelRequestRefusedHandler (record, request, reason); });
}

// Common path of the single-channel changes: checks the channel number, waits for a table entry,
// finds the channel handle and lets call make the library request. Failures found here are told
// through xrefuse with a reason: no such channel, table full or not sent. A refusal by the device
// comes later, through XdanteRoutingChannelSubscribeResultHandler.
template <typename Call>
void XDanteRouteProcessor::xchannelOperation (XDanteProcessDevice* record, XDanteChannelRequest request, bool transmit, QueltoDanteRequestType type, int ticks,
                                              const char* operation, Call&& call)
{
    if (record == nullptr)
        return;

    const auto prefix = xprefix (operation);
    const juce::uint32 count = transmit ? record->numTxChannels : record->numRxChannels;
    const auto channel = request.channel;

    // Channels count from zero: with 8 channels, 7 passes and 8 is refused. Without a handle or a
    // channel list the count can be zero, and then each number is refused.
    if (channel >= count)
    {
        XLogger::Xlog (XLOG_ERROR, prefix + "Channel number :" + juce::String (channel) + (transmit ? " over device max tx channels :" : " over device max rx channels :")
                                       + juce::String (count));
        xrefuse (record, request, DANTE_REFUSED_NO_CHANNEL);
        return;
    }

    table.XsubmitRequest (record, type, ticks, [this, record, channel, transmit, prefix, call, request] (int index)
    {
        void* channelHandle = nullptr;

        // The range is tested again because the lists may have been replaced or dropped while the
        // request waited; the handle is therefore taken now and not when the request was made.
        if (transmit && record->txChannels != nullptr && channel < record->numTxChannels)
            channelHandle = record->txChannels[channel];
        else if (! transmit && record->rxChannels != nullptr && channel < record->numRxChannels)
            channelHandle = record->rxChannels[channel];

        if (channelHandle == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, prefix + (transmit ? "Name is null" : "Error Null channel name"));
            table.XreleaseEntry (index);
            xrefuse (record, request, DANTE_REFUSED_NOT_SENT);
            return;
        }

        // Stored before the call, so that the entry already carries the request when the device's
        // answer or a time-out is matched to it.
        table.XsetChannelRequest (index, request);
        const auto result = call (channelHandle, table.XidSlot (index));

        if (result != AUD_SUCCESS)
        {
            // Nothing left: the entry runs out without telling the refusal a second time.
            XLogger::Xlog (XLOG_ERROR, prefix + "Error:" + XdanteRoutingErrorText (result));
            table.XsetChannelRequest (index, {});
            xrefuse (record, request, DANTE_REFUSED_NOT_SENT);
        }
    }, prefix + "Too many outstanding requests! Abort!", [this, record, request] { xrefuse (record, request, DANTE_REFUSED_TABLE_FULL); }, false, request);
}

void XDanteRouteProcessor::XsubscribeReceiveChannel (XDanteProcessDevice* record, juce::uint32 channel, const juce::String& transmitDevice,
                                                     const juce::String& transmitChannel, juce::int64 proxyID)
{
    // Copies that the send step captures by value: the c_str() pointers are taken when the request
    // goes out, which can be after the caller's strings are gone.
    const auto device = transmitDevice.toStdString(), source = transmitChannel.toStdString();
    xchannelOperation (record, { channel, DANTE_CHANNEL_RX_CONNECTION, proxyID }, false, DANTE_REQUEST_CHANNEL_SUBSCRIBE, C_subscribeTicks, "XsubscribeReceiveChannel",
                       [device, source] (void* handle, dr_request_id_t* slot)
                       { return dr_rxchannel_subscribe (static_cast<dr_rxchannel*> (handle), XdanteRoutingChannelSubscribeResultHandler, slot, device.c_str(), source.c_str()); });
}

// Uses the subscribe call with neither device nor channel, which removes the present subscription.
// The request has the same kind as a subscription, so a refusal concerns the same connection
// value.
void XDanteRouteProcessor::XunSubscribeReceiveChannel (XDanteProcessDevice* record, juce::uint32 channel, juce::int64 proxyID)
{
    xchannelOperation (record, { channel, DANTE_CHANNEL_RX_CONNECTION, proxyID }, false, DANTE_REQUEST_CHANNEL_SUBSCRIBE, C_subscribeTicks, "XunSubscribeReceiveChannel",
                       [] (void* handle, dr_request_id_t* slot)
                       { return dr_rxchannel_subscribe (static_cast<dr_rxchannel*> (handle), XdanteRoutingChannelSubscribeResultHandler, slot, nullptr, nullptr); });
}

void XDanteRouteProcessor::XsetReceiveChannelName (XDanteProcessDevice* record, juce::uint32 channel, const juce::String& name, juce::int64 proxyID)
{
    const auto text = name.toStdString();
    // Shares the result handler with the subscriptions, as the mute, enable and label changes do,
    // because that handler passes a device's refusal on to the listeners.
    xchannelOperation (record, { channel, DANTE_CHANNEL_RX_NAME, proxyID }, false, DANTE_REQUEST_CHANNEL_OPERATION, C_operationTicks, "XsetReceiveChannelName",
                       [text] (void* handle, dr_request_id_t* slot)
                       { return dr_rxchannel_set_name (static_cast<dr_rxchannel*> (handle), XdanteRoutingChannelSubscribeResultHandler, slot, text.c_str()); });
}

void XDanteRouteProcessor::XsetReceiveChannelMute (XDanteProcessDevice* record, juce::uint32 channel, bool mute, juce::int64 proxyID)
{
    xchannelOperation (record, { channel, DANTE_CHANNEL_RX_MUTE, proxyID }, false, DANTE_REQUEST_CHANNEL_OPERATION, C_operationTicks, "XsetReceiveChannelMute",
                       [mute] (void* handle, dr_request_id_t* slot)
                       { return dr_rxchannel_set_muted (static_cast<dr_rxchannel*> (handle), XdanteRoutingChannelSubscribeResultHandler, slot, mute ? 1 : 0); });
}

void XDanteRouteProcessor::XsetTransmitChannelMute (XDanteProcessDevice* record, juce::uint32 channel, bool mute, juce::int64 proxyID)
{
    xchannelOperation (record, { channel, DANTE_CHANNEL_TX_MUTE, proxyID }, true, DANTE_REQUEST_CHANNEL_OPERATION, C_operationTicks, "XsetTransmitChannelMute",
                       [mute] (void* handle, dr_request_id_t* slot)
                       { return dr_txchannel_set_muted (static_cast<dr_txchannel*> (handle), XdanteRoutingChannelSubscribeResultHandler, slot, mute ? 1 : 0); });
}

void XDanteRouteProcessor::XsetTransmitChannelEnable (XDanteProcessDevice* record, juce::uint32 channel, bool enable, juce::int64 proxyID)
{
    xchannelOperation (record, { channel, DANTE_CHANNEL_TX_ENABLE, proxyID }, true, DANTE_REQUEST_CHANNEL_OPERATION, C_operationTicks, "XsetTransmitChannelEnable",
                       [enable] (void* handle, dr_request_id_t* slot)
                       { return dr_txchannel_set_enabled (static_cast<dr_txchannel*> (handle), XdanteRoutingChannelSubscribeResultHandler, slot, enable ? 1 : 0); });
}

// Replaces a label in up to two requests: the old one is removed, then the new one added. From "A"
// to "B" sends both, from empty to "B" only the addition, from "A" to empty only the removal, and
// two empty labels send nothing. Whichever request comes last decides what the listeners are told,
// so one change gives one refusal at most from the sending side.
void XDanteRouteProcessor::XsetTransmitChannelLabel (XDanteProcessDevice* record, juce::uint32 channel, const juce::String& oldLabel,
                                                     const juce::String& newLabel, juce::int64 proxyID)
{
    if (record == nullptr)
        return;

    const auto prefix = xprefix ("XsetTransmitChannelLabel");
    const auto removed = oldLabel.toStdString(), added = newLabel.toStdString();

    // The addition tells how the change went when there is one, else the removal.
    const XDanteChannelRequest request { channel, DANTE_CHANNEL_TX_LABEL, proxyID };

    if (channel >= record->numTxChannels)
    {
        XLogger::Xlog (XLOG_ERROR, prefix + "Channel number :" + juce::String (channel) + " over device max tx channels :"
                                       + juce::String (record->numTxChannels));

        // With both labels empty no change was asked for, so there is nothing to refuse.
        if (! removed.empty() || ! added.empty())
            xrefuse (record, request, DANTE_REFUSED_NO_CHANNEL);

        return;
    }

    // Shared, because the two steps are separate closures that are copied: the text written by the
    // removal has to be seen by the copy of the addition it calls.
    auto removalError = std::make_shared<juce::String>();

    // Looks the channel up at the moment of use. Both steps call it, as the list may change
    // between the removal and the addition.
    const auto channelOf = [record, channel]
    { return record->txChannels != nullptr && channel < record->numTxChannels ? record->txChannels[channel] : nullptr; };

    // The addition, when there is one, follows the removal; only one error is logged: the
    // addition's when it is made, else the removal's.
    const auto addition = [this, record, prefix, added, removalError, channelOf, request] (bool followUp, std::optional<QueltoDanteRefusal> removalRefusal)
    {
        // Nothing to add, so the removal was the whole change and its error and refusal are told
        // here. When there is a new label, both are dropped: the addition goes ahead even after a
        // failed removal and reports its own outcome.
        if (added.empty())
        {
            if (removalError->isNotEmpty())
                XLogger::Xlog (XLOG_ERROR, *removalError);

            if (removalRefusal.has_value())
                xrefuse (record, request, *removalRefusal);

            return;
        }

        table.XsubmitRequest (record, DANTE_REQUEST_CHANNEL_OPERATION, C_operationTicks, [this, record, prefix, added, channelOf, request] (int index)
        {
            auto* handle = channelOf();

            if (handle == nullptr)
            {
                table.XreleaseEntry (index);
                xrefuse (record, request, DANTE_REFUSED_NOT_SENT);
                return;
            }

            table.XsetChannelRequest (index, request);
            const auto result = dr_txchannel_add_txlabel (handle, XdanteRoutingChannelSubscribeResultHandler, table.XidSlot (index), added.c_str(), 1);

            if (result != AUD_SUCCESS)
            {
                XLogger::Xlog (XLOG_ERROR, prefix + "Error:" + XdanteRoutingErrorText (result));
                table.XsetChannelRequest (index, {});
                xrefuse (record, request, DANTE_REFUSED_NOT_SENT);
            }
        }, prefix + "Too many outstanding requests! Abort!", [this, record, request] { xrefuse (record, request, DANTE_REFUSED_TABLE_FULL); }, followUp, request);
    };

    if (removed.empty())
    {
        // No removal came before it, so the addition enters the table as a request of its own and
        // not as a follow-up.
        addition (false, std::nullopt);
        return;
    }

    // While it waits, the removal stands for the whole change: its addition is asked only once it left.
    table.XsubmitRequest (record, DANTE_REQUEST_CHANNEL_OPERATION, C_operationTicks,
                          [this, prefix, removed, removalError, channelOf, addition, request, alone = added.empty()] (int index)
    {
        // Stays true when the channel handle is missing, so that this case is passed on as not
        // sent, just like a failed call.
        bool refused = true;

        if (auto* handle = channelOf())
        {
            // Alone, the removal is the change asked for: the device's answer to it is told.
            if (alone)
                table.XsetChannelRequest (index, request);

            const auto result = dr_txchannel_remove_txlabel (handle, XdanteRoutingChannelSubscribeResultHandler, table.XidSlot (index), removed.c_str());
            refused = result != AUD_SUCCESS;

            if (refused)
            {
                *removalError = prefix + "Error:" + XdanteRoutingErrorText (result);
                // The refusal is told through the addition step below. Left in the entry, the
                // request would be told again when the entry times out.
                table.XsetChannelRequest (index, {});
            }
        }
        else
        {
            table.XreleaseEntry (index);
        }

        // Runs whether or not the removal went out, and also from the table-full path below. An
        // optional without a value means that the removal was sent and, if it stands alone, that
        // the device's answer will settle it.
        addition (true, refused ? std::optional<QueltoDanteRefusal> (DANTE_REFUSED_NOT_SENT) : std::nullopt);
    }, prefix + "Too many outstanding requests! Abort!", [addition] { addition (true, DANTE_REFUSED_TABLE_FULL); }, false, request);
}

// Sets latency and packet size for the device as a whole. No channel request is attached, so
// failures are logged but not told to the listeners as refusals.
void XDanteRouteProcessor::XsetDanteUnicastPerformance (XDanteProcessDevice* record, juce::uint32 latencyMicroseconds, juce::uint16 framesPerPacket)
{
    if (record == nullptr)
        return;

    // The stack takes no null handle: without one the request is refused here.
    if (record->routingDevice == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XsetDanteUnicastPerformance: Route Device Not Connected :" + XLogger::XoutsideText (record->danteDeviceName));
        return;
    }

    table.XsubmitRequest (record, DANTE_REQUEST_CHANNEL_OPERATION, C_operationTicks, [this, record, latencyMicroseconds, framesPerPacket] (int index)
    {
        // Checked a second time, because the handle can be closed between the request and the
        // moment an entry is free.
        if (record->routingDevice == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XsetDanteUnicastPerformance: Route Device Not Connected :" + XLogger::XoutsideText (record->danteDeviceName));
            table.XreleaseEntry (index);
            return;
        }

        const auto result = dr_device_set_unicast_performance_us (record->routingDevice, latencyMicroseconds, framesPerPacket,
                                                                  XdanteRoutingChannelOperationResultHandler, table.XidSlot (index));

        if (result != AUD_SUCCESS)
            XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XsetDanteUnicastPerformance: Error:" + XdanteRoutingErrorText (result));
    }, "XDanteRouteProcessor->XsetDanteUnicastPerformance: Too many outstanding requests! Abort!");
}

// Renames the device through its open handle, directly and without the request table, and gives
// the library's result to the caller. After a success the record has no handle, so XopenDevice has
// to run before the device can be used for routing again.
aud_error_t XDanteRouteProcessor::XsetDanteDeviceName (XDanteProcessDevice* record, const juce::String& newName)
{
    if (record == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const auto result = dr_device_close_rename (record->routingDevice, newName.toRawUTF8());

    if (result != AUD_SUCCESS)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XsetDanteDeviceName: Error:" + XdanteRoutingErrorText (result));
        return result;
    }

    // The rename closed the handle.
    record->routingDevice = nullptr;
    record->txChannels = nullptr;
    record->rxChannels = nullptr;
    return AUD_SUCCESS;
}

// Receives the device's answer to subscriptions and to name, mute, enable and label changes alike.
// Success needs no action here, since the new value reaches the record through a component update.
// A failure is told as a refusal by the device, provided that the entry carried a channel request.
void XDanteRouteProcessor::XdanteRoutingChannelSubscribeResultHandler (dr_device*, dr_request_id_t requestID, aud_error_t result)
{
    bool found = false;
    XDanteChannelRequest request;
    auto* record = xrecordOfResult (requestID, found, &request);

    if (record == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XdanteRoutingChannelSubscribeResultHandler: Unknown request ID. Not handled! ID:"
                                       + juce::String ((juce::int64) (juce::pointer_sized_int) requestID));
        return;
    }

    if (result == AUD_SUCCESS)
        return;

    XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XdanteRoutingChannelSubscribeResultHandler: Error Subscribe Channel for Device:"
                                   + XLogger::XoutsideText (record->danteDeviceName));

    if (auto* processor = XgetInstanceIfExists())
        processor->xrefuse (record, request, DANTE_REFUSED_BY_DEVICE);
}

// Answers the unicast performance request. It only logs a failure, as that request has no channel
// whose value would have to be put back.
void XDanteRouteProcessor::XdanteRoutingChannelOperationResultHandler (dr_device*, dr_request_id_t requestID, aud_error_t result)
{
    bool found = false;
    auto* record = xrecordOfResult (requestID, found);

    if (record == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XdanteRoutingChannelOperationResultHandler: Unknown request ID. Not handled!");
        return;
    }

    if (result != AUD_SUCCESS)
        XLogger::Xlog (XLOG_ERROR, "XDanteRouteProcessor->XdanteRoutingChannelOperationResultHandler: Error Subscribe Channel for Device:"
                                       + XLogger::XoutsideText (record->danteDeviceName));
}

//==============================================================================
void XDanteRouteProcessor::xcheckRequestTimeOuts()
{
    std::vector<std::pair<XDanteProcessDevice*, QueltoDanteRequestType>> reports;
    std::vector<std::pair<XDanteProcessDevice*, XDanteChannelRequest>> unanswered;

    for (const auto& expired : table.xcheckRequestTimeOuts())
    {
        if (expired.record == nullptr)
            continue;

        if (expired.request.XisSet())
            unanswered.emplace_back (expired.record, expired.request);

        // No answer will clear this mark any more. Left in place, it would make xreadChannels stop
        // after the channel counts on later updates.
        if (expired.record->pendingUpdateRequestID == expired.id)
            expired.record->pendingUpdateRequestID = nullptr;

        // Several expired requests of one device become one report with the type met first. An
        // update and a subscription that expire together are reported as the update; if a ping is
        // among them, the report becomes a ping.
        const auto listed = std::find_if (reports.begin(), reports.end(), [&] (const auto& report) { return report.first == expired.record; });

        if (listed == reports.end())
            reports.emplace_back (expired.record, expired.type);
        else if (expired.type == DANTE_REQUEST_PING)
            listed->second = DANTE_REQUEST_PING;   // the ping's time-out drives its retries: it is never hidden
    }

    // Each unanswered channel request is told on its own, before a time-out may remove its device.
    for (const auto& [record, request] : unanswered)
        xrefuse (record, request, DANTE_REFUSED_NO_ANSWER);

    // The init-captures are needed because a C++17 lambda cannot capture structured bindings
    // directly.
    for (const auto& [record, type] : reports)
        xnotify ([&, r = record, t = type] (XDanteProcessorListener& listener) { listener.XdanteDeviceRequestTimeOutHandler (r, t); });
}

// Drops everything that waits on the record: its table entries, the background step and its queue
// places. The record must still exist during the call, since the listeners receive it with each
// refusal.
void XDanteRouteProcessor::xclearDeviceRequests (XDanteProcessDevice* record)
{
    // Each change the device never took is refused, as any other refusal: its proxy puts the
    // device's value back and the user hears of it.
    for (const auto& request : table.xclearDeviceRequests (record))
        xrefuse (record, request, DANTE_REFUSED_DEVICE_LEFT);

    // If the dropped step was the one being waited for, it will not run and clear this itself;
    // left set, it would stop the background reading for all devices.
    if (backgroundWaiting == record)
        backgroundWaiting = nullptr;

    for (size_t i = updateDevices.size(); i-- > 0;)
    {
        if (updateDevices[i] == record)
        {
            updateDevices.erase (updateDevices.begin() + (std::ptrdiff_t) i);
            updateComponents.erase (updateComponents.begin() + (std::ptrdiff_t) i);
        }
    }
}
