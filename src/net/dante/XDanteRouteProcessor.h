#pragma once

#include "dante/dante_routing_api/dr_routing.h"
#include "net/dante/XDanteListeners.h"
#include "net/dante/XDanteRequestTable.h"

#include <deque>
#include <memory>

class XDanteProcessDevice;

/** The routing side of the Dante integration: one routing handle per device, opened, followed,
    confirmed by a capability query and pinged; the device's channels read back into its record
    (a background update of the seven routing components, and single components when ConMon
    says they changed); and the channel and device operations of the control commands. Every
    request takes an entry of its own table. Runs on the Dante processing thread. */
class XDanteRouteProcessor
{
public:
    static XDanteRouteProcessor& XgetInstance();
    static XDanteRouteProcessor* XgetInstanceIfExists() noexcept { return C_Singleton.get(); }

    /** Clean-up: closes every routing handle still open, deletes the routing device set and
        the processor. */
    static void XdeleteInstance();

    void XaddListener (XDanteProcessorListener* listener);
    void XremoveListener (XDanteProcessorListener* listener);

    // Routing handle.
    void XopenDevice (XDanteProcessDevice* record);
    /** Closes the record's routing handle, if any; its channel arrays go with it. */
    void XcloseDevice (XDanteProcessDevice* record);
    static void XdanteRoutingDeviceChangedHandler (dr_device* device, uint32_t changes);
    void XupdateAllChannelInfo (XDanteProcessDevice* record);
    void XsendRoutingCapabilitiesQurey (XDanteProcessDevice* record);
    static void XdanteRoutingCapabilitiesResultHandler (dr_device* device, dr_request_id_t requestID, aud_error_t result);

    // Pings.
    void XpingDevice (XDanteProcessDevice* record, bool retry);
    static void XdanteRoutingPingResultHandler (dr_device* device, dr_request_id_t requestID, aud_error_t result);

    // Component updates.
    void XsendNextBackgroundUpdateChannelCommand();
    void XupdateTransmitChannelInfo (XDanteProcessDevice* record);
    void XupdateReceiveChannelInfo (XDanteProcessDevice* record);
    void XupdateTransmitLabel (XDanteProcessDevice* record);
    void XupdateReceiveChannelFlow (XDanteProcessDevice* record);
    void XupdatePropertyInfo (XDanteProcessDevice* record);
    static void XdanteRoutingComponentUpdateResultHandler (dr_device* device, dr_request_id_t requestID, aud_error_t result);

    // Channel and device operations of the control commands.
    // The channel operations: proxyID (the asking proxy's real ID, or none) is kept with the
    // request's entry for its refusal; nothing of it goes to the device.
    void XsubscribeReceiveChannel (XDanteProcessDevice* record, juce::uint32 channel, const juce::String& transmitDevice,
                                   const juce::String& transmitChannel, juce::int64 proxyID = XDanteChannelRequest::C_noProxyID);
    void XunSubscribeReceiveChannel (XDanteProcessDevice* record, juce::uint32 channel, juce::int64 proxyID = XDanteChannelRequest::C_noProxyID);
    void XsetReceiveChannelName (XDanteProcessDevice* record, juce::uint32 channel, const juce::String& name,
                                 juce::int64 proxyID = XDanteChannelRequest::C_noProxyID);
    void XsetTransmitChannelLabel (XDanteProcessDevice* record, juce::uint32 channel, const juce::String& oldLabel, const juce::String& newLabel,
                                   juce::int64 proxyID = XDanteChannelRequest::C_noProxyID);
    void XsetReceiveChannelMute (XDanteProcessDevice* record, juce::uint32 channel, bool mute, juce::int64 proxyID = XDanteChannelRequest::C_noProxyID);
    void XsetTransmitChannelMute (XDanteProcessDevice* record, juce::uint32 channel, bool mute, juce::int64 proxyID = XDanteChannelRequest::C_noProxyID);
    void XsetTransmitChannelEnable (XDanteProcessDevice* record, juce::uint32 channel, bool enable, juce::int64 proxyID = XDanteChannelRequest::C_noProxyID);
    void XsetDanteUnicastPerformance (XDanteProcessDevice* record, juce::uint32 latencyMicroseconds, juce::uint16 framesPerPacket);
    /** Renames the device through its routing handle, which the rename closes. AUD_SUCCESS when
        the rename was sent; otherwise the stack's refusal (logged), and the handle stays. */
    aud_error_t XsetDanteDeviceName (XDanteProcessDevice* record, const juce::String& newName);
    static void XdanteRoutingChannelSubscribeResultHandler (dr_device* device, dr_request_id_t requestID, aud_error_t result);
    static void XdanteRoutingChannelOperationResultHandler (dr_device* device, dr_request_id_t requestID, aud_error_t result);

