#pragma once

#include "definitions/XObjectDefinition.h"

/** A device built around I/O cards: a master card, up to 24 option-card slots, an optional
    Dante card and the link to the protocol or Lua driver that controls it. The card choices of
    every slot and of the Dante card are computed per sampling-rate index (0 to 2) when the
    definition loads; entry 0 of each choice list is the slot's fixed card or the empty entry
    (item ID 1), a listed card's item ID is its position in the card list plus 2. */
class XCardBasedDeviceDefinition : public XDragableDefinition
{
public:
    juce::uint32 XloadXML (const juce::XmlElement* element) override;
    bool XupdateXML (juce::OutputStream* stream) override;
    void XcloneObject (XObjectDefinition* target) override;
    void XinitDefinitionForLuaDriver() override;
    void XupdateDefinitionForLuaDriverSave() override;

    static constexpr int C_maxSlots = 24;
    static constexpr int C_rateCount = 3;
    /** CTL_PCOL of a device without protocol or driver. */
    static constexpr juce::int32 C_noProtocol = 9999999;

    juce::uint16 BOOT_ID = 0;
    bool IOCARD_CONFIGURABLE = false;
    juce::int32 IOCARD_MAX = 0;
    juce::String MASTER_IO_CARD;
    /** The card each slot holds when a device is created (its only choice). */
    juce::String IOCARD[C_maxSlots];
    juce::String SLOT_TYPE;
    /** SLOT_TYPE_0 .. SLOT_TYPE_23, read only for slots without a fixed card. */
    juce::String slotTypes[C_maxSlots];
    bool DANTE_OPTION_AVAILABLE = false;
    /** DANTE_DEFAULT_TYPE per sampling-rate index. */
    juce::String defaultDanteCards[C_rateCount];
    juce::StringArray slotChoiceNames[C_maxSlots][C_rateCount];
    juce::StringArray slotChoiceDescriptions[C_maxSlots][C_rateCount];
    juce::Array<int> slotChoiceItemIDs[C_maxSlots][C_rateCount];
    bool hardcodedCards = false;
    juce::Array<int> hardcodedCardList;
    juce::StringArray danteChoiceNames[C_rateCount];
    juce::StringArray danteChoiceDescriptions[C_rateCount];
    juce::Array<int> danteChoiceItemIDs[C_rateCount];
    juce::String PHYSICAL_MODEL;
    juce::String BASE_NAME;
    bool CONF_MAP = false;
    bool CTL_MAP = false;
    /** 0 a generic protocol, 1 a Lua driver. */
    juce::int32 CTL_DRIVER_TYPE = 0;
    juce::int32 CTL_PCOL = C_noProtocol;
    bool DANTE = false;

private:
    /** Adds the empty entry and then every card of the tokens that fits the rate index. */
    static void xbuildChoices (const juce::StringArray& tokens, int rate, juce::StringArray& names,
                               juce::StringArray& descriptions, juce::Array<int>& itemIDs);
};
