#pragma once

#include "gui/schematic/XGUIComponent.h"
#include "gui/schematic/XGUIThumb.h"
#include "model/core/XSizableComponent.h"

#include <array>
#include <memory>

class XBaseEditor;

/** The rectangular view: keeps its rectangle in step with the model's geometry, draws the box
    with its border and selection highlight, shows four corner thumbs on the canvas while
    selected, turns presses, drags, releases and double clicks into canvas requests and offers a
    popup menu on the right button. */
class XGUISizableComponent : public XGUIComponent,
                             public juce::Component,
                             public juce::SettableTooltipClient
{
public:
    explicit XGUISizableComponent (XComponent* model);
    ~XGUISizableComponent() override;

    void XobjectInitialize() override;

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
    void XsetSelectState (bool selected) override;
    void XsetPresetHighlightState (bool highlighted) override;
    void Xset3rdPartyControlHighlightState (bool highlighted) override;
    void XcalculateBoundingBox (int& minX, int& minY, int& maxX, int& maxY, int& growW, int& growH, int& shrinkW, int& shrinkH) override;
    bool XcheckMultipleSelect (int left, int top, int right, int bottom, bool whole) override;
    void XstartMoveResize() override;
    void XendMoveResize() override;
    void XdragMoveResize (int dx, int dy, int dw, int dh, bool apply) override;
    void XperformThumbAction (QueltoThumbType type, QueltoThumbAction action, double dx, double dy, int index) override;
    void XupdateToDataModel() override;
    void XobtainDataFromModel() override;

    /** Passed on by a widget's inner handle (draggable views act on it). */
    virtual void XperformControlThumbAction (QueltoControlSelectThumbAction action, const juce::MouseEvent& e);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    /** For containers that lay views out themselves. */
    void XsetComponentPosition (int newX, int newY);
    void XsetComponentSize (int newWidth, int newHeight);

    void xsetThumbVisible (bool visible);
    void xupdateThumbPosition();

    /** The popup menu's completion: nothing when the view is gone. */
    static void XpopupMenuCallback (int result, XGUISizableComponent* view);

    /** The editor the view lies on, or null. */
    XBaseEditor* XgetGUIEditor();

    bool positionFromModel = false;
    bool sizeFromModel = false;
    int x = 0, y = 0, width = 0, height = 0;
    int leastWidth = 0, leastHeight = 0;
    int minimumWidth = 10, maximumWidth = 8192, minimumHeight = 10, maximumHeight = 8192;
    int extraHeight = 0;
    bool gradient = false;
    juce::Colour baseColour, borderColour, gradientSideColour;
    int layoutCursor = 0;
    bool moving = false;
    juce::Colour bodyColour, textColour;
    int startX = 0, startY = 0, startWidth = 0, startHeight = 0;
    std::array<std::unique_ptr<XGUIThumb>, 4> thumbs;

protected:
    /** The model as a sizable component, or null. */
    XSizableComponent* xgetSizableModel() const;

    /** Reads the model's three colour names into body, border and text colours. */
    void xreadModelColours();

    /** The rubber-band test of a rectangle (Part of every view kind's band rule). */
    static bool xrectangleHit (int left, int top, int right, int bottom, bool whole, int rx, int ry, int rw, int rh);

    /** Shows the popup menu that XpreparePopup fills, when it offers one. */
    void xshowPopupMenu();
};
