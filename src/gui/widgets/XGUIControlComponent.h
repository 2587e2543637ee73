#pragma once

#include "gui/schematic/XGUIDragableComponent.h"
#include "model/panels/XControlBaseComponent.h"
#include "services/XMessageBox.h"

#include <memory>

class XDragAndDropData;
class XDSPQueltoParameterID;

/** Who a transparent cover over a widget is: it blocks an offline widget, marks a selected one,
    or takes every gesture while the panel is designed. */
enum QueltoControlThumbType : juce::int32
{
    SELECT_THUMB_OFFLINE_COVER = 0,
    SELECT_THUMB_SELECTED = 1,
    SELECT_THUMB_DESIGN = 2
};

/** The transparent rectangle laid over a whole widget view. The selected and design kinds pass
    presses, drags, releases and double clicks to the view's thumb actions; the offline cover
    swallows them. The design kind is where other widgets' parameter bindings are dropped. */
class XControlSelectThumb : public juce::DrawableRectangle,
                            public juce::DragAndDropTarget
{
public:
    XControlSelectThumb (QueltoControlThumbType type, XGUISizableComponent* owner);

    /** Covers the owner's whole area. */
    void XsetPaintSize (int width, int height);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool hitTest (int, int) override { return true; }
    void paint (juce::Graphics& g) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;

    /** The colour the thumb fills with now. */
    juce::Colour XgetFillColour() const;

    QueltoControlThumbType thumbType;
    XGUISizableComponent* parentView = nullptr;
    int paintWidth = 0, paintHeight = 0;
    bool allowDropHighlight = false;

private:
    void xpassAction (QueltoControlSelectThumbAction action, const juce::MouseEvent& e);
    /** Whether the design cover shows its control bound to nothing. */
    bool xshowsBoundToNothing() const;
    void xsetDropHighlight (bool on);
};

/** The list box of the dial view's option style: Ctrl or Command with a press selects the widget
    instead of opening the list. */
class XControlComboBox : public juce::ComboBox
{
public:
    explicit XControlComboBox (XGUISizableComponent* owner) : parentView (owner) {}

    void mouseDown (const juce::MouseEvent& e) override;

    XGUISizableComponent* parentView = nullptr;
};

/** The covers and element menu every panel element view shares (widgets and drawings). */
namespace XElementCovers
{
    /** Shows a cover: made on first use, sized to the view, put on top. */
    void XshowCover (XGUISizableComponent& view, std::unique_ptr<XControlSelectThumb>& cover, QueltoControlThumbType type);
    /** Takes a cover off the view; it stays for later use. */
    void XdetachCover (XGUISizableComponent& view, XControlSelectThumb* cover);
    /** A changed operating mode: designing shows the design cover, operating takes it off.
        False when the mode is the current one (nothing stored). */
    bool XapplyOperatingMode (XGUISizableComponent& view, std::unique_ptr<XControlSelectThumb>& designCover,
                              QueltoGUIOperatingMode mode, bool editable);
    /** A changed selection shows or takes off the selected cover. */
    void XapplySelection (XGUISizableComponent& view, std::unique_ptr<XControlSelectThumb>& selectedCover, bool wasSelected, bool selected);
    /** The element items of a designed panel: copy, delete, move to top, move to back. */
    void XaddElementItems (juce::PopupMenu& menu);
    /** Sends the canvas the request of an element item; false for any other item. */
    bool XperformElementItem (XGUIComponent& view, int itemID);

    constexpr int C_deleteItem = 40, C_copyItem = 41, C_moveToTopItem = 42, C_moveToBackItem = 43;
}

/** What every control-panel widget view shares: the limits it caches from its control, the three
    covers that decide who receives the mouse (design, selected, offline), the popup menu (editing
    in design; presets, 3rd-party names or the native control string in operation), parameter
    bindings dropped from other widgets, and the switch of the control between the project's
    module values offline and the units' proxies online. A view never writes a value itself: its
    subclasses hand gestures to the control (XupdateNetworkDSPValue) and repaint when the control
    tells them of a change. Message thread only. */
