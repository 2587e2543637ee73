/*
 * Holds a device's I/O cards (a master card, a Dante card, two network cards and the numbered slot
 * cards) and turns their point counts into the component's input and output point lists. A card is
 * kept twice, as a name for the file and the choice rows and as an object that supplies the
 * counts, so a change has to set both before the points are rebuilt. The rebuild walks the old
 * point lists in step with the cards and keeps the points that still match, so their links survive
 * a card change. It also brings the Dante and network counts into their cards' ranges, which is
 * why the actions carrying those counts are posted after it. Loading takes the same path, but
 * matches the points read from the file by type and direction alone, since their slots are
 * assigned during that rebuild.
 */
#include "model/core/XCardConnectivityComponent.h"

#include "definitions/QueltoObjectDefinition.h"
#include "model/core/RUZ.h"
#include "model/core/XDxfDocWriter.h"
#include "model/core/XObjectFactory.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XPropertyDataList.h"
#include "services/XXMLUtility.h"

namespace XCardSlots
{
    /** Position of a card in the rebuild order: master, Dante and network cards first (slot -1),
        then slots 1 to 24. */
    int cardOrder (int slot) { return slot < 0 ? 0 : slot; }

    /** Inputs come before input/outputs within a card. */
    int behaviourOrder (int behaviour) { return behaviour == 2 ? 1 : 0; }
}

// Frees the cards from the last slot down to the master card. The points are not touched here.
XCardConnectivityComponent::~XCardConnectivityComponent()
{
    for (int i = C_slotCount; --i >= 0;)
        slotCards[i].reset();

    networkControlCard.reset();
    networkLogicCard.reset();
    danteCard.reset();
    masterCard.reset();
}

// Null when there is no definition or it is of another kind. Callers test for that, and mostly
// treat such a component as one without card options.
XVarnelDeviceDefinition* XCardConnectivityComponent::XgetDeviceDefinition() const
{
    return dynamic_cast<XVarnelDeviceDefinition*> (definition);
}

// The per-rate tables of the device definition are indexed with this. A rate outside 0 to 2 falls
// back to 0, so the result can be used as an index without a further check.
int XCardConnectivityComponent::xrateIndex()
{
    const int rate = XgetComponentSamplingRate();
    return juce::isPositiveAndBelow (rate, 3) ? rate : 0;
}

// An empty name means that no card is chosen and gives null without a lookup. A name that belongs
// to another kind of definition also gives null, through the cast, so callers have one test for
// both.
const RUZBoardDefinition* XCardConnectivityComponent::xfindCardDefinition (const juce::String& cardName)
{
    if (cardName.isEmpty())
        return nullptr;

    return dynamic_cast<RUZBoardDefinition*> (XDefinitionLibraryManager::XgetDefinition (cardName));
}

// Null in, empty pointer out: callers can assign the result of a failed lookup directly, which
// empties the card's place. XrestoreSlotCards and the network cards below rely on this.
std::unique_ptr<XDeviceIOCard> XCardConnectivityComponent::xcreateCard (const RUZBoardDefinition* cardDefinition)
{
    if (cardDefinition == nullptr)
        return {};

    return XObjectFactory::XcreateOwned<XDeviceIOCard> ((QueltoObjectID) cardDefinition->ID, this, cardDefinition);
}

// Brings a chosen point count into range[0] to range[1], or to 0 without a card. With a range of 8
// to 64, a count of 4 becomes 8 and 100 becomes 64.
juce::int32 XCardConnectivityComponent::xclampCount (juce::int32 count, const juce::int32 range[2], bool hasCard)
{
    if (! hasCard)
        return 0;

    // Both tests compare as unsigned, so a negative count reads as a very large number: -1 passes
    // this test and is cut to range[1] by the next one, not raised to range[0].
    if ((juce::uint32) count < (juce::uint32) range[0])
        return range[0];

    if ((juce::uint32) count > (juce::uint32) range[1])
        return range[1];

    return count;
}

// Puts the component back to the cards its device definition prescribes. The old cards, names,
// counts and ranges go first, so that nothing of an earlier state is left when the definition is
// missing. No points are built here; that is left to a later call of
// XreConstructIOPointsFromDefinition.
void XCardConnectivityComponent::XobjectInitialize()
{
    masterCard.reset();
    danteMaster = false;

    for (int i = 0; i < C_slotCount; ++i)
    {
        slotCardNames[i] = {};
        slotCards[i].reset();
    }

    danteCard.reset();
    danteCardName = {};
    dantePointCount = 0;
    networkLogicCard.reset();
    networkLogicCardName = {};
    networkLogicPointCount = 0;
    networkControlCard.reset();
    networkControlCardName = {};
    networkControlPointCount = 0;
    xresetConnectivityFields();

    for (auto& row : pointTally)
        row[0] = row[1] = row[2] = 0;

    danteRange[0] = danteRange[1] = networkLogicRange[0] = networkLogicRange[1] = networkControlRange[0] = networkControlRange[1] = 0;
    XNamedComponent::XobjectInitialize();

    auto* device = XgetDeviceDefinition();

    if (device == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCardConnectivityComponent::XobjectInitialize: Cannot obtain Device Definition for ID :" + juce::String (objectID));
    }
    else
    {
        // A device may have no master card, so an empty name is not an error, while a name without
        // a definition is logged.
        if (device->MASTER_IO_CARD.isNotEmpty())
        {
            if (auto* master = xfindCardDefinition (device->MASTER_IO_CARD))
                masterCard = xcreateCard (master);
            else
                XLogger::Xlog (XLOG_ERROR, "XCardConnectivityComponent::XobjectInitialize: Unknown master card definition :" + device->MASTER_IO_CARD);
        }

        // Where the Dante card is an option, the device starts without one and the user picks it.
        // Otherwise the card is fixed by the sampling rate. Just the name is set here; the call at
        // the end of the method makes the card from it.
        danteCardName = device->DANTE_OPTION_AVAILABLE ? juce::String() : device->defaultDanteCards[xrateIndex()];

        if (device->NETWORK_GPIO_AVAILABLE)
        {
            networkLogicCardName = device->NETWORK_LOGIC_TYPE;
            networkLogicCard = xcreateCard (xfindCardDefinition (networkLogicCardName));
            networkControlCardName = device->NETWORK_VOLTAGE_TYPE;
            networkControlCard = xcreateCard (xfindCardDefinition (networkControlCardName));
        }

        if (device->IOCARD_CONFIGURABLE)
        {
            // The table index is zero-based, while the slot number stored in the points and posted
            // in actions is one higher. The second bound keeps a larger IOCARD_MAX inside the
            // arrays.
            for (int i = 0; i < device->IOCARD_MAX && i < C_slotCount; ++i)
            {
                if (device->IOCARD[i].isEmpty())
                    continue;

                // The name is stored before the lookup and stays when no definition is found, so
                // the slot can have a name without a card. The regeneration below then tries that
                // name once more.
                slotCardNames[i] = device->IOCARD[i];

                if (auto* card = xfindCardDefinition (slotCardNames[i]))
                    slotCards[i] = xcreateCard (card);
                else
                    XLogger::Xlog (XLOG_ERROR, "XCardConnectivityComponent::XobjectInitialize: Unknown IO card definition :" + slotCardNames[i]
                                                   + " for IO Slot #:" + juce::String (i));
            }
        }
    }

    // Makes the Dante card from the name set above and fills the three ranges. It has to come
    // after the names and the network cards are in place, because the ranges are read from the
    // fitted cards.
    xreGenerateIOOptionCardObject();
}

