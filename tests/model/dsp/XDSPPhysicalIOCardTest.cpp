/*
 * Checks how physical I/O card modules number their channels and buffers by slot, reset settings
 * on the system modules, save themselves and police the labels of their points. The fixture
 * registers minimal card and system definitions, then builds cards through the object factory so
 * that each ID yields its own class. Cards go into one shared document and are linked to three
 * shared system modules, so state carries over between the cards of a test. Setup has to finish
 * before a card is placed, because placing reads the definitions, the document and the module
 * list.
 */
#include "model/dsp/DSPFixtures.h"

#include "model/dsp/QueltoDSP.h"
#include "services/XLiteral.h"

using namespace DSPFixtures;

class XDSPPhysicalIOCardTest : public SchematicTest
{
protected:
    void SetUp() override
    {
        SchematicTest::SetUp();
        // Must come before the document is created on the next line: the label test casts that
        // document to RecordingSchematic to read what the cards handed over.
        classes.replace ("XSchematicContainer", [] (const void*) -> XBaseObject* { return new RecordingSchematic(); });
        document = make<TestDocument> (ModelFixtures::documentID);

        // Registers a one-group card definition. An input card brings signals into the schematic,
        // so its points are declared as outputs: type 14 with input true gives G_1_T_14_OUT, with
        // false G_1_T_14_IN.
        const auto card = [] (int id, const char* name, int type, bool input)
        {
            addDSPDefinition ("<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\" NO_PRESET=\"TRUE\" IS_PHYSICAL_IO=\"TRUE\"><IO G_1_T_"
                              + juce::String (type) + (input ? "_OUT" : "_IN") + "=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>");
        };

        card (65527, "ACardIn", 14, true);
        card (65512, "USB_COu", 14, false);
        card (65526, "ACardOu", 14, false);
        card (65525, "DCardIn", 14, true);
        card (65524, "DCardOu", 14, false);
        card (65505, "RCardOu", 15, false);
        card (65507, "SerIn", 16, true);
        card (65521, "CCardIn", 16, true);
        card (65522, "LCardOu", 15, false);
        card (65520, "LTCardO", 15, false);

        // The system modules keep per-channel settings that presets do not keep.
        for (auto [id, name] : { std::pair { 65531, "HW" }, std::pair { 65530, "SYS" }, std::pair { 65529, "CPU" } })
        {
            addDSPDefinition ("<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\"><IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/>"
                              "<DSP_PARAMETER ID=\"0\" NAME=\"Setting\" VT=\"0\" DEFAULT=\"0\" NO_PRESET=\"TRUE\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/></DEFINITION>");
            // The order of adding fixes the indices used everywhere below: 0 is HW, 1 is SYS, 2 is
            // CPU.
            system.add (addModule<XDSPCompilableComponent> (id, 64, 0, name));

            // Every channel starts at 1 while the definition's default is 0, so a channel that
            // reads 0 later must have been reset.
            for (int c = 0; c < 64; ++c)
                system.getLast()->XgetCurrentValues()->XsetValue (0, (juce::uint8) c, 0, 0, juce::var (1));
        }
    }

    // Builds a card as if it had been put into a slot, and links it to the system modules. Returns
    // null when the factory makes no such card; otherwise the document owns the card and the
    // caller gets a plain pointer, taken before ownership is released.
    XDSPPhysicalIOCardComponent* place (QueltoObjectID id, int slot, int points)
    {
        auto card = XObjectFactory::XcreateOwned<XDSPPhysicalIOCardComponent> (id, document.get());

        if (card == nullptr)
            return nullptr;

        card->XsetCardSlotNumber ((unsigned int) slot, (unsigned int) points);
        card->ioBufferBase = card->XgetKindIOBufferBase();
        card->XlinkSystemModules (system[0], system[1], system[2]);
        auto* placed = card.get();
        document->XaddChild (card.release());
        return placed;
    }

    /** The channels (of 64) whose setting a module holds at its default again. */
    juce::String resetChannels (int module) const
    {
        juce::StringArray channels;

        for (int c = 0; c < 64; ++c)
        {
            // Declared inside the loop so that no channel sees the previous one's value. A var
            // left void would also convert to 0 and count as reset.
            juce::var out;
            system[module]->XgetCurrentValues()->XgetValue (0, (juce::uint8) c, 0, 0, out);

            if ((int) out == 0)
                channels.add (juce::String (c));
        }

        return channels.joinIntoString (",");
    }

    // Plain pointers in HW, SYS, CPU order; the array does not delete the modules.
    juce::Array<XDSPCompilableComponent*> system;
};

