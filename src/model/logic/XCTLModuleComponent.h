#pragma once

#include "net/proxies/XDSPProxy.h"

#include "ids/XDSPQueltoParameterID.h"
#include "model/dsp/XCompilableComponent.h"
#include "model/project/XReference.h"

#include <atomic>
#include <memory>

class XDSPModuleDefinition;
class XDSPParameterID;
class XDSPVarnelNetlist;
class XControlBaseComponent;

/** The change list of one evaluation pass: pointers to the blocks' own target strings (null
    where a block has no target for a channel) and, at the same positions, the new values as
    text. */
using XCTLTargetList = juce::Array<juce::String*>;

/** Told by a block that received data from the network and wants an evaluation pass. Called
    on the receiving thread (or the evaluating one); it must return at once. */
class XCTLModuleListener
{
public:
    virtual ~XCTLModuleListener() = default;
    virtual void XctlModuleDataPending() = 0;
};

/** The view of the value table that one evaluation of a block works on: the driver's three
    arrays and its change list. Buffer numbers come from the block's buffer table, which the
    driver has checked against the size of the arrays before the first pass. */
struct XCTLEvaluation
{
    juce::var** values;
    bool* valid;
    bool* changed;
    XCTLTargetList& targets;
    juce::StringArray& texts;

    juce::var& Xvalue (int buffer) const noexcept   { return *values[buffer]; }
    bool XisValid (int buffer) const noexcept       { return valid[buffer]; }
    bool XisChanged (int buffer) const noexcept     { return changed[buffer]; }

    /** Replaces the buffer's value and marks it valid and changed. */
    void Xwrite (int buffer, juce::var value) const
    {
        *values[buffer] = std::move (value);
        valid[buffer] = changed[buffer] = true;
    }

    void Xappend (juce::String* target, const juce::String& text) const
    {
        targets.add (target);
        texts.add (text);
    }
};

//==============================================================================
/** The abstract root of every control-logic block: its compiled ID, the parameter it bridges
    (when it holds one), the block mutex and update-pending flag of the evaluation contract and
    the listeners that want to hear of received data. */
class XCTLModuleComponent : public XCompilableComponent,
                            public XReferenceHolder
{
public:
    XCTLModuleComponent() = default;
    ~XCTLModuleComponent() override;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;

    const juce::String& XgetModuleDefinitionName() override;
    XVarnelProcessType XdetermineVarnelProcessType (QueltoValueDataType) override { return VARNEL_PROCESS_CTL; }
    XComponentEditingAttributes* XcreateEditingAttributes() override;

    //==============================================================================
    // The evaluation contract.

    /** Builds the block's targets, reads its start values and sets update-pending. */
    virtual void XinitializeProcessControl();

    /** Releases what initialisation built; may be called again. */
    virtual void XcleanupProcessControl() {}

    /** Whether the block wants evaluating in this pass. */
    virtual bool XneedToProcessModule (bool* changedFlags);

    /** One evaluation; the integer is the size of the value table. */
    virtual void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                        XCTLTargetList& targets, juce::StringArray& valueTexts);

    /** A new value, as text, for one of the block's parameters, addressed as in its target
        string; the block applies what it takes and asks for an evaluation. */
    virtual void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText);

    //==============================================================================
    /** Takes a copy of a parameter of the three bridged kinds, unless the block holds one. */
    bool XaddDSPParameter (XDSPParameterID* parameter);
    XDSPParameterID* XgetDSPParameter() const noexcept { return parameterReference.get(); }

    /** The bridged parameter as the project's references see it. */
    void XforEachReference (const XReferenceVisit& visit) override;

    /** The evaluation driver's registration for received data. */
    void XaddListener (XCTLModuleListener* listener);
    void XremoveListener (XCTLModuleListener* listener);

    bool XisUpdatePending() const noexcept { return updatePending.load(); }

    juce::uint16 compiledID = 0;

    static const juce::String C_compileModIDTag;
    static const juce::MemoryBlock C_emptyMemoryBlock;

    /** The buffer table holds 64 inputs and 64 outputs: a block may have no more points. */
    static constexpr int C_maxPointsPerDirection = 64;

protected:
    /** Sets (clears) update-pending under the block mutex. */
    void xsetUpdatePending();
    void xclearUpdatePending();

    /** Tells every listener, last registered first. */
    void xnotifyListeners();

    /** Clamps the channel or user point counts of a block read from a file so that its points
        fit the buffer table; logs what it did. */
    void xclampPointCountsToTable();

    /** Whether the block's points fit the buffer table. */
    bool xpointsFitTable() const noexcept
    {
        return inputCount <= C_maxPointsPerDirection && outputCount <= C_maxPointsPerDirection;
    }

    /** Rebuilds the points after a count changed; refused (and undone by the caller) when they
        would not fit the buffer table. */
    bool xrebuildForCountChange (const juce::String& operation);

    std::unique_ptr<XDSPParameterID> parameterReference;
    std::atomic<bool> updatePending { false };
    juce::CriticalSection blockMutex;

