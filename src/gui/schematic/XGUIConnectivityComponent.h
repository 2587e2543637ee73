#pragma once

#include "gui/schematic/XGUIIOListener.h"
#include "gui/schematic/XGUISizableComponent.h"
#include "model/core/RUZ.h"

class XConnectivityComponent;
class XGUIIO;

/** A sizable view with the component's name (and an optional icon) drawn in a bar. */
class XGUINamedComponent : public XGUISizableComponent
{
public:
    explicit XGUINamedComponent (XComponent* model) : XGUISizableComponent (model) {}
    ~XGUINamedComponent() override = default;

    void paint (juce::Graphics& g) override;

    /** The model's name; empty (logged) when the model has none. */
    const juce::String& XgetComponentName();

    /** Takes the embedded image of that name as the view's picture; a missing one leaves the
        view without a picture. */
    void xloadIcon (const juce::String& resourceName);

    /** 1 a bar across the top, 2 along the left edge, 3 along the right edge, else no name. */
    int namedViewPaintStyle = 0;
};

/** The view of a component with I/O points: builds one point view per model point (every point
    the model has, however many) through the factory, lays them out along its edges at a fixed pitch, grows its minimum size with the
    points, keeps the point views in step with the model (reusing the views of points that
    survive), draws the point labels and passes its points' selection requests on to the canvas.
    It also answers the lane searches of link routing and the loop walk of drag-to-connect. */
