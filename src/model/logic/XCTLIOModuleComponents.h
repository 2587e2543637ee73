#pragma once

#include "model/logic/XCTLModuleComponent.h"

/** The I/O bridge blocks: a value on the "Control" input goes to the bridged parameter through
    its proxy, and what the device reports comes out on "Read". Logic values map to the raw
    maximum and minimum, numbers linearly between the control range and the raw range, byte
    strings unchanged. Without a bound proxy an evaluation only clears update-pending. */
class XCTLLogicIOModuleComponent : public XCTLIOModuleComponent
{
public:
    bool XcheckDSPRange (XControlBaseComponent* control) const override;
    bool XupdateDSPRange (XControlBaseComponent* control) override;
    void XinitializeProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;

    juce::String stateTarget;
    bool lastState = false;
};

class XCTLNumericIOModuleComponent : public XCTLIOModuleComponent
{
public:
    bool XupdateDSPRange (XControlBaseComponent* control) override;
    void XinitializeProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;

    /** The raw device value of a control value (on the decimal it reads as, cut toward zero;
        a raw value's own control value gives that raw value), and back; a range of zero width
        gives the minimum of the other range. */
    int XcontrolToRaw (double value) const;
    double XrawToControl (int raw) const;

    juce::String stateTarget;
    double lastState = 0.0;
};

class XCTLBinaryIOModuleComponent : public XCTLIOModuleComponent
{
public:
    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;

    juce::String stateTarget;
    juce::MemoryBlock lastState;
};
