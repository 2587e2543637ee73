#include "dante/libs/lib_dante/text_util.h"

#include <cstring>

namespace
{
    bool is_space (char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
}

char* dt_get_next_word (char* text, char** rest)
{
    while (is_space (*text))
        ++text;

    if (*text == 0)
    {
        if (rest != nullptr)
            *rest = text;

        return nullptr;
    }

    char* end = text;

    while (*end != 0 && ! is_space (*end))
        ++end;

    if (*end != 0)
    {
        *end = 0;
        ++end;
    }

    if (rest != nullptr)
        *rest = end;

    return text;
}

const char* dt_str_skip_whitespace (const char* text)
{
    while (is_space (*text))
        ++text;

    return text;
}

char dt_str_skip_whitespace_char (const char* text)
{
    return *dt_str_skip_whitespace (text);
}

size_t dt_str_prefix_len_non_whitespace (const char* text)
{
    size_t length = 0;

    while (text[length] != 0 && ! is_space (text[length]))
        ++length;

    return length;
}

const char* dt_str_match_prefix (const char* text, const char* prefix)
{
    const size_t length = std::strlen (prefix);

    if (length == 0 || std::strncmp (text, prefix, length) != 0)
        return nullptr;

    return text + length;
}

int dt_hexchar_to_value (char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

size_t dt_hex_to_bytes (const char* text, uint8_t* bytes, size_t count)
{
    for (size_t made = 0; made < count; ++made)
    {
        if (*text == 0)
        {
            std::memset (bytes + made, 0, count - made);
            return count;
        }

        const int high = dt_hexchar_to_value (*text++);

        if (high < 0)
            return made;

        if (*text == 0)
        {
            bytes[made] = (uint8_t) (high << 4);
            std::memset (bytes + made + 1, 0, count - made - 1);
            return count;
        }

        const int low = dt_hexchar_to_value (*text++);

        if (low < 0)
            return made;

        bytes[made] = (uint8_t) ((high << 4) | low);
    }

    return count;
}

size_t dt_hex_to_bytes_with_separator (const char* text, uint8_t* bytes, size_t count, char separator)
{
    for (size_t made = 0; made < count; ++made)
    {
        const int high = text[0] != 0 ? dt_hexchar_to_value (text[0]) : -1;
        const int low = high >= 0 && text[1] != 0 ? dt_hexchar_to_value (text[1]) : -1;

        if (high < 0 || low < 0)
            return made;

        bytes[made] = (uint8_t) ((high << 4) | low);
        text += 2;

        if (made + 1 == count)
            return count;

        if (*text != separator)
            return made + 1;

        ++text;
    }

    return count;
}

bool dt_eui48_from_eui64 (uint8_t* eui48, const uint8_t* eui64)
{
    eui48[0] = eui64[0];
    eui48[1] = eui64[1];
    eui48[2] = eui64[2];
    eui48[3] = eui64[5];
    eui48[4] = eui64[6];
    eui48[5] = eui64[7];
    return eui64[3] == 0xFF && eui64[4] == 0xFE;
}
