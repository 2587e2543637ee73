#include "net/dante/XDanteConmonProcessor.h"

#include "net/dante/XDanteBrowseProcessor.h"
#include "net/dante/XDanteProcessDevice.h"
#include "net/dante/XDanteText.h"
#include "services/XMonotonicClock.h"
#include "services/XListenerCalls.h"

#include <vector>

std::unique_ptr<XDanteConmonProcessor> XDanteConmonProcessor::C_Singleton;

const juce::String XDanteConmonProcessor::C_clockCapabilityNames[10] {
    "SUBDOMAINS(deprecated)", "RESERVED", "SUBDOMAIN_NAMES", "UNICAST_DELAY_REQUESTS", "SRATE PULLUPS HAVE SUBDOMAIN", {}, {}, {}, {}, {}
};
const juce::String XDanteConmonProcessor::C_clockMuteNames[5] { "NO_SYNC", "EXT_CLOCK_UNLOCKED", "INT_CLOCK_UNLOCKED", {}, {} };
const juce::String XDanteConmonProcessor::C_externalWClockStateNames[5] {
    "WC_STATE_UNKNOWN", "WC_STATE_NONE", "WC_STATE_INVALID", "WC_STATE_VALID", "WC_STATE_MISSING"
};

namespace
{
    /** A CMM interface name (UTF-32, at most 64 code points) as text. */
    juce::String xinterfaceName (const cmm_interface* interface)
    {
        juce::String name;

        if (interface == nullptr)
            return name;

        for (auto c : interface->name)
        {
            if (c == 0)
                break;

            name += juce::String::charToString ((juce::juce_wchar) (c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF) ? c : 0xFFFD));
        }

        return name;
    }

    /** The name as the CMM client takes it: code points ending with 0. */
    std::vector<uint32_t> xwideName (const juce::String& name)
    {
        std::vector<uint32_t> wide;

        for (auto p = name.getCharPointer(); ! p.isEmpty();)
            wide.push_back ((uint32_t) p.getAndAdvance());

        wide.push_back (0);
        return wide;
    }

    constexpr aud_utime C_controlTimeout { 1, 3000000 };
}

XDanteConmonProcessor::XDanteConmonProcessor() = default;

XDanteConmonProcessor& XDanteConmonProcessor::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton.reset (new XDanteConmonProcessor());

    return *C_Singleton;
}

void XDanteConmonProcessor::XdeleteInstance()
{
    if (C_Singleton == nullptr)
        return;

    if (C_Singleton->conmonClient != nullptr)
        conmon_client_delete (C_Singleton->conmonClient);

    // The CMM client goes too, before the stack it belongs to.
    if (C_Singleton->cmmClient != nullptr)
        cmm_client_delete (C_Singleton->cmmClient);

    C_Singleton.reset();
}

