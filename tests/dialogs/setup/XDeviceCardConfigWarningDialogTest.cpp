/*
 * Feeds the warning screen two sets of cards and checks the verdicts, texts, layout and drawn
 * colours that result. The unit's side is an ID record behind a proxy that is given its definition
 * by the fixture; the design's side is card objects placed straight into a device's slots. SetUp
 * registers the boards first, because the design cards are looked up by ID in the shared board
 * library. A test fills both sides, then calls XactivateScreen, and only after that reads the
 * screen's fields and a snapshot of it.
 */
#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/setup/XDeviceCardConfigWarningDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "model/devices/DeviceFixtures.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

#include <gtest/gtest.h>

// The card warning compares a unit's reported cards with a project device's design, slot by
// slot and for the Dante option card: equal cards and affiliated cards fit, empty slots on both
// sides fit, anything else is marked pink; a unit without a known definition shows the message.

class XDeviceCardConfigWarningDialogTest : public DeviceFixtures::DeviceTest
{
protected:
    // The slot table uses 0 for an empty slot and 9999999 for an unregistered card, so a new ID
    // here must avoid both.
    static constexpr juce::int32 micIn = 880001, lineOut = 880002, lineOutNew = 880003, aesIO = 880004, danteCard = 880005;

    void SetUp() override
    {
        DeviceFixtures::DeviceTest::SetUp();
        XGUIConstant::XinitializeConstant();
        auto& boards = XDefinitionLibraryManager::C_Singleton.ioBoardLibrary;

        for (auto [id, text] : { std::pair { micIn, "Mic In 4" }, { lineOut, "Line Out 4" }, { lineOutNew, "Line Out 4 B" },
                                 { aesIO, "AES IO 4" }, { danteCard, "Dante 64" } })
        {
            auto* board = new RUZBoardDefinition();
            board->ID = (juce::uint32) id;
            board->description = text;

            // The affiliation is entered in one direction only: lineOut names lineOutNew, not the
            // reverse. Two rows of the slot table depend on this.
            if (id == lineOut)
                board->AFFELIATES.add (lineOutNew);

            // A failure here ends SetUp early; GoogleTest then skips the test body but still runs
            // TearDown, which copes with device and unit being null.
            ASSERT_TRUE (boards.xaddDefinition (board));
        }

        definition.IOCARD_CONFIGURABLE = true;
        definition.IOCARD_MAX = 8;
        definition.DANTE_OPTION_AVAILABLE = true;
        proxy.XsetDeviceDefinitionCache (&definition);
        unit = std::make_unique<XVarnelPhysicalDevice> (&proxy);
        device = cardDevice<XVarnelDevice> (DeviceFixtures::varnelDSPDefinitionID);
        dialog = XDeviceCardConfigWarningDialog::XgetInstance();
        screen = XDeviceCardConfigWarningDialog::C_warningScreen;
    }

    void TearDown() override
    {
        // The dialog goes before the device and the unit its screen was given, and the unit goes
        // before the proxy whose address it holds. The colour constants outlast the dialog.
        XBaseDialog::XdeleteAllDialogs();
        device.reset();
        unit.reset();
        proxy.XsetDeviceDefinitionCache (nullptr);
        XGUIConstant::XreleaseConstant();
        DeviceFixtures::DeviceTest::TearDown();
    }

    /** A drawn pixel of a colour (text is smoothed at its edges). */
    static bool nearly (juce::Colour pixel, juce::Colour colour)
    {
        return std::abs (pixel.getRed() - colour.getRed()) < 40 && std::abs (pixel.getGreen() - colour.getGreen()) < 40
            && std::abs (pixel.getBlue() - colour.getBlue()) < 40;
    }

    // Index 0 of the record's cardObjectID is the Dante card and index n + 1 is slot n counted
    // from 0.
    XVarnelDeviceID& record() { return *dynamic_cast<XVarnelDeviceID*> (proxy.XgetDeviceIDObject()); }

