/*
 * Keeps the I/O cards of a design in step with the slots of its device and passes physical point
 * counts and labels on to the modules that show them. The child list is the shared state: the
 * replace calls create a card, work out its place in the column of its side, add it with a
 * companion output card where its ID calls for one, and then number the cards again. That
 * numbering, typeOrder, is what the card label call uses to turn a device-wide point index into a
 * card and a point on it, so it has to follow a change of cards. Card placement, removal and
 * numbering work for Varnel and Brimcastel designs; for other types they log an error and change
 * nothing.
 */
#include "model/dsp/XSchematicContainer.h"

#include "definitions/XDSPModuleDefinition.h"
#include "model/core/XObjectFactory.h"
#include "model/dsp/XDSPIOModuleComponent.h"
#include "model/dsp/XDSPPhysicalIOCardComponent.h"
#include "services/XLogger.h"

namespace
{
    constexpr QueltoObjectID emptySlot = C_noObjectID;
    constexpr QueltoObjectID companionViewID = 500002;

    /** The output card that comes with an input card of the slot, or 0. */
    QueltoObjectID companionOf (QueltoObjectID id, bool networkSlot)
    {
        // This pair holds in chassis and network slots alike; the pairs below apply to network
        // slots only. So 65509 put into slot 31 brings 65508 with it, while in slot 5 it comes
        // alone.
        if (id == 65507)
            return 65506;

        if (networkSlot)
        {
            switch (id)
            {
                case 65509: return 65508;
                case 65511: return 65510;
                case 65525: return 65524;
                default:    break;
            }
        }

        return 0;
    }

    // Slot 32 is left out on purpose of the replace calls: XreplaceCardModuleToSchematic accepts
    // it together with slots 1 to 24.
    bool isNetworkSlot (juce::uint32 slot) { return slot == 31 || slot == 33 || slot == 34; }

    bool isSignalSource (const XDSPModuleComponent& module)
    {
        // A module without a definition counts as no source, the same answer an output module
        // gives. Callers that must tell the two apart test the definition themselves.
        auto* definition = module.XgetDSPModuleDefinition();
        return definition != nullptr && definition->isSignalSource;
    }

    /** The two columns of cards: inputs on the left, outputs on the right. */
    struct XCardColumns
    {
        // The flags tell an empty column from one whose edge is really at 0, since the coordinates
        // below start at 0 too.
        bool hasInput = false, hasOutput = false;
        int inputX = 0, outputX = 0, inputBottom = 0, outputBottom = 0;

        // Widens the column of the card's side by one card. The input column keeps its leftmost x
        // and the output column its rightmost, and both keep their lowest bottom edge, so the
        // order in which cards are folded in does not matter.
        void XfoldIn (const XDSPPhysicalIOCardComponent& card)
        {
            // The height needed by the points wins when the stored height is smaller. A card at y
            // 40 with height 100 and 8 points ends at 40 + (8 + 5) * 10 = 170, and the next card
            // of that column goes to y 180.
            const int bottom = card.y + juce::jmax (card.height, (card.pointsPerCard + 5) * 10);

            if (card.inputCard)
            {
                inputX = hasInput ? juce::jmin (inputX, card.x) : card.x;
                inputBottom = hasInput ? juce::jmax (inputBottom, bottom) : bottom;
                hasInput = true;
            }
            else
            {
                outputX = hasOutput ? juce::jmax (outputX, card.x) : card.x;
                outputBottom = hasOutput ? juce::jmax (outputBottom, bottom) : bottom;
                hasOutput = true;
            }
        }

        // Gives the spot 10 below the lowest card of the column, or the column's starting spot
        // when it has no card. In a container 1000 wide the first output card lands at (850, 40).
        juce::Point<int> XnextPlace (bool input, int containerWidth) const
        {
            if (input)
                return { hasInput ? inputX : 10, hasInput ? inputBottom + 10 : 40 };

            return { hasOutput ? outputX : containerWidth - 150, hasOutput ? outputBottom + 10 : 40 };
        }
    };

    // The result is a list of its own in child order, so a caller can remove cards from the
    // schematic while it walks through it, as xclearCardModuleFromSchematic does.
    juce::Array<XDSPPhysicalIOCardComponent*> cardsOf (const juce::Array<XBaseObject*>& children)
    {
        juce::Array<XDSPPhysicalIOCardComponent*> cards;

        for (auto* child : children)
            if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (child))
                cards.add (card);

        return cards;
    }
}

//==============================================================================
void XSchematicContainer::xupdatePhysicalIOCardIOBufferPosition()
{
    for (auto* card : cardsOf (children))
        card->ioBufferBase = card->XgetKindIOBufferBase();
}

