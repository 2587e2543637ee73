/*
 * Keeps a card's point counts for twelve kinds of I/O in three directions, taken from the card's
 * definition, an XML element, another card or one of the setters. Loading and the setters keep two
 * running totals beside the arrays, where input/output points count on the input side and share
 * its limit with plain inputs. Loading trims a count that is too large and carries on, while a
 * setter refuses it. Saving writes the counts per kind but no totals, which loading adds up again.
 */
#include "model/core/XDeviceIOCard.h"

#include "definitions/QueltoObjectDefinition.h"
#include "services/XLogger.h"
#include "services/XXMLUtility.h"

// Indexed by kind, so the order is part of the data: kind 3 looks up point type 3, but kind 4
// looks up 8.
const int XDeviceIOCard::C_IOTypeMapping[C_kindCount] = { 4, 2, 5, 3, 8, 7, 9, 10, 11, 12, 13, 20 };
const juce::String XDeviceIOCard::C_emptyLabel;

int XDeviceIOCard::XgetDefinitionCount (const RUZBoardDefinition* definition, int kind, int behaviour)
{
    if (definition == nullptr || ! juce::isPositiveAndBelow (kind, C_kindCount))
        return 0;

    return definition->XgetDimensionCount (XConnectivityObjectDefinition::XdimensionKey (3, C_IOTypeMapping[kind], behaviour));
}

void XDeviceIOCard::XobjectInitialize()
{
    totalInputPoints = totalOutputPoints = 0;

    for (int i = 0; i < C_kindCount; ++i)
    {
        inputPoints[i] = XgetDefinitionCount (cardDefinition, i, 0);
        outputPoints[i] = XgetDefinitionCount (cardDefinition, i, 1);
        inputOutputPoints[i] = XgetDefinitionCount (cardDefinition, i, 2);
    }

    XBaseObject::XobjectInitialize();
}

void XDeviceIOCard::XobjectClone (XBaseObject* target, bool deep)
{
    XBaseObject::XobjectClone (target, deep);

    auto* card = dynamic_cast<XDeviceIOCard*> (target);

    if (card == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDeviceIOCard::XobjectClone: Invalid object type!");
        return;
    }

    // The definition is shared by pointer, not copied, so it has to outlive both cards.
    card->cardDefinition = cardDefinition;
    card->totalInputPoints = totalInputPoints;
    card->totalOutputPoints = totalOutputPoints;

    for (int i = 0; i < C_kindCount; ++i)
    {
        card->inputPoints[i] = inputPoints[i];
        card->inputOutputPoints[i] = inputOutputPoints[i];
        card->outputPoints[i] = outputPoints[i];
    }
}

bool XDeviceIOCard::XloadXML (juce::XmlElement* element)
{
    return XloadXMLAttribute (element);
}

bool XDeviceIOCard::XloadXMLAttribute (juce::XmlElement* element)
{
    totalInputPoints = totalOutputPoints = 0;
    bool cut = false;

    // A count is taken as far as its kind and what its side holds so far allow.
    const auto take = [element, &cut] (const juce::String& attribute, juce::int32& total)
    {
        const auto count = XXMLUtility::XreadInt (element, attribute);
        // The upper bound is the smaller of the kind's limit and the room left on the side. With
        // room for 10, a count of 30 is kept as 10 and marks the load as cut; a negative count
        // becomes 0. As the total cannot pass the side's limit, the bound stays at 0 or above.
        const auto kept = juce::jlimit (0, juce::jmin (C_mostPointsOfAKind, C_mostPointsOfASide - total), count);
        cut = cut || kept != count;
        total += kept;
        return kept;
    };

    for (int i = 0; i < C_kindCount; ++i)
    {
        const auto kind = juce::String (i);
        inputPoints[i] = take ("TYPE_" + kind + "_IN", totalInputPoints);
        // In-out points draw on the input total, so they get only the room that the plain inputs
        // before them left.
        inputOutputPoints[i] = take ("_INOUT" + kind + "_INOUT", totalInputPoints);
        outputPoints[i] = take ("TYPE_" + kind + "_OUT", totalOutputPoints);
    }

    if (cut)
        XLogger::Xlog (XLOG_ERROR, "XDeviceIOCard::XloadXMLAttribute: point counts below 0 or beyond " + juce::String (C_mostPointsOfAKind)
                                       + " a kind and " + juce::String (C_mostPointsOfASide) + " a side cut to them");

    return true;
}

bool XDeviceIOCard::XupdateXML (juce::FileOutputStream* stream, bool, bool touchPanelForm, bool panelFileForm)
{
    return XXMLUtility::XappendText (stream, "\n<DEVICE_IO_CARD")
        && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</DEVICE_IO_CARD>");
}

bool XDeviceIOCard::XupdateXMLAttribute (juce::FileOutputStream* stream, bool, bool)
{
    if (! XBaseObject::XupdateXMLAttribute (stream, false, false))
        return false;

    for (int i = 0; i < C_kindCount; ++i)
    {
        const auto kind = juce::String (i);

        // A zero count is left out of the file. The names must match those XloadXMLAttribute
        // reads: inputs of kind 3 go out under TYPE_3_IN.
        if (inputPoints[i] > 0 && ! XXMLUtility::XappendTagValue (stream, " TYPE_" + kind + "_IN=\"", inputPoints[i]))
            return false;

        if (inputOutputPoints[i] > 0 && ! XXMLUtility::XappendTagValue (stream, " _INOUT" + kind + "_INOUT=\"", inputOutputPoints[i]))
            return false;

        if (outputPoints[i] > 0 && ! XXMLUtility::XappendTagValue (stream, " TYPE_" + kind + "_OUT=\"", outputPoints[i]))
            return false;
    }

    return true;
}

bool XDeviceIOCard::XisConfigurable() const
{
    return cardDefinition != nullptr && ! cardDefinition->IOFIX;
}

// Does the work for the three public setters, which pass the array and the total it counts
// towards. The checks come before any change, so a refusal leaves both as they were.
bool XDeviceIOCard::xsetCount (const char* operation, const char* exceedText, int* counts, int& total, int kind, int count)
{
    if (! XisConfigurable())
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XDeviceIOCard::") + operation + ": Card NON-Configurable");
        return false;
    }

    if (! juce::isPositiveAndBelow (kind, C_kindCount))
        return false;

    // The kind's old count comes out first, so setting replaces instead of adding: with a total of
    // 250, of which this kind has 10, a count of 16 gives 256 and passes, while 17 gives 257 and
    // is refused.
    const int newTotal = total - counts[kind] + count;

    if (newTotal >= 257)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XDeviceIOCard::") + operation + ": " + exceedText);
        return false;
    }

    total = newTotal;
    counts[kind] = count;
    return true;
}

bool XDeviceIOCard::XsetCustomInputPointsForType (QueltoIOCardAvailableType kind, int count)
{
    return xsetCount ("XsetCustomInputPointsForType", "Exceed max number of Input points", inputPoints, totalInputPoints, kind, count);
}

bool XDeviceIOCard::XsetCustomOutputPointsForType (QueltoIOCardAvailableType kind, int count)
{
    return xsetCount ("XsetCustomOutputPointsForType", "Exceed max number of Output points", outputPoints, totalOutputPoints, kind, count);
}

bool XDeviceIOCard::XsetCustomInputOutputPointsForType (QueltoIOCardAvailableType kind, int count)
{
    return xsetCount ("XsetCustomInputOutputPointsForType", "Exceed max number of Input points", inputOutputPoints, totalInputPoints, kind, count);
}
