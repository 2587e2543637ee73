/*
 * Checks how a schedule entry keeps its start, end, recurrence and preset, and how these come out
 * again in the config line and in the project XML. Local dates become epoch milliseconds, pass
 * through XsetStart, XloadXML or a plain field, and are read back through XgetScheduleConfigLine,
 * elementText or a clone. Tests about clock changes set the time zone before they convert
 * anything, because picking and reading back both use the zone in force at that moment. A picked
 * time that the clocks skip is held as two facts, the moved instant and the picked minutes, and
 * several tests pin down when the second one counts.
 */
#include "model/project/ProjectFixtures.h"
#include "support/TestTimeZone.h"

using namespace ProjectFixtures;

namespace XProjectSchedulesTestHelpers
{
    // Takes the month from 1 to 12 and subtracts one, because juce::Time counts months from 0. The
    // last argument asks for local time, so the same call gives another instant after a zone
    // change.
    juce::int64 localMillis (int year, int month, int day, int hour, int minute)
    {
        return juce::Time (year, month - 1, day, hour, minute, 0, 0, true).toMilliseconds();
    }

    // Gives the date in the zone in force now, so expected texts built with it hold on a machine
    // in any zone.
    juce::String localDate (juce::int64 millis)
    {
        // Integer division drops the milliseconds, so 86400999 becomes 86400000; a negative value
        // is cut towards zero.
        const auto t = juce::Time (millis / 1000 * 1000);
        return juce::String::formatted ("%04d-%02d-%02d", t.getYear(), t.getMonth() + 1, t.getDayOfMonth());
    }
}

using namespace XProjectSchedulesTestHelpers;

class XProjectSchedulesTest : public ProjectTest
{
protected:
    // The name and start are set before XaddChild because the list acts on the name as the entry
    // goes in: a name already taken is changed there. The returned pointer is the entry in the
    // list, so a caller can read the name it ended up with.
    XProjectScheduleComponent* addEntry (XProjectScheduleContainer& list, const juce::String& entryName, juce::int64 start)
    {
        auto* entry = dynamic_cast<XProjectScheduleComponent*> (XBaseObject::XcreateObject (78103, &list, nullptr));
        entry->XsetName (entryName);
        entry->startTime = start;
        list.XaddChild (entry);
        return entry;
    }
};

TEST_F (XProjectSchedulesTest, ScheduleLinesTakeTheirFieldsFromTheStartAndTheEndDateOnlyWhenRecurring)
{
    auto entry = make<XProjectScheduleComponent> (78103);
    entry->presetID = 4;
    // The extra 42 seconds must not show: TIME has hours and minutes only, so 07:05:42 is written
    // as 07:05.
    entry->startTime = localMillis (2025, 3, 9, 7, 5) + 42000;
    // The end lies over a year before the start, so the two dates cannot be mixed up in the
    // expected lines.
    entry->endTime = localMillis (2024, 1, 2, 23, 59);

    struct Case { int type; juce::String line; };
    // Type 0 writes the start's date twice and ignores endTime; types 2 and 4 write the end's own
    // date. 9 March 2025 is a Sunday, hence DAY_OF_WEEK 0, and MONTH counts from 1 without a
    // leading zero.
    const Case cases[] = {
        { 0, "<SCHEDULE TYPE=\"OneTime\" PRESET=\"4\" START_DATE=\"2025-03-09\" END_DATE=\"2025-03-09\" TIME=\"07:05\" MONTH=\"3\" DAY=\"9\" DAY_OF_WEEK=\"0\"></SCHEDULE>\n" },
        // A recurring entry writes its end's date, even one before the start.
        { 2, "<SCHEDULE TYPE=\"Weekly\" PRESET=\"4\" START_DATE=\"2025-03-09\" END_DATE=\"2024-01-02\" TIME=\"07:05\" MONTH=\"3\" DAY=\"9\" DAY_OF_WEEK=\"0\"></SCHEDULE>\n" },
        { 4, "<SCHEDULE TYPE=\"Yearly\" PRESET=\"4\" START_DATE=\"2025-03-09\" END_DATE=\"2024-01-02\" TIME=\"07:05\" MONTH=\"3\" DAY=\"9\" DAY_OF_WEEK=\"0\"></SCHEDULE>\n" },
    };

    for (const auto& c : cases)
    {
        entry->recurringType = c.type;
        auto file = folder.child ("lines.conf");
        // A juce::FileOutputStream appends to a file that exists, so without this the second case
        // would read two lines.
        file.deleteFile();

        {
            // The inner scope closes the stream, which flushes it, before the file is read below.
            juce::FileOutputStream stream (file);
            entry->XgenerateScheduleConfigFile (&stream);
        }

        EXPECT_EQ (file.loadFileAsString(), c.line);
    }

    // An entry without DATETIME in the file starts at 0: the local date of the epoch.
    auto element = parse ("<SCHEDULE_OBJECT DEF_ID=\"78103\" NAME=\"S\" PRESET_ID=\"1\" TYPE=\"1\" END_DATE=\"86400000\"/>");
    // The entry still holds the start of 2025 from above, so this also shows that a load puts 0 in
    // place of an old value when the attribute is missing. TYPE 1 is recurring, which is why the
    // end's date appears as well.
    ASSERT_TRUE (entry->XloadXML (element.get()));
    EXPECT_TRUE (entry->XgetScheduleConfigLine().contains ("START_DATE=\"" + localDate (0) + "\" END_DATE=\"" + localDate (86400000) + "\""));
}

