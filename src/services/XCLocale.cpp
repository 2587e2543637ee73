/*
 * Reads and formats numbers under one shared "C" locale object, whatever locale the process is in.
 * XreadDouble passes that object to strtod_l, while the two printing methods put the calling
 * thread under it for the length of the call, since vsnprintf takes no locale.
 */
#include "services/XCLocale.h"

#include "services/XUtility.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

locale_t XCLocale::Xget() noexcept
{
    // Made once and never freed: threads hold it to their end, which may come after main's.
    static const locale_t c = newlocale (LC_ALL_MASK, "C", (locale_t) 0);
    return c;
}

double XCLocale::XreadDouble (const char* text, char** end) noexcept
{
    return strtod_l (text, end, Xget());
}

int XCLocale::Xprint (char* buffer, size_t size, const char* format, ...) noexcept
{
    const XCLocaleScope cLocale;
    va_list arguments;
    va_start (arguments, format);
    const int length = std::vsnprintf (buffer, size, format, arguments);
    va_end (arguments);
    return length;
}

juce::String XCLocale::Xformatted (const char* format, ...)
{
    const XCLocaleScope cLocale;
    char text[256];
    va_list arguments, again;
    va_start (arguments, format);
    // The first vsnprintf uses arguments up, so a second pass needs a copy.
    va_copy (again, arguments);
    const int length = std::vsnprintf (text, sizeof (text), format, arguments);
    va_end (arguments);
    juce::String result;

    // A length of 255 fits with its terminator; 256 or more was cut short and is printed again
    // into a block of length + 1. A negative length, a failed conversion, gives an empty string.
    if (length >= 0 && length < (int) sizeof (text))
    {
        result = XUtility::XdecodeUTF8 (text, (size_t) length);
    }
    else if (length > 0)
    {
        juce::HeapBlock<char> longer ((size_t) length + 1);
        std::vsnprintf (longer.get(), (size_t) length + 1, format, again);
        result = XUtility::XdecodeUTF8 (longer.get(), (size_t) length);
    }

    va_end (again);
    return result;
}