class XGUIConnectivityComponent : public XGUINamedComponent,
                                  public XGUIIOListener
{
public:
    explicit XGUIConnectivityComponent (XComponent* model);
    ~XGUIConnectivityComponent() override;

    void XobjectInitialize() override;
    void XinstantiateGUIChildObject() override;
    void XunInstantiateGUIChildObject() override;
    void XrefreshGUIObject() override;
    void XsetGUIOperatingMode (QueltoGUIOperatingMode mode, bool editable) override;
    void XsetSelectState (bool selected) override;
    bool XcheckMultipleSelect (int left, int top, int right, int bottom, bool whole) override;
    void XstartMoveResize() override;
    void XendMoveResize() override;
    void XupdateToDataModel() override;
    void XobtainDataFromModel() override;
    void XdisconnectGUIComponent() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void XguiIOStartSelectRequestHandler() override;
    void XguiIOEndSelectRequestHandler() override;
    void XguiIODeSelectRequestHandler (XBaseObject* point) override;
    void XguiIOSingleSelectRequestHandler (XBaseObject* point) override;
    void XguiIOMultipleSelectRequestHandler (XBaseObject* point) override;
    void XguiIOToggleSelectRequestHandler (XBaseObject* point) override;
    void XguiIOClearLinkSelectionHandler (XBaseObject* link) override;
    void XguiIODanteConnectionSelectRequestHandler (XBaseObject* point, int px, int py) override;
    void XguiIODanteLocateIOObjectRequestHandler (XBaseObject* point, int px, int py, XBaseObject*& found) override;

    /** Rebuilds one side from the model, reusing the views of surviving points. */
    virtual bool xreConstructIOPoints (QueltoIOBehavior behaviour, int count, juce::Array<XGUIIO*>& points,
                                       juce::Array<XGUIIO*>& kept, bool& changed);

    void xaddInputPoints (int index, XGUIIO* point);
    void xaddOutputPoints (int index, XGUIIO* point);

    /** Takes a point view (of either side) off the box and deletes it. */
    void xremoveOutputPoints (XGUIIO* point);

    XGUIIO* XgetInputPointAtPosition (int position, int unused);
    XGUIIO* XgetOutputPointAtPosition (int position, int unused);

    // Link routing (lane searches and attachment points).
    bool XgetInputPointContainerPosition (int index, int& px, int& py);
    bool XgetOutputPointContainerPosition (int index, int& px, int& py);
    int XgetNextOutputVerticalPosition (int lane);
    int XgetNextOutputVerticalPositionRight (int lane);
    int XgetNextInputVerticalPosition (int lane);
    int XgetNextInputVerticalPositionRight (int unused);
    int XgetNextInputVerticalPositionLeft (int unused);
    int XgetNextOutputHorizontalPositionAbove (int lane);
    int XgetNextOutputHorizontalPositionBelow (int lane);
    bool XconnectInputPoint (int index, XGUIComponent* link);
    bool XconnectInOutDestPoint (int index, XGUIComponent* link);

    /** Switches the loop highlight off again after a refused drop (the flag is not read). */
    void XcheckLinkLoop (XGUIComponent* source, bool flag, unsigned int stamp);

    /** The point size mode's pitch: 10 in mode 0, 13 otherwise. */
    int XgetPitch() const { return pointSizeMode == 0 ? 10 : 13; }

    /** The text shown beside a point: its label, or its base label when it has none. */
    static juce::String XioPointName (XGUIIO* point);

    /** Where the name of the k-th point of a side (inputs down the left, outputs down the right)
        is drawn, in the box's own coordinates. */
    juce::Rectangle<int> XioNameArea (bool left, int k) const;

    // Popup item IDs every box on a canvas uses alike.
    static constexpr int C_deleteItem = 40, C_copyItem = 41, C_moveToTopItem = 42, C_moveToBackItem = 43;

    int inputLayoutMode = 3, outputLayoutMode = 4;
    int firstPointOffsetX = 3, firstPointOffsetY = 35;
    int physicalInputCount = 0, physicalOutputCount = 0;
    int pointSizeMode = 0;
    int shownInputCount = 0, shownOutputCount = 0;
    juce::Colour ioPointNameColour;
    juce::Array<XGUIIO*> inputPoints;    // owned
    juce::Array<XGUIIO*> outputPoints;   // owned
    unsigned int loopStamp = 0;

protected:
    /** The model as a connectivity component, or null. */
    XConnectivityComponent* xgetConnectivityModel() const;

    void xcomputeMinimumSize();

    /** The least width at which the box shows its points' names whole; 0 where names may be cut
        (the size rules of the box kind hold alone). */
    virtual int xwidthForNames() const { return 0; }

    /** The layout a box starts with: the least (and minimum) size given, the maximum size given,
        inputs down the left and outputs down the right edge from (3, 35) at a pitch of 10, and
        the name in a bar across the top. */
    void xsetBoxLayout (int leastW, int leastH, int maxW, int maxH);

    /** "Copy", "Delete", a separator, "Move to Top" and "Move to Back". */
    static void xaddCanvasItems (juce::PopupMenu& menu);

    /** Sends the canvas the request of a copy, delete or restacking item; false for other IDs. */
    bool xperformCanvasItem (int itemID);

    /** Builds the view of a model point, or null (a result of the wrong class is deleted). */
    XGUIIO* xcreatePointView (RUZ* point);

    /** Whether any point view of a side reports the lane used. */
    bool xisLaneUsed (const juce::Array<XGUIIO*>& side, int lane, bool vertical) const;

    /** The size of the first input point view, else the first output point view, else 15 x 10. */
    juce::Point<int> xfirstPointSize() const;

private:
    /** Runs an action on each point view of both sides (inputs first), and when asked only on
        the shown ones. */
    void xforEachPoint (bool shownOnly, const std::function<void (XGUIIO&, bool input)>& action);
    void xforwardPointSelection (bool select);
    void xrelayIORequest (const std::function<void (XGUIComponentListener&)>& request);
};

/** The common base of module-like boxes: DSP modules, control-logic blocks, system components. */
class XGUIModuleConnectivityComponent : public XGUIConnectivityComponent
{
public:
    explicit XGUIModuleConnectivityComponent (XComponent* model) : XGUIConnectivityComponent (model) {}
    ~XGUIModuleConnectivityComponent() override = default;

    /** Whether the popup offers to delete or copy the box. */
    virtual bool XallowDelete() { return true; }
    virtual bool XallowCopy()   { return true; }

    // Properties that change a module's shape: its input, output and band counts.
    static constexpr QueltoPropertyID C_inputCountProperty = 10, C_outputCountProperty = 11, C_bandCountProperty = 12;

protected:
    /** The box layout (xsetBoxLayout) every module box starts with, at most 300 x 400. */
    void xsetModuleBoxLayout (int leastW, int leastH);

    /** A separator, then "Copy" and "Delete", enabled as the box allows them. */
    void xaddCopyAndDeleteItems (juce::PopupMenu& menu);

    /** After the model took a new shape, an open editor of the module is opened afresh (the
        canvas is asked whether one is open, then sent the double click). */
    void xreopenEditorAfterShapeEdit (QueltoPropertyID property);

    /** The bar down the middle of a feedback module. */
    void xpaintFeedbackBar (juce::Graphics& g);
};
