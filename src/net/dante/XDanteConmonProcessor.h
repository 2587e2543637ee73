#pragma once

#include "dante/cmm/cmm_client.h"
#include "dante/conmon/conmon_client.h"
#include "dante/conmon/vivavazo_messages/conmon_vivavazo.h"
#include "net/dante/XDanteListeners.h"
#include "net/dante/XDanteRequestTable.h"
#include "services/XListenerCalls.h"

#include <functional>
#include <memory>

class XDanteProcessDevice;

/** The outcome of choosing the CMM service's primary interface, reported on the message thread. */
enum class XDanteInterfaceChoice
{
    sent,
    alreadyActive,
    refused
};

/** The ConMon side of the Dante integration: the program's ConMon and CMM clients, the
    monitoring registrations, the keep-alive subscriptions of remote devices, the control and
    query messages sent to devices (through a table of outstanding requests) and the decoders
    of the status messages devices send. Every operation runs on the Dante processing thread,
    except XsetConmonManagerInterface and the interface readers. */
class XDanteConmonProcessor
{
public:
    static XDanteConmonProcessor& XgetInstance();
    static XDanteConmonProcessor* XgetInstanceIfExists() noexcept { return C_Singleton.get(); }

    /** Clean-up: deletes the ConMon and CMM clients and the processor. */
    static void XdeleteInstance();

    void XaddListener (XDanteProcessorListener* listener);
    void XremoveListener (XDanteProcessorListener* listener);

    /** Tells the listeners, last added first (a listener may remove itself meanwhile). */
    template <typename Function>
    void XnotifyListeners (Function&& function)
    {
        XcallListenersLastFirst (listeners, function);
    }

    // Requests: each takes one entry of the table (type CONMON, 10 ticks).
    void xsendConMonControlMessage (XDanteProcessDevice* record, const juce::uint8* body, int size);
    void XsendQueryMessage (XDanteProcessDevice* record, juce::uint16 type);
    void XsendDeviceSoftReset (XDanteProcessDevice* record);
    /** Sends the control, then the soft reset that makes the device take it, also when the
        control itself could not be sent. */
    void xsendControlThenSoftReset (XDanteProcessDevice* record, const juce::uint8* body, int size);
    void XregisterDeviceKeepAliveMessage (XDanteProcessDevice* record);

    /** Ends the keep-alive subscription of a registered record. The request refers to the
        device by name only, so its result or time-out never reaches the record, which the
        caller may destroy right after. */
    void XunRegisterDeviceMessage (XDanteProcessDevice* record);

    /** Makes the interface at that position of the CMM service's offer its primary Dante
        interface. Any thread; the work runs on the processing thread and done (when given)
        hears the outcome on the message thread. */
    void XsetConmonManagerInterface (int index, std::function<void (XDanteInterfaceChoice)> done = {});

    /** The names the CMM service offers and the name of its current primary interface. Any thread. */
    juce::StringArray XgetAvailableInterfaces() const;
    juce::String XgetCurrentPrimaryInterface() const;

    void xcheckRequestTimeOuts();
    void xclearDeviceRequests (XDanteProcessDevice* record);
    /** How many queries of the type for the record wait in the table or are out. */
    int XcountQueries (const XDanteProcessDevice* record, juce::uint16 type) const { return table.XcountQuery (record, type); }
    /** The table's mark of what was submitted so far, and whether a request of the record
        submitted up to a mark still waits or is out. */
    juce::uint64 XsubmittedMark() const noexcept { return table.XsubmittedMark(); }
    bool XholdsRequestsUpTo (const XDanteProcessDevice* record, juce::uint64 mark) const { return table.XholdsUpTo (record, mark); }
    int XgetOutstandingRequests() const noexcept { return table.XgetRequestCount(); }
    int XgetWaitingRequests() const noexcept { return table.XgetWaitingCount(); }
    void XprocessWaitingRequests() { table.XprocessWaiting(); }
    juce::int64 XnextWaitingDueMs() const { return table.XnextWaitingDueMs(); }

