/*
 * Checks how a schematic places, numbers, replaces, labels and removes the physical I/O cards of a
 * device, and how modules of definitions 3 and 4 follow the device's physical points. Cards are
 * ordinary children of the schematic, found by slot and side, and a slot may hold one of each
 * side. The card methods need a Varnel schematic, which the fixture sets up, while the label
 * method for I/O modules needs the other family. Replacing or emptying a slot renumbers the cards
 * of a kind, and device-wide point labels are resolved through those numbers.
 */
#include <gtest/gtest.h>

#include "model/dsp/SchematicFixtures.h"

#include "model/dsp/XDSPIOModuleComponent.h"
#include "model/dsp/XDSPPhysicalIOCardComponent.h"

using namespace SchematicFixtures;

class SchematicCardsTest : public DSPSchematicTest
{
protected:
    void SetUp() override
    {
        DSPSchematicTest::SetUp();
        // Registers a card definition whose points face the schematic: an input card is a signal
        // source with output points, an output card has input points.
        const auto card = [] (int id, const char* name, int type, bool input)
        {
            addDSPDefinition ("<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\" NO_PRESET=\"TRUE\" IS_PHYSICAL_IO=\"TRUE\""
                              + (input ? " IS_SIGNAL_SOURCE=\"TRUE\"" : "") + "><IO G_1_T_" + juce::String (type)
                              + (input ? "_OUT" : "_IN") + "=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>");
        };

        card (65527, "ACardIn", 14, true);
        card (65526, "ACardOu", 14, false);
        card (65525, "DCardIn", 14, true);
        card (65524, "DCardOu", 14, false);
        card (65523, "LCardIn", 15, true);
        card (65522, "LCardOu", 15, false);
        // Has the same point type, 15, as card 65522, and the two are numbered as one kind.
        card (65505, "RCardOu", 15, false);
        card (65507, "SerIn", 16, true);
        card (65506, "SerOu", 16, false);
        schematic->dspType = QUELTO_DSP_VARNEL;
        // Output cards are placed from the right edge, so their expected x depends on this width.
        schematic->containerWidth = 3000;
    }

    // Both slot and side are needed because companion cards share a slot. Returns null when the
    // slot holds no card on that side.
    XDSPPhysicalIOCardComponent* cardIn (int slot, bool input) const
    {
        for (auto* child : schematic->children)
            if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (child); card != nullptr && card->slotNumber == slot && card->inputCard == input)
                return card;

        return nullptr;
    }

    int cardCount() const
    {
        int n = 0;

        for (auto* child : schematic->children)
            n += dynamic_cast<XDSPPhysicalIOCardComponent*> (child) != nullptr ? 1 : 0;

        return n;
    }
};

TEST_F (SchematicCardsTest, CardsStandInColumnsByTheirSide)
{
    schematic->XreplaceCardModuleToSchematic (65526, 4, 8);
    auto* out = cardIn (4, false);
    ASSERT_NE (out, nullptr);
    // The output column starts 150 left of the container's right edge, here at 2850.
    EXPECT_EQ (out->x, 3000 - 150);
    EXPECT_EQ (out->y, 40);

    schematic->XreplaceCardModuleToSchematic (65527, 3, 8);
    auto* first = cardIn (3, true);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->x, 10);
    EXPECT_EQ (first->y, 40);

    // The next input card goes below the lowest one: its height or (points + 5) x 10.
    first->height = 60;
    schematic->XreplaceCardModuleToSchematic (65527, 5, 8);
    // With eight points the second term is 130 and beats the height of 60, so the card lands at 40
    // + 130 + 10 = 180.
    EXPECT_EQ (cardIn (5, true)->y, 40 + juce::jmax (60, (8 + 5) * 10) + 10);

    // Replacing the card of slot 3 puts the new one where the old one stood.
    first->x = 77;
    first->y = 333;
    // The replacement has another object ID but the same side, so it takes over the position 77,
    // 333 instead of going to the foot of the column.
    schematic->XreplaceCardModuleToSchematic (65525, 3, 8);
    auto* replaced = cardIn (3, true);
    ASSERT_NE (replaced, nullptr);
    EXPECT_EQ (replaced->objectID, 65525u);
    EXPECT_EQ (replaced->x, 77);
    EXPECT_EQ (replaced->y, 333);
    // The cards of slots 3, 4 and 5; the replaced one must no longer be among the children.
    EXPECT_EQ (cardCount(), 3);

    // Emptying a slot renumbers; an empty slot asked again changes nothing.
    schematic->XreplaceCardModuleToSchematic (C_noObjectID, 3, 0);
    EXPECT_EQ (cardCount(), 2);
    // With slot 3 empty, the card in slot 5 is the first input card of its kind, so its number
    // drops to 0.
    EXPECT_EQ (cardIn (5, true)->typeOrder, 0);
}