TEST_F (XDSPPhysicalIOCardTest, KindsNumberTheirChannelsAndBuffersBySlot)
{
    // The offset is the card's first channel among cards of its kind; channel counts from 0 within
    // the card, and buffer is the number expected for that channel.
    struct Case { QueltoObjectID id; int slot, points; const char* name; bool input; int offset; int channel; int buffer; };
    // The analog card in slot 3 with 8 points starts at (3 - 1) * 8 = 16, so its channel 2 is
    // buffer 18. Other kinds differ: Dante channel 7 is 71 at offset 0, and the relay card expects
    // buffer 5 although its offset is 8, so buffer is not simply offset plus channel.
    const Case cases[] = {
        { 65527, 3, 8, "Analog Audio Card S3", true, 16, 2, 18 },
        { 65512, 5, 8, "USB Card S5", false, 32, 0, 32 },
        { 65525, 31, 16, "Dante Card", true, 0, 7, 71 },
        { 65505, 2, 8, "Relay Card S2", false, 8, 1, 5 },
        { 65507, 4, 2, "Serial", true, 3, 0, 12 },
        { 65521, 1, 8, "GPIO Voltage Card S1", true, 0, 3, 259 },
        { 65522, 2, 4, "GPIO Card S2", false, 4, 1, 5 },
        { 65520, 32, 8, "Action Trigger Module", false, 0, 5, 133 },
    };

    for (auto& c : cases)
    {
        auto* card = place (c.id, c.slot, c.points);
        ASSERT_NE (card, nullptr) << c.id;
        EXPECT_EQ (card->name, c.name);
        EXPECT_EQ (card->inputCard, c.input) << c.name;
        EXPECT_EQ (card->XgetModuleChannelOffset(), c.offset) << c.name;
        EXPECT_EQ (card->XgetIOBufferForPhysicalPoint (c.channel), c.buffer) << c.name;
        // The points sit on the side opposite to the card's name: an input card has output points,
        // an output card has input points.
        EXPECT_EQ ((c.input ? card->outputPoints : card->inputPoints).size(), c.points) << c.name;
        EXPECT_FALSE (card->XallowDelete() || card->XallowCopy());
    }

    auto* usb = dynamic_cast<XDSPAudioPhysicalIOCardComponent*> (place (65512, 6, 2));
    EXPECT_EQ (usb->audioCardKind, 2);

    // The same card size again: only the slot and the name change; the points stay.
    auto* analog = place (65527, 1, 8);
    // Kept to compare identity, since a rebuilt set of points would have the same count.
    auto* first = analog->outputPoints[0];
    analog->XsetCardSlotNumber (9, 8);
    EXPECT_EQ (analog->name, "Analog Audio Card S9");
    EXPECT_EQ (analog->outputPoints[0], first);
}

TEST_F (XDSPPhysicalIOCardTest, LeavingASlotResetsTheCardsChannelsOnTheSystemModules)
{
    // The last three fields list the channels expected back at default on HW, SYS and CPU, in the
    // format resetChannels returns.
    struct Case { QueltoObjectID id; int slot, points; const char* hardware; const char* systemModule; const char* cpu; };
    const Case cases[] = {
        { 65527, 3, 8, "16,17,18,19,20,21,22,23", "16,17,18,19,20,21,22,23", "" },   // analog input card
        { 65512, 5, 8, "", "", "" },                                                  // USB output card
        { 65522, 2, 4, "4,5,6,7", "", "" },                                           // logic output card
        { 65505, 2, 4, "", "", "" },                                                  // relay card
    };

    for (auto& c : cases)
    {
        // Sets all three modules back to 1, or channels reset by the previous case would show up
        // in this one.
        for (int m = 0; m < 3; ++m)
            for (int ch = 0; ch < 64; ++ch)
                system[m]->XgetCurrentValues()->XsetValue (0, (juce::uint8) ch, 0, 0, juce::var (1));

        place (c.id, c.slot, c.points)->XresetSystemModuleParameters();
        EXPECT_EQ (resetChannels (0), c.hardware) << c.id;
        EXPECT_EQ (resetChannels (1), c.systemModule) << c.id;
        EXPECT_EQ (resetChannels (2), c.cpu) << c.id;
    }

    // The action-trigger card frees the trigger channels it no longer has, and all on leaving.
    auto* trigger = place (65520, 32, 8);
    // The count has to be set before the points are rebuilt, as the rebuild decides which trigger
    // channels are surplus: with 8 inputs, 8 to 63 are reset on the CPU module.
    trigger->inputChannelCount = 8;
    trigger->XreConstructIOPointsFromDefinition();
    auto expected = juce::StringArray();

    for (int ch = 8; ch < 64; ++ch)
        expected.add (juce::String (ch));

    EXPECT_EQ (resetChannels (2), expected.joinIntoString (","));
    trigger->XresetSystemModuleParameters();
    // Channels 8 to 63 were already reset above, so only the head of the list is new. Cutting at
    // the first ",8," leaves 0 to 7.
    EXPECT_EQ (resetChannels (2).upToFirstOccurrenceOf (",8,", false, false), "0,1,2,3,4,5,6,7");

    // A system module that goes away is dropped from the cards that referred to it.
    auto hardware = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (65531, nullptr);
    // Replaces the link to the shared HW module with one this test owns and can destroy while the
    // card still refers to it.
    trigger->XlinkSystemModules (hardware.get(), system[1], system[2]);
    hardware.reset();
    EXPECT_EQ (trigger->XgetHardwareComponent(), nullptr);
    EXPECT_EQ (trigger->XgetSystemComponent(), system[1]);
    // Has no expectation of its own: the reset has to get through with the hardware link null.
    trigger->XresetSystemModuleParameters();
}

