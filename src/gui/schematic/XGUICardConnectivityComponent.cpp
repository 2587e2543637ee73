/*
 * Adds slot labels and separator lines to the view of a block whose points come from option cards,
 * and checks a card change before the model gets it. The labels are made from runs of equal slot
 * numbers in the model's point lists, and made again when the child objects are instantiated or
 * the points change. paint takes the position of its lines from the labels, so it draws none where
 * there are no labels.
 */
#include "gui/schematic/XGUICardConnectivityComponent.h"

#include "definitions/RUZBoardDefinition.h"
#include "gui/schematic/XGUIIO.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/core/XCardConnectivityComponent.h"
#include "services/XMessageBox.h"

XGUICardConnectivityComponent::~XGUICardConnectivityComponent()
{
    xclearIOCardSlotLabels();
}

void XGUICardConnectivityComponent::XobjectInitialize()
{
    XGUIConnectivityComponent::XobjectInitialize();
    ioPointNameColour = juce::Colours::black;
}

bool XGUICardConnectivityComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (model == nullptr)
        return false;

    auto* card = dynamic_cast<XCardConnectivityComponent*> (model);

    // Properties outside 114 to 137, and models without card slots, go to the model without the
    // card check.
    if (card == nullptr || property < C_firstCardSlotProperty || property > C_lastCardSlotProperty)
        return model->XupdatePropertyAttributes (property, value);

    auto newCard = value.toString();
    juce::String reason;

    // The slot index counts from the first slot property: 114 gives 0, 120 gives 6 and 137 gives
    // 23.
    if (card->XvalidateCardSlotChange (property - C_firstCardSlotProperty, newCard, reason))
        return model->XupdatePropertyAttributes (property, value);

    // Whichever button is pressed, the card stays as it was.
    XMessageBox::XshowWarningMessage (reason);
    return false;
}

void XGUICardConnectivityComponent::XinstantiateGUIChildObject()
{
    xreConstructSlotLabels();
    XGUIConnectivityComponent::XinstantiateGUIChildObject();
}

void XGUICardConnectivityComponent::XunInstantiateGUIChildObject()
{
    // Only takes the labels off the component. The arrays still own them until
    // xclearIOCardSlotLabels deletes them.
    for (auto* list : { &inputSlotLabels, &outputSlotLabels })
        for (auto* label : *list)
            removeChildComponent (label);

    XGUIConnectivityComponent::XunInstantiateGUIChildObject();
}

void XGUICardConnectivityComponent::xshowPinsAndLabels (bool show)
{
    // A pin list may hold null entries, so each is tested; the label arrays are filled only by
    // xreConstructSlotLabels, which adds no nulls.
    for (auto* points : { &inputPoints, &outputPoints })
        for (auto* point : *points)
            if (point != nullptr)
                point->setVisible (show);

    for (auto* list : { &inputSlotLabels, &outputSlotLabels })
        for (auto* label : *list)
            label->setVisible (show);
}

void XGUICardConnectivityComponent::XstartMoveResize()
{
    XGUIConnectivityComponent::XstartMoveResize();
    xshowPinsAndLabels (false);
}

void XGUICardConnectivityComponent::XendMoveResize()
{
    XGUIConnectivityComponent::XendMoveResize();
    xshowPinsAndLabels (true);
}

bool XGUICardConnectivityComponent::xreConstructIOPoints (QueltoIOBehavior behaviour, int count, juce::Array<XGUIIO*>& points,
                                                          juce::Array<XGUIIO*>& kept, bool& changed)
{
    const bool ok = XGUIConnectivityComponent::xreConstructIOPoints (behaviour, count, points, kept, changed);

    // Labels follow the runs of points, so they are remade only if the points really changed. The
    // call is for one behaviour, but the labels of both sides are rebuilt.
    if (ok && changed)
        xreConstructSlotLabels();

    return ok;
}

void XGUICardConnectivityComponent::xclearIOCardSlotLabels()
{
    for (auto* list : { &inputSlotLabels, &outputSlotLabels })
    {
        for (auto* label : *list)
            removeChildComponent (label);

        list->clear (true);
    }
}

