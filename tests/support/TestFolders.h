#pragma once

#include <juce_core/juce_core.h>

/** A fresh folder under the system's temporary folder, deleted with the object, or by
    removeLiveTestFolders() in a process that ends without running destructors. */
class ScopedTestFolder
{
public:
    ScopedTestFolder();
    ~ScopedTestFolder();

    const juce::File& get() const noexcept { return folder; }
    juce::File child (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
};

/** Deletes the folders of every ScopedTestFolder still alive in this process. A test's child
    process (TestChild::Run) ends by _Exit, so its fixtures' folders would outlive it. */
void removeLiveTestFolders();

/** The root of the source tree (from ZUDAZEV_SOURCE_DIR, set by the test runner, or else
    from the CMake cache of the build tree the test program lies in), whatever the working
    folder. */
juce::File sourceFolder();

/** The folder of checked-in test data files, tests/data. */
juce::File testDataFolder();
