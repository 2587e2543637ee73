/*
 * Sorts mouse gestures on a panel element by operating mode and by the Ctrl or Command key. In
 * control mode plain gestures reach the element's control hooks, while a drag with the key held
 * starts a drag-and-drop; in design mode a left drag becomes a move request to the listeners.
 * XperformControlThumbAction offers the same moves for a thumb, without passing through the
 * control hooks. One static flag and one static list serve the elements together, so a single
 * drag-and-drop runs at a time, and the release that follows must clear the flag.
 */
#include "gui/schematic/XGUIDragableComponent.h"

#include "gui/editors/XBaseEditor.h"
#include "gui/toolkit/XDragAndDropData.h"

bool XGUIDragableComponent::C_draggingComponent = false;
juce::Array<XBaseObject*> XGUIDragableComponent::C_draggingComponents;

XGUIDragableComponent::~XGUIDragableComponent()
{
    // The shared list of dragged elements must not keep a deleted one.
    C_draggingComponents.removeAllInstancesOf (static_cast<XBaseObject*> (this));
}

void XGUIDragableComponent::xsendDrag (const juce::MouseEvent& e)
{
    // The offset counts from the press, not from the previous drag event, so listeners must not
    // add up successive requests. The two zeros leave the size part of the request unchanged.
    const auto d = e.getOffsetFromDragStart();
    xsendRequest ([d] (XGUIComponentListener& l) { l.XguiComponentDragRequestHandler (d.x, d.y, 0, 0); });
}

void XGUIDragableComponent::mouseDown (const juce::MouseEvent& e)
{
    // A right press on an already selected element skips the control hook and goes to the base
    // class on release, in mouseUp.
    JUCE_ASSERT_MESSAGE_THREAD

    if (operatingMode == QUELTO_GUI_CONTROL_MODE && ! xcommandHeld (e) && ! (selectState && e.mods.isRightButtonDown()))
    {
        xcontrolMouseDown (e);
        xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentGainFocusRequestHandler(); });
        return;
    }

    XGUISizableComponent::mouseDown (e);
}

void XGUIDragableComponent::mouseUp (const juce::MouseEvent& e)
{
    // Cleared before any mode test, so that whichever branch handles the release, the next drag
    // can start.
    C_draggingComponent = false;

    if (operatingMode == QUELTO_GUI_CONTROL_MODE)
    {
        // This is the press that mouseDown passed on for a selected element: the base class's
        // press handling runs here, at the release.
        if (selectState && e.mods.isRightButtonDown())
            XGUISizableComponent::mouseDown (e);
        else if (! xcommandHeld (e))
            xcontrolMouseUp (e);
        else if (e.mods.isLeftButtonDown())
            xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentEndMoveResizeRequestHandler(); });

        return;
    }

    if (e.mods.isLeftButtonDown())
        xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentEndMoveResizeRequestHandler(); });
}

void XGUIDragableComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (operatingMode == QUELTO_GUI_CONTROL_MODE && ! xcommandHeld (e))
    {
        xcontrolMouseDoubleClick (e);
        return;
    }

    XGUISizableComponent::mouseDoubleClick (e);
}

void XGUIDragableComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (operatingMode == QUELTO_GUI_DESIGN_MODE)
    {
        if (e.mods.isLeftButtonDown())
            xsendDrag (e);

        return;
    }

    if (operatingMode == QUELTO_GUI_CONTROL_MODE && ! xcommandHeld (e))
    {
        xcontrolMosueDrag (e);
        return;
    }

    xstartDraggingComponent();
}

void XGUIDragableComponent::XperformControlThumbAction (QueltoControlSelectThumbAction action, const juce::MouseEvent& e)
{
    switch (action)
    {
        case QUELTO_CONTROL_THUMB_RELEASE:
            C_draggingComponent = false;

            if (e.mods.isLeftButtonDown())
                xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentEndMoveResizeRequestHandler(); });

            return;

        case QUELTO_CONTROL_THUMB_PRESS:
            XGUISizableComponent::mouseDown (e);
            return;

        case QUELTO_CONTROL_THUMB_DOUBLE_CLICK:
            if (operatingMode == QUELTO_GUI_DESIGN_MODE)
                xeditMouseDoubleClick (e);
            else
                xsendRequest ([this] (XGUIComponentListener& l) { l.XguiComponentDoubleClickRequestHandler (this); });

            return;

        case QUELTO_CONTROL_THUMB_DRAG:
            if (operatingMode == QUELTO_GUI_DESIGN_MODE)
            {
                if (e.mods.isLeftButtonDown())
                    xsendDrag (e);
            }
            else
            {
                // Outside design mode a thumb drag carries the element without Ctrl or Command
                // being held, unlike a drag on the element itself.
                xstartDraggingComponent();
            }

            return;

        default:
            return;
    }
}

void XGUIDragableComponent::xstartDraggingComponent()
{
    // Drag events keep coming during one gesture; those after the first stop here.
    if (C_draggingComponent)
        return;

    C_draggingComponent = true;
    C_draggingComponents.clearQuick();
    // The element enters the list first, then the listeners receive the list itself and can add
    // the other selected ones.
    C_draggingComponents.add (this);
    xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentParentSelectedComponentRequestHandler (C_draggingComponents); });
    beginDragAutoRepeat (50);

    // The drag runs in the canvas's editor (in the view itself off an editor) and goes over the
    // whole desktop: a control taken out of a module's window reaches a page, the control
    // schematic or the 3rd-party list in windows of their own.
    juce::DragAndDropContainer* container = XgetGUIEditor();

    if (container == nullptr)
        container = this;

    // A transparent image of one pixel, so nothing is seen to follow the pointer.
    juce::Image nothing (juce::Image::ARGB, 1, 1, true);
    container->startDragging (juce::var (new XDragAndDropData (XDragAndDropData::C_kindComponents, &C_draggingComponents)), this,
                              juce::ScaledImage (nothing, 1.0), true);
}
