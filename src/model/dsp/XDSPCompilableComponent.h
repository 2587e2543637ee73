#pragma once

#include "model/dsp/XDSPModuleComponent.h"

#include <unordered_map>
#include <vector>

class XDSPModuleDefinition;
class XDSPQueltoNetlist;
class XDSPQueltoPreset;
class XDSPQuelto3rdPartyControlConfig;

/** The generic, data-driven DSP module: everything it does comes from its module definition.
    It runs on one DSP core, carries its MIPS and memory cost, and writes itself into the
    netlist, preset and 3rd-party configuration images of a device compile. */
class XDSPCompilableComponent : public XDSPModuleComponent
{
public:
    XDSPCompilableComponent() = default;
    ~XDSPCompilableComponent() override = default;

    /** Buffer remap tables of a multi-core compile: old buffer ID to new. */
    using XRemapTable = std::unordered_map<juce::int16, juce::int16>;

    static constexpr int C_memoryKindCount = 7;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;

    /** The base rebuild, then the resource listeners are asked to compute the figures again. */
    bool XreConstructIOPointsFromDefinition() override;

    bool XisSource() override;
    bool XisOutput() override;
    int XgetCoreNumber() override { return coreNumber; }

    //==============================================================================
    // The module's compile steps, driven by the schematic compiler.

    /** Caches the definition, counts the module and its pins, and resets the compile state of
        the module, its points and links and its resource figures. False (nothing counted)
        without a DSP module definition, or when a point holds a foreign link. */
    virtual bool XcompileInitialization (juce::uint16& moduleCount, juce::uint16& pinCount);

    /** Counts the module and its pins on its core. */
    virtual bool XupdateModuleCountAndIOPin (std::vector<juce::uint16>& moduleCounts, std::vector<juce::uint16>& pinCounts);

    /** At its own hop level the module joins the sequence and takes its buffers. */
    virtual void XfillInSequenceArray (int hop, juce::Array<XDSPCompilableComponent*>& sequence, int& count, juce::uint16& a, juce::uint16& b);

    /** Numbers the buffers of connected outputs read on another core, then (second pass) the
        other output buffers, each buffer once, from the tables' counters. */
    virtual void XreMapInterCoreIOBuffers (XRemapTable& audio, juce::uint16& nextAudio, XRemapTable& logic, juce::uint16& nextLogic);
    virtual void XreMapOtherIOBuffers (XRemapTable& audio, juce::uint16& nextAudio, XRemapTable& logic, juce::uint16& nextLogic);

    /** The pins the netlist counts: inputs and outputs (each side standing in for a missing
        other) and one more. */
    juce::uint16 XgetPinCount() const noexcept;

    /** The cached module definition (looked up again by the compile initialisation). */
    XDSPModuleDefinition* XgetCachedDefinition() const noexcept { return moduleDefinition; }

    juce::int32 coreNumber = 0;
    juce::uint16 micPreampChannelCount = 0;
    juce::uint16 hardwareLogicOutputCount = 0;
    juce::uint32 mips = 0;
    juce::uint32 memoryUse[C_memoryKindCount] {};
    double mipsPercentage = 0.0;
    double memoryPercentage[C_memoryKindCount] {};

    static const juce::String C_compileCoreTag;
    static const juce::String C_compileMIPSTag;
    static const juce::String C_compileMemoryTag;

protected:
    /** Enters the point's buffer into the table of its type with the next number (once). */
    static bool xremapBuffer (XCompilableIO& point, XRemapTable& audio, juce::uint16& nextAudio, XRemapTable& logic, juce::uint16& nextLogic);

    XDSPModuleDefinition* moduleDefinition = nullptr;
};
