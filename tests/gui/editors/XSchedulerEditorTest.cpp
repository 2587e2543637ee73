#include "gui/editors/DocumentEditorFixtures.h"
#include "gui/editors/XSchedulerEditor.h"

#include "model/project/ProjectFixtures.h"
#include "model/project/XProjectFile.h"
#include "model/project/XProjectPresets.h"
#include "model/project/XProjectSchedules.h"
#include "services/XInstanceHome.h"
#include "services/XLiteral.h"
#include "support/TestTimeZone.h"

using namespace DocumentEditorFixtures;

class XSchedulerEditorTest : public DocumentEditorTest
{
protected:
    void SetUp() override
    {
        DocumentEditorTest::SetUp();
        schedule = project->XgetScheduler();
        ASSERT_NE (schedule, nullptr);
        auto* presets = project->XgetPresetContainer();
        ASSERT_TRUE (presets->XaddProjectPresetData (4, "Morning", false));
        ASSERT_TRUE (presets->XaddProjectPresetData (5, "Evening", false));
        morning = presets->XgetProjectPreset (4);

        auto made = XBaseContainer::XcreateEditorObject (220015, project.get(), schedule);
        editor = dynamic_cast<XSchedulerEditor*> (made.get());
        ASSERT_NE (editor, nullptr);
        editors.add (made.release());
        table = &editor->table;
    }

    /** Drops a preset from the palette; the new entry or null. */
    XProjectScheduleComponent* dropPreset (XProjectPreset* preset)
    {
        const auto before = schedule->children.size();
        editor->itemDropped (drop (QUELTO_DRAG_PRESET, preset, { 50, 50 }));
        return schedule->children.size() == before + 1 ? dynamic_cast<XProjectScheduleComponent*> (schedule->children.getLast()) : nullptr;
    }

    /** The combo of a cell as the table makes it, with its selected ID and whether it is on. */
    std::pair<int, bool> combo (int row, int column)
    {
        std::unique_ptr<juce::Component> cell (table->refreshComponentForCell (row, column, false, nullptr));
        auto* box = dynamic_cast<XComboBoxTableComponent*> (cell.get());
        EXPECT_NE (box, nullptr);
        return box != nullptr ? std::pair<int, bool> { box->combo.getSelectedId(), box->combo.isEnabled() } : std::pair<int, bool> {};
    }

    int rowOf (XProjectScheduleComponent* entry) const { return table->rows.indexOf (entry); }

    /** Each choice (column, ID) made in the entry's row, in turn. */
    void choose (XProjectScheduleComponent* entry, std::initializer_list<std::pair<int, int>> choices)
    {
        for (const auto& [column, id] : choices)
            EXPECT_TRUE (table->XupdateComboBoxValue (rowOf (entry), column, id)) << column;
    }

    XProjectScheduleContainer* schedule = nullptr;
    XSchedulerEditor* editor = nullptr;
    XSchedulerTable* table = nullptr;
    XProjectPreset* morning = nullptr;
    TestMessageBoxes boxes;
};

TEST_F (XSchedulerEditorTest, ADroppedPresetBecomesAOneTimeEntryWhoseEndDoesNotApply)
{
    EXPECT_TRUE (editor->isInterestedInDragSource (drop (QUELTO_DRAG_PRESET, morning, {})));
    EXPECT_FALSE (editor->isInterestedInDragSource (drop (QUELTO_DRAG_DEVICE, morning, {})));

    auto* entry = dropPreset (morning);
    ASSERT_NE (entry, nullptr);
    EXPECT_TRUE (entry->name.startsWith ("Schedule_")) << entry->name;
    EXPECT_EQ (entry->presetID, 4);
    EXPECT_EQ (entry->recurringType, 0);
    ASSERT_EQ (table->rows.size(), 1);

    // Recurrence "One Time"; every end column shows "N/A" and cannot be changed.
    EXPECT_EQ (combo (0, 10), std::make_pair (1, true));

    for (int column = 11; column <= 15; ++column)
        EXPECT_EQ (combo (0, column), std::make_pair (XBaseTableComponent::C_unselectableID, false)) << column;

    // A second drop gives a name of its own.
    auto* second = dropPreset (morning);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second->name, entry->name);

    // Nothing but a preset is taken, and nothing while read-only.
    EXPECT_EQ (dropPreset (nullptr), nullptr);
    editor->editingState = false;
    EXPECT_EQ (dropPreset (morning), nullptr);
}

