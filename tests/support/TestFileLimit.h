#pragma once

#include "support/TestChild.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>

/** Saves that fail part-way: the save runs under a file-size limit (RLIMIT_FSIZE) with SIGXFSZ
    ignored, so that a write past the limit is cut short or fails instead of ending the process,
    as on a full disk. Runs in the test's child process (EXPECT_IN_CHILD_PROCESS): the limit and
    the signal's handling are the whole process's. */
namespace TestFileLimit
{
    /** The staging files of writes of the target beside it: "temp_" + its name, or the hidden
        form "." + its name + "." ... ".part". */
    inline int stagingFilesOf (const juce::File& target)
    {
        const auto name = target.getFileName();
        int count = 0;

        for (const auto& entry : juce::RangedDirectoryIterator (target.getParentDirectory(), false, "*", juce::File::findFilesAndDirectories))
        {
            const auto other = entry.getFile().getFileName();
            count += other == "temp_" + name || (other.startsWith ("." + name + ".") && other.endsWith (".part")) ? 1 : 0;
        }

        return count;
    }

    /** Runs the save once without a limit (it must answer true and write more than a few
        bytes), then under limits that cut the document on its first, a middle and its last
        byte: each must answer false and leave the target byte for byte and no staging file. */
    inline void expectCutSavesKeepTheFile (const juce::File& target, const std::function<bool()>& save)
    {
        ASSERT_TRUE (save());
        const auto full = target.getSize();
        ASSERT_GT (full, 64);

        const juce::MemoryBlock previous ("<the file as it was before the save/>\n", 38);
        std::signal (SIGXFSZ, SIG_IGN);

        rlimit unlimited {};
        ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &unlimited), 0);

        for (const auto limit : { (juce::int64) 1, full / 2, full - 1 })
        {
            ASSERT_TRUE (target.replaceWithData (previous.getData(), previous.getSize()));
            rlimit cut = unlimited;
            cut.rlim_cur = (rlim_t) limit;
            ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &cut), 0);
            const bool saved = save();
            ::setrlimit (RLIMIT_FSIZE, &unlimited);

            EXPECT_FALSE (saved) << "limit " << limit << " of " << full;
            juce::MemoryBlock kept;
            EXPECT_TRUE (target.loadFileAsData (kept) && kept == previous) << "limit " << limit << ": " << kept.toString();
            EXPECT_EQ (stagingFilesOf (target), 0) << "limit " << limit;
        }
    }
}
