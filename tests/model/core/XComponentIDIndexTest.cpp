#include "model/core/XComponentIDIndex.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
    /** Every key the steps may touch answers as in the reference map. */
    void expectSameAnswers (const XComponentIDIndex& index, const std::map<int, XBaseObject*>& reference, const std::vector<int>& keys, int step)
    {
        ASSERT_EQ (index.size(), (int) reference.size()) << step;

        for (const int key : keys)
        {
            const auto found = reference.find (key);
            ASSERT_EQ (index.contains ((juce::int16) key), found != reference.end()) << "key " << key << ", step " << step;
            ASSERT_EQ (index[(juce::int16) key], found != reference.end() ? found->second : nullptr) << "key " << key << ", step " << step;
        }
    }
}

// IDs as containers hand them out (dense from 1), IDs above 32767 (negative as shorts) and IDs
// that share their low bits (they crowd the same places of the table, across its end too), set,
// replaced, removed and removed by pointer in a random order, through the table's growth: after
// every step the index answers as a plain map of the same steps does.
TEST (XComponentIDIndex, AnswersLikeAMapThroughRandomChanges)
{
    std::vector<int> keys;

    for (int id = 1; id <= 300; ++id)
        keys.push_back (id);

    for (int id : { 32767, -32768, -1, -2, -16, 1024, 2048, 4096, 8192, 16384, -4096, 15, 31, 1023, 4095, 8191 })
        keys.push_back (id);

    std::vector<char> objects (8);   // a few distinct pointers to list
    auto pointer = [&objects] (int i) { return reinterpret_cast<XBaseObject*> (&objects[(size_t) i]); };

    XComponentIDIndex index;
    std::map<int, XBaseObject*> reference;
    juce::Random random (59);

    for (int step = 0; step < 20000; ++step)
    {
        const int key = keys[(size_t) random.nextInt ((int) keys.size())];
        const int choice = random.nextInt (100);
        // Setting wins early on, removing later, so the index grows, shrinks and grows again.
        const int setShare = step % 8000 < 5000 ? 65 : 35;

        if (choice < setShare)
        {
            auto* value = pointer (random.nextInt ((int) objects.size()));
            index.set ((juce::int16) key, value);
            reference[key] = value;
        }
        else if (choice < 98)
        {
            index.remove ((juce::int16) key);
            reference.erase (key);
        }
        else
        {
            auto* value = pointer (random.nextInt ((int) objects.size()));
            index.removeValue (value);
            std::erase_if (reference, [value] (const auto& entry) { return entry.second == value; });
        }

        if (step % 53 == 0)
            expectSameAnswers (index, reference, keys, step);
        else
            ASSERT_EQ (index.size(), (int) reference.size()) << step;
    }

    expectSameAnswers (index, reference, keys, -1);
    index.clear();
    reference.clear();
    expectSameAnswers (index, reference, keys, -2);
    index.set (7, pointer (1));
    EXPECT_EQ (index[7], pointer (1));
}
