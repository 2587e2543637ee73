/*
 * Parses the domain list message in two stages. The list read finds and bounds the array of item
 * offsets; the count and offset accessors then feed the item read, which decodes one item by its
 * flag bits. Offsets count from the start of the message, and blocks reached through them are
 * bounds-checked before they are read.
 */
#include "dante/lib_ddp/ddp_domain.h"
#include "dante/libs/lib_dante/byte_order.h"

#include <cstring>

aud_error_t ddp_domain_list_msg__read (const ddp_message_read_info* message, ddp_domain_list_msg* list)
{
    std::memset (list, 0, sizeof (*list));
    list->message = message;

    // Eight bytes hold the flags, the array offset and the two range values. With less than that
    // the result is still AUD_SUCCESS: an empty list with both range values 0.
    if (message == nullptr || message->payload == nullptr || (uint32_t) (message->payload - message->start) + 8 > message->size)
        return AUD_SUCCESS;

    const uint8_t* payload = message->payload;
    const uint16_t flags = dt_read_u16 (payload);

    if ((flags & 1) != 0)
    {
        const uint16_t offset = dt_read_u16 (payload + 2);
        // Four bytes are resolved first, just enough to read the count that gives the size of the
        // whole array.
        const uint8_t* items = ddp_heap_resolve_sized (message, offset, 4);

        // The whole array of item offsets must lie inside the message.
        const uint32_t array_size = items != nullptr ? 4u + 2u * dt_read_u16 (items) : 0;

        // The limit guards the 16-bit cast. 40000 items need 80004 bytes, which the cast would
        // turn into 14468, so most of the array would go unchecked.
        if (items != nullptr && array_size <= 0xFFFF && ddp_heap_resolve_sized (message, offset, (uint16_t) array_size) != nullptr)
            list->items = items;
    }

    list->range_first = dt_read_u16 (payload + 4);
    list->range_last = dt_read_u16 (payload + 6);
    return AUD_SUCCESS;
}

uint16_t ddp_domain_list_msg__item_count (const ddp_domain_list_msg* list)
{
    return list->items != nullptr ? dt_read_u16 (list->items) : 0;
}

uint16_t ddp_domain_list_msg__item_offset (const ddp_domain_list_msg* list, uint16_t index)
{
    return dt_read_raw16 (list->items + 4 + 2 * index);
}

aud_error_t ddp_domain_list_item__read (const ddp_message_read_info* message, uint16_t raw_offset, ddp_domain_list_item* item)
{
    const uint16_t offset = dt_from_network16 (raw_offset);
    // Every item has at least 20 bytes, which cover the flags, uuid and name offset. Later fields
    // are optional, and each tests its own end against the room left in the message.
    const uint8_t* bytes = ddp_heap_resolve_sized (message, offset, 20);

    if (bytes == nullptr || item == nullptr)
        return AUD_ERR_INVALIDDATA;

    std::memset (item, 0, sizeof (*item));
    const uint32_t room = (uint32_t) message->size - offset;
    const uint16_t flags = dt_read_u16 (bytes);
    auto inside = [&] (uint32_t end) { return end <= room; };

    if ((flags & 0x001) != 0)
        std::memcpy (item->uuid.data, bytes + 2, 16);

    if ((flags & 0x002) != 0 && (item->name = ddp_heap_read_string (message, dt_read_u16 (bytes + 18))) == nullptr)
        return AUD_ERR_INVALIDDATA;

    if ((flags & 0x004) != 0)
    {
        if (! inside (22))
            return AUD_ERR_INVALIDDATA;

        item->id16 = dt_read_u16 (bytes + 20);
    }

    if ((flags & 0x008) != 0)
    {
        if (! inside (24))
            return AUD_ERR_INVALIDDATA;

        item->access_policy = dt_read_u16 (bytes + 22);
    }

    if ((flags & 0x010) != 0)
    {
        if (! inside (40))
            return AUD_ERR_INVALIDDATA;

        std::memcpy (item->ptp_v1_subdomain, bytes + 24, 16);
    }

    // Must follow the memset and precede the mask read, because the length it sets is the cap
    // applied to the received count below.
    dante_capability_mask_init (&item->capability_mask);

    // The separate count, valid and set fields are used only when all three flags are present, and
    // they then take precedence over the single record of flag 0x020.
    if ((flags & 0x1C0) == 0x1C0)
    {
        if (! inside (48))
            return AUD_ERR_INVALIDDATA;

        const uint16_t count = dt_read_u16 (bytes + 42);
        const uint16_t n = count < item->capability_mask.length ? count : item->capability_mask.length;

        if (n > 0)
        {
            // A block that does not resolve leaves its half of the mask as initialized and does
            // not fail the item.
            if (const uint8_t* valid = ddp_heap_resolve_sized (message, dt_read_u16 (bytes + 44), n))
                std::memcpy (item->capability_mask.valid, valid, n);

            if (const uint8_t* set = ddp_heap_resolve_sized (message, dt_read_u16 (bytes + 46), n))
                std::memcpy (item->capability_mask.set, set, n);
        }
    }
    else if ((flags & 0x020) != 0)
    {
        const uint8_t* record = inside (42) ? ddp_heap_resolve_sized (message, dt_read_u16 (bytes + 40), 10) : nullptr;

        if (record == nullptr)
            return AUD_ERR_INVALIDDATA;

        // The record has the mask's own layout; its count is taken as held.
        dante_capability_mask source {};
        source.length = dt_read_host<uint16_t> (record);
        std::memcpy (source.valid, record + 2, 4);
        std::memcpy (source.set, record + 6, 4);
        dante_capability_mask_copy (&item->capability_mask, &source);
    }

    if ((flags & 0x200) != 0)
    {
        if (! inside (50) || (item->role_name = ddp_heap_read_string (message, dt_read_u16 (bytes + 48))) == nullptr)
            return AUD_ERR_INVALIDDATA;
    }

    if ((flags & 0x400) != 0)
    {
        if (! inside (56))
            return AUD_ERR_INVALIDDATA;

        item->policy_bits = dt_read_u16 (bytes + 52) & 0x0F;
    }
    else
    {
        // Without policy bits the item gets 0x4, which ddh_convert_policies turns into a domain
        // policy of 0x2.
        item->policy_bits = 0x4;
    }

    return AUD_SUCCESS;
}
