#pragma once

#include "ids/XDSPQueltoParameterID.h"
#include "ids/XUniqueIOBufferID.h"
#include "model/core/XEditingAttributes.h"
#include "model/core/XModuleConnectivityComponent.h"
#include "model/dsp/XCompilableIO.h"
#include "model/dsp/XModuleComponentListener.h"
#include "model/dsp/XModulePreset.h"
#include "net/proxies/XUnitValueSource.h"
#include "services/XListenerCalls.h"

#include <array>
#include <memory>
#include <vector>

class XDSPModuleDefinition;

/** The base of every module compiled into a device image: the DSP modules of a device's DSP
    schematic and the blocks of the project's control-logic schematic. It holds the module's
    current values and 200 preset slots, its editing attributes and the state of the two compile
    steps every module goes through: sequencing by hop count and I/O-buffer assignment. The
    module kinds allocate the buffers.

    Message thread only. One compile runs at a time: the two allocators of the compile in progress
    are class statics, held by an XIOBufferAllocatorScope. */
class XCompilableComponent : public XModuleConnectivityComponent
{
public:
    XCompilableComponent() = default;
    ~XCompilableComponent() override;

    //==============================================================================
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;

    /** Whether a control of the component may send to the unit: false while the component
        stands in a unit's live design that the unit no longer holds (XSchematicContainer's
        live design check); true elsewhere. */
    bool XisInTheUnitsDesign() const;

    /** Whether the component stands in a unit's live design (a window built from the design the
        unit holds) rather than in the project's. */
    bool XisInALiveDesign() const;

    /** The connectivity part (attributes, ">", points with their links) and, with children, the
        current values, the stored presets 0 to 199 and the editing attributes. The kinds write
        the element's name before it and the end tag after it. */
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    /** Rebuilds the points, then the current values keeping those still valid, then takes the
        built-in parameter set of definitions that have one. */
    bool XreConstructIOPointsFromDefinition() override;

    /** Whether the target can be reached downstream from this module; false means a loop. A
        new pass mark for every check; modules already marked with it are not walked again.
        The walk keeps its own stack, so long chains cost no call depth. */
    bool XcheckLinkLoop (XComponent* target, bool flag, unsigned int passMark) override;

    //==============================================================================
    virtual bool XisSource()   { return false; }
    virtual bool XisOutput()   { return false; }
    bool XisFeedback()         { return XisSource() && XisOutput(); }

    /** Kinds that join the sequence at hop level 1 besides their own hop count (a feedback
        module's first half) answer true. */
    virtual bool XsequencedAtFirstHop() const { return false; }
    virtual const juce::String& XgetModuleDefinitionName();
    virtual int XgetCoreNumber() { return 0; }

    /** A new buffer for an output of the point type; the kind raises a (audio) or b (logic) to
        the highest ID handed out. */
    virtual juce::uint16 XgetNextIOBuffer (QueltoIOType type, juce::uint16& a, juce::uint16& b) = 0;
    virtual void XreleaseIOBuffer (QueltoIOType type, juce::uint16 buffer) = 0;
    virtual juce::uint16 XgetEmptyInputIOBuffer (QueltoIOType type, juce::uint16& a, juce::uint16& b) = 0;
    virtual juce::uint16 XgetEmptyOutputIOBuffer (QueltoIOType type, juce::uint16& a, juce::uint16& b) = 0;

    QueltoDSPType XgetDSPDeviceType() const noexcept { return (QueltoDSPType) dspType; }
    virtual XVarnelProcessType XdetermineVarnelProcessType (QueltoValueDataType type) = 0;

    /** Sequencing: the module takes one hop more than its highest connected input (1 for a
        source) once every connected input carries a hop count, then asks the modules it feeds
        to do the same. Returns whether the module and everything downstream are sequenced; a
        module that cannot be sequenced yet is tried again when its next upstream module
        finishes. The walk keeps its own stack. */
    bool XcompileObject();

    /** The compile initialisation of the module's state, points and links: hop count -1, every
        flag down (inputs known when the module declares none), points without buffers, links
        released. A point list shorter or longer than declared is logged under the class name.
        False when a point holds a link that is not a compilable one. */
    bool XresetCompileState (const char* className);

    /** Calls visit (module, hop) for the modules of hop levels 1 to levels, level by level and
        each level in list order, while done() is false; a module sequenced at the first hop
        as well is visited there too. The modules are sorted into their levels once, so a long
        chain costs one pass, not one pass per level. */
    template <typename Module, typename Visit, typename Done>
    static void XvisitByHopLevel (const juce::Array<Module*>& modules, int levels, Visit&& visit, Done&& done)
    {
        std::vector<std::vector<Module*>> byLevel ((size_t) juce::jmax (0, levels) + 1);

        for (auto* module : modules)
        {
            if (levels >= 1 && module->hopCount != 1 && module->XsequencedAtFirstHop())
                byLevel[1].push_back (module);

            if (module->hopCount >= 1 && module->hopCount <= levels)
                byLevel[(size_t) module->hopCount].push_back (module);
        }

        for (int hop = 1; hop <= levels && ! done(); ++hop)
            for (auto* module : byLevel[(size_t) hop])
                visit (*module, hop);
    }

