#pragma once

// The Brimcastel pieces of the tests across processes (CrossProcessFixtures): the unit's model,
// the palette's device, and a value of the unit through the program's DSP proxy of it, with
// what the unit holds of it asked through its program.

#include "ids/XDSPBrimcastelParameterID.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/units/CrossProcessFixtures.h"

namespace CrossProcessBrimcastel
{
    using namespace CrossProcessFixtures;

    /** The model of the palette's Brimcastel DSP device, as its units report it. */
    inline constexpr const char* C_model = "GENERIC_BRIMCASTEL_DSP";
    /** The palette's Brimcastel DSP device. */
    inline constexpr QueltoObjectID C_brimcastelDSPID = 701500;
    /** A control of the unit: the built-in design has no module with a parameter window, so the
        value goes through the program's DSP proxy of it. */
    inline constexpr const char* C_target = "/awdsp/Mixer/gain/0";

    /** The unit's DSP proxy of the target, held by the test. */
    inline XDSPProxyHold proxyOf (juce::uint64 deviceID)
    {
        XDSPBrimcastelParameterID parameter;
        parameter.XsetDevicePhysicalID (deviceID);
        parameter.XdecodeParameterFromControlString (C_target);
        parameter.XregenerateProxyKey();
        return XDSPProxyManager::XgetInstance().XgetDSPProxy (deviceID, &parameter);
    }

    /** Asks the unit for the target's value until it reports the value (the message loop runs
        meanwhile); false when it did not within the time. */
    inline bool unitHolds (SimUnitProcess& unit, const juce::String& value, int timeoutMs)
    {
        const auto line = std::string ("value ") + C_target + " " + value.toStdString();
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        do
        {
            const int seen = unit.logCount ("value " + std::string (C_target) + " ");

            if (! unit.command (std::string ("value ") + C_target))
                return false;

            unit.waitForLogPumping ("value " + std::string (C_target) + " ", 2000, seen + 1);

            if (unit.logCount (line) > 0)
                return true;
        } while (juce::Time::getMillisecondCounter() < end);

        return false;
    }

    /** A write of the value through the proxy, as the program's controls write it. */
    inline void write (XDSPProxy& proxy, double value)
    {
        juce::var v (value);
        proxy.XupdateNetwork (v, false);
    }
}
