#pragma once

#include "model/core/QueltoBaseComponent.h"
#include "model/core/XCardConnectivityComponent.h"
#include "model/core/XUndoableContainer.h"

/** A change of a device's slots made on a property sheet (a card, the Dante card, a point
    count) replaces or changes the card modules in the device's design. It is one step of the
    container the sheet records into: the project (its sheet), or the design itself (the sheet
    of the design's window). What the change does to the design is not a step of the design's
    own buffer (an undo there would put back one card beside the other, under an ID the new
    card took); made from the design's sheet, what it does to the project (the cables of the
    device's points) is no step of the project's either. Both are captured into this record,
    kept in the step's group.

    Its undo gives the slots and the design their cards back together, while the device's
    slots and its design still stand as the step left them; otherwise both keep what they have
    (whatever changed them since changed both), and the undo says so. It runs before the
    group's snapshots: a snapshot of the device in the same group then finds the slots as they
    were before the step (XkeepThroughUndoSnapshot). */
class XCardExchangeRecord : public XUndoRecord
{
public:
    /** Runs the change of the device's slots. While the project or the design records a step
        (its grouping flag is set), the change and what it does to the design and the project
        become a record of that step; otherwise the change simply runs. */
    static void XchangeAsStep (XCardConnectivityComponent& device, XUndoableContainer& design, const std::function<void()>& change);

    ~XCardExchangeRecord() override;

    void XrestoreAfterUndo (juce::StringArray& notRestored) override;
    bool XrestoresBeforeSnapshots() const override { return true; }

    /** The card modules, links and values the change took out of the design, and the cables
        it took from the device's points. */
    void XforEachHeldObject (const std::function<void (XBaseObject&)>& visit) const override;

private:
    using XSlotCards = XCardConnectivityComponent::XSlotCards;

    XCardExchangeRecord (XCardConnectivityComponent& device, XUndoableContainer& design, XUndoableContainer* project, bool inDesignsBuffer,
                         const XSlotCards& before, XUndoableContainer::Entries designEntries, XUndoableContainer::Entries projectEntries);

    /** Whether the design still stands as the change left it: the card modules the change
        placed are in it, and (for a record of the project) nothing was recorded there since;
        a record in the design's own buffer is undone only after every later step of it. */
    bool xdesignAsLeft (const XUndoableContainer& design) const;

    /** One line per slot the change touched, naming what it keeps. */
    void xnameKept (const XCardConnectivityComponent* device, juce::StringArray& notRestored) const;

    juce::WeakReference<XComponent> device, design, project;
    const bool inDesignsBuffer;
    const XSlotCards before, after;
    const juce::String deviceName;
    XUndoableContainer::Entries designEntries, projectEntries;
    const juce::uint64 designChangesAfter;
};
