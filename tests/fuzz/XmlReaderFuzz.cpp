// Feeds arbitrary bytes to the reader for XML from outside: it must end, stay inside its
// input and either refuse with a reason or give a tree the framework can write out again.

#include "services/XXMLUtility.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::String error;
    const auto root = XXMLUtility::XparseXMLData (data, size, error);

    if (root == nullptr)
    {
        if (error.isEmpty())
            __builtin_trap();   // a refusal always says why

        return 0;
    }

    // The tree is whole: walking and writing it touches every node.
    juce::ignoreUnused (root->toString().length());
    return 0;
}