// Makes the cards that have a name but no object yet, and reads the point ranges of the Dante and
// network cards again. It leaves the point lists and the chosen counts alone, so callers can read
// counts from a file afterwards with these ranges as defaults.
void XCardConnectivityComponent::xreGenerateIOOptionCardObject()
{
    danteRange[0] = danteRange[1] = networkLogicRange[0] = networkLogicRange[1] = networkControlRange[0] = networkControlRange[1] = 0;

    auto generate = [this] (const juce::String& cardName, std::unique_ptr<XDeviceIOCard>& card, juce::int32* range, const char* what)
    {
        if (cardName.isNotEmpty() && card == nullptr)
        {
            if (auto* cardDefinition = xfindCardDefinition (cardName))
                card = xcreateCard (cardDefinition);
            else
                XLogger::Xlog (XLOG_ERROR, juce::String ("XCardConnectivityComponent::xreGenerateIOOptionCardObject: Unknown ") + what
                                               + " option card definition :" + cardName);
        }

        // The range is the fitted card's, whether it was made now or earlier: a load runs this
        // again over the cards the initialisation made, and a zero range would clamp the point
        // count read from the file to 0, which gives the device all of the card's points.
        if (card != nullptr && card->cardDefinition != nullptr)
        {
            range[0] = card->cardDefinition->MIN_NUM_OF_POINTS;
            range[1] = card->cardDefinition->NUM_OF_POINTS;
        }
    };

    generate (danteCardName, danteCard, danteRange, "dante");
    generate (networkLogicCardName, networkLogicCard, networkLogicRange, "network logic");
    generate (networkControlCardName, networkControlCard, networkControlRange, "network control");

    for (int i = 0; i < C_slotCount; ++i)
    {
        if (slotCardNames[i].isEmpty() || slotCards[i] != nullptr)
            continue;

        if (auto* cardDefinition = xfindCardDefinition (slotCardNames[i]))
            slotCards[i] = xcreateCard (cardDefinition);
        else
            XLogger::Xlog (XLOG_ERROR, "XCardConnectivityComponent::xreGenerateIOOptionCardObject: Unknown IO card definition :" + slotCardNames[i]
                                           + " for IO Slot #:" + juce::String (i));
    }
}

// Adds one card's points of one type and direction to the new list. oldIndex and newCount are
// shared by successive calls, so each call goes on where the last one stopped. This works because
// the old list has the same order as the calls: by type, then by card, then inputs before
// input/outputs.
bool XCardConnectivityComponent::xconstructCardPoints (XDeviceIOCard* card, unsigned int limit, int slot, QueltoIOCardAvailableType kind,
                                                       QueltoIOType type, QueltoIOBehavior behaviour, juce::Array<RUZ*>& oldPoints,
                                                       juce::Array<RUZ*>& newPoints, int& oldIndex, int& newCount)
{
    int n = behaviour == 0 ? card->inputPoints[kind] : behaviour == 1 ? card->outputPoints[kind] : card->inputOutputPoints[kind];

    // A limit of 0 means no limit, not no points. With a limit of 16, a card with 64 points of
    // this kind gives 16; with 0 it gives 64.
    if (limit != 0 && (unsigned int) n > limit)
        n = (int) limit;

    // Adds up over the cards, after the limit is applied. The rebuild zeroes the type's row before
    // its first card, so the tally ends as the device's total for the type and direction.
    pointTally[type][behaviour] += n;

    if (n <= 0)
        return true;

    const auto typeObjectID = RUZ::C_IOTypeToObjectID[type];
    // One number for the place in the order: slot 3 gives 6 for inputs and 7 for input/outputs,
    // slot 4 starts at 8, and the cards at slot -1 give 0 and 1. An old point with a smaller key
    // belongs to a place the walk has already passed. Outputs stand in a list of their own and use
    // the even keys.
    const int currentKey = XCardSlots::cardOrder (slot) * 2 + XCardSlots::behaviourOrder (behaviour);

    for (int k = 0; k < n; ++k)
    {
        // Points of cards that are gone (they stand before this card in the old order) are
        // dropped with their links instead of being handed to this card.
        while (! adoptingLoadedPoints && oldIndex < oldPoints.size() && oldPoints[oldIndex] != nullptr
               && oldPoints[oldIndex]->objectID == typeObjectID
               && XCardSlots::cardOrder (oldPoints[oldIndex]->cardSlot) * 2 + XCardSlots::behaviourOrder (oldPoints[oldIndex]->direction) < currentKey)
        {
            auto* gone = oldPoints[oldIndex];
            // The entry is emptied before the point is deleted, so that the closing sweep of the
            // rebuild does not delete it a second time. Disconnecting comes before the deletion
            // because it needs the point itself. Example: with slot 1 emptied, slot 2 has key 4,
            // so the old inputs of slot 1 with key 2 are dropped here and those of slot 2 come up
            // for matching.
            oldPoints.set (oldIndex++, nullptr);
            gone->XdisconnectComponent();
            delete gone;
        }

        RUZ* point = nullptr;
        std::unique_ptr<RUZ> created;
        auto* old = oldIndex < oldPoints.size() ? oldPoints[oldIndex] : nullptr;

        // Keeping the old object is what keeps its links. A point of a later slot does not match
        // and stays in the old list for its own card, so a card put into an empty slot gets new
        // points and does not take over its neighbour's. While a file's points are adopted the
        // slot is not compared.
        if (old != nullptr && old->objectID == typeObjectID && old->direction == behaviour
            && (adoptingLoadedPoints || old->cardSlot == slot))
        {
            point = old;
            oldPoints.set (oldIndex++, nullptr);
            newPoints.set (newCount++, point);
        }
        else
        {
            created = XObjectFactory::XcreateOwned<RUZ> (typeObjectID, this);
            point = created.get();

            // Nothing was added and newCount did not move, so a type the factory cannot make
            // leaves no gap in the list.
            if (point == nullptr)
                continue;

            point->direction = behaviour;
        }

        // The definition may name its points individually, found by type, direction and zero-based
        // position.
        const auto key = XConnectivityObjectDefinition::XpointKey (XConnectivityObjectDefinition::XdimensionKey (3, type, behaviour), k);
        auto text = card->cardDefinition != nullptr ? card->cardDefinition->XgetPointName (key) : XDeviceIOCard::C_emptyLabel;

        // Points without a name of their own are numbered from 1 within the card: the first gets
        // the type name and 1, the second the type name and 2.
        if (text.isEmpty())
            text = RUZ::C_IOTypeName[type] + " " + juce::String (k + 1);

        // Set on kept points too, so a point that passes to another card in the same slot takes
        // that card's name. Its label is left as it was.
        point->baseLabel = text;

        // Ownership goes from the unique pointer to the list with the release. Kept points were
        // already listed above, and they get their index in the final renumbering.
        if (created != nullptr)
        {
            point->XsetPointIndex (newCount);
            newPoints.set (newCount++, created.release());
        }

        // Later rebuilds match on this value. For points adopted from a file it is the moment they
        // are tied to a card.
        point->cardSlot = slot;
    }

    return true;
}

