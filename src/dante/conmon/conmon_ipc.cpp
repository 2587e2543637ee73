#include "dante/conmon/conmon_ipc.h"
#include "dante/libs/lib_dante/byte_order.h"

#include <cstring>

namespace
{
    uint16_t h16 (const uint8_t* p) { return dt_read_host<uint16_t> (p); }
    uint32_t h32 (const uint8_t* p) { return dt_read_host<uint32_t> (p); }

    uint16_t write_head (uint8_t* buffer, uint16_t version, uint16_t length, uint16_t seqnum, uint16_t opcode)
    {
        dt_write_host<uint16_t> (buffer, version);
        dt_write_host<uint16_t> (buffer + 2, length);
        dt_write_host<uint16_t> (buffer + 4, seqnum);
        dt_write_host<uint16_t> (buffer + 6, opcode);
        dt_write_host<uint16_t> (buffer + 8, 0);
        return length;
    }

    /** A name of at most 31 characters with its NUL into a field. */
    size_t copy_name (uint8_t* field, const char* name)
    {
        const size_t length = name != nullptr ? strnlen (name, 31) : 0;

        if (length != 0)
            std::memcpy (field, name, length);

        field[length] = 0;
        return length;
    }

    /** A NUL-terminated name of a fixed field, cut to the room it may have. */
    void read_name (char* out, size_t room, const uint8_t* field, size_t width)
    {
        const size_t limit = width < room - 1 ? width : room - 1;
        const size_t length = strnlen (reinterpret_cast<const char*> (field), limit);
        std::memcpy (out, field, length);
        out[length] = 0;
    }

    bool has_nul (const uint8_t* message, size_t length, size_t from, size_t to)
    {
        if (from >= length)
            return false;

        const size_t end = to < length ? to : length;
        return std::memchr (message + from, 0, end - from) != nullptr;
    }

    void read_network_newer (const uint8_t* record, conmon_network* network)
    {
        *network = {};
        network->interface_index = h32 (record);
        network->attribute_a = h32 (record + 4);
        network->attribute_b = h16 (record + 8);
        std::memcpy (network->mac, record + 10, 6);
        std::memcpy (network->addresses, record + 16, 16);
        network->attribute_c = h32 (record + 32);
    }

    void read_network_older (const uint8_t* record, conmon_network* network)
    {
        *network = {};
        network->interface_index = h32 (record + 64);
        std::memcpy (network->mac, record + 68, 6);
        network->attribute_b = h16 (record + 74);
        std::memcpy (network->addresses, record + 76, 12);  // address word, IPv4 address, address word
    }

    void read_networks (const uint8_t* first, uint16_t count, uint16_t record_size, bool newer, conmon_networks* networks)
    {
        *networks = {};

        for (uint16_t i = 0; i < count && networks->count < CONMON_MAX_NETWORKS; ++i)
        {
            const uint8_t* record = first + (size_t) i * record_size;

            if (newer && record_size < 36)
                continue;

            if (newer)
                read_network_newer (record, &networks->networks[networks->count++]);
            else
                read_network_older (record, &networks->networks[networks->count++]);
        }
    }

    uint16_t embedded_size (const uint8_t* message, size_t offset) { return dt_read_u16 (message + offset); }

    bool is_event (uint16_t status) { return (status & 0x0FFF) == CONMON_IPC_STATUS_EVENT; }
    bool is_response (uint16_t status) { return (status & 0x0FFF) == CONMON_IPC_STATUS_RESPONSE; }
    bool is_request (uint16_t status) { return (status & 0x0FFF) == CONMON_IPC_STATUS_REQUEST; }
}

uint16_t conmon_ipc_head_version (const uint8_t* message) { return h16 (message); }
uint16_t conmon_ipc_head_length (const uint8_t* message) { return h16 (message + 2); }
uint16_t conmon_ipc_head_seqnum (const uint8_t* message) { return h16 (message + 4); }
uint16_t conmon_ipc_head_opcode (const uint8_t* message) { return h16 (message + 6); }
uint16_t conmon_ipc_head_status (const uint8_t* message) { return h16 (message + 8); }
void conmon_ipc_set_seqnum (uint8_t* message, uint16_t seqnum) { dt_write_host<uint16_t> (message + 4, seqnum); }
void conmon_ipc_set_status (uint8_t* message, uint16_t status) { dt_write_host<uint16_t> (message + 8, status); }

