/*
 * Runs a change of a device's slots as one undoable step and later takes it back. XchangeAsStep
 * notes the slots, captures what the change does to the design and, where needed, the project, and
 * pushes a record to the container that is recording. XrestoreAfterUndo puts slots, design and
 * cables back if device and design are still as the step left them; otherwise xnameKept lists what
 * stays. The record holds the captured entries until it is destroyed, and refers to the containers
 * weakly.
 */
#include "model/devices/XCardExchangeRecord.h"

#include "model/core/XLink.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"

#include <optional>

namespace
{
    // The property sheet's names of the Dante card and of the network cards' point counts.
    constexpr XLabelTextID danteCardLabel = 657, dantePointsLabel = 861, networkLogicPointsLabel = 862, networkControlPointsLabel = 863;

    /** Whether the container records a step the user is taking in it. */
    bool recordsStep (const XUndoableContainer* container)
    {
        // Changes made by an undo or while loading are not the user's steps and must not create
        // records.
        return container != nullptr && container->grouping && ! container->undoing && ! container->loading;
    }
}

// Reads the slots and the design's change count itself as the state after the step, so it must be
// constructed once the change has run.
XCardExchangeRecord::XCardExchangeRecord (XCardConnectivityComponent& exchanged, XUndoableContainer& changed, XUndoableContainer* cabled,
                                          bool inOwnBuffer, const XSlotCards& slotsBefore, XUndoableContainer::Entries takenFromDesign,
                                          XUndoableContainer::Entries takenFromProject)
    : device (&exchanged), design (&changed), project (cabled), inDesignsBuffer (inOwnBuffer), before (slotsBefore),
      after (exchanged.XgetSlotCards()), deviceName (exchanged.name), designEntries (std::move (takenFromDesign)),
      projectEntries (std::move (takenFromProject)), designChangesAfter (changed.XgetChangeCount())
{
}

XCardExchangeRecord::~XCardExchangeRecord()
{
    XUndoableContainer::XdiscardEntries (designEntries);
    XUndoableContainer::XdiscardEntries (projectEntries);
}

void XCardExchangeRecord::XchangeAsStep (XCardConnectivityComponent& device, XUndoableContainer& design, const std::function<void()>& change)
{
    auto* project = dynamic_cast<XUndoableContainer*> (const_cast<XBaseObject*> (device.parent));
    // The project goes first: if both containers are recording, the step belongs to the project.
    auto* acting = recordsStep (project) ? project : recordsStep (&design) ? &design : nullptr;

    if (acting == nullptr)
    {
        change();
        return;
    }

    const auto before = device.XgetSlotCards();
    XUndoableContainer::Entries takenFromDesign, takenFromProject;

    {
        // The captures end with this block, before the record is pushed to a container that may be
        // the captured design itself.
        XUndoableContainer::XCapturedRecording designCapture (design);
        std::optional<XUndoableContainer::XCapturedRecording> projectCapture;

        // Made from the design's sheet, the cables the device's points lose belong to this step
        // too, not to a step of the project's own.
        if (project != nullptr && acting != project)
            projectCapture.emplace (*project);

        change();
        takenFromDesign = designCapture.XtakeEntries();

        if (projectCapture.has_value())
            takenFromProject = projectCapture->XtakeEntries();
    }

    // A change that did nothing leaves no empty step for the user to undo.
    if (takenFromDesign.empty() && takenFromProject.empty() && device.XgetSlotCards() == before)
        return;

    // The constructor is private, so std::make_unique could not call it. The project is passed as
    // null when it records the step itself, since its cables then go into that step directly.
    acting->XpushUndoRecord (std::unique_ptr<XCardExchangeRecord> (new XCardExchangeRecord (device, design, acting != project ? project : nullptr,
                                                                                             acting == &design, before, std::move (takenFromDesign),
                                                                                             std::move (takenFromProject))));
}

bool XCardExchangeRecord::xdesignAsLeft (const XUndoableContainer& changed) const
{
    if (! inDesignsBuffer && changed.XgetChangeCount() != designChangesAfter)
        return false;

    // Links are left out of this test; only other added objects must still be in the design.
    for (auto* entry : designEntries)
        if (entry != nullptr && entry->actionType == C_undoAdded && entry->object != nullptr && dynamic_cast<XLink*> (entry->object) == nullptr
            && ! changed.children.contains (entry->object))
            return false;

    return true;
}

void XCardExchangeRecord::XrestoreAfterUndo (juce::StringArray& notRestored)
{
    auto* exchanged = dynamic_cast<XCardConnectivityComponent*> (device.get());
    auto* changed = dynamic_cast<XUndoableContainer*> (design.get());

    // Device or design may have been deleted since, which makes the weak references null, and the
    // design must still belong to this device.
    if (exchanged != nullptr && changed != nullptr && changed->parent == dynamic_cast<XBaseObject*> (exchanged)
        && exchanged->XgetSlotCards() == after && xdesignAsLeft (*changed))
    {
        // The slots first: the cables come back to the points their cards give the device.
        exchanged->XrestoreSlotCards (before);
        changed->XrevertCapturedEntries (designEntries, notRestored);

        if (auto* cabled = dynamic_cast<XUndoableContainer*> (project.get()))
            cabled->XrevertCapturedEntries (projectEntries, notRestored);

        return;
    }

    xnameKept (exchanged, notRestored);
}

void XCardExchangeRecord::xnameKept (const XCardConnectivityComponent* exchanged, juce::StringArray& notRestored) const
{
    // For a deleted device the lines name the cards the step had left.
    const auto now = exchanged != nullptr ? exchanged->XgetSlotCards() : after;

    // The three card lists share one index and so need equal lengths. Slots are named from one:
    // index 0 is reported as slot 1.
    for (size_t s = 0; s < now.ioCards.size(); ++s)
        if (before.ioCards[s] != after.ioCards[s])
            notRestored.add (XLiteral::XformatLiteral (XMessageRow::undoCardKept, { juce::String (s + 1), deviceName, now.ioCards[s] }));

    auto setting = [&] (bool changed, XLabelTextID label, const juce::String& kept)
    {
        if (changed)
            notRestored.add (XLiteral::XformatLiteral (XMessageRow::undoCardSettingKept, { XLabelText::XgetLabel (label), deviceName, kept }));
    };

    setting (before.danteCard != after.danteCard, danteCardLabel, now.danteCard);
    // The point count is named only if the card stayed the same. Going from 32 to 64 points on one
    // card gives this line; with a new card, the card's line alone is given.
    setting (before.dantePoints != after.dantePoints && before.danteCard == after.danteCard, dantePointsLabel, juce::String (now.dantePoints));
    setting (before.networkLogicPoints != after.networkLogicPoints, networkLogicPointsLabel, juce::String (now.networkLogicPoints));
    setting (before.networkControlPoints != after.networkControlPoints, networkControlPointsLabel, juce::String (now.networkControlPoints));
}

// Visits only objects the entries own; the others still belong to a container.
void XCardExchangeRecord::XforEachHeldObject (const std::function<void (XBaseObject&)>& visit) const
{
    for (const auto* entries : { &designEntries, &projectEntries })
        for (auto* entry : *entries)
            if (entry != nullptr && entry->owned && entry->object != nullptr)
                visit (*entry->object);
}
