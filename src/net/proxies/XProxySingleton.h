#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The one instance of a proxy manager: created on first use by any thread, deleted at
    shut-down. The derived class befriends this base so that only it constructs. */
template <typename Manager>
class XProxySingleton
{
public:
    static Manager& XgetInstance()
    {
        if (auto* manager = C_Singleton.load())
            return *manager;

        const juce::ScopedLock sl (C_createLock);

        if (C_Singleton.load() == nullptr)
            C_Singleton = new Manager();

        return *C_Singleton.load();
    }

    /** Shut-down: deletes the instance; a later use creates a new one. */
    static void XdeleteInstance()
    {
        const juce::ScopedLock sl (C_createLock);
        delete C_Singleton.exchange (nullptr);
        ++C_deletions;
    }

    /** How many instances were deleted so far: what an instance handed out is gone with it
        once this has changed. */
    static int XgetDeletionCount() { return C_deletions.load(); }

    static inline std::atomic<Manager*> C_Singleton { nullptr };

private:
    static inline juce::CriticalSection C_createLock;
    static inline std::atomic<int> C_deletions { 0 };
};