// Runs after the last card of a type and removes, with their links, the old points of that type no
// card claimed. It leaves oldIndex at the first point of the next type, where the next round has
// to start. If a card with 8 inputs gives way to one with 4 of the same type, the last four end
// here unless a later slot's card has already dropped them.
void XCardConnectivityComponent::xremoveExcessPointsForType (int& oldIndex, juce::Array<RUZ*>& oldPoints, QueltoIOType type)
{
    while (oldIndex < oldPoints.size() && oldPoints[oldIndex] != nullptr && oldPoints[oldIndex]->pointType == type)
    {
        auto* point = oldPoints[oldIndex];
        oldPoints.set (oldIndex++, nullptr);
        point->XdisconnectComponent();
        delete point;
    }
}

// Rebuilds both point lists from the cards. The outer loop goes over the kinds and the inner one
// over the cards, so the lists are grouped by type first and by slot within a type. Old points are
// expected in that same order: one that stands out of place holds up the walk, and the points
// behind it are replaced by new ones without their links.
bool XCardConnectivityComponent::XreConstructIOPointsFromDefinition()
{
    // These are copies of the pointers, not of the points. An entry is set to null as soon as its
    // point is kept or deleted, so what is left at the end is still waiting for a decision.
    juce::Array<RUZ*> oldInputs (inputPoints), oldOutputs (outputPoints), newInputs, newOutputs;
    int oldInputIndex = 0, oldOutputIndex = 0, newInputCount = 0, newOutputCount = 0;
    bool ok = true;

    for (int kind = 0; kind < XDeviceIOCard::C_kindCount && ok; ++kind)
    {
        const int type = XDeviceIOCard::C_IOTypeMapping[kind];
        pointTally[type][0] = pointTally[type][1] = pointTally[type][2] = 0;

        struct CardEntry
        {
            XDeviceIOCard* card;
            unsigned int limit;
            int slot;
            juce::String failure;
        };

        juce::Array<CardEntry> cards;

        // The order of the additions has to agree with the slot order used for the keys: the cards
        // at slot -1 first, then the slots upwards. A slot card placed earlier would make the
        // points of the cards behind it look like leftovers.
        if (masterCard != nullptr)
            cards.add ({ masterCard.get(), 0xFFFFFFFFu, -1, "Error constructing Master Card!" });

        auto limited = [&] (std::unique_ptr<XDeviceIOCard>& card, juce::int32& count, const juce::int32* range, const char* failure)
        {
            if (card == nullptr)
                return;

            // The clamped value is written back to the member, so the count that is saved, shown
            // and posted is the one in use. The limit then holds for each kind and direction on
            // its own, not for the card as a whole.
            count = xclampCount (count, range, card->cardDefinition != nullptr);
            cards.add ({ card.get(), (unsigned int) count, -1, failure });
        };

        limited (danteCard, dantePointCount, danteRange, "Error constructing Dante option card:");
        limited (networkLogicCard, networkLogicPointCount, networkLogicRange, "Error constructing Network Logic option card:");
        limited (networkControlCard, networkControlPointCount, networkControlRange, "Error constructing Network Control option card:");

        for (int s = 0; s < C_slotCount; ++s)
            if (slotCards[s] != nullptr)
                cards.add ({ slotCards[s].get(), 0xFFFFFFFFu, s + 1, "Error constructing IO Card #:" + juce::String (s) });

        // Inputs are built before input/outputs because both share one list and one index. The
        // other way round, the input/output key of slot 3, 7, would make the slot's old inputs
        // with key 6 look out of date and drop them.
        for (auto& entry : cards)
        {
            if (! (xconstructCardPoints (entry.card, entry.limit, entry.slot, kind, type, 0, oldInputs, newInputs, oldInputIndex, newInputCount)
                   && xconstructCardPoints (entry.card, entry.limit, entry.slot, kind, type, 2, oldInputs, newInputs, oldInputIndex, newInputCount)
                   && xconstructCardPoints (entry.card, entry.limit, entry.slot, kind, type, 1, oldOutputs, newOutputs, oldOutputIndex, newOutputCount)))
            {
                XLogger::Xlog (XLOG_ERROR, "XCardConnectivityComponent::XreConstructIOPointsFromDefinition: " + entry.failure);
                ok = false;
                break;
            }
        }

        if (ok)
        {
            xremoveExcessPointsForType (oldInputIndex, oldInputs, type);
            xremoveExcessPointsForType (oldOutputIndex, oldOutputs, type);
        }
    }

    if (! ok)
    {
        // Keep every point in the component: what was built and what was left of the old lists.
        for (auto* point : oldInputs)
            if (point != nullptr)
                newInputs.add (point);

        for (auto* point : oldOutputs)
            if (point != nullptr)
                newOutputs.add (point);
    }
    else
    {
        // What is left here was never reached by the walk, for instance points that stood out of
        // order. They are disconnected and deleted, since neither new list holds them.
        for (auto* point : oldInputs)
            if (point != nullptr) { point->XdisconnectComponent(); delete point; }

        for (auto* point : oldOutputs)
            if (point != nullptr) { point->XdisconnectComponent(); delete point; }
    }

    // The rest of the component can then rely on lists without null entries, and the two counts
    // agree with the list sizes.
    newInputs.removeAllInstancesOf (nullptr);
    newOutputs.removeAllInstancesOf (nullptr);
    inputPoints = newInputs;
    outputPoints = newOutputs;
    inputCount = inputPoints.size();
    outputCount = outputPoints.size();

    if (! ok)
        return false;

    // Has to come last, as it needs the final lists: kept points still carry the index they had
    // before.
    xreOrderIOPointsIndex();
    return true;
}