TEST_F (XProjectSchedulesTest, TheTimeOfDayKeptBesideAMovedStartIsReadOnlyWhereItMadeThatStart)
{
    // 29 March 2026 03:30 in Berlin is where 02:30 goes that night (the clocks skip 02:00-03:00).
    const ScopedTimeZone berlin ("Europe/Berlin");
    // 02:30 taken at the winter offset UTC+1 is 01:30 UTC, and that night this instant is shown as
    // 03:30 at UTC+2.
    const auto moved = localMillis (2026, 3, 29, 2, 30);
    ASSERT_EQ (moved, localMillis (2026, 3, 29, 3, 30));
    const auto start = juce::String (moved);

    struct Case { juce::String attribute; const char* time; const char* written; int errors; };
    // The kept time counts if turning it into an instant on the start's date gives exactly the
    // stored start. 02:30 and 03:30 both do, so each is shown as written; 05:00 gives a later
    // instant, so the start's own 03:30 is shown. An hour past 23 or a missing leading zero is
    // logged once and dropped, and the next save leaves the attribute out.
    const Case cases[] = {
        { "", "03:30", "", 0 },                                          // an older file: as always
        { " TIME_OF_DAY=\"02:30\"", "02:30", " TIME_OF_DAY=\"02:30\"", 0 },
        // Did not make this start (another zone): the start's own time here, written back as read.
        { " TIME_OF_DAY=\"05:00\"", "03:30", " TIME_OF_DAY=\"05:00\"", 0 },
        { " TIME_OF_DAY=\"03:30\"", "03:30", " TIME_OF_DAY=\"03:30\"", 0 },
        { " TIME_OF_DAY=\"25:00\"", "03:30", "", 1 },
        { " TIME_OF_DAY=\"2:30\"", "03:30", "", 1 },
    };

    for (const auto& c : cases)
    {
        // The log keeps growing over the cases, so each case compares the count before and after
        // its own load.
        const auto errorsBefore = countLog ("Invalid time of day");
        auto element = parse ("<SCHEDULE_OBJECT DEF_ID=\"78103\" NAME=\"S\" PRESET_ID=\"1\" DATETIME=\"" + start + "\" END_DATE=\"" + start
                              + "\" TYPE=\"1\"" + c.attribute + "/>");
        auto entry = make<XProjectScheduleComponent> (78103);
        ASSERT_TRUE (entry->XloadXML (element.get())) << c.attribute;
        EXPECT_TRUE (entry->XgetScheduleConfigLine().contains ("START_DATE=\"2026-03-29\" END_DATE=\"2026-03-29\" TIME=\"" + juce::String (c.time) + "\""))
            << c.attribute << ": " << entry->XgetScheduleConfigLine();
        // The attribute comes last, directly after TYPE, and an entry without a kept time ends at
        // TYPE as in older files.
        EXPECT_TRUE (elementText (*entry).endsWith (" TYPE=\"1\"" + juce::String (c.written) + ">\n</SCHEDULE_OBJECT>")) << c.attribute << ": " << elementText (*entry);
        EXPECT_EQ (countLog ("Invalid time of day") - errorsBefore, c.errors) << c.attribute;

        // A copy keeps it.
        auto copy = make<XProjectScheduleComponent> (78103);
        // The clone has to carry the picked minutes too: startTime alone would turn 02:30 into
        // 03:30 in the copy.
        entry->XobjectClone (copy.get(), true);
        EXPECT_EQ (copy->XgetTimeOfDay(), entry->XgetTimeOfDay()) << c.attribute;
    }

    // A start set on another date takes its time there as chosen.
    auto entry = make<XProjectScheduleComponent> (78103);
    // XsetStart takes the month from 0, so 2 is March, and the time as minutes of the day: 150 is
    // 2 * 60 + 30. It returns true when the clocks moved the picked time, and XgetTimeOfDay still
    // gives the 150 that was picked.
    EXPECT_TRUE (entry->XsetStart (2026, 2, 29, 150));
    EXPECT_EQ (entry->startTime, moved);
    EXPECT_EQ (entry->XgetTimeOfDay(), 150);
    // 02:30 exists on 30 March, so nothing is moved and the result is false. The minutes kept for
    // the 29th have no part in the new start.
    EXPECT_FALSE (entry->XsetStart (2026, 2, 30, 150));
    EXPECT_EQ (entry->startTime, localMillis (2026, 3, 30, 2, 30));
}

