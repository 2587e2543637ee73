#pragma once

#include <juce_core/juce_core.h>

/** The kind of a drag: what its payload is and which targets take it. */
enum XDragAndDropType : juce::int32
{
    QUELTO_DRAG_NONE = 0,
    QUELTO_DRAG_DEVICE = 1,                 // a device definition
    QUELTO_DRAG_SYSTEM_COMPONENT = 2,       // a system component definition
    QUELTO_DRAG_DSP_MODULE = 4,             // a DSP module definition
    QUELTO_DRAG_CTL_MODULE = 5,             // a control-logic block definition
    QUELTO_DRAG_CONTROL = 6,                // a control definition
    QUELTO_DRAG_VIEWS = 7,                  // views dragged off a canvas
    QUELTO_DRAG_IO_POINTS = 8,              // point views dragged to connect
    QUELTO_DRAG_PAGE = 10,                  // a control-panel page of the page list
    QUELTO_DRAG_3RD_PARTY_CONTROL = 11,     // a 3rd-party control definition
    QUELTO_DRAG_GENERIC_CONTROL = 12,       // a generic control definition
    QUELTO_DRAG_LUA_GENERIC_CONTROL = 13,   // a generic control definition for Lua driver panels
    QUELTO_DRAG_PRESET = 14,                // a project preset
    QUELTO_DRAG_AW_SUPER_MODULE = 15        // an AW super-module definition
};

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
