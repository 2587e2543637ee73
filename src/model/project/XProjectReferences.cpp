/*
 * Finds the references that objects of a project hold to devices, modules, presets and pages,
 * judges whether their targets exist, and re-points them when a paste, a replaced design or a
 * renamed page changes what they name. One recursive walk, xwalk, serves all of this. The guiding
 * rule is that a reference whose target is missing must not silently name another object that has
 * the same number, so it is moved to a number nothing holds or names. Named IDs are cached against
 * the containers' child change count, so code that re-points references calls XnoteChildChange
 * afterwards. XReferenceCopySource remembers the project copied from, which XfollowPaste compares
 * with the project pasted into.
 */
#include "model/project/XProjectReferences.h"

#include "model/core/XUndoableContainer.h"
#include "model/devices/XDeviceSchematics.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XCompilableComponent.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectPresets.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageRows.h"

#include <optional>
#include <unordered_set>

//==============================================================================
void XReferenceCopySource::XrecordProject (XProjectContainer* source)
{
    // Has to be worked out before project is overwritten below.
    const bool sameProject = source != nullptr && project.get() == source;
    // The old presets are kept for the comparison at the end. A moved-from map has no specified
    // content, so it is cleared below before it is filled again.
    const auto before = std::move (presets);
    project = source;
    deviceModels.clear();
    presets.clear();

    if (source == nullptr)
    {
        // Without a source project there is nothing the earlier pastes could stand for.
        brought.clear();
        return;
    }

    // Records which model each device ID meant at the time of the copy, so that a paste can tell
    // the same device from another one under the same ID.
    for (auto* child : source->children)
        if (dynamic_cast<XBaseDevice*> (child) != nullptr)
            deviceModels[child->componentID] = child->objectID;

    if (auto* list = source->XgetPresetContainer())
        for (auto* child : list->children)
            if (auto* preset = dynamic_cast<XProjectPreset*> (child); preset != nullptr && preset->presetID < XProjectPreset::C_slotCount)
                presets.emplace (preset->presetID, Preset { preset->name, preset->noMute });

    // What the pastes brought stands for the presets of this project as they were: kept for
    // those of the same number and name, forgotten for every other, and for the projects gone.
    if (! sameProject)
    {
        brought.clear();
        return;
    }

    // If slot 5 was "Night" at the last copy and still is, what the pastes brought for 5 stays;
    // once it is renamed or removed, the entry goes and the next paste brings the preset anew.
    const auto unchanged = [&] (juce::uint16 number)
    {
        auto was = before.find (number);
        auto now = presets.find (number);
        return was != before.end() && now != presets.end() && was->second.name == now->second.name;
    };

    brought.erase (std::remove_if (brought.begin(), brought.end(), [] (const BroughtInto& each) { return each.target.get() == nullptr; }),
                   brought.end());

    // The loop has no step of its own: erase returns the following entry, and an iterator to an
    // erased entry must not be advanced.
    for (auto& each : brought)
        for (auto preset = each.presets.begin(); preset != each.presets.end();)
            preset = unchanged (preset->first) ? std::next (preset) : each.presets.erase (preset);
}

std::map<juce::uint16, XReferenceCopySource::Brought>& XReferenceCopySource::XbroughtInto (const XProjectContainer& target)
{
    // The result refers into an element of brought, so a later call for another target may leave
    // it invalid; use it before asking again.
    for (auto& each : brought)
        if (each.target.get() == &target)
            return each.presets;

    brought.erase (std::remove_if (brought.begin(), brought.end(), [] (const BroughtInto& each) { return each.target.get() == nullptr; }),
                   brought.end());
    brought.push_back ({ const_cast<XProjectContainer*> (&target), {} });
    return brought.back().presets;
}

//==============================================================================
void XProjectReferences::xwalk (XBaseObject& object, bool held, bool includeHeld, const FoundVisit& visit)
{
    if (auto* holder = dynamic_cast<XReferenceHolder*> (&object))
    {
        // A holder's references are visited one after another, before its documents and children.
        // XreportForCompile, XtellHolders and XfollowPaste rely on this to recognise a holder by
        // comparing it with the last one seen.
        holder->XforEachReference ([&] (XReference& reference) { visit ({ *holder, object, reference, held }); });
        holder->XforEachDocumentBeside ([&] (XBaseContainer& document)
        {
            if (auto* documentObject = document.XgetContainerObject())
                xwalk (*documentObject, held, includeHeld, visit);
        });
    }

    auto* container = dynamic_cast<XBaseContainer*> (&object);

    // An object without children ends its branch here, after its own references were visited.
    if (container == nullptr)
        return;

    // A walk may re-point what it finds, never add or remove: the list is walked as it stands.
    for (auto* child : container->children)
        if (child != nullptr)
            xwalk (*child, held, includeHeld, visit);

    // Objects kept for undo are walked with held set, and everything below them inherits it, so
    // visitors can tell them from what is in the project now.
    if (includeHeld)
        if (auto* undoable = dynamic_cast<XUndoableContainer*> (container))
            undoable->XforEachHeldObject ([&] (XBaseObject& kept) { xwalk (kept, true, includeHeld, visit); });
}

void XProjectReferences::XforEachReference (bool held, const FoundVisit& visit)
{
    // The parameter held decides whether undo's objects are included; the walk itself starts in
    // the live project and therefore passes false for the state.
    xwalk (project, false, held, visit);

    // The project's members beside its children.
    if (auto* schedules = project.XgetScheduler())
        xwalk (*schedules, false, held, visit);

    if (auto* logic = project.XgetControlSchematic())
        xwalk (*logic, false, held, visit);
}

void XProjectReferences::XforEachReferenceBelow (XBaseObject& root, const FoundVisit& visit)
{
    // Leaves out what undo holds below the root.
    xwalk (root, false, false, visit);
}

