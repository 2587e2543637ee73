#pragma once

#include "model/logic/XCTLNumericBlocks.h"

/** One fixed byte string per output, which the network may change. */
class XCTLBCONST_CComponent : public XCTLConstantComponent { public: XCTLBCONST_CComponent() : XCTLConstantComponent (XCTLValueKind::bytes) {} };

/** The two extractors: a new input (reported changed, or other bytes than last time) is cut
    into one field per output. BEXTRA_C takes a fixed byte range per channel, BEXVAR_C
    consecutive fields of fixed width or ended by a terminating byte. Settings outside the
    definition's limits are refused with an ERROR line; no field ever reaches outside the
    input. */
class XCTLExtractorComponent : public XCTLCompilableComponent
{
public:
    ~XCTLExtractorComponent() override;

    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;

    juce::String inputTarget;
    juce::OwnedArray<juce::String> outputTargets;
    juce::MemoryBlock lastInput;

protected:
    /** Builds the input and output targets for the outputs. */
    void xbuildTargets();

    /** The field of each channel, in channel order. */
    virtual void xcutFields (const juce::MemoryBlock& input, std::vector<juce::MemoryBlock>& fields) = 0;
};

class XCTLBEXTRA_CComponent : public XCTLExtractorComponent
{
public:
    void XinitializeProcessControl() override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    std::vector<int> fromBytes, toBytes;

protected:
    void xcutFields (const juce::MemoryBlock& input, std::vector<juce::MemoryBlock>& fields) override;
};

class XCTLBEXVAR_CComponent : public XCTLExtractorComponent
{
public:
    void XinitializeProcessControl() override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    std::vector<bool> variableLength;
    std::vector<juce::uint32> dataWidths;
    std::vector<juce::uint8> terminators;

protected:
    void xcutFields (const juce::MemoryBlock& input, std::vector<juce::MemoryBlock>& fields) override;
};

/** The channel inputs joined in channel order into one output, when all hold a value and one
    is new. */
class XCTLBCOMB__CComponent : public XCTLCompilableComponent
{
public:
    ~XCTLBCOMB__CComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;

    juce::OwnedArray<juce::String> inputTargets;
    juce::String outputTarget;
    std::vector<juce::MemoryBlock> lastParts;
    juce::MemoryBlock lastOutput;
};

/** The input compared with one constant per channel: the first equal one sets its output and
    its number goes to "Condition #". */
class XCTLBIF____CComponent : public XCTLCompilableComponent
{
public:
    ~XCTLBIF____CComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    juce::String inputTarget, matchTarget;
    /** One entry per output point; channel c uses entry c. */
    juce::OwnedArray<juce::String> stateTargets;
    std::vector<bool> lastStates;
    std::vector<juce::MemoryBlock> constants;
    juce::MemoryBlock lastInput;
    double lastCondition = 0.0;
};
