/*
 * Links devices to a domain: it carries ARCP requests inside DDP packets, sorts the replies and
 * finds devices by name. A device starts with dr_device_create_lookup; a usable record then moves
 * it from resolving to resolved and cancels the lookup, while a refusal puts it in the error
 * state. Outgoing requests are built in one packet buffer held by the domain, each overwriting the
 * last. The handle table at the end stands apart and covers only allocation and release.
 */
#include "dante/dante_routing_api/dr_routing.h"

#include <cstdlib>
#include <cstring>

namespace routing_domain_impl
{
    const char* const kArcServiceType = "_netaudio-arc._udp";
    static_assert (sizeof (dr_handle_entry) == 16, "handle entries are 16 bytes");
}

aud_error_t routing_domain_new (dr_devices* devices, routing_domain** out)
{
    if (devices == nullptr || out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    auto* domain = static_cast<routing_domain*> (std::calloc (1, sizeof (routing_domain)));

    if (domain == nullptr)
        return AUD_ERR_NOMEMORY;

    // The environment and device list are borrowed: routing_domain_delete frees only the lookup
    // and the domain itself.
    domain->env = devices->env;
    domain->devices = devices;
    domain->max_packet_size = DR_DOMAIN_MAX_PACKET_SIZE;
    const aud_error_t result = dapi_domain_lookup_new (devices->env, devices->component, &domain->lookup);

    // On failure the caller's pointer is left unwritten.
    if (result != AUD_SUCCESS)
    {
        std::free (domain);
        return result;
    }

    *out = domain;
    return AUD_SUCCESS;
}

void routing_domain_delete (routing_domain* domain)
{
    if (domain == nullptr)
        return;

    dapi_domain_lookup_delete (domain->lookup);
    std::free (domain);
}

uint16_t routing_domain_get_max_packet_size (const routing_domain* domain) { return domain != nullptr ? domain->max_packet_size : 0; }

// Hands out ids 1 to 65535 and skips 0. After 65535 the counter wraps to 0, which the next call
// turns into 1, as on a new domain.
uint16_t routing_domain_client_get_ddp_request_id (routing_domain* domain)
{
    const uint16_t id = domain->request_counter != 0 ? domain->request_counter : 1;
    domain->request_counter = (uint16_t) (id + 1);
    return id;
}

aud_error_t routing_domain_send_device_request (routing_domain* domain, ddp_domain_routing_address device, uint16_t request_id, const uint8_t* request,
                                                uint16_t length)
{
    dapi_ddp_component* ddp = dapi_component_get_ddp_component (domain->devices->component);

    if (ddp == nullptr)
        return AUD_ERR_NOTCONN;

    ddp_packet_write_info packet {};
    ddp_message_write_info message {};
    // Each step runs only if the one before succeeded, so the first error is what the caller gets
    // and a half-built packet is not sent. The order follows the packet: header, address, request
    // head, then the ARCP bytes.
    aud_error_t result = rodede_ddp_packet_header_init (&packet, domain->packet, sizeof (domain->packet), 0);

    if (result == AUD_SUCCESS)
        result = dapi_ddp_component__init_packet_to_address (ddp, &packet, device);

    if (result == AUD_SUCCESS)
        result = ddp_packet_allocate_request_head (&packet, &message, DDP_OP_ARCP, request_id);

    if (result == AUD_SUCCESS)
        result = ddp_domain_write_arcp_message (&message, request, length);

    if (result == AUD_SUCCESS)
        result = dapi_ddp_component__send_packet (ddp, &packet);

    return result;
}

aud_error_t routing_domain_lookup_device_with_name (routing_domain* domain, void* context, dapi_domain_lookup_record_fn record_callback,
                                                    dapi_domain_lookup_closed_fn closed_callback, const char* name, uint32_t* lookup_id)
{
    ddp_domain_device_lookup_query query {};
    query.domain = *dr_devices_get_domain_uuid (domain->devices);
    query.flags = 2;

    // The query starts zeroed and the last byte is never written, so a long name is cut but still
    // terminated. A null name leaves the field empty.
    if (name != nullptr)
        std::strncpy (query.name, name, sizeof (query.name) - 1);

    const aud_error_t result = dapi_domain_lookup_register_lookup (domain->lookup, context, record_callback, closed_callback, &query);

    // Registration receives the query by pointer, and the id is read back from it only on success.
    if (result == AUD_SUCCESS && lookup_id != nullptr)
        *lookup_id = query.lookup_id;

    return result;
}

aud_error_t routing_domain_cancel_lookup (routing_domain* domain, uint32_t lookup_id)
{
    return domain != nullptr ? dapi_domain_lookup_deregister_lookup (domain->lookup, lookup_id) : AUD_ERR_INVALIDPARAMETER;
}

aud_error_t routing_domain_ddp_status_to_error (uint16_t status)
{
    return dapi_domain_lookup_refusal_to_error (status);
}

void routing_domain_handle_receive_msg (routing_domain* domain, const dapi_ddp_component__on_recv_msg* received)
{
    if (domain == nullptr || received == nullptr)
        return;

    const uint16_t opcode = received->message.opcode;

    // The range test relies on the lookup opcodes being consecutive.
    if (opcode >= DDP_OP_DEVICE_LOOKUP_REGISTER && opcode <= DDP_OP_DEVICE_LOOKUP_UPDATE)
    {
        dapi_domain_lookup_process_message (domain->lookup, received);
        return;
    }

    if (opcode != DDP_OP_ARCP)
        return;

    uint16_t status = 0, request_id = 0, length = 0;
    const uint8_t* bytes = nullptr;

    if (ddp_domain_read_arcp_response (&received->message, &status, &request_id, &bytes, &length) != AUD_SUCCESS)
        return;

    // An error is matched to its request by id, while a success passes on only the enclosed bytes.
    // A success without bytes is dropped.
    if (status != 0)
        dr_devices_process_domain_error (domain->devices, request_id, routing_domain_ddp_status_to_error (status));
    else if (length != 0)
        dr_devices_process_domain_message (domain->devices, bytes, length);
}

// The device is its own callback context, so it must outlive the lookup. The id is kept so that
// the lookup can be cancelled later.
aud_error_t dr_device_create_lookup (dr_device* device)
{
    return routing_domain_lookup_device_with_name (dr_devices_get_routing_domain (device->devices), device, dr_device_on_handle_lookup, dr_device_on_lookup_closed,
                                                   device->requested_name, &device->lookup_id);
}

void dr_device_on_handle_lookup (void* context, const ddp_domain_device_record* record)
{
    auto* device = static_cast<dr_device*> (context);

    // Records without info are passed over and the lookup stays open for later ones.
    if (record == nullptr || ! record->has_info)
        return;

    if (record->address == 0)
    {
        // Only a device still resolving is failed, so a late record cannot knock back one that has
        // moved on.
        if (device->state == DR_DEVICE_STATE_RESOLVING)
            dr_device_set_state (device, DR_DEVICE_STATE_ERROR, AUD_ERR_INVALIDDATA, nullptr);

        return;
    }

    // The null test has to precede strcmp. A record without the expected service changes nothing,
    // and the device goes on waiting.
    if ((record->services_found & DDP_DOMAIN_SERVICE_ARC) == 0 || record->arc.type_name == nullptr
        || std::strcmp (record->arc.type_name, routing_domain_impl::kArcServiceType) != 0)
        return;

    if (device->state == DR_DEVICE_STATE_RESOLVING)
    {
        device->domain_device = record->address;

        // If the text record cannot be used, the device stays resolving and the lookup stays
        // registered, so another record can still complete it.
        if (dr_device_extract_arcp_info (device, record->arc.txt, record->arc.txt_length) != AUD_SUCCESS)
            return;

        // Set before the state change, so code reacting to the resolved state already sees the
        // route.
        device->via_ddm = 1;
        dr_device_set_state (device, DR_DEVICE_STATE_RESOLVED, AUD_SUCCESS, nullptr);
    }

    // Reached also when the device was no longer resolving. The id is dropped only once cancelling
    // worked.
    if (routing_domain_cancel_lookup (dr_devices_get_routing_domain (device->devices), device->lookup_id) == AUD_SUCCESS)
        device->lookup_id = 0;
}

void dr_device_on_lookup_closed (void* context, uint32_t reason, uint16_t status)
{
    auto* device = static_cast<dr_device*> (context);

    // Other reasons for closing leave the device state alone.
    if (reason == DAPI_DOMAIN_LOOKUP_REFUSED)
        dr_device_set_state (device, DR_DEVICE_STATE_ERROR, routing_domain_ddp_status_to_error (status), "Lookup Failure");
}

dr_handles* dr_handles_new (uint32_t capacity)
{
    // Refused up front because calloc with a count of 0 may return either null or a pointer, which
    // would blur the failure test below.
    if (capacity == 0)
        return nullptr;

    auto* handles = static_cast<dr_handles*> (std::calloc (1, sizeof (dr_handles)));
    auto* entries = static_cast<dr_handle_entry*> (std::calloc (capacity, sizeof (dr_handle_entry)));

    if (handles == nullptr || entries == nullptr)
    {
        std::free (handles);
        std::free (entries);
        return nullptr;
    }

    handles->capacity = capacity;
    handles->entries = entries;
    return handles;
}

// Refuses while handles are in use and frees nothing, so the caller still owns the table. Null
// counts as success.
aud_error_t dr_handles_delete (dr_handles* handles)
{
    if (handles == nullptr)
        return AUD_SUCCESS;

    if (handles->in_use != 0)
        return AUD_ERR_INVALIDSTATE;

    std::free (handles->entries);
    std::free (handles);
    return AUD_SUCCESS;
}
