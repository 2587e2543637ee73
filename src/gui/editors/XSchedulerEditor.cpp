/*
 * Shows a project's schedule entries as a table with a combo box for each date part and creates an
 * entry for each preset dropped on it. The choice tables are filled once at start-up and shared by
 * all combos; an ID is the value itself or, for hours, minutes and recurrence, the value plus one.
 * XupdateComboBoxValue turns an ID back into a value, changes the entry and has xupdateEntireRow
 * set all combos of the row again, as one change can alter others. Starts are edited through the
 * entry's own date and time of day, ends directly as a point in time.
 */
#include "gui/editors/XSchedulerEditor.h"

#include "gui/toolkit/XDragAndDropData.h"
#include "ids/XUniqueName.h"
#include "model/core/XObjectFactory.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectSchedules.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XUtility.h"

namespace XSchedulerRows
{
    constexpr int instructions = 276, sortByDate = 710, remove = 89;
    constexpr int emptyName = 90, invalidChar = 154, notFound = 273, nameUsed = 279, removing = 277, proceed = 36, deleteFailed = 278;
    constexpr QueltoObjectID scheduleEntryID = 78103;
}

int XSchedulerTable::C_yearID[51], XSchedulerTable::C_monthID[13], XSchedulerTable::C_dayID[32], XSchedulerTable::C_hourID[25],
    XSchedulerTable::C_minID[61], XSchedulerTable::C_recurringID[5];
// These arrays must stay defined above choiceTablesFilled: statics of one source file are
// initialized in the order of their definition, and the fill assigns to these strings.
juce::String XSchedulerTable::C_yearList[51], XSchedulerTable::C_monthList[13], XSchedulerTable::C_dayList[32], XSchedulerTable::C_hourList[25],
    XSchedulerTable::C_minList[61], XSchedulerTable::C_recurringList[5];

namespace
{
    /** Fills the choice tables once: each ID is the value it stands for, 9999 "N/A" last. */
    bool fillChoiceTables()
    {
        // The argument last is an index, so each table holds last + 1 options: 50 years and "N/A"
        // make the 51 that refreshComponentForCell passes as the count.
        auto finish = [] (int* ids, juce::String* texts, int last) { ids[last] = XBaseTableComponent::C_unselectableID; texts[last] = "N/A"; };

        for (int i = 0; i < 50; ++i)
        {
            // The years run from 2015 at index 0 to 2064 at index 49.
            XSchedulerTable::C_yearID[i] = 2015 + i;
            XSchedulerTable::C_yearList[i] = juce::String (2015 + i);
        }

        finish (XSchedulerTable::C_yearID, XSchedulerTable::C_yearList, 50);
        const char* months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

        for (int i = 0; i < 12; ++i)
        {
            XSchedulerTable::C_monthID[i] = i + 1;
            XSchedulerTable::C_monthList[i] = months[i];
        }

        finish (XSchedulerTable::C_monthID, XSchedulerTable::C_monthList, 12);

        for (int i = 0; i < 31; ++i)
        {
            XSchedulerTable::C_dayID[i] = i + 1;
            XSchedulerTable::C_dayList[i] = juce::String (i + 1);
        }

        finish (XSchedulerTable::C_dayID, XSchedulerTable::C_dayList, 31);

        for (int i = 0; i < 24; ++i)
        {
            // A JUCE combo box uses the ID 0 for "nothing selected", so midnight cannot have it.
            // Hour 0 gets ID 1 with the text "00", and hour 23 gets ID 24 with the text "23".
            XSchedulerTable::C_hourID[i] = i + 1;
            XSchedulerTable::C_hourList[i] = juce::String (i).paddedLeft ('0', 2);
        }

        finish (XSchedulerTable::C_hourID, XSchedulerTable::C_hourList, 24);

        for (int i = 0; i < 60; ++i)
        {
            // Shifted by one like the hours: minute 0 has ID 1 and minute 59 has ID 60.
            XSchedulerTable::C_minID[i] = i + 1;
            XSchedulerTable::C_minList[i] = juce::String (i).paddedLeft ('0', 2);
        }

        finish (XSchedulerTable::C_minID, XSchedulerTable::C_minList, 60);
        const char* recurring[] = { "One Time", "Daily", "Weekly", "Monthly", "Yearly" };

        for (int i = 0; i < 5; ++i)
        {
            // The ID is the entry's recurringType plus one, so the order of the texts must follow
            // the values of that type: 0 is "One Time", 4 is "Yearly".
            XSchedulerTable::C_recurringID[i] = i + 1;
            XSchedulerTable::C_recurringList[i] = recurring[i];
        }

        return true;
    }