TEST_F (XProjectSchedulesTest, AKeptTimeOfDaySurvivesASaveInAnotherZoneAndHoldsAtHomeAgain)
{
    // Picked in Berlin for 29 March 2026 02:30, which that night lacks (the start is 03:30).
    ScopedTimeZone zone ("Europe/Berlin");
    // The zone must be set before the pick, since XsetStart turns the date and minutes into an
    // instant at once.
    auto picked = make<XProjectScheduleComponent> (78103);
    picked->XsetName ("Night");
    picked->presetID = 1;
    picked->recurringType = 1;
    ASSERT_TRUE (picked->XsetStart (2026, 2, 29, 150));
    // The end is an instant 24 hours after the moved start, 03:30 on the 30th in Berlin. It has no
    // kept time of its own.
    picked->endTime = picked->startTime + XProjectScheduleComponent::C_oneDayMilliseconds;
    auto text = elementText (*picked);
    ASSERT_TRUE (text.contains (" TIME_OF_DAY=\"02:30\"")) << text;

    // An entry of an older file, without the attribute, beside it.
    const auto older = "<SCHEDULE_OBJECT DEF_ID=\"78103\" WIDTH=\"10\" HEIGHT=\"10\" COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\""
                       " TEXT_COLOR=\"white\" NAME=\"Day\" PRESET_ID=\"1\" DATETIME=\"" + juce::String (localMillis (2026, 3, 29, 9, 0))
                     + "\" END_DATE=\"0\" TYPE=\"1\">\n</SCHEDULE_OBJECT>";

    // Opened and saved in New York, nothing edited: shown and compiled in New York's time, the
    // kept time written back; then at home again: 02:30 every day.
    struct Step { const char* zone; const char* line; };
    // The stored start is 01:30 UTC on 29 March. New York is at UTC-4 by then, which gives 21:30
    // on Saturday the 28th, weekday 6. There 02:30 on the start's date does not make the stored
    // start, so the local time is shown; in Berlin it does, and 02:30 returns.
    const Step steps[] = {
        { "America/New_York", "START_DATE=\"2026-03-28\" END_DATE=\"2026-03-29\" TIME=\"21:30\" MONTH=\"3\" DAY=\"28\" DAY_OF_WEEK=\"6\"" },
        { "Europe/Berlin", "START_DATE=\"2026-03-29\" END_DATE=\"2026-03-30\" TIME=\"02:30\" MONTH=\"3\" DAY=\"29\" DAY_OF_WEEK=\"0\"" },
        { "America/New_York", "START_DATE=\"2026-03-28\" END_DATE=\"2026-03-29\" TIME=\"21:30\" MONTH=\"3\" DAY=\"28\" DAY_OF_WEEK=\"6\"" },
    };

    for (const auto& step : steps)
    {
        // Set before the load, so that opening, showing and saving all happen in the step's zone.
        zone.set (step.zone);
        auto element = parse (text);
        auto opened = make<XProjectScheduleComponent> (78103);
        ASSERT_TRUE (opened->XloadXML (element.get())) << step.zone;
        EXPECT_TRUE (opened->XgetScheduleConfigLine().contains (step.line)) << step.zone << ": " << opened->XgetScheduleConfigLine();

        // A copy saves as the entry does.
        auto copy = make<XProjectScheduleComponent> (78103);
        opened->XobjectClone (copy.get(), true);
        EXPECT_EQ (elementText (*copy), elementText (*opened)) << step.zone;

        const auto saved = elementText (*opened);
        // The text has to stay the same to the character, so a visit to another zone leaves no
        // trace in the file.
        EXPECT_EQ (saved, text) << step.zone;
        // Each step opens what the step before saved, which makes the three steps a chain and not
        // three separate loads.
        text = saved;

        auto olderElement = parse (older);
        auto olderEntry = make<XProjectScheduleComponent> (78103);
        ASSERT_TRUE (olderEntry->XloadXML (olderElement.get()));
        // An entry without a kept time must not gain one by being opened and saved; the line break
        // in front is what elementText puts before an element.
        EXPECT_EQ (elementText (*olderEntry), "\n" + juce::String (older)) << step.zone;
    }

    // A start the user sets in New York replaces the kept time: written only where it moved.
    zone.set ("America/New_York");
    auto element = parse (text);
    auto edited = make<XProjectScheduleComponent> (78103);
    ASSERT_TRUE (edited->XloadXML (element.get()));
    // 21:30 on 28 March in New York is the very instant already stored. The start does not change,
    // yet the pick still discards the old 02:30, and as 21:30 exists there, no time is written
    // beside it.
    EXPECT_FALSE (edited->XsetStart (2026, 2, 28, 21 * 60 + 30));
    EXPECT_FALSE (elementText (*edited).contains ("TIME_OF_DAY")) << elementText (*edited);
}