// Numbers the points by position in their list and by position within their type. The types 0, 0,
// 2, 2, 2 get the type indexes 0, 1, 0, 1, 2. The type index runs on from one card to the next,
// and inputs and input/outputs of one type share a single run, as just the type is compared.
void XCardConnectivityComponent::xreOrderIOPointsIndex()
{
    for (int pass = 0; pass < 2; ++pass)
    {
        auto& list = pass == 0 ? inputPoints : outputPoints;
        RUZ* previous = nullptr;

        for (int i = 0; i < list.size(); ++i)
        {
            auto* point = list[i];

            if (point == nullptr)
                continue;

            point->typeIndex = (previous == nullptr || previous->pointType != point->pointType) ? 0 : previous->typeIndex + 1;
            point->XsetPointIndex (i);
            previous = point;
        }
    }

    XnumberNetworkAudioPoints();
}

// Looks at the numbered slots alone: a fitted Dante or network card does not count as an option
// card here.
bool XCardConnectivityComponent::XhasOptionCardDefined() const
{
    auto* device = XgetDeviceDefinition();

    if (device == nullptr || ! device->IOCARD_CONFIGURABLE)
        return false;

    for (auto& card : slotCards)
        if (card != nullptr)
            return true;

    return false;
}

// Puts the card with adjustable counts in place of the master card. The new card is finished
// before it is moved in, so when its definition is missing the present master card stays and false
// is returned. The points are not rebuilt here; both callers do that once the counts are set.
bool XCardConnectivityComponent::xinstallCustomMasterCard()
{
    auto* cardDefinition = dynamic_cast<RUZBoardDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) C_customMasterCardID));

    if (cardDefinition == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCardConnectivityComponent::XsetCustomMasterCardConfig: Cannot obtain custom master card definition");
        return false;
    }

    auto card = std::make_unique<XDeviceIOCard> (cardDefinition);
    // The card is not made through xcreateCard, so its ID and parent are set by hand, before the
    // initialisation that may use them. The view ID follows it, so the initialisation cannot
    // replace that value.
    card->objectID = C_customMasterCardID;
    card->parent = this;
    card->XobjectInitialize();
    card->viewObjectID = C_noObjectID;
    masterCard = std::move (card);
    return true;
}

// Each array that is given needs C_kindCount entries, in the order of the card's kinds; a null
// array sets its direction to zero points. Note the order of the parameters: input/outputs stand
// between inputs and outputs.
void XCardConnectivityComponent::XsetCustomMasterCardConfig (int* inputs, int* inputOutputs, int* outputs)
{
    // The counts are the unit's (a Dante device's channels): taken whole, as many as it has.
    if (! xinstallCustomMasterCard())
        return;

    bool rebuilt = false;

    if (! masterCard->XisConfigurable())
    {
        XLogger::Xlog (XLOG_ERROR, "XDeviceIOCard->XsetCustomCardConfig: Trying to set custom config to fixed architecture card.");
    }
    else
    {
        for (int i = 0; i < XDeviceIOCard::C_kindCount; ++i)
        {
            masterCard->inputPoints[i] = inputs != nullptr ? inputs[i] : 0;
            masterCard->inputOutputPoints[i] = inputOutputs != nullptr ? inputOutputs[i] : 0;
            masterCard->outputPoints[i] = outputs != nullptr ? outputs[i] : 0;
        }

        rebuilt = XreConstructIOPointsFromDefinition();
    }

    if (! rebuilt)
        XLogger::Xlog (XLOG_ERROR, "XCardConnectivityComponent::XsetCustomMasterCardConfig: Error re-constructing IO points");
}

//==============================================================================
bool XCardConnectivityComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XConnectivityComponent::XloadXMLAttribute (element);
    channelOffsetsComputed = true;

    if (auto* device = XgetDeviceDefinition())
    {
        if (device->IOCARD_CONFIGURABLE)
            for (int i = 0; i < C_slotCount; ++i)
                slotCardNames[i] = XXMLUtility::XreadText (element, "CARD_NAME_" + juce::String (i));

        // A fixed Dante card is not read from the file but follows from the sampling rate, so the
        // rate has to be loaded by now. The network names come from the device in the same way.
        danteCardName = device->DANTE_OPTION_AVAILABLE ? XXMLUtility::XreadText (element, "DANTE_OPTION_NAME")
                                                       : device->defaultDanteCards[xrateIndex()];

        if (device->NETWORK_GPIO_AVAILABLE)
        {
            networkLogicCardName = device->NETWORK_LOGIC_TYPE;
            networkControlCardName = device->NETWORK_VOLTAGE_TYPE;
        }
    }

    xreGenerateIOOptionCardObject();
    // Without the attribute a Dante card gets its largest count, and the network cards their
    // smallest. The values are taken as read; the rebuild brings them into range.
    dantePointCount = XXMLUtility::XreadInt (element, "DANTE_NUM_PTS", danteRange[1]);
    networkLogicPointCount = XXMLUtility::XreadInt (element, "NET_LOGIC_NUM_PTS", networkLogicRange[0]);
    networkControlPointCount = XXMLUtility::XreadInt (element, "NET_CONTROL_NUM_PTS", networkControlRange[0]);
    return true;
}

// Writes what the device definition does not settle by itself: the slot cards, an optional Dante
// card and the counts. The first write that fails ends the method with false.
bool XCardConnectivityComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XConnectivityComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    if (auto* device = XgetDeviceDefinition())
    {
        // Card names are read from files, so they are escaped like every other text.
        if (device->IOCARD_CONFIGURABLE)
            for (int i = 0; i < C_slotCount; ++i)
                if (slotCardNames[i].isNotEmpty() && ! XXMLUtility::XappendEscapedTagValue (stream, " CARD_NAME_" + juce::String (i) + "=\"", slotCardNames[i]))
                    return false;

        if (device->DANTE_OPTION_AVAILABLE && danteCardName.isNotEmpty() && ! XXMLUtility::XappendEscapedTagValue (stream, " DANTE_OPTION_NAME=\"", danteCardName))
            return false;
    }

    // A count of 0 is left out, and on loading the attribute's default takes its place.
    if (dantePointCount != 0 && ! XXMLUtility::XappendTagValue (stream, " DANTE_NUM_PTS=\"", dantePointCount))                         return false;
    if (networkLogicPointCount != 0 && ! XXMLUtility::XappendTagValue (stream, " NET_LOGIC_NUM_PTS=\"", networkLogicPointCount))       return false;
    if (networkControlPointCount != 0 && ! XXMLUtility::XappendTagValue (stream, " NET_CONTROL_NUM_PTS=\"", networkControlPointCount)) return false;
    return true;
}

// The counts of a configurable master card are not fixed by its definition, so that card is saved
// as a child element. A fixed one is made again from the definition and needs no entry.
bool XCardConnectivityComponent::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    if (! XConnectivityComponent::XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm))
        return false;

    if (masterCard != nullptr && masterCard->XisConfigurable())
        return masterCard->XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm);

    return true;
}

