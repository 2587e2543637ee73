#include "model/project/XProjectSchedules.h"

#include "model/devices/XDeviceEditors.h"
#include "model/project/XProjectPresets.h"
#include "model/project/XProjectReferences.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <ctime>

const juce::String XProjectScheduleComponent::C_recurringName[C_recurringTypeCount] = {
    "OneTime", "Daily", "Weekly", "Monthly", "Yearly"
};

const juce::String XProjectScheduleContainer::C_allowedXMLNode[1] = { "SCHEDULE_OBJECT" };

namespace XProjectSchedulesTime
{
    /** The local calendar fields of a millisecond time; 1900-01-00 00:00, Sunday, when the
        conversion fails. */
    struct LocalFields
    {
        int year = 1900, month = 1, day = 0, hour = 0, minute = 0, weekday = 0;
    };

    LocalFields localFields (juce::int64 milliseconds)
    {
        LocalFields fields;
        const auto seconds = (std::time_t) (milliseconds / 1000);
        std::tm local {};

        if (localtime_r (&seconds, &local) != nullptr)
        {
            fields.year = local.tm_year + 1900;
            fields.month = local.tm_mon + 1;
            fields.day = local.tm_mday;
            fields.hour = local.tm_hour;
            fields.minute = local.tm_min;
            fields.weekday = local.tm_wday;
        }

        return fields;
    }

    juce::String dateText (const LocalFields& f)
    {
        return juce::String::formatted ("%04d-%02d-%02d", f.year, f.month, f.day);
    }

    juce::String timeText (int minutes)
    {
        return juce::String::formatted ("%02d:%02d", minutes / 60, minutes % 60);
    }

    /** "HH:MM" of a time of day, or C_startsTimeOfDay for any other text. */
    int readTimeText (const juce::String& text)
    {
        const auto digit = [&text] (int i) { return juce::CharacterFunctions::isDigit (text[i]) ? (int) (text[i] - '0') : -100; };

        if (text.length() != 5 || text[2] != ':')
            return XProjectScheduleComponent::C_startsTimeOfDay;

        const int hour = digit (0) * 10 + digit (1), minute = digit (3) * 10 + digit (4);
        return juce::isPositiveAndBelow (hour, 24) && juce::isPositiveAndBelow (minute, 60) ? hour * 60 + minute
                                                                                           : XProjectScheduleComponent::C_startsTimeOfDay;
    }

    /** The instant of a local date (month 0-11) at a time of day: in an hour the clocks repeat,
        its first pass, whatever conversion came before; a time the clocks skip that night (or
        a day past the month's end) as the local-time conversion gives it, moved by the gap. */
    juce::int64 localInstant (int year, int month, int day, int minutes)
    {
        const auto instants = XUtility::XinstantsOfLocalTime (year, month + 1, day, minutes / 60, minutes % 60, 0);

        if (! instants.empty())
            return instants.front() * 1000;

        return juce::Time (year, month, day, minutes / 60, minutes % 60, 0, 0, true).toMilliseconds();
    }

    /** The local date a day before another's, its weekday included (noon: no night the clocks
        change can move it off that date). */
    LocalFields dayBefore (const LocalFields& date)
    {
        auto before = localFields (localInstant (date.year, date.month - 1, date.day - 1, 12 * 60));
        before.hour = before.minute = 0;
        return before;
    }

    /** The entry's own local date and time of day: those of the start, unless the start is
        where the kept time of day was moved to by a night the clocks skip it. Then the date is
        the start's, or the day before where the skipped time ends that day (a gap that runs to
        midnight moves the start to the next date). A start changed otherwise, or read in
        another time zone, has its own date and time. */
    struct EntryDay
    {
        LocalFields date;
        int minutes = 0;
    };

    EntryDay entryDay (int timeOfDay, juce::int64 start)
    {
        const auto date = localFields (start);

        if (timeOfDay >= 0)
        {
            if (localInstant (date.year, date.month - 1, date.day, timeOfDay) == start)
                return { date, timeOfDay };

            const auto before = dayBefore (date);

            if (localInstant (before.year, before.month - 1, before.day, timeOfDay) == start)
                return { before, timeOfDay };
        }

        return { date, date.hour * 60 + date.minute };
    }
}

//==============================================================================
void XProjectScheduleComponent::XobjectInitialize()
{
    presetID = XProjectPreset::C_noPresetID;
    startTime = endTime = juce::Time::currentTimeMillis();
    recurringType = 0;
    XNamedComponent::XobjectInitialize();
}

void XProjectScheduleComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XNamedComponent::XobjectClone (target, deep);

    auto* entry = dynamic_cast<XProjectScheduleComponent*> (target);

    if (entry == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectScheduleComponent::XobjectClone: Invalid object type!");
        return;
    }

    entry->presetID = presetID;
    entry->startTime = startTime;
    entry->timeOfDay = timeOfDay;
    entry->timeOfDayFromFile = timeOfDayFromFile;
    entry->recurringType = recurringType;
    entry->endTime = endTime;
}

