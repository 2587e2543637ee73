#include "dante/dante_routing_api/dr_routing.h"

#include <cstdlib>
#include <cstring>
#include <exception>

namespace dr_devices_impl
{
    aud_log_t* log_of (const dr_devices* devices) { return devices->env != nullptr ? devices->env->log : nullptr; }

    dr_device* device_of (aud_list_node* node) { return static_cast<dr_device*> (node->data); }

    void release (dr_devices* devices, dr_request* request)
    {
        if (! request->in_use)
            return;

        devices->in_flight--;
        request->in_use = 0;
        request->request_code = 0;
    }

    /** A request of this set, or null (logged) when the id names none. */
    dr_request* checked (dr_devices* devices, dr_request_id_t id, const char* function)
    {
        if (id == nullptr || devices->requests == nullptr || id < devices->requests || id >= devices->requests + devices->table_size)
        {
            aud_log (log_of (devices), AUD_LOGLEVEL_ERROR, "%s: Unknown request id %p", function, (const void*) id);
            return nullptr;
        }

        return const_cast<dr_request*> (id);
    }

    uint16_t next_seqnum (dr_devices* devices)
    {
        devices->seqnum = (uint16_t) (devices->seqnum + 1);

        if (devices->seqnum == 0)
            devices->seqnum = 1;

        return devices->seqnum;
    }

    void delete_closed (uint32_t, aud_event_loop*, uint32_t, void* user)
    {
        auto* devices = static_cast<dr_devices*> (user);
        devices->delete_hook = 0;

        while (devices->closed.head != nullptr)
        {
            dr_device* device = device_of (devices->closed.head);
            aud_list_remove (devices->closed.head);
            dr_device_delete (device);
        }
    }

    /** Whether the source is one of the handle's resolved addresses (address and port). */
    bool from_device (const dr_device* device, const aud_sockaddr* source)
    {
        for (uint32_t i = 0; i < dr_device_addresses_num_addresses (device->addresses); ++i)
        {
            const aud_sockaddr* address = dr_device_addresses_address_at_index (device->addresses, i);

            if (address != nullptr && aud_sockaddr_inaddr (address) == aud_sockaddr_inaddr (source)
                && aud_sockaddr_port (address) == aud_sockaddr_port (source))
                return true;
        }

        return false;
    }
}