void XGUICardConnectivityComponent::xreConstructSlotLabels()
{
    // Done before the test for cards, so that no old label stays behind when the last card has
    // gone.
    xclearIOCardSlotLabels();
    auto* card = dynamic_cast<XCardConnectivityComponent*> (model);

    if (card == nullptr || ! card->XhasOptionCardDefined())
        return;

    const int centre = width / 2;
    const int top = firstPointOffsetY;

    // Slots count from 1 and the arrays from 0, so slot 1 reads entry 0; a number outside 1 to
    // C_slotCount gives no text. A fitted card without a definition shows the empty label, and a
    // slot without a card object falls back to its stored name.
    auto cardText = [card] (int slot) -> juce::String
    {
        if (! juce::isPositiveAndBelow (slot - 1, XCardConnectivityComponent::C_slotCount))
            return {};

        if (auto* fitted = card->slotCards[(size_t) (slot - 1)].get())
            return fitted->cardDefinition != nullptr ? fitted->cardDefinition->description : XDeviceIOCard::C_emptyLabel;

        return card->slotCardNames[slot - 1];
    };

    for (int side = 0; side < 2; ++side)
    {
        const bool inputs = side == 0;
        const auto& modelPoints = inputs ? card->inputPoints : card->outputPoints;
        auto& labels = inputs ? inputSlotLabels : outputSlotLabels;
        int i = 0;

        while (i < modelPoints.size())
        {
            auto* point = modelPoints[i];

            if (point == nullptr)
            {
                ++i;
                continue;
            }

            const int slot = point->cardSlot;
            const int start = i;
            int length = 0;

            // Takes in one run. Slots 1, 1, null, 1, 2 give a run from 0 with length 4, then one
            // from 4 with length 1. Nulls are stepped over, but length ends at the last real
            // point, so a label does not stretch over trailing nulls.
            while (i < modelPoints.size() && (modelPoints[i] == nullptr || modelPoints[i]->cardSlot == slot))
            {
                if (modelPoints[i] != nullptr)
                    length = i - start + 1;

                ++i;
            }

            // Points with slot -1 get no label; i has already moved past them, so the later runs
            // keep their rows.
            if (slot == -1)
                continue;

            auto* label = labels.add (new juce::Label ({}, "S" + juce::String (slot)));
            label->setTooltip ("Option Card Slot " + juce::String (slot) + (inputs ? ": " : " - ") + cardText (slot));
            label->setColour (juce::Label::backgroundColourId, juce::Colours::blue.withAlpha ((juce::uint8) 0x4c));
            label->setColour (juce::Label::textColourId, juce::Colours::white);
            label->setFont (juce::Font (XLookAndFeel::C_fontSizeTitle));
            // Mouse clicks pass through to the block beneath, so a label does not get in the way
            // of selecting or dragging it.
            label->setInterceptsMouseClicks (false, false);
            // A point takes 10 in height and the label stops 1 short: a run from 4 with length 3
            // starts at top + 40 and is 29 high. Inputs lie left of the centre, outputs right of
            // it.
            label->setBounds (inputs ? centre - 29 : centre + 1, top + 10 * start, 28, 10 * length - 1);
            addAndMakeVisible (label);
        }
    }
}

void XGUICardConnectivityComponent::resized()
{
    XGUIConnectivityComponent::resized();
    const int centre = width / 2;

    // Only the sideways position follows the new width; top and height stay as
    // xreConstructSlotLabels set them.
    if (inputLayoutMode == 3)
        for (auto* label : inputSlotLabels)
            label->setBounds (centre - 29, label->getY(), 28, label->getHeight());

    if (outputLayoutMode == 4)
        for (auto* label : outputSlotLabels)
            label->setBounds (centre + 1, label->getY(), 28, label->getHeight());
}

void XGUICardConnectivityComponent::paint (juce::Graphics& g)
{
    XGUIConnectivityComponent::paint (g);

    if (moving)
        return;

    const int centre = width / 2;
    g.setColour (juce::Colours::blue.withAlpha ((juce::uint8) 0x4c));

    for (int side = 0; side < 2; ++side)
    {
        int previousBottom = -1;
        const float from = side == 0 ? 20.0f : (float) centre;
        const float to = side == 0 ? (float) centre : (float) (width - 20);

        for (auto* label : side == 0 ? inputSlotLabels : outputSlotLabels)
        {
            const int y = label->getY(), h = label->getHeight();

            // A label at 20 with height 29 has its lower line at 50, just where an adjoining run
            // begins. The upper line of that run is then skipped, as drawing the translucent
            // colour twice would make it darker.
            if (y != previousBottom)
                g.drawLine (from, (float) y, to, (float) y);

            g.drawLine (from, (float) (y + h + 1), to, (float) (y + h + 1));
            previousBottom = y + h + 1;
        }
    }
}
