#include "model/ModelFixtures.h"

using namespace ModelFixtures;

namespace XSamplingRateFixtures
{
    constexpr QueltoObjectID fixedDanteDeviceID = 701009;   // its Dante card follows the rate
    constexpr QueltoObjectID optionDanteDeviceID = 701010;  // the user chooses its Dante card
    constexpr QueltoObjectID noDefinitionDeviceID = 701011;
    constexpr juce::int32 danteModuleID = 65000;

    /** A device whose sampling rate is set by the test; it records the Dante hook as the slot
        hook is recorded. */
    class RateDevice : public TestDevice
    {
    public:
        RateDevice() : rate (nextRate) {}

        QueltoDSPSamplingRate XgetComponentSamplingRate() override { return rate; }

        void xpostDanteCardSlotChangedAction (QueltoObjectID module, int points) override
        {
            slotChanges.add ("dante:" + juce::String (module) + ":" + juce::String (points));
        }

        static inline int nextRate = 0;
        int rate;
    };

    void addCard (juce::uint32 id, const juce::String& cardName, int pointType, int inputs, int outputs, int rate, int minimum = 0)
    {
        auto card = std::make_unique<RUZBoardDefinition>();
        card->ID = id;
        card->name = cardName;
        card->IOFIX = true;
        card->CARD_MODULE_ID = danteModuleID + (juce::int32) (id % 100);
        card->SUPPORT_RATE = rate;
        card->NUM_OF_POINTS = juce::jmax (inputs, outputs);
        card->MIN_NUM_OF_POINTS = minimum > 0 ? minimum : card->NUM_OF_POINTS;
        addDimension (*card, 3, pointType, 0, inputs);

        if (outputs > 0)
            addDimension (*card, 3, pointType, 1, outputs);

        XDefinitionLibraryManager::C_Singleton.ioBoardLibrary.xaddDefinition (card.release());
    }

    void addRateDefinitions()
    {
        addCard (600010, "CARD_ANY", 4, 4, 0, 4);
        addCard (600011, "CARD_R0", 4, 4, 0, 0);
        addCard (600012, "CARD_R1", 4, 4, 0, 1);
        addCard (600013, "CARD_R2", 4, 4, 0, 2);
        addCard (600020, "DANTE_R0", 2, 4, 4, 0, 1);
        addCard (600021, "DANTE_R1", 2, 2, 2, 1, 1);
        addCard (600022, "DANTE_ANY", 2, 4, 4, 4, 1);

        for (auto id : { fixedDanteDeviceID, optionDanteDeviceID })
        {
            auto device = std::make_unique<XVarnelDeviceDefinition>();
            device->ID = (juce::uint32) id;
            device->name = id == fixedDanteDeviceID ? "RATE_DEVICE" : "OPTION_DEVICE";
            device->MASTER_IO_CARD = "MASTER_4IN";
            device->IOCARD_CONFIGURABLE = true;
            device->IOCARD_MAX = 4;
            device->DANTE_OPTION_AVAILABLE = (id == optionDanteDeviceID);
            device->defaultDanteCards[0] = "DANTE_R0";
            device->defaultDanteCards[1] = "DANTE_R1";   // rate 2 has no Dante card of its own
            XDefinitionLibraryManager::C_Singleton.varnelDeviceLibrary.xaddDefinition (device.release());
        }
    }
}

using namespace XSamplingRateFixtures;

class XSamplingRateCardTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        addRateDefinitions();
        RateDevice::nextRate = 0;
        previousDevice = XObjectFactory::XregisterClass ("XVarnelDSPDevice", [] (const void*) -> XBaseObject* { return new RateDevice(); });
    }

    void TearDown() override
    {
        XObjectFactory::XregisterClass ("XVarnelDSPDevice", previousDevice);
        ModelTest::TearDown();
    }

    /** A device with cards in its first slots and, when named, the Dante card with that many
        points. */
    static RateDevice* addDevice (XBaseContainer& project, QueltoObjectID id, const juce::String& deviceName,
                                  const juce::StringArray& slots = {}, const juce::String& danteCard = {})
    {
        auto* device = dynamic_cast<RateDevice*> (XBaseObject::XcreateObject (id, project.XgetContainerObject(), nullptr));

        for (int s = 0; s < slots.size(); ++s)
            device->slotCardNames[s] = slots[s];

        device->xreGenerateIOOptionCardObject();

        if (danteCard.isNotEmpty())
        {
            auto* card = dynamic_cast<RUZBoardDefinition*> (XDefinitionLibraryManager::XgetDefinition (danteCard));
            device->XupdateDanteSlotFromCardID ((QueltoObjectID) card->ID);
            device->dantePointCount = 4;
        }

        device->XreConstructIOPointsFromDefinition();
        device->slotChanges.clear();
        device->XsetName (deviceName);
        project.XaddChild (device);
        return device;
    }

    /** "slot/base label" of each input point, with its user label and a mark where a link ends. */
    static juce::String inputs (XCardConnectivityComponent& device)
    {
        juce::StringArray shown;

        for (int i = 0; i < device.inputCount; ++i)
        {
            auto* point = device.inputPoints[i];
            EXPECT_EQ (point->pointNumber, i);
            shown.add (juce::String (point->cardSlot) + "/" + point->baseLabel + (point->label.isNotEmpty() ? "=" + point->label : juce::String())
                       + (point->inputLink != nullptr ? "*" : ""));
        }

        return shown.joinIntoString (", ");
    }

    /** Saves the project, checks the file with xmllint and reads it back: the points, labels
        and links must come back as they were. */
    void expectSameAfterReload (TestProject& project, int rate)
    {
        RateDevice::nextRate = rate;
        auto reloaded = writeAndReload<TestProject> (project, projectID);
        ASSERT_NE (reloaded, nullptr);
        ASSERT_EQ (reloaded->children.size(), project.children.size());

        for (int n = 0; n < project.children.size(); ++n)
            EXPECT_EQ (inputs (*dynamic_cast<XCardConnectivityComponent*> (reloaded->children[n])),
                       inputs (*dynamic_cast<XCardConnectivityComponent*> (project.children[n]))) << n;
    }

    XObjectFactory::XCreator previousDevice;
};

TEST_F (XSamplingRateCardTest, SlotCardsOfAnotherRateGoAndTheRestKeepTheirPointsLinksAndLabels)
{
    const struct
    {
        int rate;
        const char* hooks;
        const char* slotsAfter;
        const char* inputsAfter;
    } cases[] = {
        { 0, "3:9999999:0,4:9999999:0", "CARD_R0,CARD_ANY,,",
          "-1/Audio 1, -1/Audio 2, -1/Audio 3, -1/Audio 4, 1/Audio 1=One*, 1/Audio 2, 1/Audio 3, 1/Audio 4, "
          "2/Audio 1=Keep*, 2/Audio 2, 2/Audio 3, 2/Audio 4*" },
        { 1, "1:9999999:0,4:9999999:0", ",CARD_ANY,CARD_R1,",
          "-1/Audio 1, -1/Audio 2, -1/Audio 3, -1/Audio 4, 2/Audio 1=Keep*, 2/Audio 2, 2/Audio 3, 2/Audio 4*, "
          "3/Audio 1*, 3/Audio 2, 3/Audio 3, 3/Audio 4" },
        { 2, "1:9999999:0,3:9999999:0", ",CARD_ANY,,CARD_R2",
          "-1/Audio 1, -1/Audio 2, -1/Audio 3, -1/Audio 4, 2/Audio 1=Keep*, 2/Audio 2, 2/Audio 3, 2/Audio 4*, "
          "4/Audio 1, 4/Audio 2, 4/Audio 3, 4/Audio 4*" },
        { 7, "1:9999999:0,3:9999999:0,4:9999999:0", ",CARD_ANY,,",
          "-1/Audio 1, -1/Audio 2, -1/Audio 3, -1/Audio 4, 2/Audio 1=Keep*, 2/Audio 2, 2/Audio 3, 2/Audio 4*" },
    };

    for (auto& c : cases)
    {
        auto project = make<TestProject> (projectID);
        auto* feeder = addDevice (*project, optionDanteDeviceID, "Feeder", { "ANALOG_4OUT" });
        auto* device = addDevice (*project, optionDanteDeviceID, "Rack", { "CARD_R0", "CARD_ANY", "CARD_R1", "CARD_R2" });
        ASSERT_EQ (device->inputCount, 4 + 16);
        ASSERT_EQ (feeder->outputCount, 6);

        device->inputPoints[4]->label = "One";
        device->inputPoints[8]->label = "Keep";
        auto* toSlot1 = linkPoints (feeder, 0, device, 4);
        auto* toSlot2 = linkPoints (feeder, 1, device, 8);
        auto* toSlot2Last = linkPoints (feeder, 2, device, 11);
        auto* toSlot3 = linkPoints (feeder, 3, device, 12);
        auto* toSlot4 = linkPoints (feeder, 4, device, 19);
        ASSERT_TRUE (toSlot1 && toSlot2 && toSlot2Last && toSlot3 && toSlot4);
        project->XpropagateChildModifiedState (false);

        device->XremoveReplaceInvalidIOCardConfig (c.rate);

        EXPECT_EQ (device->slotChanges.joinIntoString (","), c.hooks) << "rate " << c.rate;
        juce::StringArray slots;

        for (int s = 0; s < 4; ++s)
        {
            slots.add (device->slotCardNames[s]);
            EXPECT_EQ (device->slotCards[s] != nullptr, device->slotCardNames[s].isNotEmpty()) << s;
        }

        EXPECT_EQ (slots.joinIntoString (","), c.slotsAfter) << "rate " << c.rate;
        EXPECT_EQ (inputs (*device), c.inputsAfter) << "rate " << c.rate;

        // The kept card's links still end on its own points, renumbered where they moved.
        EXPECT_EQ (toSlot2->destinationComponent, device);
        EXPECT_EQ (device->inputPoints[toSlot2->destinationIndex]->inputLink, toSlot2);
        EXPECT_EQ (device->inputPoints[toSlot2->destinationIndex]->label, "Keep");
        EXPECT_EQ (device->inputPoints[toSlot2Last->destinationIndex]->inputLink, toSlot2Last);

        // The removed cards' links are gone from their sources as well.
        int feederLinks = 0;

        for (auto* point : feeder->outputPoints)
            feederLinks += point->outputLinks.size();

        EXPECT_EQ (feederLinks, juce::String (c.inputsAfter).retainCharacters ("*").length()) << "rate " << c.rate;
        EXPECT_TRUE (project->modified);

        expectSameAfterReload (*project, c.rate);
    }
}

