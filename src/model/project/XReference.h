#pragma once

#include "model/core/QueltoContainer.h"

#include <functional>

class XDSPParameterID;

/** One binding as its holder hands it to the project's references: what it names, by the
    numbers and names the holder stores. A walk reads it and may re-point it (a paste, a driver
    that moved); the holder then takes back what changed. A reference is never cut when its
    target goes: it keeps naming the target, and nothing placed later takes its place. */
struct XReference
{
    enum class Kind
    {
        device,       // a device of the project by component ID (generic, Lua-driver, Brimcastel, served controllers)
        module,       // a parameter of a module of a device's design (or of a control-logic block), by ID, definition and channel
        ownChannel,   // a channel of the holder module itself (its own 3rd-party names)
        preset,       // a project preset by number
        page          // a page of the holder's own document by name
    };

    /** Stand-ins for the project's scheduler unit and controller unit (the control logic). */
    static constexpr juce::uint16 C_schedulerUnit = 65535, C_controllerUnit = 65534;
    /** The channel of a parameter of the module as a whole. */
    static constexpr int C_wholeModule = 255;

    Kind kind = Kind::device;
    juce::uint16 deviceID = 0;       // device and module kinds: 0 names no device
    juce::uint16 moduleID = 0;       // module kind
    juce::String definitionName;     // module kind: empty where an older file stored none
    int channel = C_wholeModule;     // module and own-channel kinds
    QueltoObjectID driverID = 0;     // device kind: the Lua driver or protocol the binding speaks (0: none)
    bool exclusive = false;          // device kind: serves its holder alone (a served controller); a copy keeps it only
                                     // with a copy of its target, and a holder given 0 drops it
    juce::uint16 preset = 0;         // preset kind
    juce::String page;               // page kind

    /** Whether a device or module binding names a device at all (0 names none). */
    bool XnamesDevice() const noexcept { return (kind == Kind::device || kind == Kind::module) && deviceID != 0; }

    /** Whether a module binding names a block of the project's control logic. */
    bool XnamesControlLogic() const noexcept { return kind == Kind::module && deviceID == C_controllerUnit; }

    /** The binding a bound parameter ID makes: a module binding for the own families'
        parameters, a device binding (with its protocol) for generic and Lua-driver ones and for
        Brimcastel ones (named by their AW names, not by module ID). */
    static XReference XofParameter (const XDSPParameterID& parameter);

    /** The binding of a holder that recalls a project preset by number. */
    static XReference XofPreset (juce::uint16 preset);

    /** Writes a re-pointed binding back into its parameter ID (device, module, protocol) and
        makes its keys again; true when anything changed. */
    static bool XapplyToParameter (const XReference& reference, XDSPParameterID& parameter);
};

using XReferenceVisit = std::function<void (XReference&)>;

/** An object that holds bindings: it answers for its own, so that the project's references
    (XProjectReferences) need to know none of its fields. */
class XReferenceHolder
{
public:
    virtual ~XReferenceHolder() = default;

    /** Hands each binding to the visit in turn, then takes back what the visit changed. */
    virtual void XforEachReference (const XReferenceVisit& visit) = 0;

    /** The documents the holder keeps beside its children (a DSP device's built-in and CAN
        controllers), whose holders are walked too. */
    virtual void XforEachDocumentBeside (const std::function<void (XBaseContainer&)>& visit) { juce::ignoreUnused (visit); }

    /** Told when what its bindings name may have changed (a target went, came back or was
        replaced): a holder that shows itself tells its views. */
    virtual void XreferencesChanged() {}

    /** Told once after a paste brought the holder into a project and its bindings followed:
        a holder that shows what it names by the target's name takes that name from there. */
    virtual void XpastedIntoProject() {}

    /** How the user knows the holder when it has no name of its own (empty: by its name). */
    virtual juce::String XgetHolderText() const { return {}; }

    /** The name a holder keeps of the preset it recalls, also while no preset of its number
        is there (empty: it keeps none). */
    virtual juce::String XgetKeptPresetName() const { return {}; }
};
