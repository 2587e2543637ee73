#include "model/ModelFixtures.h"

#include "model/core/XReleasedIDTable.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ModelFixtures;

namespace
{
    using Entries = std::vector<std::pair<juce::int16, juce::uint16>>;
    using Reference = juce::HashMap<juce::int16, juce::uint16>;

    Entries entriesOf (const XReleasedIDTable& table)
    {
        Entries entries;
        table.forEach ([&entries] (juce::int16 key, juce::uint16 value) { entries.emplace_back (key, value); });
        return entries;
    }

    Entries entriesOf (const Reference& map)
    {
        Entries entries;

        for (Reference::Iterator it (map); it.next();)
            entries.emplace_back (it.getKey(), it.getValue());

        return entries;
    }

    /** What a walk of the map hands out: its first entry whose value is not 0, taken out. */
    bool takeFirstNonZero (Reference& map, juce::int16& key, juce::uint16& value)
    {
        for (Reference::Iterator it (map); it.next();)
        {
            if (it.getValue() != 0)
            {
                key = it.getKey();
                value = it.getValue();
                map.remove (key);
                return true;
            }
        }

        return false;
    }
}

// The table stands in for the framework's hash map the allocator was defined on: the same
// entries in the same iteration order after any mix of releases, removals and take-backs, over
// keys of both signs, 0 (a child that never had an ID) and enough entries to grow it four times.
TEST (XReleasedIDTableTest, EveryStepKeepsTheOrderOfTheHashMap)
{
    struct Phase
    {
        const char* what;
        int steps, lowestKey, highestKey, setWeight, removeWeight, takeWeight;
    };

    const Phase phases[] = {
        { "mixed small keys", 4000, -40, 400, 5, 2, 3 },
        { "mass release across the sign", 6000, -3000, 3000, 9, 0, 1 },
        { "take everything back", 7000, -3000, 3000, 0, 0, 1 },
        { "release, remove and take again", 5000, -200, 12000, 4, 3, 3 },
    };

    XReleasedIDTable table;
    Reference reference (101);
    juce::Random random (37);
    int checks = 0;

    for (const auto& phase : phases)
    {
        SCOPED_TRACE (phase.what);

        for (int step = 0; step < phase.steps; ++step)
        {
            const auto key = (juce::int16) (phase.lowestKey + random.nextInt (phase.highestKey - phase.lowestKey + 1));
            const int pick = random.nextInt (phase.setWeight + phase.removeWeight + phase.takeWeight);

            if (pick < phase.setWeight)
            {
                // A released ID maps to itself, and a second release leaves the entry alone.
                if (! reference.contains (key))
                    reference.set (key, (juce::uint16) key);

                if (! table.contains (key))
                    table.set (key, (juce::uint16) key);
            }
            else if (pick < phase.setWeight + phase.removeWeight)
            {
                reference.remove (key);
                table.remove (key);
            }
            else
            {
                juce::int16 expectedKey = 0, takenKey = 0;
                juce::uint16 expectedValue = 0, takenValue = 0;
                const bool expected = takeFirstNonZero (reference, expectedKey, expectedValue);
                ASSERT_EQ (table.takeFirstNonZero (takenKey, takenValue), expected) << "step " << step;
                ASSERT_EQ (takenKey, expectedKey) << "step " << step;
                ASSERT_EQ (takenValue, expectedValue) << "step " << step;
            }

            ASSERT_EQ (table.size(), reference.size()) << "step " << step;
            ASSERT_EQ (table.getNumSlots(), reference.getNumSlots()) << "step " << step;

            if (step % 251 == 0 || step == phase.steps - 1)
            {
                ASSERT_EQ (entriesOf (table), entriesOf (reference)) << "step " << step;
                ++checks;
            }
        }
    }

    EXPECT_GE (reference.getNumSlots(), 101 * 16) << "the table grew as the map does";
    EXPECT_GT (checks, 80);
}

TEST (XReleasedIDTableTest, AReplacedValueKeepsItsPlaceAndAZeroValueIsNeverHandedOut)
{
    XReleasedIDTable table;
    table.set (0, 0);       // a child removed before it had an ID
    table.set (101, 101);   // slot 0, in front of key 0
    table.set (5, 5);
    table.set (101, 7);     // replaced where it stands

    const Entries expected { { 101, 7 }, { 0, 0 }, { 5, 5 } };
    EXPECT_EQ (entriesOf (table), expected);

    juce::int16 key = 0;
    juce::uint16 value = 0;
    ASSERT_TRUE (table.takeFirstNonZero (key, value));
    EXPECT_EQ (value, 7);
    ASSERT_TRUE (table.takeFirstNonZero (key, value));
    EXPECT_EQ (key, 5);
    EXPECT_FALSE (table.takeFirstNonZero (key, value)) << "only the 0 entry is left";
    EXPECT_EQ (table.size(), 1);

    table.set (3, 3);
    ASSERT_TRUE (table.takeFirstNonZero (key, value)) << "a release below the last take is found again";
    EXPECT_EQ (key, 3);
}

class XReleasedIDOrderTest : public ModelTest {};

// IDs that share a slot come back newest first, slots in ascending order; IDs past the sign
// of a short (40000 is -25536 as a key) sort by their unsigned widening.
TEST_F (XReleasedIDOrderTest, RemovedChildrenGiveTheirIDsBackInTheMapsOrder)
{
    auto document = make<TestDocument> (documentID);
    document->grouping = true;   // the removed children stay in the undo buffer, out of the way
    juce::HashMap<int, TestModule*> byID;

    for (int id : { 5, 50, 106, 207, 40000 })
    {
        auto* module = dynamic_cast<TestModule*> (XBaseObject::XcreateObject (moduleID, document.get(), nullptr));
        module->componentID = (juce::uint16) id;
        ASSERT_TRUE (document->XaddChild (module));
        byID.set (id, module);
    }

    for (int id : { 50, 5, 40000, 106, 207 })
        document->XremoveChild (byID[id]);

    // (uint32) -25536 % 101 = 85: after slot 5 (207, 106, 5) and slot 50.
    for (int expected : { 207, 106, 5, 50, 40000, 40001 })
        EXPECT_EQ ((int) addModule (*document)->componentID, expected);
}
