/*
 * Fills a library of definitions from XML and finds them by ID or name. Both loaders end in
 * xloadDefinitions, which hands each DEFINITION element to the derived class's
 * xloadComponentDefinition; the usual implementation there goes through xloadAndRegister to
 * xaddDefinition. byID and retiredDefinitions own the definitions and byName only points to them,
 * so a definition must be in just one of the two owners. XcleanupLibraries and the destructor rely
 * on that when they delete both sets.
 */
#include "definitions/XObjectDefinitionLibrary.h"

#include "resources/XResourceLibrary.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

std::function<juce::MemoryBlock (const juce::String&)> XObjectDefinitionLibrary::C_resourceLookup =
    [] (const juce::String& name) { return XResourceLibrary::XgetResource (name); };

XObjectDefinitionLibrary::XObjectDefinitionLibrary (juce::String name) : className (std::move (name)) {}

XObjectDefinitionLibrary::~XObjectDefinitionLibrary()
{
    for (juce::HashMap<int, XObjectDefinition*>::Iterator it (byID); it.next();)
        delete it.getValue();

    for (auto* definition : retiredDefinitions)
        delete definition;
}

juce::String XObjectDefinitionLibrary::xinvalidDefinitionText() const
{
    return className + "->xloadComponentDefinition: Invalid definition detected!! Skipping definition!";
}

//==============================================================================
bool XObjectDefinitionLibrary::XloadLibraryXML (const juce::String& resourceName)
{
    const auto bytes = C_resourceLookup (resourceName);

    // The text ends at the first zero byte.
    auto size = bytes.getSize();

    // A resource of 100 bytes with its first zero at index 96 is parsed as 96 bytes; without a
    // zero the full size counts.
    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        if (bytes[i] == 0)
        {
            size = i;
            break;
        }
    }

    return xloadDocument (bytes.getData(), size, resourceName, "XObjectDeifnitionLibrary->XloadLibraryXML: Cannot Parse XML from resource:",
                          "XObjectDeifnitionLibrary->XloadLibraryXML: Empty library, no definition found");
}

bool XObjectDefinitionLibrary::XloadLibraryConfigFile (const juce::String& fileName, juce::String* reason)
{
    // appDataFolder is read from the settings below, so they must be initialised first.
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    juce::File file;
    bool named = false;

    if (fileName.startsWithChar ('/'))
    {
        file = juce::File (fileName);
        named = true;
    }
    else if (fileName.isNotEmpty() && XSystemSetting::C_Singleton.appDataFolder.isNotEmpty())
    {
        const juce::File folder (XSystemSetting::C_Singleton.appDataFolder + "/ConfigXML");
        named = XUtility::XresolveInsideFolder (folder, fileName, file);
    }

    // An empty name, an empty application data folder or a name that does not resolve inside the
    // folder ends here too and counts as loaded. reason is left as the caller set it, so only the
    // return value tells success from failure.
    if (! named || ! file.existsAsFile())
    {
        XLogger::Xlog (XLOG_WARNING, "XObjectDefinitionLibrary->XloadLibraryConfigFile: Config file not found. Skipping config file : " + fileName);
        return true;
    }

    // A file the user fixed by hand is decoded once, as the settings are; the type probe and
    // the load read the same document.
    const auto refuse = [reason] (const juce::String& why)
    {
        if (reason != nullptr)
            *reason = why;

        return false;
    };

    juce::String unreadable;
    const auto root = XXMLUtility::XreadHandEditedXMLFile (file, unreadable);

    if (root == nullptr)
        return refuse (unreadable);

    juce::String application, version;
    QueltoOemID oem {};
    const auto type = XXMLUtility::XretrieverQueltoXMLType (root.get(), application, version, oem);

    if (type != QUELTO_XML_TYPE_GENERAL)
    {
        XLogger::Xlog (XLOG_ERROR, "XObjectDefinitionLibrary->XloadLibraryConfigFile: Wrong XML type " + juce::String (type)
                                       + " in config file : " + fileName + ". Skipping config file");
        return refuse ("XML_TYPE " + juce::String (type) + ", not a library file's " + juce::String ((int) QUELTO_XML_TYPE_GENERAL));
    }

    return xloadDefinitions (*root) || refuse ("a definition in it does not load (see the log)");
}

bool XObjectDefinitionLibrary::xloadDocument (const void* data, size_t size, const juce::String& sourceName,
                                              const juce::String& parseErrorText, const juce::String& emptyText)
{
    juce::String error;
    const auto root = XXMLUtility::XparseXMLData (data, size, error);

    if (root == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, parseErrorText + sourceName + " *** Error : " + error);
        return false;
    }

    // Another root element is an empty library, not a failure.
    if (! XXMLUtility::XtagIs (root.get(), "QUELTO"))
    {
        XLogger::Xlog (XLOG_WARNING, emptyText + sourceName);
        return true;
    }

    return xloadDefinitions (*root);
}

