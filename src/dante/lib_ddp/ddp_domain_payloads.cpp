#include "dante/lib_ddp/ddp_domain.h"
#include "dante/libs/lib_dante/byte_order.h"

#include <cstring>

namespace
{
    constexpr uint16_t kStatusRecordSize = 48;

    bool payload_holds (const ddp_message_read_info* message, uint32_t bytes)
    {
        return message->payload != nullptr && (uint32_t) (message->payload - message->start) + bytes <= message->size;
    }

    aud_error_t read_monitoring (const ddp_message_read_info* message, uint16_t* request_id, ddp_domain_conmon_monitoring* out)
    {
        if (message == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        if (message->opcode != DDP_OP_CONMON_MONITORING || message->size < 24 || ! payload_holds (message, 8))
            return AUD_ERR_INVALIDDATA;

        if (request_id != nullptr)
            *request_id = ddp_message_request_id (message);

        if (out == nullptr)
            return AUD_SUCCESS;

        const uint8_t* payload = message->payload;
        *out = {};
        out->conmon_message_length = dt_read_u16 (payload);
        out->channel_type = dt_read_u16 (payload + 4);
        const uint16_t body = dt_read_u16 (payload + 2);
        const uint16_t name = dt_read_u16 (payload + 6);

        if (body != 0)
        {
            out->conmon_message = ddp_heap_resolve_sized (message, body, out->conmon_message_length);

            if (out->conmon_message == nullptr)
                return AUD_ERR_INVALIDDATA;
        }

        if (name != 0 && (out->source_name = ddp_heap_read_string (message, name)) == nullptr)
            return AUD_ERR_INVALIDDATA;

        return AUD_SUCCESS;
    }

    aud_error_t read_status_message (const ddp_message_read_info* message, uint16_t opcode, uint16_t* request_id,
                                     ddp_domain_conmon_subscription_status* status)
    {
        if (message == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        if (message->opcode != opcode || message->size < 60 || ! payload_holds (message, kStatusRecordSize))
            return AUD_ERR_INVALIDDATA;

        if (request_id != nullptr)
            *request_id = ddp_message_request_id (message);

        ddp_conmon_read_conmon_subscription_status (message, status);
        return AUD_SUCCESS;
    }
}

aud_error_t ddp_domain_write_arcp_message (ddp_message_write_info* message, const void* request, uint16_t length)
{
    if (message == nullptr || request == nullptr || length == 0)
        return AUD_ERR_INVALIDPARAMETER;

    if (ddp_message_allocate_payload (message, 8) != AUD_SUCCESS)
        return AUD_ERR_NOMEMORY;

    uint8_t* payload = message->payload;
    std::memset (payload, 0, 8);
    uint16_t offset = 0;

    if (ddp_message_allocate_data (message, &offset, length, request) == nullptr)
        return AUD_ERR_NOMEMORY;

    dt_write_u16 (payload, length);
    dt_write_raw16 (payload + 2, offset);
    return AUD_SUCCESS;
}

aud_error_t ddp_domain_read_arcp_response (const ddp_message_read_info* message, uint16_t* status, uint16_t* request_id,
                                           const uint8_t** bytes, uint16_t* length)
{
    if (message == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (message->opcode != DDP_OP_ARCP || message->size < 12)
        return AUD_ERR_INVALIDDATA;

    const uint16_t response_status = ddp_message_status (message);

    if (status != nullptr)
        *status = response_status;

    if (request_id != nullptr)
        *request_id = ddp_message_request_id (message);

    if (response_status != 0)
    {
        if (bytes != nullptr)
            *bytes = nullptr;

        if (length != nullptr)
            *length = 0;

        return AUD_SUCCESS;
    }

    if (message->size < 20 || ! payload_holds (message, 4))
        return AUD_ERR_INVALIDDATA;

    const uint16_t response_length = dt_read_u16 (message->payload);
    const uint8_t* response = ddp_heap_resolve_sized (message, dt_read_u16 (message->payload + 2), response_length);

    if (response == nullptr)
        return AUD_ERR_INVALIDDATA;

    if (bytes != nullptr)
        *bytes = response;

    if (length != nullptr)
        *length = response_length;

    return AUD_SUCCESS;
}

aud_error_t ddp_domain_write_conmon_set_domain_payload (ddp_message_write_info* message, const dante_domain_uuid* domain)
{
    if (message == nullptr || domain == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (ddp_message_allocate_payload (message, 16) != AUD_SUCCESS)
        return AUD_ERR_NOMEMORY;

    std::memcpy (message->payload, domain->data, 16);
    return AUD_SUCCESS;
}

aud_error_t ddp_domain_write_conmon_control_payload (ddp_message_write_info* message, uint16_t channel, const void* head, uint16_t head_length,
                                                     const void* body, uint16_t body_length)
{
    if (message == nullptr || head == nullptr || head_length == 0 || (body_length != 0 && body == nullptr))
        return AUD_ERR_INVALIDPARAMETER;

    if (ddp_message_allocate_payload (message, 12) != AUD_SUCCESS)
        return AUD_ERR_NOMEMORY;

    uint8_t* payload = message->payload;
    std::memset (payload, 0, 12);
    const uint32_t total = (uint32_t) head_length + body_length;

    if (total > 0xFFFF)
        return AUD_ERR_NOMEMORY;

    uint16_t offset = 0;
    uint8_t* block = ddp_message_allocate_on_heap_no_zero (message, &offset, (uint16_t) total);

    if (block == nullptr)
        return AUD_ERR_NOMEMORY;

    std::memcpy (block, head, head_length);

    if (body_length != 0)
        std::memcpy (block + head_length, body, body_length);

    dt_write_u16 (payload, (uint16_t) total);
    dt_write_raw16 (payload + 2, offset);
    dt_write_u16 (payload + 4, channel);
    return AUD_SUCCESS;
}

aud_error_t ddp_domain_read_conmon_monitoring_request (const ddp_message_read_info* message, uint16_t* request_id, ddp_domain_conmon_monitoring* out)
{
    return read_monitoring (message, request_id, out);
}

aud_error_t ddp_domain_read_conmon_monitoring_event (const ddp_message_read_info* message, uint16_t* request_id, ddp_domain_conmon_monitoring* out)
{
    return read_monitoring (message, request_id, out);
}

aud_error_t ddp_domain_write_conmon_register_payload (ddp_message_write_info* message, const ddp_domain_conmon_register* request)
{
    if (message == nullptr || request == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (ddp_message_allocate_payload (message, 32) != AUD_SUCCESS)
        return AUD_ERR_NOMEMORY;

    uint8_t* payload = message->payload;
    std::memset (payload, 0, 32);
    dt_write_u16 (payload, request->enable != 0 ? 1 : 0);
    dt_write_u16 (payload + 2, request->channel_type);
    dt_write_u16 (payload + 4, request->handler_index);
    dt_write_u16 (payload + 6, request->unicast_port);
    std::memcpy (payload + 8, request->domain.data, 16);
    dt_write_u32 (payload + 24, 1);
    std::memcpy (payload + 28, request->value, 4);
    return AUD_SUCCESS;
}

aud_error_t ddp_domain_write_conmon_subscribe_payload (ddp_message_write_info* message, const ddp_domain_conmon_subscribe* request)
{
    if (message == nullptr || request == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (ddp_message_allocate_payload (message, 36) != AUD_SUCCESS)
        return AUD_ERR_NOMEMORY;

    uint8_t* payload = message->payload;
    std::memset (payload, 0, 36);
    dt_write_u16 (payload, request->value96);
    dt_write_u16 (payload + 2, request->subscribe != 0 ? 1 : 0);
    dt_write_u16 (payload + 4, request->channel_type);
    dt_write_u16 (payload + 6, request->channel_type == 1 ? request->unicast_port : 0);
    std::memcpy (payload + 12, request->domain.data, 16);
    std::memcpy (payload + 28, request->address, 4);

    if (request->device_name != nullptr && request->device_name[0] != 0)
    {
        uint16_t offset = 0;

        if (ddp_message_allocate_string (message, &offset, request->device_name) == nullptr)
            return AUD_ERR_NOBUFS;

        dt_write_raw16 (payload + 8, offset);
    }

    return AUD_SUCCESS;
}

aud_error_t ddp_domain_read_conmon_subscribe_response (const ddp_message_read_info* message, uint16_t* request_id, ddp_domain_conmon_subscription_status* status)
{
    return read_status_message (message, DDP_OP_CONMON_SUBSCRIBE, request_id, status);
}

aud_error_t ddp_domain_read_conmon_subscription_status_request (const ddp_message_read_info* message, uint16_t* request_id,
                                                                ddp_domain_conmon_subscription_status* status)
{
    return read_status_message (message, DDP_OP_CONMON_SUBSCRIPTION_STATUS, request_id, status);
}

void ddp_conmon_read_conmon_subscription_status (const ddp_message_read_info* message, ddp_domain_conmon_subscription_status* status)
{
    if (status == nullptr || message == nullptr || ! payload_holds (message, kStatusRecordSize))
        return;

    const uint8_t* record = message->payload;
    *status = {};
    status->index = dt_read_u16 (record);
    status->channel_type = dt_read_u16 (record + 2);
    status->port = dt_read_u16 (record + 4);
    const uint16_t name = dt_read_u16 (record + 6);
    status->device_name = name != 0 ? ddp_heap_read_string (message, name) : nullptr;
    std::memcpy (status->value16, record + 8, 16);
    status->rx_status = dt_read_u16 (record + 24);
    status->value26 = dt_read_u16 (record + 26);
    std::memcpy (status->instance_id, record + 28, 8);
    std::memcpy (status->address, record + 36, 4);
    const uint32_t flags = dt_read_u32 (record + 40);
    status->connections_available = (flags & 1) != 0 ? record[44] : 0;
    status->connections_active = (flags & 2) != 0 ? record[45] : 0;
}
