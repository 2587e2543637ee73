/*
 * Feeds tab-separated texts to the table parser as raw bytes and compares the cells and the error
 * text that come back. Each line starts with its row number, which is checked but not stored, and
 * the fields after it go to an array in row order. Cells are filled beforehand in the failing
 * calls, so that a refused file can be seen to leave them alone. The last test asks for an
 * embedded resource by a name that must not exist.
 */
#include <gtest/gtest.h>

#include "services/XTextTableLoader.h"

#include <array>

namespace
{
    // The block copies exactly size() bytes, so no terminating zero follows the text and the
    // parser has to stop at the block's size.
    juce::MemoryBlock loaderTestFile (const std::string& text)
    {
        return { text.data(), text.size() };
    }
}

TEST (XTextTableLoader, DecodesEscapesAndSkipsCommentsAndBlankLines)
{
    const std::string file =
        "# row\tfirst\tsecond\n"
        "\n"
        "0\tplain text\t\n"
        "1\tline\\nbreak\\ttab\\rcr\t\\s\\sblanks kept\\s\n"
        "2\tback\\\\slash\t\xe8\xae\xbe\xe5\xa4\x87 \"quoted\"\r\n"
        // Escapes first and last, beside letters of two bytes, two in a row; the last line unended.
        "3\t\\nstart and end\\n\t\xc3\xa4\\t\xc3\xb6\\\\\\\\\n"
        "4\tlast\tline";

    // Five rows of two columns: row r, column c is cells[r * 2 + c], so the second text of row 3
    // is cells[7].
    std::array<juce::String, 10> cells;
    juce::String error;
    ASSERT_TRUE (XTextTableLoader::XparseTable (loaderTestFile (file), 5, 2, cells.data(), error)) << error;
    EXPECT_TRUE (error.isEmpty());

    EXPECT_EQ (cells[0], "plain text");
    EXPECT_EQ (cells[1], "");
    EXPECT_EQ (cells[2], "line\nbreak\ttab\rcr");
    EXPECT_EQ (cells[3], "  blanks kept ");
    EXPECT_EQ (cells[4], "back\\slash");
    // The carriage return before this row's line feed belongs to the line end and must not show up
    // in the cell.
    EXPECT_EQ (cells[5], juce::String::fromUTF8 ("\xe8\xae\xbe\xe5\xa4\x87 \"quoted\""));
    EXPECT_EQ (cells[6], "\nstart and end\n");
    // Four backslashes stand at the end of this field in the file and decode to two.
    EXPECT_EQ (cells[7], juce::String::fromUTF8 ("\xc3\xa4\t\xc3\xb6\\\\"));
    EXPECT_EQ (cells[8], "last");
    EXPECT_EQ (cells[9], "line");

    // An empty field is the shared empty text, not a block of memory of its own (the tables are
    // filled at start-up, where every fresh page of memory counts).
    EXPECT_EQ (cells[1].getCharPointer().getAddress(), juce::String().getCharPointer().getAddress());
}

// A file whose last field is empty and has no line feed after it: the field ends where the
// bytes end, and nothing is read beyond them (the address checker watches the block's end).
TEST (XTextTableLoader, AnEmptyLastFieldAtTheEndOfTheBytes)
{
    const juce::MemoryBlock file (std::string ("0\ta\t").data(), 4);
    // Filled beforehand, since a parser that skipped the empty last field would otherwise pass.
    std::array<juce::String, 2> cells { "kept 0", "kept 1" };
    juce::String error;

    ASSERT_TRUE (XTextTableLoader::XparseTable (file, 1, 2, cells.data(), error)) << error;
    EXPECT_EQ (cells[0], "a");
    EXPECT_EQ (cells[1], "");
}

TEST (XTextTableLoader, RefusesABrokenFileAndKeepsTheCells)
{
    struct Case { const char* what; std::string file; const char* reason; };

    const Case cases[] = {
        { "too few fields", "0\ta\tb\n1\ta\n", "line 2: expected 3 tab-separated fields, found 2" },
        { "too many fields", "0\ta\tb\tc\n1\ta\tb\n", "line 1: expected 3 tab-separated fields, found 4" },
        { "row skipped", "0\ta\tb\n2\ta\tb\n", "line 2: expected row 1, found \"2\"" },
        { "row not a number", "x\ta\tb\n1\ta\tb\n", "line 1: expected row 0, found \"x\"" },
        { "negative row", "-0\ta\tb\n1\ta\tb\n", "expected row 0" },
        { "no row number", "\ta\tb\n1\ta\tb\n", "line 1: expected row 0, found \"\"" },
        { "row number beyond any table", "0\ta\tb\n10000000001\ta\tb\n", "line 2: expected row 1, found \"10000000001\"" },
        { "one row too many", "0\ta\tb\n1\ta\tb\n2\ta\tb\n", "line 3: more than 2 rows" },
        { "a row missing", "0\ta\tb\n", "the file holds 1 rows, the table has 2" },
        { "empty file", "", "the file holds 0 rows, the table has 2" },
        { "unknown escape", "0\ta\\qb\tb\n1\ta\tb\n", "line 1: row 0: unknown escape \\q" },
        { "lone backslash", "0\ta\tb\n1\ta\tb\\\n", "line 2: row 1: a field ends in a lone backslash" },
        { "invalid UTF-8", "0\ta\xff\tb\n1\ta\tb\n", "the file is not valid UTF-8" },
        { "overlong form", "0\ta\xc0\xaf\tb\n1\ta\tb\n", "the file is not valid UTF-8" },
        { "surrogate", "0\ta\tb\n1\ta\xed\xa0\x80\tb\n", "the file is not valid UTF-8" },
        { "lead byte at the end", "0\ta\tb\n1\ta\tb\xc3", "the file is not valid UTF-8" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::array<juce::String, 4> cells { "kept 0", "kept 1", "kept 2", "kept 3" };
        juce::String error;

        EXPECT_FALSE (XTextTableLoader::XparseTable (loaderTestFile (c.file), 2, 2, cells.data(), error));
        EXPECT_TRUE (error.startsWith ("XTextTableLoader->XparseTable: ")) << error;
        EXPECT_TRUE (error.contains (c.reason)) << error;
        // Cases such as "a row missing" begin with a good row 0, so this fails if rows are stored
        // before the whole file has been checked.
        EXPECT_EQ (cells[0], "kept 0");
        EXPECT_EQ (cells[3], "kept 3");
    }
}

TEST (XTextTableLoader, ReportsAMissingResource)
{
    std::array<juce::String, 2> cells { "kept", "kept" };
    juce::String error;

    EXPECT_FALSE (XTextTableLoader::XloadTableResource ("NoSuchTable.tsv", 1, 2, cells.data(), error));
    EXPECT_EQ (error, "XTextTableLoader->XloadTableResource: no embedded resource named NoSuchTable.tsv");
    EXPECT_EQ (cells[0], "kept");
}
