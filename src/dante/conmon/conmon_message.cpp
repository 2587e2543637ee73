#include "dante/conmon/conmon_types.h"
#include "dante/libs/lib_dante/byte_order.h"

#include <cstdio>
#include <cstring>

namespace
{
    const uint8_t kVivavazo[8] = { 'V', 'i', 'v', 'a', 'v', 'a', 'z', 'o' };
    const char* const kChannelNames[] = { "control", "metering", "status", "broadcast", "local", "serial", "keepalive", "vendor_broadcast", "monitoring" };
}

const uint8_t* const CONMON_VENDOR_ID_VIVAVAZO = kVivavazo;

uint16_t conmon_message_head_get_head_word (const conmon_message_head* head) { return dt_read_u16 (head->bytes); }
uint16_t conmon_message_head_get_size (const conmon_message_head* head) { return dt_read_u16 (head->bytes + 2); }
uint16_t conmon_message_head_get_seqnum (const conmon_message_head* head) { return dt_read_u16 (head->bytes + 4); }
uint16_t conmon_message_head_get_body_size (const conmon_message_head* head) { return (uint16_t) (conmon_message_head_get_size (head) - CONMON_MESSAGE_HEAD_SIZE); }
const uint8_t* conmon_message_head_get_vendor_id (const conmon_message_head* head) { return head->bytes + 16; }

void conmon_message_head_get_instance_id (const conmon_message_head* head, dante_instance_id* id)
{
    id->process_id = dt_read_u16 (head->bytes + 6);
    std::memcpy (id->device_id.data, head->bytes + 8, 8);
}

const char* conmon_channel_type_to_string (uint16_t channel_type)
{
    return channel_type < CONMON_NUM_CHANNEL_TYPES ? kChannelNames[channel_type] : nullptr;
}

const char* conmon_error_message (aud_error_t error, char* buffer)
{
    return aud_error_message (error, buffer);
}

int conmon_endpoint_addresses_compare (const conmon_endpoint_addresses* a, const conmon_endpoint_addresses* b)
{
    if (a->count != b->count)
        return (int) a->count - (int) b->count;

    for (unsigned i = 0; i < a->count && i < CONMON_MAX_NETWORKS; ++i)
    {
        const unsigned valid_a = (a->valid_mask >> i) & 1, valid_b = (b->valid_mask >> i) & 1;

        if (valid_a != valid_b)
            return valid_a < valid_b ? -1 : 1;

        if (a->entries[i].address != b->entries[i].address)
            return a->entries[i].address < b->entries[i].address ? -1 : 1;

        if (a->entries[i].port != b->entries[i].port)
            return a->entries[i].port < b->entries[i].port ? -1 : 1;
    }

    return 0;
}

char* conmon_endpoint_addresses_to_string (const conmon_endpoint_addresses* addresses, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return buffer;

    if (addresses->count == 0)
    {
        std::snprintf (buffer, size, "[]");
        return buffer;
    }

    size_t used = 0;
    buffer[0] = 0;

    for (unsigned i = 0; i < addresses->count && i < CONMON_MAX_NETWORKS && used < size; ++i)
    {
        char dotted[16];
        const uint32_t address = addresses->entries[i].address;
        aud_inet_ntoa (address, dotted, sizeof (dotted));
        const int n = std::snprintf (buffer + used, size - used, "%c%s:%u", i == 0 ? '[' : ',', dotted, (unsigned) addresses->entries[i].port);

        if (n < 0)
            break;

        used += (size_t) n;
    }

    if (used < size)
        std::snprintf (buffer + used, size - used, "]");

    return buffer;
}

uint32_t conmon_network_get_address (const conmon_network* network)
{
    return dt_read_host<uint32_t> (network->addresses + 4);
}