void XSchematicContainer::xassignCardSystemComponents()
{
    // The cards get plain pointers to components the schematic owns, so the links have to be
    // renewed when a system component is replaced.
    for (auto* card : cardsOf (children))
        card->XlinkSystemModules (XgetSystemComponent (C_hwSlot), XgetSystemComponent (C_sysSlot), XgetSystemComponent (C_cpuSlot));
}

void XSchematicContainer::XsetAvailablePhysicalIO (QueltoIOType type, int inputs, int outputs)
{
    // The type indexes both arrays below, which hold C_ioTypeCount entries.
    if (! juce::isPositiveAndBelow (type, C_ioTypeCount))
        return;

    // The counts are stored even when no module of the type is present.
    availablePhysicalInputs[(size_t) type] = inputs;
    availablePhysicalOutputs[(size_t) type] = outputs;

    for (auto* child : children)
    {
        auto* module = dynamic_cast<XDSPIOModuleComponent*> (child);

        // The definition is tested here because isSignalSource would take a module without one for
        // an output module and overwrite its output count.
        if (module == nullptr || module->ioType != type || module->XgetDSPModuleDefinition() == nullptr)
            continue;

        if (isSignalSource (*module))
            module->physicalInputCount = inputs;
        else
            module->physicalOutputCount = outputs;

        module->sendChangeMessage();
    }
}

void XSchematicContainer::XsetIOModulePointLabel (QueltoIOType type, int behaviour, int index, const juce::String& label)
{
    if (dspType != QUELTO_DSP_PELORAND)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XsetIOModulePointLabel: Invalid Schematic type");
        return;
    }

    if (behaviour != 0 && behaviour != 1)
        return;

    for (auto* child : children)
    {
        auto* module = dynamic_cast<XDSPIOModuleComponent*> (child);

        // Behaviour 0 looks for a source module and 1 for any other. A module without a definition
        // therefore matches behaviour 1.
        if (module == nullptr || module->ioType != type || isSignalSource (*module) != (behaviour == 0))
            continue;

        // A source module hands its signals on through its output points, so a physical input is
        // labelled on an output point, and a physical output on an input point.
        if (behaviour == 0)
            module->XsetOutputPointLabel (index, label);
        else
            module->XsetInputPointLabel (index, label);

        // Only the first matching module in child order takes the label.
        return;
    }
}

void XSchematicContainer::XsetPhysicalIOCardModulePointLabel (QueltoIOType type, int behaviour, int index, const juce::String& label)
{
    if (dspType != QUELTO_DSP_VARNEL && dspType != QUELTO_DSP_BRIMCASTEL)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XsetPhysicalIOCardModulePointLabel: Invalid Schematic type");
        return;
    }

    for (auto* card : cardsOf (children))
    {
        if (dynamic_cast<XDSPTriggerActionIOCardComponent*> (card) != nullptr || card->ioType != type)
            continue;

        auto* definition = card->XgetDSPModuleDefinition();
        const bool inputDefinition = definition != nullptr && definition->isSignalSource;
        const bool outputDefinition = definition != nullptr && ! definition->isSignalSource;

        // Cards in these slots are left out of the typeOrder numbering, so the index is used as
        // the card's own point number, without a range test here.
        if (card->slotNumber >= 31 && card->slotNumber <= 34)
        {
            if (behaviour == 0 && inputDefinition)
            {
                card->XsetOutputPointLabel (index, label);
                return;
            }

            if (behaviour == 1 && outputDefinition)
            {
                card->XsetInputPointLabel (index, label);
                return;
            }

            continue;
        }

        // b = 0 pairs with input cards, b = 1 with output cards.
        if (definition == nullptr || (int) definition->isSignalSource == behaviour)
            continue;

        // Relies on typeOrder being up to date and takes the earlier cards of the kind to have as
        // many points as this one. With 8 points per card, index 10 falls on the card with
        // typeOrder 1, whose range is 8 to 15, and becomes its point 2.
        const int start = card->typeOrder * card->pointsPerCard;

        if (index < start || index >= start + card->pointsPerCard)
            continue;

        if (behaviour == 0 && inputDefinition)
            card->XsetOutputPointLabel (index - start, label);
        else if (behaviour == 1 && outputDefinition)
            card->XsetInputPointLabel (index - start, label);

        return;
    }
}

