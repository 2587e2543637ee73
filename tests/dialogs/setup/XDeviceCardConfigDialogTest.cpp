#include "dialogs/setup/CardConfigFixture.h"

#include "dialogs/support/DownloadDialogFixture.h"
#include "model/dsp/XSchematicContainer.h"
#include "support/TestMessageBoxes.h"

// The option dialog of a new device: the sections its definition offers and where they go,
// choices that reach the device at once (a card the slot may not take, a role another device
// holds), the cards of the device's sampling rate, and the templates above the cards.

using namespace CardConfigFixtures;

class XDeviceCardConfigDialogTest : public CardConfigTest
{
protected:
    void SetUp() override
    {
        CardConfigTest::SetUp();
        XDeviceCardConfigDialog::XgetInstance();
    }

    static void open (XVarnelDevice* forDevice) { XDeviceCardConfigDialog::XsetupDialog (forDevice); }

    /** Chooses an option of a box as a click in its list does. */
    static void choose (XStringComboBox& box, const juce::String& text)
    {
        const int index = box.optionNames.indexOf (text);
        ASSERT_GE (index, 0) << text << " is not offered: " << box.optionNames.joinIntoString ("|");
        box.combo.setSelectedItemIndex (index + 1, juce::sendNotificationSync);
    }

    static bool shown (XStringComboBox& box) { return box.combo.isVisible() && box.combo.getParentComponent() == &screen(); }

    TestMessageBoxes boxes;
};

TEST_F (XDeviceCardConfigDialogTest, TheSectionsFollowTheDefinition)
{
    struct Case
    {
        const char* name;
        int slots;
        bool dante, scheduler, controller;
        int cardTop, danteTop, systemTop, systemHeight, height;   // -1: not shown
        bool plainDevice = false;
    };

    const Case cases[] = {
        { "the built-in model", 4, true, true, true, 80, 220, 285, 180, 475 },
        { "eight slots alone", 8, false, false, false, 80, -1, -1, 0, 320 },
        { "Dante card alone", 0, true, false, false, -1, 80, -1, 0, 145 },
        { "scheduler alone", 0, false, true, false, -1, -1, 80, 105, 195 },
        { "controller without scheduler", 0, false, false, true, -1, -1, 80, 180, 270 },
        { "nothing to set", 0, false, false, false, -1, -1, -1, 0, 45 },
        { "a Varnel device that is no DSP has no roles", 4, false, true, true, 80, -1, -1, 0, 220, true },
    };

    auto plain = std::make_unique<XVarnelDevice>();
    plain->objectID = DocumentEditorFixtures::varnelDSPID;
    plain->XobjectInitialize();

    auto& definition = changedDefinition();
    const auto width = screen().getWidth();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        definition.IOCARD_CONFIGURABLE = c.slots > 0;
        definition.IOCARD_MAX = c.slots;
        definition.DANTE_OPTION_AVAILABLE = c.dante;
        definition.SCHEDULER = c.scheduler;
        definition.CONTROLLER = c.controller;
        open (c.plainDevice ? plain.get() : device);
        auto& s = screen();

        EXPECT_FALSE (s.templateSection.shown);
        EXPECT_EQ (s.cardSection.shown ? s.cardSection.top : -1, c.cardTop);
        EXPECT_EQ (s.danteSection.shown ? s.danteSection.top : -1, c.danteTop);
        EXPECT_EQ (s.systemSection.shown ? s.systemSection.top : -1, c.systemTop);
        EXPECT_EQ (s.systemSection.shown ? s.systemSection.height : 0, c.systemHeight);
        EXPECT_EQ (s.getHeight(), c.height);
        EXPECT_EQ (s.slotCount, c.slots);

        if (c.cardTop >= 0)
            EXPECT_EQ (s.cardSection.height, 25 * c.slots + 30);

        // A box per slot, the rest off the screen; each box in its row.
        for (int n = 0; n < XDeviceCardConfigScreen::C_maxSlots; ++n)
            EXPECT_EQ (shown (s.slotBoxes[(size_t) n]), n < c.slots) << "slot " << n + 1;

        if (c.slots > 0)
            EXPECT_EQ (s.slotBoxes[1].combo.getBounds(), juce::Rectangle<int> (195, c.cardTop + 50, width - 265, 20));

        EXPECT_EQ (shown (s.danteBox), c.dante);
        EXPECT_EQ (shown (s.schedulerBox), c.scheduler && ! c.plainDevice);
        EXPECT_EQ (shown (s.controllerBox), c.controller && ! c.plainDevice);
        EXPECT_EQ (s.schedulerNote.isVisible(), c.scheduler && ! c.plainDevice);

        // Without a scheduler the controller's box sits in the first row, beside its caption.
        if (c.controller && ! c.plainDevice)
            EXPECT_EQ (s.controllerBox.combo.getY(), c.systemTop + (c.scheduler ? 100 : 25));
    }

    // Nothing to set, and no device at all: the screen says so in red.
    open (nullptr);
    EXPECT_EQ (screen().getHeight(), 45);
    const auto shot = screen().createComponentSnapshot (screen().getLocalBounds());
    EXPECT_TRUE (DrawnText::shows (shot, { 55, 22, 400, 15 }, DrawnText::red));
}

