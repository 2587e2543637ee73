#include "services/XTextTableLoader.h"

#include "resources/XResourceLibrary.h"
#include "services/XUtility.h"

#include <cstring>
#include <string>
#include <vector>

namespace XTextTableLoaderParsing
{
    /** Decodes one field's escapes into out; false (with the reason) on an unknown or unfinished
        escape. The runs between escapes are copied whole. */
    bool xdecodeField (const char* begin, const char* end, std::string& out, juce::String& reason)
    {
        out.clear();
        out.reserve ((size_t) (end - begin));

        for (auto* p = begin; p < end; ++p)
        {
            auto* escape = static_cast<const char*> (std::memchr (p, '\\', (size_t) (end - p)));

            if (escape == nullptr)
            {
                out.append (p, end);
                break;
            }

            out.append (p, escape);
            p = escape;

            if (++p == end)
            {
                reason = "a field ends in a lone backslash";
                return false;
            }

            switch (*p)
            {
                case 'n':  out.push_back ('\n'); break;
                case 't':  out.push_back ('\t'); break;
                case 'r':  out.push_back ('\r'); break;
                case 's':  out.push_back (' ');  break;
                case '\\': out.push_back ('\\'); break;
                default:
                    reason = "unknown escape \\" + juce::String::charToString ((juce::juce_wchar) (unsigned char) *p);
                    return false;
            }
        }

        return true;
    }

    /** The text of UTF-8 bytes that were checked as part of the whole file: a field is cut at
        tabs and line ends and its escapes give ASCII, so it is valid UTF-8 on its own. An empty
        field is the empty text, which takes no memory (made from the bytes, it took a block). */
    juce::String xtextOfCheckedBytes (const char* begin, const char* end)
    {
        if (begin == end)
            return {};

        return juce::String (juce::CharPointer_UTF8 (begin), juce::CharPointer_UTF8 (end));
    }

    /** The row number a line begins with: decimal digits only; -1 when the field is not one
        or is beyond any table's rows. */
    int xrowNumber (const char* begin, const char* end)
    {
        if (begin == end)
            return -1;

        int value = 0;

        for (auto* p = begin; p < end; ++p)
        {
            if (*p < '0' || *p > '9' || value > 99999999)
                return -1;

            value = value * 10 + (*p - '0');
        }

        return value;
    }
}

bool XTextTableLoader::XparseTable (const juce::MemoryBlock& fileData, int numberOfRows, int numberOfColumns,
                                    juce::String* cells, juce::String& errorText)
{
    return XparseTable (static_cast<const char*> (fileData.getData()), fileData.getSize(), numberOfRows, numberOfColumns,
                        cells, errorText);
}

bool XTextTableLoader::XparseTable (const char* const data, const size_t size, int numberOfRows, int numberOfColumns,
                                    juce::String* cells, juce::String& errorText)
{
    using namespace XTextTableLoaderParsing;

    errorText.clear();

    if (! XUtility::XisValidUTF8 (data, size))
    {
        errorText = "XTextTableLoader->XparseTable: the file is not valid UTF-8";
        return false;
    }

    // Parsed into a separate list first, so a broken file changes nothing.
    std::vector<juce::String> parsed;
    parsed.reserve ((size_t) (numberOfRows * numberOfColumns));

    std::vector<const char*> fieldStarts;
    std::string decoded;
    int lineNumber = 0;
    size_t pos = 0;

    auto fail = [&errorText, &lineNumber] (const juce::String& reason)
    {
        errorText = "XTextTableLoader->XparseTable: line " + juce::String (lineNumber) + ": " + reason;
        return false;
    };

    while (pos < size)
    {
        ++lineNumber;
        auto* lineStart = data + pos;
        auto* lineEnd = static_cast<const char*> (std::memchr (lineStart, '\n', size - pos));

        if (lineEnd == nullptr)
            lineEnd = data + size;

        pos = (size_t) (lineEnd - data) + 1;

        if (lineEnd > lineStart && lineEnd[-1] == '\r')
            --lineEnd;

        if (lineEnd == lineStart || *lineStart == '#')
            continue;

        fieldStarts.clear();
        fieldStarts.push_back (lineStart);

        for (auto* p = lineStart; (p = static_cast<const char*> (std::memchr (p, '\t', (size_t) (lineEnd - p)))) != nullptr; ++p)
            fieldStarts.push_back (p + 1);

        if ((int) fieldStarts.size() != numberOfColumns + 1)
            return fail ("expected " + juce::String (numberOfColumns + 1) + " tab-separated fields, found "
                         + juce::String ((int) fieldStarts.size()));

        const auto expectedRow = (int) (parsed.size() / (size_t) numberOfColumns);

        if (xrowNumber (lineStart, fieldStarts[1] - 1) != expectedRow)
            return fail ("expected row " + juce::String (expectedRow) + ", found \""
                         + xtextOfCheckedBytes (lineStart, fieldStarts[1] - 1) + "\"");

        if (expectedRow >= numberOfRows)
            return fail ("more than " + juce::String (numberOfRows) + " rows");

        for (size_t f = 1; f < fieldStarts.size(); ++f)
        {
            auto* fieldStart = fieldStarts[f];
            auto* fieldEnd = (f + 1 < fieldStarts.size()) ? fieldStarts[f + 1] - 1 : lineEnd;

            if (std::memchr (fieldStart, '\\', (size_t) (fieldEnd - fieldStart)) == nullptr)
            {
                parsed.push_back (xtextOfCheckedBytes (fieldStart, fieldEnd));
                continue;
            }

            juce::String reason;

            if (! xdecodeField (fieldStart, fieldEnd, decoded, reason))
                return fail ("row " + juce::String (expectedRow) + ": " + reason);

            parsed.push_back (xtextOfCheckedBytes (decoded.data(), decoded.data() + decoded.size()));
        }
    }

    const auto rowsRead = (int) (parsed.size() / (size_t) numberOfColumns);

    if (rowsRead != numberOfRows)
    {
        errorText = "XTextTableLoader->XparseTable: the file holds " + juce::String (rowsRead)
                    + " rows, the table has " + juce::String (numberOfRows);
        return false;
    }

    for (size_t i = 0; i < parsed.size(); ++i)
        cells[i] = std::move (parsed[i]);

    return true;
}

bool XTextTableLoader::XloadTableResource (const juce::String& resourceName, int numberOfRows, int numberOfColumns,
                                           juce::String* cells, juce::String& errorText)
{
    // Read in place: a copy of the bytes took fresh memory, whose first touch costs the start more
    // than the parse itself.
    size_t size = 0;
    auto* const data = XResourceLibrary::XgetResourceBytes (resourceName, size);

    if (data == nullptr)
    {
        errorText = "XTextTableLoader->XloadTableResource: no embedded resource named " + resourceName;
        return false;
    }

    if (! XparseTable (data, size, numberOfRows, numberOfColumns, cells, errorText))
    {
        errorText = errorText + " (" + resourceName + ")";
        return false;
    }

    return true;
}
