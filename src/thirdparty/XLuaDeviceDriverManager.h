#pragma once

#include <juce_core/juce_core.h>

class XLuaDeviceDriverDefinition;
class XDeviceGenericParameterID;

/** The Lua device drivers' process-wide services. Every entry into a Lua state of the drivers
    holds C_luaSingleThreadLock; the control-logic script block tries it before it runs its own
    state. */
class XLuaDeviceDriverManager
{
public:
    XLuaDeviceDriverManager() = delete;

    /** Recursive; made when the program starts. */
    static juce::CriticalSection C_luaSingleThreadLock;

    /** Starts the driver's processing for the device at the address. The driver runtime is
        not part of the program yet: nothing starts, the message says so and the answer is
        false. */
    static bool XregisterLuaDeviceDriverProcessing (const juce::String& ipAddress, const XLuaDeviceDriverDefinition* driver,
                                                    XDeviceGenericParameterID* deviceParameters, juce::String& message);
};
