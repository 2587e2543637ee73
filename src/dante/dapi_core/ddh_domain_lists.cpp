/*
 * Turns the two forms of a domain list, a JSON message and a DDP packet, into vectors of one entry
 * type. Both list readers fill a local vector and swap it into the caller's at the end, so a
 * failure or an exception on the way leaves the caller's old list standing. Items start from a
 * zeroed entry, and ddh_convert_policies derives the policy fields for both forms. An item that
 * cannot be used is logged and costs at most the rest of the list, not the entries already
 * gathered.
 */
#include "dante/dapi_core/ddh_domain_lists.h"

#include "dante/lib_ddp/ddp_domain.h"
#include "dante/lib_ddp/ddp_packet.h"
#include "dante/libs/lib_dante/text_util.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_error.h"

#include <cstdio>
#include <cstring>

const dante_domain_info_internal DANTE_DOMAIN_INFO_INTERNAL_NONE = {};
// The values are matched to the struct's members by position, so a change in the order of those
// members must be followed here.
const dante_domain_info_internal DANTE_DOMAIN_INFO_INTERNAL_ADHOC = {
    { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } }, 0, 0xFFFF, {}, {}, {}, 5, 0xFFFFFFFFu,
};

// Neither pointer may be null. The name and role are compared up to their terminator, so bytes
// behind it do not count. The PTP subdomain is compared over its full size, so two equal texts
// with different bytes behind the terminator are unequal; the readers here avoid that by starting
// from a zeroed entry.
bool dante_domain_info_equals (const dante_domain_info_internal* a, const dante_domain_info_internal* b)
{
    return dante_domain_uuid_equals (&a->uuid, &b->uuid) && std::strncmp (a->name, b->name, sizeof (a->name)) == 0
        && std::strncmp (a->role, b->role, sizeof (a->role)) == 0 && a->id16 == b->id16 && a->access_policy == b->access_policy
        && std::memcmp (a->ptp_v1_subdomain, b->ptp_v1_subdomain, sizeof (a->ptp_v1_subdomain)) == 0 && a->access_rights == b->access_rights
        && a->domain_policy == b->domain_policy;
}

/** Policy flags, access policy and capability mask from the Domain Manager into an entry. */
void ddh_convert_policies (dante_domain_info_internal* entry, uint32_t policy_flags, uint32_t access_policy, const dante_capability_mask* mask, bool ddp)
{
    // Bits 0 and 3 stay where they are, while bits 1 and 2 change places. An input of 0x4 gives
    // 0x2, and 0xB gives 0x9 | 0x4 = 0xD. Higher bits are dropped.
    entry->domain_policy = (policy_flags & 0x9) | ((policy_flags & 0x2) << 1) | ((policy_flags & 0x4) >> 1);
    entry->access_policy = access_policy;
    // Rights are rebuilt from the message alone, never from whatever the entry held before.
    entry->access_rights = (access_policy == 3 ? 0xFFFFFFFFu : 0u) | 1u;

    // Capability j governs right j + 1, so the loop reaches bits 1 to 29. Bit 0 stays set whatever
    // the mask says, and bits 30 and 31 depend on the access policy alone. Without a mask the loop
    // does not run, not even for the DDP case of capability 28.
    for (uint32_t j = 0; j <= 28 && mask != nullptr; ++j)
    {
        // Only a capability marked valid overrides the starting value. With access policy 3, a
        // valid but unset capability 4 clears bit 5; were it not valid, bit 5 would stay set.
        if (dante_capability_mask_isvalid (mask, j))
        {
            if (dante_capability_mask_isset (mask, j))
                entry->access_rights |= 1u << (j + 1);
            else
                entry->access_rights &= ~(1u << (j + 1));
        }
        else if (ddp && j == 28)
            entry->access_rights &= ~(1u << 29);
    }
}

