/*
 * Loads and saves the link between a graph's curve and the parameters of a DSP module. A table of
 * curve kinds against slots decides which attributes are read, and a second table gives the
 * attribute name of each slot. An element with its own curve kind sets the kind itself; any other
 * value relies on the kind the caller set beforehand. Saving writes the bound slots that have an
 * attribute name, and loading restores the fixed FIR numbers from the kind alone.
 */
#include "ids/XControlGraphID.h"

#include "services/XUtility.h"
#include "services/XXMLUtility.h"

// Rows follow QueltoControlGraphType and columns follow XSlot, so a new kind or slot must go in at
// the same position in both. A row that is too short still compiles, its missing entries being
// false.
const bool XControlGraphID::C_graphTypeValueParam[QUELTO_GRAPH_TYPE_COUNT][C_slotCount] = {
    // gain freq  band   slope  angle  bypass type   fir-hp fir-lp fir-hf fir-lf custom
    { true,  true,  true,  false, false, true,  false, false, false, false, false, false }, // parametric equalizer
    { true,  true,  true,  false, false, true,  false, false, false, false, false, false }, // high shelf
    { true,  true,  true,  false, false, true,  false, false, false, false, false, false }, // low shelf
    { false, true,  false, false, true,  true,  false, false, false, false, false, false }, // first-order all-pass
    { false, true,  true,  false, false, true,  false, false, false, false, false, false }, // second-order all-pass
    { false, true,  false, true,  false, true,  true,  false, false, false, false, false }, // high-pass
    { false, true,  false, true,  false, true,  true,  false, false, false, false, false }, // low-pass
    { true,  false, false, false, false, true,  false, false, false, false, false, false }, // graphic equalizer
    { false, false, false, false, false, false, false, true,  true,  true,  true,  false }, // FIR filter
    { false, false, false, false, false, false, false, false, false, false, false, true  }, // custom FIR filter
};

// Indexed by graph type: the graphic equalizer, type 7, has 10 to 31 bands, and 31 is also the
// length of C_GEQFreqValue.
const juce::uint8 XControlGraphID::C_minNumOfBand[QUELTO_GRAPH_TYPE_COUNT] = { 1, 1, 1, 1, 1, 1, 1, 10, 1, 1 };
const juce::uint8 XControlGraphID::C_maxNumOfBand[QUELTO_GRAPH_TYPE_COUNT] = { 8, 1, 1, 1, 1, 1, 1, 31, 10, 10 };

// Ten entries make a factor of ten: index 0 is 20 Hz, index 10 is 200 Hz, index 20 is 2000 Hz and
// index 30 is 20000 Hz.
const double XControlGraphID::C_GEQFreqValue[31] = {
    20, 25, 31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630,
    800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000
};

// The order must match slots 0 to 6 of XSlot, since loading and saving both index this table by
// slot number.
const char* const XControlGraphID::C_slotAttribute[C_firHighPassEnableSlot] = {
    "GRAPH_GAIN_PARAM_ID", "GRAPH_FREQ_PARAM_ID", "GRAPH_BAND_PARAM_ID", "GRAPH_SLOPE_PARAM_ID",
    "GRAPH_ANGLE_PARAM_ID", "GRAPH_BYPASS_PARAM_ID", "GRAPH_TYPE_PARAM_ID"
};

namespace XControlGraphIDDetail
{
    /** A parameter attribute: -1 when absent, else its low 16 bits. */
    juce::int16 parameter (const juce::XmlElement* element, const char* name)
    {
        // Absence is tested separately because 0 is a valid parameter number. A stored 65535 also
        // ends up as -1, not bound.
        return element->hasAttribute (name) ? (juce::int16) XXMLUtility::XreadInt (element, name) : (juce::int16) -1;
    }
}

XControlGraphID::XControlGraphID()
{
    // The array has no initialiser in the header, and zeros would mean bound to parameter 0.
    std::fill (std::begin (paramID), std::end (paramID), (juce::int16) -1);
}

