#pragma once

#include "model/logic/XCTLModuleComponent.h"

/** AND, OR and XOR: every input one channel, one output. The output is written whenever all
    inputs hold a value and one of them changed in the pass; an input's state is reported when
    it differs from the one last seen. */
class XCTLLogicCombinerComponent : public XCTLCompilableComponent
{
public:
    ~XCTLLogicCombinerComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;

    juce::OwnedArray<juce::String> inputTargets;
    juce::String outputTarget;
    std::vector<bool> lastInputStates;
    bool outputState = false;

protected:
    enum class XOperation { allOf, anyOf, oddCount };
    explicit XCTLLogicCombinerComponent (XOperation op) : operation (op) {}

private:
    const XOperation operation;
};

class XCTLAND____CComponent : public XCTLLogicCombinerComponent { public: XCTLAND____CComponent() : XCTLLogicCombinerComponent (XOperation::allOf) {} };
class XCTLOR_____CComponent : public XCTLLogicCombinerComponent { public: XCTLOR_____CComponent() : XCTLLogicCombinerComponent (XOperation::anyOf) {} };
class XCTLXOR____CComponent : public XCTLLogicCombinerComponent { public: XCTLXOR____CComponent() : XCTLLogicCombinerComponent (XOperation::oddCount) {} };

/** NOT: per channel, each changed input writes its inverse to the channel's output. */
class XCTLNOT____CComponent : public XCTLCompilableComponent
{
public:
    ~XCTLNOT____CComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;

    juce::OwnedArray<juce::String> inputTargets;
    juce::OwnedArray<juce::String> outputTargets;
    std::vector<bool> lastInputStates;
    std::vector<bool> lastOutputStates;
};
