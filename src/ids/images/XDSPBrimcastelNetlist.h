#pragma once

#include "ids/images/XDSPCardNetlist.h"

/** The netlist image of a Brimcastel DSP device: the card-based layout, but its parameter
    targets are JSON objects in a text of their own (the parameter section stays 0xFF), and its
    hash is the MD5 of that text. */
class XDSPBrimcastelNetlist : public XDSPCardNetlist
{
public:
    XDSPBrimcastelNetlist() : XDSPCardNetlist ("XDSPBrimcastelNetlist") {}

    /** Also empties the parameter-target text. */
    void XinitializeNetlistHeader (juce::uint64 deviceID, juce::uint32 numberOfCores) override;

    /** MD5 of the UTF-8 bytes of the parameter-target text. */
    juce::String XgenerateHash() override;

    /** "DSP_BrimcastelParam.txt": the parameter-target text and "]". */
    void XdumpParamSection() override;

    /** Appends one JSON object (after a comma and a line feed when the text is not empty) with
        "resource", "alias", "dsp string", "target" ("xdsp1" for selector 0, "awdsp" for 1,
        "xdsp2" for 2; no line for another selector), "default", "min" and "max". Values are
        escaped for JSON (the alias carries the user's module name). */
    void XwriteParameterTarget (const juce::String& resource, const juce::String& alias, const juce::String& dspString,
                                juce::uint32 selector, const juce::String& defaultValue, const juce::String& minimum,
                                const juce::String& maximum);

    const juce::String& XgetParameterTargetText() const noexcept { return paramTargetText; }

    /** The AW design file (".awb") of the schematic, set by its compiler. */
    void XsetAWDesignFile (const juce::String& path) { awDesignFile = path; }
    const juce::String& XgetAWDesignFile() const noexcept { return awDesignFile; }

private:
    juce::String paramTargetText;
    juce::String awDesignFile;
};
