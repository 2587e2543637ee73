#pragma once

#include "model/logic/XCTLModuleComponent.h"
#include "model/logic/XCTLValueKinds.h"

/** The persistent storage blocks: a changed input passes to the output and is reported twice,
    as the input's state and as the stored value, whose module type (5) makes the unit keep it
    across restarts. The stored value is never written to the output. */
class XCTLStorageComponent : public XCTLCompilableComponent
{
public:
    ~XCTLStorageComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    juce::OwnedArray<juce::String> inputTargets;
    juce::OwnedArray<juce::String> storedTargets;
    std::vector<juce::var> lastInputs;
    std::vector<juce::var> storedValues;

protected:
    explicit XCTLStorageComponent (XCTLValueKind valueKind) : kind (valueKind) {}

private:
    const XCTLValueKind kind;
};

class XCTLLSTORE_CComponent : public XCTLStorageComponent { public: XCTLLSTORE_CComponent() : XCTLStorageComponent (XCTLValueKind::logic) {} };
class XCTLNSTORE_CComponent : public XCTLStorageComponent { public: XCTLNSTORE_CComponent() : XCTLStorageComponent (XCTLValueKind::number) {} };
class XCTLBSTORE_CComponent : public XCTLStorageComponent { public: XCTLBSTORE_CComponent() : XCTLStorageComponent (XCTLValueKind::bytes) {} };