//==============================================================================
XBaseObject* XProjectReferences::xdeviceOf (juce::uint16 deviceID) const
{
    // The stand-ins name whichever DSP device runs the project's schedules or control logic.
    if (deviceID == XReference::C_schedulerUnit || deviceID == XReference::C_controllerUnit)
    {
        // The first DSP device with the matching option set is taken, so the answer depends on the
        // order of the project's children.
        for (auto* child : project.children)
            if (auto* dsp = dynamic_cast<XVarnelDSPDevice*> (child))
                if (deviceID == XReference::C_schedulerUnit ? dsp->scheduleOption : dsp->controllerOption)
                    return child;

        return nullptr;
    }

    return project.XgetChildComponent (deviceID);
}

XSchematicContainer* XProjectReferences::xdesignOf (juce::uint16 deviceID) const
{
    // Null means either no such device or a device without a schematic; XcheckReference asks
    // xdeviceOf first to tell the two apart.
    auto* device = dynamic_cast<XBaseContainer*> (project.XgetChildComponent (deviceID));
    return device != nullptr ? XDeviceSchematics::XgetFirstSchematic (device->children) : nullptr;
}

// A module with 4 input channels takes channels 0 to 3; one with none still takes channel 0,
// because of the minimum of one pass. The value for the whole module fits any module.
bool XProjectReferences::XmoduleHasChannel (const XModuleConnectivityComponent& module, int channel)
{
    // The channel passes of a module's values run over its input channels, at least one.
    return channel == XReference::C_wholeModule || channel < juce::jmax (1, (int) module.inputChannelCount);
}

XProjectReferences::State XProjectReferences::XcheckReference (const XReference& reference, const XBaseObject& holder) const
{
    using Kind = XReference::Kind;

    switch (reference.kind)
    {
        case Kind::device:
            // Device 0 means unassigned, which is a valid state and not a missing target.
            return reference.deviceID == 0 || xdeviceOf (reference.deviceID) != nullptr ? State::stands : State::dangles;

        case Kind::module:
        {
            if (reference.deviceID == 0)
                return State::stands;

            XBaseContainer* scope = nullptr;

            if (reference.XnamesControlLogic())
                scope = project.XgetControlSchematic();
            else if (xdeviceOf (reference.deviceID) == nullptr)
                return State::dangles;
            else if (reference.deviceID != XReference::C_schedulerUnit)
                scope = xdesignOf (reference.deviceID);

            // A device without a design of its own answers for its parameters itself.
            if (scope == nullptr)
                return reference.XnamesControlLogic() ? State::dangles : State::stands;

            // An ID that now belongs to something other than a compilable component counts as
            // missing too.
            auto* module = dynamic_cast<XCompilableComponent*> (scope->XgetChildComponent (reference.moduleID));

            if (module == nullptr)
                return State::dangles;

            // The channel is not checked for blocks of the control logic.
            if (! reference.XnamesControlLogic() && ! XmoduleHasChannel (*module, reference.channel))
                return State::dangles;

            // The ID is taken, but the reference does not record which definition it meant, so
            // nothing can confirm that this is the same module.
            if (reference.definitionName.isEmpty())
                return State::unchecked;

            // The ID alone is not enough: module 7 deleted and its ID given to a module of another
            // definition makes the old reference dangle instead of driving the newcomer.
            return module->XgetModuleDefinitionName() == reference.definitionName ? State::stands : State::dangles;
        }

        case Kind::ownChannel:
        {
            // This kind names a channel of the holder itself, so there is no target to look up. A
            // holder that is not a module has no channel count to judge by and stands.
            auto* module = dynamic_cast<const XModuleConnectivityComponent*> (&holder);
            return module == nullptr || XmoduleHasChannel (*module, reference.channel) ? State::stands : State::dangles;
        }

        case Kind::preset:
        {
            auto* presets = project.XgetPresetContainer();

            // Without a preset list there is nothing to judge the number by, so the reference is
            // not reported.
            if (XProjectPreset::XisNoPreset (reference.preset) || presets == nullptr)
                return State::stands;

            for (auto* child : presets->children)
                if (auto* preset = dynamic_cast<XProjectPreset*> (child); preset != nullptr && preset->presetID == reference.preset)
                    return State::stands;

            return State::dangles;
        }

        case Kind::page:
            return XdocumentHoldsPage (holder, reference.page) ? State::stands : State::dangles;
    }

    // Reached only by a kind without a case above.
    return State::stands;
}

bool XProjectReferences::XhasDanglingReference (XReferenceHolder& holder, const XBaseObject& object, bool unchecked) const
{
    bool found = false;

    holder.XforEachReference ([&] (XReference& reference)
    {
        // The visit cannot be broken off, so once a hit is found the remaining references skip the
        // check.
        const auto state = found ? State::stands : XcheckReference (reference, object);
        found = found || state == State::dangles || (unchecked && state == State::unchecked);
    });

    return found;
}

//==============================================================================
void XProjectReferences::xrefreshNamedIDs()
{
    // One walk for every scope, kept while nothing changed that may change what is named.
    if (named.generation == XBaseContainer::XgetChildChangeCount())
        return;

    // Emptying the whole record drops the IDs of all scopes together. The stored count says which
    // state they belong to; re-pointing a reference does not move that count by itself, and
    // without XnoteChildChange the old IDs would be handed out here.
    named = {};
    named.generation = XBaseContainer::XgetChildChangeCount();
    xgatherNamedIDs (project);

    // The project's members beside its children.
    if (auto* schedules = project.XgetScheduler())
        xgatherNamedIDs (*schedules);

    if (auto* logic = project.XgetControlSchematic())
        xgatherNamedIDs (*logic);
}

