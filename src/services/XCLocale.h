#pragma once

#include <juce_core/juce_core.h>

#include <clocale>
#include <cstddef>
#include <locale.h>
#include <thread>
#include <utility>

/** The "C" locale, the one spelling of the numbers the program reads and writes (files,
    messages to units, scripts). The framework switches the whole process to the user's locale
    for the length of every key press; a thread without a locale of its own reads "12.5" as 12
    and writes "12,50" meanwhile. Hence every thread the program starts runs under a
    thread-own "C" locale from its start (XCLocaleScope, the first line of each entry), and the
    number readers and writers here use the "C" locale whatever thread calls them. */
class XCLocale
{
public:
    XCLocale() = delete;

    /** The process's "C" locale object, made on first use and kept for the process. */
    static locale_t Xget() noexcept;

    /** strtod in the "C" locale: hexadecimal, "inf" and "nan" as strtod takes them, out of
        range texts as HUGE_VAL or 0 with their sign. */
    static double XreadDouble (const char* text, char** end = nullptr) noexcept;

    /** snprintf in the "C" locale. */
    static int Xprint (char* buffer, size_t size, const char* format, ...) noexcept __attribute__ ((format (printf, 3, 4)));

    /** juce::String::formatted in the "C" locale. */
    static juce::String Xformatted (const char* format, ...) __attribute__ ((format (printf, 1, 2)));

    /** A std::thread whose function runs under XCLocaleScope: the one way the program starts
        a std::thread. */
    template <typename Function>
    static std::thread XstartThread (Function&& function);
};

/** Puts the calling thread under the "C" locale for the scope's life and gives it back its
    locale after. The first line of every thread entry (each juce::Thread's run); nested use
    inside a conversion is cheap (one thread-local store each way). */
class XCLocaleScope
{
public:
    XCLocaleScope() noexcept : before (uselocale (XCLocale::Xget())) {}
    ~XCLocaleScope() { uselocale (before); }

    XCLocaleScope (const XCLocaleScope&) = delete;
    XCLocaleScope& operator= (const XCLocaleScope&) = delete;

private:
    locale_t before;
};

template <typename Function>
std::thread XCLocale::XstartThread (Function&& function)
{
    return std::thread ([f = std::forward<Function> (function)]() mutable
    {
        const XCLocaleScope cLocale;
        f();
    });
}
