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

juce::File testDataFolder()
{
    return juce::File (ZUDAZEV_TEST_DATA_DIR);
}