void XProjectReferences::xgatherNamedIDs (XBaseObject& root)
{
    // Undo's objects are included, because an ID they name must not be given away before they come
    // back.
    xwalk (root, false, true, [this] (const Found& found)
    {
        const auto& reference = found.reference;

        // A module reference may enter two lists: its device ID among the devices and its module
        // ID under that device. The same ID may occur many times in a list.
        if (reference.XnamesDevice())
            named.devices.push_back (reference.deviceID);

        if (reference.kind == XReference::Kind::module)
            (reference.XnamesControlLogic() ? named.logic : named.modules[reference.deviceID]).push_back (reference.moduleID);
    });

    // What an undo record will put back counts as named too.
    const std::function<void (XBaseObject&)> records = [this, &records] (XBaseObject& object)
    {
        // Restored IDs are filed under the address of the container they will return to, apart
        // from the IDs that references name.
        if (auto* undoable = dynamic_cast<XUndoableContainer*> (&object))
            undoable->XforEachRestoredReference ([this] (const XBaseContainer& scope, juce::uint16 id) { named.restored[&scope].push_back (id); });

        // Only containers are descended into, since a leaf has no undo records of its own.
        if (auto* inner = dynamic_cast<XBaseContainer*> (&object))
            for (auto* child : inner->children)
                if (child != nullptr && dynamic_cast<XBaseContainer*> (child) != nullptr)
                    records (*child);
    };

    // The function object calls itself through a reference to this local variable, so it must not
    // be kept beyond this call.
    records (root);
}

void XProjectReferences::XcontainerAdded (XBaseObject& added)
{
    // Learnt so far and still standing: only the newcomer's bindings join. Otherwise the next
    // question walks everything anyway.
    if (named.generation == XBaseContainer::XgetChildChangeCount())
        xgatherNamedIDs (added);
}

void XProjectReferences::XforEachNamedComponentID (const XBaseContainer& container, const std::function<void (juce::uint16)>& visit)
{
    // Three kinds of container are told apart by address: the project numbers devices, the control
    // logic numbers blocks, and a device's design numbers modules. The casts bring both sides to
    // the same base so that the addresses compare correctly.
    const bool devices = &container == static_cast<XBaseContainer*> (&project);
    const bool logic = &container == static_cast<XBaseContainer*> (project.XgetControlSchematic());
    juce::uint16 designDevice = 0;

    if (! devices && ! logic)
    {
        // A design names its modules for the device that holds it in the project.
        auto* self = container.XgetContainerObject();
        auto* device = self != nullptr ? self->parent : nullptr;

        // The device must sit directly in the project and be the one its ID leads to; otherwise no
        // reference can mean this container, and nothing is visited.
        if (device == nullptr || device->parent != static_cast<XBaseObject*> (&project) || project.XgetChildComponent (device->componentID) != device)
            return;

        // References reach a device's first schematic and no other, so other containers under the
        // device have no named modules.
        if (xdesignOf (device->componentID) != &container)
            return;

        designDevice = device->componentID;
    }

    xrefreshNamedIDs();
    const auto& ids = devices ? named.devices : logic ? named.logic : named.modules[designDevice];

    // The visitor may get an ID more than once. It must not cause the IDs to be gathered again, as
    // that would replace the list being read here.
    for (auto id : ids)
        visit (id);

    if (auto restored = named.restored.find (&container); restored != named.restored.end())
        for (auto id : restored->second)
            visit (id);
}

// Returns an ID that no child holds, no reference names and no earlier call with the same set
// handed out, and adds it to that set. The result is 0 when nothing is free.
juce::uint16 XProjectReferences::xfreeUnnamedID (const XBaseContainer& container, std::set<juce::uint16>& taken)
{
    std::unordered_set<juce::uint16> named;
    // Gathered into a set, since the search below may ask for many numbers and the visited list
    // can repeat itself.
    XforEachNamedComponentID (container, [&named] (juce::uint16 id) { named.insert (id); });

    const auto free = [&] (juce::uint32 id)
    {
        // The set of taken IDs is needed beside the named ones, because references re-pointed
        // during the current walk are not in the cached IDs yet.
        return ! container.usedIDs.contains ((juce::int16) id) && named.count ((juce::uint16) id) == 0 && taken.count ((juce::uint16) id) == 0;
    };

    // Above everything held or named, so that the binding reads as naming what went; the
    // stand-ins stay out of reach.
    juce::uint32 highest = 0;

    for (auto* child : container.children)
        highest = juce::jmax (highest, (juce::uint32) child->componentID);

    for (auto id : named)
        if (id < XReference::C_controllerUnit)
            highest = juce::jmax (highest, (juce::uint32) id);

    for (auto id : taken)
        highest = juce::jmax (highest, (juce::uint32) id);

    // With children 1, 2 and 5 and a reference naming 9, the highest is 9 and the result 10; the
    // next call with the same set gives 11.
    for (auto id = highest + 1; id < XReference::C_controllerUnit; ++id)
        if (free (id))
            return *taken.insert ((juce::uint16) id).first;

    // No room above, so the lowest gap is used. The search starts at 1 because 0 means unassigned.
    for (juce::uint32 id = 1; id < XReference::C_controllerUnit; ++id)
        if (free (id))
            return *taken.insert ((juce::uint16) id).first;

    return 0;
}

juce::uint16 XProjectReferences::xfreeUnnamedPreset (std::set<juce::uint16>& taken)
{
    // An empty set is filled with the numbers that are named or held. A caller that fills the set
    // itself, as XfollowPaste does, can add numbers of its own to be avoided.
    if (taken.empty())
    {
        taken = XgetNamedPresets();

        if (auto* presets = project.XgetPresetContainer())
            for (auto* child : presets->children)
                if (auto* preset = dynamic_cast<XProjectPreset*> (child))
                    taken.insert (preset->presetID);
    }

    // Takes the number as 32 bits, because a 16-bit counter could never pass 0xFFFF and end the
    // loop below. The numbers that mean "no preset" are refused, or a missing preset would look
    // like an unassigned one.
    const auto take = [&taken] (juce::uint32 number) -> std::optional<juce::uint16>
    {
        if (taken.count ((juce::uint16) number) != 0 || XProjectPreset::XisNoPreset ((juce::uint16) number))
            return std::nullopt;

        taken.insert ((juce::uint16) number);
        return (juce::uint16) number;
    };

    // Searches from 199 downwards: with 199 and 198 taken the result is 197. The counter is signed
    // so that the loop can end after 0.
    for (int number = XProjectPreset::C_slotCount - 1; number >= 0; --number)
        if (auto free = take ((juce::uint32) number))
            return *free;

    // Every slot held or named: a number past them, which no preset can take.
    for (juce::uint32 number = XProjectPreset::C_slotCount + 1; number <= 0xFFFF; ++number)
        if (auto free = take (number))
            return *free;

    // Even with every number in use this stays outside the slots, so it cannot name a real preset.
    return XProjectPreset::C_slotCount + 1;
}

