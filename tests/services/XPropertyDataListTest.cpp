/*
 * Drives one property list through adding, merging, option lists, removal and clearing, and reads
 * the merged entry back by ID after each stage. The stages build on each other, so their order
 * matters.
 */
#include "services/XPropertyDataList.h"

#include <gtest/gtest.h>

TEST (XPropertyDataListTest, MergesTheValuesOfSeveralObjects)
{
    XPropertyDataList list;
    list.XaddPropertyData (3, false, juce::var ("A"));
    EXPECT_TRUE (list.XgetPropertyData (3).present);
    EXPECT_FALSE (list.XgetPropertyData (3).severalObjects);
    EXPECT_TRUE (list.XgetPropertyData (3).sameValue);

    // A difference sticks: the third value equals the first, yet sameValue stays false, and one
    // read-only object makes the merged entry read-only.
    list.XaddPropertyData (3, true, juce::var ("B"));
    list.XaddPropertyData (3, false, juce::var ("A"));
    EXPECT_TRUE (list.XgetPropertyData (3).severalObjects);
    EXPECT_FALSE (list.XgetPropertyData (3).sameValue);
    EXPECT_TRUE (list.XgetPropertyData (3).readOnly);
    EXPECT_EQ (list.XgetPropertyData (3).value.toString(), "A");

    list.XsetPropertyOptions (10, { "X", "Y", "Z" }, { 1, 2, 3 });
    // Only options common to both calls remain, with the first call's order and IDs: 1 and 3, not
    // 8 and 9.
    list.XsetPropertyOptions (10, { "Z", "X" }, { 9, 8 });
    EXPECT_EQ (list.XgetPropertyData (10).optionNames.joinIntoString (","), "X,Z");
    EXPECT_EQ (list.XgetPropertyData (10).optionIDs, juce::Array<int> ({ 1, 3 }));

    list.XremovePropertyData (3);
    EXPECT_FALSE (list.XgetPropertyData (3).present);
    list.XaddPropertyData (3, false, juce::var ("C"));
    EXPECT_EQ (list.XgetPropertyData (3).value.toString(), "C");
    EXPECT_FALSE (list.XgetPropertyData (3).readOnly);

    list.XclearAll();
    EXPECT_FALSE (list.XgetPropertyData (10).present);
    EXPECT_TRUE (list.XgetPropertyData (10).optionNames.isEmpty());
    EXPECT_FALSE (list.XgetPropertyData (500).present) << "an ID beyond the table reads as empty";
}
