#include "model/core/XUndoableContainer.h"

#include "ids/XUniqueName.h"
#include "model/core/RUZ.h"
#include "model/core/XConnectivityComponent.h"
#include "model/core/XLink.h"
#include "model/core/XNamedComponent.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XSameClassCast.h"

#include <algorithm>
#include <optional>

//==============================================================================
XNamedContainer::~XNamedContainer()
{
    // The children go while the component part still stands, so nothing they do on the way out
    // can reach a half-destroyed parent.
    auto remaining = children;
    children.clear();

    for (auto* child : remaining)
        delete child;
}

bool XNamedContainer::XaddChild (XBaseObject* child)
{
    if (! XBaseContainer::XaddChild (child))
        return false;

    XpropagateParentModifiedState (true);
    return true;
}

void XNamedContainer::XremoveChild (XBaseObject* child)
{
    XBaseContainer::XremoveChild (child);
    XpropagateParentModifiedState (true);
}

bool XNamedContainer::XpropagateChildModifiedState (bool newModified)
{
    modified = newModified;

    if (newModified)
        sendChangeMessage();

    XClassRunCast<XComponent> asComponent;

    for (auto* child : children)
        if (auto* component = asComponent (child))
            component->XpropagateChildModifiedState (newModified);

    return true;
}

void XNamedContainer::changeListenerCallback (juce::ChangeBroadcaster*)
{
    modified = true;
    sendChangeMessage();
}

//==============================================================================
XUndoableContainer::~XUndoableContainer()
{
    XclearUndoBuffer();
    undoing = false;
}

bool XUndoableContainer::XaddChild (XBaseObject* child)
{
    if (! XBaseContainer::XaddChild (child))
        return false;

    XpropagateParentModifiedState (true);
    XpushUndoBufferStart();
    XpushUndoBuffer (C_undoAdded, child);
    return true;
}

void XUndoableContainer::xremoveChildRecorded (XBaseObject* child)
{
    const bool recorded = child != nullptr && ! loading && ! undoing;
    int index = -1;
    bool beforeTakeOut = false;

    if (recorded)
    {
        child->undoHold = true;

        // Its place, for the undo: the netlist, the control logic and the saved file follow
        // the child order, and a component put back last changed them all.
        index = children.indexOf (child);

        if (index < 0)
            if (const auto* takeOut = XfindTakeOutOf (child))
            {
                index = takeOut->XindexBefore (child);
                beforeTakeOut = true;
            }
    }

    XBaseContainer::XremoveChild (child);
    XpropagateParentModifiedState (true);
    XpushUndoBufferStart();
    XpushUndoBuffer (C_undoRemoved, child);

    if (auto& recording = xrecording(); recorded && ! recording.empty())
        if (auto* entry = recording.back(); entry != nullptr && entry->actionType == C_undoRemoved && entry->object == child)
        {
            entry->childIndex = index;
            entry->indexBeforeTakeOut = beforeTakeOut;
        }
}

void XUndoableContainer::XremoveChild (XBaseObject* child)
{
    xremoveChildRecorded (child);
}

void XUndoableContainer::XclearContainer()
{
    auto copy = children;

    for (auto* child : copy)
        XremoveChild (child);

    XclearUndoBuffer();
}

bool XUndoableContainer::XcanUndo()
{
    if (undoBuffer.size() == 1 && (undoBuffer.front() == nullptr || undoBuffer.front()->actionType == C_undoGroupStart))
    {
        delete undoBuffer.front();
        undoBuffer.clear();
    }

    return ! undoBuffer.empty();
}

void XUndoableContainer::XpushUndoBufferStart()
{
    // A captured change is one step of another container's group.
    if (loading || undoing || grouping || capture != nullptr)
        return;

    if (! undoBuffer.empty() && undoBuffer.back() != nullptr && undoBuffer.back()->actionType == C_undoGroupStart)
        return;

    undoBuffer.push_back (new XUndoEntry { C_undoGroupStart, nullptr, false, containerWidth, containerHeight });
}

