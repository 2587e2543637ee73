#pragma once

#include "model/logic/XCTLModuleComponent.h"
#include "model/logic/XCTLValueKinds.h"

#include <deque>

/** The holder, queue and selectors route values between channels; each is written once for
    both kinds of value it comes in: numbers (the blocks of this file) and byte strings (their
    binary counterparts, which start with empty values rather than the preset's and skip inputs
    that hold no bytes). */

/** Each channel's value passes to its output while the logic enable allows it: on the enable's
    rising edge, or in every evaluation while it is on ("Level Trigger"). */
class XCTLHolderComponent : public XCTLCompilableComponent
{
public:
    ~XCTLHolderComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    juce::String enableTarget;
    juce::OwnedArray<juce::String> inputTargets, outputTargets;
    bool lastEnable = false;
    std::vector<juce::var> lastInputs, lastPassed;
    bool levelMode = false;

protected:
    explicit XCTLHolderComponent (XCTLValueKind valueKind) : kind (valueKind) {}

private:
    const XCTLValueKind kind;
};

/** The channel inputs merge into one output, one value per evaluation, first in first out. The
    numeric queue outlives a clean-up; the binary one is emptied by it. */
class XCTLQueueComponent : public XCTLCompilableComponent
{
public:
    ~XCTLQueueComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    bool XneedToProcessModule (bool* changedFlags) override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;

    juce::OwnedArray<juce::String> inputTargets;
    juce::String outputTarget;
    std::vector<juce::var> lastInputs;
    juce::var lastSent;
    std::deque<juce::var> queue;

protected:
    explicit XCTLQueueComponent (XCTLValueKind valueKind) : kind (valueKind) {}

private:
    const XCTLValueKind kind;
};

/** The selectors: a numeric select input (1-based, its integer part) picks the input copied to
    the one output, or the output the one input is copied to. A selection of 0, below 0 or
    beyond the channels selects nothing and leaves update-pending as it was. */
class XCTLSelectorBase : public XCTLCompilableComponent
{
protected:
    explicit XCTLSelectorBase (XCTLValueKind valueKind) : kind (valueKind) {}

    /** The text of a selection: its decimal digits taken as unsigned 32-bit. */
    static juce::String xselectionText (juce::int32 selection) { return juce::String ((juce::uint32) selection); }

    /** Reads the select input (input 0): the selection and whether it changed (stored and
        reported then); 0 and unchanged when the input holds no value. */
    juce::int32 xreadSelection (const XCTLEvaluation& e, bool& selectionChanged);

    /** The start value of a state: the preset's for numbers, empty for byte strings. */
    juce::var xstartState (int channel, int parameter) const;

    const XCTLValueKind kind;
    juce::String selectTarget;
    double lastSelection = 0.0;
};

class XCTLInputSelectorComponent : public XCTLSelectorBase
{
public:
    ~XCTLInputSelectorComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;

    juce::OwnedArray<juce::String> inputTargets;
    juce::String outputTarget;
    std::vector<juce::var> lastInputs;
    juce::var lastSent;

protected:
    explicit XCTLInputSelectorComponent (XCTLValueKind valueKind) : XCTLSelectorBase (valueKind) {}
};

class XCTLOutputSelectorComponent : public XCTLSelectorBase
{
public:
    ~XCTLOutputSelectorComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;

    juce::String inputTarget;
    juce::OwnedArray<juce::String> outputTargets;
    juce::var lastInput;
    std::vector<juce::var> lastSent;

protected:
    explicit XCTLOutputSelectorComponent (XCTLValueKind valueKind) : XCTLSelectorBase (valueKind) {}
};

class XCTLNBUFFERCComponent : public XCTLHolderComponent         { public: XCTLNBUFFERCComponent() : XCTLHolderComponent (XCTLValueKind::number) {} };
class XCTLNQUEUE_CComponent : public XCTLQueueComponent          { public: XCTLNQUEUE_CComponent() : XCTLQueueComponent (XCTLValueKind::number) {} };
class XCTLNINSEL_CComponent : public XCTLInputSelectorComponent  { public: XCTLNINSEL_CComponent() : XCTLInputSelectorComponent (XCTLValueKind::number) {} };
class XCTLNOUTSELCComponent : public XCTLOutputSelectorComponent { public: XCTLNOUTSELCComponent() : XCTLOutputSelectorComponent (XCTLValueKind::number) {} };
