#pragma once

#include "support/TestFolders.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

/** Hostile input that could hang or crash the program runs in a child process with a time
    limit: the test program started again for this one test (GoogleTest's "threadsafe" death
    tests), which must end by itself with exit code 0. A hang is ended by SIGALRM, a crash or a
    failed expectation inside fails the test, and the run goes on either way.

    Inside, TestChild::limitTime (seconds) before each case starts its own time limit, and
    TestChild::say (text) writes the case's name where the parent's failure report shows it. */
namespace TestChild
{
    inline void limitTime (unsigned int seconds)
    {
        ::alarm (seconds);
    }

    inline void say (const char* text)
    {
        std::fprintf (stderr, "%s\n", text);
        std::fflush (stderr);
    }

    /** Collects the child's failed expectations (a child does not report them itself) and ends
        the child with them written where the parent's report shows them. */
    class Run
    {
    public:
        explicit Run (unsigned int seconds) { limitTime (seconds); }

        [[noreturn]] void finish()
        {
            for (int i = 0; i < results.size(); ++i)
            {
                const auto& result = results.GetTestPartResult (i);

                if (result.failed())
                    std::fprintf (stderr, "%s:%d: %s\n", result.file_name() != nullptr ? result.file_name() : "?",
                                  result.line_number(), result.message());
            }

            std::fflush (nullptr);
            removeLiveTestFolders();
            std::_Exit (failures() == 0 ? 0 : 1);
        }

    private:
        int failures() const
        {
            int count = 0;

            for (int i = 0; i < results.size(); ++i)
                count += results.GetTestPartResult (i).failed() ? 1 : 0;

            return count;
        }

        ::testing::TestPartResultArray results;
        ::testing::ScopedFakeTestPartResultReporter reporter { ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results };
    };
}

/** Hostile scripts' rows are measured against limits in processor time and C stack depth that
    hold for the normal and address-checked builds; under ThreadSanitizer the same script runs
    many times slower in larger frames, and these rows start no threads of their own to check. */
#if defined(__SANITIZE_THREAD__)
    #define TEST_CHILD_UNDER_THREAD_SANITIZER 1
#elif defined(__has_feature)
    #if __has_feature(thread_sanitizer)
        #define TEST_CHILD_UNDER_THREAD_SANITIZER 1
    #endif
#endif

#if defined(TEST_CHILD_UNDER_THREAD_SANITIZER)
    #define SKIP_HOSTILE_SCRIPTS_UNDER_THREAD_SANITIZER() GTEST_SKIP() << "script limits are measured in the other builds"
#else
    #define SKIP_HOSTILE_SCRIPTS_UNDER_THREAD_SANITIZER() static_cast<void> (0)
#endif

#define EXPECT_IN_CHILD_PROCESS(seconds, statement)                                          \
    do                                                                                       \
    {                                                                                        \
        GTEST_FLAG_SET (death_test_style, "threadsafe");                                     \
        EXPECT_EXIT (                                                                        \
            {                                                                                \
                TestChild::Run childRun (seconds);                                           \
                statement;                                                                   \
                childRun.finish();                                                           \
            },                                                                               \
            ::testing::ExitedWithCode (0), "");                                              \
    } while (false)
