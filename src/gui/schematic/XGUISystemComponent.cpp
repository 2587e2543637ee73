#include "gui/schematic/XGUISystemComponent.h"

#include "definitions/XSimpleDefinitions.h"
#include "gui/schematic/XGUIConstant.h"
#include "model/project/XSystemComponent.h"

XGUISystemComponent::XGUISystemComponent (XComponent* m)
    : XGUIModuleConnectivityComponent (m)
{
    xsetModuleBoxLayout (80, 60);
    maximumHeight = 500;
}

void XGUISystemComponent::XobjectInitialize()
{
    XGUIConnectivityComponent::XobjectInitialize();
    ioPointNameColour = juce::Colours::white;

    if (auto* system = dynamic_cast<XSystemComponent*> (model); iconFlag && system != nullptr)
    {
        auto* definition = dynamic_cast<XSystemComponentDefinition*> (system->definition);
        xloadIcon (definition != nullptr ? definition->image : juce::String());
    }

    borderColour = juce::Colours::black;
    baseColour = XGUIConstant::C_systemModuleDefualtBaseColour;
}

bool XGUISystemComponent::XpreparePopup (juce::PopupMenu* menu)
{
    if (menu == nullptr || operatingMode == QUELTO_GUI_CONTROL_MODE || ! editFlag)
        return true;

    menu->addSeparator();
    xaddCanvasItems (*menu);
    return true;
}

void XGUISystemComponent::XperformPopupAction (int itemID)
{
    if (! xperformCanvasItem (itemID))
        XGUIComponent::XperformPopupAction (itemID);
}
