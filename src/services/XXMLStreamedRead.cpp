#include "services/XXMLStreamedRead.h"

#include "services/XCLocale.h"
#include "services/XXMLStreamedParse.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace XXMLStreamedReadDetail
{
    thread_local XXMLStreamedRead* activeRead = nullptr;

    inline void pause() noexcept
    {
       #if defined (__x86_64__) || defined (__i386__)
        __builtin_ia32_pause();
       #else
        std::this_thread::yield();
       #endif
    }
}

/** The reading thread and what it tells the waiting caller. The atomics are sequentially
    consistent: a waiter announces that it sleeps and then looks again, the thread stores and
    then looks for a sleeper, so one of the two always sees the other. */
class XXMLStreamedRead::Reader : private XXMLUtilityReaderDetail::StreamListener
{
public:
    Reader (juce::MemoryBlock b, const juce::String& name, const char* tag, XXMLUtility::XElementVisitor visit)
        : bytes (std::move (b)), sourceName (name),
          parse (bytes.getData(), bytes.getSize(), std::move (visit), tag, *this)
    {
        thread = XCLocale::XstartThread ([this] { run(); });
    }

    ~Reader()
    {
        stop = true;
        join();
    }

    juce::XmlElement* waitForStreamedElement()
    {
        waitUntil ([this] { return opened.load() || ended.load(); });
        return opened.load() ? streamed : nullptr;
    }

    const juce::XmlElement* root() const noexcept { return rootSoFar; }

    juce::XmlElement* waitForChild (juce::XmlElement* previous, int index)
    {
        // A run of children behind the parse: the strings of the run being parsed are still
        // counted up and down by the parsing thread, and reading them beside it makes the two
        // cores pass their memory to and fro (about a tenth of a large open).
        const int wanted = index + XXMLUtilityReaderDetail::childrenSharingValues;
        waitUntil ([this, wanted] { return available.load() > wanted || childrenComplete.load() || ended.load(); });

        // A failed read hands out no more: what it gave is dropped with the document.
        if (available.load() <= index || (ended.load() && ! parsed))
            return nullptr;

        return previous != nullptr ? previous->getNextElement() : streamed->getFirstChildElement();
    }

    std::unique_ptr<juce::XmlElement> takeDocument()
    {
        join();

        if (! parsed)
        {
            XXMLUtility::XlogUnreadableXML (sourceName, parse.error);
            return {};
        }

        return parse.takeDocument();
    }

private:
    juce::MemoryBlock bytes;
    juce::String sourceName;
    XXMLUtilityReaderDetail::StreamedParse parse;
    std::thread thread;

    // Written by the thread before the flag that publishes them.
    juce::XmlElement* streamed = nullptr;
    const juce::XmlElement* rootSoFar = nullptr;
    bool parsed = false;

    std::atomic<bool> opened { false }, childrenComplete { false }, ended { false };
    std::atomic<int> available { 0 };
    std::atomic<bool> stop { false }, sleeping { false };
    std::mutex lock;
    std::condition_variable woken;

    void run()
    {
        parsed = parse.run();
        ended = true;
        wake();
    }

    void join()
    {
        if (thread.joinable())
            thread.join();
    }

    // The thread hands a child over every few microseconds: a short spin finds most of them
    // without the cost of sleeping and being woken.
    template <typename Ready>
    void waitUntil (Ready ready)
    {
        for (int spin = 0; spin < 2000; ++spin)
        {
            if (ready())
                return;

            XXMLStreamedReadDetail::pause();
        }

        std::unique_lock<std::mutex> held (lock);
        sleeping = true;
        woken.wait (held, ready);
        sleeping = false;
    }

    void wake()
    {
        if (sleeping.load())
        {
            const std::lock_guard<std::mutex> held (lock);
            woken.notify_all();
        }
    }

    void streamedElementOpened (juce::XmlElement& root, juce::XmlElement& element) override
    {
        rootSoFar = &root;
        streamed = &element;
        opened = true;
        wake();
    }

    void childHandedOver (int count) override
    {
        available = count;
        wake();
    }

    void streamedElementClosed (int) override
    {
        childrenComplete = true;
        wake();
    }

    bool cancelled() const noexcept override
    {
        return stop.load (std::memory_order_relaxed);
    }
};

//==============================================================================
XXMLStreamedRead::XXMLStreamedRead (juce::MemoryBlock bytes, const juce::String& sourceName, const char* streamedTag,
                                    XXMLUtility::XElementVisitor visit)
    : reader (std::make_unique<Reader> (std::move (bytes), sourceName, streamedTag, std::move (visit)))
{
}

XXMLStreamedRead::~XXMLStreamedRead() = default;

juce::XmlElement* XXMLStreamedRead::XwaitForStreamedElement()
{
    streamed = reader->waitForStreamedElement();
    return streamed;
}

const juce::XmlElement* XXMLStreamedRead::XgetRoot() const noexcept
{
    return streamed != nullptr ? reader->root() : nullptr;
}

std::unique_ptr<juce::XmlElement> XXMLStreamedRead::XtakeDocument()
{
    return reader->takeDocument();
}

juce::XmlElement* XXMLStreamedRead::XwaitForChild (juce::XmlElement* previous, int index)
{
    return reader->waitForChild (previous, index);
}

XXMLStreamedRead* XXMLStreamedRead::XactiveFor (const juce::XmlElement* element) noexcept
{
    auto* read = XXMLStreamedReadDetail::activeRead;
    return read != nullptr && element != nullptr && read->streamed == element ? read : nullptr;
}

XXMLStreamedRead::ActiveScope::ActiveScope (XXMLStreamedRead& read) noexcept
    : previous (XXMLStreamedReadDetail::activeRead)
{
    jassert (read.streamed != nullptr);
    XXMLStreamedReadDetail::activeRead = &read;
}

XXMLStreamedRead::ActiveScope::~ActiveScope()
{
    XXMLStreamedReadDetail::activeRead = previous;
}

//==============================================================================
XXMLUtility::XChildRange XXMLUtility::XchildrenOf (juce::XmlElement* element) noexcept
{
    return { element, XXMLStreamedRead::XactiveFor (element) };
}

XXMLUtility::XChildRange::Iterator XXMLUtility::XChildRange::begin() const
{
    if (read != nullptr)
        return { read->XwaitForChild (nullptr, 0), read };

    return { element != nullptr ? element->getFirstChildElement() : nullptr, nullptr };
}

XXMLUtility::XChildRange::Iterator& XXMLUtility::XChildRange::Iterator::operator++()
{
    child = read != nullptr ? read->XwaitForChild (child, ++index) : child->getNextElement();
    return *this;
}