aud_error_t dr_devices_new_dapi (dapi* instance, dr_devices** out)
{
    using namespace dr_devices_impl;
    const char* function = "dr_devices_new_dapi";

    if (instance == nullptr || out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_env* env = dapi_get_env (instance);
    dapi_core* core = env != nullptr ? aud_env_get_dapi_core (env) : nullptr;
    const uint32_t kind = core != nullptr && core->config.get_dapi_environment != nullptr ? core->config.get_dapi_environment (core->config.context) : 0;

    if (env == nullptr || core == nullptr || (kind != 1 && kind != 2))
        return AUD_ERR_INVALIDDATA;

    auto* devices = static_cast<dr_devices*> (std::calloc (1, sizeof (dr_devices)));

    if (devices == nullptr)
        return AUD_ERR_NOMEMORY;

    devices->env = env;
    devices->events = env->event_loop;
    devices->socket = AUD_SOCKET_INVALID;
    aud_error_t result = AUD_SUCCESS;

    try
    {
        devices->component = dapi_component_new (core, devices, dr_devices_on_event, dr_devices_on_recv_msg);
    }
    catch (const std::exception&)
    {
        result = AUD_ERR_NOMEMORY;
    }

    if (result == AUD_SUCCESS)
        result = routing_domain_new (devices, &devices->routing);

    if (result == AUD_SUCCESS)
    {
        if (aud_interface_get_loopback (&devices->localhost) == AUD_SUCCESS)
        {
            devices->localhost_valid = 1;
            aud_log (log_of (devices), AUD_LOGLEVEL_DEBUG, "%s: Found localhost interface with index %d\n", function, (int) devices->localhost.index);
        }
        else
        {
            aud_log (log_of (devices), AUD_LOGLEVEL_WARNING, "%s: Error getting localhost interface index: %d\n", function, (int) AUD_ERR_NOTFOUND);
        }

        devices->handles = dr_handles_new (1);
        devices->requests = static_cast<dr_request*> (std::calloc (DR_DEFAULT_REQUEST_SLOTS, sizeof (dr_request)));
        devices->table_size = DR_DEFAULT_REQUEST_SLOTS;
        result = devices->handles != nullptr && devices->requests != nullptr ? AUD_SUCCESS : AUD_ERR_NOMEMORY;
    }

    if (result == AUD_SUCCESS)
        result = dr_devices_enable_protocol (devices, AUD_FAMILY_INET, nullptr);

    if (result != AUD_SUCCESS)
    {
        dr_devices_delete (devices);
        return result;
    }

    // Replies are matched by sequence number: start where no earlier run of the program could
    // still have a request outstanding.
    devices->seqnum = (uint16_t) aud_random32();
    dapi_component_set_events_enable (devices->component, 1);
    aud_log (log_of (devices), AUD_LOGLEVEL_DEBUG, "%s: opened arcp comms socket %d\n", function, devices->socket);
    *out = devices;
    return AUD_SUCCESS;
}

aud_error_t dr_devices_enable_protocol (dr_devices* devices, uint32_t protocol, const char*)
{
    if (protocol != AUD_FAMILY_INET)
    {
        aud_log (dr_devices_impl::log_of (devices), AUD_LOGLEVEL_ERROR, "%s: unsupported protocol %d\n", "dr_devices_enable_protocol", (int) protocol);
        return AUD_ERR_INVALIDPARAMETER;
    }

    if (aud_socket_is_valid (devices->socket))
        return AUD_SUCCESS;

    aud_log (dr_devices_impl::log_of (devices), AUD_LOGLEVEL_DEBUG, "%s: creating INET socket\n", "dr_devices_enable_socket_inet");
    aud_error_t result = aud_socket_init_datagram (&devices->socket, AUD_FAMILY_INET);

    if (result == AUD_SUCCESS)
        result = aud_socket_set_blocking (devices->socket, false);

    if (result == AUD_SUCCESS && devices->events != nullptr)
        result = aud_event_loop_socket_update (devices->events, devices->socket, AUD_SOCKET_KIND_READ, dr_devices_dapi_socket_fired, devices, 0);

    if (result != AUD_SUCCESS && aud_socket_is_valid (devices->socket))
    {
        aud_socket_close (&devices->socket);
        devices->socket = AUD_SOCKET_INVALID;
    }

    return result;
}

aud_error_t dr_devices_set_request_limit (dr_devices* devices, uint32_t limit)
{
    if (devices == nullptr || limit == 0)
        return AUD_ERR_INVALIDPARAMETER;

    if (devices->in_flight != 0)
        return AUD_ERR_INVALIDSTATE;

    auto* table = static_cast<dr_request*> (std::calloc (limit, sizeof (dr_request)));

    if (table == nullptr)
        return AUD_ERR_NOMEMORY;

    std::free (devices->requests);
    devices->requests = table;
    devices->table_size = limit;
    devices->next_slot = 0;
    return AUD_SUCCESS;
}

aud_error_t dr_devices_delete (dr_devices* devices)
{
    if (devices == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (devices->open.head != nullptr)
        return AUD_ERR_INVALIDSTATE;

    if (devices->delete_hook != 0)
        aud_event_loop_postproc_remove (devices->events, devices->delete_hook, dr_devices_impl::delete_closed, devices);

    // Handles still waiting for their deletion go with the set.
    dr_devices_impl::delete_closed (0, devices->events, 0, devices);
    std::free (devices->requests);

    if (aud_socket_is_valid (devices->socket))
    {
        aud_log (dr_devices_impl::log_of (devices), AUD_LOGLEVEL_DEBUG, "%s: closing arcp comms socket %d\n", "dr_devices_delete", devices->socket);

        if (devices->events != nullptr)
            aud_event_loop_socket_update (devices->events, devices->socket, AUD_SOCKET_KIND_READ, nullptr, nullptr, 0);

        aud_socket_close (&devices->socket);
    }

    dr_handles_delete (devices->handles);
    routing_domain_delete (devices->routing);
    dapi_component_delete (devices->component);
    std::free (devices);
    return AUD_SUCCESS;
}

aud_env* dr_devices_get_env (const dr_devices* devices) { return devices != nullptr ? devices->env : nullptr; }
aud_event_loop* dr_devices_events (const dr_devices* devices) { return devices != nullptr ? devices->events : nullptr; }
dr_handles* dr_devices_get_handles (const dr_devices* devices) { return devices != nullptr ? devices->handles : nullptr; }
const aud_interface* dr_devices_get_localhost (const dr_devices* devices) { return devices != nullptr && devices->localhost_valid ? &devices->localhost : nullptr; }
routing_domain* dr_devices_get_routing_domain (const dr_devices* devices) { return devices != nullptr ? devices->routing : nullptr; }
dapi_component* dr_devices_get_component (const dr_devices* devices) { return devices != nullptr ? devices->component : nullptr; }
uint32_t dr_devices_get_fire_callbacks_on_manual_events (const dr_devices* devices) { return devices != nullptr ? devices->fire_callbacks_on_manual_events : 0; }
uint32_t dr_devices_num_requests_in_flight (const dr_devices* devices) { return devices != nullptr ? devices->in_flight : 0; }

const dante_domain_uuid* dr_devices_get_domain_uuid (const dr_devices* devices)
{
    return devices != nullptr && devices->component != nullptr ? dapi_component_get_domain_uuid (devices->component) : &DANTE_DOMAIN_UUID_ADHOC;
}

bool dr_devices_get_ddm_is_connected (const dr_devices* devices)
{
    return devices != nullptr && devices->component != nullptr && dapi_component_get_ddm_connection_state (devices->component) == DAPI_DDM_CONNECTED;
}

aud_error_t dr_devices_update_socket (dr_devices* devices, int socket, aud_socket_event_fn handler, void* context)
{
    if (devices == nullptr || devices->events == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    return aud_event_loop_socket_update (devices->events, socket, AUD_SOCKET_KIND_READ, handler, context, 0);
}

void dr_devices_on_device_created (dr_devices* devices, dr_device* device)
{
    aud_list_insert_tail (&devices->open, dr_device_get_list_node (device));
}

void dr_devices_on_device_deleting (dr_devices* devices, dr_device* device)
{
    for (uint32_t i = 0; i < devices->table_size; ++i)
        if (devices->requests[i].in_use && devices->requests[i].device == device)
            dr_devices_impl::release (devices, &devices->requests[i]);

    if (dr_device_get_list_node (device)->list == &devices->open)
        aud_list_remove (dr_device_get_list_node (device));
}

void dr_devices_on_device_closed (dr_devices* devices, dr_device* device)
{
    dr_devices_on_device_deleting (devices, device);

    if (devices->delete_hook == 0
        && (devices->events == nullptr || aud_event_loop_postproc_add (devices->events, &devices->delete_hook, dr_devices_impl::delete_closed, devices) != AUD_SUCCESS))
    {
        devices->delete_hook = 0;
        dr_device_delete (device);
        return;
    }

    aud_list_insert_tail (&devices->closed, dr_device_get_list_node (device));
}

aud_error_t dr_devices_allocate_request (dr_devices* devices, dr_device* device, dr_device_response_fn callback, dr_request_id_t* out)
{
    if (devices == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (devices->in_flight >= devices->table_size)
        return AUD_ERR_NOBUFS;

    for (uint32_t n = 0; n < devices->table_size; ++n)
    {
        const uint32_t index = (devices->next_slot + n) % devices->table_size;
        dr_request* request = &devices->requests[index];

        if (request->in_use)
            continue;

        devices->next_slot = (index + 1) % devices->table_size;
        request->in_use = 1;
        devices->in_flight++;
        request->device = device;
        request->callback = callback;
        request->result_override = 0;
        request->domain_request_id = 0;

        if (out != nullptr)
            *out = request;

        return AUD_SUCCESS;
    }

    return AUD_ERR_NOBUFS;
}

uint64_t dr_devices_get_default_request_packet_size (const dr_devices* devices)
{
    const dante_domain_uuid* uuid = dr_devices_get_domain_uuid (devices);
    const bool managed = ! dante_domain_uuid_equals (uuid, &DANTE_DOMAIN_UUID_ADHOC) && ! dante_domain_uuid_equals (uuid, &DANTE_DOMAIN_UUID_NONE);
    return managed ? routing_domain_get_max_packet_size (devices->routing) : 0;
}

dgcp_msg_buf* dr_devices_get_request_packet (dr_devices* devices, dr_request_id_t id)
{
    dr_request* request = dr_devices_impl::checked (devices, id, "dr_devices_get_request_packet");

    if (request == nullptr)
        return nullptr;

    request->packet.capacity = dr_devices_get_default_request_packet_size (devices);
    return &request->packet;
}

aud_error_t dr_devices_set_request_code (dr_devices* devices, dr_request_id_t id, int32_t code)
{
    dr_request* request = dr_devices_impl::checked (devices, id, "dr_devices_set_request_code");

    if (request == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    request->request_code = code;
    return AUD_SUCCESS;
}

int32_t dr_devices_get_request_code (dr_devices* devices, dr_request_id_t id)
{
    const dr_request* request = dr_devices_impl::checked (devices, id, "dr_devices_get_request_code");
    return request != nullptr ? request->request_code : 0;
}

aud_error_t dr_devices_set_request_result (dr_devices* devices, dr_request_id_t id, aud_error_t result)
{
    dr_request* request = dr_devices_impl::checked (devices, id, "dr_devices_set_request_result");

    if (request == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    request->result_override = result;
    return AUD_SUCCESS;
}

aud_error_t dr_devices_complete_request (dr_devices* devices, dr_request_id_t id, aud_error_t result)
{
    dr_request* request = dr_devices_impl::checked (devices, id, "dr_devices_complete_request");

    if (request == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const dr_device_response_fn callback = request->callback;
    const aud_error_t override = request->result_override;
    dr_device* device = request->device;
    dr_devices_impl::release (devices, request);

    // Released first: the callback may allocate requests, this slot among them.
    if (callback != nullptr)
        callback (device, request, override != 0 ? override : result);

    return AUD_SUCCESS;
}

aud_error_t dr_devices_cancel_request (dr_devices* devices, dr_request_id_t id)
{
    dr_request* request = dr_devices_impl::checked (devices, id, "dr_devices_cancel_request");

    if (request == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    dr_devices_impl::release (devices, request);
    return AUD_SUCCESS;
}

dr_request* dr_devices_get_request (dr_devices* devices, const dgcp_msg* message)
{
    const char* function = "dr_devices_get_request";

    if (dgcp_status (message) == 0)
    {
        aud_log (dr_devices_impl::log_of (devices), AUD_LOGLEVEL_DEBUG, "%s: Unexpected request seqnum=0x%04x opcode=0x%04x", function,
                 (unsigned) dgcp_seqnum (message), (unsigned) dgcp_opcode (message));
        return nullptr;
    }

    for (uint32_t i = 0; i < devices->table_size; ++i)
        if (devices->requests[i].in_use && devices->requests[i].seqnum == dgcp_seqnum (message))
            return &devices->requests[i];

    aud_log (dr_devices_impl::log_of (devices), AUD_LOGLEVEL_DEBUG, "%s: Unhandled response seqnum=0x%04x opcode=0x%04x", function,
             (unsigned) dgcp_seqnum (message), (unsigned) dgcp_opcode (message));
    return nullptr;
}

aud_error_t dr_devices_send_message (dr_devices* devices, dr_request_id_t id, dgcp_msg_buf* packet, dr_device_addresses* addresses)
{
    const size_t size = dgcp_size (&packet->message);
    const uint16_t seqnum = dr_devices_impl::next_seqnum (devices);
    dgcp_set_seqnum (&packet->message, seqnum);

    if (id != nullptr)
        const_cast<dr_request*> (id)->seqnum = seqnum;

    if (addresses == nullptr)
        return AUD_ERR_INVALIDSTATE;

    aud_error_t first_error = AUD_SUCCESS;
    bool sent = false;

    for (uint32_t i = 0; i < dr_device_addresses_num_addresses (addresses); ++i)
    {
        const aud_sockaddr* address = dr_device_addresses_address_at_index (addresses, i);

        if (address == nullptr)
            continue;

        size_t length = size;
        const aud_error_t result = aud_socket_sendto (devices->socket, packet->message.bytes, &length, address);

        if (result == AUD_SUCCESS)
            sent = true;
        else if (first_error == AUD_SUCCESS)
            first_error = result;
    }

    if (sent)
        return AUD_SUCCESS;

    return first_error != AUD_SUCCESS ? first_error : AUD_ERR_INVALIDSTATE;
}

aud_error_t dr_devices_send_message_via_ddm (dr_devices* devices, dr_request_id_t id, dgcp_msg_buf* packet, ddp_domain_routing_address device)
{
    const uint16_t seqnum = dr_devices_impl::next_seqnum (devices);
    dgcp_set_seqnum (&packet->message, seqnum);
    auto* request = const_cast<dr_request*> (id);

    if (request != nullptr)
        request->seqnum = seqnum;

    const uint16_t domain_id = routing_domain_client_get_ddp_request_id (devices->routing);

    if (domain_id == 0)
        return AUD_ERR_NODATA;

    if (request != nullptr)
        request->domain_request_id = domain_id;

    return routing_domain_send_device_request (devices->routing, device, domain_id, packet->message.bytes, dgcp_size (&packet->message));
}

void dr_devices_dapi_socket_fired (uint32_t status, int socket, uint32_t kind, void* context)
{
    auto* devices = static_cast<dr_devices*> (context);

    if (status != 0 || kind != AUD_SOCKET_KIND_READ || devices == nullptr)
        return;

    size_t length = sizeof (devices->receive_buffer);
    const aud_error_t result = aud_socket_recvfrom (socket, devices->receive_buffer, &length, &devices->source);

    if (result == AUD_ERR_INTERRUPTED || result == AUD_ERR_TIMEDOUT)
        return;

    if (result != AUD_SUCCESS)
    {
        aud_log (dr_devices_impl::log_of (devices), AUD_LOGLEVEL_ERROR, "%s: Error reading socket %d: %s", "dr_devices_read_dapi_socket", socket,
                 aud_error_message (result, devices->errbuf));
        return;
    }

    const char* function = "dr_devices_process_socket_message";
    const auto* message = reinterpret_cast<const dgcp_msg*> (devices->receive_buffer);
    aud_log (dr_devices_impl::log_of (devices), AUD_LOGLEVEL_DEBUG, "%s: Got a message (%u bytes)", function, (unsigned) length);

    if (dgcp_msg_validate_received (message, length) != AUD_SUCCESS)
    {
        aud_log (dr_devices_impl::log_of (devices), AUD_LOGLEVEL_ERROR, "%s: dropping a malformed datagram of %u bytes", function, (unsigned) length);
        return;
    }

    dr_request* request = dr_devices_get_request (devices, message);

    if (request == nullptr)
        return;

    // A reply counts only from an address and port of the handle that sent the request: a
    // datagram from elsewhere carrying a guessed sequence number changes nothing.
    if (request->device == nullptr || ! dr_devices_impl::from_device (request->device, &devices->source))
    {
        char from[64];
        aud_log (dr_devices_impl::log_of (devices), AUD_LOGLEVEL_ERROR, "%s: dropping a reply seqnum=0x%04x from %s, not an address of its device", function,
                 (unsigned) dgcp_seqnum (message), aud_sockaddr_to_string (&devices->source, from, sizeof (from)));
        return;
    }

    dr_device_handle_socket_response (request->device, request, &devices->source, message);
    aud_log (dr_devices_impl::log_of (devices), AUD_LOGLEVEL_DEBUG, "%s: finished", function);
}

void dr_devices_on_recv_msg (const dapi_ddp_component__on_recv_msg* message, void* context)
{
    auto* devices = static_cast<dr_devices*> (context);

    if (devices != nullptr)
        routing_domain_handle_receive_msg (devices->routing, message);
}

aud_error_t dr_devices_process_domain_message (dr_devices* devices, const uint8_t* bytes, uint16_t size)
{
    const char* function = "dr_devices_process_domain_message";
    aud_log (dr_devices_impl::log_of (devices), AUD_LOGLEVEL_DEBUG, "%s: Got a message from DDM (%u bytes)", function, (unsigned) size);

    if (size > DGCP_DEFAULT_CAPACITY)
        return AUD_ERR_INVALIDDATA;

    // Copied so that every reader works on a whole message buffer, as for datagrams.
    std::memset (devices->receive_buffer, 0, sizeof (devices->receive_buffer));
    std::memcpy (devices->receive_buffer, bytes, size);
    const auto* message = reinterpret_cast<const dgcp_msg*> (devices->receive_buffer);

    if (dgcp_msg_validate_received (message, size) != AUD_SUCCESS)
        return AUD_ERR_INVALIDDATA;

    dr_request* request = dr_devices_get_request (devices, message);

    if (request == nullptr)
        return AUD_SUCCESS;

    dr_device_handle_domain_response (request->device, request, message);
    aud_log (dr_devices_impl::log_of (devices), AUD_LOGLEVEL_DEBUG, "%s: finished", function);
    return AUD_SUCCESS;
}

aud_error_t dr_devices_process_domain_error (dr_devices* devices, uint16_t domain_request_id, aud_error_t error)
{
    aud_log (dr_devices_impl::log_of (devices), AUD_LOGLEVEL_DEBUG, "%s: Got a transport layer error from DDM (%u)", "dr_devices_process_domain_error",
             (unsigned) error);

    for (uint32_t i = 0; i < devices->table_size; ++i)
    {
        dr_request* request = &devices->requests[i];

        if (request->in_use && request->domain_request_id == domain_request_id)
            return dr_devices_complete_request (devices, request, error);
    }

    aud_log (dr_devices_impl::log_of (devices), AUD_LOGLEVEL_ERROR, "%s: Unknown DDP request id %d", "dr_devices_process_domain_error", (int) domain_request_id);
    return AUD_ERR_INVALIDPARAMETER;
}

void dr_devices_on_event (dapi_component* component, const dapi_component_event* event)
{
    auto* devices = static_cast<dr_devices*> (dapi_component_get_context (component));

    if (devices == nullptr)
        return;

    switch (dapi_component_event_get_type (event))
    {
        case DAPI_COMPONENT_EVENT_DOMAIN_CHANGING:
            for (aud_list_node* node = devices->open.head; node != nullptr;)
            {
                aud_list_node* next = node->next;
                dr_device_set_state (dr_devices_impl::device_of (node), DR_DEVICE_STATE_ERROR, AUD_ERR_POLICY, "Device closed due to domain change");
                node = next;
            }

            break;

        case DAPI_COMPONENT_EVENT_DDM_CONNECTION_CHANGED:
        {
            const dante_domain_uuid* uuid = dr_devices_get_domain_uuid (devices);

            if (dante_domain_uuid_equals (uuid, &DANTE_DOMAIN_UUID_NONE) || dante_domain_uuid_equals (uuid, &DANTE_DOMAIN_UUID_ADHOC))
                break;

            const bool connected = dapi_component_event_get_ddm_connection_state (event) == DAPI_DDM_CONNECTED;

            for (aud_list_node* node = devices->open.head; node != nullptr;)
            {
                aud_list_node* next = node->next;
                dr_device* device = dr_devices_impl::device_of (node);

                if (device->state == DR_DEVICE_STATE_RESOLVING)
                {
                    if (connected && device->lookup_id == 0)
                    {
                        const aud_error_t result = dr_device_create_lookup (device);

                        if (result != AUD_SUCCESS)
                            dr_device_set_state (device, DR_DEVICE_STATE_ERROR, result, "Creating lookup after connection to DDM");
                    }
                    else if (! connected && device->lookup_id != 0)
                    {
                        routing_domain_cancel_lookup (devices->routing, device->lookup_id);
                        device->lookup_id = 0;
                    }
                }

                node = next;
            }

            break;
        }

        default:
            break;
    }
}