uint16_t conmon_ipc_write_connect_request (uint8_t* buffer, uint16_t version, uint16_t seqnum, const char* client_name, uint16_t keepalive)
{
    std::memset (buffer, 0, CONMON_IPC_BUFFER_SIZE);

    if (version >= 0x1400)
    {
        copy_name (buffer + 10, client_name);
        dt_write_host<uint16_t> (buffer + 42, keepalive);
        return write_head (buffer, version, 44, seqnum, CONMON_IPC_OP_CONNECT);
    }

    const size_t length = copy_name (buffer + 10, client_name);
    return write_head (buffer, version, (uint16_t) (11 + length), seqnum, CONMON_IPC_OP_CONNECT);
}

uint16_t conmon_ipc_write_disconnect_request (uint8_t* buffer, uint16_t version, uint16_t seqnum)
{
    return write_head (buffer, version, CONMON_IPC_HEAD_SIZE, seqnum, CONMON_IPC_OP_DISCONNECT);
}

uint16_t conmon_ipc_write_clear_remote_request (uint8_t* buffer, uint16_t version, uint16_t seqnum)
{
    return write_head (buffer, version, CONMON_IPC_HEAD_SIZE, seqnum, CONMON_IPC_OP_CLEAR_REMOTE);
}

uint16_t conmon_ipc_write_register_messages_request (uint8_t* buffer, uint16_t version, uint16_t seqnum, int register_flag, uint16_t channel_type,
                                                     uint16_t direction, uint16_t port)
{
    dt_write_host<uint16_t> (buffer + 10, channel_type);
    dt_write_host<uint16_t> (buffer + 12, direction);
    const uint16_t opcode = register_flag ? CONMON_IPC_OP_REGISTER : CONMON_IPC_OP_UNREGISTER;

    if (version < 0x1100)
        return write_head (buffer, version, 14, seqnum, opcode);

    dt_write_host<uint16_t> (buffer + 14, register_flag ? port : 0);
    return write_head (buffer, version, 16, seqnum, opcode);
}

namespace
{
    uint16_t write_subscription (uint8_t* buffer, uint16_t version, uint16_t seqnum, uint16_t opcode, uint16_t channel_type, const char* device_name,
                                 uint16_t port)
    {
        dt_write_host<uint16_t> (buffer + 10, channel_type);
        size_t name_at = 12;

        if (version >= 0x1100)
        {
            dt_write_host<uint16_t> (buffer + 12, port);
            name_at = 14;
        }

        std::memset (buffer + name_at, 0, 32);
        size_t length = copy_name (buffer + name_at, device_name);

        if (length > 30)
            length = 31;

        return write_head (buffer, version, (uint16_t) ((version >= 0x1100 ? 25 : 23) + length), seqnum, opcode);
    }
}

uint16_t conmon_ipc_write_subscribe_request (uint8_t* buffer, uint16_t version, uint16_t seqnum, uint16_t channel_type, const char* device_name, uint16_t port)
{
    return write_subscription (buffer, version, seqnum, CONMON_IPC_OP_SUBSCRIBE, channel_type, device_name, port);
}

uint16_t conmon_ipc_write_unsubscribe_request (uint8_t* buffer, uint16_t version, uint16_t seqnum, uint16_t channel_type, const char* device_name, uint16_t)
{
    return write_subscription (buffer, version, seqnum, CONMON_IPC_OP_UNSUBSCRIBE, channel_type, device_name, 0);
}

uint16_t conmon_ipc_write_send_message (uint8_t* buffer, uint16_t version, uint16_t seqnum, uint16_t channel_type, const aud_utime* timeout,
                                        const char* device_name, uint16_t head_word, const uint8_t* vendor_id, const uint8_t* body, uint16_t body_size)
{
    if (body_size > CONMON_MESSAGE_MAX_BODY_SIZE || (body_size != 0 && body == nullptr))
        return 0;

    std::memset (buffer + 10, 0, 66);
    dt_write_host<uint16_t> (buffer + 10, channel_type);
    dt_write_host<uint32_t> (buffer + 12, timeout != nullptr ? (uint32_t) timeout->tv_sec : 0);
    dt_write_host<uint32_t> (buffer + 16, timeout != nullptr ? (uint32_t) timeout->tv_usec : 0);
    copy_name (buffer + 20, device_name);
    dt_write_u16 (buffer + 52, head_word);
    dt_write_u16 (buffer + 54, (uint16_t) (body_size + CONMON_MESSAGE_HEAD_SIZE));

    if (vendor_id != nullptr)
        std::memcpy (buffer + 68, vendor_id, 8);

    if (body_size != 0)
        std::memcpy (buffer + 76, body, body_size);

    return write_head (buffer, version, (uint16_t) (76 + body_size), seqnum, CONMON_IPC_OP_SEND_MESSAGE);
}

