#include "model/devices/XCardExchangeRecord.h"

#include "model/core/XCardConnectivityComponent.h"
#include "model/core/XLink.h"
#include "services/XLiteral.h"

XCardExchangeRecord::XCardExchangeRecord (XCardConnectivityComponent& exchanged, XUndoableContainer& changed, unsigned int slotNumber,
                                          XUndoableContainer::Entries taken)
    : device (&exchanged), design (&changed), slot (slotNumber),
      cardAfter (juce::isPositiveAndBelow ((int) slotNumber - 1, XCardConnectivityComponent::C_slotCount) ? exchanged.slotCardNames[slotNumber - 1] : juce::String()),
      deviceName (exchanged.name), entries (std::move (taken)), changeCountAfter (changed.XgetChangeCount())
{
}

XCardExchangeRecord::~XCardExchangeRecord()
{
    XUndoableContainer::XdiscardEntries (entries);
}

void XCardExchangeRecord::XexchangeAsStepOf (XUndoableContainer& acting, XCardConnectivityComponent& exchanged, XUndoableContainer& changed,
                                             unsigned int slotNumber, const std::function<void()>& exchange)
{
    XUndoableContainer::Entries taken;

    {
        XUndoableContainer::XCapturedRecording capture (changed);
        exchange();
        taken = capture.XtakeEntries();
    }

    if (taken.empty())
        return;

    acting.XpushUndoRecord (std::unique_ptr<XCardExchangeRecord> (new XCardExchangeRecord (exchanged, changed, slotNumber, std::move (taken))));
}

bool XCardExchangeRecord::xdesignAsLeft (const XUndoableContainer& changed) const
{
    if (changed.XgetChangeCount() != changeCountAfter)
        return false;

    for (auto* entry : entries)
        if (entry != nullptr && entry->actionType == C_undoAdded && entry->object != nullptr && dynamic_cast<XLink*> (entry->object) == nullptr
            && ! changed.children.contains (entry->object))
            return false;

    return true;
}

void XCardExchangeRecord::XrestoreAfterUndo (juce::StringArray& notRestored)
{
    auto* exchanged = dynamic_cast<XCardConnectivityComponent*> (device.get());
    auto* changed = dynamic_cast<XUndoableContainer*> (design.get());

    if (exchanged != nullptr && changed != nullptr && changed->parent == dynamic_cast<XBaseObject*> (exchanged) && xdesignAsLeft (*changed))
    {
        changed->XrevertCapturedEntries (entries, notRestored);
        return;
    }

    // The slot and the design agree: the slot keeps the card the design was given.
    if (exchanged != nullptr && juce::isPositiveAndBelow ((int) slot - 1, XCardConnectivityComponent::C_slotCount)
        && exchanged->slotCardNames[slot - 1] != cardAfter)
        exchanged->XsetSlotCard ((int) slot - 1, cardAfter);

    notRestored.add (XLiteral::XformatLiteral (XMessageRow::undoCardKept, { juce::String (slot), deviceName, cardAfter }));
}

void XCardExchangeRecord::XforEachHeldObject (const std::function<void (XBaseObject&)>& visit) const
{
    for (auto* entry : entries)
        if (entry != nullptr && entry->owned && entry->object != nullptr)
            visit (*entry->object);
}
