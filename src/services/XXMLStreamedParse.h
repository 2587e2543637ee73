#pragma once

#include "services/XXMLUtility.h"

#include <memory>

namespace XXMLUtilityReaderDetail
{
    /** The parser shares a short value among the children of one run of this many children of
        the root's elements (sizes, colours, flags), counting each shared string up as it hands
        it out. A reader of the streamed children stays a run behind the parse, so that it
        counts up strings that the parsing thread's core no longer writes. */
    constexpr int childrenSharingValues = 64;

    /** What a streamed parse tells the reader of its streamed element, on the parsing thread. */
    struct StreamListener
    {
        virtual ~StreamListener() = default;

        /** The root's first child of the tag has opened (its attributes read, nothing linked
            to it yet); the root holds its attributes and the children read before it, complete. */
        virtual void streamedElementOpened (juce::XmlElement& root, juce::XmlElement& element) = 0;

        /** The streamed element's children up to the count are linked to it, each complete. */
        virtual void childHandedOver (int count) = 0;

        /** The streamed element is complete with that many children. */
        virtual void streamedElementClosed (int count) = 0;

        /** Whether the parse is to stop (it then fails). */
        virtual bool cancelled() const noexcept = 0;
    };

    /** XXMLUtility::XparseXMLData of bytes the caller keeps, with the children of the root's
        first element of a tag (the caller keeps the tag's text too) linked to it as each one
        is read. The tree stays with the parse until takeDocument, or is freed with it. */
    class StreamedParse
    {
    public:
        StreamedParse (const void* data, size_t size, const XXMLUtility::XElementVisitor& visit,
                       const char* streamedTag, StreamListener& listener);
        ~StreamedParse();

        /** Parses (the visitor is called on this thread); false with the reason in error. */
        bool run();

        /** After run() succeeded: the whole document, its root's last children linked on the
            calling thread. */
        std::unique_ptr<juce::XmlElement> takeDocument();

        juce::String error;

    private:
        struct Impl;
        std::unique_ptr<Impl> impl;
    };
}