private:
    /** Replaces the parameter reference with one of the element's kind; false when it does not load. */
    bool xloadParameterElement (juce::XmlElement& child, std::unique_ptr<XDSPParameterID> parameter, const char* failureText);

    juce::Array<XCTLModuleListener*> listeners;
    juce::CriticalSection listenerLock;
};

//==============================================================================
/** Every block: the table of the logic buffers its points read and write, its evaluation
    position (DYNAMIC_ID) and the buffer requests of the compile. */
class XCTLCompilableComponent : public XCTLModuleComponent
{
public:
    XCTLCompilableComponent() = default;
    ~XCTLCompilableComponent() override = default;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    bool XisSource() override;
    bool XisOutput() override;

    juce::uint16 XgetNextIOBuffer (QueltoIOType type, juce::uint16& audioMax, juce::uint16& logicMax) override;
    void XreleaseIOBuffer (QueltoIOType type, juce::uint16 buffer) override;
    juce::uint16 XgetEmptyInputIOBuffer (QueltoIOType type, juce::uint16& audioMax, juce::uint16& logicMax) override;
    juce::uint16 XgetEmptyOutputIOBuffer (QueltoIOType type, juce::uint16& audioMax, juce::uint16& logicMax) override;

    bool XneedToProcessModule (bool* changedFlags) override;

    //==============================================================================
    // What the compile of the control schematic asks of a block.

    /** Before a compile: takes the module definition again, clears the sequence and the
        compile flags and marks the links of the points for the compile. False (logged) when
        the definition is missing or the point lists disagree with the point counts. */
    bool XcompileInitialization();

    /** After the buffers are assigned, in evaluation order: the dynamic ID (DYNAMIC_ID) := position
        and the buffer table from the points' buffers (at most 64 of each direction). */
    void XsetCompiledPosition (juce::uint16 position);

    /** Writes every parameter of the definition that keeps a current value as its control-
        logic target and value text into the netlist: the channel passes (channel c, every aux)
        then the module pass, each parameter where its duplicate policy places it. Counts them
        and the polled ones (module types 1, 5 and 9) and stops, false, once more than
        C_maximumNetlistParameters were counted before a parameter or more than
        C_maximumNetlistMeters before a polled one; false (logged) too without a definition or
        when the netlist is full. A parameter ID without its definition is logged and skipped. */
    bool XwriteNetlistParam (XDSPVarnelNetlist& netlist, juce::uint32& parameterCount, juce::uint32& polledCount);

    //==============================================================================
    /** The buffer of input point i (output point j); reads of entries beyond the table give 0. */
    juce::int32 XgetInputBuffer (int i) const noexcept  { return juce::isPositiveAndBelow (i, C_maxPointsPerDirection) ? bufferTable[i] : 0; }
    juce::int32 XgetOutputBuffer (int j) const noexcept { return juce::isPositiveAndBelow (j, C_maxPointsPerDirection) ? bufferTable[64 + j] : 0; }

    /** The number of input (output) points that the table covers. */
    int XgetTableInputCount() const noexcept  { return juce::jlimit (0, C_maxPointsPerDirection, inputCount); }
    int XgetTableOutputCount() const noexcept { return juce::jlimit (0, C_maxPointsPerDirection, outputCount); }

    static constexpr int C_bufferTableSize = 128;

    /** The limits of the control-logic parameters a device netlist takes. */
    static constexpr juce::uint32 C_maximumNetlistParameters = 16384;
    static constexpr juce::uint32 C_maximumNetlistMeters = 2048;

    /** Entry i: buffer of input point i; entry 64 + j: buffer of output point j. */
    juce::int32 bufferTable[C_bufferTableSize] {};
    XDSPModuleDefinition* moduleDefinition = nullptr;

    static const juce::String C_dynamicIDTag;

protected:
    int xin (int i) const noexcept  { return bufferTable[i]; }
    int xout (int j) const noexcept { return bufferTable[64 + j]; }

    /** The target of a parameter of this block (process type 1, definition name, COMP_ID). */
    juce::String xtarget (int moduleType, int channel, int parameter);

    /** The start value of a parameter from the current values; void without one. */
    juce::var xstartValue (int moduleType, int channel, int parameter) const;