/** One JSON domain object into an entry; false (with its line) when it is not valid. */
bool ddh_read_json_domain (json_t* object, dante_domain_info_internal* out)
{
    // The log lines below carry this name, not that of the enclosing function.
    const char* function = "handle_tls_tcp_client_message";
    dante_domain_info_internal& entry = *out;
    // Cleared first, so an entry that is refused later holds a mix of read and zero fields. The
    // caller must use it only when the result is true.
    entry = {};
    // jansson lends the objects it returns here, so nothing is released. A missing key gives null,
    // which the json_is_ tests treat as the wrong type.
    json_t* id16 = json_object_get (object, "id16");

    if (! json_is_integer (id16))
        return std::fprintf (stderr, "%s: Domain id16 was not an integer.\n", function), false;

    entry.id16 = (uint16_t) json_integer_value (id16);
    json_t* uuid = json_object_get (object, "uuid");

    // The length is tested first because 32 hexadecimal digits are exactly the 16 bytes of a uuid.
    if (! json_is_string (uuid) || std::strlen (json_string_value (uuid)) != 32 || dante_domain_uuid_from_hex (json_string_value (uuid), &entry.uuid) != AUD_SUCCESS)
        return std::fprintf (stderr, "%s: Domain uuid was not hexadecimal.\n", function), false;

    json_t* name = json_object_get (object, "name");

    // The >= keeps one byte for the terminator, which is what lets the strcpy below fit.
    if (! json_is_string (name) || std::strlen (json_string_value (name)) >= sizeof entry.name)
        return std::fprintf (stderr, "%s: Domain name was not valid.\n", function), false;

    std::strcpy (entry.name, json_string_value (name));
    json_t* ptp = json_object_get (object, "ptpV1SubdomainName");

    if (! json_is_string (ptp) || std::strlen (json_string_value (ptp)) >= sizeof entry.ptp_v1_subdomain)
        return std::fprintf (stderr, "%s: Domain Ptp V1 Subdomain Name was not valid.\n", function), false;

    std::strcpy (entry.ptp_v1_subdomain, json_string_value (ptp));

    // The role is optional and is cut to fit, unlike the name and subdomain, whose absence or
    // excess length refuses the whole object.
    if (json_t* role = json_object_get (object, "roleName"); json_is_string (role))
        std::snprintf (entry.role, sizeof entry.role, "%s", json_string_value (role));

    json_t* flags = json_object_get (object, "policyFlags");
    json_t* access = json_object_get (object, "accessPolicy");
    json_t* mask = json_object_get (object, "capabilityMask");

    if (! json_is_object (mask))
        return std::fprintf (stderr, "%s: Domain capability mask was not valid.\n", function), false;

    json_t* count = json_object_get (mask, "capCount");
    json_t* caps = json_object_get (mask, "caps");
    json_t* valid = json_object_get (mask, "validCaps");

    // The mask holds four bytes of each kind: a longer one is not cut but refused.
    if (! json_is_integer (count) || ! json_is_string (caps) || ! json_is_string (valid) || json_integer_value (count) < 0
        || json_integer_value (count) > DANTE_CAPABILITY_MASK_BYTES)
        return std::fprintf (stderr, "%s: Domain capability mask subprops were not valid.\n", function), false;

    dante_capability_mask capabilities {};
    capabilities.length = (uint16_t) json_integer_value (count);

    // The conversion must yield exactly capCount bytes: with a capCount of 2, a text that gives
    // one byte is refused. The valid bytes below follow the same rule.
    if (dt_hex_to_bytes (json_string_value (caps), capabilities.set, capabilities.length) != capabilities.length)
        return std::fprintf (stderr, "%s: Domain capability mask caps could not be parsed.\n", function), false;

    if (dt_hex_to_bytes (json_string_value (valid), capabilities.valid, capabilities.length) != capabilities.length)
        return std::fprintf (stderr, "%s: Domain capability mask valid caps could not be parsed.\n", function), false;

    // Missing or non-integer flags and access policy count as 0, which leaves only right 0 plus
    // whatever the mask grants.
    ddh_convert_policies (&entry, json_is_integer (flags) ? (uint32_t) json_integer_value (flags) : 0,
                      json_is_integer (access) ? (uint32_t) json_integer_value (access) : 0, &capabilities, false);
    return true;
}