    // Callbacks of the stack.
    static void XdanteConmonConnectHandler (conmon_client* client, conmon_client_request_id_t requestID, aud_error_t result);
    static void XdanteConmonStatusRegisterResultHandler (conmon_client* client, conmon_client_request_id_t requestID, aud_error_t result);
    static void XdanteConmonBroadcastRegisterResultHandler (conmon_client* client, conmon_client_request_id_t requestID, aud_error_t result);
    static void XdanteConmonKeepaliveRegisterResultHandler (conmon_client* client, conmon_client_request_id_t requestID, aud_error_t result);
    static void XdanteConmonGlobalRegisterResultHandler (conmon_client* client, conmon_client_request_id_t requestID, aud_error_t result);
    static void XdanteConmonNetworkChangedHandler (conmon_client* client);
    static void XdanteConmonDeviceNameChangedHandler (conmon_client* client);
    static void XdanteConmonDnsDomainNameChangedHandler (conmon_client* client);
    static void XdanteConmonKeepAliveHandler (conmon_client* client, unsigned count, conmon_client_subscription* const* subscriptions);
    static void XdanteConmonKeepAliveResultHandler (conmon_client* client, conmon_client_request_id_t requestID, aud_error_t result);
    static void XdanteConmonSendMessageResultHandler (conmon_client* client, conmon_client_request_id_t requestID, aud_error_t result);
    static void XdanteCMMCallback (cmm_client* client, const cmm_client_event_info_t* eventInfo);
    static void XdanteConmonMonitoringHandler (conmon_client* client, juce::uint16 channelType, juce::uint16 direction,
                                               const conmon_message_head* head, const conmon_message_body_t* body);

    // Decoders of the status messages, each into the device's record.
    static void xhandleINTERFACE_STATUS (const conmon_message_head* head, conmon_vivavazo_body body, XDanteProcessDevice* record);
    static void xhandleCLOCKING_STATUS (const conmon_message_head* head, conmon_vivavazo_body body, XDanteProcessDevice* record);
    /** Relays the interfaces of a status of the record's former device (stored nowhere). */
    static void xrelayFormerDevice (conmon_vivavazo_body body, int count, XDanteProcessDevice* record);
    /** The record took its ID: another record that remembered it forgets it, and one that
        carried it goes back to its former device. */
    static void xsettleOthersOf (XDanteProcessDevice* record);
    static void xhandleIFSTATS_STATUS (const conmon_message_head* head, conmon_vivavazo_body body, XDanteProcessDevice* record);
    static void xhandleVERSION_STATUS (const conmon_message_head* head, conmon_vivavazo_body body, XDanteProcessDevice* record);
    static void xhandleSRATE_STATUS (const conmon_message_head* head, conmon_vivavazo_body body, XDanteProcessDevice* record);
    static void xhandleENC_STATUS (const conmon_message_head* head, conmon_vivavazo_body body, XDanteProcessDevice* record);
    static void xhandleMANF_VERSIONS_STATUS (const conmon_message_head* head, conmon_vivavazo_body body, XDanteProcessDevice* record);
    static void xhandleTX_CHANNEL_CHANGE (const conmon_message_head* head, conmon_vivavazo_body body, XDanteProcessDevice* record);
    static void xhandleRX_CHANNEL_CHANGE (const conmon_message_head* head, conmon_vivavazo_body body, XDanteProcessDevice* record);
    static void xhandleTX_LABEL_CHANGE (const conmon_message_head* head, conmon_vivavazo_body body, XDanteProcessDevice* record);
    static void xhandleRX_FLOW_CHANGE (const conmon_message_head* head, conmon_vivavazo_body body, XDanteProcessDevice* record);
    static void xhandleTX_PROPERTY_CHANGE (const conmon_message_head* head, conmon_vivavazo_body body, XDanteProcessDevice* record);

    /** Decodes one status body of a device into its record: the dispatch of the monitoring
        handler once the sender's record is known. */
    static void XdecodeStatusMessage (const conmon_message_head* head, conmon_vivavazo_body body, XDanteProcessDevice* record);

    static const juce::String C_clockCapabilityNames[10];
    static const juce::String C_clockMuteNames[5];
    static const juce::String C_externalWClockStateNames[5];

    /** Time-out of every request of this table, in ticks of the once-per-second pass. */
    static constexpr int C_requestTicks = 10;

    dapi* dapiHandle = nullptr;
    conmon_client* conmonClient = nullptr;
    cmm_client* cmmClient = nullptr;

private:
    XDanteConmonProcessor();

    /** query: the ConMon query type the body asks (0: none), kept with the request. */
    void xsendBody (XDanteProcessDevice* record, const juce::String& name, const juce::uint8* body, int size, std::function<void()> afterwards,
                    bool followUp, juce::uint16 query = 0);
    void xsubscribeKeepAlive (XDanteProcessDevice* record, const juce::String& name, bool subscribe);
    XDanteInterfaceChoice xchooseInterface (int index);

    static void xregisterResult (const char* success, const char* failure, aud_error_t result);

    XDanteRequestTable<conmon_client_request_id_t> table { "XDanteConmonProcessor::xclearOutstandingRequest: **** NOT FOUND ID:" };
    juce::Array<XDanteProcessorListener*> listeners;
    mutable juce::CriticalSection interfaceLock;
    juce::StringArray availableInterfaces;
    juce::String currentPrimaryInterface;

    static std::unique_ptr<XDanteConmonProcessor> C_Singleton;

    JUCE_DECLARE_NON_COPYABLE (XDanteConmonProcessor)
};
