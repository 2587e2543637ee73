#pragma once

#include "model/dsp/XDSPCompilableComponent.h"

/** A processing block designed with Audio Weaver, placed in the schematic of a Brimcastel DSP:
    its definition is an AW super-module, a list of AW sub-modules with named controls. It keeps
    a channel count and writes one parameter target per control element into the Brimcastel
    netlist instead of ordinary parameter entries. */
class XAWDSPModuleComponent : public XDSPCompilableComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    /** One target per element of every control of every sub-module (on Brimcastel netlists
        only); the counters stay. Missing definitions skip their part; never fails. */
    bool XwriteNetlistParam (juce::uint32& parameterCount, juce::uint32& meterCount, XDSPQueltoNetlist* netlist) override;

    /** 2 for a new module, 1 when loaded without NUM_CH. */
    juce::int32 numChannels = 2;

    static const juce::String C_numChannelTag;
};