void XDanteConmonProcessor::XaddListener (XDanteProcessorListener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void XDanteConmonProcessor::XremoveListener (XDanteProcessorListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

namespace
{
    /** Tells the listeners of the processor, when there is one. */
    template <typename Function>
    void xnotifyIfAny (Function&& function)
    {
        if (auto* processor = XDanteConmonProcessor::XgetInstanceIfExists())
            processor->XnotifyListeners (function);
    }
}

juce::StringArray XDanteConmonProcessor::XgetAvailableInterfaces() const
{
    const juce::ScopedLock lock (interfaceLock);
    return availableInterfaces;
}

juce::String XDanteConmonProcessor::XgetCurrentPrimaryInterface() const
{
    const juce::ScopedLock lock (interfaceLock);
    return currentPrimaryInterface;
}

//==============================================================================
void XDanteConmonProcessor::xsendBody (XDanteProcessDevice* record, const juce::String& name, const juce::uint8* body, int size,
                                       std::function<void()> afterwards, bool followUp, juce::uint16 query)
{
    std::vector<juce::uint8> copy (body, body + juce::jmax (0, size));
    const std::string device = name.toStdString();

    auto send = [this, copy, device, afterwards, record, query] (int index)
    {
        conmon_client_send_control_message (conmonClient, XdanteConmonSendMessageResultHandler, table.XidSlot (index), device.c_str(), 0xFFFF,
                                            CONMON_VENDOR_ID_VIVAVAZO, copy.data(), (uint16_t) copy.size(), &C_controlTimeout);

        // The record lives while its requests do: they go with it.
        if (query == XDanteProcessDevice::C_interfaceQuery && record != nullptr)
            record->XinterfaceQueryLeft (XMonotonicClock::XnowMs());

        if (afterwards)
            afterwards();
    };

    table.XsubmitRequest (record, DANTE_REQUEST_CONMON, C_requestTicks, std::move (send),
                          "XDanteConmonProcessor->xsendConMonControlMessage: Too many outstanding requests! Abort!", afterwards, followUp, {}, query);
}

void XDanteConmonProcessor::xsendConMonControlMessage (XDanteProcessDevice* record, const juce::uint8* body, int size)
{
    if (record != nullptr)
        xsendBody (record, record->danteDeviceName, body, size, {}, false);
}

void XDanteConmonProcessor::xsendControlThenSoftReset (XDanteProcessDevice* record, const juce::uint8* body, int size)
{
    if (record == nullptr)
        return;

    // The reset leaves right after the control, or when the control had to be given up.
    xsendBody (record, record->danteDeviceName, body, size, [this, record]
    {
        juce::uint8 reset[16] {};
        conmon_vivavazo_init_sys_reset_control (reset, 1000000);
        conmon_vivavazo_sys_reset_control_set_mode (reset, 0);
        xsendBody (record, record->danteDeviceName, reset, conmon_vivavazo_sys_reset_control_get_size(), {}, true);
    }, false);
}

void XDanteConmonProcessor::XsendQueryMessage (XDanteProcessDevice* record, juce::uint16 type)
{
    if (record == nullptr)
        return;

    juce::uint8 body[8] {};
    conmon_vivavazo_init_query_message (body, type, 1000000);
    xsendBody (record, record->danteDeviceName, body, conmon_vivavazo_query_message_get_size(), {}, false, type);
}

void XDanteConmonProcessor::XsendDeviceSoftReset (XDanteProcessDevice* record)
{
    juce::uint8 body[16] {};
    conmon_vivavazo_init_sys_reset_control (body, 1000000);
    conmon_vivavazo_sys_reset_control_set_mode (body, 0);
    xsendConMonControlMessage (record, body, conmon_vivavazo_sys_reset_control_get_size());
}

void XDanteConmonProcessor::XdanteConmonSendMessageResultHandler (conmon_client*, conmon_client_request_id_t requestID, aud_error_t result)
{
    auto* processor = XgetInstanceIfExists();
    XDanteProcessDevice* record = nullptr;

    if (requestID == nullptr || processor == nullptr || ! processor->table.xclearOutstandingRequest (requestID, record))
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteCommonProcessor->XdanteConmonSendMessageResultHandler: Unknown request ID. Not handled! ID:"
                                       + juce::String ((juce::int64) (juce::pointer_sized_int) requestID));
        return;
    }

    if (result == AUD_SUCCESS)
        XLogger::Xlog (XLOG_DEBUG, "XDanteCommonProcessor->XdanteConmonSendMessageResultHandler: Conmon message sending successful.");
    else
        XLogger::Xlog (XLOG_ERROR, "XDanteCommonProcessor->XdanteConmonSendMessageResultHandler: Failed to send message to ConMon channel: "
                                       + XdanteErrorText (result) + " Result code:" + juce::String ((int) result));
}

//==============================================================================
void XDanteConmonProcessor::xcheckRequestTimeOuts()
{
    for (const auto& expired : table.xcheckRequestTimeOuts())
        XnotifyListeners ([&] (XDanteProcessorListener& listener) { listener.XdanteDeviceRequestTimeOutHandler (expired.record, expired.type); });
}

