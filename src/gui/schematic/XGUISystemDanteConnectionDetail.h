#pragma once

#include "gui/schematic/XGUISystemIO.h"
#include "gui/toolkit/XMouseMoveEventFilter.h"

/** One Dante channel in the Dante connection view. Its role follows the box that holds it: a
    transmit or receive label in the label strips (dragged onto another channel to subscribe,
    the receive label showing its subscriptions as a tooltip and an arrow), or a bar of the
    detail grid (pressed where another device's bar crosses it to subscribe, tracking the
    channels under the mouse and marking a subscription asked for but not yet reported). The
    view never makes or deletes model links: it asks the units, and the links follow what they
    report. */
class XGUISystemDanteConnectionDetailIO : public XGUISystemIO,
                                          public XMouseFilterEventListener,
                                          public juce::TooltipClient
{
public:
    explicit XGUISystemDanteConnectionDetailIO (XComponent* model);
    ~XGUISystemDanteConnectionDetailIO() override;

    /** Layout orientations (the point size mode of the holding box). */
    static constexpr int C_transmitLabel = 1, C_receiveLabel = 2, C_grid = 3;

    void XobtainDataFromModel() override;

    /** Subscription views belong to the grid: a label drops those its initialisation built. */
    void XinstantiateGUIChildObject() override;

    bool XisDropOkay (const RUZ* other) override;

    /** Asks the receiving device's unit to subscribe to the transmit channel, after the
        sampling-rate check. */
    void XhandleDropItem (XGUIIO* other) override;

    // Subscription views exist only in the grid.
    void RUZNewInputAndOutputSourceLinkCreatedHandler (XBaseObject* link, juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex) override;
    void RUZNewOutputSourceLinkCreatedHandler (XBaseObject* link, juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex) override;
    void RUZInputAndOutputSourceLinkDeletedHandler (XBaseObject* link) override;
    void RUZOutputSourceLinkDeletedHandler (XBaseObject* link) override;
    void RUZClearDanteConnectionName() override;
    void RUZAddDanteConnectionName (const juce::String& name) override;

    bool XisDropTargetFor (const SourceDetails& details) override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    void XmouseFilterEventHandler (QueltoMouseEventType type, int a, int b, int c, int d) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    juce::String getTooltip() override;

    /** Removes the pending square of a channel model (anything else is ignored). */
    static void XclearPendingLinkIndicator (XBaseObject* point);

    /** Sets or clears the hover flag of a channel model, telling its views only on a change. */
    static void XsetHover (XBaseObject* point, bool on);

    /** The canvas position of a point of this view. */
    juce::Point<int> XgetCanvasPosition (juce::Point<int> local) const;

    juce::String connectionNames;
    juce::Component::SafePointer<XGUISystemDanteConnectionDetailIO> hoveredPoint;
    std::unique_ptr<juce::DrawablePath> pendingSquare;

private:
    /** The channel view of another device at the canvas position, as the canvas finds it. */
    XGUISystemDanteConnectionDetailIO* xlocate (juce::Point<int> canvas);

    /** Makes the located channel the hovered one (null forgets it). */
    void xhover (XGUISystemDanteConnectionDetailIO* found);
};

/** One subscription in the grid: a small square where the transmit column crosses the receive
    row. A left click asks the receiving unit to drop it; the square shows the removal as pending
    until the units report it. */
class XGUISystemDanteConnectionDetailLink : public XGUISystemLink
{
public:
    explicit XGUISystemDanteConnectionDetailLink (XComponent* model);
    ~XGUISystemDanteConnectionDetailLink() override = default;

    void XobjectInitialize() override;
    void XrefreshGUIObject() override;
    void XsetSelectState (bool selected) override;
    bool XreConnectGUILinks() override;
    void XupdatePathPosition() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    bool hitTest (int px, int py) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    static constexpr int C_squareSize = 12;

private:
    /** The subscription colour, or the pending one while its removal was asked for. */
    void xapplyDanteFill();

    /** Sets or clears the hover flag of both channels of the subscription. */
    void xhoverEnds (bool on);

    void xsetFillColour (juce::Colour colour, float thickness);
};
