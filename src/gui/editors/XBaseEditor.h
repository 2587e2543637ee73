#pragma once

#include "gui/editors/XSelectableDisplay.h"

class XProjectContainer;
class XSizableComponent;

/** The editor on which boxes, points and links lie: a canvas that moves, resizes and deletes
    its selection, restacks it and copies it. Moves arrive as drag requests from the views, are
    clamped to the container, cut to the 10-unit grid and coalesced by the mouse-move filter; the
    first applied step of a gesture records one undo step. */
class XBaseEditor : public XSelectableDisplay,
                    public juce::DragAndDropTarget
{
public:
    explicit XBaseEditor (XBaseContainer* modelContainer);
    ~XBaseEditor() override;

    void XsetSupportDragAndDrop (bool support) override;

    void XguiComponentStartMoveResizeRequestHandler() override;
    void XguiComponentEndMoveResizeRequestHandler() override;
    void XguiComponentDragRequestHandler (int dx, int dy, int dw, int dh) override;
    void XguiComponentDeleteRequestHandler() override;
    void XguiComponentCopyRequestHandler() override;
    void XguiComponentMoveToTopRequestHandler() override;
    void XguiComponentMoveToBackRequestHandler() override;
    void XmouseFilterEventHandler (QueltoMouseEventType type, int a, int b, int c, int d) override;
    void XcontainerSizeChangedHandler (int width, int height) override;

    virtual void XsetEditingState (bool editable);

    /** Inserts a new model object (a drop or a paste); the container takes it. */
    virtual bool XdropOrPasteComponentToContainer (XSizableComponent* component);

    bool isInterestedInDragSource (const SourceDetails&) override { return false; }
    void itemDropped (const SourceDetails&) override {}

    /** Stores detached clones of the selected copyable components in the shared copy buffer. */
    void XcopySelectedDataModelComponents();

    bool zoomable = false;
    XProjectContainer* projectContainer = nullptr;
    bool editingState = true;
    juce::OwnedArray<XGUIRectangle> moveOutlines;
    bool outlineMode = false;
    int lastMoveOffset[4] {};

    /** The bounding box and limits of the moving selection. */
    struct MoveBounds
    {
        int left = 0, top = 0, right = 0, bottom = 0;
        int growW = 0, growH = 0, shrinkW = 0, shrinkH = 0;
        int width = 0, height = 0;
    } moveBounds;

    /** 0 idle, 1 a move started and nothing moved yet, 2 moving. */
    int moveState = 0;

    static juce::OwnedArray<XSizableComponent> C_globalCopyBuffer;
    static int C_nextPasteOffset;

private:
    void xapplyMoveStep (int dx, int dy, int dw, int dh);
    void xfollowLinkEnds();
    bool xisMovable (XGUISizableComponent* view) const;
};
