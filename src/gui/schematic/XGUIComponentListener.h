#pragma once

#include "services/QueltoObjectID.h"

#include <juce_core/juce_core.h>

class XBaseObject;

/** 0 design (views are selected, moved and resized), 1 control (panel widgets are operated). */
using QueltoGUIOperatingMode = juce::int32;
constexpr QueltoGUIOperatingMode QUELTO_GUI_DESIGN_MODE = 0;
constexpr QueltoGUIOperatingMode QUELTO_GUI_CONTROL_MODE = 1;

/** The corner of a sizable view a resize thumb sits on, or a link's segment handle. */
enum QueltoThumbType : juce::int32
{
    QUELTO_THUMB_TOP_LEFT = 0,
    QUELTO_THUMB_TOP_RIGHT = 1,
    QUELTO_THUMB_BOTTOM_LEFT = 2,
    QUELTO_THUMB_BOTTOM_RIGHT = 3,
    QUELTO_THUMB_LINK_SEGMENT = 6,
    // The handles of dial widgets (knobs, level line, bar, step and scale buttons).
    QUELTO_THUMB_VERTICAL_SLIDER = 7,
    QUELTO_THUMB_HORIZONTAL_SLIDER = 8,
    QUELTO_THUMB_ROUND_DIAL = 9,
    QUELTO_THUMB_TEXT_DIAL_LEVEL = 10,
    QUELTO_THUMB_COMPACT_DIAL_BAR = 11,
    QUELTO_THUMB_STEP_UP = 12,
    QUELTO_THUMB_STEP_DOWN = 13,
    QUELTO_THUMB_SCALE_1X = 14,
    QUELTO_THUMB_SCALE_5X = 15,
    QUELTO_THUMB_SCALE_10X = 16,
    QUELTO_THUMB_CONTROL_SELECT = 17,
    QUELTO_THUMB_CUSTOM_VERTICAL_SLIDER = 18,
    QUELTO_THUMB_CUSTOM_HORIZONTAL_SLIDER = 19,
    QUELTO_THUMB_CUSTOM_ROUND_DIAL = 20
};

/** What the mouse did on a thumb. */
enum QueltoThumbAction : juce::int32
{
    QUELTO_THUMB_PRESS = 0,
    QUELTO_THUMB_RELEASE = 1,
    QUELTO_THUMB_DRAG = 2
};

/** The gestures a widget's inner handle passes on while Ctrl or Command is held. */
enum QueltoControlSelectThumbAction : juce::int32
{
    QUELTO_CONTROL_THUMB_RELEASE = 0,
    QUELTO_CONTROL_THUMB_PRESS = 1,
    QUELTO_CONTROL_THUMB_DOUBLE_CLICK = 2,
    QUELTO_CONTROL_THUMB_DRAG = 3
};

/** A special action some device views ask of their canvas; the canvas interprets it. */
using QueltoGUIAction = juce::int32;

/** The requests a view sends to the containers that show it (the canvas, the network view).
    Every view sends every request to all of its listeners, the last registered first; the
    container decides what a request does to the selection, the undo history and the other
    views. */
class XGUIComponentListener
{
public:
    virtual ~XGUIComponentListener() = default;

    virtual void XguiAutoSelectNewlyCreatedComponentRequestHandler (bool autoSelect) = 0;
    virtual void XguiContainerMultiObjectUndo (bool start) = 0;
    virtual void XguiStartSelectRequestHandler() = 0;
    virtual void XguiEndSelectRequestHandler() = 0;
    virtual void XguiComponentDeSelectRequestHandler (XBaseObject* view) = 0;
    virtual void XguiComponentSingleSelectRequestHandler (XBaseObject* view) = 0;
    virtual void XguiComponentMultipleSelectRequestHandler (XBaseObject* view) = 0;
    virtual void XguiComponentToggleSelectRequestHandler (XBaseObject* view) = 0;
    virtual void XguiIODeSelectRequestHandler (XBaseObject* point) = 0;
    virtual void XguiIOSingleSelectRequestHandler (XBaseObject* point) = 0;
    virtual void XguiIOMultipleSelectRequestHandler (XBaseObject* point) = 0;
    virtual void XguiIOToggleSelectRequestHandler (XBaseObject* point) = 0;
    virtual void XguiLinkDeSelectRequestHandler (XBaseObject* link) = 0;
    virtual void XguiLinkSingleSelectRequestHandler (XBaseObject* link) = 0;
    virtual void XguiLinkMultipleSelectRequestHandler (XBaseObject* link) = 0;
    virtual void XguiLinkToggleSelectRequestHandler (XBaseObject* link) = 0;
    virtual void XguiLinkStartEndSelectRequestHandler (XBaseObject* link) = 0;
    virtual void XguiLinkStartEndDeSelectRequestHandler (XBaseObject* link) = 0;
    virtual void XguiComponentDoubleClickRequestHandler (XBaseObject* view) = 0;
    virtual void XguiComponentSpecialActionRequestHandler (XBaseObject* view, QueltoGUIAction action) = 0;
    virtual void XguiComponentDestroyChildEditorRequestHandler (XBaseObject* view) = 0;
    virtual void XguiComponentCheckChildEditorOpenedHandler (XBaseObject* view, bool& opened) = 0;
    virtual void XguiComponentClearSelectionHandler (XBaseObject* view) = 0;
    virtual void XguiComponentClearIOSelectionHandler (XBaseObject* point) = 0;
    virtual void XguiComponentClearLinkSelectionHandler (XBaseObject* link) = 0;
    virtual void XguiComponentDanteConnectionRequestHandler (XBaseObject* view, int x, int y) = 0;
    virtual void XguiComponentDanteLocateIOObjectRequestHandler (XBaseObject* view, int x, int y, XBaseObject*& found) = 0;
    virtual void XguiComponentParentContainerRepaintRequestHandler() = 0;
    virtual void XguiComponentParentSelectedComponentRequestHandler (juce::Array<XBaseObject*>& selected) = 0;
    virtual void XguiComponentGainFocusRequestHandler() = 0;
    virtual void XguiComponentStartMoveResizeRequestHandler() = 0;
    virtual void XguiComponentEndMoveResizeRequestHandler() = 0;
    virtual void XguiComponentDragRequestHandler (int dx, int dy, int dw, int dh) = 0;
    virtual void XguiComponentDeleteRequestHandler() = 0;
    virtual void XguiComponentCopyRequestHandler() = 0;
    virtual void XguiComponentPasteRequestHandler() = 0;
    virtual void XguiComponentMoveToTopRequestHandler() = 0;
    virtual void XguiComponentMoveToBackRequestHandler() = 0;
    virtual void XguiComponentCopyValueToPresetRequestHandler (unsigned short presetNumber) = 0;
    virtual void XguiComponentRemovePresetRequestHandler (unsigned short presetNumber) = 0;
};