bool XProjectScheduleComponent::XloadXML (juce::XmlElement* element)
{
    return XSizableComponent::XloadXML (element);
}

bool XProjectScheduleComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XNamedComponent::XloadXMLAttribute (element);
    presetID = XProjectPreset::XreadPresetID (element, "PRESET_ID", XProjectPreset::C_invalidPresetID);

    startTime = XXMLUtility::XreadText (element, "DATETIME").getLargeIntValue();
    recurringType = XXMLUtility::XreadInt (element, "TYPE");
    endTime = XXMLUtility::XreadText (element, "END_DATE").getLargeIntValue();
    timeOfDay = C_startsTimeOfDay;
    timeOfDayFromFile = false;

    // The time of day chosen, where the start had to move from it; without it (every older
    // file) the start's local time, as always.
    if (element != nullptr && element->hasAttribute ("TIME_OF_DAY"))
    {
        const auto text = element->getStringAttribute ("TIME_OF_DAY");
        timeOfDay = XProjectSchedulesTime::readTimeText (text);
        timeOfDayFromFile = timeOfDay != C_startsTimeOfDay;

        if (timeOfDay == C_startsTimeOfDay)
            XLogger::Xlog (XLOG_ERROR, "XProjectScheduleComponent::XloadXMLAttribute: Invalid time of day \"" + XLogger::XoutsideText (text)
                                           + "\" in schedule " + XLogger::XoutsideText (name) + ": the start's own time is taken");
    }

    // An entry without a valid preset is written without its times and type; one whose preset
    // number cannot be read would lose them, so it is refused.
    if (XXMLUtility::XhasAttribute (element, "PRESET_ID")
        && ! juce::isPositiveAndBelow (XUtility::XatoiText (XXMLUtility::XreadText (element, "PRESET_ID")), 65536))
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectScheduleComponent::XloadXMLAttribute: Invalid preset ID:" + XXMLUtility::XreadText (element, "PRESET_ID")
                                       + " in schedule " + name);
        return false;
    }

    // The recurrence names the line of the configuration file; there is no name to give a
    // value outside the table, so such an entry is refused rather than read past the table.
    if (! XisValidRecurringType (recurringType))
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectScheduleComponent::XloadXMLAttribute: Invalid recurring type:"
                                       + juce::String (recurringType) + " in schedule " + name);
        recurringType = 0;
        return false;
    }

    return true;
}

bool XProjectScheduleComponent::XupdateXML (juce::FileOutputStream* stream, bool, bool touchPanelForm, bool panelFileForm)
{
    return XXMLUtility::XappendText (stream, "\n<SCHEDULE_OBJECT")
        && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</SCHEDULE_OBJECT>");
}

bool XProjectScheduleComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XNamedComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    if (presetID == XProjectPreset::C_invalidPresetID)
        return true;

    // A time of day read from the file goes back as it was read, also where this computer's
    // time zone does not make the start of it (an entry saved abroad keeps it for home); one
    // the user set here only while the start had to move from it.
    const auto start = XProjectSchedulesTime::localFields (startTime);
    const bool writeTimeOfDay = timeOfDay != C_startsTimeOfDay && (timeOfDayFromFile || timeOfDay != start.hour * 60 + start.minute);

    return XXMLUtility::XappendTagValue (stream, " PRESET_ID=\"", (int) presetID)
        && XXMLUtility::XappendTagValue (stream, " DATETIME=\"", startTime)
        && XXMLUtility::XappendTagValue (stream, " END_DATE=\"", endTime)
        && XXMLUtility::XappendTagValue (stream, " TYPE=\"", recurringType)
        && (! writeTimeOfDay || XXMLUtility::XappendAttribute (stream, "TIME_OF_DAY", XProjectSchedulesTime::timeText (timeOfDay)));
}

int XProjectScheduleComponent::XgetTimeOfDay() const
{
    return XProjectSchedulesTime::entryDay (timeOfDay, startTime).minutes;
}

XProjectScheduleComponent::Date XProjectScheduleComponent::XgetStartDate() const
{
    const auto day = XProjectSchedulesTime::entryDay (timeOfDay, startTime).date;
    return { day.year, day.month, day.day, day.weekday };
}

juce::String XProjectScheduleComponent::XtimeOfDayText (int minutes)
{
    return XProjectSchedulesTime::timeText (minutes);
}

bool XProjectScheduleComponent::XsetStart (int year, int month, int day, int minutes)
{
    minutes = juce::jlimit (0, 24 * 60 - 1, minutes);
    startTime = XProjectSchedulesTime::localInstant (year, month, day, minutes);
    timeOfDay = minutes;
    timeOfDayFromFile = false;
    XpropagateParentModifiedState (true);

    const auto start = XProjectSchedulesTime::localFields (startTime);
    return start.hour * 60 + start.minute != minutes;
}

