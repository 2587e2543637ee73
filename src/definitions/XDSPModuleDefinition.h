#pragma once

#include "definitions/XObjectDefinitionLibrary.h"
#include "definitions/XParameterDefinition.h"

/** A kind of DSP module (or, in the control-logic library, of control-logic block): where it
    may run, what excludes it, its flags, its cost on each DSP family, its band and delay
    counts and its parameters. Per-family fields are indexed 0 Pelorand, 1 Varnel,
    2 Brimcastel; memory kinds 0 to 6 follow the processor's memory sizes. */
class XDSPModuleDefinition : public XConnectivityObjectDefinition
{
public:
    XDSPModuleDefinition() = default;
    ~XDSPModuleDefinition() override;

    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    /** Whether the module may run on the named processor: the supported list decides when
        given, else the excluded list; an empty name is never supported. */
    bool XisModuleSupportByProcessor (const juce::String& processorName) const;

    /** Whether the module may run at the sampling-rate code. */
    bool XisModuleSupportSamplingRate (int samplingRate) const;

    /** The parameter of that ID, or null. */
    XParameterDefinition* XgetParameterDefinition (int parameterID) const { return parameterMap[parameterID]; }

    static constexpr int C_familyCount = 3;
    static constexpr int C_memoryKindCount = 7;

    /** Parameter IDs in document order. */
    juce::Array<juce::int8> parameterOrder;
    /** Parameter ID to parameter; owned. */
    juce::HashMap<int, XParameterDefinition*> parameterMap { C_smallTableSlots };
    juce::String supportedProcessors;
    juce::String excludedProcessors;
    juce::String excludedSamplingRates;
    juce::Array<juce::int32> exclusiveModuleIDs;
    bool obsolete = false;
    bool isSignalSource = false;
    bool isSignalOutput = false;
    bool usesAux = false;
    bool isMultiFrequency = false;
    bool definedParameters = false;
    juce::String auxName;
    bool isPhysicalIO = false;
    bool isNetworkIO = false;
    bool isKRXNetworkIO = false;
    bool noPreset = false;
    bool supportsConfigExport = false;
    bool channelOnly[C_familyCount] {};
    bool mipsHardcoded[C_familyCount] {};
    juce::int32 mipsBase[C_familyCount] {};
    juce::int32 mipsFirstChannel[C_familyCount] {};
    juce::int32 mipsAdditionalChannel[C_familyCount] {};
    bool dataMemoryHardcoded[C_familyCount] {};
    juce::int32 perCoreLimit[C_familyCount] {};
    bool singleMips[C_familyCount] {};
    juce::int32 singleMipsGroup[C_familyCount] {};
    juce::int32 singleMemoryBase[C_familyCount][C_memoryKindCount] {};
    juce::int32 singleMemoryGroup[C_familyCount] {};
    juce::int32 memoryBase[C_familyCount][C_memoryKindCount] {};
    juce::int32 memoryFirstChannel[C_familyCount][C_memoryKindCount] {};
    juce::int32 memoryAdditionalChannel[C_familyCount][C_memoryKindCount] {};
    juce::Array<juce::int32> frequencyCounts;
    juce::Array<juce::int32> delayCounts;
    juce::StringArray frequencyCountTexts;
    juce::StringArray delayCountTexts;

    /** "FRQ_1" to "FRQ_32". */
    static const std::array<juce::String, 32> C_frequencyName;
    /** "DELAY_1" to "DELAY_8". */
    static const std::array<juce::String, 8> C_delayName;

protected:
    /** Stores a loaded parameter under the signed 8-bit ID its load returned; a parameter
        whose ID is outside 0 to 127 or already taken is logged (with the class name) and
        deleted. Returns the stored parameter or null. */
    XParameterDefinition* xaddParameter (std::unique_ptr<XParameterDefinition> parameter, juce::uint32 loadResult,
                                         const juce::String& logClass);

private:
    void xloadCostElement (const juce::XmlElement& cost, int family);
};

class XDSPDefinitionLibrary : public XDefinitionLibraryOf<XDSPModuleDefinition>
{
public:
    XDSPDefinitionLibrary() : XDefinitionLibraryOf ("XDSPDefinitionLibrary") {}
};

class XCTLDefinitionLibrary : public XDefinitionLibraryOf<XDSPModuleDefinition>
{
public:
    XCTLDefinitionLibrary() : XDefinitionLibraryOf ("XCTLDefinitionLibrary") {}
};