void XDanteConmonProcessor::xclearDeviceRequests (XDanteProcessDevice* record)
{
    table.xclearDeviceRequests (record);
}

//==============================================================================
void XDanteConmonProcessor::xregisterResult (const char* success, const char* failure, aud_error_t result)
{
    if (result == AUD_SUCCESS)
    {
        XLogger::Xlog (XLOG_DEBUG, success);
        return;
    }

    const auto text = XdanteErrorText (result);
    XLogger::Xlog (XLOG_ERROR, failure + text + " Result code:" + juce::String ((int) result));
    xnotifyIfAny ([&] (XDanteProcessorListener& listener) { listener.XdanteConMonInitConnectionFailedHandler (text); });
}

void XDanteConmonProcessor::XdanteConmonConnectHandler (conmon_client* client, conmon_client_request_id_t, aud_error_t result)
{
    const auto clientName = XdanteText (conmon_client_get_dante_device_name (client), DANTE_NAME_LENGTH);

    if (result != AUD_SUCCESS)
    {
        const auto text = XdanteErrorText (result);
        XLogger::Xlog (XLOG_ERROR, "XDanteCommonProcessor: Fail to connect to Client \"" + clientName + "\"");
        XLogger::Xlog (XLOG_ERROR, "XDanteCommonProcessor->XdanteConmonConnectHandler Connection failed :" + text);
        xnotifyIfAny ([&] (XDanteProcessorListener& listener) { listener.XdanteConMonInitConnectionFailedHandler (text); });
        return;
    }

    auto* processor = XgetInstanceIfExists();
    const auto serverName = processor != nullptr ? XdanteText (conmon_client_get_dante_device_name (processor->conmonClient), DANTE_NAME_LENGTH)
                                                 : juce::String();
    XLogger::Xlog (XLOG_DEBUG, "XDanteCommonProcessor: Connected to Client \"" + clientName + "\"");
    XLogger::Xlog (XLOG_DEBUG, "XDanteCommonProcessor: Local Dante Server Name \"" + serverName + "\"");

    conmon_client_set_networks_changed_callback (client, XdanteConmonNetworkChangedHandler);
    conmon_client_set_dante_device_name_changed_callback (client, XdanteConmonDeviceNameChangedHandler);
    conmon_client_set_dns_domain_name_changed_callback (client, XdanteConmonDnsDomainNameChangedHandler);

    struct Registration
    {
        juce::uint16 channelType, selector;
        conmon_client_response_fn handler;
    };

    static const Registration registrations[] {
        { CONMON_CHANNEL_TYPE_STATUS, 0, XdanteConmonStatusRegisterResultHandler },
        { CONMON_CHANNEL_TYPE_BROADCAST, 0, XdanteConmonBroadcastRegisterResultHandler },
        { CONMON_CHANNEL_TYPE_LOCAL, 0, XdanteConmonKeepaliveRegisterResultHandler },
        { CONMON_CHANNEL_TYPE_STATUS, 1, XdanteConmonStatusRegisterResultHandler },
        { CONMON_CHANNEL_TYPE_BROADCAST, 1, XdanteConmonBroadcastRegisterResultHandler },
        { CONMON_CHANNEL_TYPE_KEEPALIVE, 1, XdanteConmonKeepaliveRegisterResultHandler },
    };

    for (const auto& registration : registrations)
        conmon_client_register_monitoring_messages (client, registration.handler, nullptr, registration.channelType, registration.selector,
                                                    XdanteConmonMonitoringHandler);

    conmon_client_request_id_t unused = nullptr;
    conmon_client_subscribe_global (client, XdanteConmonGlobalRegisterResultHandler, &unused, CONMON_CHANNEL_TYPE_STATUS);
    conmon_client_set_subscriptions_changed_callback (client, XdanteConmonKeepAliveHandler);
}

