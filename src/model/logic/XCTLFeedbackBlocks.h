#pragma once

#include "model/logic/XCTLModuleComponent.h"
#include "model/logic/XCTLValueKinds.h"

/** The feedback blocks: what reaches a channel's input during a pass is written to its output
    at the start of the next pass, so loops close one pass late. Before anything has passed
    through, an output that holds no value gets the channel's initial value. */
class XCTLFeedbackComponent : public XCTLFeedbackModuleComponent
{
public:
    ~XCTLFeedbackComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XpostProcessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                    XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    /** Whether a captured value waits for the next pass. */
    bool XhasFreshValue() const;

    juce::OwnedArray<juce::String> inputTargets;
    std::vector<juce::var> lastInputs;
    std::vector<juce::var> initialValues;
    std::vector<bool> fresh;

protected:
    explicit XCTLFeedbackComponent (XCTLValueKind valueKind) : kind (valueKind) {}

private:
    const XCTLValueKind kind;
};

class XCTLLFB____CComponent : public XCTLFeedbackComponent { public: XCTLLFB____CComponent() : XCTLFeedbackComponent (XCTLValueKind::logic) {} };
class XCTLNFB____CComponent : public XCTLFeedbackComponent { public: XCTLNFB____CComponent() : XCTLFeedbackComponent (XCTLValueKind::number) {} };
class XCTLBFB____CComponent : public XCTLFeedbackComponent { public: XCTLBFB____CComponent() : XCTLFeedbackComponent (XCTLValueKind::bytes) {} };