// The base class runs first, then the master card gets its counts, and the points are rebuilt at
// the end from the complete set of cards. Rebuilding before the card is loaded would remove the
// points its counts call for.
bool XCardConnectivityComponent::XloadXML (juce::XmlElement* element)
{
    if (! XConnectivityComponent::XloadXML (element))
        return false;

    juce::XmlElement* cardElement = nullptr;

    for (auto* child : element->getChildIterator())
    {
        if (XXMLUtility::XtagIs (child, "DEVICE_IO_CARD"))
        {
            cardElement = child;
            break;
        }
    }

    // A device whose counts came from its unit (a Dante device) was given the custom master
    // card in place of its definition's fixed one; the file keeps it, and so does the load:
    // otherwise the device would reopen with its definition's few points.
    if (cardElement != nullptr && (masterCard == nullptr || ! masterCard->XisConfigurable())
        && XXMLUtility::XreadInt (cardElement, "DEF_ID") == (int) C_customMasterCardID)
        xinstallCustomMasterCard();

    // The element is read into a configurable card only. With a fixed master card it is passed
    // over and the counts of the definition stand.
    if (cardElement != nullptr && masterCard != nullptr && masterCard->XisConfigurable() && ! masterCard->XloadXML (cardElement))
        return false;

    // With the flag set, the rebuild does not compare slots: it takes the loaded points in file
    // order wherever type and direction fit, and gives them their slots. The flag is cleared at
    // once, because later card changes depend on the slot comparison to drop the right points.
    adoptingLoadedPoints = true;
    XreConstructIOPointsFromDefinition();
    adoptingLoadedPoints = false;
    return true;
}

// Copies the cards as new objects and the names, counts, ranges and tally by value; no rebuild is
// run from here. A target of another type is logged and gets just the base class part.
void XCardConnectivityComponent::XobjectClone (XBaseObject* target, bool deep)
{
    auto* copy = dynamic_cast<XCardConnectivityComponent*> (target);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCardConnectivityComponent::XobjectClone: Invalid object type!");
        XConnectivityComponent::XobjectClone (target, deep);
        return;
    }

    copy->danteMaster = danteMaster;

    auto cloneCard = [] (const std::unique_ptr<XDeviceIOCard>& from, std::unique_ptr<XDeviceIOCard>& to)
    {
        if (from == nullptr)
            return;

        // The new card is made from the source card's ID and then filled from it, so counts set by
        // the user come along too. If it cannot be made, the target's card stays as it is.
        if (auto card = XObjectFactory::XcreateOwned<XDeviceIOCard> (from->objectID, nullptr))
        {
            from->XobjectClone (card.get(), true);
            to = std::move (card);
        }
    };

    cloneCard (masterCard, copy->masterCard);
    cloneCard (danteCard, copy->danteCard);
    cloneCard (networkLogicCard, copy->networkLogicCard);
    cloneCard (networkControlCard, copy->networkControlCard);
    copy->danteCardName = danteCardName;
    copy->networkLogicCardName = networkLogicCardName;
    copy->networkControlCardName = networkControlCardName;
    copy->dantePointCount = dantePointCount;
    copy->networkLogicPointCount = networkLogicPointCount;
    copy->networkControlPointCount = networkControlPointCount;

    for (int i = 0; i < C_slotCount; ++i)
    {
        copy->slotCardNames[i] = slotCardNames[i];

        if (slotCards[i] != nullptr)
            cloneCard (slotCards[i], copy->slotCards[i]);
        else
            copy->slotCards[i].reset();
    }

    // One row for each of the 21 point types and one column for each direction: input, output,
    // input/output.
    for (int t = 0; t < 21; ++t)
        for (int b = 0; b < 3; ++b)
            copy->pointTally[t][b] = pointTally[t][b];

    for (int i = 0; i < 2; ++i)
    {
        copy->danteRange[i] = danteRange[i];
        copy->networkLogicRange[i] = networkLogicRange[i];
        copy->networkControlRange[i] = networkControlRange[i];
    }

    XConnectivityComponent::XobjectClone (target, deep);
}

// Goes directly to the XNamedComponent form, past the direct base class.
bool XCardConnectivityComponent::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                                                     unsigned int& handle, unsigned int colour)
{
    return XNamedComponent::XprintDXFAttribute (stream, origin, second, handle, colour);
}

// Adds a box with the slot number, and a line above and below, to each run of neighbouring points
// of one slot. As the points are sorted by type before slot, a card with points of several types
// can get several boxes.
bool XCardConnectivityComponent::XprintDXF (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second, unsigned int& handle)
{
    if (! XConnectivityComponent::XprintDXF (stream, origin, second, handle))
        return false;

    if (! XhasOptionCardDefined() || origin == nullptr)
        return true;

    const int ox = origin->x, oy = origin->y, half = width / 2;

    for (int pass = 0; pass < 2; ++pass)
    {
        auto& list = pass == 0 ? inputPoints : outputPoints;
        const int count = pass == 0 ? inputCount : outputCount;
        // The boxes are 28 wide and stand on either side of the middle: that of the inputs ends
        // just left of it, that of the outputs begins 1 to its right.
        const int boxX = pass == 0 ? ox + x + half - 29 : ox + x + half + 1;
        const int lineFrom = pass == 0 ? ox + x + 1 : ox + x + half + 1;
        const int lineTo = pass == 0 ? ox + x + half - 1 : ox + x + width - 1;

        for (int i = 0; i < count && i < list.size();)
        {
            if (list[i] == nullptr)
            {
                ++i;
                continue;
            }

            const int slot = list[i]->cardSlot;
            const int start = i;
            int n = 0;

            // Goes to the end of the run. Null entries are passed over without being counted, and
            // i moves on at least once, since the point at start has the slot itself.
            while (i < count && i < list.size() && (list[i] == nullptr || list[i]->cardSlot == slot))
            {
                if (list[i] != nullptr)
                    ++n;

                ++i;
            }

            // Points of the master, Dante and network cards belong to no numbered slot and get no
            // box.
            if (slot == -1)
                continue;

            // The y axis points up, so rows further down have smaller values, at 10 per point. A
            // run of 3 points from index 4 has its top at oy - y - 77 and a height of 29, and its
            // lower line lies at top - 29.
            const int top = oy - y - 37 - 10 * start;
            const int span = 10 * n - 1;

            if (! (XDxfDocWriter::XwriteFillRectangle (stream, handle, { boxX, top }, 28, span, 0, 0xff6060ff)
                   && XDxfDocWriter::XwriteString (stream, handle, "S" + juce::String (slot), { boxX, top }, 28, span, 9.0f, C_dxfMiddleCentre, 0xffffff)
                   && XDxfDocWriter::XwriteLine (stream, handle, { lineFrom, top }, { lineTo, top }, 0xff6060ff)
                   && XDxfDocWriter::XwriteLine (stream, handle, { lineFrom, top - 10 * n + 1 }, { lineTo, top - 10 * n + 1 }, 0xff6060ff)))
                return false;
        }
    }

    return true;
}

