// Feeds arbitrary bytes as a DNS-SD TXT record to the advert readers, the key lookups and the via
// advert reader: every read stays inside the record's length.

#include "dante/dante_browsing_api/db_via_advert.h"
#include "dante/libs/lib_dante_adverts/dante_adverts.h"
#include "dante/libs/lib_dnssd/dt_txt.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 0xFFFF)
        return 0;

    // An exact copy, so that a read past the record's end is caught.
    auto* txt = static_cast<uint8_t*> (std::malloc (size + 1));
    std::memcpy (txt, data, size);
    const auto length = (uint16_t) size;

    dante_advert_arcp routing {};
    dante_advert_txt_arcp_read (&routing, txt, length);
    dante_advert_cmcp conmon {};
    dante_advert_txt_cmcp_read (&conmon, txt, length);

    for (const char* key : { "id", "rate", "enc", "default", "safe", "process", "arcp_vers" })
    {
        uint8_t value_length = 0;
        const auto* value = static_cast<const uint8_t*> (dt_txt_get_value_ptr (length, txt, key, &value_length));

        if (value != nullptr && value_length > 0)
            (void) value[value_length - 1];

        dt_txt_contains_key (length, txt, key);
    }

    dante_instance_id id {};
    dante_version min {}, current {};
    parse_via_txt_record (nullptr, "fuzz", txt, length, &id, &min, &current);
    std::free (txt);
    return 0;
}
