#include "support/TestFolders.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

namespace TestFoldersDetail
{
    // mkdtemp picks and creates the folder in one step, so test processes running side by
    // side never share one.
    juce::File makeUniqueFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("zudazev-test-XXXXXX").getFullPathName().toStdString();

        if (::mkdtemp (pattern.data()) == nullptr)
            return {};

        return juce::File (pattern);
    }

    std::mutex liveLock;

    std::set<juce::String>& liveFolders()
    {
        static std::set<juce::String> folders;
        return folders;
    }
}

ScopedTestFolder::ScopedTestFolder()
    : folder (TestFoldersDetail::makeUniqueFolder())
{
    const std::lock_guard<std::mutex> hold (TestFoldersDetail::liveLock);
    TestFoldersDetail::liveFolders().insert (folder.getFullPathName());
}

ScopedTestFolder::~ScopedTestFolder()
{
    {
        const std::lock_guard<std::mutex> hold (TestFoldersDetail::liveLock);
        TestFoldersDetail::liveFolders().erase (folder.getFullPathName());
    }

    folder.deleteRecursively();
}

void removeLiveTestFolders()
{
    const std::lock_guard<std::mutex> hold (TestFoldersDetail::liveLock);

    for (const auto& path : TestFoldersDetail::liveFolders())
        if (path.isNotEmpty())
            juce::File (path).deleteRecursively();

    TestFoldersDetail::liveFolders().clear();
}

juce::File sourceFolder()
{
    const auto root = juce::SystemStats::getEnvironmentVariable ("ZUDAZEV_SOURCE_DIR", {});

    if (root.isNotEmpty())
        return juce::File (root);

    // Started by hand, from any folder: the build tree the program lies in names its source
    // tree in its CMake cache.
    // The system's link to the program, not the framework's answer: that is the name the
    // program was started by, taken from the working folder of the moment it is first asked,
    // which for a program started by a relative name may no longer be the one it started in.
    std::error_code failed;
    const auto link = std::filesystem::read_symlink ("/proc/self/exe", failed);
    const auto program = failed ? juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                : juce::File (juce::String (link.string()));

    for (auto folder = program.getParentDirectory(); folder != folder.getParentDirectory(); folder = folder.getParentDirectory())
    {
        juce::StringArray lines;
        folder.getChildFile ("CMakeCache.txt").readLines (lines);

        for (const auto& line : lines)
            if (line.startsWith ("CMAKE_HOME_DIRECTORY:INTERNAL="))
                return juce::File (line.fromFirstOccurrenceOf ("=", false, false));
    }

    return juce::File::getCurrentWorkingDirectory();
}

juce::File testDataFolder()
{
    return sourceFolder().getChildFile ("tests/data");
}
