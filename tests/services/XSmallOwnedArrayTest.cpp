#include "services/XSmallOwnedArray.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <vector>

namespace XSmallOwnedArrayTestSupport
{
    /** An object that says when it is deleted. */
    struct Tracked
    {
        Tracked (int v, std::set<int>& l) : value (v), live (l)   { live.insert (value); }
        ~Tracked()                                               { EXPECT_EQ (live.erase (value), 1u) << "deleted twice: " << value; }

        int value;
        std::set<int>& live;
    };

    /** Random adds (a null now and then), removals by index and by object (with and without
        deletion, indexes outside the list too) and clears, so that the list keeps going beyond
        what it holds in place and back; after every step it must hold what a juce::OwnedArray
        given the same steps holds, and the same objects must still be alive in both. */
    template <size_t InPlace>
    void answersLikeAnOwnedArray (unsigned seed)
    {
        std::mt19937 random (seed);
        std::set<int> liveInList, liveInArray;
        std::vector<std::unique_ptr<Tracked>> givenBackToList, givenBackToArray;
        int next = 0;

        {
            XSmallOwnedArray<Tracked, InPlace> list;
            juce::OwnedArray<Tracked> array;

            for (int step = 0; step < 3000; ++step)
            {
                const auto what = random() % 100;
                const int index = (int) (random() % 7) - 1;
                const bool deleting = random() % 2 == 0;
                SCOPED_TRACE (testing::Message() << "in place " << InPlace << ", step " << step << ", op " << what << ", index " << index);

                if (what < 50)
                {
                    const bool null = random() % 10 == 0;
                    auto* inList = null ? nullptr : new Tracked (next, liveInList);
                    auto* inArray = null ? nullptr : new Tracked (next, liveInArray);
                    ++next;
                    EXPECT_EQ (list.add (inList), inList);
                    array.add (inArray);
                }
                else if (what < 70)
                {
                    if (! deleting && index >= 0 && index < array.size())
                    {
                        givenBackToList.emplace_back (list[index]);
                        givenBackToArray.emplace_back (array[index]);
                    }

                    list.remove (index, deleting);
                    array.remove (index, deleting);
                }
                else if (what < 95)
                {
                    // Both name the object at the same place (an object neither holds when outside).
                    auto* inList = list[index];
                    auto* inArray = array[index];

                    if (! deleting && inArray != nullptr)
                    {
                        givenBackToList.emplace_back (inList);
                        givenBackToArray.emplace_back (inArray);
                    }

                    list.removeObject (inList, deleting);
                    array.removeObject (inArray, deleting);
                }
                else
                {
                    if (! deleting)
                    {
                        for (int i = 0; i < array.size(); ++i)
                        {
                            givenBackToList.emplace_back (list[i]);
                            givenBackToArray.emplace_back (array[i]);
                        }
                    }

                    list.clear (deleting);
                    array.clear (deleting);
                }

                ASSERT_EQ (list.size(), array.size());
                ASSERT_EQ (list.isEmpty(), array.isEmpty());
                ASSERT_EQ (liveInList, liveInArray);

                auto valueOf = [] (const Tracked* t) { return t != nullptr ? t->value : -1; };
                std::vector<int> inList, inArray;

                for (auto* each : list)
                    inList.push_back (valueOf (each));

                for (auto* each : array)
                    inArray.push_back (valueOf (each));

                ASSERT_EQ (inList, inArray);
                ASSERT_EQ (valueOf (list.getFirst()), valueOf (array.getFirst()));
                ASSERT_EQ (valueOf (list.getLast()), valueOf (array.getLast()));

                for (int i = -1; i <= array.size(); ++i)
                {
                    ASSERT_EQ (valueOf (list[i]), valueOf (array[i])) << i;

                    if (list[i] != nullptr)
                        ASSERT_EQ (list.indexOf (list[i]), array.indexOf (array[i])) << i;
                }
            }

            EXPECT_FALSE (liveInList.empty());
        }

        // The list deleted what it still held, as the array did; what was taken out without
        // deletion is still alive.
        EXPECT_EQ (liveInList, liveInArray);
        EXPECT_EQ (liveInList.size(), givenBackToList.size() - (size_t) std::count (givenBackToList.begin(), givenBackToList.end(), nullptr));
        givenBackToList.clear();
        givenBackToArray.clear();
        EXPECT_TRUE (liveInList.empty());
    }
}

TEST (XSmallOwnedArray, AnswersLikeAnOwnedArrayAndDeletesWhatItOwnsWhetherInPlaceOrOnTheHeap)
{
    for (unsigned seed : { 1u, 2u, 3u })
    {
        XSmallOwnedArrayTestSupport::answersLikeAnOwnedArray<1> (seed);
        XSmallOwnedArrayTestSupport::answersLikeAnOwnedArray<2> (seed);
    }
}
