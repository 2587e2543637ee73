#pragma once

// Text and hexadecimal helpers of the message parsers. White space is the POSIX space class.

#include <cstddef>
#include <cstdint>

char* dt_get_next_word (char* text, char** rest);
const char* dt_str_skip_whitespace (const char* text);
char dt_str_skip_whitespace_char (const char* text);
size_t dt_str_prefix_len_non_whitespace (const char* text);
const char* dt_str_match_prefix (const char* text, const char* prefix);
int dt_hexchar_to_value (char character);
size_t dt_hex_to_bytes (const char* text, uint8_t* bytes, size_t count);
size_t dt_hex_to_bytes_with_separator (const char* text, uint8_t* bytes, size_t count, char separator);
/** EUI-48 from bytes 0, 1, 2, 5, 6, 7; true when bytes 3 and 4 were FF FE. */
bool dt_eui48_from_eui64 (uint8_t* eui48, const uint8_t* eui64);
