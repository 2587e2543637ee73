#pragma once

#include "gui/schematic/XGUISizableComponent.h"

/** The step between the sizable view and the panel elements; adds nothing. */
class XGUIExpandableComponent : public XGUISizableComponent
{
public:
    explicit XGUIExpandableComponent (XComponent* model) : XGUISizableComponent (model) {}
    ~XGUIExpandableComponent() override = default;
};

/** The view of a control-panel element. While the panel is designed it behaves as a sizable
    view; while it is operated, plain gestures go to the element's control hooks, and a drag with
    Ctrl or Command carries the selected elements elsewhere by drag-and-drop (kind 7). */
class XGUIDragableComponent : public XGUIExpandableComponent,
                              public juce::DragAndDropContainer
{
public:
    explicit XGUIDragableComponent (XComponent* model) : XGUIExpandableComponent (model) {}
    ~XGUIDragableComponent() override;

    void XperformControlThumbAction (QueltoControlSelectThumbAction action, const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    virtual void xcontrolMouseDown (const juce::MouseEvent&) {}
    virtual void xcontrolMouseUp (const juce::MouseEvent&) {}
    virtual void xcontrolMouseDoubleClick (const juce::MouseEvent&) {}
    virtual void xcontrolMosueDrag (const juce::MouseEvent&) {}
    virtual void xeditMouseDown (const juce::MouseEvent&) {}
    virtual void xeditMouseUp (const juce::MouseEvent&) {}
    virtual void xeditMouseDoubleClick (const juce::MouseEvent&) {}
    virtual void xeditMosueDrag (const juce::MouseEvent&) {}

    /** Starts the drag-and-drop of the selected elements (one drag at a time). */
    void xstartDraggingComponent();

    static bool C_draggingComponent;
    static juce::Array<XBaseObject*> C_draggingComponents;

private:
    static bool xcommandHeld (const juce::MouseEvent& e) { return e.mods.isCtrlDown() || e.mods.isCommandDown(); }
    void xsendDrag (const juce::MouseEvent& e);
};
