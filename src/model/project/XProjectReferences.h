#pragma once

#include "model/project/XReference.h"
#include "model/devices/QueltoDevice.h"

#include <map>
#include <set>
#include <vector>

class XProjectContainer;
class XSchematicContainer;
class XModuleConnectivityComponent;

/** What a copy of components remembers of the project it was copied from: the project itself
    (weakly: the copy outlives it, and a saved copy of a project shares its project ID), the
    model of each of its devices and the name and mute option of each of its presets, which a
    paste into another project compares with the devices and presets there and brings along
    with the values the pasted devices hold for them. It also remembers where the pastes put
    the presets they brought into each other project, so that the next paste there joins them
    instead of bringing them again. */
struct XReferenceCopySource
{
    /** A preset of the project as it was at the copy. */
    struct Preset
    {
        juce::String name;
        bool noMute = true;
    };

    /** Where a paste put a preset of the copy's project: its number there and the name it came
        under. */
    struct Brought
    {
        juce::uint16 number = 0;
        juce::String name;
    };

    /** The presets the pastes brought into one project (weakly, by the object: a saved copy
        of it shares its project ID), by their number in the copy's project. */
    struct BroughtInto
    {
        juce::WeakReference<XProjectContainer> target;
        std::map<juce::uint16, Brought> presets;
    };

    juce::WeakReference<XProjectContainer> project;
    std::map<juce::uint16, QueltoObjectID> deviceModels;
    std::map<juce::uint16, Preset> presets;
    std::vector<BroughtInto> brought;

    /** Remembers the project, or forgets everything for none. A new copy of the same open
        project keeps where the pastes brought its presets whose names did not change; a copy
        of another forgets it. */
    void XrecordProject (XProjectContainer* source);

    /** Where the pastes brought this copy's presets into the project, made empty on first use. */
    std::map<juce::uint16, Brought>& XbroughtInto (const XProjectContainer& target);
};

/** The one home of a project's references: it finds every holder of a binding (the controls
    of every page and web page, the control-logic blocks, the 3rd-party lists, the modules' own
    3rd-party names, the schedules, the DSP devices' served controllers), each of which answers
    for its own bindings (XReferenceHolder), and every binding that an undo entry still holds.
    Finding, checking (open, compile, import), re-pointing (paste, a driver that moved) and the
    ID allocator's question go through it. A binding whose target went dangles: it keeps naming
    it, its holder shows it, the compile leaves it out and says which, and no ID it names is
    handed out again. Message thread only. */