TEST_F (XSchedulerEditorTest, DateChoicesRebuildTheTimeAndTheRecurrenceOpensTheEnd)
{
    auto* entry = dropPreset (morning);
    ASSERT_NE (entry, nullptr);
    entry->startTime = juce::Time (2026, 3, 10, 8, 15, 0, 0, true).toMilliseconds();   // 10 Apr 2026 08:15
    table->XupdateScreen();
    const auto local = [] (juce::int64 ms) { return juce::Time (ms).formatted ("%Y-%m-%d %H:%M"); };

    struct Case { const char* name; int column, id; const char* start; int shown; };
    const Case cases[] = {
        { "year", 5, 2030, "2030-04-10 08:15", 2030 },
        { "month", 6, 6, "2030-06-10 08:15", 6 },
        // 31 June is 1 July: the day rolls over as picked, and the row shows the 1st.
        { "day past the month", 7, 31, "2030-07-01 08:15", 1 },
        { "hour 0 is ID 1", 8, 1, "2030-07-01 00:15", 1 },
        { "minute 59 is ID 60", 9, 60, "2030-07-01 00:59", 60 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (table->XupdateComboBoxValue (rowOf (entry), c.column, c.id));
        EXPECT_EQ (local (entry->startTime), c.start);
        EXPECT_EQ (combo (rowOf (entry), c.column).first, c.shown);
    }

    // Daily: the end applies from one day after the start; weekly keeps that end.
    ASSERT_TRUE (table->XupdateComboBoxValue (rowOf (entry), 10, 2));
    EXPECT_EQ (entry->endTime, entry->startTime + XProjectScheduleComponent::C_oneDayMilliseconds);
    EXPECT_EQ (combo (rowOf (entry), 13), std::make_pair (2, true));   // day 2
    const auto end = entry->endTime;
    ASSERT_TRUE (table->XupdateComboBoxValue (rowOf (entry), 10, 3));
    EXPECT_EQ (entry->endTime, end);

    // The end date takes choices too.
    ASSERT_TRUE (table->XupdateComboBoxValue (rowOf (entry), 11, 2031));
    EXPECT_EQ (local (entry->endTime), "2031-07-02 00:59");

    // A year outside the choices has no selection; bad rows and columns are refused.
    entry->startTime = juce::Time (2070, 0, 1, 0, 0, 0, 0, true).toMilliseconds();
    EXPECT_EQ (combo (rowOf (entry), 5).first, 0);
    EXPECT_FALSE (table->XupdateComboBoxValue (7, 5, 2030));
    EXPECT_FALSE (table->XupdateComboBoxValue (rowOf (entry), 4, 2030));
}

TEST_F (XSchedulerEditorTest, ATimeOfDayTheClocksSkipOnOneNightIsKeptThroughSaveReopenAndCompile)
{
    // The clocks go forward from 02:00 to 03:00 on 29 March 2026.
    const ScopedTimeZone berlin ("Europe/Berlin");
    const auto local = [] (juce::int64 ms) { return juce::Time (ms).formatted ("%Y-%m-%d %H:%M"); };

    // A daily entry at 02:30 on the 28th, moved onto the 29th: only that day's start moves, it
    // keeps 02:30, and the table says so once.
    auto* daily = dropPreset (morning);
    choose (daily, { { 8, 9 }, { 9, 31 }, { 5, 2026 }, { 6, 3 }, { 7, 28 }, { 8, 3 }, { 10, 2 } });
    EXPECT_EQ (local (daily->startTime), "2026-03-28 02:30");
    EXPECT_TRUE (boxes.messages().isEmpty());

    choose (daily, { { 7, 29 } });
    EXPECT_EQ (local (daily->startTime), "2026-03-29 03:30");
    EXPECT_EQ (combo (rowOf (daily), 8).first, 3);    // 02
    EXPECT_EQ (combo (rowOf (daily), 9).first, 31);   // 30
    EXPECT_EQ (boxes.messages(), juce::StringArray (XLiteral::XformatLiteral (XMessageRow::scheduleTimeMissingThatDay,
                                                                             { "02:30", "2026-03-29", "03:30" })));
    choose (daily, { { 9, 31 } });
    EXPECT_EQ (boxes.messages().size(), 1);

    // A weekly entry whose hour 02 is picked on the 29th.
    auto* weekly = dropPreset (morning);
    choose (weekly, { { 8, 9 }, { 9, 31 }, { 5, 2026 }, { 6, 3 }, { 7, 29 }, { 10, 3 }, { 8, 3 } });
    EXPECT_EQ (local (weekly->startTime), "2026-03-29 03:30");
    EXPECT_EQ (boxes.messages().size(), 2);

    // Taken to the next day, the daily entry is at 02:30 again; back on the 29th it moves again.
    choose (daily, { { 7, 30 } });
    EXPECT_EQ (local (daily->startTime), "2026-03-30 02:30");
    choose (daily, { { 7, 29 } });
    EXPECT_EQ (boxes.messages().size(), 3);

    // An entry on a date that has its time is written as it always was.
    auto* ordinary = dropPreset (morning);
    choose (ordinary, { { 8, 9 }, { 9, 16 }, { 5, 2026 }, { 6, 4 }, { 7, 10 }, { 10, 2 } });
    EXPECT_EQ (local (ordinary->startTime), "2026-04-10 08:15");

    // The project takes its name from its file's: the same name for both saves.
    const auto file = folder.child ("Name.xml");
    ASSERT_TRUE (project->XsaveProjectXML (file));
    const auto text = file.loadFileAsString();
    const juce::String kept (" TIME_OF_DAY=\"02:30\">");
    EXPECT_EQ (text.length() - text.replace (kept, "").length(), 2 * kept.length()) << text;
    EXPECT_TRUE (text.contains (" PRESET_ID=\"4\" DATETIME=\"" + juce::String (ordinary->startTime) + "\" END_DATE=\"" + juce::String (ordinary->endTime)
                                + "\" TYPE=\"1\">"));

    // Reopened: the same entries, saved byte for byte as before, and compiled at 02:30.
    auto reopened = XProjectFile::XopenProjectFile (file);
    ASSERT_NE (reopened, nullptr);
    const auto again = folder.child ("again").getChildFile ("Name.xml");
    ASSERT_TRUE (again.getParentDirectory().createDirectory());
    ASSERT_TRUE (reopened->XsaveProjectXML (again));
    EXPECT_EQ (again.loadFileAsString(), text);

    ProjectFixtures::ProjectCompile compiled;
    ASSERT_TRUE (compiled.compile (*reopened)) << compiled.message;
    const auto lines = juce::StringArray::fromLines (XInstanceHome::XgetCompileFile (XProjectContainer::C_schedulerFileName).loadFileAsString());
    const auto all = lines.joinIntoString ("\n");
    EXPECT_TRUE (all.contains ("<SCHEDULE TYPE=\"Daily\" PRESET=\"4\" START_DATE=\"2026-03-29\" END_DATE=\"2026-03-29\" TIME=\"02:30\" MONTH=\"3\" DAY=\"29\" DAY_OF_WEEK=\"0\">")) << all;
    EXPECT_TRUE (all.contains ("<SCHEDULE TYPE=\"Weekly\" PRESET=\"4\" START_DATE=\"2026-03-29\" END_DATE=\"2026-03-30\" TIME=\"02:30\" MONTH=\"3\" DAY=\"29\" DAY_OF_WEEK=\"0\">")) << all;
    EXPECT_TRUE (all.contains ("<SCHEDULE TYPE=\"Daily\" PRESET=\"4\" START_DATE=\"2026-04-10\" END_DATE=\"2026-04-11\" TIME=\"08:15\" MONTH=\"4\" DAY=\"10\" DAY_OF_WEEK=\"5\">")) << all;
}

TEST_F (XSchedulerEditorTest, ATimeSkippedByAGapThatEndsTheDayKeepsItsDateInTheTableAndTheBoxNamesIt)
{
    // Nuuk skips 23:00-24:00 on Saturday 28 March 2026.
    const ScopedTimeZone nuuk ("America/Nuuk");
    const auto shown = [this] (XProjectScheduleComponent* entry)
    {
        juce::StringArray parts;

        for (int column = 5; column <= 9; ++column)
            parts.add (juce::String (combo (rowOf (entry), column).first));

        return parts.joinIntoString (" ");
    };

    for (const int recurrence : { 2, 3 })
    {
        auto* entry = dropPreset (morning);
        choose (entry, { { 5, 2026 }, { 6, 3 }, { 7, 28 }, { 10, recurrence }, { 9, 31 }, { 8, 24 } });
        EXPECT_EQ (shown (entry), "2026 3 28 24 31") << recurrence;   // 23:30 on the 28th
        EXPECT_EQ (boxes.messages()[boxes.messages().size() - 1], XLiteral::XformatLiteral (XMessageRow::scheduleTimeMissingThatDay, { "23:30", "2026-03-28", "00:30" }));

        // Another minute keeps the date chosen, not the start's.
        choose (entry, { { 9, 46 } });
        EXPECT_EQ (shown (entry), "2026 3 28 24 46") << recurrence;
        EXPECT_TRUE (entry->XgetScheduleConfigLine().contains ("START_DATE=\"2026-03-28\"") && entry->XgetScheduleConfigLine().contains (" TIME=\"23:45\" MONTH=\"3\" DAY=\"28\" DAY_OF_WEEK=\"6\""))
            << entry->XgetScheduleConfigLine();
    }
}

TEST_F (XSchedulerEditorTest, SortedByDateAChangedStartMovesItsRow)
{
    auto* first = dropPreset (morning);
    auto* second = dropPreset (morning);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    first->startTime = juce::Time (2026, 0, 1, 10, 0, 0, 0, true).toMilliseconds();
    second->startTime = juce::Time (2027, 0, 1, 10, 0, 0, 0, true).toMilliseconds();

    table->sortByName = false;
    table->XupdateScreen();
    EXPECT_EQ (rowOf (first), 0);

    ASSERT_TRUE (table->XupdateComboBoxValue (rowOf (first), 5, 2028));
    EXPECT_EQ (rowOf (first), 1);
    EXPECT_EQ (rowOf (second), 0);
}

TEST_F (XSchedulerEditorTest, RenamesAndDeletesAskAndRefuseAsTheUserExpects)
{
    auto* entry = dropPreset (morning);
    auto* other = dropPreset (morning);
    ASSERT_NE (entry, nullptr);
    ASSERT_NE (other, nullptr);
    table->XupdateScreen();

    struct Case { const char* name; juce::String text; bool accepted; const char* box; juce::String after; };
    const juce::String longName ("A_schedule_name_longer_than_thirty_two_characters");
    const Case cases[] = {
        { "unchanged", entry->name, true, nullptr, entry->name },
        { "empty", "", false, "", entry->name },
        { "invalid characters", "Open Doors", false, "", entry->name },
        { "used by another entry", other->name, false, "", entry->name },
        { "longer than 32 characters", longName, true, nullptr, longName },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        boxes.requests.clear();
        auto text = c.text;
        EXPECT_EQ (table->XupdateStringValue (rowOf (entry), 2, text), c.accepted);
        EXPECT_EQ (entry->name, c.after);
        EXPECT_EQ (boxes.requests.size(), c.box != nullptr ? 1u : 0u);
    }

    // Each invalid character is named once in the refusal.
    boxes.requests.clear();
    juce::String bad ("a b=c\"d e=");
    EXPECT_FALSE (table->XupdateStringValue (rowOf (entry), 2, bad));
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_TRUE (boxes.requests[0].message.endsWith ("=\" ")) << boxes.requests[0].message;

    // A delete answered No keeps the entry, Yes removes it; other actions do nothing.
    boxes.answer (0);
    EXPECT_FALSE (table->XperformAction (rowOf (entry), 16, QUELTO_TABLE_DELETE));
    EXPECT_EQ (schedule->children.size(), 2);
    EXPECT_TRUE (table->XperformAction (rowOf (entry), 16, QUELTO_TABLE_EDIT));
    EXPECT_EQ (schedule->children.size(), 2);
    boxes.answer (1);
    EXPECT_TRUE (table->XperformAction (rowOf (entry), 16, QUELTO_TABLE_DELETE));
    EXPECT_EQ (schedule->children.size(), 1);
    EXPECT_EQ (table->rows.size(), 1);
}

TEST_F (XSchedulerEditorTest, TheTableGrowsWithItsRowsAndTheDocumentNeverBelow400)
{
    struct Case { int entries, table, document; };
    const Case cases[] = { { 0, 110, 400 }, { 10, 330, 400 }, { 14, 418, 418 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.entries);

        while (schedule->children.size() < c.entries)
            ASSERT_NE (dropPreset (morning), nullptr);

        table->XupdateScreen();
        EXPECT_EQ (table->getHeight(), c.table);
        EXPECT_EQ (schedule->containerHeight, c.document);
    }
}

TEST_F (XSchedulerEditorTest, TheFirstEditAfterTheZoneChangedReadsTheEntryInTheNewZone)
{
    // Picked in Berlin: a daily entry on 10 June 2026 at 01:00, its end a day on; then the
    // computer's zone turns to New York (UTC-4 in June) and the program has not read it yet.
    ScopedTimeZone zone ("Europe/Berlin");
    const auto newYork = [] (juce::int64 ms) { return TestTimeZone::textAtOffset (ms, -4 * 3600); };

    struct Case { const char* what; int column, id; bool start; juce::int64 moved; const char* shown; };
    const Case cases[] = {
        // 9 June 19:00 in New York: the minute set to 15 moves the start by 15 minutes.
        { "the start's minute", 9, 16, true, 15 * 60 * 1000, "2026-06-09 19:15:00" },
        // The end, 10 June 19:00 in New York, taken a day on to the 11th: exactly a day later.
        { "the end's day", 13, 11, false, XProjectScheduleComponent::C_oneDayMilliseconds, "2026-06-11 19:00:00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        zone.set ("Europe/Berlin");
        auto* entry = dropPreset (morning);
        ASSERT_NE (entry, nullptr);
        choose (entry, { { 5, 2026 }, { 6, 6 }, { 7, 10 }, { 8, 2 }, { 9, 1 }, { 10, 2 } });
        ASSERT_EQ (newYork (entry->startTime), "2026-06-09 19:00:00");
        ASSERT_EQ (newYork (entry->endTime), "2026-06-10 19:00:00");

        zone.changeUnread ("America/New_York");
        const auto before = c.start ? entry->startTime : entry->endTime;
        choose (entry, { { c.column, c.id } });
        const auto after = c.start ? entry->startTime : entry->endTime;
        EXPECT_EQ (after - before, c.moved) << newYork (after);
        EXPECT_EQ (newYork (after), c.shown);

        // The row shows the entry in New York's time.
        if (c.start)
        {
            EXPECT_EQ (combo (rowOf (entry), 7).first, 9);
            EXPECT_EQ (combo (rowOf (entry), 8).first, 20);
            EXPECT_EQ (combo (rowOf (entry), 9).first, 16);
        }
    }
}

TEST_F (XSchedulerEditorTest, APickInTheHourTheAutumnNightRepeatsIsItsFirstPassWhicheverPartIsSetLast)
{
    // Berlin repeats 02:00-03:00 on 25 October 2026: 02:30 is 00:30 UTC, then 01:30 UTC.
    const ScopedTimeZone berlin ("Europe/Berlin");
    const auto utc = [] (juce::int64 ms) { return TestTimeZone::textAtOffset (ms, 0); };
    const auto converted = [] (int month) { juce::ignoreUnused (juce::Time (2026, month, 15, 12, 0, 0, 0, true).toMilliseconds()); };

    // The hour set last on a 14:30 entry, and the day set last on a 24 October 02:30 entry,
    // each after a July and after a December conversion.
    for (const int month : { 6, 11 })
    {
        SCOPED_TRACE (month == 6 ? "after July" : "after December");
        auto* hourLast = dropPreset (morning);
        auto* dayLast = dropPreset (morning);
        ASSERT_TRUE (hourLast != nullptr && dayLast != nullptr);
        choose (hourLast, { { 5, 2026 }, { 6, 10 }, { 7, 25 }, { 8, 15 }, { 9, 31 } });
        choose (dayLast, { { 5, 2026 }, { 6, 10 }, { 7, 24 }, { 8, 3 }, { 9, 31 } });
        converted (month);
        choose (hourLast, { { 8, 3 } });
        converted (month);
        choose (dayLast, { { 7, 25 } });
        EXPECT_EQ (utc (hourLast->startTime), "2026-10-25 00:30:00");
        EXPECT_EQ (utc (dayLast->startTime), "2026-10-25 00:30:00");
        EXPECT_EQ (combo (rowOf (hourLast), 8).first, 3);
        EXPECT_EQ (combo (rowOf (dayLast), 9).first, 31);
    }

    // Sorted by date, 02:15 comes before 02:45 whatever was converted before each.
    auto* late = dropPreset (morning);
    auto* early = dropPreset (morning);
    ASSERT_TRUE (late != nullptr && early != nullptr);
    choose (late, { { 5, 2026 }, { 6, 10 }, { 7, 25 }, { 8, 3 } });
    converted (6);
    choose (late, { { 9, 46 } });
    choose (early, { { 5, 2026 }, { 6, 10 }, { 7, 25 }, { 8, 3 } });
    converted (11);
    choose (early, { { 9, 16 } });
    EXPECT_EQ (utc (early->startTime), "2026-10-25 00:15:00");
    EXPECT_EQ (utc (late->startTime), "2026-10-25 00:45:00");
    table->sortByName = false;
    table->XupdateScreen();
    EXPECT_LT (rowOf (early), rowOf (late));
}
