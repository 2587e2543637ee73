#include "definitions/RUZBoardDefinition.h"

#include "definitions/XDefinitionText.h"

juce::uint32 RUZBoardDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XConnectivityObjectDefinition::XloadXML (element);

    if (result == 0)
        return 0;

    using T = XDefinitionText;
    IOFIX = T::XreadFlag (element, "IOFIX");
    MASTER = T::XreadFlag (element, "MASTER");
    CARD_MODULE_ID = T::XreadInt (element, "CARD_MODULE_ID", 9999999);
    NUM_OF_POINTS = T::XreadInt (element, "NUM_OF_POINTS");
    MIN_NUM_OF_POINTS = T::XreadInt (element, "MIN_NUM_OF_POINTS", NUM_OF_POINTS);
    SUPPORT_RATE = T::XreadInt (element, "SUPPORT_RATE", C_everyRate);

    AFFELIATES.clear();

    for (auto& token : T::XsplitTokens (T::XreadText (element, "AFFELIATES")))
        AFFELIATES.add (T::XatoiOf (token));

    SKU = T::XreadText (element, "SKU");

    pointCountValues.clear();
    pointCountTexts.clear();

    if (MIN_NUM_OF_POINTS > 0 && NUM_OF_POINTS > MIN_NUM_OF_POINTS)
    {
        for (int n = MIN_NUM_OF_POINTS; n <= NUM_OF_POINTS; ++n)
        {
            pointCountValues.add (n);
            pointCountTexts.add (juce::String (n));
        }
    }

    return result;
}