void conmon_ipc_read_connect_response_data (const uint8_t* message, uint16_t length, conmon_ipc_connect_response_data* data)
{
    *data = {};

    if (conmon_ipc_head_version (message) >= 0x1200)
    {
        data->server_flags = h16 (message + 10);
        read_name (data->device_name, sizeof (data->device_name), message + 12, 32);
        read_name (data->dns_domain_name, sizeof (data->dns_domain_name), message + 44, 256);
        std::memcpy (data->instance_id.device_id.data, message + 300, 8);
        data->instance_id.process_id = h16 (message + 308);

        if (conmon_ipc_head_version (message) >= 0x1400)
        {
            data->server_values[0] = h32 (message + 316);
            data->server_values[1] = h32 (message + 320);
        }

        const uint16_t count = h16 (message + 310), size = h16 (message + 312), offset = h16 (message + 314);

        // Validation made count x size + offset equal the length.
        if ((uint32_t) count * size + offset <= length)
            read_networks (message + offset, count, size, true, &data->networks);

        return;
    }

    read_name (data->device_name, sizeof (data->device_name), message + 12, 32);
    std::memcpy (data->instance_id.device_id.data, message + 44, 8);
    data->instance_id.process_id = h16 (message + 52);
    const uint16_t count = h16 (message + 54);

    if ((uint32_t) count * 88 + 56 <= length)
        read_networks (message + 56, count, 88, false, &data->networks);
}

uint16_t conmon_ipc_read_networks_changed (const uint8_t* message, uint16_t length, conmon_networks* networks)
{
    const bool newer = conmon_ipc_head_version (message) >= 0x1200;
    const uint16_t count = h16 (message + 10);
    const uint32_t record_size = newer ? 36 : 88;
    const uint32_t first = newer ? 16 : 12;
    *networks = {};

    if (first + count * record_size <= length)
        read_networks (message + first, count, (uint16_t) record_size, newer, networks);

    return networks->count;
}

void conmon_ipc_read_subscription_changes (const uint8_t* message, uint16_t length, uint16_t* kind, uint16_t* count)
{
    *count = length >= 12 ? h16 (message + 10) : 0;
    *kind = conmon_ipc_head_version (message) >= 0x1100 ? (length >= 14 ? h16 (message + 12) : 0) : 1;
}

aud_error_t conmon_ipc_read_subscription_change (const uint8_t* message, uint16_t length, unsigned index, conmon_client_subscription* out)
{
    uint16_t kind = 0, count = 0;
    conmon_ipc_read_subscription_changes (message, length, &kind, &count);
    const bool newer = conmon_ipc_head_version (message) >= 0x1100;
    const uint32_t record_size = newer ? 72 : 48;
    const uint32_t first = newer ? 16 : 12;

    if (index >= count || first + (index + 1) * record_size > length)
        return AUD_ERR_INVALIDPARAMETER;

    const uint8_t* record = message + first + index * record_size;
    const uint16_t flags = h16 (record);
    char name[DANTE_NAME_LENGTH];
    read_name (name, sizeof (name), record + 4, 32);
    const conmon_client_subscription_key key { h16 (record + 2), name, 0 };
    conmon_client_subscription_initialise_rx (out, &key, h16 (record + 46));

    if ((flags & 1) != 0)
    {
        dante_instance_id id {};
        std::memcpy (id.device_id.data, record + 36, 8);
        id.process_id = h16 (record + 44);
        conmon_client_subscription_set_instance_id (out, &id);
    }

    if (newer)
    {
        out->port = h16 (record + 48);

        if (conmon_ipc_head_version (message) >= 0x1300)
        {
            out->connections_available = record[50];
            out->connections_active = record[51];
        }

        if ((flags & 2) != 0)
        {
            conmon_endpoint_addresses addresses {};
            std::memcpy (&addresses, record + 52, sizeof (addresses));

            if (addresses.count > CONMON_MAX_NETWORKS)
                addresses.count = CONMON_MAX_NETWORKS;

            conmon_client_subscription_set_addresses (out, &addresses);
            conmon_client_subscription_update_sockaddrs (out);
        }
    }

    return AUD_SUCCESS;
}