//==============================================================================
juce::String XProjectReferences::XdescribeHolder (const XBaseObject& object)
{
    juce::StringArray names;

    if (auto* holder = dynamic_cast<const XReferenceHolder*> (&object); holder != nullptr && holder->XgetHolderText().isNotEmpty())
        names.add (holder->XgetHolderText());

    // Collects names from the object outwards and stops before the project, whose own name would
    // be the same for every holder.
    for (auto* current = &object; current != nullptr && dynamic_cast<const XProjectContainer*> (current) == nullptr; current = current->parent)
        if (auto* named = dynamic_cast<const XNamedComponent*> (current); named != nullptr && named->name.isNotEmpty())
        {
            // A list that keeps the name it started with is known by its editor's label.
            const auto row = named->XgetEditorLabelRow();
            names.add (row >= 0 && named->XkeepsInitialName() ? XLabelText::XgetLabel (row) : named->name);
        }

    // An object without any name along the way is shown by its ID, such as "#12".
    if (names.isEmpty())
        return "#" + juce::String ((int) object.componentID);

    // The innermost name leads and the rest follow in brackets: "Level", "Mixer" and "Unit" become
    // "Level (Mixer, Unit)".
    auto text = names[0];

    if (names.size() > 1)
    {
        names.remove (0);
        text << " (" << names.joinIntoString (", ") << ")";
    }

    return text;
}

void XProjectReferences::XreportForCompile (juce::String& message, QueltoResultStatus& status)
{
    juce::StringArray dangling, unchecked;
    const XBaseObject* last = nullptr;
    bool lastDangles = false, lastUnchecked = false;

    XforEachReference (false, [&] (const Found& found)
    {
        // One line per holder, whatever number of its bindings are affected.
        if (&found.object != last)
        {
            last = &found.object;
            lastDangles = lastUnchecked = false;
        }

        const auto state = XcheckReference (found.reference, found.object);

        // The two states are tracked separately, so a holder with one missing and one unconfirmed
        // target appears in both lists.
        if (state == State::dangles && ! lastDangles)
        {
            lastDangles = true;
            // Holders whose descriptions are equal share a line, so the numbers logged at the end
            // count descriptions rather than objects.
            dangling.addIfNotAlreadyThere (XdescribeHolder (found.object));
        }
        else if (state == State::unchecked && ! lastUnchecked)
        {
            lastUnchecked = true;
            unchecked.addIfNotAlreadyThere (XdescribeHolder (found.object));
        }
    });

    // With nothing to report, neither the message nor the status is touched.
    if (dangling.isEmpty() && unchecked.isEmpty())
        return;

    if (! dangling.isEmpty())
        message << "\n" << XLiteral::XformatLiteral (XMessageRow::bindingsToNothingLeftOut, { dangling.joinIntoString ("\n") });

    if (! unchecked.isEmpty())
        message << "\n" << XLiteral::XformatLiteral (XMessageRow::bindingsWithoutDefinition, { unchecked.joinIntoString ("\n") });

    XraiseStatus (status, QUELTO_RESULT_WARNING);
    XLogger::Xlog (XLOG_WARNING, "XProjectReferences::XreportForCompile: " + juce::String (dangling.size()) + " holders bound to nothing, "
                                     + juce::String (unchecked.size()) + " unchecked");
}

//==============================================================================
namespace XProjectReferencesPaste
{
    /** The values a pasted copy (a device, a module) holds for preset slots. */
    bool holdsPreset (XBaseObject& copy, juce::uint16 slot)
    {
        // A device is asked as a whole, before the copy is tried as a module; dropPreset and
        // movePreset decide in the same order.
        if (auto* device = dynamic_cast<XDSPBaseDevice*> (&copy))
            return device->XhasPresetDefined (slot);

        auto* module = dynamic_cast<XCompilableComponent*> (&copy);
        return module != nullptr && module->XgetPreset (slot) != nullptr;
    }

    /** The copy holds no values for the slot any more. */
    void dropPreset (XBaseObject& copy, juce::uint16 slot)
    {
        if (auto* device = dynamic_cast<XDSPBaseDevice*> (&copy))
            device->XremovePresetValues (slot);
        else if (auto* module = dynamic_cast<XCompilableComponent*> (&copy))
            module->presets[slot].reset();
    }

    void movePreset (XBaseObject& copy, juce::uint16 from, juce::uint16 to)
    {
        auto* device = dynamic_cast<XDSPBaseDevice*> (&copy);
        auto* module = dynamic_cast<XCompilableComponent*> (&copy);

        // The old slot is emptied only when the copy reports success, so a failed move leaves the
        // values where they were.
        if ((device != nullptr && device->XcopyPresetValues (from, to)) || (device == nullptr && module != nullptr && module->XcopyPreset (from, to)))
            dropPreset (copy, from);
    }

    /** The name, or the name with " 2", " 3" ..., that no preset of the list bears. */
    juce::String freePresetName (const XProjectPresetContainer& list, const juce::String& name)
    {
        const auto borne = [&list] (const juce::String& candidate)
        {
            for (auto* child : list.children)
                if (auto* preset = dynamic_cast<XProjectPreset*> (child); preset != nullptr && preset->name == candidate)
                    return true;

            return false;
        };

        auto candidate = name;

        // The figure is added to the original name each time: with "Night" and "Night 2" in use
        // the result is "Night 3", not "Night 2 3".
        for (int figure = 2; borne (candidate); ++figure)
            candidate = name + " " + juce::String (figure);

        return candidate;
    }