TEST_F (SchematicCardsTest, CardsOfEachKindAreNumberedSlotBySlot)
{
    // Slot 5 is filled before slot 2 on purpose: the numbers must follow the slots, not the order
    // in which cards were added.
    schematic->XreplaceCardModuleToSchematic (65527, 5, 8);
    schematic->XreplaceCardModuleToSchematic (65527, 2, 8);
    schematic->XreplaceCardModuleToSchematic (65526, 4, 8);
    schematic->XreplaceCardModuleToSchematic (65522, 6, 8);
    schematic->XreplaceCardModuleToSchematic (65522, 7, 8);
    schematic->XreplaceCardModuleToSchematic (65505, 9, 8);

    EXPECT_EQ (cardIn (2, true)->typeOrder, 0);
    EXPECT_EQ (cardIn (5, true)->typeOrder, 1);
    EXPECT_EQ (cardIn (4, false)->typeOrder, 0);
    EXPECT_EQ (cardIn (9, false)->typeOrder, 2);   // relay and logic output cards count together

    // Device-wide point 9 of 8-point input cards is point 1 of the card numbered 1.
    schematic->XsetPhysicalIOCardModulePointLabel (4, 0, 9, "Lectern");
    EXPECT_EQ (cardIn (5, true)->outputPoints[1]->label, "Lectern");
    EXPECT_TRUE (cardIn (2, true)->outputPoints[1]->label.isEmpty());
}

TEST_F (SchematicCardsTest, SerialAndNetworkCardsComeWithTheirCompanions)
{
    // One request for the serial input card also creates the output card 65506 in the same slot.
    schematic->XreplaceCardModuleToSchematic (65507, 32, 2);
    ASSERT_NE (cardIn (32, true), nullptr);
    ASSERT_NE (cardIn (32, false), nullptr);
    EXPECT_EQ (cardIn (32, false)->objectID, 65506u);
    EXPECT_EQ (cardIn (32, false)->viewObjectID, 500002u);

    // The network card brings its output side, 65524, in the same way.
    schematic->XreplaceNetworkCardModuleToSchematic (65525, 31, 16);
    ASSERT_NE (cardIn (31, true), nullptr);
    ASSERT_NE (cardIn (31, false), nullptr);
    EXPECT_EQ (cardIn (31, false)->objectID, 65524u);
    const int cards = cardCount();

    // Asked again, the slot keeps its cards and takes the new channel count.
    schematic->XreplaceNetworkCardModuleToSchematic (65525, 31, 32);
    EXPECT_EQ (cardCount(), cards);
    EXPECT_EQ (cardIn (31, true)->outputPoints.size(), 32);

    // A network card label goes to the point of that index.
    schematic->XsetPhysicalIOCardModulePointLabel (2, 0, 20, "Remote 21");
    EXPECT_EQ (cardIn (31, true)->outputPoints[20]->label, "Remote 21");

    EXPECT_TRUE (schematic->XclearAllCardModuleFromSchematic());
    EXPECT_EQ (cardCount(), 0);
}

TEST_F (SchematicCardsTest, SlotsAndFamiliesAreChecked)
{
    // Slot 25 is too high for this kind of card, although the same method accepts slot 32 for the
    // serial card.
    schematic->XreplaceCardModuleToSchematic (65527, 25, 8);
    EXPECT_EQ (countLog ("XSchematicContainer::XreplaceCardModuleToSchematic: Slot number larger than system max slot 25"), 1);
    // Network cards are accepted in slot 31 but not in 32, and a refused request must not leave
    // half a pair behind.
    schematic->XreplaceNetworkCardModuleToSchematic (65525, 32, 8);
    EXPECT_EQ (countLog ("XSchematicContainer::XreplaceNetworkCardModuleToSchematic: Invalid slot number for network IO slots32"), 1);
    EXPECT_EQ (cardCount(), 0);

    // Labels for I/O modules are refused on a Varnel schematic, just as labels for cards are
    // refused below once the family is switched.
    schematic->XsetIOModulePointLabel (4, 0, 0, "Mic");
    EXPECT_EQ (countLog ("XSchematicContainer::XsetIOModulePointLabel: Invalid Schematic type"), 1);

    // The same schematic now counts as the other family, so the slot 3 request fails on the family
    // although the slot itself is valid.
    schematic->dspType = QUELTO_DSP_PELORAND;
    schematic->XreplaceCardModuleToSchematic (65527, 3, 8);
    EXPECT_EQ (countLog ("XSchematicContainer::XreplaceCardModuleToSchematic: Not supported for NON Varnel system. Abort!"), 1);
    schematic->XsetPhysicalIOCardModulePointLabel (14, 0, 0, "x");
    EXPECT_EQ (countLog ("XSchematicContainer::XsetPhysicalIOCardModulePointLabel: Invalid Schematic type"), 1);
}

