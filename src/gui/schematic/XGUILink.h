#pragma once

#include "gui/schematic/XGUIComponent.h"
#include "gui/schematic/XGUIThumb.h"

#include <array>
#include <memory>

class XBaseEditor;
class XGUIConnectivityComponent;
class XLink;

/** The view of one model link: an orthogonal wire on the 10-unit grid from an output (or
    input-and-output) point of one component view to an input point of another, drawn as a path
    of horizontal and vertical segments with rounded corners above the boxes. It routes itself
    through free lanes, follows moved ends, stores its shape in the model link, and is edited
    corner by corner, split into steps and turned into a wire tag. Owned by its start point's
    view. */
class XGUILink : public XGUIComponent,
                 public juce::DrawablePath
{
public:
    explicit XGUILink (XComponent* model);
    ~XGUILink() override;

    static constexpr int C_maxCorners = 6;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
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
    void XsetSelectState (bool selected) override;
    void XcalculateBoundingBox (int& minX, int& minY, int& maxX, int& maxY, int& growW, int& growH, int& shrinkW, int& shrinkH) override;
    bool XcheckMultipleSelect (int left, int top, int right, int bottom, bool whole) override;
    void XstartMoveResize() override;
    void XendMoveResize() override;
    void XdragMoveResize (int dx, int dy, int dw, int dh, bool update) override;
    void XperformThumbAction (QueltoThumbType type, QueltoThumbAction action, double dx, double dy, int index) override;
    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void XupdateToDataModel() override;
    void XobtainDataFromModel() override;
    void XdisconnectGUIComponent() override;

    /** Finds both component views on the editor and attaches the link to its end point. */
    virtual bool XreConnectGUILinks();
    virtual void XshowLinkLoop (bool on);
    virtual void XupdatePathPosition();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    bool hitTest (int px, int py) override;

    /** Routes the link through free lanes (kept when its shape still fits). */
    void xautoRouteLink();
    bool XupdateStartPointPosition();
    bool XupdateEndPointPosition();
    bool xsplitLink (int anchorX, int anchorY, int newX, int newY);
    void xsetThumbVisible (bool on);
    void xupdateThumbPosition();
    void xhideShowThumbs (bool show);

    static void XpopupMenuCallback (int result, XGUILink* link);

    /** The model as a link, or null. */
    XLink* XgetModelLink() const;
    XBaseEditor* XgetGUIEditor();

    XGUIConnectivityComponent* sourceView = nullptr;
    XGUIConnectivityComponent* destinationView = nullptr;
    bool wholeLinkSelected = false;
    int startKind = 0;
    int routeKind = 0;
    juce::uint16 sourceComponentID = 0, destinationComponentID = 0;
    int sourcePointIndex = 0, destinationPointIndex = 0;
    int startX = 0, startY = 0, endX = 0, endY = 0;
    int cornerX[C_maxCorners] {}, cornerY[C_maxCorners] {};
    int cornerCount = 0;
    bool tagMode = false;
    juce::String tagText;
    bool startSelected = false, endSelected = false;
    bool cornerSelected[C_maxCorners] {};
    std::array<std::unique_ptr<XGUIThumb>, C_maxCorners> cornerThumbs;
    std::unique_ptr<juce::Label> startLabel, endLabel;
    int minX = 0, minY = 0;
    bool routed = false;

    struct RememberedRoute
    {
        int kind = 0;
        int cornerX[C_maxCorners] {}, cornerY[C_maxCorners] {};
        int count = 0;
        bool selected[C_maxCorners] {};
    } rememberedRoute;

    struct MoveSnapshot
    {
        int sourceIndex = 0, destinationIndex = 0;
        int startX = 0, startY = 0, anchorX = 0, anchorY = 0, endX = 0, endY = 0;
        int cornerX[C_maxCorners] {}, cornerY[C_maxCorners] {};
    } snapshot;

    /** A corner drag or a split drag of a link is under way (one at a time in the program). */
    static bool C_splittingLink;
    /** A press started on a corner. */
    static bool C_movingSingleCorner;
    /** The parent a link last found not to be a drawable (it does not move a link's origin):
        the links of a canvas share the answer. */
    static juce::Component::SafePointer<juce::Component> C_plainParent;

    /** Snaps down to the 10-unit grid (toward zero), as the router does. */
    static int XsnapDown (int v) { return v / 10 * 10; }
    /** Rounds to the nearest grid line (of non-negative values). */
    static int XsnapNearest (int v) { return XsnapDown (v + 5); }
    static int XcornerCountOfKind (int kind) { return (kind >= 2 && kind <= 4) ? 2 * kind - 2 : 0; }

protected:
    /** Taken off the canvas or put back (a deletion of links low in its stacking does that to
        every link above them), a link already encloses its route: the route and its stroke fit
        the bounds whenever they change. The framework fits them again each time, asking first
        whether the parent is a drawable, a cast through the canvas's whole class tree; here the
        bounds are fitted again only when they no longer enclose the route, or in a drawable. */
    void parentHierarchyChanged() override;

    /** Draws a new route and its stroke, as the framework's path does. On the canvas the bounds
        are fitted here: the framework asks each time whether the parent is a drawable, a cast
        through the canvas's whole class tree, which a drag paid for every link at every step. */
    void xsetRoutePath (juce::Path&& route);

    /** True outside a drawable parent (on the canvas, or on nothing); the answer for a parent
        is kept in C_plainParent. */
    bool xinPlainParent();

    /** Fits the bounds to the drawn route and its stroke, as the framework does outside a drawable. */
    void xfitToRoute();

    /** Whether the canvas holds exactly one selected link. */
    bool xisOnlySelectedLink();
    juce::Point<int> xtoCanvas (juce::Point<float> local) const;
    void xsendSingleSelect();
    void xsetStrokeStyle (juce::Colour colour, float thickness);

    /** Highlighted and 4 thick while the whole link is selected, else the plain colour 1 thick. */
    void xshowSelectionStyle (juce::Colour plain);

    /** Red and 4 thick while the link is part of a signal loop, else the plain colour 1 thick. */
    void xshowLoopStyle (bool inLoop, juce::Colour plain);
    /** Shows a new select state; plain links repaint. */
    virtual void xselectStateChanged();

private:
    bool xisNearAnyEnd (int px, int py) const;
    bool xhitSegments (int px, int py, bool& nearCorner) const;
    void xclaimDragState();
    void xshowDuplicateTagWarning (const juce::String& name);

    juce::Point<int> pressAnchor;

    /** The link that set the process-wide drag flags, so its destructor can clear them. */
    static XGUILink* C_dragStateOwner;
};
