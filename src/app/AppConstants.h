#pragma once

#include <juce_core/juce_core.h>

/** Fixed identity and window values of the program. */
struct XAppConstants
{
    /** Name and version come from the build (the project's name string and version). */
    static constexpr const char* C_applicationName = JUCE_APPLICATION_NAME_STRING;
    static constexpr const char* C_applicationVersion = JUCE_APPLICATION_VERSION_STRING;

    static constexpr int C_minimumWidth = 400;
    static constexpr int C_minimumHeight = 300;
    static constexpr int C_maximumWidth = 8192;
    static constexpr int C_maximumHeight = 8192;

    /** Delay between an approved close and the quit request. */
    static constexpr int C_closeDelayMs = 50;
};
