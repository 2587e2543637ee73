#pragma once

#include "model/core/QueltoContainer.h"
#include "model/core/XNamedComponent.h"

#include <deque>

class XLink;

/** A container that is also a named component of its parent: changes of its children mark it,
    and through the component chain its parents, modified. */
class XNamedContainer : public XBaseContainer,
                        public XNamedComponent
{
public:
    XNamedContainer() = default;
    ~XNamedContainer() override;

    bool XaddChild (XBaseObject* child) override;
    void XremoveChild (XBaseObject* child) override;
    using XBaseContainer::XremoveChild;

    bool XpropagateChildModifiedState (bool modified) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
};

enum QueltoUndoActionType
{
    C_undoAdded = 1,
    C_undoModified = 2,
    C_undoRemoved = 3,
    C_undoGroupStart = 4
};

/** One recorded change; owned entries own their object. A group start keeps the size the
    container had when the group opened, which an undo of the group puts back. A removal
    keeps the batch it was made in (0 for none), which tells what its recorded order means. */
struct XUndoEntry
{
    QueltoUndoActionType actionType = C_undoGroupStart;
    XBaseObject* object = nullptr;
    bool owned = false;
    juce::int32 containerWidth = 0;
    juce::int32 containerHeight = 0;
    juce::uint32 removalBatch = 0;
};

/** A named container with an undo buffer: additions, removals, link changes and snapshots of
    changed objects are recorded in groups, and one undo reverts the newest group. The buffer
    has no limit; removed objects it keeps are freed when the buffer is cleared or destroyed. */
class XUndoableContainer : public XNamedContainer
{
public:
    XUndoableContainer() = default;
    ~XUndoableContainer() override;

    bool XaddChild (XBaseObject* child) override;
    void XremoveChild (XBaseObject* child) override;
    using XBaseContainer::XremoveChild;
    void XclearContainer() override;

    void XpushUndoBufferStart();
    void XpushUndoBuffer (QueltoUndoActionType action, XBaseObject* object);
    void XperformUndoAction();

    /** Whether an undo has anything to revert. A buffer that holds nothing but one group-start
        marker (a group opened and left empty) loses the marker and answers false. */
    bool XcanUndo();
    void XclearUndoBuffer();

    /** The recorded entries, oldest first (read-only view for tests and diagnostics). */
    const std::deque<XUndoEntry*>& XgetUndoBuffer() const { return undoBuffer; }

    /** Every object the undo buffer holds (removed children and snapshots), oldest first: what
        they name is still named, as an undo brings it back. Objects still in the container are
        not visited. */
    void XforEachHeldObject (const std::function<void (XBaseObject&)>& visit) const;

    /** For each record of the buffer that will put a component ID back into a reference, that
        ID with the container it belongs to. */
    void XforEachRestoredReference (const std::function<void (const XBaseContainer& scope, juce::uint16 componentID)>& visit) const;

    bool undoing = false;
    bool grouping = false;
    bool loading = false;

protected:
    /** The removal steps every undoable container shares: hold the child for the buffer, remove
        it, mark modified and record it. */
    void xremoveChildRecorded (XBaseObject* child);

private:
    /** The live link that a link snapshot was taken of, or null. */
    XLink* xfindLiveLink (const XLink* snapshot, int direction);

    std::deque<XUndoEntry*> undoBuffer;
};
