#pragma once

#include "model/core/XDocumentContainer.h"
#include "model/devices/QueltoDevice.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "model/dsp/XModuleComponentListener.h"

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class XDSPQueltoNetlist;
class XDSPQueltoPreset;
class XDSPQuelto3rdPartyControlConfig;
struct XDSP3rdPartyConfigData;
class XModuleValue;
class XDSPPhysicalIOCardComponent;
class XUniqueName;

/** The signal-processing design of one DSP device: the DSP modules the user placed (processing,
    I/O and card modules) with the links between their points, the four system components that
    stand for the device's own processing, the DSP resources of the device's processor and the
    current estimate of their use. It reads and writes its element, its own file and the
    embedded templates, and compiles into the device's netlist, preset and 3rd-party
    configuration images.

    Message thread only. The system components are not children: they are found by their fixed
    component IDs 1 to 4 and take part in saving, presets and 3rd-party configurations. */
class XSchematicContainer : public XDocumentContainer,
                            public XModuleComponentListener
{
public:
    XSchematicContainer();
    ~XSchematicContainer() override;

    /** A unit's live design, shown in a window of its own: whether the unit still holds the
        design the window was built from. Its controls send nothing while it does not (between
        the unit taking another design and the window following it). Without a check, true. */
    void XsetLiveDesignCheck (std::function<bool()> check) { liveDesignCheck = std::move (check); }
    bool XisLiveDesignCurrent() const { return ! liveDesignCheck || liveDesignCheck(); }
    bool XisLiveDesign() const { return (bool) liveDesignCheck; }

    /** Its modules are named by component ID: by controls, lists and blocks of the project. */
    bool XareChildIDsNamedElsewhere() const override { return true; }

    /** The modules of one compile: the sequence and the component-ID order. */
    using XModuleList = juce::Array<XDSPCompilableComponent*>;
    using XRemapTable = XDSPCompilableComponent::XRemapTable;

    static constexpr int C_ioTypeCount = 21;
    static constexpr int C_memoryKindCount = 7;
    static constexpr int C_resourceCoreCount = 3;

    //==============================================================================
    // Document.

    void XcontainerClone (XBaseContainer* target) override;
    bool XloadContainerXMLFromResource (const char* resourceName) override;
    bool XloadContainerXMLFromDataBuffer (unsigned char* data, unsigned int size) override;
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;
    XBaseObject* XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child) override;
    bool XallowComponentPaste (unsigned int pasteTargetMask) override;
    XBaseObject* XgetChildComponent (juce::uint16 componentID) override;
    const juce::String& XgetChildComponentName (juce::uint16 componentID) override;
    bool XaddChild (XBaseObject* child) override;
    void XremoveChild (XBaseObject* child) override;
    using XBaseContainer::XremoveChild;
    bool XpropagateChildModifiedState (bool modified) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;

    void XcurrentValueUpdatedHandler (juce::uint32, bool) override {}
    void XnumOfFrequencyBandUpdatedHandler (juce::uint32) override {}
    void XmoduleResourceUpdateRequestHandler (XBaseObject* module) override;

    //==============================================================================
    // Files.

    /** Writes the schematic file (a staging file renamed over the target); with values every
        module also writes its current values and presets. */
    bool XsaveSchematicXML (const juce::File& target, bool withValues);
    bool XloadSchematicXML (const juce::File& file);

    /** Reads an AW design (JSON read back from a Brimcastel unit): every module it names is
        created, named and placed as a child of the owner schematic (the caller's Brimcastel
        schematic). True for an empty design; false for text that is no JSON array or object,
        and for a class that is not an AW module kind (checked before anything is built). */
    static bool XloadContainerAWJsonFromDataBuffer (const unsigned char* data, juce::uint32 size, XSchematicContainer& owner);


    //==============================================================================
    // Presets and 3rd-party control configurations, passed to the system components and then
    // to the DSP modules (the component order).

    bool XhasPresetDefined (juce::uint16 slot);
    bool Xhas3rdPartyConfigDefined();
    bool XsetCurrentValueToPreset (juce::uint16 slot);
    /** Every module takes the current values the unit gave, as the source gives them (the
        others keep theirs); the names of the modules the unit gave some value of none of, in
        schematic order. taken, when given, is raised by the number of values taken. */
    juce::StringArray XsetCurrentValueFromPhysicalDevice (juce::uint64 deviceID, const XUnitValueSource& source = {}, int* taken = nullptr);
    bool XcopyPresetValues (juce::uint16 source, juce::uint16 target);
    void XremovePresetValues (juce::uint16 slot);

    /** Offline recall: every component holding a preset in the slot takes it as its current
        values, tells its listeners and marks itself modified. */
    void XapplyOfflinePreset (juce::uint16 slot);
    void XfillSchematicPresetList (juce::Array<XModuleValue*>& list, juce::uint16 slot, const juce::String& text);
    void XsetDataValueToPreset (juce::uint16 slot, juce::uint16 componentID, juce::uint8 moduleType, juce::uint8 channel,
                                juce::uint8 aux, juce::uint8 parameterID, const juce::var& value);
    void Xcheck3rdPartyControlConfigCount (juce::uint32& counter);
    void Xregenerate3rdPartyControlNameChecker (XUniqueName& names);
    void XfillSchematic3rdPartyControlConfigList (juce::Array<XDSP3rdPartyConfigData*>& list, int& counter,
                                                  juce::uint16 deviceID, const juce::String& deviceName);
    bool Xset3rdPartyControlConfig (int index, juce::uint16 componentID, const juce::String& configName, XUniqueName& names,
                                    juce::uint32& count);

    /** Component ID 0 removes the index (every entry for -1) from every component. */
    bool Xremove3rdPartyControlConfig (int index, juce::uint16 componentID, XUniqueName& names, juce::uint32& count);

    //==============================================================================
    // Resources.

    /** The device's processor: MIPS and seven memory capacities per core, the audio I/O
        counts and the sampling rates; the estimate is brought up to date. */
    void XsetDeviceResource (juce::uint32 maxMIPS, const juce::uint32* maxMemory, juce::uint32 maxAudio,
                             juce::uint32 maxNetworkAudio, const juce::Array<int>& rates);

    /** Runs the design at the rate (a code of QueltoDSPSamplingRate): the modules' costs and
        the estimate follow. False when it runs at that rate already. */
    bool XapplySamplingRate (juce::int32 rate);

    /** Recomputes the estimate when it is out of date and gives the design totals. */
    void xreGenerateSchematicResource (bool recalculate, int audioBuffers, int logicBuffers, juce::uint32& totalMIPS,
                                       juce::uint32* totalMemory);

    /** Bookkeeping of one placement pass: the object limits left on the current core and the
        shared-cost groups already charged there. */
    struct XCoreBooking
    {
        juce::HashMap<juce::uint32, juce::uint32> perCore { 101 };
        juce::Array<juce::uint32> mipsGroups;
        juce::Array<juce::uint32> memoryGroups;

        void XstartNewCore() { perCore.clear(); mipsGroups.clear(); memoryGroups.clear(); }
    };

    /** What placing the module on the current core adds. */
    void xobtainComponentResource (XDSPCompilableComponent* module, bool recalculate, juce::uint32& mipsCost,
                                   juce::uint32* memoryCost, const XCoreBooking& booking);
    void xassignObjectPerCoreLimit (XDSPCompilableComponent* module, XCoreBooking& booking);
    virtual bool xcheckOverObjectPerCoreLimit (XDSPCompilableComponent* module, const XCoreBooking& booking);
    virtual void xinitialObjectPerCoreLimit() {}

    /** The MIPS share the system keeps on every core. */
    static double XgetSystemReserveFraction (int dspType) noexcept;

    //==============================================================================
    // Compile.

    /** Orders the modules by signal flow, lets them take their buffers, numbers the buffers
        that cross cores, places the modules on cores and checks the design against the
        device. The caller holds the allocators. */
    bool xpreCompileSchematic (XBaseDevice* device, XModuleList& sequence, juce::uint16& moduleCount, juce::uint16& pinCount,
                               juce::uint16& audioCounter, juce::uint16& logicCounter, juce::uint16& interCoreAudio,
                               juce::uint16& interCoreLogic, bool& multiCore, XRemapTable& audioMap, XRemapTable& logicMap,
                               bool check, QueltoResultStatus& status, juce::String& message);

    /** Writes the placed design into the netlist image. */
    virtual bool xgenerateSchematicNetlist (XBaseDevice* device, XModuleList& sequence, XModuleList& componentOrder,
                                            XDSPQueltoNetlist* netlist, juce::uint32 coreCount, juce::uint16 audioCounter,
                                            juce::uint16 logicCounter, juce::uint16& interCoreAudio, juce::uint16& interCoreLogic,
                                            bool multiCore, XRemapTable& audioMap, XRemapTable& logicMap,
                                            QueltoResultStatus& status, juce::String& message);

    /** Compiles the schematic into the netlist, preset and 3rd-party configuration images. */
    bool XcompileSchematic (XBaseDevice* device, XDSPQueltoNetlist* netlist, XDSPQueltoPreset* preset,
                            XDSPQuelto3rdPartyControlConfig* config, QueltoResultStatus& status, juce::String& message);

    /** The first buffer position of every card module's points, by card kind. */
    void xupdatePhysicalIOCardIOBufferPosition();

    /** A pre-compile without images and without the MIPS and memory boxes. */
    bool XvalidateSchematic (XBaseDevice* device, QueltoResultStatus& status, juce::String& message);

    /** Marks every DSP module supported or not by the device's processor and the sampling
        rate, listing the ones that are not. */
    bool XvalidateDSPModules (XBaseDevice* device, XPhysicalDevice* unit, juce::String& message);
    bool XreValidateDSPModule (const juce::String& processorName, juce::String& message);

    //==============================================================================
    // Physical I/O, point labels and card modules.

    /** Stores the device's physical point counts of the I/O type and hands them to its I/O
        modules (inputs to input modules, outputs to output modules). */
    void XsetAvailablePhysicalIO (QueltoIOType type, int inputs, int outputs);

    /** Pelorand schematics: renames point index of the I/O module of the type and direction. */
    void XsetIOModulePointLabel (QueltoIOType type, int behaviour, int index, const juce::String& label);

    /** Card-based schematics: renames the point of the card that holds device-wide point index. */
    void XsetPhysicalIOCardModulePointLabel (QueltoIOType type, int behaviour, int index, const juce::String& label);

    /** Puts a card of the kind into a chassis slot (1 to 24, or 32), replacing what the slot
        held, in the column of its side; 9999999 empties the slot. */
    void XreplaceCardModuleToSchematic (QueltoObjectID cardID, juce::uint32 slot, juce::uint32 pointsPerCard);

    /** The same for the network slots 31, 33 and 34; a slot that holds cards keeps them with the
        new channel count. */
    void XreplaceNetworkCardModuleToSchematic (QueltoObjectID cardID, juce::uint32 slot, juce::uint32 pointsPerCard);
    bool XclearAllCardModuleFromSchematic();

    //==============================================================================
    /** The system components in the order every design-wide operation visits them. */
    std::array<XDSPCompilableComponent*, 4> XgetSystemComponents() const;

    /** The four system components in the order of their wrapper elements. */
    enum XSystemSlot { C_cpuSlot, C_hwSlot, C_sysSlot, C_sysCore2Slot, C_systemSlotCount };

    XDSPCompilableComponent* XgetSystemComponent (XSystemSlot slot) const noexcept { return systemComponents[(size_t) slot].get(); }

    /** Stores a system component (built by the device or a test), replacing the one there. */
    void XsetSystemComponent (XSystemSlot slot, std::unique_ptr<XDSPCompilableComponent> component);

    juce::String elementName { "SCHEMATIC" };
    juce::String hwPanelName;
    std::array<juce::int32, C_ioTypeCount> availablePhysicalInputs {};
    std::array<juce::int32, C_ioTypeCount> availablePhysicalOutputs {};
    juce::int32 dspType = QUELTO_DSP_PELORAND;
    juce::uint32 numDSPCore = 1;
    juce::int32 samplingRate = 0;
    juce::Array<int> supportedSamplingRates;
    juce::uint32 maxMIPSPerCore = 0;
    std::array<juce::uint32, C_memoryKindCount> maxMemoryPerCore {};
    juce::uint32 maxAudioIO = 0;
    juce::uint32 maxNetworkAudioIO = 0;
    std::array<double, 3 + C_resourceCoreCount * C_memoryKindCount> resourceUsage {};
    double phantomPowerUsage = -1.0;
    juce::int32 audioIOBufferCount = 0;
    juce::int32 logicIOBufferCount = 0;
    bool resourceUpdateNeeded = true;

    static const juce::String C_allowedXMLNode[1];
    static const juce::String C_systemTag[C_systemSlotCount];
    static const juce::String C_schematicDSPTypeTag;
    static const juce::String C_schematicNumOfDSPCoreTag;
    static const juce::String C_schematicSamplingRate;
    static const juce::String C_compileMIPSTag;
    static const juce::String C_compileMemoryTag[C_memoryKindCount];
    static const juce::String C_compileAudioIOBufferTag;
    static const juce::String C_compileLogicIOBufferTag;
    static const juce::String C_compilePhatomTag;

    /** Memory kind k (0-based) of core c in resourceUsage. */
    static constexpr size_t XmemoryUsageIndex (int core, int kind) noexcept { return (size_t) (3 + 7 * core + kind); }

