#pragma once

#include "model/logic/XCTLModuleComponent.h"

/** The blocks that stand for controls on a control panel. The control's state arrives as a
    parameter value from outside; the block turns it into its output and reports the states it
    sets, so that the control can follow the logic. */
class XCTLUIBTN__CComponent : public XCTLCompilableComponent
{
public:
    void XinitializeProcessControl() override;
    bool XneedToProcessModule (bool*) override { return true; }
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    juce::String inTarget, outTarget, currentTarget;
    bool inState = false, outState = false;
    int buttonType = 0;
    bool currentState = false;
    bool uiOnly = false;
};

class XCTLUIMBTN_CComponent : public XCTLCompilableComponent
{
public:
    void XinitializeProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    juce::String outTarget, currentTarget;
    bool outState = false, currentState = false;
};

/** Slider and radio button: a position 0 to 1000 that maps linearly from Range High Value (at
    0) to Range Low Value (at 1000). */
class XCTLPositionControlComponent : public XCTLCompilableComponent
{
public:
    void XinitializeProcessControl() override;
    bool XneedToProcessModule (bool*) override { return true; }
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    /** The value of a position, and the position of a value. */
    double XvalueOfPosition (int position) const noexcept;
    int XpositionOfValue (double value) const noexcept;

    juce::String inTarget, outTarget, currentTarget;
    double inValue = 0.0, outValue = 0.0, rangeHigh = 0.0, rangeLow = 0.0;
    int currentValue = 0;
    bool uiOnly = false;
};

class XCTLUISLID_CComponent : public XCTLPositionControlComponent {};
class XCTLUIRBTN_CComponent : public XCTLPositionControlComponent {};