//==============================================================================
bool XCardConnectivityComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XNamedComponent::XloadPropertyAttributes (list, editing, layout);
    const bool readOnly = XgetLayoutReadOnly (editing, layout);

    if (masterCard != nullptr && masterCard->XisConfigurable())
    {
        for (int kind : { 6, 7, 8, 9 })
            list.XaddPropertyData (96 + (kind - 6), readOnly, juce::var (masterCard->inputOutputPoints[kind] + 1));

        list.XaddPropertyData (101, readOnly, juce::var (masterCard->inputPoints[0] + 1));
        list.XaddPropertyData (103, readOnly, juce::var (masterCard->inputPoints[2] + 1));
        list.XaddPropertyData (105, readOnly, juce::var (masterCard->inputPoints[4] + 1));
        list.XaddPropertyData (102, readOnly, juce::var (masterCard->outputPoints[0] + 1));
        list.XaddPropertyData (104, readOnly, juce::var (masterCard->outputPoints[2] + 1));
        list.XaddPropertyData (106, readOnly, juce::var (masterCard->outputPoints[4] + 1));

        // The rows for kind 1 appear just for a component marked as Dante master.
        if (danteMaster)
        {
            list.XaddPropertyData (107, readOnly, juce::var (masterCard->inputPoints[1] + 1));
            list.XaddPropertyData (108, readOnly, juce::var (masterCard->outputPoints[1] + 1));
        }
    }

    XloadIOCardConfigPropertyAttributes (list, editing, layout);
    return true;
}

// Offers the choices for the slots, the Dante card and the adjustable counts. The choices depend
// on the sampling rate, and names, descriptions and item IDs are parallel lists: a position found
// in one is used in the others.
void XCardConnectivityComponent::XloadIOCardConfigPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    auto* device = XgetDeviceDefinition();

    if (device == nullptr)
        return;

    const bool readOnly = XgetLayoutReadOnly (editing, layout);
    const int rate = xrateIndex();

    if (device->IOCARD_CONFIGURABLE)
    {
        for (int s = 0; s < juce::jmin (C_slotCount, device->IOCARD_MAX); ++s)
        {
            auto& names = device->slotChoiceNames[s][rate];
            auto& texts = device->slotChoiceDescriptions[s][rate];
            list.XsetPropertyOptions (114 + s, texts, device->slotChoiceItemIDs[s][rate]);

            const int position = names.indexOf (slotCardNames[s]);
            // A card name that is not among the choices, an empty one included, is shown as the
            // first description unless the list itself names it. The Dante row below shows an
            // empty text in that case.
            const auto shown = texts.isEmpty() ? juce::String() : (position >= 0 && position < texts.size()) ? texts[position] : texts[0];
            list.XaddPropertyData (114 + s, readOnly, juce::var (shown));
        }
    }

    if (device->DANTE_OPTION_AVAILABLE)
    {
        auto& names = device->danteChoiceNames[rate];
        auto& texts = device->danteChoiceDescriptions[rate];
        list.XsetPropertyOptions (162, texts, device->danteChoiceItemIDs[rate]);
        const int position = names.indexOf (danteCardName);
        list.XaddPropertyData (162, readOnly, juce::var (position >= 0 && position < texts.size() ? texts[position] : juce::String()));
    }

    // Without a card, or where its smallest and largest counts are equal, there is nothing to
    // choose and no row is added. Unlike the master card rows, these hold the count itself.
    auto countRow = [&] (XDeviceIOCard* card, int property, int count)
    {
        if (card == nullptr || card->cardDefinition == nullptr || card->cardDefinition->MIN_NUM_OF_POINTS == card->cardDefinition->NUM_OF_POINTS)
            return;

        juce::Array<int> values;

        for (auto v : card->cardDefinition->pointCountValues)
            values.add (v);

        list.XsetPropertyOptions (property, card->cardDefinition->pointCountTexts, values);
        list.XaddPropertyData (property, readOnly, juce::var (count));
    };

    countRow (danteCard.get(), 184, dantePointCount);

    if (device->NETWORK_GPIO_AVAILABLE)
    {
        countRow (networkLogicCard.get(), 185, networkLogicPointCount);
        countRow (networkControlCard.get(), 186, networkControlPointCount);
    }
}

// Tries the base class first, then the master card counts, then the card choices. True means that
// the value was taken; a refused value leaves the points and the modified state alone.
bool XCardConnectivityComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XNamedComponent::XupdatePropertyAttributes (property, value))
        return true;

    if (property >= 96 && property <= 108)
    {
        if (masterCard == nullptr)
            return false;

        struct Row { int kind; int behaviour; };
        // Indexed by property number minus 96, so the order is fixed: property 103 is entry 7, the
        // inputs of kind 2. Direction 2 is input/output, as in the point's own field.
        static const Row rows[] = { { 6, 2 }, { 7, 2 }, { 8, 2 }, { 9, 2 }, { 11, 2 }, { 0, 0 }, { 0, 1 }, { 2, 0 }, { 2, 1 }, { 4, 0 }, { 4, 1 }, { 1, 0 }, { 1, 1 } };
        const auto row = rows[property - 96];
        const int n = (int) value - 1;

        // The limit is tested before the card is changed, because the card does not know the
        // totals of the others.
        bool accepted = XvalidatePointSizeChangedForComponent (row.kind, row.behaviour, n);

        if (accepted)
            accepted = row.behaviour == 2 ? masterCard->XsetCustomInputOutputPointsForType (row.kind, n)
                     : row.behaviour == 0 ? masterCard->XsetCustomInputPointsForType (row.kind, n)
                                          : masterCard->XsetCustomOutputPointsForType (row.kind, n);

        if (accepted)
        {
            XreConstructIOPointsFromDefinition();
            XpropagateParentModifiedState (true);
            return true;
        }

        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (row.behaviour == 1 ? 193 : 192) + "256");
        return false;
    }

    if (XupdateIOCardConfigPropertyAttributes (property, value))
    {
        XpropagateParentModifiedState (true);
        return true;
    }

    return false;
}

// Tells whether the component stays within 256 inputs and 256 outputs if one master card count
// changes; input/outputs count as inputs. With 250 inputs now, raising a kind from 8 to 16 gives
// 250 + 16 - 8 = 258 and is refused. The Dante and network cards enter with the counts of the card
// objects, not with the smaller number chosen for them.
bool XCardConnectivityComponent::XvalidatePointSizeChangedForComponent (QueltoIOCardAvailableType kind, QueltoIOBehavior behaviour, int count)
{
    if (masterCard == nullptr || ! juce::isPositiveAndBelow (kind, XDeviceIOCard::C_kindCount))
        return false;

    int inputs = 0, outputs = 0;

    auto add = [&] (const XDeviceIOCard* card)
    {
        if (card == nullptr)
            return;

        for (int i = 0; i < XDeviceIOCard::C_kindCount; ++i)
        {
            inputs += card->inputPoints[i] + card->inputOutputPoints[i];
            outputs += card->outputPoints[i];
        }
    };

    add (masterCard.get());
    add (danteCard.get());
    add (networkLogicCard.get());
    add (networkControlCard.get());

    for (auto& card : slotCards)
        add (card.get());

    const int current = behaviour == 0 ? masterCard->inputPoints[kind] : behaviour == 1 ? masterCard->outputPoints[kind] : masterCard->inputOutputPoints[kind];

    if (behaviour == 1)
        outputs += count - current;
    else
        inputs += count - current;

    return inputs <= 256 && outputs <= 256;
}

