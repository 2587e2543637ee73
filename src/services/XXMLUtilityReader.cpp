#include "services/XXMLUtility.h"

#include "services/XLogger.h"

// The logged entry points of the reader; the parser itself is in XXMLUtilityParser.cpp.

std::unique_ptr<juce::XmlElement> XXMLUtility::XreadXMLData (const void* data, size_t size, const juce::String& sourceName)
{
    juce::String error;
    auto root = XparseXMLData (data, size, error);

    if (root == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XXMLUtility->XreadXMLData: " + sourceName + " is not readable XML: " + error);

    return root;
}

std::unique_ptr<juce::XmlElement> XXMLUtility::XreadXMLText (const juce::String& text, const juce::String& sourceName)
{
    return XreadXMLData (text.toRawUTF8(), text.getNumBytesAsUTF8(), sourceName);
}

std::unique_ptr<juce::XmlElement> XXMLUtility::XreadXMLFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::MemoryBlock content;

    if (! file.loadFileAsData (content))
    {
        XLogger::Xlog (XLOG_ERROR, "XXMLUtility->XreadXMLFile: Cannot read " + file.getFullPathName());
        return {};
    }

    return XreadXMLData (content.getData(), content.getSize(), file.getFullPathName());
}
