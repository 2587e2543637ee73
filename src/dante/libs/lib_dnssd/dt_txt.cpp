#include "dante/libs/lib_dnssd/dt_txt.h"

#include <cstring>

namespace dt_txt_impl
{
    /** The first string whose key is the key; null when absent or when the record runs short. */
    const uint8_t* find_entry (uint16_t txt_length, const void* txt, const char* key, size_t* entry_length)
    {
        if (txt == nullptr || key == nullptr)
            return nullptr;

        const auto* bytes = static_cast<const uint8_t*> (txt);
        const size_t key_length = std::strlen (key);
        size_t at = 0;

        while (at < txt_length)
        {
            const size_t length = bytes[at];
            const uint8_t* item = bytes + at + 1;

            if (at + 1 + length > txt_length)
                return nullptr;

            if (length >= key_length && std::memcmp (item, key, key_length) == 0 && (length == key_length || item[key_length] == '='))
            {
                *entry_length = length;
                return item;
            }

            at += 1 + length;
        }

        return nullptr;
    }
}

const void* dt_txt_get_value_ptr (uint16_t txt_length, const void* txt, const char* key, uint8_t* value_length)
{
    if (value_length != nullptr)
        *value_length = 0;

    size_t length = 0;
    const uint8_t* item = dt_txt_impl::find_entry (txt_length, txt, key, &length);
    const size_t key_length = key != nullptr ? std::strlen (key) : 0;

    if (item == nullptr || length == key_length)
        return nullptr;

    if (value_length != nullptr)
        *value_length = (uint8_t) (length - key_length - 1);

    return item + key_length + 1;
}

int dt_txt_contains_key (uint16_t txt_length, const void* txt, const char* key)
{
    size_t length = 0;
    return dt_txt_impl::find_entry (txt_length, txt, key, &length) != nullptr ? 1 : 0;
}
