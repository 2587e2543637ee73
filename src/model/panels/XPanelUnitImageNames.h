#pragma once

#include <juce_core/juce_core.h>

class XPelorandPanelImageConfig;

/** The names a unit knows a panel's pictures by. A device compile's image list numbers the
    pictures it sends ("PanelImage_1.img" ...); the document keeps the names and marks (SYS)
    its designer gave them. While a scope of a list lives, every picture the list holds is
    written for the unit (its push file, its web pages and their scripts) under the list's name
    and marked as the unit's; every other picture under its own. Message thread only. */
class XPanelUnitImageNames
{
public:
    /** Puts the list's names in force while it lives (a null list: none); scopes nest. */
    class XScope
    {
    public:
        explicit XScope (const XPelorandPanelImageConfig* images);
        ~XScope();

    private:
        const XPelorandPanelImageConfig* previous;
        JUCE_DECLARE_NON_COPYABLE (XScope)
    };

    /** The name the picture of these bytes is written under. */
    static juce::String XnameOf (const juce::MemoryBlock& data, const juce::String& name);

    /** Whether the picture of these bytes is written as the unit's (SYS). */
    static bool XmarkOf (const juce::MemoryBlock& data, bool systemImage);

private:
    static inline const XPelorandPanelImageConfig* current = nullptr;
};
