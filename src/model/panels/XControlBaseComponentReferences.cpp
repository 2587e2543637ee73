#include "model/panels/XControlBaseComponent.h"

#include "ids/XDSPQueltoParameterID.h"
#include "model/project/XProjectContainer.h"
#include "services/XListenerCalls.h"
#include "services/XLiteral.h"
#include "services/XMessageRows.h"

#include <vector>

// A control's bindings as the project's references see them: each bound parameter names a
// device, or a module of a device's design, and is re-pointed in place when a paste or a moved
// driver asks for it.

void XControlBaseComponent::XforEachReference (const XReferenceVisit& visit)
{
    bool changed = false;

    for (auto* parameter : parameters)
    {
        if (parameter == nullptr)
            continue;

        auto reference = XReference::XofParameter (*parameter);
        visit (reference);
        changed = XReference::XapplyToParameter (reference, *parameter) || changed;
    }

    // A control that recalls a preset names it by number.
    if (const auto preset = XgetRecalledPreset(); preset >= 0)
    {
        auto reference = XReference::XofPreset ((juce::uint16) preset);
        visit (reference);

        if (reference.preset != preset)
        {
            xsetRecalledPreset (reference.preset);
            XpropagateParentModifiedState (true);
        }
    }

    if (! changed)
        return;

    // The attachments and keys were made for the old targets.
    xdetachOfflineDSPModule();
    rememberedModule = nullptr;
    XrebuildParameterKeys();
    xupdateToolTips();
    XpropagateParentModifiedState (true);
}

void XControlBaseComponent::XreferencesChanged()
{
    XcallListenersLastFirst (controlListeners, [this] (XControlComponentListener& l) { l.XcontrolComponentBindingChangedHandler (this); });
}

juce::String XControlBaseComponent::XgetHolderText() const
{
    return controlDescription.isNotEmpty() ? controlDescription : XgetTypeAndIDText();
}

bool XControlBaseComponent::XhasDanglingBinding() const
{
    auto* project = xgetProject();
    auto* self = const_cast<XControlBaseComponent*> (this);
    return project != nullptr && project->XgetReferences().XhasDanglingReference (*self, *this);
}

juce::String XControlBaseComponent::XgetShownTooltip() const
{
    if (! XhasDanglingBinding())
        return tooltipText;

    const auto& mark = XLiteral::XgetLiteral (XMessageRow::boundToNothing);
    return tooltipText.isEmpty() ? mark : mark + "\n" + tooltipText;
}

bool XControlBaseComponent::XbindingStands (const XDSPParameterID& parameter) const
{
    auto* project = xgetProject();

    if (project == nullptr)
        return true;

    // The preset-recall binding of a preset that went would recall whatever takes its number.
    if (XisPresetRecallParameter (parameter) && XisPresetGone())
        return false;

    return project->XgetReferences().XcheckReference (XReference::XofParameter (parameter), *this) != XProjectReferences::State::dangles;
}

bool XControlBaseComponent::XisPresetRecallParameter (const XDSPParameterID& parameter)
{
    // The preset module is named after the unit's family once a compile spread the binding.
    const auto definition = parameter.XgetModuleDefinitionName();
    return parameter.XgetDeviceProjectPermID() == 0 && parameter.XgetModulePermID() == 1 && parameter.XgetDSPModType() == 7
        && parameter.XgetDSPChannelID() == XReference::C_wholeModule && parameter.XgetDSPParamID() == 0
        && (definition == "CPU____0" || definition == "VRNCPU_0");
}

std::unique_ptr<XDSPQueltoParameterID> XControlBaseComponent::XnewPresetRecallParameter()
{
    auto parameter = std::make_unique<XDSPQueltoParameterID>();
    parameter->XsetDeviceProjectPermID (0);
    parameter->XsetModulePermID (1);
    parameter->XsetModuleDefinitionName (juce::String ("CPU____0"));
    parameter->XsetDSPModType (7);
    parameter->XsetDSPChannelID ((juce::uint8) XReference::C_wholeModule);
    parameter->XsetDSPAuxID (0);
    parameter->XsetDSPParamID (0);
    return parameter;
}

void XControlBaseComponent::xsetRecalledPreset (juce::uint16 preset)
{
    actionValue = preset;
}

int XControlBaseComponent::XgetRecalledPreset() const
{
    if (actionValue < 0 || actionValue > 0xFFFF)
        return -1;

    for (auto* parameter : parameters)
        if (parameter != nullptr && XisPresetRecallParameter (*parameter))
            return actionValue;

    return -1;
}

bool XControlBaseComponent::XisPresetGone() const
{
    auto* project = xgetProject();
    const auto preset = XgetRecalledPreset();
    return project != nullptr && preset >= 0
        && project->XgetReferences().XcheckReference (XReference::XofPreset ((juce::uint16) preset), *this) == XProjectReferences::State::dangles;
}