TEST_F (XDeviceCardConfigDialogTest, ChoicesReachTheDeviceAtOnceAndBoxesShowWhatItHolds)
{
    open (device);
    auto& s = screen();

    // A new device: empty slots, no Dante card; the project's first DSP device runs both roles.
    EXPECT_EQ (s.slotBoxes[1].combo.getText(), "None");
    EXPECT_EQ (s.danteBox.combo.getText(), "None");
    EXPECT_EQ (s.danteBox.optionNames.joinIntoString ("|"), "None|Dante Card 64x64 (48 kHz)");
    EXPECT_EQ (s.schedulerBox.combo.getText(), "Enable as Master");
    EXPECT_EQ (s.controllerBox.combo.getText(), "Enable as Master");

    const auto points = device->inputPoints.size();
    choose (s.slotBoxes[1], "4 Channel Analog Input Card");
    EXPECT_EQ (device->slotCardNames[1], "CARD_ANALOG_IN_4");
    EXPECT_EQ (device->inputPoints.size(), points + 4);
    EXPECT_EQ (s.slotBoxes[1].combo.getText(), "4 Channel Analog Input Card");

    // An emptied slot takes its card out.
    choose (s.slotBoxes[1], "None");
    EXPECT_TRUE (device->slotCardNames[1].isEmpty());
    EXPECT_EQ (device->inputPoints.size(), points);

    choose (s.danteBox, "Dante Card 64x64 (48 kHz)");
    EXPECT_EQ (device->danteCardName, "CARD_DANTE_48K");
    choose (s.controllerBox, "Disable");
    EXPECT_FALSE (device->controllerOption);
    EXPECT_TRUE (device->scheduleOption);
    EXPECT_TRUE (boxes.requests.empty());

    // A second device asks before it takes the scheduler; declined, its box shows "Disable"
    // again and the first device keeps the role. The free controller role it takes at once.
    auto* other = placeDevice<XVarnelDSPDevice> (*project, DocumentEditorFixtures::varnelDSPID, "Other");
    open (other);
    EXPECT_EQ (s.schedulerBox.combo.getText(), "Disable");
    choose (s.schedulerBox, "Enable as Master");
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_FALSE (other->scheduleOption);
    EXPECT_TRUE (device->scheduleOption);
    EXPECT_EQ (s.schedulerBox.combo.getText(), "Disable");

    boxes.answer (1);
    choose (s.schedulerBox, "Enable as Master");
    EXPECT_TRUE (other->scheduleOption);
    EXPECT_FALSE (device->scheduleOption);
    EXPECT_EQ (s.schedulerBox.combo.getText(), "Enable as Master");

    choose (s.controllerBox, "Enable as Master");
    EXPECT_TRUE (other->controllerOption);
    EXPECT_EQ (boxes.requests.size(), 2u);
}

