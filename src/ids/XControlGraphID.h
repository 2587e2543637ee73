#pragma once

#include <juce_core/juce_core.h>

/** The kind of curve of a graph binding. */
enum QueltoControlGraphType : juce::uint32
{
    QUELTO_GRAPH_PEQ = 0,
    QUELTO_GRAPH_HIGH_SHELF = 1,
    QUELTO_GRAPH_LOW_SHELF = 2,
    QUELTO_GRAPH_ALL_PASS_1 = 3,
    QUELTO_GRAPH_ALL_PASS_2 = 4,
    QUELTO_GRAPH_HIGH_PASS = 5,
    QUELTO_GRAPH_LOW_PASS = 6,
    QUELTO_GRAPH_GEQ = 7,
    QUELTO_GRAPH_FIR = 8,
    QUELTO_GRAPH_CUSTOM_FIR = 9,
    QUELTO_GRAPH_TYPE_COUNT = 10
};

/** Ties one response curve of an EQ or filter graph control to one DSP module: the module
    (permanent ID and definition name), the kind of curve, the module's parameter number for
    each quantity of the curve (gain, frequency, bandwidth, slope, phase angle, bypass, filter
    type and the fixed parameters of the FIR filters; -1 = not bound) and the number of bands.
    Kept as a GRAPH_CONTROL child of the control's COMPONENT element. */
class XControlGraphID
{
public:
    enum XSlot
    {
        C_gainSlot = 0, C_frequencySlot, C_bandwidthSlot, C_slopeSlot, C_angleSlot, C_bypassSlot, C_filterTypeSlot,
        C_firHighPassEnableSlot, C_firLowPassEnableSlot, C_firHighPassFrequencySlot, C_firLowPassFrequencySlot, C_customFIRSlot,
        C_slotCount
    };

    XControlGraphID();

    /** Fills the binding from the element's attributes. A GRAPH_TYPE of 0 to 9 reads the slots
        that type uses; any other value (the combined loudspeaker form, GRAPH_TYPE 100) reads the
        parametric, high-pass or low-pass attributes for the type the caller preset. Never fails. */
    void XloadControlGraphParamXML (const juce::XmlElement* element);

    /** Writes the whole GRAPH_CONTROL element; false at the first failed write. */
    bool XupdateControlGraphParamXML (juce::OutputStream* stream) const;

    /** Writes the attributes: GRAPH_TYPE, GRAPH_MODULE_ID, GRAPH_MODULE_DEF_NAME (escaped), the
        bound slots 0 to 6 and GRAPH_NUM_BAND. */
    bool XupdateControlGraphParamXMLAttribute (juce::OutputStream* stream) const;

    juce::uint32 graphType = QUELTO_GRAPH_PEQ;
    juce::uint16 moduleID = 0;
    juce::String moduleDefinitionName;
    juce::int16 paramID[C_slotCount];
    juce::uint8 numOfBand = 0;

    /** Per graph type, the slots it uses. */
    static const bool C_graphTypeValueParam[QUELTO_GRAPH_TYPE_COUNT][C_slotCount];
    static const juce::uint8 C_minNumOfBand[QUELTO_GRAPH_TYPE_COUNT];
    static const juce::uint8 C_maxNumOfBand[QUELTO_GRAPH_TYPE_COUNT];
    /** The band centre frequencies of the graphic equalizer, one-third octaves from 20 Hz. */
    static const double C_GEQFreqValue[31];
    /** The attribute names of slots 0 to 6. */
    static const char* const C_slotAttribute[C_firHighPassEnableSlot];
};