    /** The change-list texts of the three kinds of value. */
    static const juce::String& xlogicText (bool state) noexcept;
    static juce::String xnumberText (double value) { return juce::String (value); }
    static juce::String xbinaryText (const juce::MemoryBlock& bytes);

    /** Reads of table values: the logic and numeric views, and the bytes (null when the value
        holds none). */
    static bool xasLogic (const juce::var& value) { return (bool) value; }
    static double xasNumber (const juce::var& value) { return (double) value; }
    static int xasInteger (const juce::var& value);
    static const juce::MemoryBlock* xasBytes (const juce::var& value) { return value.getBinaryData(); }

    /** Numbers are reported when they differ; a NaN always differs. */
    static bool xdiffers (double a, double b) noexcept { return ! (a == b); }

    /** A logic text from outside counts as true only when it is exactly "1". */
    static bool xisOneText (const juce::String& text);

    /** A copy of the value's bytes, or an empty block when it holds none. */
    static juce::MemoryBlock xbytesOf (const juce::var& value);

    /** Whether a setting (from the preset or the network) lies within the limits the definition
        gives the parameter; logged with the operation when it does not. Settings that size or
        place what a block cuts or formats are refused outside them. */
    bool xwithinLimits (int parameter, juce::int64 value, const char* operation);

    /** Whether any input point's buffer is reported changed. */
    bool xanyInputChanged (const bool* changedFlags) const noexcept;

    /** Clears update-pending at the end of an evaluation (under the block mutex). */
    void xfinishEvaluation() { xclearUpdatePending(); }
};

//==============================================================================
/** Blocks whose points the user counts per type (the Lua script block). */
class XCTLCompilableUserDefinedComponent : public XCTLCompilableComponent
{
public:
    void XobjectInitialize() override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;

    /** Property rows 193 to 198: point type and direction of each. */
    struct XCountRow { QueltoPropertyID property; int pointType; bool input; };
    static const XCountRow C_countRows[6];
};

//==============================================================================
/** The feedback blocks: a loop through one never counts as a link loop, and the driver calls
    them at the start and at the end of every pass instead of asking them. */
class XCTLFeedbackModuleComponent : public XCTLCompilableComponent
{
public:
    bool XcheckLinkLoop (XComponent*, bool, unsigned int) override { return true; }
    bool XneedToProcessModule (bool*) override { return false; }

    /** After every other block of the pass: takes what reached the inputs. */
    virtual void XpostProcessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                            XCTLTargetList& targets, juce::StringArray& valueTexts) = 0;

protected:
    bool xlinkLoopWalksThrough() const override { return false; }
};

//==============================================================================
/** The I/O bridge blocks: the DSP proxy of the bridged parameter (bound by the evaluation
    driver) and the raw device range and control range between which values are mapped. */
class XCTLIOModuleComponent : public XCTLCompilableComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    /** Evaluated in every pass: it follows the device. */
    bool XneedToProcessModule (bool*) override { return true; }

    /** The driver binds the proxy of the bridged parameter before the first pass and unbinds
        it (empty) after the last, while no pass runs; the bridge holds a use of it meanwhile. */
    void XbindProxy (XDSPProxyHold proxy);
    XDSPProxy* XgetBoundProxy() const noexcept { return boundProxy.load(); }

    /** Whether a panel control suits the block (a logic bridge wants a raw range one wide). */
    virtual bool XcheckDSPRange (XControlBaseComponent* control) const { return control != nullptr; }

    /** Takes the ranges of the panel control the block is made from; false (the block's ranges
        unchanged) when the control does not suit it. */
    virtual bool XupdateDSPRange (XControlBaseComponent* control);

    static constexpr juce::int32 C_unsetMax = 2147483647;
    static constexpr juce::int32 C_unsetMin = -2147483647;

    juce::int32 dspMaximum = C_unsetMax;
    juce::int32 dspMinimum = C_unsetMin;
    double uiMaximum = 2147483647.0;
    double uiMinimum = -2147483647.0;
    double uiStep = 2147483647.0;

    static const juce::String C_uiMaxTag;
    static const juce::String C_uiMinTag;
    static const juce::String C_uiStepTag;
    static const juce::String C_dspMaxTag;
    static const juce::String C_dspMinTag;

protected:
    /** Sends a value through the bound proxy while it is online. */
    void xsendToProxy (juce::var value);

    /** The control's own raw range narrowed by its parameter's definition becomes the block's
        control range (in display units when asked), its parameter's raw limits the device range. */
    void xtakeControlRange (XControlBaseComponent& control, bool displayUnits);

    std::atomic<XDSPProxy*> boundProxy { nullptr };
    XDSPProxyHold boundHold;
};