TEST_F (XProjectSchedulesTest, ATimeSkippedByAGapThatEndsTheDayKeepsItsDateTimeAndWeekday)
{
    // Nuuk skips 23:00-24:00 on Saturday 28 March 2026: 23:30 becomes 00:30 of the 29th.
    const ScopedTimeZone nuuk ("America/Nuuk");
    ASSERT_EQ (localMillis (2026, 3, 28, 23, 30), localMillis (2026, 3, 29, 0, 30));

    // Type 0 writes the start's date as the end, types 1 and 2 write the end's own, so both forms
    // of the line are covered.
    for (const int type : { 0, 1, 2 })
    {
        auto entry = make<XProjectScheduleComponent> (78103);
        entry->presetID = 2;
        // The start is stored as 00:30 on the 29th, so date and weekday must come from the picked
        // minutes as well as the instant. Taking only the time from them would give 23:30 on the
        // 29th, a day late.
        ASSERT_TRUE (entry->XsetStart (2026, 2, 28, 23 * 60 + 30));
        // This follows XsetStart because leaving type 0 sets the end to one day after the start as
        // it is then.
        ASSERT_TRUE (entry->XsetRecurringType (type));
        EXPECT_EQ (entry->XgetTimeOfDay(), 23 * 60 + 30);
        // XgetStartDate gives the month from 1, unlike the month XsetStart takes, which counts
        // from 0. 28 March 2026 is a Saturday, weekday 6.
        const auto date = entry->XgetStartDate();
        EXPECT_EQ (juce::String::formatted ("%04d-%02d-%02d %d", date.year, date.month, date.day, date.weekday), "2026-03-28 6");

        // The end is written from its real instant and is not moved back. For types 1 and 2 that
        // is 00:30 on the 30th, so the line spans 28 to 30 March although the end is only 24 hours
        // after the start.
        const auto end = type == 0 ? juce::String ("2026-03-28") : localDate (entry->endTime);
        EXPECT_TRUE (entry->XgetScheduleConfigLine().contains ("START_DATE=\"2026-03-28\" END_DATE=\"" + end
                                                               + "\" TIME=\"23:30\" MONTH=\"3\" DAY=\"28\" DAY_OF_WEEK=\"6\""))
            << type << ": " << entry->XgetScheduleConfigLine();

        // Saved and reopened, the same.
        auto element = parse (elementText (*entry));
        auto reopened = make<XProjectScheduleComponent> (78103);
        ASSERT_TRUE (reopened->XloadXML (element.get()));
        EXPECT_EQ (reopened->XgetScheduleConfigLine(), entry->XgetScheduleConfigLine()) << type;
    }

    // A start at 00:30 on the 29th that was chosen so stays there.
    auto entry = make<XProjectScheduleComponent> (78103);
    entry->presetID = 2;
    // This is the same instant as the moved 23:30 above, so startTime cannot tell the two apart.
    // The picked minutes do: 30 fits the 29th as it stands, and false says nothing was moved.
    EXPECT_FALSE (entry->XsetStart (2026, 2, 29, 30));
    EXPECT_TRUE (entry->XgetScheduleConfigLine().contains ("START_DATE=\"2026-03-29\" END_DATE=\"2026-03-29\" TIME=\"00:30\" MONTH=\"3\" DAY=\"29\" DAY_OF_WEEK=\"0\""))
        << entry->XgetScheduleConfigLine();
}

