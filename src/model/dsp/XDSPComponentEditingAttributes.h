#pragma once

#include "model/core/XEditingAttributes.h"

/** The editing attributes of a DSP module: beside the editor window, how the module's
    frequency-response graph is shown (vertical range, magnitude and phase curves). */
class XDSPComponentEditingAttributes : public XComponentEditingAttributes
{
public:
    XDSPComponentEditingAttributes() = default;
    ~XDSPComponentEditingAttributes() override = default;

    static constexpr QueltoObjectID C_objectID = 231002;

    /** Every graph attribute is read; a missing one takes its default. */
    bool XloadXMLAttribute (juce::XmlElement* element) override;

    /** Writes the graph attributes that differ from their defaults. */
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    double graphMax = 40.0;
    double graphMin = -40.0;
    juce::int32 graphShowMag = 0;
    juce::int32 graphShowPhase = 0;

    static const juce::String C_graphMaxTag;
    static const juce::String C_graphMinTag;
    static const juce::String C_graphShowMagTag;
    static const juce::String C_graphShowPhaseTag;
};