void XUndoableContainer::XpushUndoBuffer (QueltoUndoActionType action, XBaseObject* object)
{
    if (undoing || loading)
        return;

    if (object == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::XpushUndoBuffer: Trying to push in empty object. Ignored!");
        return;
    }

    auto& recording = xrecording();

    if (capture == nullptr)
        ++changeCount;

    switch (action)
    {
        case C_undoAdded:
            recording.push_back (new XUndoEntry { C_undoAdded, object, false });
            return;

        case C_undoRemoved:
            object->undoHold = true;
            recording.push_back (new XUndoEntry { C_undoRemoved, object, true, 0, 0, XgetRemovalBatch() });
            return;

        case C_undoModified:
        {
            auto* last = recording.empty() ? nullptr : recording.back();

            if (last != nullptr && last->actionType == C_undoModified && last->object != nullptr)
            {
                // The older snapshot stands for a whole series of changes of the same object.
                if (dynamic_cast<XSizableComponent*> (object) != nullptr)
                {
                    if (last->object->componentID == object->componentID)
                        return;
                }
                else if (auto* link = dynamic_cast<XLink*> (object))
                {
                    if (auto* lastLink = dynamic_cast<XLink*> (last->object))
                        if (lastLink->sourceComponentID == link->sourceComponentID && lastLink->sourceIndex == link->sourceIndex
                            && lastLink->destinationComponentID == link->destinationComponentID
                            && lastLink->destinationIndex == link->destinationIndex)
                            return;
                }
                else
                {
                    XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::XpushUndoBuffer: Unhandled object type! Abort push!");
                    return;
                }
            }

            auto* snapshot = XBaseObject::XcreateObject (object->objectID, object->parent, nullptr);

            if (snapshot == nullptr)
            {
                XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::XpushUndoBuffer: Error creating a copy of the object! Abort push!");
                return;
            }

            object->XobjectClone (snapshot, false);
            snapshot->undoHold = true;
            XnoteChildChange();
            recording.push_back (new XUndoEntry { C_undoModified, snapshot, true });
            return;
        }

        default:
            XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::XpushUndoBuffer: Invalid Type :" + juce::String ((int) action));
            return;
    }
}

void XUndoableContainer::XpushUndoRecord (std::unique_ptr<XUndoRecord> record)
{
    if (record == nullptr || undoing || loading)
        return;

    if (undoBuffer.empty())
        undoBuffer.push_back (new XUndoEntry { C_undoGroupStart, nullptr, false, containerWidth, containerHeight });

    auto* entry = new XUndoEntry { C_undoRecord };
    entry->record = std::move (record);
    undoBuffer.push_back (entry);
    ++changeCount;
    XnoteChildChange();
}

void XUndoableContainer::XdiscardEntries (Entries& entries)
{
    if (! entries.empty())
        XnoteChildChange();

    while (! entries.empty())
    {
        auto* entry = entries.back();
        entries.pop_back();

        if (entry == nullptr)
            continue;

        if (entry->owned && entry->object != nullptr && entry->object->undoHold)
            delete entry->object;

        delete entry;
    }
}

void XUndoableContainer::XclearUndoBuffer()
{
    XdiscardEntries (undoBuffer);
}

void XUndoableContainer::XforEachHeldObject (const std::function<void (XBaseObject&)>& visit) const
{
    for (auto* entry : undoBuffer)
    {
        if (entry == nullptr)
            continue;

        // An owned object no longer held went back into its container, or is gone.
        if (entry->owned && entry->object != nullptr && entry->object->undoHold)
            visit (*entry->object);

        if (entry->record != nullptr)
            entry->record->XforEachHeldObject (visit);
    }
}

void XUndoableContainer::XforEachRestoredReference (const std::function<void (const XBaseContainer&, juce::uint16)>& visit) const
{
    for (auto* entry : undoBuffer)
        if (entry != nullptr && entry->record != nullptr)
            entry->record->XforEachRestoredReference (visit);
}

void XUndoableContainer::XrejoinAfterUndo (XBaseObject& object, juce::StringArray& notRestored)
{
    if (auto* component = dynamic_cast<XComponent*> (&object))
        component->XrejoinAfterUndo (notRestored);

    if (auto* container = dynamic_cast<XBaseContainer*> (&object))
        for (auto* child : container->children)
            if (child != nullptr)
                XrejoinAfterUndo (*child, notRestored);
}

//==============================================================================
XUndoableContainer::XCapturedRecording::XCapturedRecording (XUndoableContainer& source)
    : container (source), outer (source.capture)
{
    container.capture = &entries;
}

XUndoableContainer::XCapturedRecording::~XCapturedRecording()
{
    container.capture = outer;
    XdiscardEntries (entries);
}

XUndoableContainer::Entries XUndoableContainer::XCapturedRecording::XtakeEntries()
{
    return std::exchange (entries, {});
}