TEST_F (XProjectSchedulesTest, RecurrenceChangesGiveAOneDaySpanOnlyWhenLeavingOneTime)
{
    auto entry = make<XProjectScheduleComponent> (114001);
    // These are the values of a new entry before any load: preset 1000, type 0, and a start and
    // end that are equal and close to now. The tolerance of 60000 ms is one minute.
    EXPECT_EQ (entry->presetID, 1000);
    EXPECT_EQ (entry->recurringType, 0);
    EXPECT_EQ (entry->startTime, entry->endTime);
    EXPECT_NEAR ((double) entry->startTime, (double) juce::Time::currentTimeMillis(), 60000.0);

    entry->startTime = 1000000;
    // The end is put before the start so that the change of type has to replace it: leaving type 0
    // gives 1000000 + 86400000 = 87400000.
    entry->endTime = 5;
    ASSERT_TRUE (entry->XsetRecurringType (1));
    EXPECT_EQ (entry->endTime, 1000000 + 86400000);
    // A change from one recurring type to another leaves the end alone, and so does the way back
    // to 0, which ignores the end when its line is written.
    ASSERT_TRUE (entry->XsetRecurringType (2));
    EXPECT_EQ (entry->endTime, 1000000 + 86400000);
    ASSERT_TRUE (entry->XsetRecurringType (0));
    EXPECT_EQ (entry->endTime, 1000000 + 86400000);

    clearLog();
    // 5 is one past type 4, and -1 lies below the range. A refused value returns false, keeps the
    // old type and logs one message.
    EXPECT_FALSE (entry->XsetRecurringType (5));
    EXPECT_FALSE (entry->XsetRecurringType (-1));
    EXPECT_EQ (entry->recurringType, 0);
    EXPECT_EQ (countLog ("XProjectScheduleComponent::XsetRecurringType: Invalid recurring type:"), 2);
}

