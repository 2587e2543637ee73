#include "definitions/QueltoObjectDefinition.h"

#include "services/XLogger.h"

juce::OwnedArray<XObjectDefinition>& XDefinitionLibraryManager::xdefinitions()
{
    static juce::OwnedArray<XObjectDefinition> definitions;
    return definitions;
}

XObjectDefinition* XDefinitionLibraryManager::XgetDefinition (juce::uint32 definitionID)
{
    for (auto* definition : xdefinitions())
        if (definition->ID == definitionID)
            return definition;

    XLogger::Xlog (XLogLevel (2), "XDefinitionLibraryManager::XgetDefinition: Definition ID not found:" + juce::String (definitionID));
    return nullptr;
}

XObjectDefinition* XDefinitionLibraryManager::XgetDefinition (const juce::String& definitionName)
{
    for (auto* definition : xdefinitions())
        if (definition->name == definitionName)
            return definition;

    XLogger::Xlog (XLogLevel (2), "XDefinitionLibraryManager::XgetDefinition: Definition name not found:" + definitionName);
    return nullptr;
}

void XDefinitionLibraryManager::XaddDefinition (std::unique_ptr<XObjectDefinition> definition)
{
    if (definition != nullptr)
        xdefinitions().add (definition.release());
}

void XDefinitionLibraryManager::XclearDefinitions()
{
    xdefinitions().clear();
}
