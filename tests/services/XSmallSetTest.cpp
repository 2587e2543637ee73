#include "services/XSmallSet.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace XSmallSetTestSupport
{
    /** Random inserts, removals, clears, copies and moves over a few values, so that the set
        keeps going beyond what it holds in place and back; after every step it must hold what a
        std::set given the same steps holds, in the same order, and answer the same. */
    template <size_t InPlace>
    void answersLikeAStdSet (unsigned seed)
    {
        std::mt19937 random (seed);
        XSmallSet<unsigned, InPlace> set;
        std::set<unsigned> expected;

        for (int step = 0; step < 4000; ++step)
        {
            const unsigned value = random() % 12;
            const auto what = random() % 100;
            SCOPED_TRACE (testing::Message() << "in place " << InPlace << ", step " << step << ", value " << value << ", op " << what);

            if (what < 55)
            {
                EXPECT_EQ (set.insert (value), expected.insert (value).second);
            }
            else if (what < 92)
            {
                EXPECT_EQ (set.erase (value), expected.erase (value));
            }
            else if (what < 94)
            {
                set.clear();
                expected.clear();
            }
            else if (what < 97)
            {
                auto copy = set;
                set.insert (value);     // the copy is a set of its own
                set = copy;
            }
            else
            {
                auto moved = std::move (set);
                EXPECT_TRUE (set.empty());      // NOLINT: a moved-from set is empty
                set.insert (value);
                set = std::move (moved);
            }

            ASSERT_EQ (std::vector<unsigned> (set.begin(), set.end()), std::vector<unsigned> (expected.begin(), expected.end()));
            ASSERT_EQ (set.size(), expected.size());
            ASSERT_EQ (set.empty(), expected.empty());

            for (unsigned each = 0; each < 12; ++each)
                ASSERT_EQ (set.count (each), expected.count (each)) << each;
        }
    }
}

TEST (XSmallSet, AnswersLikeAStdSetWhetherItsValuesStandInPlaceOrOnTheHeap)
{
    for (unsigned seed : { 1u, 2u, 3u })
    {
        XSmallSetTestSupport::answersLikeAStdSet<1> (seed);
        XSmallSetTestSupport::answersLikeAStdSet<2> (seed);
    }
}
