/*
 * Exercises the preset manager's 200 rows on a project with two DSP devices, checking after each
 * action the row's widgets, the project's preset list and the values held by the devices. SetUp
 * gives both devices preset 0 and only the first one preset 4, a difference the copy tests use to
 * notice a wrong target. Row indexes and preset IDs start at 0, while captions and messages count
 * from 1. Message boxes are answered from replies queued before the click, and the copy test
 * replaces them with a helper that works the new-preset dialog itself. The last test follows a
 * deleted preset into the schedules, the number list and the compiled file.
 */
#include "dialogs/XZidadidNewPresetDialog.h"
#include "dialogs/XZidadidPresetDetailDialog.h"
#include "dialogs/XZidadidPresetManagerDialog.h"
#include "dialogs/support/DSPProjectFixture.h"
#include "model/project/ProjectCompileRun.h"
#include "model/project/XProjectSchedules.h"
#include "services/XInstanceHome.h"
#include "services/XTextTables.h"
#include "support/TestGui.h"

// The preset manager on a project whose DSP devices hold the preset values: renaming, muting,
// deleting and copying reach the list and the devices, and refusals change nothing.

class XZidadidPresetManagerDialogTest : public DSPProjectFixture
{
protected:
    // Adding devices and presets may mark the project or raise boxes, so the modified flag and the
    // recorded requests are cleared last. The tests can then take a set flag or a recorded box as
    // the result of their own action.
    void SetUp() override
    {
        DSPProjectFixture::SetUp();
        first = placeDSPDevice ("Main DSP");
        second = placeDSPDevice ("Zone DSP");
        addPreset (0, "Morning", { first, second });
        addPreset (4, "Evening", { first });
        dialog = XZidadidPresetManagerDialog::XgetInstance();
        dialog->XsetupDialog (project.get(), &presets());
        project->modified = false;
        boxes.requests.clear();
    }

    XZidadidPresetManagerScreen& screen() { return *XZidadidPresetManagerDialog::C_managerScreen; }

    juce::StringArray messages() const
    {
        juce::StringArray texts;

        for (auto& r : boxes.requests)
            texts.add (r.message);

        return texts;
    }

    XPelorandDSPDevice* first = nullptr;
    XPelorandDSPDevice* second = nullptr;
    XZidadidPresetManagerDialog* dialog = nullptr;
};

TEST_F (XZidadidPresetManagerDialogTest, TheRowsNumbersAreCaptionedInTheUsersLanguage)
{
    struct Case { int language; const char* caption; };
    const Case cases[] = {
        { 0, "Preset 5 :" }, { 1, "\xe9\xa2\x84\xe8\xae\xbe 5\xef\xbc\x9a" }, { 2, "\xe9\xa0\x90\xe8\xa8\xad\xe7\xb5\x84 5\xef\xbc\x9a" },
        { 3, "Preset 5:" }, { 5, "Preset n\xc2\xb0 5 :" }, { 6, "Preset 5:" },
    };

    // A new screen is built for each language because the captions must come from the language
    // current at that moment; the shared screen was set up earlier. The language is global, so it
    // is set back to 0 after the loop.
    for (const auto& c : cases)
    {
        XTextTables::XsetCurrentLanguage (c.language);
        XZidadidPresetManagerScreen rows;
        EXPECT_EQ (rows.numberLabels[4]->getText(), juce::String (juce::CharPointer_UTF8 (c.caption))) << c.language;
    }

    XTextTables::XsetCurrentLanguage (0);
}

TEST_F (XZidadidPresetManagerDialogTest, RowsShowUsedAndFreeNumbers)
{
    auto& s = screen();
    EXPECT_EQ (s.numberLabels[4]->getText(), "Preset 5 :");
    EXPECT_EQ (s.nameFields[4]->getText(), "Evening");
    EXPECT_TRUE (s.nameFields[4]->isEnabled());
    EXPECT_TRUE (s.copyButtons[4]->isVisible());
    EXPECT_TRUE (s.copyButtons[4]->isEnabled());
    EXPECT_FALSE (s.nameFields[1]->isEnabled());
    EXPECT_FALSE (s.deleteButtons[1]->isVisible());
    EXPECT_EQ (s.getHeight(), 5050);

    // All 200 numbers used: no "Copy to" anywhere.
    for (juce::uint16 id = 0; id < 200; ++id)
        if (presets().XgetProjectPreset (id) == nullptr)
        {
            ASSERT_TRUE (presets().XaddProjectPresetData (id, "P" + juce::String (id), false));
        }

    // The presets were added directly to the list and not through the screen, so the dialog is set
    // up again to refresh the rows before the copy buttons are read.
    dialog->XsetupDialog (project.get(), &presets());

    for (int i = 0; i < 200; ++i)
        ASSERT_FALSE (s.copyButtons[i]->isEnabled()) << i;
}