// The rebuild's result is not passed on, and no action is posted from here; that is up to the
// caller.
void XCardConnectivityComponent::xrebuildAndReport()
{
    XreConstructIOPointsFromDefinition();
}

// The change is made inside xchangeSlotsAsStep, which returns nothing, so the result comes back
// through the captured variable. The function passed in holds references to locals and must
// therefore be run before that call returns.
bool XCardConnectivityComponent::XupdateIOCardConfigPropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    bool changed = false;
    xchangeSlotsAsStep ([&] { changed = xapplyIOCardConfigProperty (property, value); });
    return changed;
}

bool XCardConnectivityComponent::xapplyIOCardConfigProperty (QueltoPropertyID property, juce::var& value)
{
    auto* device = XgetDeviceDefinition();
    const int rate = xrateIndex();

    // The 24 numbers 114 to 137 stand for the slots: 116 is index 2, which is posted as slot 3.
    // The value is the description shown to the user, and its position leads to the card name.
    if (property >= 114 && property <= 137)
    {
        if (device == nullptr)
            return false;

        const int s = property - 114;
        const int position = device->slotChoiceDescriptions[s][rate].indexOf (value.toString());

        if (position < 0 || position >= device->slotChoiceNames[s][rate].size())
            return false;

        auto* cardDefinition = XsetSlotCard (s, device->slotChoiceNames[s][rate][position]);
        // Choosing an entry without a card definition empties the slot, which is posted as
        // C_noObjectID with 0 points.
        xpostCardSlotChangedAction ((unsigned int) (s + 1), cardDefinition != nullptr ? (QueltoObjectID) cardDefinition->CARD_MODULE_ID : C_noObjectID,
                                    cardDefinition != nullptr ? cardDefinition->NUM_OF_POINTS : 0);
        return true;
    }

    if (property == 162)
    {
        if (device == nullptr)
            return false;

        const int position = device->danteChoiceDescriptions[rate].indexOf (value.toString());

        if (position < 0 || position >= device->danteChoiceNames[rate].size())
            return false;

        // The name has to be set here, as xsetDanteCard changes the card and the count but not the
        // name, and the name is what is saved and shown.
        danteCardName = device->danteChoiceNames[rate][position];
        xsetDanteCard (xfindCardDefinition (danteCardName));
        return true;
    }

    if (property >= 184 && property <= 186)
    {
        auto& count = property == 184 ? dantePointCount : property == 185 ? networkLogicPointCount : networkControlPointCount;
        const int newCount = (int) value;

        // An unchanged count returns false, so the caller neither rebuilds nor marks the component
        // as modified.
        if (newCount == count)
            return false;

        count = newCount;

        if (property == 184)
            xupdateDanteCardConfig();
        else if (property == 185)
            xupdateNetworkLogicConfig();
        else
            xupdateNetworkControlConfig();

        return true;
    }

    return false;
}

// The rebuild comes first because it clamps dantePointCount: with a range of 8 to 64 and 100 asked
// for, 64 is posted. The two network methods below follow the same order.
void XCardConnectivityComponent::xupdateDanteCardConfig()
{
    xrebuildAndReport();

    if (danteCard != nullptr)
        xpostDanteCardSlotChangedAction (danteCard->cardDefinition != nullptr ? danteCard->cardDefinition->CARD_MODULE_ID : C_noObjectID, dantePointCount);
}

void XCardConnectivityComponent::xupdateNetworkLogicConfig()
{
    xrebuildAndReport();

    if (networkLogicCard != nullptr)
        xpostNetworkLogicCardSlotChangedAction (networkLogicCard->cardDefinition != nullptr ? networkLogicCard->cardDefinition->CARD_MODULE_ID : C_noObjectID,
                                                networkLogicPointCount);
}

void XCardConnectivityComponent::xupdateNetworkControlConfig()
{
    xrebuildAndReport();

    if (networkControlCard != nullptr)
        xpostNetworkControlCardSlotChangedAction (networkControlCard->cardDefinition != nullptr ? networkControlCard->cardDefinition->CARD_MODULE_ID : C_noObjectID,
                                                  networkControlPointCount);
}

// Fits or empties one slot, given by its zero-based index, and rebuilds the points. An unknown or
// empty name empties the slot and returns null. When one card replaces another, points of the same
// type and direction keep their links up to the new card's count, since the slot number is
// unchanged. Posting the action is up to the caller.
const RUZBoardDefinition* XCardConnectivityComponent::XsetSlotCard (int slotIndex, const juce::String& cardName)
{
    if (! juce::isPositiveAndBelow (slotIndex, C_slotCount))
        return nullptr;

    auto* cardDefinition = xfindCardDefinition (cardName);

    if (cardDefinition != nullptr)
    {
        slotCardNames[slotIndex] = cardName;
        slotCards[slotIndex] = xcreateCard (cardDefinition);
    }
    else
    {
        slotCardNames[slotIndex] = {};
        slotCards[slotIndex].reset();
    }

    xrebuildAndReport();
    return cardDefinition;
}

// Takes the state that XrestoreSlotCards puts back. The network cards are represented by their
// counts alone, as their names come from the device definition.
XCardConnectivityComponent::XSlotCards XCardConnectivityComponent::XgetSlotCards() const
{
    XSlotCards cards;
    std::copy (std::begin (slotCardNames), std::end (slotCardNames), cards.ioCards.begin());
    cards.danteCard = danteCardName;
    cards.dantePoints = dantePointCount;
    cards.networkLogicPoints = networkLogicPointCount;
    cards.networkControlPoints = networkControlPointCount;
    return cards;
}

// Puts back a state taken by XgetSlotCards with one rebuild at the end and without posting actions
// from here. Slots whose name has not changed keep their card object; a name without a definition
// empties its slot.
void XCardConnectivityComponent::XrestoreSlotCards (const XSlotCards& cards)
{
    for (int s = 0; s < C_slotCount; ++s)
    {
        if (slotCardNames[s] == cards.ioCards[(size_t) s])
            continue;

        auto* cardDefinition = xfindCardDefinition (cards.ioCards[(size_t) s]);
        slotCardNames[s] = cardDefinition != nullptr ? cards.ioCards[(size_t) s] : juce::String();
        slotCards[s] = xcreateCard (cardDefinition);
    }

    if (danteCardName != cards.danteCard)
    {
        danteCardName = cards.danteCard;
        // xputDanteCard is used because xsetDanteCard would rebuild and post at once. It also
        // changes dantePointCount, so the stored counts must be assigned after it.
        xputDanteCard (xfindCardDefinition (danteCardName));
    }

    // The rebuild keeps each count within its card's range.
    dantePointCount = cards.dantePoints;
    networkLogicPointCount = cards.networkLogicPoints;
    networkControlPointCount = cards.networkControlPoints;
    xrebuildAndReport();
}