    // The initializer is what runs the fill, before any table is built; the value itself carries
    // no information.
    const bool choiceTablesFilled = fillChoiceTables();

    /** The ID a date part of a time shows in its combo. */
    int partID (juce::int64 millis, int part)
    {
        const juce::Time t (millis);

        // The parts are 0 year, 1 month, 2 day, 3 hour, 4 minute. JUCE counts months from 0, so
        // January becomes ID 1; a time of 14:05 gives ID 15 for the hour and ID 6 for the minute.
        switch (part)
        {
            case 0: return t.getYear();
            case 1: return t.getMonth() + 1;
            case 2: return t.getDayOfMonth();
            case 3: return t.getHours() + 1;
            default: return t.getMinutes() + 1;
        }
    }

    /** The ID a part of an entry's start shows: its date and its hour and minute are the ones
        the user chose, which the entry keeps even on the night that time does not exist. */
    int startPartID (const XProjectScheduleComponent& entry, int part)
    {
        const int minutes = entry.XgetTimeOfDay();
        const auto date = entry.XgetStartDate();
        // The time of day is counted in minutes since midnight: 870 is 14:30 and gives the IDs 15
        // and 31.
        const int ids[] = { date.year, date.month, date.day, minutes / 60 + 1, minutes % 60 + 1 };
        return ids[juce::jlimit (0, 4, part)];
    }

    /** Whether the start lies away from the entry's time of day (moved by the night the clocks
        go forward), and the entry's own local date. */
    std::pair<bool, juce::String> startMoved (const XProjectScheduleComponent& entry)
    {
        const juce::Time t (entry.startTime);
        const auto date = entry.XgetStartDate();
        // If the entry keeps 02:30, which is 150, while startTime reads 03:30 on the night the
        // hour is skipped, 210 differs from 150 and the first value is true.
        return { t.getHours() * 60 + t.getMinutes() != entry.XgetTimeOfDay(), juce::String::formatted ("%04d-%02d-%02d", date.year, date.month, date.day) };
    }

    /** The time with one part replaced by the chosen ID, seconds cleared, in local time. A day
        past the end of the month rolls into the next, as the user picked it. */
    juce::int64 withPart (juce::int64 millis, int part, int id)
    {
        const juce::Time t (millis);
        int year = t.getYear(), month = t.getMonth(), day = t.getDayOfMonth(), hour = t.getHours(), minute = t.getMinutes();

        switch (part)
        {
            // Year and day IDs are the values themselves; month, hour and minute IDs are one too
            // high for juce::Time, which counts them from 0.
            case 0: year = id; break;
            case 1: month = id - 1; break;
            case 2: day = id; break;
            case 3: hour = id - 1; break;
            default: minute = id - 1; break;
        }

        // The true asks for local time, matching the parts read above. Choosing February for 31
        // January 2023 gives 31 February, which becomes 3 March 2023.
        return juce::Time (year, month, day, hour, minute, 0, 0, true).toMilliseconds();
    }
}

XSchedulerTable::XSchedulerTable()
    : XListEditorTable (1050, 60, XSchedulerRows::sortByDate)
{
    juce::ignoreUnused (choiceTablesFilled);
    instructionLabel.setText (XLiteral::XgetLiteral (XSchedulerRows::instructions), juce::dontSendNotification);
    instructionLabel.setInterceptsMouseClicks (false, false);
    // Clicks on the bare table pass through to what lies behind it, while its child components
    // still receive theirs.
    setInterceptsMouseClicks (false, true);

    xaddColumn (1, XLabelText::XgetLabel (506), 40, 20);
    xaddColumn (2, XLabelText::XgetLabel (708), 100, 50);
    xaddColumn (3, XLabelText::XgetLabel (707), 40, 20);
    xaddColumn (4, XLabelText::XgetLabel (304), 100, 40);
    // The IDs count on through the loop: 5 to 9 for the start, 10 for the recurrence, 11 to 15 for
    // the end. Other methods subtract 5 or 11 to get the date part, so both groups must keep the
    // same order.
    int id = 5;

    for (const auto* title : { "Year", "Month", "Day", "Hr", "Min" })
        xaddColumn (id++, title, 60, 40);

    xaddColumn (10, XLabelText::XgetLabel (154), 100, 40);
    id = 11;

    for (const auto* title : { "End Year", "End Month", "End Day", "End Hr", "End Min" })
        xaddColumn (id++, title, 60, 40);

    xaddColumn (16, XLabelText::XgetLabel (XSchedulerRows::remove), 40, 40, 40);
}