TEST_F (XZidadidPresetManagerDialogTest, NamesAreRefusedOrStoredAndAFreeNumberBecomesAPreset)
{
    auto& s = screen();
    // The limit counts UTF-8 bytes, not characters. The German name has 42 characters, but each of
    // its two umlauts takes two bytes, giving 44; eleven Chinese characters of three bytes give
    // 33; "Show " with seven emoji of four bytes gives 5 + 28 = 33. The German literal is split
    // after \xbc because a hex escape takes in all hex digits that follow, and the "d" would
    // become part of it.
    const struct { int row; const char* name; const char* message; } refused[] = {
        { 4, "", "Preset name cannot be empty. Please retry." },
        { 4, "Morning", "Detected duplicate preset names. Please retry." },
        // Past the 32 bytes the units keep of a name: German, Chinese, emoji.
        { 4, "Konferenzraum S\xc3\xbc" "d-Ost B\xc3\xbchne Mikrofon links", "The name is too long: at most 32 bytes of UTF-8 can be stored, and this name has 44." },
        { 4, "\xe4\xbc\x9a\xe8\xae\xae\xe5\xae\xa4\xe4\xb8\x9c\xe5\x8d\x97\xe8\x88\x9e\xe5\x8f\xb0\xe5\xb7\xa6\xe4\xbe\xa7\xe8\xaf\x9d\xe7\xad\x92",
          "The name is too long: at most 32 bytes of UTF-8 can be stored, and this name has 33." },
        { 9, "Show \xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4",
          "The name is too long: at most 32 bytes of UTF-8 can be stored, and this name has 33." },
    };

    for (auto& c : refused)
    {
        boxes.requests.clear();
        s.xsetPresetName (c.row, juce::CharPointer_UTF8 (c.name));
        EXPECT_EQ (messages(), juce::StringArray { c.message });
        EXPECT_EQ (presets().XgetProjectPreset (4)->name, "Evening");
        EXPECT_FALSE (project->modified);
    }

    // Its own name again: accepted, and leaving a field always marks the project.
    s.xsetPresetName (4, "Evening");
    EXPECT_TRUE (project->modified);
    project->modified = false;

    // Setting the text alone does not rename the preset; the Return handler commits it. The slot
    // name and the option names must follow the preset's own name, or other users of the list
    // would go on showing "Evening".
    s.nameFields[4]->setText ("Night");
    s.textEditorReturnKeyPressed (*s.nameFields[4]);
    EXPECT_EQ (presets().XgetProjectPreset (4)->name, "Night");
    EXPECT_EQ (presets().XgetSlotName (4), "Night");
    EXPECT_TRUE (presets().optionNames.contains ("Night"));

    EXPECT_EQ (presets().XgetProjectPreset (9), nullptr) << "a refused name creates nothing";

    // 32 bytes are taken whole.
    const auto whole = juce::String (juce::CharPointer_UTF8 ("Konferenzraum S\xc3\xbc" "d-Ost B\xc3\xbchne Mi"));
    // The two-byte umlauts make these 30 characters exactly 32 bytes, the longest name accepted.
    boxes.requests.clear();
    s.xsetPresetName (4, whole);
    EXPECT_EQ (presets().XgetProjectPreset (4)->name, whole);
    EXPECT_TRUE (boxes.requests.empty());

    // A free number takes the name as a new preset, its toggle on.
    s.xsetPresetName (9, "Late");
    ASSERT_NE (presets().XgetProjectPreset (9), nullptr);
    EXPECT_TRUE (s.muteToggles[9]->getToggleState());
    EXPECT_TRUE (s.copyButtons[9]->isEnabled());
}

