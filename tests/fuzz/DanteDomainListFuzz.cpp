// Feeds arbitrary bytes to the domain list readers of the Domain Manager link: the first byte
// picks the JSON text or the DDP packet form, the rest is the message as received.

#include "dante/dapi_core/ddh_domain_lists.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    std::vector<dante_domain_info_internal> list;

    if ((data[0] & 1) != 0)
    {
        json_error_t error {};

        if (json_t* message = json_loadb (reinterpret_cast<const char*> (data + 1), size - 1, 0, &error))
        {
            ddh_read_json_domain_list (message, list);
            json_decref (message);

            if (list.empty() || list[0].id16 != 0xFFFF)
                std::abort();
        }
    }
    else
    {
        ddh_domain_range range {};

        if (ddh_read_ddp_domain_list (data + 1, size - 1, list, &range) == AUD_SUCCESS && ! range.ranged && (list.empty() || list[0].id16 != 0xFFFF))
            std::abort();
    }

    // Every kept entry's texts end inside their fields.
    for (const auto& entry : list)
        if (entry.name[sizeof entry.name - 1] != 0 || entry.role[sizeof entry.role - 1] != 0)
            std::abort();

    return 0;
}
