#pragma once

#include "model/dsp/XDSPCompilableComponent.h"

/** A module that stands for the device's own physical inputs or outputs of one kind in its DSP
    schematic: signals enter at an input module (a signal source) and leave at an output
    module. It knows how many of its points reach physical channels of the device, marks them
    in DXF drawings, keeps the labels of its channels in step with the device and can be neither
    deleted nor copied. */
class XDSPIOModuleComponent : public XDSPCompilableComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;

    /** On Pelorand schematics the channel counts follow the device and are not offered. */
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;
    bool XallowDelete() override { return false; }
    bool XallowCopy() override   { return false; }

    /** The Dante output channels (input points of a network output module) may be neither empty
        nor carry the label of another of its channels. */
    bool XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent* point, XComponent* origin, juce::String& label,
                                                      juce::String& message) override;

    /** Hands a changed label to the device, which gives it to its own point of that channel;
        not on card-based devices, whose cards carry the device-side labels. */
    bool XtriggerConnectivityComponentPostLabelChangeProcessing (bool propagate, XComponent* point, XComponent* origin,
                                                                 juce::String& label) override;

    int XgetPhysicalInputConnection() override  { return physicalInputCount; }
    int XgetPhysicalOutputConnection() override { return physicalOutputCount; }

    const QueltoIOType ioType;
    juce::int32 physicalInputCount = 0;
    juce::int32 physicalOutputCount = 0;

protected:
    explicit XDSPIOModuleComponent (QueltoIOType type) : ioType (type) {}
};

class XDSPAudioIOModuleComponent : public XDSPIOModuleComponent   { public: XDSPAudioIOModuleComponent()   : XDSPIOModuleComponent (4) {} };
class XDSPNetworkIOModuleComponent : public XDSPIOModuleComponent { public: XDSPNetworkIOModuleComponent() : XDSPIOModuleComponent (2) {} };
class XDSPLogicIOModuleComponent : public XDSPIOModuleComponent   { public: XDSPLogicIOModuleComponent()   : XDSPIOModuleComponent (5) {} };
class XDSPControlIOModuleComponent : public XDSPIOModuleComponent { public: XDSPControlIOModuleComponent() : XDSPIOModuleComponent (8) {} };
