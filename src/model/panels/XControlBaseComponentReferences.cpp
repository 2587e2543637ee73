#include "model/panels/XControlBaseComponent.h"

#include "ids/XDSPParameterID.h"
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
    return controlDescription.isNotEmpty() ? controlDescription : "X_" + juce::String ((int) componentID);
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
    return project == nullptr
        || project->XgetReferences().XcheckReference (XReference::XofParameter (parameter), *this) != XProjectReferences::State::dangles;
}
