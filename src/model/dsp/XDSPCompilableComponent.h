#pragma once

#include "model/dsp/XDSPModuleComponent.h"

#include <unordered_map>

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
    XDSPModuleDefinition* moduleDefinition = nullptr;
};