TEST_F (XProjectSchedulesTest, EntriesFromFilesAndARecurrenceOutsideTheTableIsRefused)
{
    // The expected fields are given for refused loads too, because a refused entry still takes
    // values from its element. The refusal is empty for the entries that load.
    struct Case { juce::String element; bool loads; int preset; juce::int64 start, end; int type; const char* refusal = ""; };
    const char* recurrence = "XProjectScheduleComponent::XloadXMLAttribute: Invalid recurring type:";
    const char* preset = "XProjectScheduleComponent::XloadXMLAttribute: Invalid preset ID:";
    // 65535 is the highest preset number taken and 65536 is refused. A missing preset becomes 200,
    // and missing times and type become 0. 2147483648 is one more than a 32-bit int holds, so it
    // must be refused and not wrap to another value. With a bad preset the times and type are
    // still read, and preset falls back to 200.
    const Case cases[] = {
        { "<SCHEDULE_OBJECT DEF_ID=\"78103\" NAME=\"A\" PRESET_ID=\"7\" DATETIME=\"-5000\" END_DATE=\"99\" TYPE=\"3\"/>", true, 7, -5000, 99, 3 },
        { "<SCHEDULE_OBJECT DEF_ID=\"78103\" NAME=\"A\"/>", true, 200, 0, 0, 0 },
        { "<SCHEDULE_OBJECT DEF_ID=\"78103\" NAME=\"A\" PRESET_ID=\"65535\" DATETIME=\"5\" TYPE=\"1\"/>", true, 65535, 5, 0, 1 },
        { "<SCHEDULE_OBJECT DEF_ID=\"78103\" NAME=\"A\" PRESET_ID=\"2\" TYPE=\"5\"/>", false, 2, 0, 0, 0, recurrence },
        { "<SCHEDULE_OBJECT DEF_ID=\"78103\" NAME=\"A\" PRESET_ID=\"2\" TYPE=\"-1\"/>", false, 2, 0, 0, 0, recurrence },
        { "<SCHEDULE_OBJECT DEF_ID=\"78103\" NAME=\"A\" PRESET_ID=\"2\" TYPE=\"2147483648\"/>", false, 2, 0, 0, 0, recurrence },
        // A preset number that cannot be kept would lose the times and type on save.
        { "<SCHEDULE_OBJECT DEF_ID=\"78103\" NAME=\"A\" PRESET_ID=\"65536\" DATETIME=\"5\" END_DATE=\"9\" TYPE=\"1\"/>", false, 200, 5, 9, 1, preset },
        { "<SCHEDULE_OBJECT DEF_ID=\"78103\" NAME=\"A\" PRESET_ID=\"-3\" DATETIME=\"5\" TYPE=\"1\"/>", false, 200, 5, 0, 1, preset },
    };

    for (const auto& c : cases)
    {
        auto entry = make<XProjectScheduleComponent> (78103);
        auto element = parse (c.element);
        // Cleared for every case, so the counts below belong to this load alone.
        clearLog();
        EXPECT_EQ (entry->XloadXML (element.get()), c.loads) << c.element;
        EXPECT_EQ (entry->presetID, c.preset) << c.element;
        EXPECT_EQ (entry->startTime, c.start) << c.element;
        EXPECT_EQ (entry->endTime, c.end) << c.element;
        EXPECT_EQ (entry->recurringType, c.type) << c.element;

        // Both messages are counted each time: the expected one must appear once and the other not
        // at all.
        for (const auto* refusal : { recurrence, preset })
            EXPECT_EQ (countLog (refusal), juce::String (refusal) == c.refusal ? 1 : 0) << c.element;
    }

    // A refused entry fails its list's load.
    auto list = make<XProjectScheduleContainer> (130017);
    auto element = parse ("<SCHEDULER DEF_ID=\"130017\"><SCHEDULE_OBJECT DEF_ID=\"78103\" NAME=\"A\" PRESET_ID=\"2\" TYPE=\"9\"/></SCHEDULER>");
    EXPECT_FALSE (list->XloadXML (element.get()));
    // The refused entry is not left in the list either, so the failed load adds no child.
    EXPECT_TRUE (list->children.isEmpty());
}

TEST_F (XProjectSchedulesTest, AnEntryWithoutValidPresetIsWrittenWithItsNameOnly)
{
    auto entry = make<XProjectScheduleComponent> (78103);
    entry->XsetName ("Off <&>");
    // With preset 200 the writer leaves out the preset, both times and the type. The start 123 and
    // type 2 set here are therefore lost on the way through the file, and the reload ends with 0
    // for both.
    entry->presetID = 200;
    entry->recurringType = 2;
    entry->startTime = 123;

    auto text = elementText (*entry);
    // The name is the one field of the schedule that survives, and its <, & and > are escaped; the
    // reload below turns them back.
    EXPECT_EQ (text, "\n<SCHEDULE_OBJECT DEF_ID=\"78103\" WIDTH=\"10\" HEIGHT=\"10\" COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\""
                     " TEXT_COLOR=\"white\" NAME=\"Off &lt;&amp;&gt;\">\n</SCHEDULE_OBJECT>");

    auto reloaded = make<XProjectScheduleComponent> (78103);
    auto element = parse (text);
    ASSERT_TRUE (reloaded->XloadXML (element.get()));
    EXPECT_EQ (reloaded->name, "Off <&>");
    EXPECT_EQ (reloaded->presetID, 200);
    EXPECT_EQ (reloaded->startTime, 0);
    EXPECT_EQ (reloaded->endTime, 0);
    EXPECT_EQ (reloaded->recurringType, 0);
}