TEST_F (XZidadidPresetManagerDialogTest, DeletingTakesTheDevicesValuesThenThePreset)
{
    auto& s = screen();
    // Replies are queued before the click because the box is answered while the click is handled.
    // Reply 0 stands for No and 1 for Yes, so the first round must leave the preset and both
    // devices' values as they were.
    boxes.answer (0);
    clickNow (*s.deleteButtons[0]);
    EXPECT_EQ (messages(), juce::StringArray { "Do you want to delete preset: (1) - Morning" });
    EXPECT_NE (presets().XgetProjectPreset (0), nullptr) << "No keeps it";
    EXPECT_TRUE (first->XhasPresetDefined (0));

    boxes.answer (1);
    clickNow (*s.deleteButtons[0]);
    EXPECT_EQ (presets().XgetProjectPreset (0), nullptr);
    EXPECT_FALSE (first->XhasPresetDefined (0));
    EXPECT_FALSE (second->XhasPresetDefined (0));
    EXPECT_TRUE (first->XhasPresetDefined (4)) << "other presets stay";
    // A row emptied by deletion keeps its delete button visible but disabled. That differs from a
    // number that was free when the dialog was set up, whose button is hidden, as row 1 shows in
    // RowsShowUsedAndFreeNumbers.
    EXPECT_TRUE (s.deleteButtons[0]->isVisible());
    EXPECT_FALSE (s.deleteButtons[0]->isEnabled());
    EXPECT_FALSE (s.nameFields[0]->isEnabled());
    EXPECT_TRUE (project->modified);
}

namespace PresetManagerTestSupport
{
    /** Answers the copy dialog as a user would: picks the number, types the name and presses
        Ok, and the dialog ends with what Ok gave; other boxes as TestMessageBoxes. */
    struct CopyDialogUser : TestMessageBoxes
    {
        // Takes over only for a dialog request whose content is the new-preset dialog and only
        // while number is set. With number 0 the base class answers, which is how the test below
        // gets the cancelled and the wrong answer. A request handled here is recorded by hand,
        // since the base class does not see it.
        int XrespondToBox (const XMessageBoxRequest& request, juce::String& reply) override
        {
            auto* dialog = dynamic_cast<XZidadidNewPresetDialog*> (request.content);

            if (request.kind != XMessageBoxRequest::Kind::dialog || dialog == nullptr || number == 0)
                return TestMessageBoxes::XrespondToBox (request, reply);

            requests.push_back (request);
            dialog->numberBox.setSelectedId (number, juce::dontSendNotification);
            dialog->nameField.setText (name);
            dialog->resultListeners.add (&ended);
            dialog->buttonClicked (&dialog->okButton);
            // The dialog is shared and may outlive this helper, which is a local of the test.
            // Clearing the listeners keeps it from holding a pointer to ended after the helper is
            // gone.
            dialog->resultListeners.clear();
            return ended.result;
        }

        struct Ended : XModalDialogResultListener
        {
            void XmodalDialogResultCallback (int, int r) override { result = r; }
            int result = -1;
        } ended;

        int number = 0;
        juce::String name;
    };
}

TEST_F (XZidadidPresetManagerDialogTest, OnlyThePresetTheCopyDialogCreatedTakesTheValues)
{
    auto& s = screen();
    PresetManagerTestSupport::CopyDialogUser user;

    // Cancelled (the cancel result, which a closed window gives too): nothing is copied, and
    // preset 0 is never taken for the target.
    clickNow (*s.copyButtons[0]);
    ASSERT_GE (user.requests.size(), 1u);
    EXPECT_EQ (user.requests[0].kind, XMessageBoxRequest::Kind::dialog);
    EXPECT_EQ (user.requests[0].title, "Copy Preset");
    EXPECT_EQ (user.requests[0].resultType, 2);
    EXPECT_EQ (user.requests.back().message, "Error Copying Preset Data. Please Retry.");
    EXPECT_EQ (s.pendingCopySource, -1);
    // Preset 0 is held by both devices and preset 4 only by the first. Were the values of preset 0
    // copied onto preset 4, the second device would gain it, so this check catches a copy to the
    // wrong target.
    EXPECT_FALSE (second->XhasPresetDefined (4));

    // An answer naming a preset that existed before the dialog opened is refused.
    user.answer (4);
    clickNow (*s.copyButtons[0]);
    EXPECT_EQ (user.requests.back().message, "Error Copying Preset Data. Please Retry.");
    EXPECT_FALSE (second->XhasPresetDefined (4));

    // The preset the dialog created (number 80) takes the values of every device.
    user.number = 80;
    // Number 80 is what the dialog shows; the preset it creates has ID 79. The number also lies
    // past the 70 that the devices take, so a second box follows the dialog.
    user.name = "Copy";
    user.requests.clear();
    clickNow (*s.copyButtons[0]);
    ASSERT_NE (presets().XgetProjectPreset (79), nullptr);
    EXPECT_TRUE (first->XhasPresetDefined (79));
    EXPECT_TRUE (second->XhasPresetDefined (79));
    EXPECT_TRUE (s.nameFields[79]->isEnabled());
    EXPECT_EQ (s.nameFields[79]->getText(), "Copy");
    EXPECT_TRUE (project->modified);
    ASSERT_EQ (user.requests.size(), 2u) << "the dialog, then the devices that cannot take preset 80";
    EXPECT_EQ (user.requests[1].message, "Preset 80 stays in the project, but these devices take presets 1 to 70 only and will not hold it: "
                                         "\"Main DSP\", \"Zone DSP\"");
}

