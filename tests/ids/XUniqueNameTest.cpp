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

TEST (XUniqueNameTest, RaisesOnlyTheNumbersOwnDigitsAfterASeparator)
{
    // Leading zeros, letters beyond ASCII before the number, the largest number still raised
    // and the first one too large, and the empty name.
    const std::pair<const char*, const char*> cases[] = {
        { "Amp 007", "Amp 007-1" }, { "Amp 00", "Amp 00-1" }, { "Amp 010", "Amp 010-1" }, { "Amp_0", "Amp_1" },
        { "Grüße 9", "Grüße 10" }, { "Ü-0", "Ü-1" }, { "Fünf-ß9", "Fünf-ß9-1" }, { "Straße", "Straße-1" },
        { "Max 9223372036854775799", "Max 9223372036854775800" }, { "Max 9223372036854775800", "Max 9223372036854775800-1" },
        { "-5", "-6" }, { " 9", " 10" }, { "", "-1" },
    };

    XUniqueName names;

    for (auto& c : cases)
    {
        const auto name = juce::String (juce::CharPointer_UTF8 (c.first));
        names.XaddName (name);
        EXPECT_EQ (names.XgenerateName (name), juce::String (juce::CharPointer_UTF8 (c.second))) << c.first;
    }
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

    // Names beyond ASCII: the key stays the hash of the text as the framework upper-cases it.
    for (auto [added, asked] : { std::pair { "Grüße", "GRÜSSE" }, { "Ärger 2", "äRGER 2" }, { "Έλα", "έλα" }, { "Вход 1", "вход 1" } })
    {
        const auto name = juce::String (juce::CharPointer_UTF8 (added));
        const auto other = juce::String (juce::CharPointer_UTF8 (asked));
        EXPECT_EQ (XUniqueName::XnameKey (name), (juce::uint64) name.toUpperCase().hashCode64()) << added;
        EXPECT_EQ (XUniqueName::XnameKey (other) == XUniqueName::XnameKey (name), other.toUpperCase() == name.toUpperCase()) << asked;
    }
}

TEST (XUniqueNameTest, FirstFreeNameIsTheEndOfTheProbeChainThroughAddsAndReleases)
{
    // The remembered chain ends must give what probing candidate by candidate gives, also
    // after names in the middle of a chain are released and taken again.
    XUniqueName remembered, probed;
    juce::Random random (23);
    juce::StringArray added, everAdded;
    const char* bases[] = { "Amp", "amp", "Amp 3", "Speaker_9", "Amp-2", "Mix" };

    const auto probe = [&probed] (juce::String name)
    {
        while (probed.XisNameUsed (name))
            name = probed.XgenerateName (name);

        return name;
    };

    for (int step = 0; step < 1200; ++step)
    {
        if (added.size() > 0 && random.nextInt (4) == 0)
        {
            const auto name = added[random.nextInt (added.size())];
            added.removeString (name);
            remembered.XreleaseName (name);
            probed.XreleaseName (name);
            continue;
        }

        const juce::String base = bases[random.nextInt (juce::numElementsInArray (bases))];
        const auto expected = probe (base);
        ASSERT_EQ (remembered.XfirstFreeName (base), expected) << "step " << step;
        remembered.XaddName (expected);
        probed.XaddName (expected);
        added.add (expected);
        everAdded.addIfNotAlreadyThere (expected);
    }

    // Both registers use the same table: every name ever added is checked against the list of
    // those still registered, so that a name lost or kept by the table's own removals shows.
    for (const auto& name : everAdded)
        EXPECT_EQ (remembered.XisNameUsed (name), added.contains (name, true)) << name;

    remembered.XclearNames();
    EXPECT_EQ (remembered.XfirstFreeName ("Amp"), "Amp");
}
