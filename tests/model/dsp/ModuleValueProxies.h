#pragma once

#include "definitions/XDSPModuleDefinition.h"
#include "ids/XDSPQueltoParameterID.h"
#include "model/dsp/XCompilableComponent.h"
#include "model/dsp/XModulePreset.h"
#include "net/proxies/XDSPProxyManager.h"

#include <map>
#include <vector>

/** The DSP proxies of a module's current values on a unit, at the addresses a read of the
    unit's values gives them (the address the current-value list looks a value up under). */
namespace ModuleValueProxies
{
    /** The module's current values, by key. */
    inline std::map<juce::int32, juce::var> valuesOf (XCompilableComponent& module)
    {
        std::map<juce::int32, juce::var> values;

        for (auto& [key, value] : module.XgetCurrentValues()->XgetValues())
            values[key] = value->XgetValue();

        return values;
    }

    /** The address of the value of the key on the unit, its proxy key and control text made. */
    inline XDSPQueltoParameterID addressOf (XCompilableComponent& module, juce::int32 key, juce::uint64 unitID)
    {
        auto* definition = module.XgetDSPModuleDefinition();
        auto* parameter = definition->XgetParameterDefinition (key & 0xff);
        XDSPQueltoParameterID address;
        address.XsetModuleDefinitionName (definition->name);
        address.XsetDSPType (module.dspType);
        address.XsetProcessType (module.XdetermineVarnelProcessType ((QueltoValueDataType) parameter->valueType));
        address.XsetDevicePhysicalID (unitID);
        address.XsetModulePermID (module.componentID);
        address.XsetDSPModType ((juce::uint8) ((juce::uint32) key >> 24));
        address.XsetDSPChannelID ((juce::uint8) (key >> 16));
        address.XsetDSPAuxID ((juce::uint8) (key >> 8));
        address.XsetDSPParamID ((juce::uint8) key);
        address.XregenerateProxyKey();
        address.XupdateQueltoControlString();
        return address;
    }

    /** The unit's proxy of the value of the key (made when missing). */
    inline XDSPProxyHold proxyOf (XCompilableComponent& module, juce::int32 key, juce::uint64 unitID)
    {
        auto address = addressOf (module, key, unitID);
        return XDSPProxyManager::XgetInstance().XgetDSPProxy (unitID, &address);
    }

    /** The unit's proxies of every current value of the module. */
    inline std::vector<XDSPProxyHold> proxiesOf (XCompilableComponent& module, juce::uint64 unitID)
    {
        std::vector<XDSPProxyHold> proxies;

        for (auto& entry : valuesOf (module))
            proxies.push_back (proxyOf (module, entry.first, unitID));

        return proxies;
    }
}
