/*
 * Loads a card-based device from XML and turns its card lists into ready-made choices for the
 * slots and the Dante card, separately for each sampling-rate index. Loading looks card names up
 * in the definition manager, so the card definitions have to be there before a device that names
 * them is loaded; a listed name that isn't found is left out without a message. Writing covers
 * fewer attributes than loading, cloning copies the computed lists as they are, and two further
 * methods prepare a device that is controlled by a Lua driver.
 */
#include "definitions/XCardBasedDeviceDefinition.h"

#include "definitions/RUZBoardDefinition.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

namespace XCardBasedDeviceDefinitionDetail
{
    // Description of the empty entry, and of a fixed card whose name finds no card.
    const juce::String C_none ("None");

    /** The I/O card of that name, or null (a name of no card or of another kind). */
    RUZBoardDefinition* findCard (const juce::String& cardName)
    {
        return dynamic_cast<RUZBoardDefinition*> (XDefinitionLibraryManager::XgetDefinition (cardName));
    }

    // A card names one rate index or the special value for every rate, so a card made for index 1
    // is left out of the lists for 0 and 2.
    bool fitsRate (const RUZBoardDefinition& card, int rate)
    {
        return card.SUPPORT_RATE == RUZBoardDefinition::C_everyRate || card.SUPPORT_RATE == rate;
    }
}

// Appends to the three lists in step, so the same index describes the same choice in each. Nothing
// is cleared here: the caller has to pass empty lists, or the empty entry wouldn't be at index 0.
void XCardBasedDeviceDefinition::xbuildChoices (const juce::StringArray& tokens, int rate, juce::StringArray& names,
                                                juce::StringArray& descriptions, juce::Array<int>& itemIDs)
{
    using namespace XCardBasedDeviceDefinitionDetail;
    names.add ({});
    descriptions.add (C_none);
    itemIDs.add (1);

    for (int k = 0; k < tokens.size(); ++k)
    {
        if (tokens[k].isEmpty())
            continue;

        auto* card = findCard (tokens[k]);

        if (card == nullptr || ! fitsRate (*card, rate))
            continue;

        names.add (tokens[k]);
        descriptions.add (card->description);
        // The ID comes from the token's position, not from the number of entries added, so a card
        // keeps its ID at every rate index even where others drop out. With tokens A, B, C and B
        // not fitting, A gets 2 and C gets 4, and 3 stays unused.
        itemIDs.add (k + 2);
    }
}

