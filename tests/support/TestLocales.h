#pragma once

#include <juce_core/juce_core.h>

/** The locales of users' languages that tests switch the process to ("de_DE.UTF-8",
    "fr_FR.UTF-8"): built with the system's localedef from its locale sources (the locales
    package, which scripts/install-deps installs) into a folder beside the test programs, and
    found through LOCPATH, so that no machine needs them generated. A test that cannot have one
    fails naming the reason; none is skipped. */
namespace TestLocales
{
    /** Makes the locale named "<source>.<character map>" usable by setlocale and newlocale in
        this process: false, with the reason in problem, when it cannot be built. Built once
        per build tree; processes side by side share it. */
    bool make (const juce::String& name, juce::String& problem);

    /** The process's locale (setlocale LC_ALL) set to the named one for the object's life,
        "C" again after. */
    class ScopedProcessLocale
    {
    public:
        explicit ScopedProcessLocale (const juce::String& name);
        ~ScopedProcessLocale();

        ScopedProcessLocale (const ScopedProcessLocale&) = delete;
        ScopedProcessLocale& operator= (const ScopedProcessLocale&) = delete;

        /** Empty when the locale is set; else why not. */
        const juce::String& problem() const noexcept { return why; }

    private:
        juce::String why;
    };

    /** The users' locales the tests run under. */
    inline const char* const C_userLocales[] = { "de_DE.UTF-8", "fr_FR.UTF-8" };
}
