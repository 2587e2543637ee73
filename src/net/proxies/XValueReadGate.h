#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

/** What a read of all current values of a unit came to. */
enum class XValueReadResult
{
    read,     // the values were read and applied
    failed,   // the read failed
    busy      // another read of the unit was running, so this one read nothing
};

/** The current-value reads of one unit, one at a time. A read that repeats what a running one
    does (the periodic read) is skipped and answers busy; a read whose caller needs the values
    as the unit holds them now (the online check, the read-back after a design download, the
    re-read after the unit finished loading) waits for the running one and then reads itself:
    the running read may have begun before the caller's own step changed the unit. */
class XValueReadGate
{
public:
    /** outerLock, when given, is taken before the gate's own lock around every read (the
        design lock that the unit's checks and downloads hold while they read the values). */
    explicit XValueReadGate (juce::CriticalSection* outerLock = nullptr) : outer (outerLock) {}

    /** Runs read unless a read runs already: busy then, and read is not called. */
    XValueReadResult XreadUnlessRunning (const std::function<bool()>& read);

    /** Runs read once any running read has ended; its result. */
    bool XreadAfterRunning (const std::function<bool()>& read);

    /** Returns once a running read has ended. */
    void XwaitForRead() const { const juce::ScopedLock sl (lock); }

    bool XisReading() const noexcept { return readers.load() > 0; }

    /** The lock every read holds. */
    juce::CriticalSection& XgetLock() noexcept { return lock; }

private:
    bool xread (const std::function<bool()>& read);

    juce::CriticalSection* const outer;
    mutable juce::CriticalSection lock;
    /** Reads running or waiting to run. */
    std::atomic<int> readers { 0 };

    JUCE_DECLARE_NON_COPYABLE (XValueReadGate)
};