TEST_F (XDeviceCardConfigDialogTest, ACardTheSlotCannotTakeIsRefusedWithTheReason)
{
    changedDefinition().MAX_ANALOG_IN = 4;
    open (device);
    auto& s = screen();
    choose (s.slotBoxes[0], "4 Channel Analog Input Card");
    choose (s.slotBoxes[2], "4 Channel Analog Output Card");
    clearLog();

    choose (s.slotBoxes[1], "4 Channel Analog Input Card");

    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].title, "Warning Detected.");
    EXPECT_EQ (boxes.requests[0].message, "The number of analog input channels is limited to a maximum of 4.");
    EXPECT_EQ (countLog ("XDeviceCardConfigScreen::XpropertyDataChangedHandler: Card Slot 2 refused"), 1) << logLines().joinIntoString ("\n");
    EXPECT_TRUE (device->slotCardNames[1].isEmpty());
    EXPECT_EQ (device->slotCardNames[0], "CARD_ANALOG_IN_4");
    EXPECT_EQ (s.slotBoxes[1].combo.getText(), "None");

    // The slot still takes a card that fits.
    choose (s.slotBoxes[1], "4 Channel Logic Input Card");
    EXPECT_EQ (device->slotCardNames[1], "CARD_LOGIC_IN_4");
    EXPECT_EQ (boxes.requests.size(), 1u);
}

TEST_F (XDeviceCardConfigDialogTest, TheCardsOfferedAreThoseOfTheDevicesSamplingRate)
{
    auto* schematic = schematicOf (*device);
    ASSERT_NE (schematic, nullptr);
    schematic->samplingRate = 1;
    open (device);
    EXPECT_EQ (screen().danteBox.optionNames.joinIntoString ("|"), "None|Dante Card 32x32 (96 kHz)");

    choose (screen().danteBox, "Dante Card 32x32 (96 kHz)");
    EXPECT_EQ (device->danteCardName, "CARD_DANTE_96K");

    // A rate index the lists do not have counts as 48 kHz.
    schematic->samplingRate = 7;
    open (device);
    EXPECT_EQ (screen().danteBox.optionNames.joinIntoString ("|"), "None|Dante Card 64x64 (48 kHz)");
}

TEST_F (XDeviceCardConfigDialogTest, TemplatesComeFirstAndOnlyOkImportsTheChosenOne)
{
    addTemplates();
    open (device);
    auto& s = screen();

    EXPECT_TRUE (s.templateSection.shown);
    EXPECT_EQ (s.cardSection.top, 290);
    EXPECT_EQ (s.getHeight(), 290 + 140 + 65 + 190);
    EXPECT_EQ (templateItems(), "Blank Design|Cached|Missing (Design Not Downloaded Yet)");
    EXPECT_TRUE (s.blankItem->isSelected());
    EXPECT_EQ (s.descriptionLabel.getText(), "Blank Design - User can design from scratch.");
    EXPECT_EQ (s.tree.getBounds(), juce::Rectangle<int> (60, 115, 300, 115));

    // "Ok" with the blank design keeps the schematic; with a template, imports it.
    auto& dialog = *XDeviceCardConfigDialog::C_Singleton;
    RecordingResultListener results;
    dialog.resultListeners.add (&results);
    auto* kept = static_cast<XBaseContainer*> (device)->children[0];
    dialog.buttonClicked (&dialog.okButton);
    EXPECT_EQ (static_cast<XBaseContainer*> (device)->children[0], kept);
    EXPECT_EQ (results.results.size(), 1u);

    s.rootItem->getSubItem (1)->setSelected (true, true);
    EXPECT_EQ (s.descriptionLabel.getText(), "About Cached");
    dialog.buttonClicked (&dialog.okButton);
    EXPECT_NE (static_cast<XBaseContainer*> (device)->children[0], kept);

    // Rebinding starts again from the blank design.
    open (device);
    EXPECT_TRUE (s.blankItem->isSelected());
    EXPECT_TRUE (s.selectedDesignFile.isEmpty());
    dialog.resultListeners.removeAllInstancesOf (&results);
}