TEST_F (XZidadidPresetManagerDialogTest, APresetPast70IsToldOnceWithTheDevicesThatCannotTakeIt)
{
    auto& s = screen();

    // Named in a free row: preset 71 is created and the devices named; preset 10 says nothing.
    s.xsetPresetName (70, "Late");
    ASSERT_NE (presets().XgetProjectPreset (70), nullptr);
    EXPECT_EQ (messages(), juce::StringArray ("Preset 71 stays in the project, but these devices take presets 1 to 70 only and will not hold it: "
                                              "\"Main DSP\", \"Zone DSP\""));
    // Row 70 now holds a preset, so naming it again is a rename and brings no second notice. Row 9
    // creates preset 10, which the devices can hold.
    boxes.requests.clear();
    s.xsetPresetName (70, "Later");
    s.xsetPresetName (9, "Early");
    EXPECT_TRUE (boxes.requests.empty()) << "a rename, or a preset within 70, tells nothing";

    // In every language of the table.
    const auto english = XPelorandDSPDevice::XpresetBeyondDevicesText (*project, 150);

    for (int language : { 1, 2, 3, 5, 6 })
    {
        XTextTables::XsetCurrentLanguage (language);
        const auto text = XPelorandDSPDevice::XpresetBeyondDevicesText (*project, 150);
        // The argument 150 is an ID, so the text must show 151. A "%" left in it would mean that a
        // placeholder of the translation was not filled in, and a text equal to the English one
        // would mean that the language has no entry of its own.
        EXPECT_TRUE (text.contains ("151") && text.contains ("70") && text.contains ("\"Main DSP\", \"Zone DSP\"") && ! text.contains ("%")) << text;
        EXPECT_NE (text, english) << language;
    }

    XTextTables::XsetCurrentLanguage (0);

    // Without such devices the copy keeps its general note.
    for (auto* device : { first, second })
        project->XremoveChild (device);

    // The devices no longer belong to the project, so the fixture's pointers are cleared and
    // cannot be used by mistake. With no device to name, the copy past 70 must fall back to its
    // general text.
    first = second = nullptr;
    PresetManagerTestSupport::CopyDialogUser user;
    user.number = 90;
    user.name = "Copy";
    clickNow (*s.copyButtons[0]);
    ASSERT_EQ (user.requests.size(), 2u);
    EXPECT_TRUE (user.requests[1].message.startsWith ("Trying to copy preset to a preset number larger than 70.")) << user.requests[1].message;
}