XSchedulerTable::~XSchedulerTable() = default;

int XSchedulerTable::xfillRows()
{
    rows.clear();

    if (scheduleContainer != nullptr)
        scheduleContainer->XfillScheduleList (rows, sortByName);

    return rows.size();
}

XProjectScheduleComponent* XSchedulerTable::xentry (int row) const
{
    return juce::isPositiveAndBelow (row, rows.size()) ? rows[row] : nullptr;
}

void XSchedulerTable::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    xpaintGridLines (g, width, height);
    auto* entry = xentry (row);
    auto* presets = projectContainer != nullptr ? projectContainer->XgetPresetContainer() : nullptr;

    if (presets == nullptr || entry == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchedulerTable::paintCell: Invalid row number");
        return;
    }

    juce::String text;

    switch (column)
    {
        case 1: text = juce::String (row + 1); break;
        case 2: text = entry->name; break;
        // Preset IDs are stored from 0 and shown from 1.
        case 3: text = juce::String (entry->presetID + 1); break;
        // The entry holds only the preset's ID; its name is looked up at each paint, so a renamed
        // preset needs no change to the schedule.
        case 4: text = presets->XgetPresetName (entry->presetID); break;
        default:
            // The combo and button columns are filled by their own components, so they are left
            // blank here without an error in the log.
            if (column >= 5 && column <= 16)
                return;

            XLogger::Xlog (XLOG_ERROR, "XSchedulerTable::paintCell: Invalid Column ID");
            return;
    }

    g.setColour (juce::Colours::black);
    g.drawText (text, 2, 0, width - 4, height, column == 1 ? juce::Justification::centred : juce::Justification::centredLeft, true);
}

void XSchedulerTable::xsetComboFromEntry (XComboBoxTableComponent& cell, int column, const XProjectScheduleComponent& entry)
{
    int id = 0;
    bool enabled = true;

    if (column >= 5 && column <= 9)
        id = startPartID (entry, column - 5);
    else if (column == 10)
        id = entry.recurringType + 1;
    else
    {
        // The end of a one-time entry does not apply.
        enabled = entry.recurringType != 0;
        // A one-time entry shows the last option, "N/A", in its five end columns. The entry's
        // endTime is left as it is here.
        id = enabled ? partID (entry.endTime, column - 11) : XBaseTableComponent::C_unselectableID;
    }

    cell.combo.setEnabled (enabled);
    // Set without notification, or filling the combo would come back as a choice made by the user.
    cell.combo.setSelectedId (id, juce::dontSendNotification);
    cell.currentValue = id;
}

juce::Component* XSchedulerTable::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    auto* entry = xentry (row);

    if (entry == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchedulerTable::refreshComponentForCell: Invalid row number");
        delete existing;
        return nullptr;
    }

    if (column == 2)
    {
        auto* cell = dynamic_cast<XTextEditorTableComponent*> (existing);

        if (cell == nullptr)
        {
            delete existing;
            cell = new XTextEditorTableComponent (row, 2, this);
        }

        cell->row = row;
        cell->currentValue = entry->name;
        cell->editor.setText (entry->name, false);
        return cell;
    }

    if (column >= 5 && column <= 15)
    {
        auto* cell = dynamic_cast<XComboBoxTableComponent*> (existing);

        if (cell == nullptr)
        {
            delete existing;
            cell = new XComboBoxTableComponent (row, column, this);
            // The index picks the same place in all three arrays below: columns 5 and 11 give 0
            // for the year, 9 and 15 give 4 for the minute, and 10 gives 5 for the recurrence.
            const int part = column == 10 ? 5 : (column < 10 ? column - 5 : column - 11);
            juce::String* texts[] = { C_yearList, C_monthList, C_dayList, C_hourList, C_minList, C_recurringList };
            int* ids[] = { C_yearID, C_monthID, C_dayID, C_hourID, C_minID, C_recurringID };
            const int counts[] = { 51, 13, 32, 25, 61, 5 };
            // The options depend only on the column, so a new combo gets them once; a reused one
            // needs just its row and value.
            cell->XsetOptions (texts[part], ids[part], counts[part]);
        }

        cell->row = row;
        xsetComboFromEntry (*cell, column, *entry);
        return cell;
    }

    if (column == 16)
    {
        if (auto* cell = dynamic_cast<XButtonTableComponent*> (existing))
        {
            cell->row = row;
            return cell;
        }

        delete existing;
        return new XButtonTableComponent (row, 16, this, XLabelText::XgetLabel (XSchedulerRows::remove), QUELTO_TABLE_DELETE);
    }

    delete existing;
    return nullptr;
}

