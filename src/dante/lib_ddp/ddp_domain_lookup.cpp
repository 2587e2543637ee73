/*
 * Writes the payloads that register and deregister device and SDP lookups, and reads the updates
 * that come back. An update is read from the outside in: a fixed head gives the domain, lookup id
 * and record offset, then the device or SDP reader follows that offset into the message heap, and
 * a device leads on to its info block and services. Blocks are resolved with their size before
 * their bytes are used, and a failure inside a record fails the whole read. Service and SDP texts
 * stay in the message; only the device and host names are copied.
 */
#include "dante/lib_ddp/ddp_domain.h"
#include "dante/libs/lib_dante/byte_order.h"

#include <algorithm>
#include <cstring>

namespace
{
    constexpr uint16_t kDeviceQueryPayload = 32;
    constexpr uint16_t kSdpQueryPayload = 28;
    // Sixteen bytes of domain uuid, four of lookup id, two of flags and two of record offset.
    constexpr uint16_t kUpdateHead = 24;

    /** The message-start offset of a raw (network order) heap offset. */
    uint16_t host (uint16_t raw) { return dt_from_network16 (raw); }

    /** A heap text of at most 31 characters copied into a 32-byte field. */
    bool read_short_name (const ddp_message_read_info* message, uint16_t offset, char* field)
    {
        const char* text = ddp_heap_read_string (message, offset);

        // The limit of 31 characters leaves room for the terminator in the 32-byte field. A longer
        // text is refused, not cut.
        if (text == nullptr || std::strlen (text) >= 32)
            return false;

        std::strcpy (field, text);
        return true;
    }

    aud_error_t read_update_head (const ddp_message_read_info* message, dante_domain_uuid* domain, uint32_t* lookup_id, uint32_t* ends,
                                  uint16_t* flags, uint16_t* record_offset)
    {
        // The head must fit both the payload's stated size and the message itself, since the two
        // are separate numbers.
        if (message == nullptr || message->payload == nullptr || message->payload_size < kUpdateHead
            || (uint32_t) (message->payload - message->start) + kUpdateHead > message->size)
            return AUD_ERR_INVALIDDATA;

        const uint8_t* payload = message->payload;
        std::memcpy (domain->data, payload, 16);
        *lookup_id = dt_read_u32 (payload + 16);
        *flags = dt_read_u16 (payload + 20);
        *ends = (*flags & 1) != 0 ? 1 : 0;
        *record_offset = dt_read_raw16 (payload + 22);
        return AUD_SUCCESS;
    }

    // Adds one service entry to the record. The entry is put together in a local first, so one
    // that fails leaves the record's services as they were.
    aud_error_t read_service (const ddp_message_read_info* message, uint16_t raw_offset, ddp_domain_device_record* record)
    {
        const uint8_t* entry = ddp_heap_resolve_sized (message, host (raw_offset), 12);

        if (entry == nullptr)
            return AUD_ERR_INVALIDDATA;

        const uint16_t flags = dt_read_u16 (entry);
        ddp_domain_service service {};

        if ((flags & 1) != 0)
        {
            service.type_name = ddp_heap_read_string (message, dt_read_u16 (entry + 2));

            if (service.type_name == nullptr)
                return AUD_ERR_INVALIDDATA;
        }

        if ((flags & 4) != 0)
            service.port = dt_read_u16 (entry + 8);

        // A stated text of length zero counts as no text, so txt stays null.
        if ((flags & 2) != 0 && dt_read_u16 (entry + 6) != 0)
        {
            service.txt_length = dt_read_u16 (entry + 6);
            service.txt = ddp_heap_resolve_sized (message, dt_read_u16 (entry + 4), service.txt_length);

            if (service.txt == nullptr)
                return AUD_ERR_INVALIDDATA;
        }

        // A service without a type cannot be matched to a member, so it is passed over without an
        // error.
        if (service.type_name == nullptr)
            return AUD_SUCCESS;

        // Each slot points into the caller's record, so assigning through it fills that record
        // directly.
        struct Slot { const char* type; uint16_t bit; ddp_domain_service* service; };
        const Slot slots[] = {
            { "_netaudio-arc._udp", DDP_DOMAIN_SERVICE_ARC, &record->arc },
            { "_netaudio-cmc._udp", DDP_DOMAIN_SERVICE_CMC, &record->cmc },
            { "_netaudio-via._tcp", DDP_DOMAIN_SERVICE_VIA, &record->via },
        };

        for (const auto& slot : slots)
        {
            // The first entry of a type wins: a second "_netaudio-arc._udp" finds its bit already
            // set and is ignored. Types outside the table are ignored too.
            if (std::strcmp (service.type_name, slot.type) == 0 && (record->services_found & slot.bit) == 0)
            {
                *slot.service = service;
                record->services_found |= slot.bit;
            }
        }

        return AUD_SUCCESS;
    }
}

