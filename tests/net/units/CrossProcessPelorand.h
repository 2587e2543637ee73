#pragma once

// The Pelorand pieces of the tests across processes (CrossProcessFixtures): the units' model
// and identity, and a DSP value of a unit through the program's proxy of it, as a bound control
// holds it, with what the unit holds of it asked through its program.

#include "ids/XDSPQueltoParameterID.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/units/CrossProcessFixtures.h"

namespace CrossProcessPelorand
{
    using namespace CrossProcessFixtures;

    /** The model of the palette's Pelorand DSP device (definition 700800), as its units report it. */
    inline constexpr const char* C_model = "GENERIC_PELORAND_DSP_UNIT";
    inline constexpr QueltoObjectID C_pelorandDSPID = 700800;

    /** The identity a Pelorand unit program reports of itself. */
    inline ReportedIdentity reportedBy (const SimUnitProcess& unit)
    {
        return { "Unit " + juce::String::toHexString ((juce::int64) unit.deviceID), C_model, juce::String (unit.address()), "3.2.1" };
    }

    /** A DSP address of the unit: module, type, permanent ID, channel, aux and parameter, as a
        control of a gain module names it; and its target in the unit program's words. */
    struct Address
    {
        const char* module = "GAIN____";
        int type = 4, moduleID = 12, channel = 1, aux = 0, parameter = 3;

        XDSPQueltoParameterID parameterOf (juce::uint64 unitID) const
        {
            XDSPQueltoParameterID id;
            id.XsetDevicePhysicalID (unitID);
            id.XsetDSPType (QUELTO_DSP_PELORAND);
            id.XsetModuleDefinitionName (juce::String (module));
            id.XsetModulePermID ((juce::uint16) moduleID);
            id.XsetDSPModType ((juce::uint8) type);
            id.XsetDSPChannelID ((juce::uint8) channel);
            id.XsetDSPAuxID ((juce::uint8) aux);
            id.XsetDSPParamID ((juce::uint8) parameter);
            id.XregenerateProxyKey();
            return id;
        }

        std::string target() const
        {
            return std::string (module) + "/" + std::to_string (type) + "/" + std::to_string (moduleID) + "/" + std::to_string (channel) + "/"
                 + std::to_string (aux) + "/" + std::to_string (parameter);
        }
    };

    /** The unit's DSP proxy of one address, as a bound control holds it. */
    struct DSPChannel
    {
        DSPChannel (SimUnitProcess& u, const Address& a)
            : unit (u), target (a.target()), parameter (a.parameterOf (u.deviceID)),
              proxy (XDSPProxyManager::XgetInstance().XgetDSPProxy (u.deviceID, &parameter))
        {
        }

        bool idle (int timeoutMs = 15000)
        {
            return pumpUntil ([this] { return proxy->XgetProxyState() == XDSPProxy::C_stateIdle; }, timeoutMs);
        }

        /** Writes the value through the proxy as a control does. */
        void write (int value)
        {
            juce::var moved (value);
            proxy->XupdateNetwork (moved, false);
        }

        /** Whether the unit holds the value (asked with its value command) within the time. */
        bool unitHolds (int value, int timeoutMs = 8000)
        {
            const auto line = "value " + target + " " + std::to_string (value);
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (juce::Time::getMillisecondCounter() < deadline)
            {
                if (! unit.command ("value " + target))
                    return false;

                if (unit.waitForLogPumping (line, 500))
                    return true;
            }

            return false;
        }

        /** A write of the value reaches the unit, and a read brings the unit's value back over
            a cached one made up here. */
        bool writeAndRead (int value, int timeoutMs = 8000)
        {
            if (! idle())
                return false;

            write (value);

            if (! unitHolds (value, timeoutMs) || ! idle())
                return false;

            juce::var madeUp (value + 1);
            proxy->XupdateUIObject (madeUp);
            proxy->XreadProxyDSPValueFromNetwork();
            return pumpUntil ([&] { return proxy->XgetCachedValue() == juce::var (value) && proxy->XisValueValid(); }, timeoutMs) && idle();
        }

        SimUnitProcess& unit;
        const std::string target;
        XDSPQueltoParameterID parameter;
        XDSPProxyHold proxy;
    };
}