void XDanteConmonProcessor::XdanteConmonStatusRegisterResultHandler (conmon_client*, conmon_client_request_id_t, aud_error_t result)
{
    xregisterResult ("XDanteCommonProcessor->XdanteConmonStatusRegisterResultHandler: Conmon status channel registration successful.",
                     "XDanteCommonProcessor->XdanteConmonStatusRegisterResultHandler: Failed to subscribe to ConMon status channel: ", result);
}

void XDanteConmonProcessor::XdanteConmonBroadcastRegisterResultHandler (conmon_client*, conmon_client_request_id_t, aud_error_t result)
{
    xregisterResult ("XDanteCommonProcessor->XdanteConmonBroadcastRegisterResultHandler: Conmon broadcast channel registration successful.",
                     "XDanteCommonProcessor->XdanteConmonBroadcastRegisterResultHandler: Failed to subscribe to ConMon broadcast channel: ", result);
}

void XDanteConmonProcessor::XdanteConmonKeepaliveRegisterResultHandler (conmon_client*, conmon_client_request_id_t, aud_error_t result)
{
    xregisterResult ("XDanteCommonProcessor->XdanteConmonKeepaliveRegisterResultHandler: Conmon keepalive channel registration successful.",
                     "XDanteCommonProcessor->XdanteConmonKeepaliveRegisterResultHandler: Failed to subscribe to ConMon keepalive channel: ", result);
}

void XDanteConmonProcessor::XdanteConmonGlobalRegisterResultHandler (conmon_client*, conmon_client_request_id_t, aud_error_t result)
{
    xregisterResult ("XDanteCommonProcessor->XdanteConmonGlobalRegisterResultHandler: Conmon Global status registration successful.",
                     "XDanteCommonProcessor->XdanteConmonGlobalRegisterResultHandler: Failed to subscribe to ConMon Global channel: ", result);
}

void XDanteConmonProcessor::XdanteConmonNetworkChangedHandler (conmon_client*)
{
    XLogger::Xlog (XLOG_DEBUG, "XDanteCommonProcessor->XdanteConmonNetworkChangedHandler:");
}

void XDanteConmonProcessor::XdanteConmonDeviceNameChangedHandler (conmon_client*)
{
    XLogger::Xlog (XLOG_DEBUG, "XDanteCommonProcessor->XdanteConmonDeviceNameChangedHandler:");
}

void XDanteConmonProcessor::XdanteConmonDnsDomainNameChangedHandler (conmon_client*)
{
    XLogger::Xlog (XLOG_DEBUG, "XDanteCommonProcessor->XdanteConmonDnsDomainNameChangedHandler:");
}

//==============================================================================
void XDanteConmonProcessor::xsubscribeKeepAlive (XDanteProcessDevice* record, const juce::String& name, bool subscribe)
{
    const std::string device = name.toStdString();

    auto send = [this, device, subscribe] (int index)
    {
        if (subscribe)
            conmon_client_subscribe (conmonClient, XdanteConmonKeepAliveResultHandler, table.XidSlot (index), CONMON_CHANNEL_TYPE_KEEPALIVE, device.c_str());
        else
            conmon_client_unsubscribe (conmonClient, XdanteConmonKeepAliveResultHandler, table.XidSlot (index), CONMON_CHANNEL_TYPE_KEEPALIVE,
                                       device.c_str());
    };

    table.XsubmitRequest (record, DANTE_REQUEST_CONMON_KEEPALIVE, C_requestTicks, std::move (send),
                          subscribe ? "XDanteConmonProcessor->XregisterDeviceKeepAliveMessage: Too many outstanding requests! Abort!"
                                    : "XDanteConmonProcessor->XunRegisterDeviceMessage: Too many outstanding requests! Abort!");
}

void XDanteConmonProcessor::XregisterDeviceKeepAliveMessage (XDanteProcessDevice* record)
{
    if (record == nullptr)
        return;

    XLogger::Xlog (XLOG_DEBUG, "XDanteCommonProcessor->XregisterDeviceKeepAliveMessage: +++++++ Subscribing to remote dante host \""
                                   + record->danteDeviceName + "\"");
    xsubscribeKeepAlive (record, record->danteDeviceName, true);
}

