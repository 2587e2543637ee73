/*
 * Searches the embedded resource tables by file name and hands a match out as a copied block,
 * decoded text or a bare pointer. The lookups share xfindResource, whose null with size 0 becomes
 * an empty block, an empty string or false in its callers. No state is kept between calls.
 */
#include "resources/XResourceLibrary.h"

#include <ZudazevResources.h>

const char* XResourceLibrary::xfindResource (const juce::String& fileName, int& size)
{
    size = 0;

    // The two tables run in parallel: entry i of originalFilenames belongs to entry i of
    // namedResourceList. The comparison is case-sensitive.
    for (int i = 0; i < ZudazevResources::namedResourceListSize; ++i)
    {
        if (fileName == ZudazevResources::originalFilenames[i])
            return ZudazevResources::getNamedResource (ZudazevResources::namedResourceList[i], size);
    }

    return nullptr;
}

juce::MemoryBlock XResourceLibrary::XgetResource (const juce::String& fileName)
{
    int size = 0;

    if (auto* data = xfindResource (fileName, size))
        return { data, (size_t) size };

    return {};
}

const char* XResourceLibrary::XgetResourceBytes (const juce::String& fileName, size_t& size)
{
    int found = 0;
    auto* data = xfindResource (fileName, found);
    size = data != nullptr ? (size_t) found : 0;
    return data;
}

juce::String XResourceLibrary::XgetResourceText (const juce::String& fileName)
{
    int size = 0;

    if (auto* data = xfindResource (fileName, size))
        return juce::String::fromUTF8 (data, size);

    return {};
}

bool XResourceLibrary::XisMarkedPlaceholder (const juce::String& name)
{
    // Plain bytes: a binary resource has no comment and is never taken for text.
    const auto bytes = XgetNamedResource (name);
    const std::string head (static_cast<const char*> (bytes.getData()), std::min<size_t> (bytes.getSize(), 512));
    const auto comment = head.find ("<!--");

    if (comment == std::string::npos)
        return false;

    // With the comment mark at 0 the search starts at 4, behind the mark, and after one space text
    // is 5. Fewer than 11 characters left compare as unequal.
    const auto text = head.find_first_not_of (" \t\r\n", comment + 4);
    return text != std::string::npos && head.compare (text, 11, "Placeholder") == 0;
}

juce::MemoryBlock XResourceLibrary::XgetNamedResource (const juce::String& name)
{
    int size = 0;

    if (auto* data = xfindResource (name, size))
        return { data, (size_t) size };

    const int underscore = name.lastIndexOfChar ('_');

    // StopCursor_png has its last underscore at 10 and is tried again as StopCursor.png. Without
    // an underscore (-1), or with just a leading one (0), there is no second try.
    if (underscore > 0)
        if (auto* data = xfindResource (name.replaceSection (underscore, 1, "."), size))
            return { data, (size_t) size };

    return {};
}

bool XResourceLibrary::XhasResource (const juce::String& fileName)
{
    int size = 0;
    return xfindResource (fileName, size) != nullptr;
}

juce::StringArray XResourceLibrary::XgetResourceNames()
{
    juce::StringArray names;

    for (int i = 0; i < ZudazevResources::namedResourceListSize; ++i)
        names.add (ZudazevResources::originalFilenames[i]);

    return names;
}