void XControlGraphID::XloadControlGraphParamXML (const juce::XmlElement* element)
{
    using namespace XControlGraphIDDetail;

    if (element == nullptr)
        return;

    // As an unsigned number, a negative type becomes very large, so the single test below sends it
    // to the combined form too.
    const auto type = (juce::uint32) XXMLUtility::XreadInt (element, "GRAPH_TYPE");
    moduleID = (juce::uint16) XXMLUtility::XreadInt (element, "GRAPH_MODULE_ID");
    moduleDefinitionName = XXMLUtility::XreadText (element, "GRAPH_MODULE_DEF_NAME");

    if (type < QUELTO_GRAPH_TYPE_COUNT)
    {
        graphType = type;

        // Slots the type does not use keep their old value, which is -1 in a new object.
        for (int slot = 0; slot < C_firHighPassEnableSlot; ++slot)
            if (C_graphTypeValueParam[type][slot])
                paramID[slot] = parameter (element, C_slotAttribute[slot]);

        if (type == QUELTO_GRAPH_FIR)
        {
            // These numbers are fixed and not read from the element. Slots 7 to 11 have no
            // attribute name, so saving leaves them out and the next load sets them again here.
            paramID[C_firHighPassEnableSlot] = 0;
            paramID[C_firLowPassEnableSlot] = 1;
            paramID[C_firHighPassFrequencySlot] = 3;
            paramID[C_firLowPassFrequencySlot] = 4;
        }
        else if (type == QUELTO_GRAPH_CUSTOM_FIR)
        {
            paramID[C_customFIRSlot] = 6;
        }

        // High-pass and low-pass have one band whatever GRAPH_NUM_BAND says.
        numOfBand = (type == QUELTO_GRAPH_HIGH_PASS || type == QUELTO_GRAPH_LOW_PASS) ? (juce::uint8) 1
                                                                                       : (juce::uint8) XXMLUtility::XreadInt (element, "GRAPH_NUM_BAND");
        return;
    }

    // The combined loudspeaker form: the caller preset the type of each of its bindings.
    if (graphType == QUELTO_GRAPH_PEQ)
    {
        paramID[C_gainSlot] = parameter (element, "GRAPH_GAIN_PARAM_ID");
        paramID[C_frequencySlot] = parameter (element, "GRAPH_FREQ_PARAM_ID");
        paramID[C_bandwidthSlot] = parameter (element, "GRAPH_BAND_PARAM_ID");
        paramID[C_bypassSlot] = parameter (element, "GRAPH_BYPASS_PARAM_ID");
        numOfBand = 8;
    }
    else if (graphType == QUELTO_GRAPH_HIGH_PASS || graphType == QUELTO_GRAPH_LOW_PASS)
    {
        // For a high-pass binding the frequency comes from GRAPH_HP_FREQ_PARAM_ID. The joined name
        // is a temporary that lives until the call using its raw pointer has returned.
        const juce::String side (graphType == QUELTO_GRAPH_HIGH_PASS ? "GRAPH_HP_" : "GRAPH_LP_");
        paramID[C_frequencySlot] = parameter (element, (side + "FREQ_PARAM_ID").toRawUTF8());
        paramID[C_slopeSlot] = parameter (element, (side + "SLOPE_PARAM_ID").toRawUTF8());
        paramID[C_bypassSlot] = parameter (element, (side + "BYPASS_PARAM_ID").toRawUTF8());
        paramID[C_filterTypeSlot] = parameter (element, (side + "TYPE_PARAM_ID").toRawUTF8());
        numOfBand = 1;
    }
}

bool XControlGraphID::XupdateControlGraphParamXML (juce::OutputStream* stream) const
{
    // The start tag stays open until the attributes are written; the last text closes it and adds
    // the end tag.
    return XXMLUtility::XappendText (stream, XXMLUtility::C_snewline + XXMLUtility::C_slt + "GRAPH_CONTROL")
        && XupdateControlGraphParamXMLAttribute (stream)
        && XXMLUtility::XappendText (stream, ">\n</GRAPH_CONTROL>");
}

bool XControlGraphID::XupdateControlGraphParamXMLAttribute (juce::OutputStream* stream) const
{
    if (! XXMLUtility::XappendAttribute (stream, "GRAPH_TYPE", juce::String ((int) graphType))
        || ! XXMLUtility::XappendAttribute (stream, "GRAPH_MODULE_ID", juce::String ((int) moduleID))
        || ! XXMLUtility::XappendEscapedAttribute (stream, "GRAPH_MODULE_DEF_NAME", moduleDefinitionName))
        return false;

    // Unbound slots are left out, and a missing attribute loads as -1, so they come back unbound.
    for (int slot = 0; slot < C_firHighPassEnableSlot; ++slot)
        if (paramID[slot] >= 0 && ! XXMLUtility::XappendAttribute (stream, C_slotAttribute[slot], juce::String ((int) paramID[slot])))
            return false;

    return XXMLUtility::XappendAttribute (stream, "GRAPH_NUM_BAND", juce::String ((int) numOfBand));
}
