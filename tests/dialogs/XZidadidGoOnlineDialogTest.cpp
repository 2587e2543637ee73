/*
 * Hands made-up device rows to the go-online dialog and checks both what it shows and what it
 * writes back. The dialog gets pointers to the caller's arrays, so set-up and each toggle change
 * the load and selected flags at once, without waiting for Ok. A row's type and flags together
 * decide its toggle, remark and colour. Only the stored skip-Dante setting waits for Ok. Answers
 * to message boxes are queued before the click that raises the question.
 */
#include "dialogs/XZidadidGoOnlineDialog.h"
#include "services/ServicesTestSupport.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

// The go-online rows: per kind and state the load toggle and the remark, the backup line, and
// what Ok and Cancel leave in the caller's arrays and the settings.

namespace GoOnlineRows
{
    // The brace lists in the tests follow this order. For example, { T (2), true, true, false,
    // true, false } is a mapped, online and selected row with neither load nor master set.
    struct Row
    {
        QueltoDSPNetlistModifiedType type;
        bool mapped, online, load, selected, master;
    };

    /** The caller's arrays, as the project editor panel holds them. */
    struct Caller
    {
        explicit Caller (std::initializer_list<Row> list, bool backupPossible = true)
        {
            int n = 0;

            // Each row adds one entry to every array, which keeps them equally long: the dialog is
            // given a single count, names.size(), for all of them. Numbering starts at 1, so the
            // row at index 0 is "Device 1" on "Unit 1".
            for (auto& r : list)
            {
                names.add ("Device " + juce::String (++n));
                mapped.add (r.mapped);
                units.add ("Unit " + juce::String (n));
                online.add (r.online);
                load.add (r.load);
                selected.add (r.selected);
                master.add (r.master);
                types.add (r.type);
            }

            // These are addresses of this object's own members, so a Caller has to stay alive
            // while the dialog works on its rows. A copy would carry pointers to the original's
            // arrays.
            data = { &names, &mapped, &units, &online, &load, &selected, &skipDante, &master, &types,
                     "Project backup file okay to be saved.", backupPossible };
        }

        juce::Array<juce::String> names, units;
        juce::Array<bool> mapped, online, load, selected, master;
        juce::Array<QueltoDSPNetlistModifiedType> types;
        bool skipDante = false;
        XGoOnlineRowData data;
    };
}

class XZidadidGoOnlineDialogTest : public ServicesFixture
{
protected:
    XZidadidGoOnlineScreen& screen() { return *XZidadidGoOnlineDialog::C_onlineScreen; }

    void setup (GoOnlineRows::Caller& caller)
    {
        dialog = XZidadidGoOnlineDialog::XgetInstance();
        dialog->XsetupDialog (caller.names.size(), caller.data);
    }

    // Exists before any set-up runs, because XsetupDialog itself can raise a warning box.
    TestMessageBoxes boxes;
    XZidadidGoOnlineDialog* dialog = nullptr;
};

TEST_F (XZidadidGoOnlineDialogTest, EachKindGetsItsToggleAndRemark)
{
    using T = QueltoDSPNetlistModifiedType;
    struct Case
    {
        GoOnlineRows::Row row;
        bool on, usable;
        const char* remark;
        bool remarkShown;
        juce::Colour colour;
    };

    const auto green = juce::Colour (juce::Colours::green), grey = juce::Colour (juce::Colours::grey), red = juce::Colour (juce::Colours::red);
    // With load off and selected on, type 1 starts unticked but type 2 ticked: type 1 follows the
    // load flag, type 2 the selected flag. Type 3 needs only a mapped unit and is usable while
    // offline, whereas type 0 loses its toggle when offline. Type 4 is unusable whatever its flags
    // say. Unticked rows of types 0 and 3 hide their remark, while type 2 shows an empty one. The
    // backup suffix appears on ticked master rows of types 0 and 1, but not on type 3.
    const Case cases[] = {
        { { T (0), true, true, true, true, false }, true, true, "Load design to device", true, green },
        { { T (0), true, true, false, false, false }, false, true, "Load design to device", false, green },
        { { T (0), true, false, true, true, false }, false, false, "Load design to device", false, green },
        { { T (0), true, true, true, true, true }, true, true, "Load design to device (Save Project Backup)", true, green },
        { { T (1), true, true, false, true, false }, false, true, "Skip loading! Use device current parameters", true, green },
        { { T (1), true, true, true, true, true }, true, true, "Load design and parameters to device (Save Project Backup)", true, green },
        { { T (2), true, true, false, true, false }, true, true, "Load design and parameters to device", true, green },
        { { T (2), true, true, false, false, false }, false, true, "", true, green },
        { { T (2), false, true, true, true, false }, false, false, "", true, green },
        { { T (3), true, false, false, true, true }, true, true, "Connect to device", true, grey },
        { { T (3), false, false, false, true, false }, false, false, "Connect to device", false, grey },
        { { T (4), true, true, true, true, true }, false, false, "Device sampling rate does not match with design", true, red },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.remark);
        GoOnlineRows::Caller caller { c.row };
        setup (caller);
        auto& s = screen();
        // Has to be 1 on every pass, so each set-up replaces the rows of the one before. The
        // checks below read index 0 and need that row.
        ASSERT_EQ (s.loadToggles.size(), 1);
        EXPECT_EQ (s.loadToggles[0]->getToggleState(), c.on);
        EXPECT_EQ (s.loadToggles[0]->isEnabled(), c.usable);
        EXPECT_EQ (s.loadToggles[0]->isVisible(), c.usable);
        EXPECT_EQ (s.remarkLabels[0]->getText(), c.remark);
        EXPECT_EQ (s.remarkLabels[0]->isVisible(), c.remarkShown);
        EXPECT_EQ (s.remarkLabels[0]->findColour (juce::Label::textColourId), c.colour);
        EXPECT_EQ (s.physicalNameLabels[0]->getText(), c.row.mapped ? "Unit 1" : "Device Not Mapped.");
    }
}

