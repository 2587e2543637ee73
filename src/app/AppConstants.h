#pragma once

#include <juce_core/juce_core.h>

/** Fixed identity and window values of the program. */
struct XAppConstants
{
    static constexpr const char* C_applicationName = "ZYB Zudazev";
    static constexpr const char* C_applicationVersion = "4.11.2";

    static constexpr int C_minimumWidth = 400;
    static constexpr int C_minimumHeight = 300;
    static constexpr int C_maximumWidth = 8192;
    static constexpr int C_maximumHeight = 8192;

    /** Delay between an approved close and the quit request. */
    static constexpr int C_closeDelayMs = 50;
};