void XDanteConmonProcessor::XunRegisterDeviceMessage (XDanteProcessDevice* record)
{
    if (record == nullptr || ! record->keepAliveRegistered)
        return;

    XLogger::Xlog (XLOG_DEBUG, "XDanteCommonProcessor->XunRegisterDeviceMessage: ------ Unsubscribe remote dante host \""
                                   + record->danteDeviceName + "\"");
    xsubscribeKeepAlive (nullptr, record->danteDeviceName, false);
    record->keepAliveRegistered = false;
}

void XDanteConmonProcessor::XdanteConmonKeepAliveResultHandler (conmon_client*, conmon_client_request_id_t requestID, aud_error_t result)
{
    auto* processor = XgetInstanceIfExists();
    XDanteProcessDevice* record = nullptr;

    if (requestID == nullptr || processor == nullptr || ! processor->table.xclearOutstandingRequest (requestID, record))
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteCommonProcessor->XdanteConmonKeepAliveResultHandler: Unknown request ID. Not handled!");
        return;
    }

    // An unsubscribe refers to no record: nobody is left to tell.
    if (record == nullptr)
        return;

    if (result != AUD_SUCCESS)
        XLogger::Xlog (XLOG_ERROR, "XDanteCommonProcessor->XdanteConmonKeepAliveResultHandler: Failed to subscribe to Device:" + record->danteDeviceName
                                       + " ConMon Keep Alive channel error: " + XdanteErrorText (result) + juce::String ((int) result));

    processor->XnotifyListeners ([&] (XDanteProcessorListener& listener)
                        { listener.XdanteConMonKeepAliveRegistrationStatusHandler (record, result == AUD_SUCCESS); });
}

void XDanteConmonProcessor::XdanteConmonKeepAliveHandler (conmon_client*, unsigned count, conmon_client_subscription* const* subscriptions)
{
    XLogger::Xlog (XLOG_DEBUG, "XDanteConmonProcessor->KeepAliveHandler: --> Number of Changes:" + juce::String (count));
    auto* processor = XgetInstanceIfExists();

    if (processor == nullptr || subscriptions == nullptr)
        return;

    for (unsigned i = 0; i < count; ++i)
    {
        const auto* subscription = subscriptions[i];

        if (subscription == nullptr)
            continue;

        const auto status = conmon_client_subscription_get_rxstatus (subscription);
        const auto name = XdanteText (conmon_client_subscription_get_device_name (subscription), DANTE_NAME_LENGTH);

        if (auto* record = XDanteProcessDeviceList::XgetInstance().XgetProcessDevice (name))
            processor->XnotifyListeners ([&] (XDanteProcessorListener& listener) { listener.XdanteDeviceKeepAliveMessageDetectedHandler (record, status); });
    }
}

//==============================================================================
void XDanteConmonProcessor::XdanteConmonMonitoringHandler (conmon_client* client, juce::uint16, juce::uint16, const conmon_message_head* head,
                                                           const conmon_message_body_t* body)
{
    if (head == nullptr || body == nullptr)
        return;

    dante_instance_id sender {};
    conmon_message_head_get_instance_id (head, &sender);
    const auto name = XdanteText (conmon_client_device_name_for_instance_id (client, &sender), DANTE_NAME_LENGTH);
    auto* record = XDanteProcessDeviceList::XgetInstance().XgetProcessDevice (name);

    if (record == nullptr)
        return;

    XdecodeStatusMessage (head, conmon_vivavazo_body { body, conmon_message_head_get_body_size (head) }, record);
}