TEST_F (XSamplingRateCardTest, ACardWithoutDefinitionCountsAsRateZeroAndADeviceWithoutDefinitionOnlyMarksTheChange)
{
    auto project = make<TestProject> (projectID);
    auto* device = addDevice (*project, optionDanteDeviceID, "Rack");
    device->slotCardNames[2] = "NOT_A_CARD";
    device->slotCards[2] = std::make_unique<XDeviceIOCard>();
    device->slotCards[2]->XobjectInitialize();

    device->XremoveReplaceInvalidIOCardConfig (0);
    EXPECT_NE (device->slotCards[2], nullptr);
    EXPECT_EQ (device->slotCardNames[2], "NOT_A_CARD");

    device->XremoveReplaceInvalidIOCardConfig (1);
    EXPECT_EQ (device->slotCards[2], nullptr);
    EXPECT_TRUE (device->slotCardNames[2].isEmpty());
    EXPECT_TRUE (device->slotChanges.contains ("3:9999999:0"));

    clearLog();
    auto* bare = addDevice (*project, noDefinitionDeviceID, "Bare");
    EXPECT_EQ (countLog ("XCardConnectivityComponent::XobjectInitialize: Cannot obtain Device Definition for ID :701011"), 1);
    project->XpropagateChildModifiedState (false);
    bare->XremoveReplaceInvalidIOCardConfig (2);
    EXPECT_TRUE (bare->slotChanges.isEmpty());
    EXPECT_TRUE (bare->modified);
    EXPECT_TRUE (project->modified);
}

