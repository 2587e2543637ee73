#pragma once

// Key lookups in a DNS-SD TXT record as received (length-prefixed strings), bounded by its length.

#include <cstdint>

/** TXT record access: the value of the first string whose key is the key (exact comparison);
    null when absent or without '=' ("key="gives an empty value, not null). */
const void* dt_txt_get_value_ptr (uint16_t txt_length, const void* txt, const char* key, uint8_t* value_length);
int dt_txt_contains_key (uint16_t txt_length, const void* txt, const char* key);
