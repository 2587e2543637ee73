#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

/* The sanitizers' allocator counts the bytes the program holds. It is there when the build's
   sanitizer options put it there: GCC defines __SANITIZE_ADDRESS__ / __SANITIZE_THREAD__ for
   them, clang answers __has_feature instead. A plain build has none, and its tests say that
   their memory checks are not run (support/MemoryCheck.h). Free of the test framework: the
   benchmarks measure with it too. */
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define TEST_HAS_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define TEST_HAS_SANITIZER_ALLOCATOR 1
    #endif
#endif

#if defined(TEST_HAS_SANITIZER_ALLOCATOR)
// Declared here: the sanitizer's own header is not always installed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace ProcessFootprint
{
    /** The bytes the program holds now; nothing in a build without a sanitizer allocator. */
    inline std::optional<size_t> allocatedBytes()
    {
       #if defined(TEST_HAS_SANITIZER_ALLOCATOR)
        return __sanitizer_get_current_allocated_bytes();
       #else
        return std::nullopt;
       #endif
    }

    /** A number field of this process's /proc/self/status ("Threads:"; "VmRSS:" in KiB) now;
        -1 when it cannot be read. */
    inline long statusField (const char* field)
    {
        long value = -1;

        if (auto* status = std::fopen ("/proc/self/status", "r"))
        {
            char line[256];
            const auto length = std::strlen (field);

            while (std::fgets (line, sizeof (line), status) != nullptr)
                if (std::strncmp (line, field, length) == 0)
                    value = std::atol (line + length);

            std::fclose (status);
        }

        return value;
    }

    /** The threads of this process now; -1 when they cannot be read. */
    inline int threadCount() { return (int) statusField ("Threads:"); }

    /** The resident memory of this process now in KiB; -1 when it cannot be read. */
    inline long residentKiB() { return statusField ("VmRSS:"); }

    /** The most threads and allocated bytes seen above those at construction, over the samples
        taken. */
    struct Peak
    {
        Peak() : threadsAtStart (threadCount()), bytesAtStart (allocatedBytes()) {}

        void sample()
        {
            threadsAbove = std::max (threadsAbove, threadCount() - threadsAtStart);

            if (const auto now = allocatedBytes(); now.has_value() && bytesAtStart.has_value())
                bytesAbove = std::max (bytesAbove, (long long) *now - (long long) *bytesAtStart);
        }

        std::string describe() const
        {
            return std::to_string (threadsAbove) + " threads and "
                 + (bytesAtStart.has_value() ? std::to_string (bytesAbove / 1024) + " KiB" : std::string ("unmeasured memory"))
                 + " above the start";
        }

        const int threadsAtStart;
        const std::optional<size_t> bytesAtStart;
        int threadsAbove = 0;
        long long bytesAbove = 0;
    };
}
