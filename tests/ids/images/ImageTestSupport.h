#pragma once

#include "support/TestFileLimit.h"
#include "support/TestLockedFolder.h"

#include "services/ServicesTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace ImageTestSupport
{
    /** What a python3 snippet prints (trimmed), given the arguments after the script. */
    inline juce::String python (const juce::String& script, const juce::StringArray& arguments = {})
    {
        juce::StringArray command { "python3", "-c", script };
        command.addArray (arguments);
        int exitCode = -1;
        const auto output = runProgram (command, exitCode).trim();
        EXPECT_EQ (exitCode, 0) << output;
        return output;
    }

    /** MD5 of the file's first length bytes (all of them for -1), by python3's hashlib. */
    inline juce::String pythonMD5 (const juce::File& file, juce::int64 length = -1)
    {
        return python ("import hashlib,sys; d=open(sys.argv[1],'rb').read(); n=int(sys.argv[2]);"
                       " print(hashlib.md5(d if n < 0 else d[:n]).hexdigest())",
                       { file.getFullPathName(), juce::String (length) });
    }

    /** MD5 of bytes, by python3's hashlib (through a file of the folder). */
    inline juce::String pythonMD5 (const juce::File& folder, const void* data, size_t size)
    {
        const auto file = folder.getChildFile ("hashed.bin");
        file.deleteFile();
        EXPECT_TRUE (file.create().wasOk() && (size == 0 || file.replaceWithData (data, size)));
        return pythonMD5 (file);
    }

    /** The bytes of a file. */
    inline juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    /** Hex of a byte range. */
    inline juce::String hex (const unsigned char* data, size_t size)
    {
        return juce::String::toHexString (data, (int) size);
    }

    /** Whether every byte of the range holds the value. */
    inline bool allBytes (const unsigned char* data, size_t from, size_t to, unsigned char value)
    {
        for (auto i = from; i < to; ++i)
            if (data[i] != value)
                return false;

        return true;
    }

    /** Checks that a cache writer keeps the old file whole when it cannot write (its folder
        refuses new files) and leaves no staging file; another writer's staging file in its way
        only makes it take a name of its own. write() must write the image to file. */
    inline void expectFailedWritesKeepTheOldFile (const juce::File& file, const std::function<bool()>& write)
    {
        ASSERT_TRUE (file.replaceWithText ("previous cache"));

        {
            TestLockedFolder::Locked locked (file.getParentDirectory());
            ASSERT_TRUE (locked.locked());
            EXPECT_FALSE (write()) << file.getFileName();
        }

        EXPECT_EQ (file.loadFileAsString(), "previous cache");
        EXPECT_EQ (TestFileLimit::stagingFilesOf (file), 0);

        const auto staging = file.getSiblingFile ("temp_" + file.getFileName());
        ASSERT_TRUE (staging.getChildFile ("in the way").create().wasOk());
        EXPECT_TRUE (write());
        EXPECT_NE (file.loadFileAsString(), "previous cache");
        EXPECT_TRUE (staging.getChildFile ("in the way").existsAsFile());
        staging.deleteRecursively();
    }

    /** Makes the file unreadable; false when the user reads everything anyway (root). */
    inline bool makeUnreadable (const juce::File& file)
    {
        return ::geteuid() != 0 && ::chmod (file.getFullPathName().toRawUTF8(), 0) == 0;
    }
}

/** Images keep their cache files in the test's own application data folder. */
using ImagesFixture = ServicesFixture;
