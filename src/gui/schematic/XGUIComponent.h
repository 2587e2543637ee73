#pragma once

#include "gui/schematic/XGUIComponentListener.h"
#include "gui/toolkit/XListenerCall.h"
#include "model/core/QueltoBaseComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The root of every view on a canvas: a box, a point, a link, a panel widget or a tile. It holds
    its model without owning it, follows the model's change and destruction notices, and turns
    gestures into requests to the containers that listen to it. Views are built only by the
    object factory, from the view object ID their model carries, and live on the message
    thread. */
class XGUIComponent : public XBaseObject,
                      public XComponentDestroyedListener,
                      public juce::ChangeListener
{
public:
    explicit XGUIComponent (XComponent* model);
    ~XGUIComponent() override;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;

    virtual void XtriggerContainerAutoSelectNewComponent (bool autoSelect) = 0;
    virtual void XtriggerContainerMultiObjectUndo (bool start) = 0;
    virtual void XtriggerContainerSelect() = 0;
    virtual void XtriggerContainerToggleSelect() = 0;
    virtual void XtriggerContainerStartMultipleSelect() = 0;
    virtual void XtriggerContainerMulitpleSelect() = 0;
    virtual void XtriggerContainerEndMultipleSelect() = 0;
    virtual void XtriggerContainerDeSelect() = 0;
    virtual void XinstantiateGUIChildObject() = 0;
    virtual void XunInstantiateGUIChildObject() = 0;
    virtual void XrefreshGUIObject() = 0;

    /** The canvas the view lives on, found from its parent object on first use. */
    virtual XComponent* XgetGUIContainerComponent();
    virtual void XsetGUIOperatingMode (QueltoGUIOperatingMode mode, bool editable);
    virtual void XsetSelectState (bool selected);
    virtual void XsetPresetHighlightState (bool highlighted);
    virtual void Xset3rdPartyControlHighlightState (bool highlighted);
    virtual void XcalculateBoundingBox (int& minX, int& minY, int& maxX, int& maxY, int& growW, int& growH, int& shrinkW, int& shrinkH);
    virtual bool XcheckMultipleSelect (int left, int top, int right, int bottom, bool whole);
    virtual void XstartMoveResize();
    virtual void XendMoveResize();
    virtual void XdragMoveResize (int dx, int dy, int dw, int dh, bool apply);
    virtual void XperformThumbAction (QueltoThumbType type, QueltoThumbAction action, double dx, double dy, int index);
    virtual bool XpreparePopup (juce::PopupMenu* menu);
    virtual void XperformPopupAction (int itemID);
    virtual void XupdateToDataModel();
    virtual void XobtainDataFromModel();
    virtual void XdisconnectGUIComponent();

    void XcomponentDestroyedHandler (XComponent* component) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Registers a container once; the view sends it its requests. */
    void XaddGUIComponentListener (XGUIComponentListener* listener);
    void XremoveGUIComponentListener (XGUIComponentListener* listener);

    /** Sends a request to every listener, last registered first; listeners may leave meanwhile. */
    template <typename Request>
    void xsendRequest (Request&& request)
    {
        XcallListeners (listeners, [&request] (XGUIComponentListener& l) { request (l); });
    }

    /** The model's component ID (views that are also framework components have a second,
        textual component ID). */
    juce::uint16 XgetComponentID() const noexcept { return XBaseObject::componentID; }

    /** The model, or null once it has been destroyed. */
    XComponent* XgetModel() const noexcept { return model; }

    XComponent* model = nullptr;
    QueltoGUIOperatingMode operatingMode = QUELTO_GUI_DESIGN_MODE;
    bool editFlag = true;
    XComponent* cachedContainer = nullptr;
    bool selectState = false;
    bool presetHighlight = false;
    bool thirdPartyControlHighlight = false;
    bool iconFlag = true;
    juce::Image icon;
    int iconWidth = 0;
    int iconHeight = 0;
    juce::ListenerList<XGUIComponentListener> listeners;

protected:
    /** Forgets the model's notices (destruction, and re-typing in subclasses). */
    void xdetachFromModel();
    void xresetGUIComponent();

    /** A colour name of a model: transparent names and the empty name give transparent black,
        a name the colour list does not know gives the fallback. */
    static juce::Colour xconvertColourName (const juce::String& name, juce::Colour fallback);
};
