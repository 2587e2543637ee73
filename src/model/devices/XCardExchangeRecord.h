#pragma once

#include "model/core/QueltoBaseComponent.h"
#include "model/core/XUndoableContainer.h"

class XCardConnectivityComponent;

/** A card exchanged in a slot as a step of the container the device stands in (its property
    sheet) replaces the slot's card modules in the device's design. The design's changes are
    not steps of the design's own buffer (an undo there would put back one card beside the
    other): they are captured into this record, kept in the step's group. Its undo, after the
    device's snapshot gave the slot its card back, puts the design's card modules and their
    links back, while the design stands as the exchange left it; otherwise the slot keeps the
    card its design has, and the undo says so. */
class XCardExchangeRecord : public XUndoRecord
{
public:
    /** Runs the exchange of the slot's card modules in the design, recording it into a record
        in the acting container's group. */
    static void XexchangeAsStepOf (XUndoableContainer& acting, XCardConnectivityComponent& device, XUndoableContainer& design,
                                   unsigned int slot, const std::function<void()>& exchange);

    ~XCardExchangeRecord() override;

    void XrestoreAfterUndo (juce::StringArray& notRestored) override;

    /** The card modules, links and values the exchange took out of the design. */
    void XforEachHeldObject (const std::function<void (XBaseObject&)>& visit) const override;

private:
    XCardExchangeRecord (XCardConnectivityComponent& device, XUndoableContainer& design, unsigned int slot, XUndoableContainer::Entries taken);

    /** Whether the design still stands as the exchange left it: nothing recorded there since,
        and the card modules the exchange placed still in it. */
    bool xdesignAsLeft (const XUndoableContainer& design) const;

    juce::WeakReference<XComponent> device, design;
    const unsigned int slot;
    const juce::String cardAfter, deviceName;
    XUndoableContainer::Entries entries;
    const juce::uint64 changeCountAfter;
};
