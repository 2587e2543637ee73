#pragma once

// The domain lists a Domain Manager sends over its link, as JSON ("domain_list") or as a DDP
// domain list message, read into the handler's domain entries.

#include "dante/dapi_core/dante_domain_handler.h"

#include <jansson.h>

#include <cstddef>
#include <vector>

struct ddh_domain_range
{
    bool ranged;  // a partial list over first..last
    uint32_t first;
    uint32_t last;
};

/** Policy flags, access policy value and capability mask from the Domain Manager into an
    entry's domain policy, access policy and access rights. */
void ddh_convert_policies (dante_domain_info_internal* entry, uint32_t policy_flags, uint32_t access_policy, const dante_capability_mask* mask, bool ddp);

/** One JSON domain object; false (with its line on the standard error stream) when invalid. */
bool ddh_read_json_domain (json_t* object, dante_domain_info_internal* entry);

/** The ad-hoc entry, then every valid object of "domainItems" in order. May throw
    std::bad_alloc. */
void ddh_read_json_domain_list (json_t* message, std::vector<dante_domain_info_internal>& out);

/** A DDP packet whose first message is a domain list: a full list starts with the ad-hoc entry;
    items that do not read end the walk, items with names too long are dropped. An error when
    the packet or message cannot be read. May throw std::bad_alloc. */
aud_error_t ddh_read_ddp_domain_list (const uint8_t* payload, size_t length, std::vector<dante_domain_info_internal>& out, ddh_domain_range* range);