void XUndoableContainer::XrevertCapturedEntries (Entries& entries, juce::StringArray& notRestored)
{
    const bool ownUndo = ! undoing;

    // The container comes back to the state its own buffer left it in: nothing of that
    // buffer changes, and a record of an earlier step of another container still finds it so.
    if (ownUndo)
    {
        undoing = true;
        XcallListeners (listeners, [] (XContainerListener& l) { l.XcontainerUndoOperationStart(); });
    }

    // Newest first, as the buffer reverts a group; the added components leave before the rest
    // comes back, so that a component taken out finds its ID free again.
    Entries added, rest;

    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    {
        auto* entry = *it;
        const bool addedComponent = entry != nullptr && entry->actionType == C_undoAdded
                                    && dynamic_cast<XSizableComponent*> (entry->object) != nullptr;
        (addedComponent ? added : rest).push_back (entry);
    }

    entries.clear();
    xrevertGroup (added, notRestored);
    xrevertGroup (rest, notRestored);

    if (ownUndo)
    {
        XcallListeners (listeners, [] (XContainerListener& l) { l.XcontainerUndoOperationEnd(); });
        undoing = false;
        XreArrangeChildDisplayOrder();
    }
}

void XUndoableContainer::XperformUndoAction()
{
    undoing = true;
    ++changeCount;
    XcallListeners (listeners, [] (XContainerListener& l) { l.XcontainerUndoOperationStart(); });

    // Markers at the back belong to the group being undone.
    while (! undoBuffer.empty())
    {
        auto* entry = undoBuffer.back();

        if (entry == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::xpopUndoStart: Null undo entry detected");
            undoBuffer.pop_back();
            break;
        }

        if (entry->actionType != C_undoGroupStart)
            break;

        undoBuffer.pop_back();
        delete entry;
    }

    // The group's entries, newest first.
    Entries group;
    juce::int32 groupWidth = 0, groupHeight = 0;

    while (! undoBuffer.empty())
    {
        auto* entry = undoBuffer.back();

        if (entry == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::XpopUndoBuffer: Null undo entry detected");
            undoBuffer.pop_back();
            break;
        }

        if (entry->actionType == C_undoGroupStart)
        {
            groupWidth = entry->containerWidth;
            groupHeight = entry->containerHeight;
            break;
        }

        undoBuffer.pop_back();
        group.push_back (entry);
    }

    juce::StringArray notRestored;
    xrevertGroup (group, notRestored);

    // The page comes back to the size it had before the group, whatever the changes did to it.
    if (groupWidth > 0 && groupHeight > 0)
        XsetContainerSize (groupWidth, groupHeight);

    XcallListeners (listeners, [] (XContainerListener& l) { l.XcontainerUndoOperationEnd(); });
    undoing = false;
    XreArrangeChildDisplayOrder();

    // Nothing is shown during an undo but, at its end, what it could not put back.
    if (! notRestored.isEmpty())
        XMessageBox::XshowWarningMessageAsync (XLiteral::XformatLiteral (XMessageRow::undoNotAllRestored, { notRestored.joinIntoString ("\n") }));
}