TEST_F (XSamplingRateCardTest, TheDanteCardFollowsTheRateOrGoes)
{
    const struct
    {
        const char* what;
        QueltoObjectID device;
        const char* danteBefore;   // installed by ID before the change
        int rate;
        const char* danteAfter;
        const char* hooks;
        int danteInputs;
    } cases[] = {
        { "fixed card, replaced by the new rate's default", fixedDanteDeviceID,  "DANTE_R0",  1, "DANTE_R1",  "dante:65021:2", 2 },
        { "fixed card, no default for the rate",            fixedDanteDeviceID,  "DANTE_R0",  2, "",          "dante:9999999:0", 0 },
        { "fixed card, same rate",                          fixedDanteDeviceID,  "DANTE_R0",  0, "DANTE_R0",  "", 4 },
        { "chosen card, removed",                           optionDanteDeviceID, "DANTE_R0",  1, "",          "dante:9999999:0", 0 },
        { "chosen card of every rate",                      optionDanteDeviceID, "DANTE_ANY", 1, "DANTE_ANY", "", 4 },
    };

    for (auto& c : cases)
    {
        auto project = make<TestProject> (projectID);
        auto* feeder = addDevice (*project, optionDanteDeviceID, "Feeder", {}, "DANTE_ANY");
        auto* device = addDevice (*project, c.device, "Rack", {}, c.danteBefore);
        ASSERT_EQ (device->inputCount, 4 + 4) << c.what;
        ASSERT_EQ (feeder->outputCount, 2 + 4) << c.what;

        // Feeds into the first and the last network audio input.
        device->inputPoints[4]->label = "Dante in";
        auto* first = linkPoints (feeder, 2, device, 4);
        auto* last = linkPoints (feeder, 5, device, 7);
        ASSERT_TRUE (first != nullptr && last != nullptr);
        auto* before = device->danteCard.get();

        device->XremoveReplaceInvalidIOCardConfig (c.rate);

        EXPECT_EQ (device->danteCardName, c.danteAfter) << c.what;
        EXPECT_EQ (device->slotChanges.joinIntoString (","), c.hooks) << c.what;
        EXPECT_EQ (device->inputCount, 4 + c.danteInputs) << c.what;
        EXPECT_EQ (device->pointTally[2][0], c.danteInputs) << c.what;

        if (juce::String (c.danteAfter).isEmpty())
        {
            EXPECT_EQ (device->danteCard, nullptr) << c.what;
            EXPECT_EQ (device->dantePointCount, 0) << c.what;
            EXPECT_EQ (device->danteRange[0] + device->danteRange[1], 0) << c.what;
            EXPECT_TRUE (feeder->outputPoints[2]->outputLinks.isEmpty()) << c.what;
        }
        else
        {
            ASSERT_NE (device->danteCard, nullptr) << c.what;
            EXPECT_EQ (device->danteCard->cardDefinition->name, c.danteAfter) << c.what;
            EXPECT_EQ (device->danteCard.get() == before, juce::String (c.hooks).isEmpty()) << c.what;
            EXPECT_EQ (device->dantePointCount, c.danteInputs) << c.what << ": the count is clamped to the new card";

            // The first network audio input keeps its link and label on whatever card it now is.
            EXPECT_EQ (device->inputPoints[4]->inputLink, first) << c.what;
            EXPECT_EQ (device->inputPoints[4]->label, "Dante in") << c.what;
            EXPECT_EQ (first->destinationIndex, 4) << c.what;
        }

        EXPECT_EQ (feeder->outputPoints[5]->outputLinks.size(), c.danteInputs == 4 ? 1 : 0)
            << c.what << ": the last input's link goes with its point";
        expectSameAfterReload (*project, c.rate);
    }
}

TEST_F (XSamplingRateCardTest, ChoosingADanteOptionPutsInItsCardOrNone)
{
    auto* definition = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) optionDanteDeviceID));
    ASSERT_NE (definition, nullptr);
    definition->danteChoiceNames[0] = { "", "DANTE_R0", "DANTE_ANY", "NOT_A_CARD" };
    definition->danteChoiceDescriptions[0] = { "None", "Dante 48k", "Dante any rate", "Missing card" };

    auto project = make<TestProject> (projectID);
    auto* device = addDevice (*project, optionDanteDeviceID, "Rack");
    ASSERT_EQ (device->danteCard, nullptr);

    const struct
    {
        const char* choice;
        bool accepted;
        const char* nameAfter;
        const char* hook;        // empty: no hook
        int countAfter;          // the point count, clamped into the card's range
        int range[2];
    } cases[] = {
        { "Dante any rate", true,  "DANTE_ANY",  "dante:65022:1",   1, { 1, 4 } },
        { "Dante 48k",      true,  "DANTE_R0",   "dante:65020:1",   1, { 1, 4 } },
        { "Not offered",    false, "DANTE_R0",   "",                1, { 1, 4 } },
        { "Missing card",   true,  "NOT_A_CARD", "dante:9999999:0", 0, { 0, 0 } },
        { "Dante 48k",      true,  "DANTE_R0",   "dante:65020:1",   1, { 1, 4 } },
        { "None",           true,  "",           "dante:9999999:0", 0, { 0, 0 } },
    };

    for (auto& c : cases)
    {
        device->slotChanges.clear();
        project->XpropagateChildModifiedState (false);
        juce::var value (c.choice);

        EXPECT_EQ (device->XupdatePropertyAttributes (162, value), c.accepted) << c.choice;
        EXPECT_EQ (device->danteCardName, c.nameAfter) << c.choice;
        EXPECT_EQ (device->slotChanges.joinIntoString (","), c.hook) << c.choice;
        EXPECT_EQ (device->dantePointCount, c.countAfter) << c.choice;
        EXPECT_EQ (device->danteRange[0], c.range[0]) << c.choice;
        EXPECT_EQ (device->danteRange[1], c.range[1]) << c.choice;
        EXPECT_EQ (device->inputCount, 4 + c.countAfter) << c.choice << ": the points follow the card";
        EXPECT_EQ (device->pointTally[2][0], c.countAfter) << c.choice;
        EXPECT_EQ (device->modified, c.accepted) << c.choice;

        if (c.countAfter > 0)
        {
            ASSERT_NE (device->danteCard, nullptr) << c.choice;
            EXPECT_EQ (device->danteCard->cardDefinition->name, c.nameAfter) << c.choice;
        }
        else
        {
            EXPECT_EQ (device->danteCard, nullptr) << c.choice;
        }
    }
}