bool XProjectScheduleComponent::XsetRecurringType (QueltoScheduleRecurringType type)
{
    if (! XisValidRecurringType (type))
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectScheduleComponent::XsetRecurringType: Invalid recurring type:" + juce::String (type));
        return false;
    }

    if (type != 0 && recurringType == 0)
        endTime = startTime + C_oneDayMilliseconds;

    recurringType = type;
    XpropagateParentModifiedState (true);
    return true;
}

juce::String XProjectScheduleComponent::XgetScheduleConfigLine() const
{
    using namespace XProjectSchedulesTime;

    if (! XisValidRecurringType (recurringType))
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectScheduleComponent::XgenerateScheduleConfigFile: Invalid recurring type:" + juce::String (recurringType));
        return {};
    }

    // The date fields are the entry's own date, which a night the clocks skip the time of day
    // can leave a day before the start.
    const auto day = entryDay (timeOfDay, startTime);
    const auto end = recurringType != 0 ? localFields (endTime) : day.date;

    return "<SCHEDULE" + XXMLUtility::XattributeText ("TYPE", C_recurringName[recurringType])
         + XXMLUtility::XattributeText ("PRESET", juce::String ((int) presetID))
         + XXMLUtility::XattributeText ("START_DATE", dateText (day.date))
         + XXMLUtility::XattributeText ("END_DATE", dateText (end))
         + XXMLUtility::XattributeText ("TIME", timeText (day.minutes))
         + XXMLUtility::XattributeText ("MONTH", juce::String (day.date.month))
         + XXMLUtility::XattributeText ("DAY", juce::String (day.date.day))
         + XXMLUtility::XattributeText ("DAY_OF_WEEK", juce::String (day.date.weekday))
         + "></SCHEDULE>\n";
}

void XProjectScheduleComponent::XgenerateScheduleConfigFile (juce::OutputStream* stream)
{
    // A schedule of a preset that went recalls nothing: it is left out (the project's compile
    // names it), or the next preset of that number would be recalled in its place.
    if (auto* references = XProjectReferences::XofObject (this))
    {
        if (references->XcheckReference (XReference::XofPreset (presetID), *this) == XProjectReferences::State::dangles)
        {
            XLogger::Xlog (XLOG_WARNING, "XProjectScheduleComponent::XgenerateScheduleConfigFile: " + XLogger::XoutsideText (name)
                                             + " recalls preset " + juce::String ((int) presetID) + ", which is gone, and is left out");
            return;
        }
    }

    const auto line = XgetScheduleConfigLine();

    if (line.isNotEmpty())
        XXMLUtility::XappendText (stream, line);
}

void XProjectScheduleComponent::XforEachReference (const XReferenceVisit& visit)
{
    auto reference = XReference::XofPreset (presetID);
    visit (reference);

    if (reference.preset != presetID)
    {
        presetID = reference.preset;
        XpropagateParentModifiedState (true);
    }
}

//==============================================================================
XProjectScheduleContainer::XProjectScheduleContainer()
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
    containerType = 5;
}

bool XProjectScheduleContainer::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    return XXMLUtility::XappendText (stream, "\n<SCHEDULER")
        && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XupdateContainerXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</SCHEDULER>");
}

bool XProjectScheduleContainer::XloadXML (juce::XmlElement* element)
{
    if (element != nullptr)
    {
        for (auto* child : element->getChildIterator())
        {
            if (XXMLUtility::XtagIs (child, "PROJECT_PRESET") || XXMLUtility::XtagIs (child, "PROJECT_PRESET_LIST"))
            {
                XLogger::Xlog (XLOG_ERROR, "XProjectScheduleContainer::XloadXML: A preset inside the scheduler:" + child->getTagName());
                return false;
            }
        }
    }

    return XNamedContainer::XloadXML (element);
}

bool XProjectScheduleContainer::XacceptsChildObjectID (QueltoObjectID objectID) const
{
    return XisChildOfClass (objectID, "XProjectScheduleComponent");
}

namespace XProjectSchedulesSort
{
    struct ByName
    {
        static int compareElements (const XProjectScheduleComponent* a, const XProjectScheduleComponent* b)
        {
            return a->name.compare (b->name);
        }
    };

    struct ByStart
    {
        static int compareElements (const XProjectScheduleComponent* a, const XProjectScheduleComponent* b)
        {
            return a->startTime < b->startTime ? -1 : (a->startTime > b->startTime ? 1 : 0);
        }
    };
}

void XProjectScheduleContainer::XfillScheduleList (juce::Array<XProjectScheduleComponent*>& list, bool byName)
{
    XProjectSchedulesSort::ByName nameOrder;
    XProjectSchedulesSort::ByStart startOrder;

    for (auto* child : children)
    {
        if (auto* entry = dynamic_cast<XProjectScheduleComponent*> (child))
        {
            if (byName)
                list.addSorted (nameOrder, entry);
            else
                list.addSorted (startOrder, entry);
        }
    }
}

bool XProjectScheduleContainer::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    panelType = 3;

    if (auto* editor = XDeviceEditors::XcreateEditor (220015, owner, this))
        editors.add (editor);

    return true;
}
