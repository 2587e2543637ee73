#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

/** The process's time zone (TZ) set for the object's life and given back after; the C
    library reads it again at once (tzset), so local times follow it from the next call. */
class ScopedTimeZone
{
public:
    ScopedTimeZone()
    {
        if (auto* old = std::getenv ("TZ"))
            saved = old;
    }

    explicit ScopedTimeZone (const juce::String& rule) : ScopedTimeZone() { set (rule); }

    ~ScopedTimeZone()
    {
        if (saved.has_value())
            ::setenv ("TZ", saved->c_str(), 1);
        else
            ::unsetenv ("TZ");

        ::tzset();
    }

    ScopedTimeZone (const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator= (const ScopedTimeZone&) = delete;

    void set (const juce::String& rule)
    {
        ::setenv ("TZ", rule.toRawUTF8(), 1);
        ::tzset();
    }

private:
    std::optional<std::string> saved;
};