    /** The first preset of the list that bears the name, or null. */
    XProjectPreset* presetNamed (const XProjectPresetContainer& list, const juce::String& name)
    {
        for (auto* child : list.children)
            if (auto* preset = dynamic_cast<XProjectPreset*> (child); preset != nullptr && preset->name == name)
                return preset;

        return nullptr;
    }
}

std::map<juce::uint16, juce::uint16> XProjectReferences::xbringPresets (const juce::Array<std::pair<juce::uint16, XBaseObject*>>& copies,
                                                                        XReferenceCopySource& source, const std::set<juce::uint16>& namedBeside,
                                                                        std::set<juce::uint16>& taken, juce::StringArray& leftOut)
{
    using namespace XProjectReferencesPaste;
    // Maps the preset number in the source project to the number it has here; a slot missing from
    // it was not brought.
    std::map<juce::uint16, juce::uint16> brought;
    auto* list = project.XgetPresetContainer();

    // Without a preset list nothing can be brought, and the copies keep their values as they are.
    if (list == nullptr)
        return brought;

    // The slots the copies hold values for are no stray's to take.
    std::map<juce::uint16, juce::Array<XBaseObject*>> holders;

    // Every slot with values is marked taken before any is moved, so a later move cannot land on
    // values that another preset of the same copies still needs.
    for (juce::uint16 slot = 0; slot < XProjectPreset::C_slotCount; ++slot)
        for (auto& each : copies)
            if (each.second != nullptr && holdsPreset (*each.second, slot))
            {
                holders[slot].add (each.second);
                taken.insert (slot);
            }

    // As the earlier pastes left it: this paste's own entries are written at the end.
    const auto remembered = source.XbroughtInto (project);

    for (auto& [slot, copiesHolding] : holders)
    {
        // Values of a preset the copy's project did not name are left to the project's
        // regeneration of missing presets, as before.
        const auto named = source.presets.find (slot);

        if (named == source.presets.end())
            continue;

        auto* here = list->XgetProjectPreset (slot);

        // The same number and the same name count as the same preset, so the values can stay in
        // their slot.
        if (here != nullptr && here->name == named->second.name)
        {
            brought[slot] = slot;
            continue;
        }

        // Brought by an earlier paste and still of the name it came under: joined as one of
        // the number and name is, unless its number holds the copies' values of another.
        if (auto earlier = remembered.find (slot); earlier != remembered.end())
        {
            // If slot 5 came in earlier as 199, a further paste puts its values into 199 again
            // instead of creating another preset. This holds only while 199 still bears the name
            // it was given then.
            const auto number = earlier->second.number;
            auto* there = list->XgetProjectPreset (number);

            if (there != nullptr && there->name == earlier->second.name && (number == slot || holders.count (number) == 0))
            {
                if (number != slot)
                    for (auto* copy : copiesHolding)
                        movePreset (*copy, slot, number);

                brought[slot] = number;
                continue;
            }
        }

        auto number = slot;

        // A slot that is free here is still avoided if another reference names it: that reference
        // dangles now and would suddenly recall the pasted preset.
        if (here != nullptr || namedBeside.count (slot) != 0)
        {
            number = xfreeUnnamedPreset (taken);

            // No number is free: the values go, as they would be recalled by the preset here of
            // their number, and the user hears which preset was left out.
            if (number >= XProjectPreset::C_slotCount)
            {
                XLogger::Xlog (XLOG_WARNING, "XProjectReferences::xbringPresets: No free preset for the pasted preset " + juce::String ((int) slot)
                                                 + " " + XLogger::XoutsideText (named->second.name) + ": its values are left out");

                // The slot is cleared in each copy that holds it, not only in the first.
                for (auto* copy : copiesHolding)
                    dropPreset (*copy, slot);

                leftOut.add (named->second.name);
                continue;
            }

            // The chosen number came from the set that includes each slot the copies use, so it
            // overwrites no values of theirs.
            for (auto* copy : copiesHolding)
                movePreset (*copy, slot, number);
        }

        // The name may gain a figure here, since the list refuses duplicates. If adding fails, the
        // slot is not recorded as brought, and followPreset treats its references by the remaining
        // rules.
        if (! list->XaddProjectPresetData (number, freePresetName (*list, named->second.name), named->second.noMute))
            continue;

        taken.insert (number);
        brought[slot] = number;
    }

    // The next paste of these presets here joins them while they keep their names.
    auto& memory = source.XbroughtInto (project);

    // Stores the name as it stands in this project, figure included, because that is what the next
    // paste compares. Source slot 5 "Night", brought as 199 "Night 2", is remembered as 5 to 199
    // with "Night 2".
    for (auto& [slot, number] : brought)
        if (auto* preset = list->XgetProjectPreset (number))
            memory[slot] = { number, preset->name };

    return brought;
}

// Reconnects references that were in the project before the paste: one that dangles, and whose
// holder kept the name of a preset just brought in, now names that preset.
void XProjectReferences::xfollowKeptPresetNames (const juce::Array<std::pair<juce::uint16, XBaseObject*>>& copies,
                                                 const std::map<juce::uint16, juce::uint16>& brought)
{
    auto* list = project.XgetPresetContainer();

    if (list == nullptr || brought.empty())
        return;

    std::map<juce::String, juce::uint16> byName;

    // If two brought numbers led to the same name, the first would be kept.
    for (auto& each : brought)
        if (auto* preset = list->XgetProjectPreset (each.second))
            byName.emplace (preset->name, each.second);

    // The copies' bindings follow the paste's own rule.
    std::unordered_set<const XReferenceHolder*> pasted;

    // Holders are recognised by address, so the copies' own references can be told from equal ones
    // elsewhere in the project.
    for (auto& each : copies)
        if (each.second != nullptr)
            XforEachReferenceBelow (*each.second, [&pasted] (const Found& found) { pasted.insert (&found.holder); });

    juce::Array<XReferenceHolder*> followed;

    XforEachReference (false, [&] (const Found& found)
    {
        auto& reference = found.reference;

        if (reference.kind != XReference::Kind::preset || pasted.count (&found.holder) != 0
            || XcheckReference (reference, found.object) != State::dangles)
            return;

        // Holders that kept no name are ruled out, so an empty name cannot match by chance.
        if (auto named = byName.find (found.holder.XgetKeptPresetName()); named != byName.end() && named->first.isNotEmpty())
        {
            reference.preset = named->second;
            followed.addIfNotAlreadyThere (&found.holder);
        }
    });

    // Told after the walk is over, and once per holder, so that a holder's reaction does not come
    // in the middle of it.
    for (auto* holder : followed)
        holder->XreferencesChanged();
}