    // Slots count from 0 here, one less than in the unit's record. The ID has to be one that SetUp
    // registered.
    void design (int slot, juce::int32 id)
    {
        auto* board = dynamic_cast<const RUZBoardDefinition*> (XDefinitionLibraryManager::C_Singleton.ioBoardLibrary.XgetDefinition ((juce::uint32) id));
        device->slotCards[slot] = std::make_unique<XDeviceIOCard> (board);
    }

    XVarnelDeviceDefinition definition;
    // Declared after the definition it points to and before the unit that points to it, so members
    // are destroyed in a valid order.
    XVarnelDeviceProxy proxy { new XVarnelDeviceID() };
    std::unique_ptr<XVarnelPhysicalDevice> unit;
    std::unique_ptr<XVarnelDevice> device;
    XDeviceCardConfigWarningDialog* dialog = nullptr;
    XDeviceCardConfigWarningScreen* screen = nullptr;
};

TEST_F (XDeviceCardConfigWarningDialogTest, EachSlotIsComparedAndTheMismatchesMarked)
{
    const juce::String empty = "Empty Slot";
    // The texts alone do not decide the verdict: an unknown unit card reads "Empty Slot" just like
    // the empty design slot beside it, yet the pair must not fit.
    const struct
    {
        juce::int32 unitCard, designCard;
        bool fits;
        const char* unitText;
        const char* designText;
    } slots[] = {
        { micIn, micIn, true, "Mic In 4", "Mic In 4" },
        { lineOut, lineOutNew, true, "Line Out 4", "Line Out 4 B" },   // the design's card is an affiliate
        { lineOutNew, lineOut, false, "Line Out 4 B", "Line Out 4" },  // not the other way round
        { micIn, 0, false, "Mic In 4", "Empty Slot" },
        { 0, 0, true, "Empty Slot", "Empty Slot" },
        { 0, aesIO, false, "Empty Slot", "AES IO 4" },
        { 9999999, 0, false, "Empty Slot", "Empty Slot" },             // a card the model does not know
        { aesIO, aesIO, true, "AES IO 4", "AES IO 4" },
    };

    for (int n = 0; n < 8; ++n)
    {
        record().cardObjectID[n + 1] = slots[n].unitCard;

        if (slots[n].designCard != 0)
            design (n, slots[n].designCard);
    }

    // Cards beyond the model's slots are not compared.
    record().cardObjectID[10] = micIn;
    // The design gets no Dante card, so this entry alone makes row 24, the Dante row of the
    // screen's arrays, a mismatch.
    record().cardObjectID[0] = danteCard;

    screen->XactivateScreen (device.get(), unit.get());

    EXPECT_TRUE (screen->cardSectionShown);
    EXPECT_TRUE (screen->danteSectionShown);
    EXPECT_EQ (screen->slotCount, 8);
    // With eight slots the card section is 275 high, the Dante section starts at 295 and the whole
    // screen is 405.
    EXPECT_EQ (screen->cardHeight, 8 * 25 + 75);
    EXPECT_EQ (screen->danteTop, 8 * 25 + 95);
    EXPECT_EQ (screen->getHeight(), 8 * 25 + 95 + 110);

    for (int n = 0; n < 8; ++n)
    {
        SCOPED_TRACE (n);
        const auto background = slots[n].fits ? XGUIConstant::C_fieldDisabledColour : juce::Colour (juce::Colours::pink);
        EXPECT_EQ (screen->matched[n], slots[n].fits);
        EXPECT_EQ (screen->unitEditors[n].getText(), slots[n].unitText);
        EXPECT_EQ (screen->designEditors[n].getText(), slots[n].designText);

        for (auto* editor : { &screen->unitEditors[n], &screen->designEditors[n] })
        {
            EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), background);
            EXPECT_EQ (editor->getParentComponent(), screen);
            EXPECT_FALSE (editor->isEnabled());
        }
    }

    // Index 9 would be a mismatch if it were compared, since the record holds micIn there and the
    // design nothing.
    for (int n = 8; n < 24; ++n)
    {
        EXPECT_TRUE (screen->matched[n]);
        EXPECT_EQ (screen->unitEditors[n].getParentComponent(), nullptr);
    }

    // The design has no Dante option card where the unit has one.
    EXPECT_FALSE (screen->matched[24]);
    EXPECT_EQ (screen->unitEditors[24].getText(), "Dante 64");
    EXPECT_EQ (screen->designEditors[24].getText(), empty);
    EXPECT_EQ (screen->unitEditors[24].getParentComponent(), screen);

    // Layout: the two columns share the width left of the captions.
    dialog->setSize (600, 460);
    // 335 / 2 rounds down to 167, so the unit column spans 195 to 362 and the design column starts
    // 10 further right, at 372. Slot 2 lies at 10 + 50 + 2 * 25 = 110.
    const int c = (600 - 265) / 2;
    EXPECT_EQ (screen->unitEditors[2].getBounds(), juce::Rectangle<int> (195, 10 + 50 + 50, c, 20));
    EXPECT_EQ (screen->designEditors[2].getBounds(), juce::Rectangle<int> (c + 205, 10 + 50 + 50, c, 20));
    EXPECT_EQ (screen->unitEditors[24].getBounds(), juce::Rectangle<int> (195, screen->danteTop + 50, c, 20));
    // The 405 high screen does not fit the 360 left above the label and button, so it has to
    // scroll.
    EXPECT_EQ (XDeviceCardConfigWarningDialog::C_warningScroll->getBounds(), juce::Rectangle<int> (0, 0, 600, 360));
    EXPECT_EQ (dialog->warningLabel.getBounds(), juce::Rectangle<int> (20, 360, 560, 60));
    EXPECT_EQ (dialog->okButton.getBounds(), juce::Rectangle<int> (265, 420, 70, 30));

    // A mismatched caption is drawn red, a fitting one in the text colour.
    const auto shot = screen->createComponentSnapshot (screen->getLocalBounds());
    // Looks only at x 75 to 194, left of the editors, so their contents cannot affect the result.
    // For slot 2 it covers y 110 to 129.
    const auto captionHas = [&] (int slot, juce::Colour colour)
    {
        for (int x = 75; x < 195; ++x)
            for (int y = 0; y < 20; ++y)
                if (nearly (shot.getPixelAt (x, 10 + 50 + 25 * slot + y), colour))
                    return true;
        return false;
    };
    EXPECT_TRUE (captionHas (2, juce::Colours::red));
    EXPECT_FALSE (captionHas (0, juce::Colours::red));
}

