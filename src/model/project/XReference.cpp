/*
 * Translates between a bound parameter ID and the neutral binding that a walk over references can
 * read and re-point. The parameter's concrete type chooses the kind of binding, and writing back
 * touches only the numbers that differ.
 */
#include "model/project/XReference.h"

#include "ids/XDSPQueltoParameterID.h"
#include "ids/XGenericParameterID.h"

XReference XReference::XofParameter (const XDSPParameterID& parameter)
{
    XReference reference;
    reference.deviceID = parameter.XgetDeviceProjectPermID();

    if (auto* generic = dynamic_cast<const XDSPGenericParameterID*> (&parameter))
    {
        reference.kind = Kind::device;
        reference.driverID = (QueltoObjectID) generic->PROTOCOL;
    }
    else if (dynamic_cast<const XDSPQueltoParameterID*> (&parameter) != nullptr)
    {
        reference.kind = Kind::module;
        reference.moduleID = parameter.XgetModulePermID();
        reference.definitionName = parameter.XgetModuleDefinitionName();
        reference.channel = parameter.XgetDSPChannelID();
    }
    else
    {
        // Any other parameter type is bound by device alone, with the driver left at 0.
        reference.kind = Kind::device;
    }

    return reference;
}

XReference XReference::XofPreset (juce::uint16 preset)
{
    XReference reference;
    reference.kind = Kind::preset;
    reference.preset = preset;
    return reference;
}

// Definition name and channel are not written back, so changes a visit makes to them have no
// effect on the parameter.
bool XReference::XapplyToParameter (const XReference& reference, XDSPParameterID& parameter)
{
    bool changed = false;

    if (parameter.XgetDeviceProjectPermID() != reference.deviceID)
    {
        parameter.XsetDeviceProjectPermID (reference.deviceID);
        changed = true;
    }

    if (reference.kind == Kind::module && parameter.XgetModulePermID() != reference.moduleID)
    {
        parameter.XsetModulePermID (reference.moduleID);
        changed = true;
    }

    if (auto* generic = dynamic_cast<XDSPGenericParameterID*> (&parameter);
        generic != nullptr && reference.kind == Kind::device && generic->PROTOCOL != (juce::int32) reference.driverID)
    {
        generic->PROTOCOL = (juce::int32) reference.driverID;
        changed = true;
    }

    // Keys are made again once, after all fields are final. Moving from device 5 to 9 with the
    // module unchanged sets one field, then renews both keys; an equal binding leaves them alone.
    if (changed)
    {
        parameter.XregenerateProxyKey();
        parameter.XregenerateParamKey();
    }

    return changed;
}
