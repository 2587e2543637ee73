/*
 * Builds text in bounded buffers, parses unsigned numbers with a range check and prints wide text.
 * The variadic append hands its list to the va_list form, and the 16-bit parser goes through the
 * 32-bit one. The two append calls and the copy return the length wanted, so a result of size or
 * more means the text was cut.
 */
#include "dante/platform_all/linux_gcc/platform_shared/aud_string.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

size_t aud_strl_concatv (char* buffer, size_t size, va_list texts)
{
    size_t existing = 0;

    if (size != 0)
    {
        if (buffer == nullptr)
            return 0;

        // The search for the existing end stops at size bytes; an unterminated buffer is left as
        // it is and gives 0.
        const void* end = std::memchr (buffer, 0, size);

        if (end == nullptr)
            return 0;

        existing = (size_t) (static_cast<const char*> (end) - buffer);
    }

    size_t total = existing;
    size_t used = existing;

    for (const char* text = va_arg (texts, const char*); text != nullptr; text = va_arg (texts, const char*))
    {
        const size_t length = std::strlen (text);
        total += length;

        // Size 8 holding "abc" plus "defghi": room is 8 - 1 - 3 = 4, giving "abcdefg", while total
        // becomes 9. Once full, later texts are just counted.
        if (size != 0 && used + 1 < size)
        {
            const size_t room = size - 1 - used;
            const size_t take = length < room ? length : room;
            std::memcpy (buffer + used, text, take);
            used += take;
            buffer[used] = 0;
        }
    }

    return total;
}

size_t aud_strl_concat (char* buffer, size_t size, ...)
{
    va_list texts;
    va_start (texts, size);
    const size_t result = aud_strl_concatv (buffer, size, texts);
    va_end (texts);
    return result;
}

size_t aud_strlcpy (char* buffer, const char* text, size_t size)
{
    const size_t length = std::strlen (text);

    if (size != 0)
    {
        const size_t take = length < size - 1 ? length : size - 1;
        std::memcpy (buffer, text, take);
        buffer[take] = 0;
    }

    return length;
}

aud_error_t aud_strto_uint32_with_range (const char* text, uint32_t* value, char** end, int base, uint32_t maximum, uint32_t minimum)
{
    // strtoul does not clear errno on success, so an old error would otherwise count as a failure
    // here.
    errno = 0;
    char* stop = nullptr;
    const unsigned long result = std::strtoul (text, &stop, base);
    const bool failed = errno != 0 || stop == text;

    // Both outputs are written before the checks, so they change even when an error is returned.
    if (value != nullptr)
        *value = (uint32_t) result;

    if (end != nullptr)
        *end = stop;

    if (result == 0)
        return failed ? AUD_ERR_NODATA : AUD_SUCCESS;

    if (failed || result > maximum || result < minimum)
        return AUD_ERR_RANGE;

    return AUD_SUCCESS;
}

aud_error_t aud_strto_uint16_with_range (const char* text, uint16_t* value, char** end, int base, uint16_t maximum, uint16_t minimum)
{
    uint32_t wide = 0;
    // The 32-bit range check runs before narrowing: 70000 against a maximum of 65535 returns
    // AUD_ERR_RANGE.
    const aud_error_t result = aud_strto_uint32_with_range (text, &wide, end, base, maximum, minimum);

    if (value != nullptr)
        *value = (uint16_t) wide;

    return result;
}

void aud_wchar_print_to_ascii_or_hex (const uint32_t* text, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return;

    buffer[0] = 0;

    if (text == nullptr)
        return;

    bool ascii = true;

    for (const uint32_t* unit = text; *unit != 0; ++unit)
        if (*unit >= 128)
            ascii = false;

    size_t used = 0;

    if (ascii)
    {
        for (const uint32_t* unit = text; *unit != 0 && used + 1 < size; ++unit)
            buffer[used++] = (char) *unit;

        buffer[used] = 0;
        return;
    }

    // The units 0x41 and 0xE9 give "0041 00e9"; a small buffer may cut within a unit.
    for (const uint32_t* unit = text; *unit != 0; ++unit)
    {
        char piece[16];
        const int length = std::snprintf (piece, sizeof (piece), unit == text ? "%04x" : " %04x", (unsigned) *unit);

        for (int i = 0; i < length && used + 1 < size; ++i)
            buffer[used++] = piece[i];

        if (used + 1 >= size)
            break;
    }

    buffer[used] = 0;
}
