#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>
#include <vector>

/** The merge of a file that two instances of the program save: what this instance holds now
    (mine) against what is on disk (theirs), both measured from what this instance last read
    or wrote there (the base). Each instance's changes since its base reach the file and
    nothing the other wrote meanwhile is lost: a key takes this instance's value only where it
    differs from the base (added, changed or removed since), else what is on disk. A list of
    records is a list of keys (a record's key and its whole text), so what the other added or
    removed stays added or removed. */
namespace XThreeWayMerge
{
    /** A file's content as keys with their values (each key once), in the file's order. */
    using Entries = std::vector<std::pair<juce::String, juce::String>>;

    /** A key both added since the base, with different values. */
    enum class BothAdded
    {
        takeMine,
        keepTheirs   // what is on disk stands (a pin: the first one seen is the pin)
    };

    /** What a key changed on both sides since the base (to two other values) is written as,
        from its base value, mine and theirs; none given: mine. */
    using BothChanged = std::function<juce::String (const juce::String& base, const juce::String& mine, const juce::String& theirs)>;

    /** The merged entries, in mine's order, with keys only on disk after the key before them
        on disk (so a file written in a fixed order keeps that order). */
    Entries Xmerge (const Entries& base, const Entries& mine, const Entries& theirs, BothAdded bothAdded = BothAdded::takeMine,
                    const BothChanged& bothChanged = {});

    /** A record (one XML element of attributes only, as text) changed on both sides, merged
        attribute by attribute by Xmerge's rule: an attribute changed here since the base is
        written as held here, else as on disk, and one gone from disk stays gone. Mine's tag,
        mine's attributes in mine's order, then those only on disk. Mine where one of the three
        is not such an element. */
    juce::String XmergeRecord (const juce::String& base, const juce::String& mine, const juce::String& theirs);

    /** Whether two contents hold the same keys with the same values, in any order. */
    bool XsameContent (const Entries& a, const Entries& b);
}
