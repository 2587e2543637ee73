#pragma once

#include "gui/schematic/XGUIComponent.h"
#include "gui/schematic/XGUIIOListener.h"
#include "model/core/RUZ.h"

class XBaseEditor;
class XGUIConnectivityComponent;
class XGUILink;

/** The view of one I/O point of a component view: where connections are made. A point, or a
    group of selected points of one side, is dragged onto a point of another component; the
    drop asks the model point to make the link, the model reports it back and the start point's
    view builds the link view. The view owns the link views that start at it, passes its
    selection and mode on to its links, highlights a loop a refused drop would have closed and
    reconnects its links after a load. */
class XGUIIO : public XGUIComponent,
               public RUZListener,
               public juce::Component,
               public juce::DragAndDropTarget,
               public juce::DragAndDropContainer
{
public:
    explicit XGUIIO (XComponent* model);
    ~XGUIIO() override;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    void XtriggerContainerAutoSelectNewComponent (bool autoSelect) override;
    void XtriggerContainerMultiObjectUndo (bool start) override;
    void XtriggerContainerSelect() override;
    void XtriggerContainerToggleSelect() override;
    void XtriggerContainerStartMultipleSelect() override;
    void XtriggerContainerMulitpleSelect() override;
    void XtriggerContainerEndMultipleSelect() override;
    void XtriggerContainerDeSelect() override;
    void XinstantiateGUIChildObject() override;
    void XunInstantiateGUIChildObject() override;
    void XrefreshGUIObject() override;
    XComponent* XgetGUIContainerComponent() override;
    void XsetGUIOperatingMode (QueltoGUIOperatingMode mode, bool editable) override;
    void XsetSelectState (bool selected) override;
    bool XcheckMultipleSelect (int left, int top, int right, int bottom, bool whole) override;
    void XupdateToDataModel() override;
    void XobtainDataFromModel() override;
    void XdisconnectGUIComponent() override;

    /** Whether this point accepts a link with the other (dragged or target) point. */
    virtual bool XisDropOkay (const RUZ* other);

    /** Whether points of the two model components may be wired (not the same component). */
    virtual bool XisDropParentOkay (XBaseObject* draggedParent, XBaseObject* targetParent);

    /** Asks the model to make the link between this destination and the dragged point. */
    virtual void XhandleDropItem (XGUIIO* dragged);

    /** Whether this point takes the dragged points (each with a destination of its side that
        accepts it); lights it and those destinations when it does. */
    virtual bool XisDropTargetFor (const SourceDetails& details);

    void RUZNewInputAndOutputSourceLinkCreatedHandler (XBaseObject* link, juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex) override;
    void RUZNewOutputSourceLinkCreatedHandler (XBaseObject* link, juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex) override;
    void RUZInputAndOutputSourceLinkDeletedHandler (XBaseObject* link) override;
    void RUZOutputSourceLinkDeletedHandler (XBaseObject* link) override;
    void RUZClearDanteConnectionName() override {}
    void RUZAddDanteConnectionName (const juce::String&) override {}

    // A drag of points is aimed by the pointer, whichever point or canvas the framework asks.
    bool isInterestedInDragSource (const SourceDetails& details) override { return XaimDrag (details, this); }
    void itemDropped (const SourceDetails& details) override { XdropOnAim (details, this); }
    void itemDragExit (const SourceDetails&) override { XendAim(); }

    /** A drag of points goes to the point under the pointer's own place on the screen, found as
        the window toolkit finds what lies under the pointer. The framework looks for the target
        at a place it takes from the pressed point's whole units and turns back into whole
        pixels: over a zoomed canvas that lies up to a pixel off, on the pin above. Every target
        the framework asks about such a drag (a point, or the canvas it missed the point on)
        answers through these. XaimDrag lights the aimed point when it takes the drop (true),
        XdropOnAim drops there (true when it took it), XendAim puts the lights out. A drag not
        started by a press on a point is aimed at `asked`. */
    static bool XaimDrag (const SourceDetails& details, XGUIIO* asked = nullptr);
    static bool XdropOnAim (const SourceDetails& details, XGUIIO* asked = nullptr);
    static void XendAim();

    /** While the point under a drawn cable's pointer is looked for: cables and thumbs let
        the look go through them to the port below (a corner is grabbed only when no cable is
        drawn). */
    static bool XisLookingThroughCables() noexcept { return C_lookingThroughCables; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    bool hitTest (int px, int py) override;

    /** Gathers the selected points of the pressed point's side into C_draggingPoints and sets
        their drag offsets; false (logged) when the point cannot be dragged. */
    bool XcollectDraggingPoints();

    int XgetPointIndex() const;
    void XgetContainerBasedPosition (int& cx, int& cy);
    bool XcreateNewOutputLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex);
    void XaddOutputLink (XGUIComponent* link);
    void XaddInOutSourceLink (XGUIComponent* link);
    bool XisVerticalPositionUsed (int lane) const;
    bool XisHorizontalPositionUsed (int lane) const;

    /** Walks the links from this output point towards the target view, marking the visited
        component views with the stamp, and shows the loop style on the links of the path found.
        False when the path reaches the target. */
    bool XhighlightLinkLoop (XGUIComponent* target, bool on, unsigned int stamp);

    /** The views of the links that start or end here: outputs, in-out sources, the input,
        in-out destinations. */
    juce::Array<XGUIComponent*> XgetLinkViews() const;

    /** Attaches every link that starts here to its end point; false when one failed. */
    bool XreConnectGUIIOLinks();

    void XaddIOListener (XGUIIOListener* listener);
    void XremoveIOListener (XGUIIOListener* listener);

    /** The model as a point, or null. */
    RUZ* XgetModelPoint() const;

    /** The component view that holds the point, or null. */
    XGUIConnectivityComponent* XgetParentView() const;

    /** The editor the point lies on, or null. */
    XBaseEditor* XgetGUIEditor();

    /** Detaches a link view from this point without deleting it (it ends or starts elsewhere). */
    bool XremoveOutputLink (XGUIComponent* link);
    bool XremoveInOutSourceLink (XGUIComponent* link);
    bool XremoveInOutDestLink (XGUIComponent* link);
    void XremoveInputLink (XGUIComponent* link);

    /** A strictly increasing loop-search stamp taken from the millisecond counter, so that two
        searches within one millisecond never share a mark. */
    static unsigned int XnextLoopStamp();

    int width = 15, height = 10;
    int x = 0, y = 0;
    int layoutOrientation = 0;
    juce::Array<XGUIIOListener*> ioListeners;
    bool dropHighlight = false;
    QueltoIOBehavior behaviour = 0;
    int dragOffset = 0;   // index minus the anchor's index, written when a drag starts
    juce::Array<XGUIComponent*> outputLinks;      // owned
    XGUIComponent* inputLink = nullptr;           // not owned
    juce::Array<XGUIComponent*> inOutSourceLinks; // owned
    juce::Array<XGUIComponent*> inOutDestLinks;   // not owned

    static bool C_draggingIO;
    static juce::Array<XGUIIO*> C_draggingPoints;
    static juce::Array<XGUIIO*> C_draggingDestPoints;

protected:
    /** Notes the pointer of a drag this point started, where the window system puts it (the
        drag's own events give whole units of this point only). */
    void xnoteDragPointer (const juce::MouseEvent& e);

    /** Notes that this point starts a drag in the container. */
    void xstartAim (juce::DragAndDropContainer& container);

    /** Calls every point listener (the holding box), last registered first. */
    void xsendIORequest (const std::function<void (XGUIIOListener&)>& request);

    /** The colour a pin family fills its shape with, by the precedence every family uses. */
    juce::Colour xpinColour (juce::Colour plain, juce::Colour connected) const;

    /** Fills the shape of the behaviour (input, output, input and output) in the pin colour;
        false when the model is no point or the behaviour has no shape. */
    bool xfillPinShape (juce::Graphics& g, const juce::Path* input, const juce::Path* output, const juce::Path* inputOutput,
                        juce::Colour plain, juce::Colour connected);

    /** The shape of the behaviour in the pin colour, or the whole pin red when it has none. */
    void xpaintPinShape (juce::Graphics& g, const juce::Path* input, const juce::Path* output, const juce::Path* inputOutput,
                         juce::Colour plain, juce::Colour connected);

private:
    bool xisLaneUsed (int lane, bool vertical) const;
    /** Builds the view of a model link that starts here; null when it has none. */
    XGUIComponent* xcreateLinkView (XBaseObject* link);
    void xlinkCreated (XBaseObject* link, bool inOutForm);
    void xlinkDeleted (XBaseObject* link, bool inOutForm);
    bool xcreateNewInputAndOutputSourceLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex);
    /** The point view of the target's component at the target's index plus the offset, on the
        target's side; null when out of range. */
    XGUIIO* xdestinationFor (int offset, bool& refused);
    void xclearDropHighlights();

    /** The dragged points made into links on this point (the drop proper). */
    void xdropDraggedPoints (const SourceDetails& details);

    /** The point a drag is aimed at: the one under its pointer inside the drag's container,
        `asked` for a drag this program's points did not start, null when none lies there. */
    static XGUIIO* xaimedPoint (const SourceDetails& details, XGUIIO* asked);

    /** The press that started the running drag, its container and its pointer on the screen. */
    static juce::Component::SafePointer<XGUIIO> C_aimSource;
    static juce::Component::SafePointer<juce::Component> C_aimArea;
    static juce::Point<float> C_aimPointer;

    /** The point lit as the target of the running drag. */
    static juce::Component::SafePointer<XGUIIO> C_aimedPoint;

    static bool C_lookingThroughCables;
};
