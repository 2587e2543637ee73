// Feeds arbitrary bytes to the reader for XML from outside: it must end, stay inside its
// input and either refuse with a reason or give a tree the framework can write out again.
// Each element is looked at as the reader hands it over half built, as a shape check does.
// The same bytes read again with the children of one of the root's elements handed over as
// each is complete must give the same tree or the same refusal.

#include "services/XXMLStreamedParse.h"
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

    /** Checks each child as it is handed over: the count grows one by one, and every child
        linked so far is there, complete, in order. */
    class StreamCheck : public XXMLUtilityReaderDetail::StreamListener
    {
    public:
        juce::XmlElement* streamed = nullptr;
        int handedOver = 0, closedWith = -1;

        void streamedElementOpened (juce::XmlElement& root, juce::XmlElement& element) override
        {
            if (streamed != nullptr || element.getNumChildElements() != 0 || root.containsChildElement (&element))
                __builtin_trap();

            streamed = &element;
        }

        void childHandedOver (int count) override
        {
            if (streamed == nullptr || count != handedOver + 1 || closedWith >= 0 || streamed->getNumChildElements() != count)
                __builtin_trap();

            handedOver = count;
        }

        void streamedElementClosed (int count) override
        {
            if (streamed == nullptr || count != handedOver || closedWith >= 0)
                __builtin_trap();

            closedWith = count;
        }

        bool cancelled() const noexcept override { return false; }
    };

    void checkStreamedRead (const uint8_t* data, size_t size, const juce::XmlElement* whole, const juce::String& wholeError)
    {
        // The tag streamed: the root's first child's when there is one, so that most inputs stream.
        juce::String tag ("a");

        if (whole != nullptr)
            for (auto* child : whole->getChildIterator())
                if (! child->isTextElement())
                {
                    tag = child->getTagName();
                    break;
                }

        StreamCheck check;
        XXMLUtilityReaderDetail::StreamedParse parse (data, size, {}, tag.toRawUTF8(), check);
        const bool parsed = parse.run();
        const auto document = parsed ? parse.takeDocument() : nullptr;

        if (parsed != (whole != nullptr) || (document == nullptr) != (whole == nullptr))
            __builtin_trap();

        if (! parsed)
        {
            if (parse.error != wholeError)
                __builtin_trap();

            return;
        }

        if (document->toString() != whole->toString())
            __builtin_trap();

        if (check.streamed != nullptr && check.closedWith != check.streamed->getNumChildElements())
            __builtin_trap();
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

    checkStreamedRead (data, size, root.get(), error);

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