void XUndoableContainer::xrevertGroup (Entries& group, juce::StringArray& notRestored)
{
    struct Step
    {
        XBaseObject* object;
        QueltoUndoActionType action;
        juce::uint32 removalBatch;
        int childIndex;
        bool indexBeforeTakeOut;
    };

    juce::Array<Step> components, links;
    std::vector<std::unique_ptr<XUndoRecord>> records;

    for (auto* entry : group)
    {
        if (entry == nullptr)
            continue;

        auto* object = entry->object;
        const auto action = entry->actionType;
        const auto batch = entry->removalBatch;
        const auto childIndex = entry->childIndex;
        const auto beforeTakeOut = entry->indexBeforeTakeOut;

        if (entry->record != nullptr)
            records.push_back (std::move (entry->record));

        delete entry;

        if (object == nullptr)
            continue;

        object->undoHold = false;

        if (dynamic_cast<XSizableComponent*> (object) != nullptr)
            components.add ({ object, action, batch, childIndex, beforeTakeOut });
        else if (dynamic_cast<XLink*> (object) != nullptr)
            links.add ({ object, action, batch, childIndex, beforeTakeOut });
        else
        {
            XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::XperformUndoAction: Undo Pop operation. Unknown object type :" + juce::String (object->objectID));

            // Nothing refers to a dropped snapshot or removed object any more.
            if (action != C_undoAdded)
                delete object;
        }
    }

    // Removals of one batch all kept the orders from before the batch: they go back lowest
    // first, so that each finds the boxes below it in place.
    for (int first = 0; first < components.size();)
    {
        int end = first + 1;
        const auto batch = components.getReference (first).removalBatch;

        if (batch != 0)
            while (end < components.size() && components.getReference (end).removalBatch == batch)
                ++end;

        std::stable_sort (components.begin() + first, components.begin() + end,
                          [] (const Step& a, const Step& b) { return a.object->displayOrder < b.object->displayOrder; });
        first = end;
    }

    // The size follows the changes once, at the end of the steps.
    std::optional<XSizeFitHold> fitting;
    fitting.emplace (*this);

    for (auto& record : records)
        if (record->XrestoresBeforeSnapshots())
            record->XrestoreAfterUndo (notRestored);

    // The highest order among the children while only these steps change the orders (unknown
    // after a box takes back its old properties): a box that goes back above all the others
    // moves none of them up, and is not compared with each of them (thousands of boxes put
    // back lowest first were each compared with all those before them).
    std::optional<juce::int32> highestOrder;
    juce::Array<XBaseObject*> returned;
    juce::Array<Step> placed;

    for (auto& step : components)
    {
        switch (step.action)
        {
            case C_undoAdded:
                break;

            case C_undoRemoved:
            {
                // Back at the place it left in the stacking order: removals one by one are undone
                // newest first, so each finds the order as its removal left it; the rest move up one.
                const auto order = step.object->displayOrder;

                if (! XaddChild (step.object))
                    break;

                returned.add (step.object);
                placed.add (step);

                if (! highestOrder.has_value())
                {
                    highestOrder = -1;

                    for (auto* child : children)
                        if (child != step.object)
                            highestOrder = std::max (*highestOrder, child->displayOrder);
                }

                if (order >= 0)
                {
                    if (*highestOrder >= order)
                    {
                        for (auto* child : children)
                            if (child != step.object && child->displayOrder >= order)
                                ++child->displayOrder;

                        ++*highestOrder;
                    }

                    step.object->displayOrder = order;
                }

                highestOrder = std::max (*highestOrder, step.object->displayOrder);
                break;
            }

            case C_undoModified:
            {
                auto* live = dynamic_cast<XSizableComponent*> (XgetChildComponent (step.object->componentID));
                highestOrder.reset();

                if (live != nullptr)
                {
                    auto* named = dynamic_cast<XNamedComponent*> (live);
                    const auto nameBefore = named != nullptr ? named->name : juce::String();
                    live->XkeepThroughUndoSnapshot (*step.object);
                    step.object->XobjectClone (live, false);

                    // The old name comes back by copy: the container's register of names must
                    // follow, or the name given up stays taken and the restored one counts as
                    // free for the next component.
                    if (auto* registry = XgetNameRegistry(); registry != nullptr && named != nullptr && named->name != nameBefore)
                    {
                        registry->XreleaseName (nameBefore);
                        registry->XaddName (named->name);
                    }

                    XchildMoved (live);
                    live->sendChangeMessage();
                }
                else
                {
                    XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::XperformUndoAction: Cannot obtain object to undo. Object ID:"
                                                   + juce::String ((int) step.object->componentID));
                }

                delete step.object;
                break;
            }

            default:
                XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::XperformUndoAction: Invalid Action:" + juce::String ((int) step.action));
                break;
        }
    }

    // Back at their places in the child list, which XaddChild appended them to: removals one
    // by one go back newest first, each where its removal left it; those taken out together
    // kept their places from before, and go back lowest first, in one pass (thousands of boxes).
    for (int first = 0; first < placed.size();)
    {
        int end = first + 1;

        if (! placed.getReference (first).indexBeforeTakeOut)
        {
            const auto& step = placed.getReference (first);
            const int from = children.indexOf (step.object);

            if (from >= 0 && step.childIndex >= 0)
                children.move (from, juce::jmin (step.childIndex, children.size() - 1));

            first = end;
            continue;
        }

        while (end < placed.size() && placed.getReference (end).indexBeforeTakeOut)
            ++end;

        std::vector<Step> run (placed.begin() + first, placed.begin() + end);
        std::stable_sort (run.begin(), run.end(), [] (const Step& a, const Step& b) { return a.childIndex < b.childIndex; });
        std::vector<XBaseObject*> moving;

        for (auto& step : run)
            moving.push_back (step.object);

        std::sort (moving.begin(), moving.end());
        juce::Array<XBaseObject*> staying, merged;
        staying.ensureStorageAllocated (children.size());
        merged.ensureStorageAllocated (children.size());

        for (auto* child : children)
            if (! std::binary_search (moving.begin(), moving.end(), child))
                staying.add (child);

        int next = 0;

        for (auto& step : run)
        {
            while (next < staying.size() && merged.size() < step.childIndex)
                merged.add (staying.getUnchecked (next++));

            merged.add (step.object);
        }

        while (next < staying.size())
            merged.add (staying.getUnchecked (next++));

        if (merged.size() == children.size())
            children.swapWith (merged);

        first = end;
    }

    // What came back registers again where its kind registers; then what the steps changed
    // beyond the children comes back, before the links.
    for (auto* object : returned)
        XrejoinAfterUndo (*object, notRestored);

    for (auto& record : records)
        if (! record->XrestoresBeforeSnapshots())
            record->XrestoreAfterUndo (notRestored);

    for (auto& step : links)
    {
        auto* link = static_cast<XLink*> (step.object);
        auto* point = dynamic_cast<RUZ*> (link->XreObtainSourceIOObject());

        switch (step.action)
        {
            case C_undoAdded:
            {
                if (point == nullptr)
                {
                    XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::XperformUndoAction: Error delete link object. Abort undo");
                    link->XdisconnectComponent();
                    delete link;
                    break;
                }

                if (point->direction == 1 || point->direction == 2)
                {
                    link->XdisconnectComponent();
                    point->XnotifyLinkDeleted (link, point->direction == 1);
                    point->XpropagateParentModifiedState (true);

                    if (! link->undoHold)
                        delete link;
                }
                else
                {
                    XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::XperformUndoAction: Error deleting link object. Inavlid IO type. Abort undo");
                    link->XdisconnectComponent();
                    delete link;
                }

                break;
            }

            case C_undoRemoved:
            {
                bool attached = false;

                if (point == nullptr)
                    XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::XperformUndoAction: Error add link object. Abort undo");
                else if (point->direction == 1)
                    attached = point->XreConnectRemovedOutputLink (link);
                else if (point->direction == 2)
                    attached = point->XreConnectRemovedInputAndOutputLink (link);
                else
                    XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::XperformUndoAction: Error add link object. Inavlid IO type. Abort undo");

                if (attached)
                {
                    point->XpropagateParentModifiedState (true);
                }
                else
                {
                    // A link that cannot be attached again is no longer reachable from anywhere.
                    link->XdisconnectComponent();
                    delete link;
                }

                break;
            }

            case C_undoModified:
            {
                if (point == nullptr)
                {
                    XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::XperformUndoAction: Error modify link object. Abort undo");
                }
                else if (point->direction == 1 || point->direction == 2)
                {
                    if (auto* live = xfindLiveLink (link, point->direction))
                    {
                        link->XobjectClone (live, false);
                        live->sendChangeMessage();
                    }
                }
                else
                {
                    XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::XperformUndoAction: Error modify link object. Inavlid IO type. Abort undo");
                }

                delete link;
                break;
            }

            default:
                XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::XperformUndoAction: Invalid Action:" + juce::String ((int) step.action));
                break;
        }
    }

    {
        const XBatchRemoval removal (*this);

        // The added ones leave the child list in one pass: each removal searched the list and
        // shifted the children after it (undoing a paste of thousands grew with their square).
        juce::Array<XBaseObject*> added;

        for (auto& step : components)
            if (step.action == C_undoAdded)
                added.add (step.object);

        const XTakeOut takeOut (*this, added);

        for (auto& step : components)
        {
            if (step.action == C_undoAdded)
                XremoveChild (step.object);
            else if (step.action != C_undoModified && step.action != C_undoRemoved)
                XLogger::Xlog (XLOG_ERROR, "XUndoableContainer::XperformUndoAction: Invalid Action:" + juce::String ((int) step.action));
        }
    }

    group.clear();
}

XLink* XUndoableContainer::xfindLiveLink (const XLink* snapshot, int direction)
{
    for (auto* child : children)
    {
        auto* component = dynamic_cast<XConnectivityComponent*> (child);

        if (component == nullptr || component->componentID != snapshot->sourceComponentID)
            continue;

        auto& points = direction == 1 ? component->outputPoints : component->inputPoints;

        if (! juce::isPositiveAndBelow (snapshot->sourceIndex, points.size()))
            continue;

        auto* point = points[snapshot->sourceIndex];

        if (point == nullptr || point->direction != direction)
            continue;

        for (auto* held : (direction == 1 ? point->outputLinks : point->inOutSourceLinks))
            if (auto* live = dynamic_cast<XLink*> (held))
                if (live->destinationComponentID == snapshot->destinationComponentID
                    && live->destinationIndex == snapshot->destinationIndex)
                    return live;
    }

    return nullptr;
}
