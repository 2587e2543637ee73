#pragma once

#include "definitions/QueltoObjectDefinition.h"
#include "services/ServicesTestSupport.h"
#include "services/XXMLUtility.h"

#include <map>

/** Settings in a folder of the test's own with the log on at WARNING, empty libraries, and
    the embedded resources; fixtures put texts in place of resources with replaceResource. */
class DefinitionsFixture : public ServicesFixture
{
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        enableLog();
        XLogger::C_CurrentLogLevel = XLOG_WARNING;
        savedLookup = XObjectDefinitionLibrary::C_resourceLookup;
        XObjectDefinitionLibrary::C_resourceLookup = [this] (const juce::String& name)
        {
            const auto replaced = replacements.find (name);
            return replaced != replacements.end() ? replaced->second : savedLookup (name);
        };
    }

    void TearDown() override
    {
        XDefinitionLibraryManager::XcleanupLibraries();
        XObjectDefinitionLibrary::C_resourceLookup = savedLookup;
        ServicesFixture::TearDown();
    }

    void replaceResource (const juce::String& name, const juce::String& text)
    {
        replacements[name] = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    /** A library file of the given definitions (and header type). */
    static juce::String libraryText (const juce::String& definitions, int xmlType = 4)
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n<QUELTO_HEADER XML_TYPE=\"" + juce::String (xmlType)
             + "\"></QUELTO_HEADER>\n<LIBRARY>\n" + definitions + "\n</LIBRARY>\n</QUELTO>\n";
    }

    /** Writes a user file into the ConfigXML folder. */
    juce::File writeConfigFile (const juce::String& name, const juce::String& text)
    {
        const auto file = folder.child ("ConfigXML").getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    /** The first element of a one-element document. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        return XXMLUtility::XreadXMLText (text, "test");
    }

    /** Number of log lines that contain the text. */
    int countLog (const juce::String& text) const
    {
        int n = 0;

        for (auto& line : juce::StringArray::fromLines (logText()))
            if (line.contains (text))
                ++n;

        return n;
    }

    static XDefinitionLibraryManager& manager() { return XDefinitionLibraryManager::C_Singleton; }

    /** The folder of the embedded definition resources in the source tree. */
    static juce::File resourceFolder() { return sourceFolder().getChildFile ("src/resources/definitions"); }

    std::function<juce::MemoryBlock (const juce::String&)> savedLookup;
    std::map<juce::String, juce::MemoryBlock> replacements;
};

/** An output stream that takes only its first `capacity` bytes and then fails every write. */
class LimitedOutputStream : public juce::OutputStream
{
public:
    explicit LimitedOutputStream (size_t capacity) : limit (capacity) {}

    bool write (const void* data, size_t size) override
    {
        if (written.getDataSize() + size > limit)
            return false;

        return written.write (data, size);
    }

    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return (juce::int64) written.getDataSize(); }

    juce::String text() const { return written.toString(); }

    juce::MemoryOutputStream written;
    size_t limit;
};