// A unit whose previous load still runs takes this one after it, and its row says so; a row
// not loaded keeps its remark.
TEST_F (XZidadidGoOnlineDialogTest, ARowWhoseUnitStillLoadsSaysItsLoadWaits)
{
    using T = QueltoDSPNetlistModifiedType;
    // Each row lacks a different condition: the first is to be loaded and its unit is busy, the
    // second is busy but not to be loaded, the third is to be loaded but its unit is free. Only
    // the first waits.
    GoOnlineRows::Caller caller { { T (2), true, true, true, true, false }, { T (1), true, true, false, true, false }, { T (2), true, true, true, true, false } };
    juce::Array<bool> running { true, true, false };
    // Caller supplies no such array, so the test adds it, and does so before setup(), where the
    // remarks are written.
    caller.data.loadRunningFlags = &running;
    setup (caller);

    auto& s = screen();
    ASSERT_EQ (s.remarkLabels.size(), 3);
    EXPECT_EQ (s.remarkLabels[0]->getText(), "waiting for the load in progress");
    EXPECT_TRUE (s.remarkLabels[0]->isVisible());
    EXPECT_EQ (s.remarkLabels[1]->getText(), "Skip loading! Use device current parameters");
    EXPECT_EQ (s.remarkLabels[2]->getText(), "Load design and parameters to device");
}

TEST_F (XZidadidGoOnlineDialogTest, SamplingRateRowsAreListedOncePerUnitAndNeverPushed)
{
    using T = QueltoDSPNetlistModifiedType;
    // The type 2 row stands between the two refused ones to show that set-up changes only the rows
    // concerned.
    GoOnlineRows::Caller caller { { T (4), true, true, true, true, false }, { T (2), true, true, true, true, false }, { T (4), true, true, true, true, false } };
    setup (caller);

    ASSERT_EQ (boxes.requests.size(), 1u) << "one warning before the dialog opens";
    EXPECT_EQ (boxes.requests[0].title, "Warning Detected.");
    EXPECT_EQ (boxes.requests[0].message,
               "\n\"Unit 1\" : Device sampling rate does not match with design"
               "\n\"Unit 3\" : Device sampling rate does not match with design"
               "\n\nPlease fix the device(s) issues or skip loading those device(s) with issues");
    // Set-up alone clears these, without a click. Both flags have to go, because a row that is
    // selected but not loaded can still be pushed without its design, as type 1 is.
    EXPECT_EQ (caller.selected, (juce::Array<bool> { false, true, false }));
    EXPECT_EQ (caller.load, (juce::Array<bool> { false, true, false }));
}

TEST_F (XZidadidGoOnlineDialogTest, TheBackupLineFollowsTheMasterRows)
{
    using T = QueltoDSPNetlistModifiedType;
    const auto grey = juce::Colour (juce::Colours::grey), red = juce::Colour (juce::Colours::red);

    {
        // The empty list makes a caller with no rows, which gives the dialog's base height of 225.
        // The two rows further down add 25 each: 225 + 2 * 25 = 275.
        GoOnlineRows::Caller none {};
        setup (none);
        EXPECT_EQ (screen().getHeight(), 225);
        EXPECT_EQ (screen().statusLabel.getText(),
                   "Warning : Project backup file will not be saved to Quelto DSP. Device is not enabled as Project Scheduler Master.");
        EXPECT_EQ (screen().statusLabel.findColour (juce::Label::textColourId), red);
    }
    {
        // A master row exists but is not selected, which gives a different warning from having no
        // master at all.
        GoOnlineRows::Caller unselected { { T (2), true, true, false, false, true } };
        setup (unselected);
        EXPECT_EQ (screen().statusLabel.getText(),
                   "Warning : Project backup file will not be saved to Quelto DSP. The Project Scheduler Master DSP device is un-selected below.");
    }
    {
        // Two ticked masters: the last one processed names the unit.
        GoOnlineRows::Caller two { { T (2), true, true, true, true, true }, { T (0), true, true, true, true, true } };
        setup (two);
        EXPECT_EQ (screen().statusLabel.getText(), "Saving project backup file to device : Unit 2");
        EXPECT_EQ (screen().statusLabel.findColour (juce::Label::textColourId), grey);
        EXPECT_EQ (screen().getHeight(), 275);
    }
    {
        // The parentheses let false be passed as backupPossible after the row list. The row is no
        // master either, yet the caller's own text is shown instead of the missing-master warning,
        // so an impossible backup comes first.
        GoOnlineRows::Caller tooLarge ({ { T (2), true, true, true, true, false } }, false);
        tooLarge.data.backupStatusText = "Warning : Project file not found : /x.pjx";
        setup (tooLarge);
        EXPECT_EQ (screen().statusLabel.getText(), "Warning : Project file not found : /x.pjx");
        EXPECT_EQ (screen().statusLabel.findColour (juce::Label::textColourId), red);
    }
}