uint16_t conmon_ipc_validate (const uint8_t* message, size_t size)
{
    if (size < CONMON_IPC_HEAD_SIZE)
        return CONMON_IPC_STATUS_INVALID_SIZE;

    const uint16_t version = conmon_ipc_head_version (message);

    if (version < 0x1000 || version > 0x1FFF)
        return CONMON_IPC_STATUS_INVALID_VERSION;

    const uint16_t length = conmon_ipc_head_length (message);

    if (length != size)
        return CONMON_IPC_STATUS_INVALID_SIZE;

    const uint16_t status = conmon_ipc_head_status (message);

    if ((status & 0x0FFF) > CONMON_IPC_STATUS_EVENT)
        return 0;

    const bool newer11 = version >= 0x1100;

    switch (conmon_ipc_head_opcode (message))
    {
        case CONMON_IPC_OP_KEEPALIVE:
        case CONMON_IPC_OP_DISCONNECT:
            return 0;

        case CONMON_IPC_OP_CONNECT:
            if (is_event (status))
                return CONMON_IPC_STATUS_INVALID_STATUS;

            if (is_response (status))
            {
                if (version >= 0x1200)
                {
                    if (length < 324)
                        return CONMON_IPC_STATUS_INVALID_SIZE;

                    if ((uint32_t) h16 (message + 310) * h16 (message + 312) + h16 (message + 314) != length)
                        return CONMON_IPC_STATUS_INVALID_DATA;

                    return 0;
                }

                if (length < 56)
                    return CONMON_IPC_STATUS_INVALID_SIZE;

                return (uint32_t) h16 (message + 54) * 88 + 56 != length ? CONMON_IPC_STATUS_INVALID_DATA : 0;
            }

            if (! has_nul (message, length, 10, 42))
                return CONMON_IPC_STATUS_INVALID_DATA;

            return length < 11 + strnlen (reinterpret_cast<const char*> (message + 10), length - 10) ? CONMON_IPC_STATUS_INVALID_SIZE : 0;

        case CONMON_IPC_OP_0200:
            return length < 42 ? CONMON_IPC_STATUS_INVALID_SIZE : 0;

        case CONMON_IPC_OP_0210:
            return length < 12 ? CONMON_IPC_STATUS_INVALID_SIZE : 0;

        case CONMON_IPC_OP_REGISTER:
        case CONMON_IPC_OP_UNREGISTER:
            if (is_event (status))
                return CONMON_IPC_STATUS_INVALID_STATUS;

            if (is_response (status))
                return 0;

            if (length < (newer11 ? 16 : 14))
                return CONMON_IPC_STATUS_INVALID_SIZE;

            return h16 (message + 10) > 8 || h16 (message + 12) > 1 ? CONMON_IPC_STATUS_INVALID_DATA : 0;

        case CONMON_IPC_OP_SUBSCRIBE:
        case CONMON_IPC_OP_UNSUBSCRIBE:
        {
            if (is_event (status))
                return CONMON_IPC_STATUS_INVALID_STATUS;

            if (is_response (status))
            {
                if (conmon_ipc_head_opcode (message) != CONMON_IPC_OP_SUBSCRIBE || length <= 10)
                    return 0;

                // The count itself must lie inside before it is read.
                if (length < 12)
                    return CONMON_IPC_STATUS_INVALID_SIZE;

                const uint32_t needed = newer11 ? (uint32_t) h16 (message + 10) * 72 + 16 : (uint32_t) h16 (message + 10) * 48 + 12;
                return length < needed ? CONMON_IPC_STATUS_INVALID_SIZE : 0;
            }

            if (length < (newer11 ? 16 : 14))
                return CONMON_IPC_STATUS_INVALID_SIZE;

            const uint16_t channel_type = h16 (message + 10);

            if (channel_type < 1 || channel_type > 8)
                return CONMON_IPC_STATUS_INVALID_DATA;

            const size_t name_at = newer11 ? 14 : 12;
            return has_nul (message, length, name_at, name_at + 32) ? 0 : CONMON_IPC_STATUS_INVALID_DATA;
        }

        case CONMON_IPC_OP_0320:
        case CONMON_IPC_OP_0321:
        case CONMON_IPC_OP_CLEAR_REMOTE:
            return 0;

        case CONMON_IPC_OP_SEND_MESSAGE:
        {
            if (is_event (status))
                return CONMON_IPC_STATUS_INVALID_STATUS;

            if (is_response (status))
                return 0;

            if (length < 36)
                return CONMON_IPC_STATUS_INVALID_SIZE;

            const uint16_t channel_type = h16 (message + 10);

            if (channel_type != 0)
                return channel_type > 8 || length < embedded_size (message, 14) + 12 ? CONMON_IPC_STATUS_INVALID_DATA : 0;

            if (length < 76 || ! has_nul (message, length, 20, 52) || length < embedded_size (message, 54) + 52)
                return CONMON_IPC_STATUS_INVALID_DATA;

            return 0;
        }

        case CONMON_IPC_OP_0401:
            if (is_event (status))
                return CONMON_IPC_STATUS_INVALID_STATUS;

            if (is_response (status))
                return 0;

            if (length < 40)
                return CONMON_IPC_STATUS_INVALID_SIZE;

            if (h16 (message + 10) < 1 || h16 (message + 10) > 8 || length < embedded_size (message, 18) + 16)
                return CONMON_IPC_STATUS_INVALID_DATA;

            return 0;

        case CONMON_IPC_OP_NETWORKS_CHANGED:
            if (! is_event (status))
                return CONMON_IPC_STATUS_INVALID_STATUS;

            if (version >= 0x1200)
            {
                if (length < 16)
                    return CONMON_IPC_STATUS_INVALID_SIZE;

                return (uint32_t) h16 (message + 10) * 36 + 16 != length ? CONMON_IPC_STATUS_INVALID_DATA : 0;
            }

            if (length < 12)
                return CONMON_IPC_STATUS_INVALID_SIZE;

            return (uint32_t) h16 (message + 10) * 88 + 12 != length ? CONMON_IPC_STATUS_INVALID_DATA : 0;

        case CONMON_IPC_OP_DEVICE_NAME_CHANGED:
            return length < 42 ? CONMON_IPC_STATUS_INVALID_SIZE : 0;

        case CONMON_IPC_OP_DNS_DOMAIN_NAME_CHANGED:
            return length < 266 ? CONMON_IPC_STATUS_INVALID_SIZE : 0;

        case CONMON_IPC_OP_LOCAL_MONITORING:
            if (! is_event (status))
                return CONMON_IPC_STATUS_INVALID_STATUS;

            if (length < 40)
                return CONMON_IPC_STATUS_INVALID_SIZE;

            // A head whose size is below its own 24 bytes would give its handler a body of
            // nearly 64 KiB: refused like one that claims more than arrived.
            return length < embedded_size (message, 18) + 16 || embedded_size (message, 18) < CONMON_MESSAGE_HEAD_SIZE ? CONMON_IPC_STATUS_INVALID_DATA : 0;

        case CONMON_IPC_OP_REMOTE_MONITORING:
            if (! is_event (status))
                return CONMON_IPC_STATUS_INVALID_STATUS;

            if (length < 72)
                return CONMON_IPC_STATUS_INVALID_SIZE;

            return length < embedded_size (message, 50) + 48 || embedded_size (message, 50) < CONMON_MESSAGE_HEAD_SIZE ? CONMON_IPC_STATUS_INVALID_DATA : 0;

        case CONMON_IPC_OP_0520:
            if (! is_event (status))
                return CONMON_IPC_STATUS_INVALID_STATUS;

            if (length < 20)
                return CONMON_IPC_STATUS_INVALID_SIZE;

            return length != 20 + 16 * (uint32_t) h16 (message + 14) + 8 * (uint32_t) h16 (message + 16) ? CONMON_IPC_STATUS_INVALID_DATA : 0;

        case CONMON_IPC_OP_SUBSCRIPTION_CHANGES:
        {
            if (! is_event (status))
                return CONMON_IPC_STATUS_INVALID_STATUS;

            if (length < 12)
                return CONMON_IPC_STATUS_INVALID_SIZE;

            const uint32_t needed = newer11 ? (uint32_t) h16 (message + 10) * 72 + 16 : (uint32_t) h16 (message + 10) * 48 + 12;
            return length < needed ? CONMON_IPC_STATUS_INVALID_SIZE : 0;
        }

        default:
            (void) is_request;
            return CONMON_IPC_STATUS_NOT_SUPPORTED;
    }
}

aud_error_t conmon_ipc_status_to_error (uint16_t status)
{
    switch (status)
    {
        case 0: case 1: case 2: return AUD_SUCCESS;
        case 3: return AUD_ERR_VERSION;
        case 4: case 5: case 6: case 7: return AUD_ERR_INVALIDDATA;
        case 8: return AUD_ERR_SYSTEM;
        case 9: return AUD_ERR_NOTSUPPORTED;
        case 10: return AUD_ERR_TIMEDOUT;
        case 11: return AUD_ERR_INVALIDSTATE;
        case 12: return AUD_ERR_NOBUFS;
        case 13: return AUD_ERR_NOTFOUND;
        default: return AUD_ERR_SYSTEM;
    }
}

const char* conmon_ipc_status_to_string (uint16_t status)
{
    static const char* const texts[] = { "Request", "Response", "Event", "Invalid version", "Invalid size", "Invalid opcode", "Invalid status",
                                         "Invalid data", "Internal error", "Not Supported", "Timeout", "Invalid State", "No Buffers", "Not Found" };
    const uint16_t code = status & 0x0FFF;
    return code <= 13 ? texts[code] : nullptr;
}