class XGUIControlComponent : public XGUIDragableComponent,
                             public XControlComponentListener,
                             public XModalDialogResultListener
{
public:
    explicit XGUIControlComponent (XComponent* model);
    ~XGUIControlComponent() override;

    void XobjectInitialize() override;
    void XinstantiateGUIChildObject() override;
    void XsetGUIOperatingMode (QueltoGUIOperatingMode mode, bool editable) override;
    void XsetSelectState (bool selected) override;
    void XsetPresetHighlightState (bool highlighted) override;
    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** An empty hook kept for the widget family's interface. */
    virtual void XretypeControlComponent() {}
    void XcontrolComponentOnlineStatusChangedHandler (XBaseObject* source, bool online) override;
    void XcontrolComponentValueChangedHandler (XBaseObject* source) override;
    /** A binding of the control went or came back: its cover and tooltip say so. */
    void XcontrolComponentBindingChangedHandler (XBaseObject* source) override;
    void XmodalDialogResultCallback (int dialogID, int result) override;

    /** Brings the covers back on top in their order (widgets that rebuild their children). */
    virtual void xregenerateControlThumb();

    /** Whether the dragged widgets' bindings may be dropped here, and the merge itself. */
    virtual bool xcheckDropOkay (XDragAndDropData* data);
    virtual bool xperformDrop (XDragAndDropData* data);

    /** Offline: the control reads and writes its project module. */
    void XconnectOfflineDataValueMode();
    /** Online: the control's proxies are those of the unit (device ID and attributes). */
    void XconnectOnlineDSPProxyMode (juce::int64 deviceID, XDeviceGenericParameterID* deviceAttributes);

    /** The model as a control, or null. */
    XControlBaseComponent* XgetControlModel() const;

    /** A colour name of a widget setting; the fallback when empty or unknown. */
    static juce::Colour XcolourOfName (const juce::String& name, juce::Colour fallback);

    /** Whether a control is a toggle or momentary button (the others push an action). */
    static bool XisSwitchingButton (const XControlBaseComponent* control);

    /** "Clear Control" of the keys and items of the fixed panels. */
    static constexpr int C_clearControlItem = 90;

    double lastShownValue = C_noValueShown;
    juce::int32 textHeight = 0;
    bool nonControllable = false;
    juce::int32 maxRawValue = 0;
    juce::int32 minRawValue = 0;
    juce::int32 stepRawValue = 0;
    juce::int32 actionValue = 0;
    std::unique_ptr<XControlSelectThumb> offlineCover;
    std::unique_ptr<XControlSelectThumb> designThumb;
    std::unique_ptr<XControlSelectThumb> selectedThumb;

    static constexpr double C_noValueShown = 999999999.0;
    static constexpr QueltoPropertyID C_detailConfigProperty = 146;
    static constexpr int C_maxBindings = 32;

    // Popup items.
    static constexpr int C_deleteItem = XElementCovers::C_deleteItem, C_copyItem = XElementCovers::C_copyItem,
                         C_moveToTopItem = XElementCovers::C_moveToTopItem, C_moveToBackItem = XElementCovers::C_moveToBackItem,
                         C_removeFromCurrentPresetItem = 95, C_create3rdPartyNameItem = 96, C_change3rdPartyNameItem = 97,
                         C_remove3rdPartyNameItem = 98, C_nativeControlStringItem = 99, C_varnelTargetItem = 100,
                         C_varnelPrecisionItem = 101;

    // Dialogs whose result comes back.
    static constexpr int C_newPresetDialog = 1, C_create3rdPartyNameDialog = 2, C_change3rdPartyNameDialog = 3,
                         C_3rdPartyDeviceDialog = 4, C_genericControlDialog = 5, C_nativeControlStringDialog = 6;

protected:
    /** Shows a cover: made on first use, sized to the view, put on top. */
    void xshowThumb (std::unique_ptr<XControlSelectThumb>& thumb, QueltoControlThumbType type);
    /** Takes a cover off the view; it stays for later use. */
    void xdetachThumb (XControlSelectThumb* thumb);

    /** The control's properties plus "Detail Config" when its first binding is a 3rd-party
        parameter, or a generic one (kind 3) for a super user. */
    bool xloadPropertiesWithDetailConfig (XPropertyDataList& list, bool editing, bool layout);
    /** The control's properties; "Detail Config" opens the binding's device configuration. */
    bool xupdatePropertiesWithDetailConfig (QueltoPropertyID property, juce::var& value);

    /** Whether the canvas holding the widget has exactly one object selected. */
    bool xisOnlySelected() const;

    /** Designing: "Clear Control" between separators, greyed while the control is unbound. */
    void xaddClearControlItem (juce::PopupMenu* menu);

    /** A project preset dropped (the payload) on an unbound control: the control recalls that
        preset on every unit. False, with nothing bound, when the control is bound or refuses. */
    bool xbindDroppedPreset (XDragAndDropData& data);

private:
    void xrefreshCachedValues();
    void xaddOfflineItems (juce::PopupMenu& menu, XControlBaseComponent& control);
    void xadd3rdPartyItems (juce::PopupMenu& menu, XControlBaseComponent& control);
    void xmarkProjectModified (XControlBaseComponent& control);

    /** Merges one dragged widget's bindings; false when it added none (or is no widget). */
    bool xmergeBindings (XControlBaseComponent& target, XBaseObject* entry, bool& limitReached);
};
