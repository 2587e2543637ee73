#include "support/TestFolders.h"

#include <cstdlib>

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
}

ScopedTestFolder::ScopedTestFolder()
    : folder (TestFoldersDetail::makeUniqueFolder())
{
}

ScopedTestFolder::~ScopedTestFolder()
{
    folder.deleteRecursively();
}

juce::File sourceFolder()
{
    const auto root = juce::SystemStats::getEnvironmentVariable ("ZUDAZEV_SOURCE_DIR", {});
    return root.isNotEmpty() ? juce::File (root) : juce::File::getCurrentWorkingDirectory();
}

juce::File testDataFolder()
{
    return sourceFolder().getChildFile ("tests/data");
}
