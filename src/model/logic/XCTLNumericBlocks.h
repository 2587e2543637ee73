#pragma once

#include "model/logic/XCTLModuleComponent.h"
#include "model/logic/XCTLValueKinds.h"

#include <deque>

/** A fixed value per output (a number, or a byte string for BCONST_C), which the network may
    change; written after initialisation and updates, and whenever an output has lost its
    value. */
class XCTLConstantComponent : public XCTLCompilableComponent
{
public:
    ~XCTLConstantComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    juce::OwnedArray<juce::String> constantTargets;
    std::vector<juce::var> constants;

protected:
    explicit XCTLConstantComponent (XCTLValueKind valueKind) : kind (valueKind) {}

private:
    const XCTLValueKind kind;
};

class XCTLNCONST_CComponent : public XCTLConstantComponent { public: XCTLNCONST_CComponent() : XCTLConstantComponent (XCTLValueKind::number) {} };

/** Each channel maps linearly from (Input High, Output High) to (Input Low, Output Low) and holds
    the end values outside. */
class XCTLNRCONV_CComponent : public XCTLCompilableComponent
{
public:
    ~XCTLNRCONV_CComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    double XconvertValue (double x) const noexcept;

    juce::OwnedArray<juce::String> inputTargets, outputTargets;
    std::vector<double> lastInputs;
    double inputHigh = 0.0, inputLow = 0.0, outputHigh = 0.0, outputLow = 0.0;
};

/** The first of a list of conditions (operator and constant, compared to a thousandth) that the
    input meets sets its output; the "Condition #" output tells which one (0: none). */
class XCTLNIF____CComponent : public XCTLCompilableComponent
{
public:
    ~XCTLNIF____CComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    /** Whether the thousandfolds compare by the operator (0 =, 1 !=, 2 >, 3 >=, 4 <, 5 <=). */
    static bool XconditionHolds (int op, juce::int64 x, juce::int64 c) noexcept;

    juce::String inputTarget, matchTarget;
    juce::OwnedArray<juce::String> stateTargets;
    double lastInput = 0.0, lastMatched = 0.0;
    /** One entry per output point; condition c uses entry c. */
    std::vector<int> operators;
    std::vector<double> constants;
};

/** Each reported input value of a channel (a number, or a byte string for BDELAY_C) is
    repeated at its output after the delay; every value that arrives in the meantime is kept
    and at most one waiting value per channel leaves in one evaluation. */
class XCTLValueDelayComponent : public XCTLCompilableComponent
{
public:
    ~XCTLValueDelayComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    bool XneedToProcessModule (bool* changedFlags) override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    juce::OwnedArray<juce::String> inputTargets, outputTargets;
    /** A number channel starts without a last input, so its first value is reported. */
    std::vector<juce::var> lastInputs, lastOutputs;
    int delay = 0;
    std::vector<std::deque<std::pair<juce::int64, juce::var>>> pending;

protected:
    explicit XCTLValueDelayComponent (XCTLValueKind valueKind) : kind (valueKind) {}

private:
    const XCTLValueKind kind;
};

class XCTLNDELAY_CComponent : public XCTLValueDelayComponent { public: XCTLNDELAY_CComponent() : XCTLValueDelayComponent (XCTLValueKind::number) {} };