TEST_F (XZidadidPresetManagerDialogTest, DetailsListTheStoredValuesOfThePreset)
{
    auto& s = screen();
    clickNow (*s.detailButtons[0]);
    auto& detail = *XZidadidPresetDetailDialog::C_presetDetailScreen;
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].title, "Preset Details");
    EXPECT_EQ (boxes.requests[0].resultType, 3);
    ASSERT_GT (detail.values.size(), 0);
    EXPECT_EQ (detail.values.size() % 2, 0) << "both devices list the same module";

    juce::String text;
    ASSERT_TRUE (detail.XgetCellText (0, XZidadidPresetDetailScreen::device, text));
    EXPECT_EQ (text, "Main DSP");
    ASSERT_TRUE (detail.XgetCellText (1, XZidadidPresetDetailScreen::device, text));
    EXPECT_EQ (text, "") << "the device is named on its first row only";
    // Both devices list equally many values, one device after the other, so the middle index is
    // the first row of the second device, where its name appears again.
    ASSERT_TRUE (detail.XgetCellText (detail.values.size() / 2, XZidadidPresetDetailScreen::device, text));
    EXPECT_EQ (text, "Zone DSP");

    // Cells outside the list are logged, not drawn.
    clearLog();
    // The row index equal to the size is the first one past the end. The first call fails on its
    // row and the second on its column, so each message is expected once.
    EXPECT_FALSE (detail.XgetCellText (detail.values.size(), 1, text));
    EXPECT_FALSE (detail.XgetCellText (0, 7, text));
    EXPECT_EQ (countLog ("XZidadidPresetDetailScreen::paintCell: Invalid row number"), 1);
    EXPECT_EQ (countLog ("XZidadidPresetDetailScreen::paintCell: Invalid Column ID"), 1);
    drainMessageQueue();
}

TEST_F (XZidadidPresetManagerDialogTest, ADeletedPresetNamesWhatRecallsItWhichThenRecallsNothingAndItsNumberIsNotTakenOver)
{
    // "Nightly" recalls preset 5 ("Evening"); a second schedule recalls "Morning".
    auto* scheduler = project->XgetScheduler();

    // The stored preset IDs start at 0: 4 is the preset shown as 5 and 0 the one shown as 1. The
    // scheduler takes over each schedule through release().
    for (auto [scheduleName, preset] : { std::pair { "Nightly", 4 }, std::pair { "Early", 0 } })
    {
        auto schedule = XObjectFactory::XcreateOwned<XProjectScheduleComponent> (78103, scheduler);
        schedule->XsetName (scheduleName);
        schedule->presetID = (juce::uint16) preset;
        ASSERT_TRUE (scheduler->XaddChild (schedule.release()));
    }

    // The question names the schedule before the preset goes.
    auto& s = screen();
    boxes.answer (1);
    clickNow (*s.deleteButtons[4]);
    ASSERT_EQ (messages().size(), 1);
    EXPECT_TRUE (messages()[0].startsWith ("Do you want to delete preset: (5) - Evening")) << messages()[0];
    EXPECT_TRUE (messages()[0].contains ("Nightly")) << messages()[0];
    EXPECT_FALSE (messages()[0].contains ("Early")) << messages()[0];
    ASSERT_EQ (presets().XgetProjectPreset (4), nullptr);

    // The next preset created does not take number 5.
    auto* creating = XZidadidNewPresetDialog::XgetInstance();
    // The dialog is set up after the deletion, so its number box reflects the list without preset
    // 5. Finding "6" among the items shows that free numbers are offered at all, and that only the
    // one still recalled is held back.
    creating->XsetupDialog (&presets(), 200, "Create a New Preset for the Project");
    juce::StringArray offered;

    for (int i = 0; i < creating->numberBox.getNumItems(); ++i)
        offered.add (creating->numberBox.getItemText (i));

    EXPECT_FALSE (offered.contains ("5")) << "the next preset is recalled by Nightly";
    EXPECT_TRUE (offered.contains ("6"));

    // The compile leaves Nightly out of the schedules and says so.
    juce::String message;
    auto status = QUELTO_RESULT_OK;
    // The compile succeeds with a warning: it returns true, while status moves from the OK set
    // above to WARNING. A schedule without its preset must not stop the project from compiling.
    ASSERT_TRUE (ProjectCompileRun::compileProject (*project, message, status)) << message;
    EXPECT_EQ (status, QUELTO_RESULT_WARNING);
    EXPECT_TRUE (message.contains ("Nightly")) << message;
    const auto schedules = XInstanceHome::XgetCompileFile ("systemScheduler.conf").loadFileAsString();
    // The file holds preset IDs, not shown numbers, so "4" would be Nightly's deleted preset and
    // "0" is the one Early still recalls.
    EXPECT_FALSE (schedules.contains ("PRESET=\"4\"")) << schedules;
    EXPECT_TRUE (schedules.contains ("PRESET=\"0\"")) << schedules;
}