aud_error_t ddp_domain_device_lookup_query_register_payload_write (ddp_message_write_info* message, const ddp_domain_device_lookup_query* query)
{
    if (message == nullptr || query == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (ddp_message_allocate_payload (message, kDeviceQueryPayload) != AUD_SUCCESS)
        return AUD_ERR_NOMEMORY;

    // This pointer is used again after the name and id are allocated, so those allocations must
    // not move the payload.
    uint8_t* payload = message->payload;
    // Clears the fields that stay unused, so that an absent name or id has offset 0.
    std::memset (payload, 0, kDeviceQueryPayload);
    std::memcpy (payload, query->domain.data, 16);
    dt_write_u32 (payload + 16, query->lookup_id);
    // Collects a flag only once its value is in place, and goes into the payload last. A query
    // with name and options ends up with 0x0002 | 0x0004 = 0x0006, and unknown query flags are not
    // passed on.
    uint16_t written = 0;

    if ((query->flags & DDP_DEVICE_LOOKUP_FLAG_NAME) != 0)
    {
        // The message already has its payload at this point, so on this or a later error the
        // caller must discard the message and not send it.
        if (strnlen (query->name, 32) >= 32)
            return AUD_ERR_INVALIDDATA;

        uint16_t offset = 0;

        if (ddp_message_allocate_string (message, &offset, query->name) == nullptr)
            return AUD_ERR_NOMEMORY;

        // The offset is stored just as the allocator gave it, whereas the options value below goes
        // through the converting dt_write_u16.
        dt_write_raw16 (payload + 24, offset);
        written |= DDP_DEVICE_LOOKUP_FLAG_NAME;
    }

    if ((query->flags & DDP_DEVICE_LOOKUP_FLAG_ID64) != 0)
    {
        uint16_t offset = 0;

        if (ddp_message_allocate_data (message, &offset, 8, query->id64_filter.data) == nullptr)
            return AUD_ERR_NOMEMORY;

        dt_write_raw16 (payload + 26, offset);
        written |= DDP_DEVICE_LOOKUP_FLAG_ID64;
    }

    if ((query->flags & DDP_DEVICE_LOOKUP_FLAG_OPTIONS) != 0)
    {
        dt_write_u16 (payload + 30, query->options);
        written |= DDP_DEVICE_LOOKUP_FLAG_OPTIONS;
    }

    dt_write_u16 (payload + 22, written);
    return AUD_SUCCESS;
}

aud_error_t ddp_domain_sdp_lookup_query_register_payload_write (ddp_message_write_info* message, const ddp_domain_sdp_lookup_query* query)
{
    if (message == nullptr || query == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Tested before anything is allocated, so a refused query leaves the message untouched.
    if ((query->flags & 1) != 0 && query->filter != 1)
        return AUD_ERR_INVALIDDATA;

    if (ddp_message_allocate_payload (message, kSdpQueryPayload) != AUD_SUCCESS)
        return AUD_ERR_NOMEMORY;

    uint8_t* payload = message->payload;
    std::memset (payload, 0, kSdpQueryPayload);
    std::memcpy (payload, query->domain.data, 16);
    dt_write_u32 (payload + 16, query->lookup_id);
    // Only the flag is written. The filter value needs no field, since 1 is the one value that
    // gets this far.
    dt_write_u16 (payload + 22, (query->flags & 1) != 0 ? 1 : 0);
    return AUD_SUCCESS;
}

aud_error_t ddp_domain_lookup_query_deregister_payload_write (ddp_message_write_info* message, uint32_t lookup_id)
{
    if (message == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // The payload is the lookup id alone, without the domain uuid that starts both register
    // payloads.
    if (ddp_message_allocate_payload (message, 4) != AUD_SUCCESS)
        return AUD_ERR_NOMEMORY;

    dt_write_u32 (message->payload, lookup_id);
    return AUD_SUCCESS;
}

aud_error_t ddp_domain_device_lookup_update_payload_read (const ddp_message_read_info* message, ddp_domain_device_lookup_update* update)
{
    if (update == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    std::memset (update, 0, sizeof (*update));
    uint16_t flags = 0, record = 0;
    const aud_error_t result = read_update_head (message, &update->domain, &update->lookup_id, &update->ends, &flags, &record);

    // An update without a record is a success with has_record 0. An offset of 0 counts as no
    // record even when the flag is set, and it can be tested unconverted because zero is the same
    // in either byte order.
    if (result != AUD_SUCCESS || (flags & 2) == 0 || record == 0)
        return result;

    // Set ahead of the read, so after an error it may be 1 beside a record that is only partly
    // filled. Check the result first.
    update->has_record = 1;
    return ddp_domain_lookup_device_read (message, record, &update->record);
}

aud_error_t ddp_domain_sdp_lookup_update_payload_read (const ddp_message_read_info* message, ddp_domain_sdp_lookup_update* update)
{
    if (update == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    std::memset (update, 0, sizeof (*update));
    uint16_t flags = 0, record = 0;
    const aud_error_t result = read_update_head (message, &update->domain, &update->lookup_id, &update->ends, &flags, &record);

    // SDP records are announced by flag 0x4 and device records by 0x2, so an update of the other
    // kind yields no record here and is not misread.
    if (result != AUD_SUCCESS || (flags & 4) == 0 || record == 0)
        return result;

    update->has_record = 1;
    return ddp_domain_lookup_sdp_read (message, record, &update->record);
}

aud_error_t ddp_domain_lookup_device_read (const ddp_message_read_info* message, uint16_t raw_offset, ddp_domain_device_record* record)
{
    const uint8_t* device = ddp_heap_resolve_sized (message, host (raw_offset), 8);

    if (device == nullptr || record == nullptr)
        return AUD_ERR_INVALIDDATA;

    std::memset (record, 0, sizeof (*record));

    // The name is the one part a device must have; the info block and the services may both be
    // missing.
    if (! read_short_name (message, dt_read_u16 (device), record->name))
        return AUD_ERR_INVALIDDATA;

    const uint16_t flags = dt_read_u16 (device + 2);
    const uint16_t info_offset = dt_read_u16 (device + 4);

    if ((flags & 1) != 0 && info_offset != 0)
    {
        record->has_info = 1;
        const uint8_t* info = ddp_heap_resolve_sized (message, info_offset, 8);

        if (info == nullptr)
            return AUD_ERR_INVALIDDATA;

        const uint8_t info_flags = info[1];
        // Resolving the block proved only its first eight bytes. The fields beyond them are
        // compared with this room up to their own end: 10 for the address offset, 12 for the kind,
        // 16 and 20 for the two values.
        const uint32_t room = (uint32_t) message->size - info_offset;

        if ((info_flags & 0x01) != 0 && ! read_short_name (message, dt_read_u16 (info + 2), record->host_name))
            return AUD_ERR_INVALIDDATA;

        const uint16_t value_offsets[] = { dt_read_u16 (info + 4), dt_read_u16 (info + 6) };
        uint8_t* values[] = { record->value_a, record->value_b };

        for (int i = 0; i < 2; ++i)
        {
            // Flag 0x02 goes with value_a and 0x04 with value_b. Both offsets lie in the eight
            // bytes already checked, so they can be read before the flags are tested.
            if ((info_flags & (0x02 << i)) == 0)
                continue;

            const uint8_t* value = ddp_heap_resolve_sized (message, value_offsets[i], 8);

            if (value == nullptr)
                return AUD_ERR_INVALIDDATA;

            std::memcpy (values[i], value, 8);
        }

        if ((info_flags & 0x08) != 0)
        {
            // The offset field itself must fit before it is read, and then the six address bytes
            // it leads to.
            const uint8_t* address = room >= 10 ? ddp_heap_resolve_sized (message, dt_read_u16 (info + 8), 6) : nullptr;

            if (address == nullptr)
                return AUD_ERR_INVALIDDATA;

            record->address = ddp_domain_routing_address_from_raw (address);
        }

        if ((info_flags & 0x10) != 0)
        {
            if (room < 12)
                return AUD_ERR_INVALIDDATA;

            // Only the low four bits count: 0x12 gives kind 2, while 0x17 gives 7, which is out of
            // range and becomes 255.
            const uint8_t kind = info[11] & 0x0F;
            record->kind = kind < 3 ? kind : 255;
        }

        if ((info_flags & 0x20) != 0)
        {
            if (room < 16)
                return AUD_ERR_INVALIDDATA;

            record->value_c = dt_read_u32 (info + 12);
        }

        if ((info_flags & 0x40) != 0)
        {
            if (room < 20)
                return AUD_ERR_INVALIDDATA;

            record->value_d = dt_read_u32 (info + 16);
        }
    }

    const uint16_t services_offset = dt_read_u16 (device + 6);

    // The services need both their flag and a nonzero offset; otherwise the device is complete as
    // it stands.
    if ((flags & 2) == 0 || services_offset == 0)
        return AUD_SUCCESS;

    const uint8_t* list = ddp_heap_resolve_sized (message, services_offset, 4);

    if (list == nullptr)
        return AUD_ERR_INVALIDDATA;

    const uint16_t count = dt_read_u16 (list);

    if (count == 0)
        return AUD_SUCCESS;

    // The clamp keeps the 16-bit cast from wrapping. 40000 services need 80004 bytes, which are
    // tested as 65535 and not as the 14468 a bare cast would leave.
    if (ddp_heap_resolve_sized (message, services_offset, (uint16_t) std::min<uint32_t> (4u + 2u * count, 0xFFFF)) == nullptr)
        return AUD_ERR_INVALIDDATA;

    for (uint16_t i = 0; i < count; ++i)
    {
        // One unreadable service fails the whole device, though services stored before it remain
        // in the record.
        const aud_error_t result = read_service (message, dt_read_raw16 (list + 4 + 2 * i), record);

        if (result != AUD_SUCCESS)
            return result;
    }

    return AUD_SUCCESS;
}

aud_error_t ddp_domain_lookup_sdp_read (const ddp_message_read_info* message, uint16_t raw_offset, ddp_domain_sdp_record* record)
{
    const uint8_t* sdp = ddp_heap_resolve_sized (message, host (raw_offset), 6);

    if (sdp == nullptr || record == nullptr)
        return AUD_ERR_INVALIDDATA;

    std::memset (record, 0, sizeof (*record));
    const uint16_t flags = dt_read_u16 (sdp);
    const uint16_t name = dt_read_u16 (sdp + 2);
    const uint16_t text = dt_read_u16 (sdp + 4);

    // A text that is flagged but has offset 0 counts as absent and stays null. Only a nonzero
    // offset that cannot be read is an error.
    if ((flags & 1) != 0 && name != 0 && (record->name = ddp_heap_read_string (message, name)) == nullptr)
        return AUD_ERR_INVALIDDATA;

    if ((flags & 2) != 0 && text != 0 && (record->sdp = ddp_heap_read_string (message, text)) == nullptr)
        return AUD_ERR_INVALIDDATA;

    return AUD_SUCCESS;
}
