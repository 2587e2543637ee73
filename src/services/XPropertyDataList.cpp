#include "services/XPropertyDataList.h"

XPropertyDataList::XPropertyDataList()
{
    for (int i = 0; i < C_propertyCount; ++i)
        entries[i].propertyID = i;
}

XPropertyData* XPropertyDataList::xentry (QueltoPropertyID id)
{
    // The IDs come from code, not from files; a wrong one must not write outside the table.
    if (id < 0 || id >= C_propertyCount)
    {
        jassertfalse;
        return nullptr;
    }

    return &entries[id];
}

void XPropertyDataList::xforget (XPropertyData& entry)
{
    entry.present = entry.severalObjects = entry.readOnly = entry.sameValue = entry.optionsGiven = false;
    entry.optionNames.clear();
    entry.optionIDs.clear();
}

void XPropertyDataList::XclearAll()
{
    for (auto& entry : entries)
        xforget (entry);
}

void XPropertyDataList::XaddPropertyData (QueltoPropertyID id, bool readOnly, juce::var value)
{
    auto* entry = xentry (id);

    if (entry == nullptr)
        return;

    if (readOnly)
        entry->readOnly = true;

    if (entry->present)
    {
        entry->severalObjects = true;

        if (! (entry->value == value))
            entry->sameValue = false;
    }
    else
    {
        entry->value = value;
        entry->present = true;
        entry->sameValue = true;
    }
}

void XPropertyDataList::XremovePropertyData (QueltoPropertyID id)
{
    if (auto* entry = xentry (id))
        xforget (*entry);
}

void XPropertyDataList::XsetPropertyOptions (QueltoPropertyID id, const juce::StringArray& names, const juce::Array<int>& ids)
{
    auto* entry = xentry (id);

    if (entry == nullptr)
        return;

    if (! entry->optionsGiven)
    {
        entry->optionsGiven = true;
        entry->optionNames = names;
        entry->optionIDs = ids;
        return;
    }

    juce::StringArray keptNames;
    juce::Array<int> keptIDs;

    for (int i = 0; i < entry->optionNames.size(); ++i)
    {
        if (names.contains (entry->optionNames[i]))
        {
            keptNames.add (entry->optionNames[i]);
            keptIDs.add (i < entry->optionIDs.size() ? entry->optionIDs[i] : 0);
        }
    }

    entry->optionNames = keptNames;
    entry->optionIDs = keptIDs;
}

const XPropertyData& XPropertyDataList::XgetPropertyData (QueltoPropertyID id) const
{
    static const XPropertyData empty;
    return (id < 0 || id >= C_propertyCount) ? empty : entries[id];
}
