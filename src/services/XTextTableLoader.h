#pragma once

#include <juce_core/juce_core.h>

/** Reads a text table from its tab-separated UTF-8 file.

    One line per row: the row number, then one field per column, separated by tabs. Lines that
    begin with '#' and empty lines are skipped. Inside a field \n is a line feed, \t a tab, \r a
    carriage return, \s a blank (written for blanks at either end of a text so they stay visible)
    and \\ a backslash; every other character stands for itself. Rows must come in order 0, 1, 2 ...
    and the file must hold exactly the table's rows. */
class XTextTableLoader
{
public:
    /** Parses fileData into cells (numberOfRows * numberOfColumns, row-major). On failure returns
        false, leaves every cell as it was and puts the reason into errorText. */
    static bool XparseTable (const juce::MemoryBlock& fileData, int numberOfRows, int numberOfColumns,
                             juce::String* cells, juce::String& errorText);

    /** As above, from size bytes at data. */
    static bool XparseTable (const char* data, size_t size, int numberOfRows, int numberOfColumns,
                             juce::String* cells, juce::String& errorText);

    /** Parses the embedded resource of that file name into cells, as XparseTable. */
    static bool XloadTableResource (const juce::String& resourceName, int numberOfRows, int numberOfColumns,
                                    juce::String* cells, juce::String& errorText);
};
