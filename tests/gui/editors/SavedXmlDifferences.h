/*
 * Walks two XML trees in step and appends an entry to the caller's list where a tag, an attribute
 * or the presence of a child differs. Children are paired by position, so one inserted child puts
 * the pairs after it out of step. The caller's predicate sees an attribute's name and depth and
 * can drop it from the comparison.
 */
#pragma once

// What differs between two saved XML elements, one entry per attribute or child element: the
// round-trip and clone tests compare what was saved before and after.

#include <juce_core/juce_core.h>

#include <functional>
#include <set>
#include <vector>

namespace SavedXmlDifferences
{
    struct Difference
    {
        // An empty attribute marks a difference of the element itself, in its tag or its presence;
        // componentID is set for attribute differences alone.
        juce::String path, tag, componentID, attribute, before, after;

        juce::String describe() const
        {
            return path + (attribute.isNotEmpty() ? " " + attribute + ": " + before + " -> " + after : ": " + before + " -> " + after);
        }
    };

    /** Whether an attribute at a depth below the compared element (0 for the element itself) is
        left out of the comparison. */
    using IgnoredAttribute = std::function<bool (const juce::String& attribute, int depth)>;

    inline void compare (const juce::XmlElement& a, const juce::XmlElement& b, const juce::String& path, std::vector<Difference>& out,
                         const IgnoredAttribute& ignored, int depth = 0)
    {
        if (a.getTagName() != b.getTagName())
        {
            out.push_back ({ path, a.getTagName(), {}, {}, a.getTagName(), b.getTagName() });
            return;
        }

        // The union of both sides' names, so that an attribute gained is found as well as one
        // lost.
        std::set<juce::String> names;

        for (int i = 0; i < a.getNumAttributes(); ++i)
            names.insert (a.getAttributeName (i));

        for (int i = 0; i < b.getNumAttributes(); ++i)
            names.insert (b.getAttributeName (i));

        const auto id = a.getStringAttribute ("COMP_ID");

        for (const auto& name : names)
        {
            if (ignored (name, depth))
                continue;

            // The quotes tell an empty attribute ("") from a missing one (absent).
            const auto before = a.hasAttribute (name) ? "\"" + a.getStringAttribute (name) + "\"" : juce::String ("absent");
            const auto after = b.hasAttribute (name) ? "\"" + b.getStringAttribute (name) + "\"" : juce::String ("absent");

            if (before != after)
                out.push_back ({ path, a.getTagName(), id, name, before, after });
        }

        const int count = juce::jmax (a.getNumChildElements(), b.getNumChildElements());

        for (int i = 0; i < count; ++i)
        {
            auto* x = a.getChildElement (i);
            auto* y = b.getChildElement (i);
            // The index stays below the larger child count, so x and y are never both null: with 2
            // and 3 children, index 2 takes its tag from y.
            const auto childPath = path + "/" + (x != nullptr ? x->getTagName() : y->getTagName()) + "[" + juce::String (i) + "]";

            if (x == nullptr || y == nullptr)
                out.push_back ({ childPath, {}, {}, {}, x != nullptr ? "present" : "absent", y != nullptr ? "present" : "absent" });
            else
                compare (*x, *y, childPath, out, ignored, depth + 1);
        }
    }
}
