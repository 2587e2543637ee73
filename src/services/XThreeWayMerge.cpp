#include "services/XThreeWayMerge.h"

#include <map>
#include <optional>

namespace XThreeWayMergeDetail
{
    using Lookup = std::map<juce::String, juce::String>;

    Lookup lookupOf (const XThreeWayMerge::Entries& entries)
    {
        Lookup lookup;

        for (const auto& [key, value] : entries)
            lookup.emplace (key, value);

        return lookup;
    }

    std::optional<juce::String> find (const Lookup& lookup, const juce::String& key)
    {
        const auto found = lookup.find (key);
        return found != lookup.end() ? std::optional<juce::String> (found->second) : std::nullopt;
    }

    /** A record's attributes in its order; none for text that is not one element of attributes. */
    std::unique_ptr<juce::XmlElement> recordOf (const juce::String& text, XThreeWayMerge::Entries& attributes)
    {
        auto element = juce::parseXML (text);

        if (element == nullptr || element->getNumChildElements() > 0)
            return nullptr;

        for (int i = 0; i < element->getNumAttributes(); ++i)
            attributes.emplace_back (element->getAttributeName (i), element->getAttributeValue (i));

        return element;
    }
}

XThreeWayMerge::Entries XThreeWayMerge::Xmerge (const Entries& base, const Entries& mine, const Entries& theirs, BothAdded bothAdded,
                                                const BothChanged& bothChanged)
{
    using namespace XThreeWayMergeDetail;
    const auto baseLookup = lookupOf (base), mineLookup = lookupOf (mine), theirLookup = lookupOf (theirs);

    const auto mergedValue = [&] (const juce::String& key) -> std::optional<juce::String>
    {
        const auto b = find (baseLookup, key), m = find (mineLookup, key), t = find (theirLookup, key);

        if (m == b)
            return t;

        if (! b.has_value() && m.has_value() && t.has_value() && bothAdded == BothAdded::keepTheirs)
            return t;

        if (b.has_value() && m.has_value() && t.has_value() && t != b && t != m && bothChanged)
            return bothChanged (*b, *m, *t);

        return m;
    };

    Entries merged;
    std::map<juce::String, size_t> placed;

    for (const auto& entry : mine)
        if (const auto value = mergedValue (entry.first); value.has_value() && placed.count (entry.first) == 0)
        {
            placed.emplace (entry.first, merged.size());
            merged.emplace_back (entry.first, *value);
        }

    // A key only on disk follows the nearest key before it on disk that the merge holds.
    for (size_t i = 0; i < theirs.size(); ++i)
    {
        const auto& key = theirs[i].first;

        if (placed.count (key) != 0)
            continue;

        const auto value = mergedValue (key);

        if (! value.has_value())
            continue;

        size_t at = 0;

        for (size_t before = i; before-- > 0;)
            if (const auto found = placed.find (theirs[before].first); found != placed.end())
            {
                at = found->second + 1;
                break;
            }

        merged.insert (merged.begin() + (std::ptrdiff_t) at, { key, *value });

        for (auto& [name, position] : placed)
            if (position >= at)
                ++position;

        placed.emplace (key, at);
    }

    return merged;
}

bool XThreeWayMerge::XsameContent (const Entries& a, const Entries& b)
{
    return XThreeWayMergeDetail::lookupOf (a) == XThreeWayMergeDetail::lookupOf (b);
}

juce::String XThreeWayMerge::XmergeRecord (const juce::String& base, const juce::String& mine, const juce::String& theirs)
{
    using namespace XThreeWayMergeDetail;
    Entries baseAttributes, mineAttributes, theirAttributes;
    const auto mineRecord = recordOf (mine, mineAttributes);

    if (mineRecord == nullptr || recordOf (base, baseAttributes) == nullptr || recordOf (theirs, theirAttributes) == nullptr)
        return mine;

    const auto merged = lookupOf (Xmerge (baseAttributes, mineAttributes, theirAttributes));
    juce::XmlElement record (mineRecord->getTagName());

    for (const auto& [name, value] : mineAttributes)
        if (const auto kept = find (merged, name))
            record.setAttribute (name, *kept);

    for (const auto& [name, value] : theirAttributes)
        if (const auto kept = find (merged, name); kept.has_value() && ! record.hasAttribute (name))
            record.setAttribute (name, *kept);

    return record.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