    /** Assignment for the hop level: buffers for the unconnected inputs, then for the outputs
        (carried along their links), then the release of what the inputs no longer need. */
    virtual void XassignIOBuffer (juce::int32 hop, juce::uint16& a, juce::uint16& b);

    /** Gives output buffers back once every reader has its own outputs, and asks the modules
        upstream to do the same. */
    virtual void XreleaseAllInputPointIOBuffers();

    /** The module's editing attributes, made on first request by the kinds that have them. */
    virtual XComponentEditingAttributes* XcreateEditingAttributes() { return nullptr; }

    //==============================================================================
    // Current values and presets.

    /** Builds or refreshes the current-value set from the definition: one value for every
        instance of every parameter by its duplicate policy. A rebuild (the shape changed)
        keeps the values still valid and trims every preset to the new keys. No listener is
        told. Read from a unit (fromDevice with its ID, no reset), a value takes the unit's only
        where the unit gave one (XDSPProxy::XhasUnitGivenValue) and keeps its own elsewhere; the
        result is the number of values the unit gave none of (meters, never read, not counted). */
    int xreGenerateCurrentValueList (bool reset, bool fromDevice, juce::uint64 deviceID);

    /** What a read of a unit's values did: the values it took, and those the unit gave none of. */
    struct XUnitValuesRead
    {
        int taken = 0;
        int notGiven = 0;
    };

    /** The refresh from a unit (xreGenerateCurrentValueList (false, true, deviceID)), each value
        taken as the source gives it (a unit online, or one gone offline since a mark). */
    XUnitValuesRead XtakeValuesFromUnit (juce::uint64 deviceID, const XUnitValueSource& source);

    /** Puts a new empty preset into the slot (0 to 199), freeing the one there. */
    void xcreateEmptyPreset (juce::uint16 slot);

    /** Replaces the current values with those of the named built-in parameter set, when it
        matches the module's definition and shape. errorText is written only on failure. */
    void XimportCurrentValueFromResource (const juce::String& resourceName, juce::String& errorText);

    /** Writes the current values into a parameter file (through a working file in the
        application data folder); false and the error text of the failed step. */
    bool XexportCurrentValueToFile (const juce::File& target, juce::String& errorText);

    /** Replaces the current values with those of a parameter file of this definition and shape;
        false and the error text (the values unchanged) otherwise. */
    bool XimportCurrentValueFromFile (const juce::File& source, juce::String& errorText);

    /** Copies preset slot source into slot target (0 to 199); an empty or missing source empties
        the target. False only for a target out of range or one that could not be made. */
    bool XcopyPreset (juce::uint16 source, juce::uint16 target);

    /** Stores the current values in the slot (nothing to store for definitions without presets). */
    bool XsetCurrentValueToPreset (juce::uint16 slot);

    /** Sets one current value (adding it when absent) and tells the listeners that key. */
    bool XsetCurrentValue (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterID, const juce::var& value);

    /** Every current value back to its default (or the built-in set); the listeners are told. */
    void XapplyDefaultValueToModule();

    /** Resets the channel's values of the per-channel parameters that presets do not keep
        (aux 0 only); the listeners are told. */
    void XresetNoPresetValueParamToModule (juce::uint8 channel);

    /** Adds the listable values of the slot to a list shared across modules, at their sorted
        places, filling their display data once. The list owns nothing. */
    void XfillModulePresetList (juce::Array<XModuleValue*>& list, juce::uint16 slot, const juce::String& groupName);

    /** The range and unit of a parameter of a module definition (all 0 and empty when the
        definition has no such DSP parameter). */
    static void XgetModuleParameterRange (const XDSPModuleDefinition* definition, juce::uint8 parameterID, double& maximum,
                                          double& minimum, int& rawMaximum, int& rawMinimum, juce::String& unit);

    /** The number of limited-power parameters (phantom-power switches) that are on. */
    int XcheckNumberOfLimitedPowerDSPParameter() const;

    /** Copies the current values into the shared parameter copy buffer; false (the buffer kept)
        without a DSP module definition or current values. */
    bool XsetCurrentValueToParamCopyBuffer();

    XModulePreset* XgetCurrentValues() const noexcept { return currentValues.get(); }
    XModulePreset* XgetPreset (int slot) const noexcept;

    /** The definition when it is a DSP module definition, else null. */
    XDSPModuleDefinition* XgetDSPModuleDefinition() const noexcept;

