/*
 * Adds the few fields that panels and controls have beyond their base class, which loads first and
 * whose result is passed on unchanged.
 */
#include "definitions/XSimpleDefinitions.h"

#include "services/XXMLUtility.h"

juce::uint32 XMiniPanelDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XConnectivityObjectDefinition::XloadXML (element);

    // On a result of 0 the element is not read and the fields keep their values.
    if (result != 0)
    {
        width = XXMLUtility::XreadInt (element, "WIDTH");
        height = XXMLUtility::XreadInt (element, "HEIGHT");
    }

    return result;
}

juce::uint32 XControlDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XDragableDefinition::XloadXML (element);

    if (result != 0)
    {
        templateName = XXMLUtility::XreadText (element, "TEMPLATE");
        varnelOnly = XXMLUtility::XreadFlag (element, "VARNEL_ONLY");
    }

    return result;
}