TEST_F (XProjectSchedulesTest, ListsKeepNamesUniqueSortAsTheInsertSortsAndWriteBackWhatTheyRead)
{
    auto list = make<XProjectScheduleContainer> (130017);
    ASSERT_NE (list->XgetNameRegistry(), nullptr);
    EXPECT_EQ (list->containerType, 5);

    // Three entries share the start 500 to show where equal keys go, and the second name differs
    // from the first in case only, which is enough to count as taken.
    auto* a = addEntry (*list, "Schedule_1", 500);
    auto* b = addEntry (*list, "schedule_1", 500);
    auto* c = addEntry (*list, "beta", 500);
    auto* d = addEntry (*list, "Alpha", 100);
    EXPECT_EQ (a->name, "Schedule_1");
    EXPECT_FALSE (b->name.equalsIgnoreCase ("Schedule_1"));

    juce::Array<XProjectScheduleComponent*> byStart;
    list->XfillScheduleList (byStart, false);
    // Equal starts do not keep the order they were added in: a, b, c come out as a, c, b, while d
    // with start 100 goes to the front.
    EXPECT_EQ (byStart, (juce::Array<XProjectScheduleComponent*> { d, a, c, b }));

    // The array already holds d, and d appears twice in the result: the fill adds to what is there
    // and does not clear it.
    juce::Array<XProjectScheduleComponent*> byName { d };
    list->XfillScheduleList (byName, true);
    // Names are compared with case, so capitals come first: Alpha, Schedule_1, beta, then the
    // changed schedule name. Ignoring case would put beta before Schedule_1.
    EXPECT_EQ (byName, (juce::Array<XProjectScheduleComponent*> { d, d, a, c, b }));

    d->presetID = 9;
    d->recurringType = 3;
    auto text = elementText (*list);
    EXPECT_TRUE (text.startsWith ("\n<SCHEDULER DEF_ID=\"130017\""));
    // The end was set when the entry was made, from the clock, so the expected text has to take it
    // from the entry.
    EXPECT_TRUE (text.contains (" PRESET_ID=\"9\" DATETIME=\"100\" END_DATE=\"" + juce::String (d->endTime) + "\" TYPE=\"3\">"));
    EXPECT_TRUE (text.endsWith ("\n</SCHEDULE_OBJECT>\n</SCHEDULER>"));

    // The second list has another ID and keeps its own on loading, so DEF_ID has to be swapped
    // before the two texts can be compared.
    auto reloaded = make<XProjectScheduleContainer> (78102);
    auto element = parse (text);
    ASSERT_TRUE (reloaded->XloadXML (element.get()));
    EXPECT_EQ (elementText (*reloaded).replace ("DEF_ID=\"78102\"", "DEF_ID=\"130017\""), text);
}