bool XSchedulerTable::XupdateComboBoxValue (int row, int column, int itemID)
{
    auto* entry = xentry (row);

    if (scheduleContainer == nullptr || entry == nullptr || column < 5 || column > 15)
        return false;

    // The zone as it is now, before the first conversion: the entry's date, the new start and
    // the row shown after all read in it, also where it changed under the running program.
    XUtility::XreadLocalTimeZone();

    if (column == 10)
    {
        // The type decides whether the end columns apply. The refresh of the whole row at the end
        // of this method enables or disables them.
        entry->XsetRecurringType (itemID - 1);
    }
    else if (column < 10)
    {
        // The entry's own date and the time of day chosen: a start the clocks moved on one date
        // (also past midnight) does not carry that move to the next edit.
        const auto date = entry->XgetStartDate();
        // All parts are taken from the entry and just one is replaced. Month, hour and minute are
        // held from 0 here; a time of day of 870 gives 14 and 30.
        int parts[] = { date.year, date.month - 1, date.day, entry->XgetTimeOfDay() / 60, entry->XgetTimeOfDay() % 60 };
        const int part = column - 5;
        // Only year (0) and day (2) use the ID as it is. Hour ID 9 becomes 8, and with minute 30
        // the new time of day is 510.
        parts[part] = part == 0 || part == 2 ? itemID : itemID - 1;
        // Must be read before XsetStart, which replaces the start it describes.
        const auto before = startMoved (*entry);

        // Said once, as the start lands on a time that date does not have.
        if (entry->XsetStart (parts[0], parts[1], parts[2], parts[3] * 60 + parts[4]))
        {
            const auto after = startMoved (*entry);

            // The message comes when the start was not moved before or has gone to another date.
            // Another time that is missing on the same date brings no second message.
            if (! before.first || before.second != after.second)
            {
                const juce::Time moved (entry->startTime);
                XMessageBox::XshowInfoMessage (XLiteral::XformatLiteral (XMessageRow::scheduleTimeMissingThatDay,
                                                                         { XProjectScheduleComponent::XtimeOfDayText (entry->XgetTimeOfDay()), after.second,
                                                                           XProjectScheduleComponent::XtimeOfDayText (moved.getHours() * 60 + moved.getMinutes()) }));
            }
        }
    }
    else
    {
        entry->endTime = withPart (entry->endTime, column - 11, itemID);
        // The end is written straight into the field, with no setter in between, so the change has
        // to be reported to the parents here.
        entry->XpropagateParentModifiedState (true);
    }

    xupdateEntireRow (row, entry);
    return true;
}

void XSchedulerTable::xupdateEntireRow (int row, XProjectScheduleComponent* entry)
{
    if (entry == nullptr)
        return;

    // Every combo is set again, not just the edited one: a day that rolled over changes the month
    // too, and a new recurrence changes the end columns. Cells that are not on screen have no
    // component and are skipped by the cast.
    for (int column = 5; column <= 15; ++column)
        if (auto* cell = dynamic_cast<XComboBoxTableComponent*> (tableListBox.getCellComponent (column, row)))
            xsetComboFromEntry (*cell, column, *entry);

    // Sorted by date, a new start moves the row to its place.
    if (sortByName)
        tableListBox.repaintRow (row);
    else
        XupdateScreen();
}

