#pragma once

#include "model/core/QueltoContainer.h"
#include "model/core/XNamedComponent.h"
#include "model/core/XUndoRecord.h"

#include <deque>
#include <memory>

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
    C_undoGroupStart = 4,
    C_undoRecord = 5
};

/** One recorded change; owned entries own their object. A group start keeps the size the
    container had when the group opened, which an undo of the group puts back. A removal
    keeps the batch it was made in (0 for none), which tells what its recorded order means,
    and the child's place in the child list, where the undo puts it back (the netlist, the
    control logic and the saved file follow the child order).
    A record entry owns the record of what its step changed beyond the container's children. */
struct XUndoEntry
{
    QueltoUndoActionType actionType = C_undoGroupStart;
    XBaseObject* object = nullptr;
    bool owned = false;
    juce::int32 containerWidth = 0;
    juce::int32 containerHeight = 0;
    juce::uint32 removalBatch = 0;
    std::unique_ptr<XUndoRecord> record;
    /** A removal: the child's index in the child list (-1 unknown), as the removals before it
        left the list, or, taken out with others (XTakeOut), as it was before they all left. */
    int childIndex = -1;
    bool indexBeforeTakeOut = false;
};

/** A named container with an undo buffer: additions, removals, link changes and snapshots of
    changed objects are recorded in groups, and one undo reverts the newest group. The buffer
    has no limit; removed objects it keeps are freed when the buffer is cleared or destroyed.
    What a step changed beyond the container's children goes into its group as a record
    (XUndoRecord), put back after the group's components and before their links (a record of
    what the step changed in a component the group holds a snapshot of goes before the
    components); what a record could not put back is told once, at the end of the undo. */
class XUndoableContainer : public XNamedContainer
{
public:
    XUndoableContainer() = default;
    ~XUndoableContainer() override;

    using Entries = std::deque<XUndoEntry*>;

    bool XaddChild (XBaseObject* child) override;
    void XremoveChild (XBaseObject* child) override;
    using XBaseContainer::XremoveChild;
    void XclearContainer() override;

    void XpushUndoBufferStart();
    void XpushUndoBuffer (QueltoUndoActionType action, XBaseObject* object);

    /** Adds a record to the newest group (one of its own when the buffer is empty); dropped
        while the container loads or undoes. */
    void XpushUndoRecord (std::unique_ptr<XUndoRecord> record);
    void XperformUndoAction();

    /** Every object the buffer holds (removed children, snapshots) and every model object its
        records hold: what they name is still named, as an undo brings it back. Objects back in
        the container are not visited. */
    void XforEachHeldObject (const std::function<void (XBaseObject&)>& visit) const;

    /** For each record of the buffer, the component IDs it will put back into a reference,
        with the container those IDs belong to. */
    void XforEachRestoredReference (const std::function<void (const XBaseContainer& scope, juce::uint16 componentID)>& visit) const;

    /** Counts the changes of the buffer: each entry recorded and each undo. A record that took
        children of this container checks with it that nothing changed here since. */
    juce::uint64 XgetChangeCount() const noexcept { return changeCount; }

    /** While one lives, what the container records goes into a list of the capture's own
        instead of the buffer (the change belongs to a step of another container, which keeps
        it as a record). Entries not taken are discarded with it. */
    class XCapturedRecording
    {
    public:
        explicit XCapturedRecording (XUndoableContainer& source);
        ~XCapturedRecording();

        /** The entries recorded so far, oldest first; the capture holds none after. */
        Entries XtakeEntries();

    private:
        XUndoableContainer& container;
        Entries entries;
        Entries* outer;
        JUCE_DECLARE_NON_COPYABLE (XCapturedRecording)
    };

    /** Reverts captured entries (oldest first, taken from an XCapturedRecording) as an undo of
        this container would revert them as a group, and frees them: first the components they
        added leave (a component taken out may come back under the ID one added took), then
        the rest. Inside an undo of this container it runs within it; otherwise it is an undo
        of its own to the container's listeners. */
    void XrevertCapturedEntries (Entries& entries, juce::StringArray& notRestored);

    /** Frees entries as the buffer frees those it discards. */
    static void XdiscardEntries (Entries& entries);

    /** Tells an object an undo brought back, and everything it holds, to register again where
        its kind registers (XComponent::XrejoinAfterUndo). */
    static void XrejoinAfterUndo (XBaseObject& object, juce::StringArray& notRestored);

    /** Whether an undo has anything to revert. A buffer that holds nothing but one group-start
        marker (a group opened and left empty) loses the marker and answers false. */
    bool XcanUndo();
    void XclearUndoBuffer();

    /** The recorded entries, oldest first (read-only view for tests and diagnostics). */
    const std::deque<XUndoEntry*>& XgetUndoBuffer() const { return undoBuffer; }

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

    /** Reverts one group's entries, newest first, and frees them. */
    void xrevertGroup (Entries& group, juce::StringArray& notRestored);

    /** Where recording goes: the capture while one lives, else the buffer. */
    Entries& xrecording() { return capture != nullptr ? *capture : undoBuffer; }

    Entries undoBuffer;
    Entries* capture = nullptr;
    juce::uint64 changeCount = 0;
};
