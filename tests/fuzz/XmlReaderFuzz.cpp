// Feeds arbitrary bytes to the reader for XML from outside: it must end, stay inside its
// input and either refuse with a reason or give a tree the framework can write out again.
// Each element is looked at as the reader hands it over half built, as a shape check does.

#include "services/XXMLUtility.h"

#include <cstddef>
#include <cstdint>

namespace
{
    int countElements (const juce::XmlElement& element)
    {
        int count = 1;

        for (auto* child : element.getChildIterator())
            if (! child->isTextElement())
                count += countElements (*child);

        return count;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::String error;
    int visited = 0;
    size_t seen = 0;
    const auto root = XXMLUtility::XparseXMLData (data, size, error,
        [&visited, &seen] (const juce::XmlElement* parent, const juce::XmlElement& element, int depth)
        {
            if ((parent == nullptr) != (depth == 0) || element.getNumChildElements() != 0)
                __builtin_trap();

            ++visited;
            seen += (size_t) element.getTagName().length() + (size_t) element.getNumAttributes();

            if (parent != nullptr)
                seen += (size_t) parent->getTagName().length();
        });

    if (root == nullptr)
    {
        if (error.isEmpty())
            __builtin_trap();   // a refusal always says why

        return 0;
    }

    // Every element of the tree was visited once.
    if (countElements (*root) != visited)
        __builtin_trap();

    // The tree is whole: walking and writing it touches every node.
    juce::ignoreUnused (root->toString().length(), seen);
    return 0;
}