juce::uint32 XCardBasedDeviceDefinition::XloadXML (const juce::XmlElement* element)
{
    using namespace XCardBasedDeviceDefinitionDetail;
    const auto result = XDragableDefinition::XloadXML (element);

    // After a failed base load the fields of this class stay as they were.
    if (result == 0)
        return 0;

    IOCARD_CONFIGURABLE = XXMLUtility::XreadFlag (element, "IOCARD_CONFIGURABLE");
    IOCARD_MAX = XXMLUtility::XreadInt (element, "IOCARD_MAX");
    MASTER_IO_CARD = XXMLUtility::XreadText (element, "MASTER_IO_CARD");
    SLOT_TYPE = XXMLUtility::XreadText (element, "SLOT_TYPE");
    const auto commonTokens = XUtility::XsplitTokens (SLOT_TYPE, true);

    for (int slot = 0; slot < C_maxSlots; ++slot)
    {
        for (int rate = 0; rate < C_rateCount; ++rate)
        {
            // Both ways of filling the lists below only append, so the entries of an earlier load
            // would otherwise stay in front.
            slotChoiceNames[slot][rate].clear();
            slotChoiceDescriptions[slot][rate].clear();
            slotChoiceItemIDs[slot][rate].clear();
        }

        IOCARD[slot] = XXMLUtility::XreadText (element, "IOCARD_" + juce::String (slot));

        if (IOCARD[slot].isNotEmpty())
        {
            // A fixed card is the slot's only choice, at every rate.
            auto* card = findCard (IOCARD[slot]);

            for (int rate = 0; rate < C_rateCount; ++rate)
            {
                // The name is listed even if no card is found for it or the card doesn't fit the
                // rate. Its item ID 1 is also that of the empty entry in a slot with a free
                // choice, so an ID has a meaning only together with its own slot's list.
                slotChoiceNames[slot][rate].add (IOCARD[slot]);
                slotChoiceItemIDs[slot][rate].add (1);
                slotChoiceDescriptions[slot][rate].add (card != nullptr ? card->description : C_none);
            }

            continue;
        }

        slotTypes[slot] = XXMLUtility::XreadText (element, "SLOT_TYPE_" + juce::String (slot));
        // The common cards come first, and that fixes the IDs: after three common tokens, the
        // slot's own first token is at position 3 and gets item ID 5. Another common token would
        // shift the IDs of the slot's own cards.
        auto tokens = commonTokens;
        tokens.addArray (XUtility::XsplitTokens (slotTypes[slot], true));

        for (int rate = 0; rate < C_rateCount; ++rate)
            xbuildChoices (tokens, rate, slotChoiceNames[slot][rate], slotChoiceDescriptions[slot][rate], slotChoiceItemIDs[slot][rate]);
    }

    // Read as hexadecimal and cut to the low 16 bits, so 0x14001 becomes 0x4001.
    BOOT_ID = (juce::uint16) (XXMLUtility::XreadText (element, "BOOT_ID").getHexValue32() & 0xffff);
    PHYSICAL_MODEL = XXMLUtility::XreadText (element, "PHYSICAL_MODEL");
    BASE_NAME = XXMLUtility::XreadText (element, "BASE_NAME");
    CONF_MAP = XXMLUtility::XreadFlag (element, "CONF_MAP");
    CTL_MAP = XXMLUtility::XreadFlag (element, "CTL_MAP");
    CTL_DRIVER_TYPE = XXMLUtility::XreadInt (element, "CTL_DRIVER_TYPE");
    // The fallback keeps a device without this attribute apart from one whose value is 0.
    CTL_PCOL = XXMLUtility::XreadInt (element, "CTL_PCOL", C_noProtocol);
    DANTE_OPTION_AVAILABLE = XXMLUtility::XreadFlag (element, "DANTE_OPTION_AVAILABLE");

    const auto defaultTokens = XUtility::XsplitTokens (XXMLUtility::XreadText (element, "DANTE_DEFAULT_TYPE"), true);

    // The first listed card that exists and fits the rate wins, so the list order is the order of
    // preference and the result can differ between rate indexes. The name stays empty when nothing
    // fits.
    for (int rate = 0; rate < C_rateCount; ++rate)
    {
        defaultDanteCards[rate] = {};

        for (auto& token : defaultTokens)
        {
            if (token.isEmpty())
                continue;

            if (auto* card = findCard (token); card != nullptr && fitsRate (*card, rate))
            {
                defaultDanteCards[rate] = token;
                break;
            }
        }
    }

    // Cleared even when the Dante option is off. In that case the lists stay without entries, not
    // even the empty one, so index 0 can't be taken for granted.
    for (int rate = 0; rate < C_rateCount; ++rate)
    {
        danteChoiceNames[rate].clear();
        danteChoiceDescriptions[rate].clear();
        danteChoiceItemIDs[rate].clear();
    }

    DANTE = XXMLUtility::XreadFlag (element, "DANTE");

    if (DANTE_OPTION_AVAILABLE)
    {
        const auto danteTokens = XUtility::XsplitTokens (XXMLUtility::XreadText (element, "DANTE_TYPE"), true);

        for (int rate = 0; rate < C_rateCount; ++rate)
            xbuildChoices (danteTokens, rate, danteChoiceNames[rate], danteChoiceDescriptions[rate], danteChoiceItemIDs[rate]);
    }

    const auto hardcoded = XXMLUtility::XreadText (element, "IOCARD_HARDCODE");
    hardcodedCards = hardcoded.isNotEmpty();
    hardcodedCardList.clear();

    for (auto& token : XUtility::XsplitTokens (hardcoded))
        hardcodedCardList.add (XUtility::XatoiText (token));

    return result;
}

