#pragma once

#include <juce_core/juce_core.h>

/** A fresh folder under the system's temporary folder, deleted with the object. */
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

/** The root of the source tree (from ZUDAZEV_SOURCE_DIR, set by the test runner). */
juce::File sourceFolder();

/** The folder of checked-in test data files, tests/data. */
juce::File testDataFolder();