// Each pair gives the original's ID and its copy. The copies must already be in the project, since
// their parent decides which ID table they enter. The presets are settled first, then the
// references of each copy, and the holders are told last.
XProjectReferences::XPasteDangling XProjectReferences::XfollowPaste (const juce::Array<std::pair<juce::uint16, XBaseObject*>>& copies,
                                                                      XReferenceCopySource& source)
{
    using Kind = XReference::Kind;

    // The components pasted along: their originals' IDs and their own.
    std::map<juce::uint16, juce::uint16> moved;

    // If device 3 was pasted as 8, references to 3 inside the copies will follow to 8. Copies
    // placed anywhere but directly in the project do not count as devices moved.
    for (auto& [originalID, copy] : copies)
        if (copy != nullptr && copy->parent == static_cast<XBaseObject*> (&project) && dynamic_cast<XBaseDevice*> (copy) != nullptr)
            moved[originalID] = copy->componentID;

    // The blocks of the control logic pasted along, likewise.
    std::map<juce::uint16, juce::uint16> movedBlocks;
    auto* logic = project.XgetControlSchematic();
    auto* logicObject = logic != nullptr ? logic->XgetContainerObject() : nullptr;

    // The parent is compared with the control logic itself, so blocks that lie deeper are not
    // entered.
    for (auto& [originalID, copy] : copies)
        if (copy != nullptr && logicObject != nullptr && copy->parent == logicObject && dynamic_cast<XCompilableComponent*> (copy) != nullptr)
            movedBlocks[originalID] = copy->componentID;

    // In the same project numbers still mean what they meant at the copy, so references may keep
    // targets that were not pasted along.
    const bool sameProject = source.project.get() == &project;
    std::map<juce::uint16, juce::uint16> strayDevices;                          // a device ID taken here by another model
    std::map<std::pair<juce::uint16, juce::uint16>, juce::uint16> strayModules;  // a module ID taken here by something else
    std::map<juce::uint16, juce::uint16> strayBlocks, strayPresets;              // a block ID held here, a preset that stays behind
    // These hold numbers handed out during this paste, which the cached named IDs cannot show yet;
    // without them two different missing targets could get the same free number.
    std::set<juce::uint16> takenDevices, takenBlocks, takenPresets;
    std::map<juce::uint16, std::set<juce::uint16>> takenModules;
    std::map<juce::uint16, juce::uint16> broughtPresets;
    auto* presets = project.XgetPresetContainer();
    XPasteDangling dangling;

    // A preset binding's line also names the preset its source meant.
    const auto dangle = [&dangling] (const XBaseObject& holder, const juce::String& preset = {})
    {
        // References are counted one by one, while the holder is listed once however many of them
        // dangle.
        ++dangling.bindings;
        auto text = XdescribeHolder (holder);

        if (preset.isNotEmpty())
            text << ": \"" << preset << "\"";

        dangling.holders.addIfNotAlreadyThere (text);
    };

    if (! sameProject)
    {
        // The numbers the project's other bindings name (undo's too), and the ones no preset
        // that stays behind may take: those, every preset's and the copies' own.
        std::map<juce::uint16, int> namedCounts;

        XforEachReference (true, [&namedCounts] (const Found& found)
        {
            if (found.reference.kind == Kind::preset)
                ++namedCounts[found.reference.preset];
        });

        // The copies are already in the project and were counted above, so their share is taken
        // off again. With preset 5 named three times, twice by the copies, one remains and 5
        // counts as named beside them.
        for (auto& each : copies)
            if (each.second != nullptr)
                XforEachReferenceBelow (*each.second, [&namedCounts] (const Found& found)
                {
                    if (found.reference.kind == Kind::preset)
                        --namedCounts[found.reference.preset];
                });

        std::set<juce::uint16> namedBeside;

        // Counts of zero are left out: those numbers are named by the copies alone.
        for (auto& [number, count] : namedCounts)
            if (count > 0)
                namedBeside.insert (number);

        takenPresets = XgetNamedPresets();

        if (presets != nullptr)
            for (auto* child : presets->children)
                if (auto* preset = dynamic_cast<XProjectPreset*> (child))
                    takenPresets.insert (preset->presetID);

        // Must come before the references are followed, as followPreset looks up the new numbers
        // here.
        broughtPresets = xbringPresets (copies, source, namedBeside, takenPresets, dangling.presetsLeftOut);
        // Runs while the copies' references still carry their source numbers; they are excluded
        // and handled further down.
        xfollowKeptPresetNames (copies, broughtPresets);
    }

    // A copy from another project recalls a preset of this project only where it came along or
    // bears the name the copy's project gave it: another preset of the number would be
    // recalled (and named) in its place.
    const auto followPreset = [&] (XReference& reference, const XBaseObject& holder, const juce::String& keptName)
    {
        // Unassigned references are left alone, and within the same project the number still means
        // the same preset.
        if (sameProject || XProjectPreset::XisNoPreset (reference.preset))
            return;

        if (auto brought = broughtPresets.find (reference.preset); brought != broughtPresets.end())
        {
            reference.preset = brought->second;
            return;
        }

        const auto named = source.presets.find (reference.preset);

        if (presets != nullptr && named != source.presets.end())
        {
            auto* here = presets->XgetProjectPreset (reference.preset);

            if (here != nullptr && here->name == named->second.name)
                return;

            // The number differs but the name is here: source preset 5 "Night" is re-pointed to 12
            // if "Night" is number 12 in this project.
            if (auto* byName = XProjectReferencesPaste::presetNamed (*presets, named->second.name))
            {
                reference.preset = byName->presetID;
                return;
            }
        }

        // Left behind: a number no preset holds, which no later preset takes over unseen.
        dangle (holder, named != source.presets.end() ? named->second.name : keptName);
        auto stray = strayPresets.find (reference.preset);

        // One replacement per missing preset, so references that shared a preset still share a
        // number afterwards.
        if (stray == strayPresets.end())
            stray = strayPresets.emplace (reference.preset, xfreeUnnamedPreset (takenPresets)).first;

        reference.preset = stray->second;
    };

    // A block of another project's control logic is not this project's block of its ID.
    const auto followBlock = [&] (XReference& reference, const XBaseObject& holder)
    {
        // The block was pasted along, so the reference goes to its copy, even within the same
        // project.
        if (auto moved = movedBlocks.find (reference.moduleID); moved != movedBlocks.end())
        {
            reference.moduleID = moved->second;
            return;
        }

        if (sameProject)
            return;

        dangle (holder);

        // No block has the ID here, so the reference already names nothing and can keep its
        // number.
        if (logic == nullptr || logic->XgetChildComponent (reference.moduleID) == nullptr)
            return;

        auto stray = strayBlocks.find (reference.moduleID);

        // Blocks are numbered within the control logic, so the free ID is sought there and not
        // among the devices.
        if (stray == strayBlocks.end())
            stray = strayBlocks.emplace (reference.moduleID, xfreeUnnamedID (*logic, takenBlocks)).first;

        reference.moduleID = stray->second;
    };

    for (auto& [originalID, copy] : copies)
    {
        if (copy == nullptr)
            continue;

        XforEachReferenceBelow (*copy, [&] (const Found& found)
        {
            auto& reference = found.reference;

            // Presets and control logic are settled first, because the steps below compare device
            // IDs.
            if (reference.kind == Kind::preset)
                return followPreset (reference, found.object, found.holder.XgetKeptPresetName());

            if (reference.XnamesControlLogic())
                return followBlock (reference, found.object);

            if (! reference.XnamesDevice() || reference.deviceID == XReference::C_schedulerUnit || reference.deviceID == XReference::C_controllerUnit)
                return;

            // Comes before the other device rules, so devices pasted together stay connected to
            // each other and not to the originals.
            if (auto target = moved.find (reference.deviceID); target != moved.end())
            {
                reference.deviceID = target->second;
                return;
            }

            // A served controller goes only with a copy of the controller.
            if (reference.exclusive)
            {
                // Set to unassigned and not counted as dangling, so the original keeps the
                // controller to itself.
                reference.deviceID = 0;
                return;
            }

            auto* here = project.XgetChildComponent (reference.deviceID);

            // A device that is not here leaves the binding dangling as it stands.
            if (here == nullptr)
            {
                dangle (found.object);
                return;
            }

            const auto model = source.deviceModels.find (reference.deviceID);
            // From another project, a device is taken as the same one when both its ID and its
            // object ID agree. If ID 3 is a different model here, the reference gets a free ID
            // instead of driving it.
            const bool sameModel = sameProject || (model != source.deviceModels.end() && model->second == here->objectID);

            if (! sameModel)
            {
                auto stray = strayDevices.find (reference.deviceID);

                if (stray == strayDevices.end())
                    stray = strayDevices.emplace (reference.deviceID, xfreeUnnamedID (project, takenDevices)).first;

                reference.deviceID = stray->second;
                dangle (found.object);
                return;
            }

            // The device matches, which settles a plain device reference; one to a module still
            // has to be checked inside the device.
            if (reference.kind != Kind::module)
                return;

            const auto state = XcheckReference (reference, found.object);

            // An unconfirmed module is left as it stands and is not counted as dangling here.
            if (state != State::dangles)
                return;

            dangle (found.object);

            // The module's ID holds something else here: the binding names a free ID instead.
            auto* design = xdesignOf (reference.deviceID);

            // Nothing holds the module ID, so the reference can keep it and simply dangles.
            if (design == nullptr || design->XgetChildComponent (reference.moduleID) == nullptr)
                return;

            // Module IDs are unique only within their device, hence the pair as key: module 4 of
            // device 2 and module 4 of device 3 need separate replacements.
            const auto key = std::make_pair (reference.deviceID, reference.moduleID);
            auto stray = strayModules.find (key);

            if (stray == strayModules.end())
                stray = strayModules.emplace (key, xfreeUnnamedID (*design, takenModules[reference.deviceID])).first;

            reference.moduleID = stray->second;
        });
    }

    // The loops above changed what is named without adding or removing a child, so the count is
    // moved by hand to discard the cached IDs.
    XBaseContainer::XnoteChildChange();

    for (auto& [originalID, copy] : copies)
    {
        if (copy == nullptr)
            continue;

        const XReferenceHolder* last = nullptr;

        // A second pass, so that holders are told only after the references in all copies have
        // their final targets. A holder without references is not reached.
        XforEachReferenceBelow (*copy, [&last] (const Found& found)
        {
            if (&found.holder != last)
            {
                last = &found.holder;
                found.holder.XpastedIntoProject();
            }
        });
    }

    return dangling;
}

