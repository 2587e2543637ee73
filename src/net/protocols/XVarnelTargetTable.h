#pragma once

#include <juce_core/juce_core.h>

#include <unordered_map>

/** The 732 system target paths of Varnel messages and the lookup from a path's 64-bit hash to
    its row. Built once, on first use, and never changed. */
class XVarnelTargetTable
{
public:
    static const XVarnelTargetTable& XgetInstance();

    /** The row of a path hash; C_rowCount when absent. */
    int XfindRow (juce::int64 hash) const;

    /** The path of a row; empty for rows without path or outside the table. */
    const juce::String& XgetPath (int row) const;

    static constexpr int C_rowCount = 732;

private:
    XVarnelTargetTable();

    static juce::int64 xhash (const juce::String& path);

    juce::StringArray paths;
    std::unordered_map<juce::int64, int> rowsByHash;
};
