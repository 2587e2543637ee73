#pragma once

#include "model/dsp/XDSPCompilableComponent.h"

/** The one module through which a signal loop is legal: it carries signals from the end of the
    processing back to its start. It takes part in the compile twice: a first half at hop 1
    copies the stored signals to its outputs, a second half at the last hop stores what arrives
    at its inputs; the halves meet in feedback slots 128 + channel. Its buffers, and those of
    the modules that feed it, stay reserved for the whole sequence. */
class XDSPFeedbackModuleComponent : public XDSPCompilableComponent
{
public:
    /** A loop through this module is no loop. */
    bool XcheckLinkLoop (XComponent*, bool, unsigned int) override { return true; }

    /** The first half runs at hop 1, the second at the last hop, the module's own. */
    bool XsequencedAtFirstHop() const override { return true; }

    /** Both halves are initialised and counted. */
    bool XcompileInitialization (juce::uint16& moduleCount, juce::uint16& pinCount) override;
    void XassignIOBuffer (juce::int32 hop, juce::uint16& a, juce::uint16& b) override;
    bool XupdateModuleCountAndIOPin (std::vector<juce::uint16>& moduleCounts, std::vector<juce::uint16>& pinCounts) override;
    void XfillInSequenceArray (int hop, juce::Array<XDSPCompilableComponent*>& sequence, int& count, juce::uint16& a, juce::uint16& b) override;
    juce::uint16 XwriteNetlistData (XDSPQueltoNetlist* netlist, bool remap, XRemapTable& audioMap, XRemapTable& logicMap) override;
    void XreMapInterCoreIOBuffers (XRemapTable& audio, juce::uint16& nextAudio, XRemapTable& logic, juce::uint16& nextLogic) override;
    void XreMapOtherIOBuffers (XRemapTable&, juce::uint16&, XRemapTable&, juce::uint16&) override {}

    /** The first half lands in core 0, the second in core 2. */
    static constexpr juce::uint32 C_firstHalfCore = 0;
    static constexpr juce::uint32 C_secondHalfCore = 2;
    static constexpr juce::uint16 C_recordType = 150;
    static constexpr juce::uint16 C_firstSlot = 128;

    bool countFirstHalf = true;
    bool writeFirstHalf = true;

protected:
    /** The first half runs at hop 1 whatever its inputs carry. */
    bool xsequenceOwnOutputs() override;
    bool xlinkLoopWalksThrough() const override { return false; }

    /** Nothing is given back: both halves' buffers stay reserved. */
    void xreleaseOwnBuffers (std::vector<XCompilableComponent*>&) override {}
};
