#pragma once

#include "model/panels/XControlPanelContainer.h"

class XCompilableComponent;

/** The parameter window of one DSP module, control-logic module or simple DSP device, element
    EXPANABLE_PANEL. Loaded from a template that draws one channel, then expanded for the module
    at hand: every element marked per input, output, band or card is repeated on a grid, its
    binding re-addressed to its channel (or aux bus) and its label numbered or named after the
    module's point labels. A new expansion first removes the copies of the previous one. */
class XExpandableControlPanelContainer : public XControlPanelContainer
{
public:
    XExpandableControlPanelContainer();

    /** The embedded template of that name, else the AW super-module file of that name. */
    bool XloadContainerXMLFromResource (const char* resourceName) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    juce::String XgetElementName() const override { return "EXPANABLE_PANEL"; }

    /** Label arrays (and their entries) may be missing; what the expansion keeps it copies. */
    using XLabelArray = juce::Array<const juce::String*>;

    /** Expands the loaded template for the module's counts and labels; nothing but the module
        list changes when the counts and labels are those of the last expansion. */
    void XexpandMultiChannelControlElements (int inputCount, int outputCount, int bandCount, int channelOffset,
                                             const XLabelArray* inputLabels, const XLabelArray* outputLabels,
                                             int connectedInputs, int connectedOutputs, juce::Array<XCompilableComponent*>& modules);

    int lastInputCount = -1;
    int lastOutputCount = -1;
    int lastBandCount = -1;
    juce::StringArray lastInputLabels;
    juce::StringArray lastOutputLabels;
    juce::Array<XCompilableComponent*> moduleList;

    /** What one expansion call gives every element. */
    struct XExpansion;

private:
    /** Expands one template element; the counts and labels of the call in the expansion. */
    void xexpandElement (XBaseObject* element, const XExpansion& expansion);
};