TEST_F (XDeviceCardConfigWarningDialogTest, AUnitWithoutAKnownDefinitionShowsTheMessageOnly)
{
    record().cardObjectID[1] = micIn;
    design (0, aesIO);

    // The first pass uses a unit whose proxy has no definition. The second shows a full comparison
    // and then passes a null unit, which proves that sections and editors already on the screen
    // are taken off again.
    for (bool withDefinition : { false, true })
    {
        SCOPED_TRACE (withDefinition);
        XDeviceProxy plain (new XDeviceID());
        XVarnelPhysicalDevice bare (&plain);
        screen->XactivateScreen (device.get(), withDefinition ? unit.get() : &bare);

        if (withDefinition)
        {
            // The unit's micIn against the design's aesIO confirms that the sections really were
            // shown before the unit is removed.
            EXPECT_FALSE (screen->matched[0]);
            EXPECT_EQ (screen->getHeight(), 8 * 25 + 95 + 110);
            screen->XactivateScreen (device.get(), nullptr); // the unit gone from the manager
        }

        EXPECT_FALSE (screen->cardSectionShown);
        EXPECT_FALSE (screen->danteSectionShown);
        EXPECT_EQ (screen->getHeight(), 45);

        // The bound is inclusive so that the Dante row at index 24 is checked too.
        for (int n = 0; n <= 24; ++n)
            EXPECT_EQ (screen->unitEditors[n].getParentComponent(), nullptr);

        const auto shot = screen->createComponentSnapshot (screen->getLocalBounds());
        bool red = false;

        for (int x = 55; x < 455 && ! red; ++x)
            for (int y = 22; y < 37 && ! red; ++y)
                red = nearly (shot.getPixelAt (x, y), juce::Colours::red);

        EXPECT_TRUE (red) << "the no-options message is drawn in red";
    }
}
