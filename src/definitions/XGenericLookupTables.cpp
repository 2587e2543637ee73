/*
 * Loads, indexes and writes back the two kinds of lookup table a protocol uses. Loading reads each
 * ENTRY once and fills several maps from it, so that later lookups can start from either side.
 * Hash maps do not keep the order of insertion, so each table also holds a list of its keys in
 * reading order, and writing follows that list. Where entries compete for a key, the first one
 * keeps it.
 */
#include "definitions/XGenericLookupTables.h"

#include "services/XLogger.h"
#include "services/XNumberScales.h"
#include "services/XXMLUtility.h"

void XGenericValueTable::XloadXML (const juce::XmlElement* element)
{
    if (element == nullptr)
        return;

    TABLE_ID = XXMLUtility::XreadInt (element, "TABLE_ID", -1);
    // Capped at 4 because numberToUI has five maps, for 0 to 4 decimals. A negative number is kept
    // but counts as 0 in the loop below.
    NUM_DECIMAL = juce::jmin (XXMLUtility::XreadInt (element, "NUM_DECIMAL"), 4);

    for (auto* entry : element->getChildIterator())
    {
        if (! XXMLUtility::XtagIs (entry, "ENTRY"))
            continue;

        const auto dsp = XXMLUtility::XreadInt (entry, "DSP");
        const auto ui = XXMLUtility::XreadInt (entry, "UI");
        auto text = XXMLUtility::XreadText (entry, "DS");

        // An entry without display text shows its control value as a number.
        if (text.isEmpty())
            text = juce::String (ui);

        if (dspToUI.contains (dsp))
        {
            XLogger::Xlog (XLOG_ERROR, "XGenericValueTable::XloadXML: Duplicate table entry:" + juce::String (dsp));
        }
        else
        {
            // The three are filled together: XupdateXML looks up both maps for each value in
            // dspOrder.
            dspToUI.set (dsp, ui);
            dspToText.set (dsp, text);
            dspOrder.add (dsp);
        }

        // Several device values may share a control value; if 5 and then 6 both have UI 1, the way
        // back from 1 leads to 5.
        if (! uiToDSP.contains (ui))
            uiToDSP.set (ui, dsp);

        // Keyed by the number as the text writes it: in binary "0.29" x 100 would be 28.999...
        for (int k = 0; k <= juce::jmax (0, NUM_DECIMAL); ++k)
        {
            // With two decimals "1.25" is entered as 1 in map 0, as 12 in map 1 and as 125 in map
            // 2.
            const auto key = XNumberScales::XheldInt (XNumberScales::XtruncatedOfText (text, k));

            if (! numberToUI[k].contains (key))
                numberToUI[k].set (key, ui);
        }
    }
}

bool XGenericValueTable::XupdateXML (juce::OutputStream* stream) const
{
    if (! XXMLUtility::XappendText (stream, "\n<VALUE_TABLE TABLE_ID=\"" + juce::String (TABLE_ID) + "\" NUM_DECIMAL=\"" + juce::String (NUM_DECIMAL) + "\">"))
        return false;

    for (auto dsp : dspOrder)
        if (! XXMLUtility::XappendText (stream, "\n<ENTRY DSP=\"" + juce::String (dsp) + "\" UI=\"" + juce::String (dspToUI[dsp]) + "\" DS=\""
                                     + XXMLUtility::XconvertTextForXML (dspToText[dsp]) + "\"></ENTRY>"))
            return false;

    return XXMLUtility::XappendText (stream, "\n</VALUE_TABLE>");
}

//==============================================================================
juce::uint32 XGenericStringToValueTable::XtextHash (const juce::String& text)
{
    juce::uint32 hash = 0;

    // "AB" gives 65 x 31 + 66 = 2081; longer texts wrap at 32 bits.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        hash = hash * 31u + (juce::uint32) *p;

    return hash;
}

void XGenericStringToValueTable::XloadXML (const juce::XmlElement* element)
{
    if (element == nullptr)
        return;

    TABLE_ID = XXMLUtility::XreadInt (element, "TABLE_ID", -1);

    for (auto* entry : element->getChildIterator())
    {
        if (! XXMLUtility::XtagIs (entry, "ENTRY"))
            continue;

        const auto text = XXMLUtility::XreadText (entry, "DSP_STR");
        const auto value = XXMLUtility::XreadInt (entry, "DSP_INT");

        if (text.isEmpty())
            continue;

        const auto hash = XtextHash (text);

        // An entry is dropped whole if either side is taken, which keeps the two maps in step.
        // Texts are compared by hash, so "Aa" and "BB", which both give 2112, count as duplicates.
        if (textHashToValue.contains (hash) || valueToText.contains (value))
        {
            XLogger::Xlog (XLOG_ERROR, "XGenericStringToValueTable::XloadXML: Duplicate table entry:" + XLogger::XoutsideText (text) + " : " + juce::String (value));
            continue;
        }

        textHashToValue.set (hash, value);
        valueToText.set (value, text);
        valueOrder.add (value);
    }
}

bool XGenericStringToValueTable::XupdateXML (juce::OutputStream* stream) const
{
    if (! XXMLUtility::XappendText (stream, "\n<STRING_TO_INT_TABLE TABLE_ID=\"" + juce::String (TABLE_ID) + "\">"))
        return false;

    for (auto value : valueOrder)
        if (! XXMLUtility::XappendText (stream, "\n<ENTRY DSP_STR=\"" + XXMLUtility::XconvertTextForXML (valueToText[value]) + "\" DSP_INT=\""
                                     + juce::String (value) + "\"></ENTRY>"))
            return false;

    return XXMLUtility::XappendText (stream, "\n</STRING_TO_INT_TABLE>");
}