bool XSchedulerTable::XupdateStringValue (int row, int, juce::String& text)
{
    using namespace XSchedulerRows;
    auto* entry = xentry (row);

    if (scheduleContainer == nullptr || entry == nullptr)
        return false;

    if (text.isEmpty())
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (emptyName));
        return false;
    }

    // The entry's own name is in use by itself, so it must be let through before the registry is
    // asked, or confirming an unchanged name would be refused.
    if (text == entry->name)
        return true;

    juce::String invalid;

    if (! XUtility::Xvalidate3rdPartyControlName (text, invalid))
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (invalidChar) + invalid);
        return false;
    }

    // The row list is a copy filled by xfillRows. The container has the last word on whether the
    // entry still belongs to the schedule.
    if (! scheduleContainer->children.contains (entry))
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (notFound));
        return false;
    }

    if (auto* names = scheduleContainer->XgetNameRegistry(); names != nullptr && names->XisNameUsed (text))
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (nameUsed));
        return false;
    }

    entry->XreplaceName (text);

    // Only the order by name depends on the text just changed; sorted by date the row keeps its
    // place.
    if (sortByName)
        XupdateScreen();

    return true;
}

bool XSchedulerTable::XperformAction (int row, int, QueltoTableAction action)
{
    using namespace XSchedulerRows;
    auto* entry = xentry (row);

    if (scheduleContainer == nullptr || entry == nullptr)
        return false;

    if (action != QUELTO_TABLE_DELETE)
        return true;

    // The question names the row by the number shown in column 1, which starts at 1.
    if (! XMessageBox::XshowYesNoMessage (XLiteral::XgetLiteral (removing) + juce::String (row + 1) + "\n\n" + XLiteral::XgetLiteral (proceed)))
        return false;

    if (! scheduleContainer->children.contains (entry))
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (deleteFailed));
        return false;
    }

    // After this, rows still holds the pointer to the removed entry until it is filled again, so
    // nothing may use entry or rows before the screen update that follows.
    scheduleContainer->XremoveChild (entry);
    XupdateScreen();
    return true;
}

//==============================================================================
XSchedulerEditor::XSchedulerEditor (XBaseContainer* container)
    : XListEditor (container, table, "XSchedulerEditor")
{
    auto* schedule = dynamic_cast<XProjectScheduleContainer*> (container);
    auto* project = XProjectContainer::XgetEnclosingProject (schedule);

    // The table gets both pointers or neither. Without them it has no rows, edits are refused and
    // itemDropped returns early.
    if (project != nullptr)
    {
        table.scheduleContainer = schedule;
        table.projectContainer = project;
    }

    xstartList (project != nullptr);
}

XSchedulerEditor::~XSchedulerEditor()
{
    // The list is stopped while the table member still exists; members are destroyed after this
    // body and before the base class.
    xstopList();
}

bool XSchedulerEditor::xisListContainer() const
{
    return dynamic_cast<XProjectScheduleContainer*> (modelContainer) != nullptr;
}

bool XSchedulerEditor::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);
    return editingState && supportDragAndDrop && data != nullptr && data->dragKind == QUELTO_DRAG_PRESET;
}

void XSchedulerEditor::itemDropped (const SourceDetails& details)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);
    // The payload is read as a preset only when the drag kind says so; any other drag gives null
    // and is turned away below.
    auto* preset = data != nullptr && data->dragKind == QUELTO_DRAG_PRESET ? static_cast<XProjectPreset*> (data->payload) : nullptr;

    if (! editingState || ! supportDragAndDrop || preset == nullptr || table.scheduleContainer == nullptr || table.projectContainer == nullptr)
        return;

    xsetDisplaySelected();
    autoSelectNewComponent = true;
    // The old selection is cleared before the new entry is added, so the entry is not selected on
    // top of it.
    xdeSelectAll();

    auto entry = XObjectFactory::XcreateOwned<XProjectScheduleComponent> (XSchedulerRows::scheduleEntryID, modelContainer->XgetContainerObject());

    if (entry != nullptr)
    {
        entry->componentID = 0;
        entry->displayOrder = -1;
        // Only the ID is copied, so the entry keeps no pointer to the dragged preset.
        entry->presetID = preset->presetID;
        entry->name = "Schedule_1";

        // The container owns the entry once it has accepted it. On a refusal the local owner keeps
        // it and deletes it at the end of this block.
        if (XdropOrPasteComponentToContainer (entry.get()))
            entry.release();
    }

    xendDrop();
}
