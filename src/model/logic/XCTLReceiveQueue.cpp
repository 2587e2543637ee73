/*
 * Stores received pieces in arrival order and counts what no longer fits. Each method takes the
 * lock itself; it is re-entrant, so a caller may already hold it through XgetLock to join several
 * steps into one.
 */
#include "model/logic/XCTLReceiveQueue.h"

#include "services/XLogger.h"
#include "services/XMonotonicClock.h"

bool XCTLReceiveQueue::Xpush (const void* data, size_t length)
{
    const juce::ScopedLock scoped (lock);

    if (pieces.size() < C_capacity)
    {
        pieces.emplace_back (data, length);
        return true;
    }

    ++droppedSinceLog;
    const auto now = XMonotonicClock::XsteadyMs();

    // The first drop is logged at once because droppedBefore is still false. Drops at 0, 400 and
    // 1000 ms log a count of 1 and then of 2.
    if (! droppedBefore || now - lastDropLog >= C_dropLogIntervalMs)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String (owner) + ": receive queue full (" + juce::String ((int) C_capacity) + " entries), "
                                       + juce::String (droppedSinceLog) + " received message(s) dropped");
        droppedSinceLog = 0;
        lastDropLog = now;
        droppedBefore = true;
    }

    return false;
}

bool XCTLReceiveQueue::Xpop (juce::MemoryBlock& piece)
{
    const juce::ScopedLock scoped (lock);

    if (pieces.empty())
        return false;

    piece = std::move (pieces.front());
    pieces.pop_front();
    return true;
}

bool XCTLReceiveQueue::XisEmpty() const
{
    const juce::ScopedLock scoped (lock);
    return pieces.empty();
}

int XCTLReceiveQueue::XgetSize() const
{
    const juce::ScopedLock scoped (lock);
    return (int) pieces.size();
}

void XCTLReceiveQueue::Xclear()
{
    const juce::ScopedLock scoped (lock);
    pieces.clear();
}