//==============================================================================
void XDanteConmonProcessor::XdanteCMMCallback (cmm_client* client, const cmm_client_event_info_t* eventInfo)
{
    auto* processor = XgetInstanceIfExists();

    if (processor == nullptr || eventInfo == nullptr)
        return;

    const auto flags = eventInfo->changes;

    if ((flags & (CMM_CLIENT_CHANGE_REQUEST | CMM_CLIENT_CHANGE_CONNECTION_STATE | CMM_CLIENT_CHANGE_PROCESS_FLAG)) != 0)
        return;

    if ((flags & CMM_CLIENT_CHANGE_OPTIONS) != 0)
    {
        juce::StringArray names;
        const auto* options = cmm_client_get_system_options (client);

        for (unsigned i = 0; i < cmm_options_num_interfaces (options); ++i)
            names.add (xinterfaceName (cmm_options_interface_at_index (options, i)));

        {
            const juce::ScopedLock lock (processor->interfaceLock);
            processor->availableInterfaces = names;
        }

        processor->XnotifyListeners ([&] (XDanteProcessorListener& listener) { listener.XdanteCMMAvailableNetworkInterfaceUpdated (names); });
        return;
    }

    if ((flags & CMM_CLIENT_CHANGE_STATE) != 0)
    {
        const auto* config = cmm_state_get_current_config (cmm_client_get_system_state (client));

        if (config == nullptr || cmm_config_num_interfaces (config) == 0)
            return;

        const auto name = xinterfaceName (cmm_config_interface_at_index (config, 0));

        {
            const juce::ScopedLock lock (processor->interfaceLock);
            processor->currentPrimaryInterface = name;
        }

        processor->XnotifyListeners ([&] (XDanteProcessorListener& listener) { listener.XdanteCMMCurrentPrimaryInterfaceUpdated (name); });
    }
}

void XDanteConmonProcessor::XsetConmonManagerInterface (int index, std::function<void (XDanteInterfaceChoice)> done)
{
    XDanteBrowseProcessor::XrunOnProcessingThread ([index, done]
    {
        const auto outcome = XgetInstance().xchooseInterface (index);

        if (done)
            XrunOnMessageThread ([done, outcome] { done (outcome); });
    });
}

XDanteInterfaceChoice XDanteConmonProcessor::xchooseInterface (int index)
{
    if (cmmClient == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteConmonProcessor::XsetConmonManagerInterface: cmm not initialize yet. Aborted!");
        return XDanteInterfaceChoice::refused;
    }

    const auto offered = XgetAvailableInterfaces();

    if (index < 0 || index >= offered.size())
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteConmonProcessor::XsetConmonManagerInterface: invalid interface index : " + juce::String (index));

        for (int j = 0; j < offered.size(); ++j)
            XLogger::Xlog (XLOG_ERROR, "XDanteConmonProcessor::XsetConmonManagerInterface: interface index : " + juce::String (j) + " - name : "
                                           + offered[j]);

        return XDanteInterfaceChoice::refused;
    }

    const auto name = offered[index];

    if (name == XgetCurrentPrimaryInterface())
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteConmonProcessor::XsetConmonManagerInterface: interface name : " + name
                                       + " is already active. No need to set interface!");
        return XDanteInterfaceChoice::alreadyActive;
    }

    const auto* options = cmm_client_get_system_options (cmmClient);
    auto* config = cmm_client_get_temp_config (cmmClient);
    cmm_config_reset (config);
    const auto wide = xwideName (name);
    const auto* interface = cmm_options_interface_with_name (options, wide.data());

    if (interface == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteConmonProcessor::XsetConmonManagerInterface: Invalid Interface : " + name);
        return XDanteInterfaceChoice::refused;
    }

    cmm_config_add_interface (config, options, cmm_interface_get_mac_address (interface));

    if (cmm_info_max_dante_networks (cmm_client_get_system_info (cmmClient)) > 1)
        cmm_config_add_null_interface (config);

    const cmm_system_config system { CMM_SYSTEM_CONFIG_FLAG_CONFIG, config, 0 };
    cmm_client_set_system_config (cmmClient, &system);
    return XDanteInterfaceChoice::sent;
}
