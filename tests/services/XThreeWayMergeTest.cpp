// The merge of a file two instances save: each key takes this instance's value only where it
// changed since the base, else what is on disk, and keys only on disk keep their place.

#include "services/XThreeWayMerge.h"

#include <gtest/gtest.h>

namespace XThreeWayMergeTestDetail
{
    /** Entries from "key=value key=value" (a key without "=" has an empty value). */
    XThreeWayMerge::Entries entries (const char* text)
    {
        // An empty text gives no entries at all, which is how a case below writes a side where
        // everything was removed.
        XThreeWayMerge::Entries out;

        // Splitting at blanks means that a value in these tests cannot contain a space. Order and
        // duplicates are kept as written, and "b=" gives the key b with an empty value.
        for (const auto& token : juce::StringArray::fromTokens (text, " ", {}))
            out.emplace_back (token.upToFirstOccurrenceOf ("=", false, false), token.fromFirstOccurrenceOf ("=", false, false));

        return out;
    }

    // Reverses entries for the comparison. Since the pairs are written in list order, a key merged
    // into the wrong place fails a test just as a wrong value does.
    juce::String textOf (const XThreeWayMerge::Entries& merged)
    {
        juce::StringArray tokens;

        for (const auto& [key, value] : merged)
            tokens.add (key + "=" + value);

        return tokens.joinIntoString (" ");
    }

    TEST (XThreeWayMerge, EachSideKeepsWhatItChangedSinceTheBase)
    {
        using Both = XThreeWayMerge::BothAdded;

        // The field both matters where a key is missing from the base and both sides added it with
        // different values. The rows with p=x in the base pass keepTheirs to show that it has no
        // say there.
        struct Case { const char* what; const char* base; const char* mine; const char* disk; Both both; const char* merged; };
        // The order follows the disk, and keys added here come after it: base "a=1", mine "a=1
        // m=5" and disk "a=1 d=6" give "a=1 d=6 m=5". A key that is in the base but gone from one
        // side counts as removed by that side, so it must not come back from the other.
        const Case cases[] = {
            { "nothing changed here: the disk stands", "a=1 b=2", "a=1 b=2", "a=1 b=3 c=4", Both::takeMine, "a=1 b=3 c=4" },
            { "changed here, the rest from disk", "a=1 b=2", "a=9 b=2", "a=1 b=3", Both::takeMine, "a=9 b=3" },
            { "added here and there", "a=1", "a=1 m=5", "a=1 d=6", Both::takeMine, "a=1 d=6 m=5" },
            { "removed here stays removed", "a=1 b=2", "a=1", "a=1 b=2 c=3", Both::takeMine, "a=1 c=3" },
            { "removed there stays removed", "a=1 b=2", "a=1 b=2", "a=1", Both::takeMine, "a=1" },
            { "both added: this one's", "a=1", "a=1 p=x", "a=1 p=y", Both::takeMine, "a=1 p=x" },
            { "both added: the disk's first stands", "a=1", "a=1 p=x", "a=1 p=y", Both::keepTheirs, "a=1 p=y" },
            { "a change here wins over one there", "p=x", "p=z", "p=y", Both::keepTheirs, "p=z" },
            { "removed here wins over a change there", "p=x", "", "p=y", Both::keepTheirs, "" },
            { "a key only on disk keeps its place", "a=1 c=3", "a=1 c=3", "a=1 b=2 c=3", Both::takeMine, "a=1 b=2 c=3" },
            { "the first of the disk before mine", "b=2", "b=2", "a=1 b=2", Both::takeMine, "a=1 b=2" },
        };

        for (const auto& c : cases)
            EXPECT_EQ (textOf (XThreeWayMerge::Xmerge (entries (c.base), entries (c.mine), entries (c.disk), c.both)), juce::String (c.merged)) << c.what;
    }

    TEST (XThreeWayMerge, TheSameContentInAnyOrder)
    {
        EXPECT_TRUE (XThreeWayMerge::XsameContent (entries ("a=1 b=2"), entries ("b=2 a=1")));
        EXPECT_FALSE (XThreeWayMerge::XsameContent (entries ("a=1 b=2"), entries ("a=1 b=3")));
        // A key with an empty value still differs from a missing key, so a comparison by looked-up
        // value alone would not be enough.
        EXPECT_FALSE (XThreeWayMerge::XsameContent (entries ("a=1"), entries ("a=1 b=")));
    }