// Goes through the children of every LIBRARY element in document order and skips other tags. The
// first false ends the whole load: if the third of five definitions is rejected, the first two
// stay registered and the last two are not read.
bool XObjectDefinitionLibrary::xloadDefinitions (const juce::XmlElement& root)
{
    for (auto* library : root.getChildIterator())
    {
        if (! XXMLUtility::XtagIs (library, "LIBRARY"))
            continue;

        for (auto* definition : library->getChildIterator())
        {
            if (! XXMLUtility::XtagIs (definition, "DEFINITION"))
                continue;

            // A definition reads many names of each of its elements, most of them absent: one
            // index of an element's attributes serves them all instead of a walk per name.
            const XXMLUtility::XAttributeReadScope attributeIndex (definition);

            if (! xloadComponentDefinition (definition))
                return false;
        }
    }

    return true;
}

// True does not mean that a definition was registered: a duplicate ID also returns true, so that
// the rest of the file still loads, and only registered tells the two apart. A result of 0 from
// the definition's XloadXML counts as rejection, so a definition with ID 0 cannot come in this
// way.
bool XObjectDefinitionLibrary::xloadAndRegister (std::unique_ptr<XObjectDefinition> definition, const juce::XmlElement* element,
                                                 XObjectDefinition** registered)
{
    if (registered != nullptr)
        *registered = nullptr;

    if (definition->XloadXML (element) == 0)
    {
        XLogger::Xlog (XLOG_ERROR, xinvalidDefinitionText());
        return false;
    }

    // Ownership is given up before registering because byID then holds the raw pointer; a
    // unique_ptr kept here would delete a registered definition on return.
    auto* raw = definition.release();

    if (! xaddDefinition (raw))
    {
        // Refused for a duplicate ID: nothing refers to it, so it goes now.
        delete raw;
        return true;
    }

    if (registered != nullptr)
        *registered = raw;

    return true;
}

//==============================================================================
XObjectDefinition* XObjectDefinitionLibrary::XgetDefinition (juce::uint32 definitionID) const
{
    // IDs from 0x80000000 up become negative keys; xaddDefinition and xremoveDefinition use the
    // same cast, so they still match.
    return byID[(int) definitionID];
}

XObjectDefinition* XObjectDefinitionLibrary::XgetDefinition (const juce::String& definitionName) const
{
    return byName[definitionName.hashCode64()];
}

juce::Array<juce::uint32> XObjectDefinitionLibrary::XgetDefinitionIDList() const
{
    juce::Array<juce::uint32> list;

    for (juce::HashMap<int, XObjectDefinition*>::Iterator it (byID); it.next();)
    {
        if (it.getValue() == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XObjectDeifnitionLibrary->XgetDefinitionIDList: Detected Null definition in hashmap");
            list.add (0);
            continue;
        }

        list.add (it.getValue()->ID);
    }

    return list;
}

void XObjectDefinitionLibrary::XcleanupLibraries()
{
    for (juce::HashMap<int, XObjectDefinition*>::Iterator it (byID); it.next();)
        delete it.getValue();

    byName.clear();
    byID.clear();

    for (auto* definition : retiredDefinitions)
        delete definition;

    retiredDefinitions.clear();
}

bool XObjectDefinitionLibrary::xaddDefinition (XObjectDefinition* definition)
{
    if (definition == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XObjectDefinitionLibrary::xaddDefinition: Null definition to add, skipping");
        return false;
    }

    // The keys come from ID and name as they are now. Changing either while registered would leave
    // the entries under the old keys, where xremoveDefinition does not look.
    const auto key = (int) definition->ID;

    if (byID.contains (key))
    {
        XLogger::Xlog (XLOG_ERROR, "XObjectDefinitionLibrary::xaddDefinition: try to add in duplicate definition id=" + juce::String (definition->ID));
        // Adding a definition that is already registered returns true, so a caller that frees
        // refused ones does not free an object the library owns.
        return byID[key] == definition;
    }

    byID.set (key, definition);
    // A definition registered again after removal must leave the retired list, or clean-up would
    // delete it twice.
    retiredDefinitions.removeFirstMatchingValue (definition);
    const auto hash = definition->name.hashCode64();

    if (byName.contains (hash))
    {
        XLogger::Xlog (XLOG_ERROR, "XObjectDefinitionLibrary::xaddDefinition: try to add in duplicate definition name=" + definition->name);
        // Still owned through byID, but reachable by ID only. With IDs 1 and 2 both named GAIN,
        // the name finds 1; once 1 is removed, the name finds nothing, as 2 does not move up.
        return true;
    }

    byName.set (hash, definition);
    return true;
}

void XObjectDefinitionLibrary::xremoveDefinition (XObjectDefinition* definition)
{
    if (definition == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XObjectDefinitionLibrary::xremoveDefinition: Null definition to remove, skipping");
        return;
    }

    // Only this definition's own entries go: another definition under the same ID or name
    // stays registered and owned.
    if (byID[(int) definition->ID] == definition)
        byID.remove ((int) definition->ID);

    const auto hash = definition->name.hashCode64();

    if (byName[hash] == definition)
        byName.remove (hash);

    // The definition belongs to the library from here on, even if it was never registered.
    // Removing it twice adds it once, so it is deleted once.
    retiredDefinitions.addIfNotAlreadyThere (definition);
}
