#pragma once

#include <functional>
#include <memory>

/** Frees large things (a parsed document of thousands of elements, say) on a worker thread of
    its own, so that the thread that used them, often a user waiting for a project to open, does
    not wait for them to be freed too. What is handed over must be wholly owned: nothing may point
    into it any more, and its destructor must touch nothing that another thread changes.

    The worker starts on first use. XshutDown frees what is queued and stops the worker (the
    program's shut-down calls it; the end of the process does too); a later release starts it
    again. A release made after the end of the process's statics frees at once. */
class XBackgroundRelease
{
public:
    template <typename Owned>
    static void Xrelease (std::unique_ptr<Owned> owned)
    {
        if (owned != nullptr)
            xqueue ([raw = owned.release()] { delete raw; });
    }

    /** Xrelease, and then the freed memory goes back to the system. A document read on another
        thread was made of that thread's memory: freed in small pieces, they wait in its lists
        until its next large allocation gathers them all up, one by one, on the thread of the
        next read, which a user waits for. */
    template <typename Owned>
    static void XreleaseReturningMemory (std::unique_ptr<Owned> owned)
    {
        if (owned != nullptr)
            xqueue ([raw = owned.release()] { delete raw; xreturnFreedMemory(); });
    }

    /** Frees every queued thing, then stops the worker. */
    static void XshutDown();

private:
    static void xqueue (std::function<void()> release);
    static void xreturnFreedMemory();
};