void XProjectReferences::XfollowMovedDrivers (const std::map<juce::uint16, QueltoObjectID>& driverIDs)
{
    XforEachReference (false, [&driverIDs] (const Found& found)
    {
        auto& reference = found.reference;

        // A driver ID of 0 means the reference records no driver, so there is none to update.
        if (reference.kind != XReference::Kind::device || reference.driverID == 0)
            return;

        // The map goes from device ID to the driver's new ID; devices missing from it keep what
        // they had.
        if (auto moved = driverIDs.find (reference.deviceID); moved != driverIDs.end())
            reference.driverID = moved->second;
    });

    XBaseContainer::XnoteChildChange();
}

// Call it with the new design already in the device: the old module references are checked against
// it. The returned list describes the holders whose targets did not survive.
juce::StringArray XProjectReferences::XfollowReplacedDesign (XBaseObject& device)
{
    juce::StringArray left;
    auto* design = xdesignOf (device.componentID);

    // References find their device by ID, so if the ID leads to another object, none of them mean
    // this device.
    if (project.XgetChildComponent (device.componentID) != &device)
        return left;

    std::map<juce::uint16, juce::uint16> stray;
    std::set<juce::uint16> taken;

    // Undo's objects are included, or undoing a deletion would bring back a reference that names
    // an unrelated module of the new design.
    XforEachReference (true, [&] (const Found& found)
    {
        auto& reference = found.reference;

        if (reference.kind != XReference::Kind::module || reference.deviceID != device.componentID || reference.XnamesControlLogic())
            return;

        if (XcheckReference (reference, found.object) != State::dangles)
            return;

        // What undo holds is re-pointed but not reported, as the user cannot see it in the
        // project.
        if (! found.held)
            left.addIfNotAlreadyThere (XdescribeHolder (found.object));

        // What holds the ID now is another module: the binding names a free ID instead.
        if (design != nullptr && design->XgetChildComponent (reference.moduleID) != nullptr)
        {
            auto target = stray.find (reference.moduleID);

            // References to the same lost module share one new ID. If no ID is free,
            // xfreeUnnamedID gives 0.
            if (target == stray.end())
                target = stray.emplace (reference.moduleID, xfreeUnnamedID (*design, taken)).first;

            reference.moduleID = target->second;
        }
    });

    // The cached IDs are discarded first, so that a holder asking about named IDs while it is told
    // gets the new state.
    XBaseContainer::XnoteChildChange();
    XtellHolders();
    return left;
}