TEST_F (XZidadidGoOnlineDialogTest, UntickingAsksWhereTheDesignDiffersAndSetsBothFlags)
{
    using T = QueltoDSPNetlistModifiedType;
    GoOnlineRows::Caller caller { { T (1), true, true, false, true, false }, { T (2), true, true, true, true, false } };
    setup (caller);
    auto& s = screen();

    // Type 1 starts unticked, still selected: Ok would push it without the design.
    EXPECT_FALSE (s.loadToggles[0]->getToggleState());
    EXPECT_TRUE (caller.selected[0]);

    // Ticking sets the load flag as well, so the remark changes from skipping the load to loading
    // design and parameters.
    s.loadToggles[0]->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (caller.selected[0]);
    EXPECT_TRUE (caller.load[0]);
    EXPECT_EQ (s.remarkLabels[0]->getText(), "Load design and parameters to device");

    s.loadToggles[0]->setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (boxes.requests.empty()) << "its design was the unit's: no question";
    // Not the state the row opened in: there it was unticked but still selected, while unticking
    // by hand deselects it too and leaves the unit out.
    EXPECT_FALSE (caller.selected[0]);
    EXPECT_FALSE (caller.load[0]);

    // Type 2 asks; "No" keeps the tick.
    boxes.answer (0);
    // The synchronous notification asks the question inside this call, so the answer must be
    // queued beforehand. The toggle is already off when the question appears, and "No" therefore
    // has to switch it back on.
    s.loadToggles[1]->setToggleState (false, juce::sendNotificationSync);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].title, "Please Select");
    EXPECT_TRUE (boxes.requests[0].message.startsWith ("--- WARNING --- Device configuration"));
    EXPECT_TRUE (caller.selected[1]);
    EXPECT_TRUE (s.loadToggles[1]->getToggleState());

    boxes.answer (1);
    s.loadToggles[1]->setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (caller.selected[1]);
    EXPECT_FALSE (caller.load[1]);
    EXPECT_EQ (s.remarkLabels[1]->getText(), "");
}

TEST_F (XZidadidGoOnlineDialogTest, SkipDanteIsStoredOnlyByOkAndOnlyWhenChanged)
{
    using T = QueltoDSPNetlistModifiedType;
    // The file does not exist at the start, so its mere presence later tells whether the dialog
    // saved the settings.
    const auto file = XSystemSetting::XgetSettingsFile();
    settings().skipDante = false;

    // Ticked, then cancelled: the setting and the file stay; the caller's flag holds the tick.
    GoOnlineRows::Caller first { { T (2), true, true, true, true, false } };
    setup (first);
    EXPECT_FALSE (first.skipDante);
    screen().skipDanteToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (first.skipDante);
    clickNow (dialog->cancelButton);
    EXPECT_FALSE (settings().skipDante);
    EXPECT_FALSE (file.existsAsFile());
    EXPECT_EQ (screen().rowCount, 1) << "Cancel keeps the rows until the next set-up";

    // The next opening shows the stored setting again; Ok unchanged writes nothing.
    GoOnlineRows::Caller second { { T (2), true, true, true, true, false } };
    // Set against the stored false to show which of the two the dialog reads: the toggle comes up
    // unticked, so the setting wins over the caller's flag.
    second.skipDante = true;
    setup (second);
    EXPECT_FALSE (screen().skipDanteToggle.getToggleState());
    clickNow (dialog->okButton);
    EXPECT_FALSE (file.existsAsFile());
    // Unlike Cancel, Ok removes the rows straight away.
    EXPECT_EQ (screen().rowCount, 0);
    EXPECT_TRUE (screen().loadToggles.isEmpty());

    // Ticked and Ok: stored and saved.
    GoOnlineRows::Caller third { { T (2), true, true, true, true, false } };
    setup (third);
    screen().skipDanteToggle.setToggleState (true, juce::sendNotificationSync);
    clickNow (dialog->okButton);
    EXPECT_TRUE (settings().skipDante);
    EXPECT_TRUE (file.loadFileAsString().contains ("SKIP_DANTE=\"TRUE\""));
    settings().skipDante = false;
}