protected:
    /** The element of the schematic under a parsed document's root: the first direct child
        named elementName, ignoring case. */
    juce::XmlElement* xfindSchematicElement (const juce::XmlElement* root) const;

    /** The usable capacity of a memory kind (0-based): kind 1 less the buffer reserve. */
    juce::uint64 xmemoryCapacity (int kind, juce::uint32 reserve) const noexcept;

    /** The use in percent of a memory kind with a non-zero capacity holding that amount. */
    double xmemoryUsagePercent (int kind, double amount, juce::uint32 reserve) const noexcept;

    /** Gives the card modules the schematic's hardware, system and CPU components. */
    void xassignCardSystemComponents();

    /** The DSP modules (children that are compilable), in child order. */
    XModuleList xcompilableChildren() const;

private:
    std::unique_ptr<XDSPPhysicalIOCardComponent> xcreateCard (QueltoObjectID cardID);
    void xplaceCard (std::unique_ptr<XDSPPhysicalIOCardComponent> card, juce::uint32 slot, juce::uint32 points, juce::Point<int> place);
    void xplaceCompanion (QueltoObjectID cardID, bool networkSlot, juce::uint32 slot, juce::uint32 points, juce::Point<int> place);

    /** Empties a slot (cards reset, disconnected, removed); true when a card was removed. */
    bool xclearCardModuleFromSchematic (juce::uint32 slot);

    /** Numbers the cards of each kind and side, slot by slot. */
    void xreOrderCardModulesInSchematic();

    /** A card module an undo brought back or took away: the cards are numbered again, as they
        were before the undone step (the numbers decide each card's channels). */
    void xreOrderCardModulesAfterUndo (bool cardModule);

    /** The system components and the DSP module children, in component order. */
    juce::Array<XDSPModuleComponent*> xpresetComponents() const;

    /** The system component of the ID, else the DSP module child of it (also while it leaves
        with others, out of the child list), else null. */
    XDSPModuleComponent* xfindPresetComponent (juce::uint16 componentID) const;

    /** Shared by the compile and the validation: allocators seeded from the device, installed
        for the pre-compile. */
    struct XCompileRun;

    /** Presets and 3rd-party configurations of a compile, in component order. */
    bool xgeneratePresetData (XModuleList& componentOrder, XDSPQueltoPreset* preset, QueltoResultStatus& status,
                              juce::String& message);
    bool xgenerate3rdPartyConfigData (XModuleList& componentOrder, XDSPQuelto3rdPartyControlConfig* config,
                                      QueltoResultStatus& status, juce::String& message);
    void xdumpNetlistCores (XDSPQueltoNetlist* netlist) const;

    std::array<std::unique_ptr<XDSPCompilableComponent>, C_systemSlotCount> systemComponents;
    std::function<bool()> liveDesignCheck;

    JUCE_DECLARE_NON_COPYABLE (XSchematicContainer)
};
