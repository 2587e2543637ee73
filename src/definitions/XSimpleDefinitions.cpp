#include "definitions/XSimpleDefinitions.h"

#include "definitions/XDefinitionText.h"

juce::uint32 XMiniPanelDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XConnectivityObjectDefinition::XloadXML (element);

    if (result != 0)
    {
        width = XDefinitionText::XreadInt (element, "WIDTH");
        height = XDefinitionText::XreadInt (element, "HEIGHT");
    }

    return result;
}

juce::uint32 XControlDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XDragableDefinition::XloadXML (element);

    if (result != 0)
    {
        templateName = XDefinitionText::XreadText (element, "TEMPLATE");
        varnelOnly = XDefinitionText::XreadFlag (element, "VARNEL_ONLY");
    }

    return result;
}