// Checks a choice against the device's limits for kind 0 inputs and outputs before it is made.
// True means no objection, which is also the answer for a description or card that cannot be
// found. On false, reason holds the text for the user.
bool XCardConnectivityComponent::XvalidateCardSlotChange (int slotIndex, juce::String& displayText, juce::String& reason)
{
    auto* device = XgetDeviceDefinition();

    if (device == nullptr || ! juce::isPositiveAndBelow (slotIndex, C_slotCount))
        return true;

    const int rate = xrateIndex();
    const int position = device->slotChoiceDescriptions[slotIndex][rate].indexOf (displayText);

    if (position < 0 || position >= device->slotChoiceNames[slotIndex][rate].size())
        return true;

    auto* cardDefinition = xfindCardDefinition (device->slotChoiceNames[slotIndex][rate][position]);

    if (cardDefinition == nullptr)
        return true;

    const int slotTotal = juce::jmin (C_slotCount, device->IOCARD_MAX);

    for (int pass = 0; pass < 2; ++pass)
    {
        const int limit = pass == 0 ? device->MAX_ANALOG_IN : device->MAX_ANALOG_OUT;
        int sum = XDeviceIOCard::XgetDefinitionCount (cardDefinition, 0, pass == 0 ? 0 : 1);

        // A limit of 0 means that the device sets none, and a card without such points cannot add
        // to the sum.
        if (limit == 0 || sum < 1 || slotTotal == 0)
            continue;

        for (int j = 0; j < slotTotal; ++j)
        {
            // The slot being changed is left out because its present card would go. With a limit
            // of 32 and a new card of 8, other slots holding 24 give 32, which passes, while 32 in
            // them give 40 and are refused.
            if (j == slotIndex || slotCards[j] == nullptr)
                continue;

            sum += pass == 0 ? slotCards[j]->inputPoints[0] : slotCards[j]->outputPoints[0];

            if (sum > limit)
            {
                reason = XLiteral::XgetLiteral (pass == 0 ? 412 : 413) + juce::String (limit) + XLiteral::XgetLiteral (414);
                return false;
            }
        }
    }

    return true;
}

// Chooses the Dante card by definition ID instead of by description. An ID of 0 or below,
// C_noObjectID or an unknown one takes the card out. The name is taken from the definition, so
// that name and card agree.
void XCardConnectivityComponent::XupdateDanteSlotFromCardID (QueltoObjectID cardID)
{
    if (XgetDeviceDefinition() == nullptr)
        return;

    const RUZBoardDefinition* cardDefinition = nullptr;

    if (cardID > 0 && cardID != C_noObjectID)
        cardDefinition = dynamic_cast<RUZBoardDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) cardID));

    danteCardName = cardDefinition != nullptr ? cardDefinition->name : juce::String();
    xsetDanteCard (cardDefinition);
}

// Exchanges the Dante card with its range and count, but neither rebuilds nor posts, so that a
// caller can combine it with other changes. It returns the module ID to post.
QueltoObjectID XCardConnectivityComponent::xputDanteCard (const RUZBoardDefinition* cardDefinition)
{
    if (cardDefinition == nullptr)
    {
        danteCard.reset();
        dantePointCount = danteRange[0] = danteRange[1] = 0;
        return C_noObjectID;
    }

    danteCard = xcreateCard (cardDefinition);
    danteRange[0] = cardDefinition->MIN_NUM_OF_POINTS;
    danteRange[1] = cardDefinition->NUM_OF_POINTS;
    // Needs the new range set just above. After a removal the count is 0, so a card with a range
    // of 8 to 64 starts with 8 points.
    dantePointCount = xclampCount (dantePointCount, danteRange, true);
    return (QueltoObjectID) cardDefinition->CARD_MODULE_ID;
}

// The caller sets danteCardName beforehand. The count is posted after the rebuild, when it is
// final.
void XCardConnectivityComponent::xsetDanteCard (const RUZBoardDefinition* cardDefinition)
{
    const auto module = xputDanteCard (cardDefinition);
    xrebuildAndReport();
    xpostDanteCardSlotChangedAction (module, dantePointCount);
}

// Takes out the cards that do not fit a new sampling rate. The component is marked as modified
// even when no card had to go.
void XCardConnectivityComponent::XremoveReplaceInvalidIOCardConfig (QueltoDSPSamplingRate rate)
{
    auto* device = XgetDeviceDefinition();

    // Made on a sheet, the cards a new rate takes out are that step's card exchange.
    if (device != nullptr)
        xchangeSlotsAsStep ([&] { xremoveCardsNotAt (*device, rate); });

    XpropagateParentModifiedState (true);
}

// Goes through the slots and the Dante card; the master and network cards are not tested. Each
// removal is followed by its own rebuild and action, so the points already match the cards when
// the action is posted.
void XCardConnectivityComponent::xremoveCardsNotAt (const XVarnelDeviceDefinition& device, QueltoDSPSamplingRate rate)
{
    for (int s = 0; s < C_slotCount; ++s)
    {
        if (slotCards[s] == nullptr)
            continue;

        const int supported = slotCards[s]->cardDefinition != nullptr ? slotCards[s]->cardDefinition->SUPPORT_RATE : 0;

        // A SUPPORT_RATE of 4 fits any rate, other values must equal the new one: a card with 1
        // goes at rate 2. A card without a definition counts as 0.
        if (supported != 4 && supported != rate)
        {
            slotCardNames[s] = {};
            slotCards[s].reset();
            xrebuildAndReport();
            xpostCardSlotChangedAction ((unsigned int) (s + 1), C_noObjectID, 0);
        }
    }

    if (danteCard != nullptr)
    {
        const int supported = danteCard->cardDefinition != nullptr ? danteCard->cardDefinition->SUPPORT_RATE : 0;

        if (supported != 4 && supported != rate)
        {
            const auto replacement = juce::isPositiveAndBelow (rate, 3) ? device.defaultDanteCards[rate] : device.defaultDanteCards[0];
            // A fixed Dante card is replaced by the device's default for the new rate, while an
            // optional one is taken out and the choice left to the user.
            auto* replacementDefinition = device.DANTE_OPTION_AVAILABLE ? nullptr : xfindCardDefinition (replacement);

            if (replacementDefinition != nullptr)
            {
                XupdateDanteSlotFromCardID ((QueltoObjectID) replacementDefinition->ID);
            }
            else
            {
                // Cleared by hand because xsetDanteCard leaves the name alone; a name left behind
                // would bring the card back at the next regeneration.
                danteCardName = {};
                xsetDanteCard (nullptr);
            }
        }
    }
}