    void xcheckRequestTimeOuts();
    /** Forgets the record: its entries, its waiting requests and its place in the update list.
        Each channel change among them is told refused: the device left the network. */
    void xclearDeviceRequests (XDanteProcessDevice* record);
    void XprocessWaitingRequests() { table.XprocessWaiting(); }
    juce::int64 XnextWaitingDueMs() const { return table.XnextWaitingDueMs(); }

    int XgetUpdateListSize() const noexcept { return (int) updateDevices.size(); }
    int XgetOutstandingRequests() const noexcept { return table.XgetRequestCount(); }
    int XgetWaitingRequests() const noexcept { return table.XgetWaitingCount(); }
    /** The table's mark of what was submitted so far, and whether a request of the record
        submitted up to a mark still waits or is out. */
    juce::uint64 XsubmittedMark() const noexcept { return table.XsubmittedMark(); }
    bool XholdsRequestsUpTo (const XDanteProcessDevice* record, juce::uint64 mark) const { return table.XholdsUpTo (record, mark); }

    static constexpr int C_pingTicks = 2;
    static constexpr int C_subscribeTicks = 30;
    static constexpr int C_capabilityTicks = 30;
    static constexpr int C_updateTicks = 10;
    static constexpr int C_operationTicks = 10;

    dapi* dapiHandle = nullptr;
    dr_devices* routingDevices = nullptr;

private:
    XDanteRouteProcessor();

    template <typename Function>
    void xnotify (Function&& function);

    template <typename Function>
    static void xnotifyIfAny (Function&& function);

    /** The record of a request whose result arrived (its entry freed), or null; request takes
        the channel setting the request asked for. */
    static XDanteProcessDevice* xrecordOfResult (dr_request_id_t requestID, bool& found, XDanteChannelRequest* request = nullptr);

    /** Tells the listeners that the channel request was not carried out (nothing for none). */
    void xrefuse (XDanteProcessDevice* record, XDanteChannelRequest request, QueltoDanteRefusal reason);

    void xupdateComponentOnRequest (XDanteProcessDevice* record, juce::uint32 component, const char* operation);
    void xreadChannels (XDanteProcessDevice* record);
    void xfinishBackgroundUpdate (XDanteProcessDevice* record);

    /** Runs one channel request after its checks: the channel against the count, then an entry,
        then the channel array. A request refused on the way is told with its setting. */
    template <typename Call>
    void xchannelOperation (XDanteProcessDevice* record, XDanteChannelRequest request, bool transmit, QueltoDanteRequestType type, int ticks,
                            const char* operation, Call&& call);

    XDanteRequestTable<dr_request_id_t> table { "XDanteRouteProcessor->xclearOutstandingRequest: *** NOT FOUND ID:" };
    juce::Array<XDanteProcessorListener*> listeners;
    std::deque<XDanteProcessDevice*> updateDevices;
    std::deque<juce::uint16> updateComponents;
    /** The record whose background update step waits for an entry. */
    XDanteProcessDevice* backgroundWaiting = nullptr;

    static std::unique_ptr<XDanteRouteProcessor> C_Singleton;

    JUCE_DECLARE_NON_COPYABLE (XDanteRouteProcessor)
};