//==============================================================================
std::unique_ptr<XDSPPhysicalIOCardComponent> XSchematicContainer::xcreateCard (QueltoObjectID cardID)
{
    auto card = XObjectFactory::XcreateOwned<XDSPPhysicalIOCardComponent> (cardID, static_cast<XBaseObject*> (this));

    if (card == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xcreateCard: Cannot create card module " + juce::String (cardID));

    return card;
}

void XSchematicContainer::xplaceCard (std::unique_ptr<XDSPPhysicalIOCardComponent> card, juce::uint32 slot, juce::uint32 points,
                                      juce::Point<int> place)
{
    // A null card is dropped here without a log entry; xcreateCard has already written one.
    if (card == nullptr)
        return;

    card->XsetCardSlotNumber (slot, points);
    card->x = place.x;
    card->y = place.y;
    card->XlinkSystemModules (XgetSystemComponent (C_hwSlot), XgetSystemComponent (C_sysSlot), XgetSystemComponent (C_cpuSlot));
    // The release gives up the unique_ptr's ownership as the card goes to the child list. Slot,
    // position and system links are set beforehand, so the card is complete when XaddChild sees
    // it.
    XaddChild (card.release());
}

void XSchematicContainer::xplaceCompanion (QueltoObjectID cardID, bool networkSlot, juce::uint32 slot, juce::uint32 points,
                                           juce::Point<int> place)
{
    // An ID of 0 means the card has no companion, and the call then does nothing.
    if (const auto companionID = companionOf (cardID, networkSlot))
    {
        if (auto companion = xcreateCard (companionID))
        {
            companion->viewObjectID = companionViewID;
            xplaceCard (std::move (companion), slot, points, place);
        }
    }
}

void XSchematicContainer::XreplaceCardModuleToSchematic (QueltoObjectID cardID, juce::uint32 slot, juce::uint32 points)
{
    if (cardID == emptySlot)
    {
        // Numbers change only when a card really left, so an empty slot costs no renumbering. The
        // device type needs no test before this, since xclearCardModuleFromSchematic makes its own
        // and returns false.
        if (xclearCardModuleFromSchematic (slot))
            xreOrderCardModulesInSchematic();

        return;
    }

    if (dspType != QUELTO_DSP_VARNEL && dspType != QUELTO_DSP_BRIMCASTEL)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XreplaceCardModuleToSchematic: Not supported for NON Varnel system. Abort!");
        return;
    }

    if (slot > 24 && slot != 32)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XreplaceCardModuleToSchematic: Slot number larger than system max slot "
                                   + juce::String (slot));
        return;
    }

    auto card = xcreateCard (cardID);

    // The new card is created before the slot is emptied, so a card that cannot be created leaves
    // the old one in place.
    if (card == nullptr)
        return;

    const bool input = card->inputCard;
    XCardColumns columns;
    juce::Point<int> place;
    bool takenOver = false;

    for (auto* existing : cardsOf (children))
    {
        // A card on the same side of the slot passes its position to the new one, so the user's
        // layout survives the exchange. The position has to be copied now, because the clearing
        // below removes that card.
        if (existing->slotNumber == (int) slot && existing->inputCard == input)
        {
            place = { existing->x, existing->y };
            takenOver = true;
            break;
        }

        columns.XfoldIn (*existing);
    }

    // Removes the cards of both sides, so an old companion goes together with its input card.
    xclearCardModuleFromSchematic (slot);

    if (! takenOver)
        place = columns.XnextPlace (input, containerWidth);

    xplaceCard (std::move (card), slot, points, place);
    xplaceCompanion (cardID, false, slot, points, columns.XnextPlace (false, containerWidth));
    xreOrderCardModulesInSchematic();
}

void XSchematicContainer::XreplaceNetworkCardModuleToSchematic (QueltoObjectID cardID, juce::uint32 slot, juce::uint32 points)
{
    if (cardID == emptySlot)
    {
        if (xclearCardModuleFromSchematic (slot))
            xreOrderCardModulesInSchematic();

        return;
    }

    if (dspType != QUELTO_DSP_VARNEL && dspType != QUELTO_DSP_BRIMCASTEL)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XreplaceNetworkCardModuleToSchematic: Not supported for NON Varnel system. Abort!");
        return;
    }

    if (! isNetworkSlot (slot))
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XreplaceNetworkCardModuleToSchematic: Invalid slot number for network IO slots"
                                   + juce::String (slot));
        return;
    }

    XCardColumns columns;
    XDSPPhysicalIOCardComponent* slotInput = nullptr;
    XDSPPhysicalIOCardComponent* slotOutput = nullptr;

    for (auto* card : cardsOf (children))
    {
        if (card->slotNumber == (int) slot)
        {
            (card->inputCard ? slotInput : slotOutput) = card;

            // Stopping early leaves columns incomplete, which does no harm: they are used only
            // when the slot holds no card, and then the loop has run through all of them.
            if (slotInput != nullptr && slotOutput != nullptr)
                break;

            continue;
        }

        columns.XfoldIn (*card);
    }

    if (slotInput != nullptr || slotOutput != nullptr)
    {
        // The slot keeps its cards; only their channel count follows (an undo gives the cards
        // their count back).
        XpushUndoBufferStart();

        for (auto* card : { slotInput, slotOutput })
        {
            if (card == nullptr)
                continue;

            // The state is recorded before the count changes; recorded later, an undo would bring
            // back the new count.
            XpushUndoBuffer (C_undoModified, card);
            card->inputChannelCount = (juce::int32) points;
            card->XreConstructIOPointsFromDefinition();
            card->sendChangeMessage();
        }
    }
    else
    {
        auto card = xcreateCard (cardID);

        if (card == nullptr)
            return;

        const auto place = columns.XnextPlace (card->inputCard, containerWidth);
        xplaceCard (std::move (card), slot, points, place);
        // The columns were measured before the new card was added. That still fits, as an input
        // card goes to the left column and its companion to the right one.
        xplaceCompanion (cardID, true, slot, points, columns.XnextPlace (false, containerWidth));
    }

    xreOrderCardModulesInSchematic();
}