juce::StringArray XProjectReferences::XholdersOfPreset (juce::uint16 preset)
{
    juce::StringArray holders;

    // Looks at the live project only, so holders kept for undo are not listed.
    XforEachReference (false, [&] (const Found& found)
    {
        if (found.reference.kind == XReference::Kind::preset && found.reference.preset == preset)
            holders.addIfNotAlreadyThere (XdescribeHolder (found.object));
    });

    return holders;
}

std::set<juce::uint16> XProjectReferences::XgetNamedPresets()
{
    std::set<juce::uint16> presets;

    // Includes undo's objects, so a number that would be named again after an undo is not taken
    // for free.
    XforEachReference (true, [&] (const Found& found)
    {
        if (found.reference.kind == XReference::Kind::preset && ! XProjectPreset::XisNoPreset (found.reference.preset))
            presets.insert (found.reference.preset);
    });

    return presets;
}

bool XProjectReferences::XdocumentHoldsPage (const XBaseObject& holder, const juce::String& page)
{
    // The document is the one that holds the holder's own page; a page held by none (a page
    // on its own) has no pages beside it to judge by.
    auto* ownPage = holder.parent;
    // The holder is expected directly on its page, so its parent is the page and the page's parent
    // the document.
    auto* document = ownPage != nullptr ? dynamic_cast<const XBaseContainer*> (ownPage->parent) : nullptr;

    // An empty page name means unassigned and stands.
    if (page.isEmpty() || document == nullptr || ! document->children.contains (const_cast<XBaseObject*> (ownPage)))
        return true;

    for (auto* sibling : document->children)
        if (auto* named = dynamic_cast<const XNamedComponent*> (sibling); named != nullptr && named->name == page)
            return true;

    return false;
}

int XProjectReferences::XfollowRenamedPage (XBaseContainer& document, const juce::String& from, const juce::String& to)
{
    int followed = 0;

    // An empty old name is ignored: it would match the references without a page and assign them
    // all to the new one.
    if (auto* root = document.XgetContainerObject(); root != nullptr && from.isNotEmpty())
    {
        // The walk stays within this document, since page names are looked up among the pages
        // beside the holder. Undo's objects follow too, and they are included in the count
        // returned.
        xwalk (*root, false, true, [&] (const Found& found)
        {
            if (found.reference.kind == XReference::Kind::page && found.reference.page == from)
            {
                found.reference.page = to;
                ++followed;
            }
        });
    }

    return followed;
}

juce::StringArray XProjectReferences::XholdersOfPage (XBaseContainer& document, const juce::String& page)
{
    juce::StringArray holders;

    // Unlike the renaming, this lists live holders only, as its result is made of descriptions.
    if (auto* root = document.XgetContainerObject(); root != nullptr && page.isNotEmpty())
        xwalk (*root, false, false, [&] (const Found& found)
        {
            if (found.reference.kind == XReference::Kind::page && found.reference.page == page)
                holders.addIfNotAlreadyThere (XdescribeHolder (found.object));
        });

    return holders;
}

void XProjectReferences::XunassignPage (XBaseContainer& document, const juce::String& page)
{
    // Renaming to an empty name clears the references, and XdocumentHoldsPage treats an empty page
    // as standing.
    XfollowRenamedPage (document, page, {});
}

XProjectReferences* XProjectReferences::XofObject (const XBaseObject* object)
{
    auto* owner = XProjectContainer::XgetEnclosingProject (object);
    // Null for an object outside a project, so callers check the result before using it.
    return owner != nullptr ? &owner->XgetReferences() : nullptr;
}

void XProjectReferences::XtellHolders()
{
    const XReferenceHolder* last = nullptr;

    XforEachReference (false, [&last] (const Found& found)
    {
        // A holder's references arrive one after another, so comparing with the last holder is
        // enough to tell it once.
        if (&found.holder != last)
        {
            last = &found.holder;
            found.holder.XreferencesChanged();
        }
    });
}
