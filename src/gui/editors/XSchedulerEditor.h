#pragma once

#include "gui/editors/XListEditorFrame.h"

class XProjectContainer;
class XProjectScheduleComponent;
class XProjectScheduleContainer;

/** The table of a project's schedule: one row per entry with its preset, start date and time,
    recurrence and end date picked from combo boxes; the name cell renames, the last cell
    deletes. */
class XSchedulerTable : public XListEditorTable
{
public:
    XSchedulerTable();
    ~XSchedulerTable() override;

    bool XupdateStringValue (int row, int column, juce::String& text) override;
    bool XupdateComboBoxValue (int row, int column, int itemID) override;
    bool XperformAction (int row, int column, QueltoTableAction action) override;
    int getNumRows() override { return rows.size(); }
    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;

    /** Sets the combos of one row from its entry, then repaints it or re-sorts by date. */
    void xupdateEntireRow (int row, XProjectScheduleComponent* entry);

    XProjectScheduleContainer* scheduleContainer = nullptr;
    XProjectContainer* projectContainer = nullptr;
    juce::Array<XProjectScheduleComponent*> rows;

    /** The choices of the date, time and recurrence combos: IDs and texts in step. */
    static int C_yearID[51], C_monthID[13], C_dayID[32], C_hourID[25], C_minID[61], C_recurringID[5];
    static juce::String C_yearList[51], C_monthList[13], C_dayList[32], C_hourList[25], C_minList[61], C_recurringList[5];

protected:
    int xfillRows() override;

private:
    XProjectScheduleComponent* xentry (int row) const;
    static void xsetComboFromEntry (XComboBoxTableComponent& combo, int column, const XProjectScheduleComponent& entry);
};

/** The editor of a project's schedule (a table, not a drawing); presets dragged from the
    palette become entries. */
class XSchedulerEditor : public XListEditor
{
public:
    explicit XSchedulerEditor (XBaseContainer* container);
    ~XSchedulerEditor() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    XSchedulerTable table;

protected:
    bool xisListContainer() const override;
};