// Slot cards, slot types, the Dante option with its lists and the hardcoded cards aren't written
// here. The chain stops at the first failed write and returns false; attributes written before
// that are already in the stream.
bool XCardBasedDeviceDefinition::XupdateXML (juce::OutputStream* stream)
{
    // A clear flag writes nothing but counts as success, otherwise it would end the chain below.
    const auto flag = [stream] (bool set, const char* attribute) { return ! set || XXMLUtility::XappendAttribute (stream, attribute, XXMLUtility::C_strue); };

    return XManufacturerDefinition::XupdateXML (stream)
        && (MASTER_IO_CARD.isEmpty() || XXMLUtility::XappendEscapedAttribute (stream, "MASTER_IO_CARD", MASTER_IO_CARD))
        && XXMLUtility::XappendAttribute (stream, "BOOT_ID", juce::String::formatted ("0x%04x", (unsigned int) BOOT_ID))
        && (PHYSICAL_MODEL.isEmpty() || XXMLUtility::XappendEscapedAttribute (stream, "PHYSICAL_MODEL", PHYSICAL_MODEL))
        && (BASE_NAME.isEmpty() || XXMLUtility::XappendEscapedAttribute (stream, "BASE_NAME", BASE_NAME))
        && flag (CONF_MAP, "CONF_MAP")
        && flag (CTL_MAP, "CTL_MAP")
        && XXMLUtility::XappendAttribute (stream, "CTL_DRIVER_TYPE", juce::String (CTL_DRIVER_TYPE))
        && XXMLUtility::XappendAttribute (stream, "CTL_PCOL", juce::String (CTL_PCOL))
        && flag (DANTE, "DANTE");
}

// Copies by value into an existing target, computed choice lists included, so no card is looked up
// again. A new field of this class has to be added here too, or the target keeps its old value.
void XCardBasedDeviceDefinition::XcloneObject (XObjectDefinition* target)
{
    XManufacturerDefinition::XcloneObject (target);
    auto* other = dynamic_cast<XCardBasedDeviceDefinition*> (target);

    // A target of another type has received the base fields by now and gets nothing more.
    if (other == nullptr || other == this)
        return;

    other->BOOT_ID = BOOT_ID;
    other->IOCARD_CONFIGURABLE = IOCARD_CONFIGURABLE;
    other->IOCARD_MAX = IOCARD_MAX;
    other->MASTER_IO_CARD = MASTER_IO_CARD;
    other->SLOT_TYPE = SLOT_TYPE;
    other->DANTE_OPTION_AVAILABLE = DANTE_OPTION_AVAILABLE;
    other->hardcodedCards = hardcodedCards;
    other->hardcodedCardList = hardcodedCardList;
    other->PHYSICAL_MODEL = PHYSICAL_MODEL;
    other->BASE_NAME = BASE_NAME;
    other->CONF_MAP = CONF_MAP;
    other->CTL_MAP = CTL_MAP;
    other->CTL_DRIVER_TYPE = CTL_DRIVER_TYPE;
    other->CTL_PCOL = CTL_PCOL;
    other->DANTE = DANTE;

    for (int slot = 0; slot < C_maxSlots; ++slot)
    {
        other->IOCARD[slot] = IOCARD[slot];
        other->slotTypes[slot] = slotTypes[slot];

        for (int rate = 0; rate < C_rateCount; ++rate)
        {
            other->slotChoiceNames[slot][rate] = slotChoiceNames[slot][rate];
            other->slotChoiceDescriptions[slot][rate] = slotChoiceDescriptions[slot][rate];
            other->slotChoiceItemIDs[slot][rate] = slotChoiceItemIDs[slot][rate];
        }
    }

    for (int rate = 0; rate < C_rateCount; ++rate)
    {
        other->defaultDanteCards[rate] = defaultDanteCards[rate];
        other->danteChoiceNames[rate] = danteChoiceNames[rate];
        other->danteChoiceDescriptions[rate] = danteChoiceDescriptions[rate];
        other->danteChoiceItemIDs[rate] = danteChoiceItemIDs[rate];
    }
}

void XCardBasedDeviceDefinition::XinitDefinitionForLuaDriver()
{
    XManufacturerDefinition::XinitDefinitionForLuaDriver();
    BOOT_ID = 0x4001;
    CONF_MAP = false;
    CTL_MAP = true;
    CTL_DRIVER_TYPE = 1;
    // Takes the ID as it is at this moment; if ID changes later, CTL_PCOL doesn't follow.
    CTL_PCOL = (juce::int32) ID;
    MASTER_IO_CARD = "CARD_CUSTOM_MASTER";
}

// Replaces the false that XinitDefinitionForLuaDriver put into CONF_MAP. It has to run before
// XupdateXML for the written CONF_MAP to agree with DANTE.
void XCardBasedDeviceDefinition::XupdateDefinitionForLuaDriverSave()
{
    CONF_MAP = DANTE;
}
