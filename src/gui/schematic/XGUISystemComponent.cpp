/*
 * Gives a system component its module box: the layout limits, the colours, the icon named by its
 * definition and a width that fits the port names. The popup menu receives the canvas items when
 * editing is allowed, and a chosen id is tried as a canvas item before it goes to XGUIComponent.
 */
#include "gui/schematic/XGUISystemComponent.h"

#include "definitions/XSimpleDefinitions.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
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

    // Set after the base initialisation, so its colours don't replace these.
    borderColour = juce::Colours::black;
    baseColour = XGUIConstant::C_systemModuleDefualtBaseColour;
}

int XGUISystemComponent::xwidthForNames() const
{
    // A name needs its text's width beside its port on its half of the box (see XioNameArea).
    const juce::Font font (XLookAndFeel::C_fontSizeSmall);
    const int pw = xfirstPointSize().x;
    int half = 0;

    for (auto* point : inputPoints)
        half = juce::jmax (half, firstPointOffsetX + pw + 3 + (int) std::ceil (font.getStringWidthFloat (XioPointName (point))));

    for (auto* point : outputPoints)
        half = juce::jmax (half, pw + 4 + (int) std::ceil (font.getStringWidthFloat (XioPointName (point))));

    // Both halves take the wider need: 60 on the input side and 45 on the output side give 2 * 60
    // + 2 = 122.
    return 2 * half + 2;
}

bool XGUISystemComponent::XpreparePopup (juce::PopupMenu* menu)
{
    // Outside editing the menu is left as it came, yet the answer is still true.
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
