#pragma once

#include <cstddef>
#include <cstdint>

/** Starts fetching the cache lines of a block into the cache, for reads (or writes) of it soon
    after; changes nothing, and an address that is no longer valid is harmless. Objects that
    are visited by the thousand lie spread over more memory than the cache holds, and each
    visit waited for its own lines in turn; a fetch a few visits ahead overlaps those waits. */
inline void XprefetchBytes (const void* block, size_t bytes, bool forWrite = false) noexcept
{
    if (block == nullptr)
        return;

    constexpr uintptr_t line = 64;
    const auto end = reinterpret_cast<uintptr_t> (block) + bytes;

    for (auto at = reinterpret_cast<uintptr_t> (block) & ~(line - 1); at < end; at += line)
    {
        if (forWrite)
            __builtin_prefetch (reinterpret_cast<const void*> (at), 1);
        else
            __builtin_prefetch (reinterpret_cast<const void*> (at));
    }

    // GCC takes a function that only prefetches for one without effect and drops the calls
    // of it and of its callers; the empty volatile statement keeps them.
    asm volatile ("");
}

/** XprefetchBytes over the object's own block (not what it points to). */
template <typename Object>
inline void XprefetchObject (const Object* object, bool forWrite = false) noexcept
{
    XprefetchBytes (object, sizeof (Object), forWrite);
}
