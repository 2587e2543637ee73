#pragma once

#include "ids/images/XDSPCardNetlist.h"

#include <algorithm>

/** The netlist image of a Varnel-family DSP device (and of the other card-based Varnel-family
    devices). Its parameter section holds text segments: a target, ":" and the data, joined by
    ";" and closed by one carriage return. A text segment ends its data with a zero byte; a
    numeric one carries the decimal digits only. */
class XDSPVarnelNetlist : public XDSPCardNetlist
{
public:
    XDSPVarnelNetlist() : XDSPCardNetlist ("XDSPVarnelNetlist") {}

    /** Appends target ":" data, a zero byte and a carriage return (the previous carriage
        return becomes ";"). False without a buffer or when the segment does not fit; a target
        that is not a control-logic or binary one is logged as a warning and written. */
    bool XwriteParameterTarget (const juce::String& target, const juce::String& data);

    /** Appends target ":" and the value's decimal digits, closed by a carriage return (no zero
        byte). False when it does not fit or the target takes text data only. */
    bool XwriteNumericParameterTarget (const juce::String& target, int value);

    /** "DSP_paramDebug.txt": the ID sections, the action triggers and one line per segment. */
    void XdumpParamSection() override;

    /** The option cards the push sends with the design: a count and 24 card object IDs, the
        entries beyond the count 0. */
    static constexpr int C_cardSlotCount = 24;
    juce::uint32 cardCount = 0;
    juce::uint32 cardIDs[C_cardSlotCount] = {};

    void XclearCardConfigInfo() noexcept
    {
        cardCount = 0;
        std::fill (std::begin (cardIDs), std::end (cardIDs), 0u);
    }

private:
    void xupdateDataSize() noexcept { dataSize = coreAreaSize + C_parameterSection + paramWritePos; }
};
