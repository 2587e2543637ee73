#include "support/TestFolders.h"

ScopedTestFolder::ScopedTestFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile ("zudazev-test", {}, false))
{
    folder.createDirectory();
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
