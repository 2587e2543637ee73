#pragma once

#include "model/dsp/XDSPModuleComponent.h"

#include <unordered_map>
#include <vector>

class XDSPModuleDefinition;
class XParameterDefinition;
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

    /** Appends the module's record to its core block: module type, counts, bands, then the pin
        entries by group, channel and point type, with the physical channel entries of I/O
        modules, padded to 4 bytes. Returns the core's write position (0 without a netlist). */
    virtual juce::uint16 XwriteNetlistData (XDSPQueltoNetlist* netlist, bool remap, XRemapTable& audioMap, XRemapTable& logicMap);

    /** Writes one parameter entry per instance of every parameter with its current value (the
        family's form), then the module's identity entries. False at the first entry that does
        not fit or once the schematic's parameter or meter limit is passed. */
    virtual bool XwriteNetlistParam (juce::uint32& parameterCount, juce::uint32& meterCount, XDSPQueltoNetlist* netlist);

    /** Writes the module's values of preset slot presetID into the preset image in the loop
        order of its family; false without a definition or when the image refuses a value. */
    bool XwritePresetData (juce::uint16 presetID, XDSPQueltoPreset* image);

    /** Writes one record per 3rd-party offer of the module into the configuration image;
        false without a definition, for a parameter without its definition, an image of
        neither family or a full image. */
    bool Xwrite3rdPartyControlConfigData (XDSPQuelto3rdPartyControlConfig* image);

    /** Computes the MIPS and memory figures for the device family and sampling rate (0 48 kHz,
        1 96 kHz, 2 192 kHz) and the percentages of one core's capacities (a capacity of 0
        leaves its percentage). */
    void XcalculateModuleResource (juce::uint32 mipsCapacity, const juce::uint32* memoryCapacity, int samplingRate);

    /** The alias of a Brimcastel parameter target: start, module name, "/Ch" and the channel
        (from 1), the aux when the module uses one, and the parameter's name. */
    static juce::String xgenerateAliasString (const juce::String& startTag, const juce::String& moduleName, juce::uint8 channel, juce::uint8 aux,
                                              const XDSPModuleDefinition& definition, const XParameterDefinition& parameter);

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

    /** Cost tables of room combiners (by channel figure 1 to 32) and FIR modules (by band count
        1 to 12), one row per DSP family. */
    static const juce::int32 C_roomCombinerMIPs[3][32];
    static const juce::int32 C_roomCombinerDM[3][32];
    static const juce::int32 C_firMIPs[3][12];
    static const juce::int32 C_firDM[3][12];
    static const juce::int32 C_firPM[3][12];

    static const juce::String C_compileCoreTag;
    static const juce::String C_compileMIPSTag;
    static const juce::String C_compileMemoryTag;

protected:
    /** Enters the point's buffer into the table of its type with the next number (once). */
    static bool xremapBuffer (XCompilableIO& point, XRemapTable& audio, juce::uint16& nextAudio, XRemapTable& logic, juce::uint16& nextLogic);

    /** A pin entry: the point's buffer (renumbered on multi-core devices from 0x1000 up),
        bit 15 set for logic and control points. */
    static juce::uint16 xpinEntry (QueltoIOType type, juce::uint16 buffer, bool remap, XRemapTable& audioMap, XRemapTable& logicMap);

    /** The physical channel entry of channel j of an I/O module (moduleWrites: a physical
        output), by the device family; false (logged) for an unknown family. */
    bool xphysicalEntry (bool moduleWrites, int channel, QueltoIOType type, int pointIndex, juce::uint16& entry);

    /** The permanent and dynamic ID entries and, on Pelorand images, the module name. */
    bool xwriteModuleIdentity (XDSPQueltoNetlist& netlist, const XDSPModuleDefinition& definition);

    XDSPModuleDefinition* moduleDefinition = nullptr;
};