class XProjectReferences : public XComponentIDReservations,
                           private juce::AsyncUpdater
{
public:
    explicit XProjectReferences (XProjectContainer& owner) : project (owner) {}
    ~XProjectReferences() override { cancelPendingUpdate(); }

    /** What a binding finds of its target. */
    enum class State
    {
        stands,      // its target is there as it names it
        dangles,     // its target went, or what holds its ID now is not what it names
        unchecked    // an older binding without a definition name: a module of its ID is there
    };

    /** One binding found by a walk, with its holder. */
    struct Found
    {
        XReferenceHolder& holder;
        XBaseObject& object;     // the holder as an object
        XReference& reference;
        bool held;               // kept by an undo entry, not in the project as it stands
    };

    using FoundVisit = std::function<void (const Found&)>;

    /** Every binding of the project as it stands, and with held those undo entries keep. */
    void XforEachReference (bool held, const FoundVisit& visit);

    /** Every binding below an object (the object itself included), as it stands. */
    static void XforEachReferenceBelow (XBaseObject& root, const FoundVisit& visit);

    /** What the binding finds in the project; holder is the object holding it. */
    State XcheckReference (const XReference& reference, const XBaseObject& holder) const;

    /** Whether any binding of the holder dangles (or, with unchecked, is not checked either). */
    bool XhasDanglingReference (XReferenceHolder& holder, const XBaseObject& object, bool unchecked = false) const;

    /** Whether the channel lies within the module's channels (the whole module always does). */
    static bool XmoduleHasChannel (const XModuleConnectivityComponent& module, int channel);

    /** The IDs the bindings of the project, live or held, name in one of its containers: device
        IDs in the project itself, module IDs in a device's design or in the control logic. */
    void XforEachNamedComponentID (const XBaseContainer& container, const std::function<void (juce::uint16)>& visit) override;
    /** What the container's bindings name joins the IDs learnt so far. */
    void XcontainerAdded (XBaseObject& added) override;

    //==============================================================================
    /** The compile's part: one line (a warning) for each holder of a binding that dangles and
        one for each holder of a binding that names no definition, appended to the message
        with the status raised to a warning. The bindings themselves are left out where each
        compile writes them. */
    void XreportForCompile (juce::String& message, QueltoResultStatus& status);

    /** What a paste left dangling: the number of bindings, and their holders (one text each);
        and the presets of the copies that no number was free for (their names). */
    struct XPasteDangling
    {
        int bindings = 0;
        juce::StringArray holders;
        juce::StringArray presetsLeftOut;
    };

    /** After a paste: the bindings held by the pasted copies (each with the component ID its
        original had) follow the components pasted along (devices, control-logic blocks); a
        binding to a component not pasted is kept where the project's component of that ID is
        what it names (for a copy from another project: a device of the same model, a module of
        the definition and channel; never a block of another project's control logic), and is
        otherwise made to dangle.

        A copy from another project first brings the presets the copies (devices, modules) hold
        values for, with the name and mute option the copy's project gave them: at their
        number where no preset here holds it and no binding here names it, else at a free
        number from the highest slot down, the copies' values moved there; a name a preset here
        bears under another number takes " 2" (or the next figure free), so that nothing held
        here changes. A preset here of the number and the name takes the values as they stand,
        and so does one an earlier paste from the copy's project brought here while it bears the
        name it came under (the values moved to its number). With no number free, a preset's
        values are dropped from the copies and its name told (presetsLeftOut). The project's
        preset buttons left on no preset that keep the name of a preset brought recall it.
        Then a binding to a preset follows it where it was brought, keeps its number where the
        preset here of that number bears the name, recalls the preset here of the name where
        one bears it, and otherwise recalls a free number from the highest slot down, which no
        preset holds. The holders are told (XpastedIntoProject). Where the presets were
        brought is remembered in the source. */
    XPasteDangling XfollowPaste (const juce::Array<std::pair<juce::uint16, XBaseObject*>>& copies, XReferenceCopySource& source);

    /** After devices took other Lua driver IDs (device component ID to new driver ID): every
        binding that speaks a driver to such a device speaks the new one. */
    void XfollowMovedDrivers (const std::map<juce::uint16, QueltoObjectID>& driverIDs);

    /** After a device's design was replaced (a design imported or read back): a binding to a
        module of the device is kept where the new design has a module of that ID, definition
        and channel, and is otherwise made to dangle. The holders whose bindings were left
        dangling, one text each. */
    juce::StringArray XfollowReplacedDesign (XBaseObject& device);

    /** The holders of the project as it stands that recall a preset (schedules, preset
        buttons), one text each. */
    juce::StringArray XholdersOfPreset (juce::uint16 preset);

    /** The preset numbers the bindings of the project name, live or held for undo: a new
        preset does not take one of them over. */
    std::set<juce::uint16> XgetNamedPresets();

    /** Whether the document that holds a holder's page has a page of the name (no name: true). */
    static bool XdocumentHoldsPage (const XBaseObject& holder, const juce::String& page);

    /** A page of a document (a controller's, a web server's) renamed: every page button of
        the document that opens it opens it under its new name, those kept by undo too. The
        number of buttons that follow. */
    static int XfollowRenamedPage (XBaseContainer& document, const juce::String& from, const juce::String& to);

    /** The page buttons of a document that open a page, one text each. */
    static juce::StringArray XholdersOfPage (XBaseContainer& document, const juce::String& page);

    /** A page of a document deleted: the page buttons that opened it open no page. */
    static void XunassignPage (XBaseContainer& document, const juce::String& page);

    /** Tells every holder of the project that what its bindings name may have changed. */
    void XtellHolders();

    /** A target was placed, removed or changed its channels: the holders are told once, after
        the edits of this turn of the message loop. */
    void XtargetsChanged() { triggerAsyncUpdate(); }

    /** While one lives, a binding that dangles keeps the unit and address it last compiled
        for when the devices rebind their pages (a save): a file is written back with the
        bindings as they were read. A compile leaves them without either. */
    class XKeepCachedUnits
    {
    public:
        explicit XKeepCachedUnits (XProjectReferences& r) : references (r), previous (r.keepingCachedUnits) { r.keepingCachedUnits = true; }
        ~XKeepCachedUnits() { references.keepingCachedUnits = previous; }

    private:
        XProjectReferences& references;
        const bool previous;
        JUCE_DECLARE_NON_COPYABLE (XKeepCachedUnits)
    };

    bool XkeepsCachedUnits() const noexcept { return keepingCachedUnits; }

    /** While one lives, the XML written is a unit's image (a panel's or controller's file, a
        mini panel's design, the controllers a DSP unit serves): a binding that dangles is left
        out of it, as every compile leaves it out, instead of one addressing unit 0. A project
        file is never written meanwhile. Message thread only. */
    class XWritingUnitImage
    {
    public:
        XWritingUnitImage() { ++unitImageDepth; }
        ~XWritingUnitImage() { --unitImageDepth; }

    private:
        JUCE_DECLARE_NON_COPYABLE (XWritingUnitImage)
    };

    static bool XwritesUnitImage() noexcept { return unitImageDepth > 0; }

    /** The references of the project that holds an object, or null outside one. */
    static XProjectReferences* XofObject (const XBaseObject* object);

    /** A text naming the holder for the user as the window shows it: its name (a control
        without one by its type and ID), then its page and device; a list that keeps the name
        it started with by its editor's title, in the language in use. */
    static juce::String XdescribeHolder (const XBaseObject& object);

private:
    /** The design of the project's device of that ID, or null. */
    XSchematicContainer* xdesignOf (juce::uint16 deviceID) const;
    /** The project's device of that ID, the stand-ins resolved; null for none. */
    XBaseObject* xdeviceOf (juce::uint16 deviceID) const;
    /** A component ID of the container that no child holds and no binding names. */
    juce::uint16 xfreeUnnamedID (const XBaseContainer& container, std::set<juce::uint16>& taken);
    /** A preset number that no preset holds and no binding names, the highest slot first (the
        preset dialog offers the lowest); past the slots when every slot is taken. */
    juce::uint16 xfreeUnnamedPreset (std::set<juce::uint16>& taken);

    /** The paste's first step for a copy from another project (XfollowPaste): the presets the
        copies hold values for that the copy's project named, added here or joined; each one's
        number here by its number there, also remembered in the source. namedBeside: the
        numbers bindings here name, the copies' aside; taken: the numbers no stray may take;
        leftOut: the names of those no number was free for. */
    std::map<juce::uint16, juce::uint16> xbringPresets (const juce::Array<std::pair<juce::uint16, XBaseObject*>>& copies,
                                                        XReferenceCopySource& source, const std::set<juce::uint16>& namedBeside,
                                                        std::set<juce::uint16>& taken, juce::StringArray& leftOut);

    /** The holders of the project, the copies aside, that recall no preset and keep the name of
        one just brought (by its number here) recall it. */
    void xfollowKeptPresetNames (const juce::Array<std::pair<juce::uint16, XBaseObject*>>& copies,
                                 const std::map<juce::uint16, juce::uint16>& brought);

    static void xwalk (XBaseObject& object, bool held, bool includeHeld, const FoundVisit& visit);

    /** The IDs the bindings name, by scope, from one walk at a count of child changes. */
    struct NamedIDs
    {
        juce::uint64 generation = ~(juce::uint64) 0;
        std::vector<juce::uint16> devices, logic;
        std::map<juce::uint16, std::vector<juce::uint16>> modules;    // by the device's ID
        std::map<const XBaseContainer*, std::vector<juce::uint16>> restored;
    };

    void xrefreshNamedIDs();
    /** Adds what the bindings below the object name, live or held, to the IDs learnt. */
    void xgatherNamedIDs (XBaseObject& root);
    void handleAsyncUpdate() override { XtellHolders(); }

    XProjectContainer& project;
    bool keepingCachedUnits = false;
    static inline int unitImageDepth = 0;
    NamedIDs named;
};
