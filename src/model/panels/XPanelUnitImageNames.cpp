/*
 * Looks up a picture's name and mark in the list of the innermost live XScope, and falls back to
 * the caller's own values.
 */
#include "model/panels/XPanelUnitImageNames.h"

#include "ids/images/XPelorandPanelConfig.h"

#include <juce_events/juce_events.h>

XPanelUnitImageNames::XScope::XScope (const XPelorandPanelImageConfig* images) : previous (current)
{
    // The list pointer is a plain static without a lock.
    JUCE_ASSERT_MESSAGE_THREAD
    current = images;
}

XPanelUnitImageNames::XScope::~XScope()
{
    // Scopes must end in reverse order of their start, or an outer list comes back too late.
    current = previous;
}

juce::String XPanelUnitImageNames::XnameOf (const juce::MemoryBlock& data, const juce::String& name)
{
    // The list holds the element's own block: that identifies the picture, whatever its name.
    if (current != nullptr)
        if (auto unitName = current->XgetImageName (&data); unitName.isNotEmpty())
            return unitName;

    return name;
}

bool XPanelUnitImageNames::XmarkOf (const juce::MemoryBlock& data, bool systemImage)
{
    return systemImage || (current != nullptr && current->XgetImageName (&data).isNotEmpty());
}
