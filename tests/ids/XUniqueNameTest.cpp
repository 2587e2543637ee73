#include "ids/XUniqueName.h"

#include <gtest/gtest.h>

TEST (XUniqueNameTest, GeneratesTheNextFreeCandidate)
{
    XUniqueName names;

    for (auto name : { "Gain", "Gain-1", "Gain 7", "Gain_9", "Mix 0", "Gain7", "7", "Gain-0" })
        names.XaddName (name);

    const std::pair<const char*, const char*> cases[] = {
        { "Gain", "Gain-1" }, { "Gain-1", "Gain-2" }, { "Gain 7", "Gain 8" }, { "Gain_9", "Gain_10" },
        { "Mix 0", "Mix 1" }, { "Gain7", "Gain7-1" }, { "7", "7-1" }, { "Free", "Free" }, { "Gain-0", "Gain-1" },
    };

    for (auto& c : cases)
        EXPECT_EQ (names.XgenerateName (c.first), juce::String (c.second)) << c.first;

    EXPECT_EQ (names.XgenerateName ("Big 99999999999999999999999"), "Big 99999999999999999999999");
    names.XaddName ("Big 99999999999999999999999");
    EXPECT_EQ (names.XgenerateName ("Big 99999999999999999999999"), "Big 99999999999999999999999-1");
}

TEST (XUniqueNameTest, NamesAreComparedWithoutCaseAndReleased)
{
    XUniqueName names;
    names.XaddName ("Gain");
    EXPECT_TRUE (names.XisNameUsed ("GAIN"));
    EXPECT_TRUE (names.XisNameUsed ("gain"));
    names.XreleaseName ("gAIN");
    EXPECT_FALSE (names.XisNameUsed ("Gain"));
    names.XreleaseName ("never registered");
}
