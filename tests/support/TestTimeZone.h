#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include <sys/mount.h>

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

    /** The zone changed under the running program and not read yet: the C library's
        conversions that do not read it again themselves (localtime_r) stay in the old one
        until something reads it (tzset, mktime). */
    void changeUnread (const juce::String& rule)
    {
        ::setenv ("TZ", rule.toRawUTF8(), 1);
    }

private:
    std::optional<std::string> saved;
};

namespace TestTimeZone
{
    /** In a test's child process whose mounts are its own (TestLockedFolder::enterPrivateMounts):
        the computer's zone file (/etc/localtime) replaced by a zone's of the system's zone
        folder, TZ unset, as when the computer's time zone is changed under a running program.
        Only the calling thread and those it starts later see the new file. Empty when that
        worked, else why not. */
    inline std::string replaceComputerZoneFile (const char* zone)
    {
        ::unsetenv ("TZ");
        const auto source = std::string ("/usr/share/zoneinfo/") + zone;

        if (::mount (source.c_str(), "/etc/localtime", nullptr, MS_BIND, nullptr) != 0)
            return "the computer's zone file not replaced by " + source + ": " + std::strerror (errno);

        return {};
    }

    /** "YYYY-MM-DD hh:mm:ss" of an instant at a fixed offset east of UTC, in seconds. */
    inline juce::String textAtOffset (juce::int64 ms, int offsetSeconds)
    {
        const auto seconds = (std::time_t) (ms / 1000) + offsetSeconds;
        std::tm fields {};
        ::gmtime_r (&seconds, &fields);
        char text[32] {};
        std::strftime (text, sizeof (text), "%Y-%m-%d %H:%M:%S", &fields);
        return text;
    }

    /** Whether a clock text lies between the texts of two instants at an offset, both included. */
    inline bool textBetween (const juce::String& text, juce::int64 fromMs, juce::int64 toMs, int offsetSeconds)
    {
        return text.compare (textAtOffset (fromMs, offsetSeconds)) >= 0 && text.compare (textAtOffset (toMs, offsetSeconds)) <= 0;
    }
}
