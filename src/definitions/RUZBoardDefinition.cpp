#include "definitions/RUZBoardDefinition.h"

#include "services/XUtility.h"
#include "services/XXMLUtility.h"

juce::uint32 RUZBoardDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XConnectivityObjectDefinition::XloadXML (element);

    if (result == 0)
        return 0;

    IOFIX = XXMLUtility::XreadFlag (element, "IOFIX");
    MASTER = XXMLUtility::XreadFlag (element, "MASTER");
    CARD_MODULE_ID = XXMLUtility::XreadInt (element, "CARD_MODULE_ID", 9999999);
    NUM_OF_POINTS = XXMLUtility::XreadInt (element, "NUM_OF_POINTS");
    MIN_NUM_OF_POINTS = XXMLUtility::XreadInt (element, "MIN_NUM_OF_POINTS", NUM_OF_POINTS);
    SUPPORT_RATE = XXMLUtility::XreadInt (element, "SUPPORT_RATE", C_everyRate);

    AFFELIATES.clear();

    for (auto& token : XUtility::XsplitTokens (XXMLUtility::XreadText (element, "AFFELIATES")))
        AFFELIATES.add (XUtility::XatoiText (token));

    SKU = XXMLUtility::XreadText (element, "SKU");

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
