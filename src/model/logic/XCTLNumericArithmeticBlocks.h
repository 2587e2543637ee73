#pragma once

#include "model/logic/XCTLModuleComponent.h"

/** Add, subtract, multiply and divide: a result is written only when every input point holds
    a value and one of them was reported changed; an input is reported when its value changed. */
class XCTLArithmeticComponent : public XCTLCompilableComponent
{
public:
    ~XCTLArithmeticComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;

    /** Input 0's own target when the block has a first input apart from its channels. */
    juce::String firstTarget;
    juce::OwnedArray<juce::String> channelTargets;
    juce::String resultTarget, remainderTarget;
    double lastFirst = 0.0;
    std::vector<double> lastChannels;
    double lastResult = 0.0;
    double lastRemainder = 0.0;

protected:
    enum class XOperation { add, subtract, multiply, divide };
    explicit XCTLArithmeticComponent (XOperation op) : operation (op) {}

private:
    bool xhasFirstInput() const noexcept { return operation == XOperation::subtract || operation == XOperation::divide; }

    const XOperation operation;
};

class XCTLNADD___CComponent : public XCTLArithmeticComponent { public: XCTLNADD___CComponent() : XCTLArithmeticComponent (XOperation::add) {} };
class XCTLNSUB___CComponent : public XCTLArithmeticComponent { public: XCTLNSUB___CComponent() : XCTLArithmeticComponent (XOperation::subtract) {} };
class XCTLNMULT__CComponent : public XCTLArithmeticComponent { public: XCTLNMULT__CComponent() : XCTLArithmeticComponent (XOperation::multiply) {} };
class XCTLNDIV___CComponent : public XCTLArithmeticComponent { public: XCTLNDIV___CComponent() : XCTLArithmeticComponent (XOperation::divide) {} };

/** A counter that Reset, Inc and Dec act on when they return to 0: back to the Init Value, a
    step up to the Upper Limit, a step down to the Lower Limit. */
class XCTLNINC___CComponent : public XCTLCompilableComponent
{
public:
    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    juce::String inputTargets[3];
    juce::String resultTarget;
    bool lastInputStates[3] {};
    double counter = 0.0, step = 1.0, lowerLimit = 0.0, upperLimit = 1.0, initValue = 0.0;
};