bool XSchematicContainer::XclearAllCardModuleFromSchematic()
{
    for (juce::uint32 slot = 1; slot <= 24; ++slot)
        xclearCardModuleFromSchematic (slot);

    for (juce::uint32 slot : { 31u, 33u, 34u })
        xclearCardModuleFromSchematic (slot);

    return xclearCardModuleFromSchematic (32);
}

bool XSchematicContainer::xclearCardModuleFromSchematic (juce::uint32 slot)
{
    if (dspType != QUELTO_DSP_VARNEL && dspType != QUELTO_DSP_BRIMCASTEL)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xclearCardModuleFromSchematic: Not supported for NON Varnel system. Abort!");
        return false;
    }

    if (slot > 24 && (slot < 31 || slot > 34))
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xclearCardModuleFromSchematic: Slot number larger than system max slot "
                                   + juce::String (slot));
        return false;
    }

    bool removed = false;

    for (auto* card : cardsOf (children))
    {
        if (card->slotNumber != (int) slot)
            continue;

        // The system modules' values of the card's channels go back to their defaults; an undo
        // of the removal gives them back.
        XpushUndoBufferStart();

        // The system components are recorded before the reset below changes them. The card's links
        // may be null, and those are passed over.
        for (auto* system : { card->XgetHardwareComponent(), card->XgetSystemComponent(), card->XgetCPUComponent() })
            if (system != nullptr)
                XpushUndoBuffer (C_undoModified, system);

        // The reset and the disconnection need the card and its links, so they come before its
        // removal; the pointer is not used after XremoveChild.
        card->XresetSystemModuleParameters();
        card->XdisconnectComponent();
        XremoveChild (card);
        removed = true;
    }

    return removed;
}

void XSchematicContainer::xreOrderCardModulesAfterUndo (bool cardModule)
{
    // The type is tested here as well, so that an undo in a Pelorand design does not log the error
    // of the numbering call.
    if (cardModule && undoing && (dspType == QUELTO_DSP_VARNEL || dspType == QUELTO_DSP_BRIMCASTEL))
        xreOrderCardModulesInSchematic();
}

void XSchematicContainer::xreOrderCardModulesInSchematic()
{
    if (dspType != QUELTO_DSP_VARNEL && dspType != QUELTO_DSP_BRIMCASTEL)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::xreOrderCardModulesInSchematic: Invalid Schematic type");
        return;
    }

    // Inputs and outputs of each kind count separately, each from 0. Audio input cards in slots 2
    // and 5 get typeOrder 0 and 1, whatever lies between them, and an audio output card in slot 3
    // gets 0.
    enum { audioIn, audioOut, logicIn, logicOut, controlIn, controlOut, counterCount };
    int counters[counterCount] {};
    const auto cards = cardsOf (children);

    // The outer loop runs over slots, so the numbers follow the chassis order and not the order in
    // which the cards were added. Cards in slots above 24 keep the typeOrder they have.
    for (int slot = 1; slot <= 24; ++slot)
    {
        for (auto* card : cards)
        {
            if (card->slotNumber != slot)
                continue;

            const auto next = [card, &counters] (int inCounter, int outCounter)
            {
                auto& counter = counters[card->inputCard ? inCounter : outCounter];
                card->typeOrder = counter++;
            };

            // The first matching class decides, and a card that matches none of them keeps its
            // number. Network cards take 0 without using up a number of any counter.
            if (dynamic_cast<XDSPAudioPhysicalIOCardComponent*> (card) != nullptr)
                next (audioIn, audioOut);
            else if (dynamic_cast<XDSPNetworkPhysicalIOCardComponent*> (card) != nullptr)
                card->typeOrder = 0;
            else if (dynamic_cast<XDSPLogicPhysicalIOCardComponent*> (card) != nullptr)
                next (logicIn, logicOut);
            else if (dynamic_cast<XDSPControlPhysicalIOCardComponent*> (card) != nullptr)
                next (controlIn, controlOut);
            else if (dynamic_cast<XDSPRelayPhysicalOutputCardComponent*> (card) != nullptr)
                card->typeOrder = counters[logicOut]++;   // relay and logic output cards count together
        }
    }
}