TEST_F (XProjectSchedulesTest, ATimePickedInAnHourTheClocksRepeatIsItsFirstPassWhateverWasConvertedBefore)
{
    ScopedTimeZone zone ("Europe/Berlin");
    const auto utc = [] (juce::int64 ms) { return TestTimeZone::textAtOffset (ms, 0); };
    // Runs a conversion and throws the result away. It is here so that the pick under test follows
    // a conversion at a known offset, which must have no influence on the pick.
    const auto convert = [] (int year, int month, int day) { juce::ignoreUnused (localMillis (year, month, day, 12, 0)); };

    struct Case { const char* what; const char* zone; int year, month, day, minutes; int beforeYear, beforeMonth; const char* start; };
    // Each repeated hour is picked twice, after a conversion at either offset, and must give the
    // first pass. In Berlin 02:30 at UTC+2 is 00:30 UTC; the second pass would be 01:30. In
    // Volgograd 90 minutes is 01:30, at UTC+4 21:30 UTC of the day before; the second pass would
    // be 22:30.
    const Case cases[] = {
        // Berlin repeats 02:00-03:00 on 25 October 2026 (UTC+2, then UTC+1).
        { "Berlin after a July conversion", "Europe/Berlin", 2026, 10, 25, 150, 2026, 7, "2026-10-25 00:30:00" },
        { "Berlin after a December conversion", "Europe/Berlin", 2026, 10, 25, 150, 2026, 12, "2026-10-25 00:30:00" },
        // Volgograd's offset went from UTC+4 to UTC+3 for good at 02:00 on 27 December 2020.
        { "Volgograd after a conversion at UTC+4", "Europe/Volgograd", 2020, 12, 27, 90, 2020, 7, "2020-12-26 21:30:00" },
        { "Volgograd after a conversion at UTC+3", "Europe/Volgograd", 2020, 12, 27, 90, 2021, 1, "2020-12-26 21:30:00" },
        // The spring gap as always: 02:30 on 29 March 2026 is moved to 03:30.
        { "Berlin's spring gap", "Europe/Berlin", 2026, 3, 29, 150, 2026, 12, "2026-03-29 01:30:00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        zone.set (c.zone);
        // The order matters: the zone first, then the earlier conversion, then the pick. Months in
        // the table count from 1, so one is subtracted for XsetStart.
        convert (c.beforeYear, c.beforeMonth, 15);
        auto entry = make<XProjectScheduleComponent> (78103);
        entry->XsetStart (c.year, c.month - 1, c.day, c.minutes);
        EXPECT_EQ (utc (entry->startTime), c.start);
    }

    // Two equal picks in Berlin, opened in New York: both show and compile 20:30 on the 24th.
    zone.set ("Europe/Berlin");
    juce::StringArray saved;

    for (const int before : { 7, 12 })
    {
        convert (2026, before, 15);
        auto picked = make<XProjectScheduleComponent> (78103);
        picked->presetID = 1;
        // Month 9 is October here. 00:30 UTC on the 25th is 20:30 on the 24th in New York, at
        // UTC-4; a pick that landed on the second pass would show 21:30 there.
        picked->XsetStart (2026, 9, 25, 150);
        picked->endTime = picked->startTime;
        saved.add (elementText (*picked));
    }

    EXPECT_EQ (saved[0], saved[1]);
    zone.set ("America/New_York");

    for (const auto& text : saved)
    {
        auto element = parse (text);
        auto opened = make<XProjectScheduleComponent> (78103);
        ASSERT_TRUE (opened->XloadXML (element.get()));
        EXPECT_TRUE (opened->XgetScheduleConfigLine().contains ("START_DATE=\"2026-10-24\" END_DATE=\"2026-10-24\" TIME=\"20:30\"")) << opened->XgetScheduleConfigLine();
    }

    // A start an older file holds at the second pass is read and saved as it stands.
    zone.set ("Europe/Berlin");
    // The cast comes before the multiplication, because the product does not fit a 32-bit int.
    const auto secondPass = juce::String ((juce::int64) 1792891800 * 1000);   // 2026-10-25 01:30 UTC
    const juce::String older ("<SCHEDULE_OBJECT DEF_ID=\"78103\" WIDTH=\"10\" HEIGHT=\"10\" COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\""
                              " TEXT_COLOR=\"white\" NAME=\"Late\" PRESET_ID=\"1\" DATETIME=\"" + secondPass + "\" END_DATE=\"" + secondPass
                              + "\" TYPE=\"0\">\n</SCHEDULE_OBJECT>");
    ASSERT_EQ (utc (secondPass.getLargeIntValue()), "2026-10-25 01:30:00");
    auto element = parse (older);
    auto opened = make<XProjectScheduleComponent> (78103);
    ASSERT_TRUE (opened->XloadXML (element.get()));
    // The clock shows 02:30 in both passes, so the time of day is 150 here too. The stored instant
    // must not be moved to the first pass for that, or opening and saving would shift the start by
    // an hour.
    EXPECT_EQ (opened->XgetTimeOfDay(), 150);
    EXPECT_TRUE (opened->XgetScheduleConfigLine().contains ("START_DATE=\"2026-10-25\" END_DATE=\"2026-10-25\" TIME=\"02:30\"")) << opened->XgetScheduleConfigLine();
    EXPECT_EQ (elementText (*opened), "\n" + older);
}
