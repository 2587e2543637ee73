#pragma once

#include <juce_core/juce_core.h>

/** The description of every drag inside the program, carried in the var of a framework drag:
    a kind and a payload the kind explains (not owned). */
class XDragAndDropData : public juce::ReferenceCountedObject
{
public:
    XDragAndDropData (juce::int32 kind, void* data) : dragKind (kind), payload (data) {}

    /** The description of a drag, or null when the var holds something else. */
    static XDragAndDropData* XfromDescription (const juce::var& description)
    {
        return dynamic_cast<XDragAndDropData*> (description.getObject());
    }

    juce::int32 dragKind = 0;
    void* payload = nullptr;

    static constexpr juce::int32 C_kindComponents = 7;     // payload: XGUIDragableComponent::C_draggingComponents
    static constexpr juce::int32 C_kindIOPoints = 8;       // payload: XGUIIO::C_draggingPoints
    static constexpr juce::int32 C_kindDanteOverview = 9;  // payload: the overview component
    static constexpr juce::int32 C_kindTreeLeaf = 10;      // payload: the tree owner's object (branches accept it)
};