    /** The band count the current values and the parameter files use (NUM_FRQ of DSP modules). */
    juce::int32 XgetFrequencyBandCount() const noexcept { return numFrequencyBands; }

    void XaddModuleListener (XModuleComponentListener* listener)    { currentValueListeners.add (listener); }
    void XremoveModuleListener (XModuleComponentListener* listener) { currentValueListeners.remove (listener); }

    /** Tells every module listener, last registered first, then marks the module modified. */
    void XnotifyCurrentValueUpdated (juce::uint32 key, bool allValues);

    //==============================================================================
    // Compile state, set by the compile initialisation of the kinds before every compile.
    juce::int32 hopCount = -1;
    juce::int32 maxInputHopCount = 0;
    bool inputHopCountKnown = false;
    bool compiled = false;
    bool readyForAssignment = false;
    bool inputBuffersReleased = false;

    /** The module's number in the compiled design, given by the compile that placed it. */
    juce::uint16 dynamicID = 0;

    /** 0 Pelorand family, 1 Varnel, 2 Brimcastel; DSP_TYPE. */
    juce::int32 dspType = QUELTO_DSP_PELORAND;
    juce::int32 numFrequencyBands = 0;

    std::unique_ptr<XModulePreset> currentValues;
    std::array<std::unique_ptr<XModulePreset>, XModulePreset::C_presetSlotCount> presets;
    std::unique_ptr<XComponentEditingAttributes> editingAttributes;

    /** The shape the current values were built for: inputs (at least 1), outputs or bands (at
        least 1) and the definition's parameter count; -1 before the first build. */
    juce::int32 currentValueInputCount = -1;
    juce::int32 currentValueOutputCount = -1;
    juce::int32 currentValueParameterCount = -1;

    XListenerArray<XModuleComponentListener> currentValueListeners;
    juce::uint32 linkLoopMark = 0;

    //==============================================================================
    static const juce::String C_moduleDSPTypeTag;
    static const juce::String C_spaceString;

    /** The allocators of the compile in progress (null between compiles). */
    static XUniqueAudioIOBufferID* C_audioIOBufferSequencePtr;
    static XUniqueLogicIOBufferID* C_logicIOBufferSequencePtr;

    static XModuleParamCopyBuffer C_globalModuleParamCopyBuffer;

protected:
    /** Sequencing of this module alone (steps before its destinations are asked): the highest
        hop count on its connected inputs, its own hop count on itself and its outputs, and the
        compiled mark. False, nothing marked, while an input lacks its hop count. The feedback
        module overrides it. */
    virtual bool xsequenceOwnOutputs();

    /** The highest hop count on the connected inputs (0 for a source); false while one of them
        has none yet, or a connected input is no input (logged). */
    bool xfindInputHopCount();

    /** Takes the hop count, gives it to the connected outputs and marks the module compiled. */
    void xtakeHopCount (juce::int32 hop);

    /** Whether the link-loop walk continues through this module; modules that may close a
        loop answer false. */
    virtual bool xlinkLoopWalksThrough() const { return true; }

    /** One module's share of the release: its own outputs, its inputs' links, and the modules
        upstream appended to be released after it. */
    virtual void xreleaseOwnBuffers (std::vector<XCompilableComponent*>& upstream);

    /** The compilable point at an index below the declared count, or null. */
    XCompilableIO* xinputPoint (int index) const;
    XCompilableIO* xoutputPoint (int index) const;

    /** Records the shape the current values now stand for. */
    void xrecordCurrentValueLayout();

    /** Replaces the current values with the PRESET 1000 of the first DSP_PARAMETER element that
        matches the module; the texts of the parameter files on failure. */
    bool xapplyParameterDocument (const juce::XmlElement& root, juce::String& errorText);

    static const juce::String& xinternalError (const char* code, juce::String& storage);

private:
    friend class XCompilableIO;
    friend class XSequencingWalk;

    /** xreGenerateCurrentValueList's walk, a unit's values taken as the source gives them. */
    XUnitValuesRead xgenerateCurrentValues (bool reset, bool fromDevice, juce::uint64 deviceID, const XUnitValueSource& source);
};

/** Holds the two class-static allocators for one compile: set on construction when no other
    compile holds them, cleared on every way out. A compile entered while another runs (from a
    modal box's loop) finds XisHeld() false and must refuse. */
class XIOBufferAllocatorScope
{
public:
    XIOBufferAllocatorScope (XUniqueAudioIOBufferID* audio, XUniqueLogicIOBufferID* logic);
    ~XIOBufferAllocatorScope();

    bool XisHeld() const noexcept { return held; }

    /** Clears both pointers early (an invalid sequence); the scope still releases nothing else. */
    void XclearAllocators();

private:
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (XIOBufferAllocatorScope)
};
