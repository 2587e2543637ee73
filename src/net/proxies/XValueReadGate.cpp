#include "net/proxies/XValueReadGate.h"

XValueReadResult XValueReadGate::XreadUnlessRunning (const std::function<bool()>& read)
{
    int none = 0;

    if (! readers.compare_exchange_strong (none, 1))
        return XValueReadResult::busy;

    return xread (read) ? XValueReadResult::read : XValueReadResult::failed;
}

bool XValueReadGate::XreadAfterRunning (const std::function<bool()>& read)
{
    ++readers;
    return xread (read);
}

bool XValueReadGate::xread (const std::function<bool()>& read)
{
    bool result = false;

    {
        // The outer lock first, as the unit's checks and downloads take it before they read.
        const juce::ScopedLock outerLock (outer != nullptr ? *outer : lock);
        const juce::ScopedLock readLock (lock);
        result = read();
    }

    --readers;
    return result;
}
