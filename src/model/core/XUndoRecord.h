#pragma once

#include "model/core/QueltoBaseObject.h"

#include <functional>

class XBaseContainer;

/** What a step changed beyond the children of the container where the user acted: an entry it
    took from another component's list, an option it moved, the children of another container.
    It is kept in that container's undo group and put back by the group's undo once the group's
    components are back and before their links (or, when it asks to, before the components). A
    record holds what it changed by weak reference and puts it back only where that still
    stands as the step left it; otherwise it says, in one line, what it could not put back. */
class XUndoRecord
{
public:
    virtual ~XUndoRecord() = default;

    /** Puts back what the step took; a line naming what could not be put back goes to
        notRestored (the undo shows the lines of its group once, at its end). */
    virtual void XrestoreAfterUndo (juce::StringArray& notRestored) = 0;

    /** Whether the record puts back its part before the group's components rather than after:
        a record of what the step changed in a component the group also holds a snapshot of,
        which then finds the component as the record left it. */
    virtual bool XrestoresBeforeSnapshots() const { return false; }

    /** The component IDs the record will put back into a reference, each with the container
        the ID belongs to (the project for devices, a schematic for modules). */
    virtual void XforEachRestoredReference (const std::function<void (const XBaseContainer& scope, juce::uint16 componentID)>&) const {}

    /** The model objects the record keeps for its undo (taken out by the step). */
    virtual void XforEachHeldObject (const std::function<void (XBaseObject&)>&) const {}
};