TEST_F (XDSPPhysicalIOCardTest, AttributesRoundTripWithTheNameOverrideEscaped)
{
    auto* card = place (65527, 3, 8);
    card->typeOrder = 2;
    card->nameOverride = "Stage & \"Left\" <1>";

    auto reloaded = writeAndReload<XDSPPhysicalIOCardComponent> (*card, 65527, "card.xml");
    ASSERT_NE (reloaded, nullptr);
    EXPECT_EQ (reloaded->slotNumber, 3);
    EXPECT_EQ (reloaded->pointsPerCard, 8);
    EXPECT_EQ (reloaded->typeOrder, 2);
    EXPECT_EQ (reloaded->nameOverride, card->nameOverride);
    EXPECT_EQ (reloaded->name, "Analog Audio Card S3");
    // The reload alone would pass with any attribute order, so the raw text pins the order, the
    // spelling and the escaped characters.
    EXPECT_TRUE (writeElement (*card, "card.xml").loadFileAsString().contains (" Slot=\"3\" PointsPerCard=\"8\" NameOverride=\"Stage &amp; &quot;Left&quot; &lt;1&gt;\" TypeOrder=\"2\""));

    // Without the attributes: 0, and the name it was stored with.
    auto bare = XObjectFactory::XcreateOwned<XDSPPhysicalIOCardComponent> (65527, nullptr);
    auto element = juce::parseXML ("<COMPONENT DEF_ID=\"65527\" COMP_NAME=\"Kept\"/>");
    ASSERT_TRUE (bare->XloadXMLAttribute (element.get()));
    EXPECT_EQ (bare->slotNumber, 0);
    EXPECT_EQ (bare->typeOrder, 0);

    // A clone takes the card's settings but none of its system-module links.
    auto copy = XObjectFactory::XcreateOwned<XDSPPhysicalIOCardComponent> (65527, nullptr);
    card->XobjectClone (copy.get(), false);
    EXPECT_EQ (copy->slotNumber, 3);
    EXPECT_EQ (copy->nameOverride, card->nameOverride);
    EXPECT_TRUE (copy->inputCard);
    // The source card was linked when placed, so null here shows that cloning leaves the link
    // behind.
    EXPECT_EQ (copy->XgetHardwareComponent(), nullptr);
}

TEST_F (XDSPPhysicalIOCardTest, LabelsGoToTheDeviceNumberedAmongItsPoints)
{
    auto* output = place (65526, 2, 8);
    output->typeOrder = 1;
    juce::String label ("Zone");
    EXPECT_TRUE (output->XtriggerConnectivityComponentPostLabelChangeProcessing (false, output->inputPoints[2], nullptr, label));
    // The 10 is the slot's offset plus the point's index: (2 - 1) * 8 + 2.
    EXPECT_EQ (dynamic_cast<RecordingSchematic*> (document.get())->handed, juce::StringArray { "pos 1/4/10=Zone" });

    // Dante output channels need a label, and one no other channel of the card carries.
    auto* dante = place (65524, 31, 4);
    // Set directly on the point, bypassing the label check, so that "Lobby" is already taken when
    // point 1 asks for it.
    dante->inputPoints[0]->label = "Lobby";

    struct Case { XDSPPhysicalIOCardComponent* card; int point; const char* label; bool ok; juce::String message; };
    const Case cases[] = {
        { dante, 1, "", false, XLiteral::XgetLiteral (224) },
        { dante, 1, "Lobby", false, XLiteral::XgetLiteral (225) + "Lobby" },
        { dante, 1, "Hall", true, "" },
        { place (65525, 31, 4), 0, "", true, "" },     // an input card: the inherited check
    };

    for (auto& c : cases)
    {
        // The message starts empty for each case, so an accepted label must leave it untouched.
        juce::String text (c.label), message;
        auto* point = (c.card->inputCard ? c.card->outputPoints : c.card->inputPoints)[c.point];
        EXPECT_EQ (c.card->XtriggerConnectivityComponentCheckLabelName (false, point, nullptr, text, message), c.ok) << c.label;
        EXPECT_EQ (message, c.message);
    }

    // The action-trigger card accepts every label and hands none on.
    auto* trigger = place (65520, 32, 8);
    // An empty label is what the Dante output card refused above; here it has to pass.
    juce::String empty, message;
    EXPECT_TRUE (trigger->XtriggerConnectivityComponentCheckLabelName (false, trigger->inputPoints[0], nullptr, empty, message));
    EXPECT_TRUE (trigger->XtriggerConnectivityComponentPostLabelChangeProcessing (false, trigger->inputPoints[0], nullptr, label));
    // The single entry is still the "Zone" handed on by the output card at the start, so the
    // trigger card added nothing.
    EXPECT_EQ (dynamic_cast<RecordingSchematic*> (document.get())->handed.size(), 1);
}
