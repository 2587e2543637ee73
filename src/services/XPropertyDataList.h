#pragma once

#include "services/QueltoObjectID.h"

#include <juce_core/juce_core.h>

/** One property row as the selected objects fill it. */
struct XPropertyData
{
    juce::int32 propertyID = 0;
    juce::var value;
    bool present = false;
    bool severalObjects = false;
    bool readOnly = false;
    bool sameValue = false;
    bool optionsGiven = false;
    juce::StringArray optionNames;
    juce::Array<int> optionIDs;
};

/** The exchange record between the selected objects and the property sheet: one entry per
    property ID, merging what several objects supply for the same property. */
class XPropertyDataList
{
public:
    static constexpr int C_propertyCount = 213;

    XPropertyDataList();

    /** Forgets what the objects added; property IDs and stored values stay. */
    void XclearAll();

    /** Merges one object's value: the first value stands, later different values clear
        "same value"; read-only sticks once any object asks for it. */
    void XaddPropertyData (QueltoPropertyID id, bool readOnly, juce::var value);

    /** Withdraws a property that an earlier call added. */
    void XremovePropertyData (QueltoPropertyID id);

    /** Gives the choices of a combo-box property; later calls keep only common choices. */
    void XsetPropertyOptions (QueltoPropertyID id, const juce::StringArray& names, const juce::Array<int>& ids);

    /** The entry of a property; an ID outside 0..212 gives an empty entry. */
    const XPropertyData& XgetPropertyData (QueltoPropertyID id) const;

private:
    XPropertyData* xentry (QueltoPropertyID id);

    /** Forgets what the objects added to one entry; its ID and stored value stay. */
    static void xforget (XPropertyData& entry);

    XPropertyData entries[C_propertyCount];
};
