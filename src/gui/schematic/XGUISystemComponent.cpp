#include "gui/schematic/XGUISystemComponent.h"

#include "definitions/XSimpleDefinitions.h"
#include "gui/schematic/XGUIConstant.h"
#include "model/project/XSystemComponent.h"
#include "services/XLabelText.h"

namespace XGUISystemComponentRows
{
    constexpr int copyLabel = 87, deleteLabel = 89, moveToTopLabel = 438, moveToBackLabel = 439;
}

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
        const auto image = XGUIConstant::XloadImageResource (definition != nullptr ? definition->image : juce::String());

        if (image.isValid())
        {
            icon = image;
            iconWidth = image.getWidth();
            iconHeight = image.getHeight();
        }
    }

    borderColour = juce::Colours::black;
    baseColour = XGUIConstant::C_systemModuleDefualtBaseColour;
}

bool XGUISystemComponent::XpreparePopup (juce::PopupMenu* menu)
{
    using namespace XGUISystemComponentRows;

    if (menu == nullptr || operatingMode == QUELTO_GUI_CONTROL_MODE || ! editFlag)
        return true;

    menu->addSeparator();
    menu->addItem (C_copyItem, XLabelText::XgetLabel (copyLabel));
    menu->addItem (C_deleteItem, XLabelText::XgetLabel (deleteLabel));
    menu->addSeparator();
    menu->addItem (C_moveToTopItem, XLabelText::XgetLabel (moveToTopLabel));
    menu->addItem (C_moveToBackItem, XLabelText::XgetLabel (moveToBackLabel));
    return true;
}

void XGUISystemComponent::XperformPopupAction (int itemID)
{
    switch (itemID)
    {
        case C_deleteItem:     xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentDeleteRequestHandler(); }); return;
        case C_copyItem:       xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentCopyRequestHandler(); }); return;
        case C_moveToTopItem:  xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentMoveToTopRequestHandler(); }); return;
        case C_moveToBackItem: xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentMoveToBackRequestHandler(); }); return;
        default:               XGUIComponent::XperformPopupAction (itemID); return;
    }
}
