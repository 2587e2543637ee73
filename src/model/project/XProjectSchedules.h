#pragma once

#include "model/core/XUndoableContainer.h"
#include "model/project/XReference.h"

/** How often a schedule entry recurs; the value indexes XProjectScheduleComponent::C_recurringName. */
using QueltoScheduleRecurringType = juce::int32;

/** One schedule entry: recall a project preset at a local date and time, once or recurring
    daily, weekly, monthly or yearly until an end date. */
class XProjectScheduleComponent : public XNamedComponent,
                                  public XReferenceHolder
{
public:
    XProjectScheduleComponent() = default;
    ~XProjectScheduleComponent() override = default;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXML (juce::XmlElement* element) override;

    /** Refuses (false, logged) a recurrence outside the recurrence table. */
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    /** Sets the recurrence; a one-time entry that starts recurring gets an end one day after
        its start. A type outside the table is refused (false, logged). */
    bool XsetRecurringType (QueltoScheduleRecurringType type);

    /** Writes the entry's SCHEDULE line of a schedule configuration file in one write. */
    void XgenerateScheduleConfigFile (juce::OutputStream* stream);

    /** The SCHEDULE line itself, line feed included; empty for a recurrence outside the table. */
    juce::String XgetScheduleConfigLine() const;

    /** The entry's preset as the project's references see it. */
    void XforEachReference (const XReferenceVisit& visit) override;

    static bool XisValidRecurringType (QueltoScheduleRecurringType type) noexcept { return type >= 0 && type < C_recurringTypeCount; }

    /** The entry's time of day in minutes after midnight: the hour and minute the user chose,
        which is the start's local time except on the night the clocks go forward, when that
        time does not exist on the entry's date and the start is the instant the local-time
        conversion moved it to (02:30 becomes 03:30 that day). The schedule line and the table
        take it; every other day keeps it. */
    int XgetTimeOfDay() const;

    /** A local date: month 1-12, weekday 0 (Sunday) to 6. */
    struct Date
    {
        int year = 1900, month = 1, day = 0, weekday = 0;
    };

    /** The entry's own local date: the start's, except where the time of day chosen was skipped
        by a gap that runs to midnight (23:30 that night becomes 00:30 of the next date), when it
        is the date chosen, the day before the start's. The schedule line's date fields and the
        table take it. */
    Date XgetStartDate() const;

    /** Sets the start to the local date (month 0-11; a day past the month's end rolls over)
        at the time of day given in minutes after midnight. True when that time does not exist
        on that date, so that the start moved and the time of day is kept beside it. */
    bool XsetStart (int year, int month, int day, int minutes);

    /** A time of day in minutes after midnight as the files and schedule lines write it, "HH:MM". */
    static juce::String XtimeOfDayText (int minutes);

    juce::uint16 presetID = 1000;
    juce::int64 startTime = 0;
    juce::int64 endTime = 0;
    QueltoScheduleRecurringType recurringType = 0;

    /** The time of day chosen, in minutes after midnight, or C_startsTimeOfDay: the start's
        own local time. Saved (TIME_OF_DAY="HH:MM") as read from the file, or, once the user set
        the start, only while it differs from the start's local time, so every other entry saves
        as before and older programs read the start as it is. */
    int timeOfDay = C_startsTimeOfDay;

    /** Whether timeOfDay is the file's TIME_OF_DAY, not yet replaced by a start the user set:
        then it is written back as read, whatever the time zone of this computer makes of it. */
    bool timeOfDayFromFile = false;
    static constexpr int C_startsTimeOfDay = -1;

    static constexpr int C_recurringTypeCount = 5;
    static const juce::String C_recurringName[C_recurringTypeCount];
    static constexpr juce::int64 C_oneDayMilliseconds = 86400000;
};

/** A list of schedule entries with unique names (without regard to letter case): the
    project's own list and each site master's. */
class XProjectScheduleContainer : public XNamedContainer
{
public:
    XProjectScheduleContainer();
    ~XProjectScheduleContainer() override = default;

    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;

    /** Refuses (logged) a list that holds presets: they belong to the project's preset list
        and would not be read back from here. */
    bool XloadXML (juce::XmlElement* element) override;

    /** Schedule entries only. */
    bool XacceptsChildObjectID (QueltoObjectID objectID) const override;

    /** The scheduler editor of the list (panel type 3). */
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;

    /** Inserts every entry into the list, sorted by name (exact) or by start time; the list is
        not emptied first and equal keys do not keep their child order. */
    void XfillScheduleList (juce::Array<XProjectScheduleComponent*>& list, bool byName);

    /** "System Scheduler Editor". */
    int XgetEditorLabelRow() const override { return C_editorLabelRow; }

    static const juce::String C_allowedXMLNode[1];
    static constexpr int C_editorLabelRow = 703;
};
