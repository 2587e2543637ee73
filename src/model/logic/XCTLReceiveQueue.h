#pragma once

#include <juce_core/juce_core.h>

#include <deque>

/** What a network block has received and not yet put out: copies of the received pieces,
    oldest first, behind the block's receive mutex. The queue holds at most C_capacity pieces;
    what arrives beyond is dropped and counted, and the count is logged at most once a second,
    so a flood costs neither memory nor log space. */
class XCTLReceiveQueue
{
public:
    explicit XCTLReceiveQueue (const char* ownerClass) : owner (ownerClass) {}

    /** Appends a copy of the bytes; false (counted) when the queue is full. */
    bool Xpush (const void* data, size_t length);

    /** Takes the oldest piece out; false when there is none. */
    bool Xpop (juce::MemoryBlock& piece);

    bool XisEmpty() const;
    int XgetSize() const;
    void Xclear();

    /** The receive mutex: guards the queue and whatever else the block keeps with it. */
    juce::CriticalSection& XgetLock() const noexcept { return lock; }

    static constexpr size_t C_capacity = 256;
    static constexpr juce::int64 C_dropLogIntervalMs = 1000;

private:
    const char* const owner;
    mutable juce::CriticalSection lock;
    std::deque<juce::MemoryBlock> pieces;
    juce::uint64 droppedSinceLog = 0;
    juce::int64 lastDropLog = 0;
    bool droppedBefore = false;
};
