#pragma once

#include "model/core/QueltoBaseComponent.h"
#include "model/core/XUndoRecord.h"

class XSchematicContainer;

/** A change of a design's sampling rate made on the design's sheet, kept in the step's group
    (the cards the rate took out are the step's card exchange, XCardExchangeRecord). Its undo
    runs the design at the rate it had again, after the cards are back: the modules' costs, the
    estimate and the modules' check against the rate follow. A design that no longer runs at
    the rate the step gave it keeps its rate, and the undo says so. */
class XSamplingRateRecord : public XUndoRecord
{
public:
    XSamplingRateRecord (XSchematicContainer& design, juce::int32 rateBefore, juce::int32 rateAfter);

    void XrestoreAfterUndo (juce::StringArray& notRestored) override;

private:
    juce::WeakReference<XComponent> design;
    const juce::int32 before, after;
};