    TEST (XThreeWayMerge, ARecordBothSidesChangedIsMergedByAttribute)
    {
        struct Case { const char* what; const char* base; const char* mine; const char* disk; const char* merged; };
        // The base tells a removal from an addition. LOCAL_PASS missing in the base and present on
        // disk was added there and is kept, while LOCAL_PASS in the base and missing on disk was
        // cleared there and goes.
        const Case cases[] = {
            { "a password typed there stays with the name changed here",
              R"(<U ID="1" NAME="Stage" IP="10.0.0.1"/>)", R"(<U ID="1" NAME="Stage left" IP="10.0.0.1"/>)",
              R"(<U ID="1" NAME="Stage" IP="10.0.0.1" LOCAL_PASS="stage pw"/>)",
              R"(<U ID="1" NAME="Stage left" IP="10.0.0.1" LOCAL_PASS="stage pw"/>)" },
            { "one cleared there stays cleared",
              R"(<U ID="1" NAME="Stage" LOCAL_PASS="old"/>)", R"(<U ID="1" NAME="Stage left" LOCAL_PASS="old"/>)",
              R"(<U ID="1" NAME="Stage"/>)", R"(<U ID="1" NAME="Stage left"/>)" },
            { "one cleared here stays cleared, the name from there",
              R"(<U ID="1" NAME="Stage" LOCAL_PASS="old"/>)", R"(<U ID="1" NAME="Stage"/>)",
              R"(<U ID="1" NAME="Stage right" LOCAL_PASS="old"/>)", R"(<U ID="1" NAME="Stage right"/>)" },
            { "both changed one attribute: this one's",
              R"(<U ID="1" IP="10.0.0.1"/>)", R"(<U ID="1" IP="10.0.0.2"/>)", R"(<U ID="1" IP="10.0.0.3" NTP="1"/>)",
              R"(<U ID="1" IP="10.0.0.2" NTP="1"/>)" },
            { "this one's attributes in its order, then those only there",
              R"(<U ID="1" B="2"/>)", R"(<U ID="1" M="5" B="3"/>)", R"(<U D="6" ID="1" B="2" E="7"/>)",
              R"(<U ID="1" M="5" B="3" D="6" E="7"/>)" },
            { "texts that need escaping",
              R"(<U ID="1" NAME="a"/>)", R"(<U ID="1" NAME="&lt;b&gt; &amp; &quot;c&quot;"/>)",
              R"(<U ID="1" NAME="a" LOCAL_PASS="p&amp;&lt;&quot;"/>)",
              R"(<U ID="1" NAME="&lt;b&gt; &amp; &quot;c&quot;" LOCAL_PASS="p&amp;&lt;&quot;"/>)" },
            { "not a record of attributes: this one's as it stands",
              R"(<U ID="1"/>)", R"(<U ID="1" NAME="x"><C/></U>)", R"(<U ID="1" P="y"/>)", R"(<U ID="1" NAME="x"><C/></U>)" },
            { "no text there: this one's", R"(<U ID="1"/>)", R"(<U ID="1" NAME="x"/>)", "", R"(<U ID="1" NAME="x"/>)" },
        };

        // The result is compared as exact text, so the order of attributes and the escaping count
        // too.
        for (const auto& c : cases)
            EXPECT_EQ (XThreeWayMerge::XmergeRecord (c.base, c.mine, c.disk), juce::String (c.merged)) << c.what;

        // Xmerge asks only for a key both sides changed; one changed on one side is taken whole.
        juce::StringArray asked;
        // The callback gets the values in the order base, mine, disk. It holds asked by reference,
        // so asked has to outlive the merge.
        const XThreeWayMerge::BothChanged record = [&asked] (const juce::String& b, const juce::String& m, const juce::String& t)
        {
            asked.add (b + m + t);
            return juce::String ("merged");
        };
        // Key a changed here (1 to 9) and b on disk (2 to 5), so each is taken whole. Key c went
        // from 3 to 8 here and to 6 on disk, so the callback decides. Key d became 7 on both
        // sides, which is no conflict and needs no call.
        EXPECT_EQ (textOf (XThreeWayMerge::Xmerge (entries ("a=1 b=2 c=3 d=4"), entries ("a=9 b=2 c=8 d=7"), entries ("a=1 b=5 c=6 d=7"),
                                                  XThreeWayMerge::BothAdded::takeMine, record)),
                   "a=9 b=5 c=merged d=7");
        // One entry proves a single call, for c, and its digits prove the argument order: base 3,
        // mine 8, disk 6.
        EXPECT_EQ (asked, juce::StringArray ("386"));
    }
}