TEST_F (SchematicCardsTest, CompileGivesEveryCardItsBufferBaseAndTheSystemModules)
{
    schematic->XreplaceCardModuleToSchematic (65522, 3, 8);
    auto* card = cardIn (3, false);
    // A value the update has to overwrite; otherwise an untouched base could go unnoticed.
    card->ioBufferBase = 999;
    // The schematic takes ownership of the system module. It is put in the hardware slot so that
    // the reloaded and cloned schematics have one for their cards to point to.
    schematic->XsetSystemComponent (XSchematicContainer::C_hwSlot, XObjectFactory::XcreateOwned<XDSPCompilableComponent> (DSPFixtures::gainID, nullptr));
    schematic->xupdatePhysicalIOCardIOBufferPosition();
    EXPECT_EQ (card->ioBufferBase, card->XgetKindIOBufferBase());

    // A reloaded schematic links its cards to its system modules.
    const auto file = folder.child ("cards.xml");
    ASSERT_TRUE (schematic->XsaveSchematicXML (file, false));
    auto loaded = make<XSchematicContainer> (schematicID);
    ASSERT_TRUE (loaded->XloadSchematicXML (file));
    XDSPPhysicalIOCardComponent* reloaded = nullptr;

    for (auto* child : loaded->children)
        if (auto* c = dynamic_cast<XDSPPhysicalIOCardComponent*> (child))
            reloaded = c;

    ASSERT_NE (reloaded, nullptr);
    // The link must lead to the loaded schematic's own module; a pointer into the one it was saved
    // from would fail this comparison.
    EXPECT_EQ (reloaded->XgetHardwareComponent(), loaded->XgetSystemComponent (XSchematicContainer::C_hwSlot));

    // So does a clone.
    auto copy = make<XSchematicContainer> (schematicID);
    loaded->XcontainerClone (copy.get());
    XDSPPhysicalIOCardComponent* cloned = nullptr;

    for (auto* child : copy->children)
        if (auto* c = dynamic_cast<XDSPPhysicalIOCardComponent*> (child))
            cloned = c;

    ASSERT_NE (cloned, nullptr);
    // Cloning has to link again as well, because a copied pointer would still lead to the module
    // of the source schematic.
    EXPECT_EQ (cloned->XgetHardwareComponent(), copy->XgetSystemComponent (XSchematicContainer::C_hwSlot));
}

TEST_F (SchematicCardsTest, IOModulesFollowTheDevicesPhysicalPointsAndLabels)
{
    addDSPDefinition ("<DEFINITION ID=\"3\" NAME=\"Analog In\" IS_SIGNAL_SOURCE=\"TRUE\" IS_PHYSICAL_IO=\"TRUE\"><IO G_1_T_0_OUT=\"1\" OUT_1_TO_64=\"TRUE\"/></DEFINITION>");
    addDSPDefinition ("<DEFINITION ID=\"4\" NAME=\"Analog Out\" IS_SIGNAL_OUTPUT=\"TRUE\" IS_PHYSICAL_IO=\"TRUE\"><IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>");
    schematic->dspType = QUELTO_DSP_PELORAND;
    classes.replace ("XDSPAudioIOModuleComponent", [] (const void*) -> XBaseObject* { return new XDSPAudioIOModuleComponent(); });

    const auto place = [this] (QueltoObjectID id, int inputs, int outputs)
    {
        // The channel counts are set before the points are rebuilt, so the rebuild works with
        // them. Ownership then passes to the schematic, and the raw pointer handed back is valid
        // as long as the module stays its child.
        auto module = XObjectFactory::XcreateOwned<XDSPIOModuleComponent> (id, schematic.get());
        module->inputChannelCount = inputs;
        module->outputChannelCount = outputs;
        module->XreConstructIOPointsFromDefinition();
        auto* placed = module.get();
        schematic->XaddChild (module.release());
        return placed;
    };

    auto* in = place (3, 8, 8);
    auto* out = place (4, 8, 8);
    ASSERT_NE (in, nullptr);
    ASSERT_NE (out, nullptr);

    // Six inputs and two outputs are stored under index 4 of the two arrays and passed on to the
    // modules already placed, although each was built with eight channels.
    schematic->XsetAvailablePhysicalIO (4, 6, 2);
    EXPECT_EQ (schematic->availablePhysicalInputs[4], 6);
    EXPECT_EQ (schematic->availablePhysicalOutputs[4], 2);
    EXPECT_EQ (in->physicalInputCount, 6);
    EXPECT_EQ (out->physicalOutputCount, 2);

    // The second argument picks the side: 0 labels the output points of the input module, 1 the
    // input points of the output module.
    schematic->XsetIOModulePointLabel (4, 0, 2, "Podium");
    schematic->XsetIOModulePointLabel (4, 1, 1, "Foyer");
    schematic->XsetIOModulePointLabel (4, 1, 99, "Nowhere");
    // Side 2 does not exist and index 99 above is beyond the points; neither may put a label on
    // the first point of the output module.
    schematic->XsetIOModulePointLabel (4, 2, 0, "Ignored");
    EXPECT_EQ (in->outputPoints[2]->label, "Podium");
    EXPECT_EQ (out->inputPoints[1]->label, "Foyer");
    EXPECT_TRUE (out->inputPoints[0]->label.isEmpty());
}
