#pragma once

#include "definitions/XObjectDefinition.h"

#include <juce_core/juce_core.h>

#include <functional>

/** All definitions of one family, found by ID or by name. The library owns every definition
    it registered and every definition taken out with xremoveDefinition (kept alive because
    objects may still point to it). Library files are XML: root QUELTO, a header, LIBRARY
    elements and one DEFINITION element per definition. */
class XObjectDefinitionLibrary
{
public:
    /** className is the library's class name, which begins its log lines. */
    explicit XObjectDefinitionLibrary (juce::String className);
    virtual ~XObjectDefinitionLibrary();

    /** Fills the library from an embedded resource; false when the resource does not parse or
        a definition in it is invalid (the definitions before it stay). */
    bool XloadLibraryXML (const juce::String& resourceName);

    /** Fills the library from a user file: a name beginning with "/" is a full path, any other
        is taken from the folder "ConfigXML" of the application data folder. A missing file
        counts as loaded; a file of another XML type, one that does not parse (after the retry
        of a hand-edited file's bytes that are no UTF-8, XXMLUtility::XreadHandEditedXMLFile)
        or holds a definition that does not load fails, with the reason when asked. */
    bool XloadLibraryConfigFile (const juce::String& fileName, juce::String* reason = nullptr);

    /** The definition registered under the ID or the exact name, or null (nothing logged). */
    XObjectDefinition* XgetDefinition (juce::uint32 definitionID) const;
    XObjectDefinition* XgetDefinition (const juce::String& definitionName) const;

    /** The IDs of all registered definitions, in the map's order. */
    juce::Array<juce::uint32> XgetDefinitionIDList() const;

    /** Deletes every definition the library owns and empties it; it can be filled again. */
    virtual void XcleanupLibraries();

    /** Registers a definition by ID and by name. A duplicate ID is refused (logged); a
        duplicate name leaves the first definition found by that name (logged). Returns whether
        the library holds this definition under its ID afterwards; a definition it does not
        hold stays the caller's. */
    virtual bool xaddDefinition (XObjectDefinition* definition);

    /** Takes a definition out of both indexes and keeps it alive until the next clean-up. */
    virtual void xremoveDefinition (XObjectDefinition* definition);

    /** Builds one definition of the library's class from a DEFINITION element; false ends
        the load of the file. */
    virtual bool xloadComponentDefinition (const juce::XmlElement* element) = 0;

    /** The embedded resource lookup the loaders use (tests put fixtures in its place). */
    static std::function<juce::MemoryBlock (const juce::String&)> C_resourceLookup;

protected:
    /** Loads a new definition from the element and registers it: the common pattern of
        xloadComponentDefinition. An element the definition rejects is logged as invalid and
        ends the file's load; a definition the library refuses (duplicate ID) is freed. The
        registered definition is returned through registered (null otherwise). */
    bool xloadAndRegister (std::unique_ptr<XObjectDefinition> definition, const juce::XmlElement* element,
                           XObjectDefinition** registered = nullptr);

    /** The log line of an element the library's definition class rejects. */
    juce::String xinvalidDefinitionText() const;

    const juce::String className;
    juce::HashMap<int, XObjectDefinition*> byID;
    juce::HashMap<juce::int64, XObjectDefinition*> byName;
    juce::Array<XObjectDefinition*> retiredDefinitions;

private:
    /** Parses a library file's bytes and loads its definitions; the texts begin the log lines of
        a document that does not parse and of one of another root. */
    bool xloadDocument (const void* data, size_t size, const juce::String& sourceName,
                        const juce::String& parseErrorText, const juce::String& emptyText);
    bool xloadDefinitions (const juce::XmlElement& root);

    JUCE_DECLARE_NON_COPYABLE (XObjectDefinitionLibrary)
};

/** A library whose xloadComponentDefinition builds one DefinitionType per element. */
template <typename DefinitionType>
class XDefinitionLibraryOf : public XObjectDefinitionLibrary
{
public:
    using XObjectDefinitionLibrary::XObjectDefinitionLibrary;

    bool xloadComponentDefinition (const juce::XmlElement* element) override
    {
        return xloadAndRegister (std::make_unique<DefinitionType>(), element);
    }
};