void ddh_read_json_domain_list (json_t* message, std::vector<dante_domain_info_internal>& out)
{
    std::vector<dante_domain_info_internal> incoming (1, DANTE_DOMAIN_INFO_INTERNAL_ADHOC);
    json_t* items = json_object_get (message, "domainItems");

    // A missing or non-array "domainItems" has size 0, so the result is then the ad-hoc entry
    // alone.
    for (size_t i = 0; i < json_array_size (items); ++i)
    {
        dante_domain_info_internal entry {};

        if (ddh_read_json_domain (json_array_get (items, i), &entry))
            incoming.push_back (entry);
    }

    out.swap (incoming);
}

aud_error_t ddh_read_ddp_domain_list (const uint8_t* payload, size_t length, std::vector<dante_domain_info_internal>& out, ddh_domain_range* range)
{
    const char* function = "dapi_domain_handler_process_domain_list";
    ddp_packet_read_info packet {};
    ddp_message_read_info message {};

    // The size test must come before the cast: a length of 0x10010 would otherwise be read as
    // 0x10.
    if (length > 0xFFFF || ddp_packet_init_read_first_message (&packet, &message, payload, (uint16_t) length) != AUD_SUCCESS)
    {
        std::fprintf (stderr, "%s: Failed to read domain list packet.\n", function);
        return AUD_ERR_INVALIDDATA;
    }

    ddp_domain_list_msg list {};
    const aud_error_t result = ddp_domain_list_msg__read (&message, &list);

    if (result != AUD_SUCCESS)
    {
        char text[128];
        std::fprintf (stderr, "%s: Failed to read domain list message: %s (%d)\n", function, aud_error_message (result, text), (int) result);
        return result;
    }

    *range = { list.range_last != 0, list.range_first, list.range_last };
    std::vector<dante_domain_info_internal> incoming;

    // A range whose last value is 0 means a full list. A partial one gets no ad-hoc entry, so the
    // caller must look at the range before it treats the result as complete.
    if (! range->ranged)
        incoming.push_back (DANTE_DOMAIN_INFO_INTERNAL_ADHOC);

    for (uint16_t i = 0; i < ddp_domain_list_msg__item_count (&list); ++i)
    {
        ddp_domain_list_item item {};

        // A failed item ends the walk, but the items before it are still delivered with
        // AUD_SUCCESS.
        if (ddp_domain_list_item__read (&message, ddp_domain_list_msg__item_offset (&list, i), &item) != AUD_SUCCESS)
        {
            std::fprintf (stderr, "%s: Failed to read domain item in message.\n", function);
            break;
        }

        dante_domain_info_internal entry {};

        // A name that does not fit is dropped with its item, as the JSON list does.
        if (item.name != nullptr && std::strlen (item.name) >= sizeof entry.name)
        {
            std::fprintf (stderr, "%s: Domain label was longer than expected and was truncated.\n", function);
            continue;
        }

        entry.id16 = item.id16;
        entry.uuid = item.uuid;
        // An absent name or role is a null pointer, which must not reach a %s, so an empty text
        // stands in for it.
        std::snprintf (entry.name, sizeof entry.name, "%s", item.name != nullptr ? item.name : "");
        // Copied as plain bytes by the size of the destination, which must therefore not exceed
        // the 16 bytes the item holds.
        std::memcpy (entry.ptp_v1_subdomain, item.ptp_v1_subdomain, sizeof entry.ptp_v1_subdomain);
        std::snprintf (entry.role, sizeof entry.role, "%s", item.role_name != nullptr ? item.role_name : "");
        ddh_convert_policies (&entry, item.policy_bits, item.access_policy, &item.capability_mask, true);
        incoming.push_back (entry);
    }

    out.swap (incoming);
    return AUD_SUCCESS;
}
