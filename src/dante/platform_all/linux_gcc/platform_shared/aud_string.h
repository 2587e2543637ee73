#pragma once

// Bounded string building and number parsing.

#include "dante/platform_all/linux_gcc/platform_shared/aud_error.h"

#include <cstdarg>

/** Appends the texts (ended by a null) to the text in the buffer; the length the result would
    have had without the bound. */
size_t aud_strl_concat (char* buffer, size_t size, ...);
size_t aud_strl_concatv (char* buffer, size_t size, va_list texts);
size_t aud_strlcpy (char* buffer, const char* text, size_t size);

aud_error_t aud_strto_uint32_with_range (const char* text, uint32_t* value, char** end, int base, uint32_t maximum, uint32_t minimum);
aud_error_t aud_strto_uint16_with_range (const char* text, uint16_t* value, char** end, int base, uint16_t maximum, uint16_t minimum);

/** Wide text as ASCII when every unit is below 128, else as "%04x" units joined by spaces. */
void aud_wchar_print_to_ascii_or_hex (const uint32_t* text, char* buffer, size_t size);
