#pragma once

#include "services/XXMLUtility.h"

#include <memory>

/** Reads an XML document on a thread of its own while the caller works on the children of the
    root's first element of a tag as each one is read: a large file loads while its end is
    still being read. The caller's loaders walk those children with XXMLUtility::XchildrenOf
    inside an ActiveScope; each child comes complete, with its descendants, and nothing the
    caller was handed changes afterwards. The thread builds the tree and calls the visitor,
    nothing else, and has ended when XtakeDocument returns or the read is freed. One caller
    thread uses a read. */
class XXMLStreamedRead
{
public:
    /** Starts reading the bytes, which the read keeps; the visitor is called on its thread. */
    XXMLStreamedRead (juce::MemoryBlock bytes, const juce::String& sourceName, const char* streamedTag,
                      XXMLUtility::XElementVisitor visit);

    /** Stops a read still running at its next element and waits for its thread. */
    ~XXMLStreamedRead();

    /** Waits until the streamed element has opened or the read has ended: the element (its
        attributes there, its children to come), or null. */
    juce::XmlElement* XwaitForStreamedElement();

    /** Once XwaitForStreamedElement gave the element: the root, with its attributes and the
        children read before that element (complete; none is added while the read runs). */
    const juce::XmlElement* XgetRoot() const noexcept;

    /** Waits for the end of the read: the whole document, or null with the reason logged as
        XXMLUtility::XreadXMLData logs it. Once per read. */
    std::unique_ptr<juce::XmlElement> XtakeDocument();

    /** While one lives, XXMLUtility::XchildrenOf of the streamed element on this thread waits
        for each child. Made once XwaitForStreamedElement gave the element. */
    class ActiveScope
    {
    public:
        explicit ActiveScope (XXMLStreamedRead& read) noexcept;
        ~ActiveScope();

    private:
        XXMLStreamedRead* previous;

        JUCE_DECLARE_NON_COPYABLE (ActiveScope)
    };

    /** The streamed element's child at index (0 for the first) that follows previous (null
        for the first), once it is complete: null after the last one, and from the first
        child not yet complete when the read failed. */
    juce::XmlElement* XwaitForChild (juce::XmlElement* previous, int index);

    /** The read active on this thread whose streamed element that is, or null. */
    static XXMLStreamedRead* XactiveFor (const juce::XmlElement* element) noexcept;

private:
    class Reader;
    std::unique_ptr<Reader> reader;
    juce::XmlElement* streamed = nullptr;   // the caller's copy, once it has waited for it

    JUCE_DECLARE_NON_COPYABLE (XXMLStreamedRead)
};
