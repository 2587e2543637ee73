#pragma once

#include "gui/editors/XSelectableDisplay.h"
#include "gui/panels/XPanelListener.h"
#include "gui/toolkit/XScrollWindow.h"
#include "gui/toolkit/XTitleBars.h"

#include <functional>
#include <memory>

class XComponentEditingAttributes;
class XDeviceGenericParameterID;

/** A panel of the main window: a title bar across its top over a scroll window that shows one
    content component. A top-level panel belongs to the main controller; a child panel floats
    inside its parent panel, is dragged by its title bar (10-pixel steps, kept below the
    parent's title bar), resized by its border, maximised to the parent's area, restored and
    tiled. While the panel shows a container in design mode its place, size and zoom are kept
    in the container's editing attributes. Save, close, selection and preset requests go to
    the panel listeners, the last registered first. Message thread only. */
class XBaseTitleBarPanel : public XTitleBarListener,
                           public XSelectableDisplayListener,
                           public juce::Component,
                           public juce::ChangeListener
{
public:
    /** A panel with a title bar of the given type (0 plain, 1 project, 2 Lua driver editor,
        any other value none) inside the parent panel (null: a top-level panel). */
    explicit XBaseTitleBarPanel (XBaseTitleBarPanel* parent = nullptr, QueltoTitleBarTypes type = 0);
    ~XBaseTitleBarPanel() override;

    // XTitleBarListener
    void XtitleDragStartHandler() override;
    void XtitleDragEndHandler() override;
    void XtitleDragEventHandler (int dx, int dy) override;
    void XtitleDoubleClickedHandler() override {}
    void XtitleSelectedHandler() override;
    void XtitleButtonActionHandler (int button) override;
    void XtitleComboBoxActionHandler (int) override {}
    void XtitleZoomScaleChangedHandler (double scale) override;

    virtual void XshowPanel();
    virtual void XhidePanel();
    virtual void XsetSelectState (bool selected);
    virtual void XsetPanelSelected (XBaseTitleBarPanel* panel);
    virtual void XsetPanelComponentPresetHighlightState (unsigned short) {}
    virtual void XsetPanelComponent3rdPartyControlConfigHighlightState() {}
    virtual void XsetPanelOperatingMode (QueltoGUIOperatingMode mode, juce::int64 deviceID, XDeviceGenericParameterID* parameter);
    virtual void XsynchronizePanel3rdPartyControlDataFromNetwork() {}
    virtual void XsetContentModified() {}
    virtual void XsetContentZoomScale (float scale);

    // XSelectableDisplayListener
    void XdisplaySelectedRequest (XBaseContainer* container) override;
    void XdisplayPresetModifiedRequest (unsigned short presetID) override;
    void XdisplaySwipeRequest (int) override {}
    void XdisplayZoomChangeRequest (float delta) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    /** Places the panel inside the space its parent leaves it (see XupdateMaximumPanelSize). */
    void XsetSizeAndPosition (int x, int y, int width, int height);

    /** Recomputes the space the parent leaves and pulls the panel inside it. */
    void XupdateMaximumPanelSize();

    /** Places a tiled panel at its tile (count 2, 3 or 4; position 1-4). */
    void XrepositionTilePanel();

    /** Tiles a child panel as one of count (2, 3 or 4) at a position of 1 to count: it loses
        its close and maximise buttons and its resize border. False, logged, for a maximised
        panel, a top-level one and a position that does not fit. */
    bool XtilePanel (int count, int position);

    /** Gives a tiled panel its buttons, border and normal place back. */
    void XuntilePanel();

    void XaddPanelListener (XPanelListener* listener);
    void XremovePanelListener (XPanelListener* listener) { panelListeners.removeFirstMatchingValue (listener); }

    /** Sets the title and repaints it (panels with a title bar only). */
    void XsetPanelName (const juce::String& name);
    juce::String XgetPanelName() const { return titleBar != nullptr ? titleBar->title : juce::String(); }

    XTitleBar* XgetTitleBar() const noexcept { return titleBar.get(); }

    /** The title bar's height for a title-bar type: 15 plain, 30 project and Lua, else 0. */
    static int XtitleBarHeight (QueltoTitleBarTypes type);

    /** Where maximised and tiled children of a panel of that type start: its title bar + 2. */
    static int XchildTop (QueltoTitleBarTypes type) { return XtitleBarHeight (type) + 2; }

    /** The zoom of the title bar's slider (1.0 without a title bar). */
    double XgetTitleBarZoom() const { return titleBar != nullptr ? titleBar->zoomScale : 1.0; }

    static constexpr int C_minimumWidth = 120;
    static constexpr int C_minimumHeight = 50;

    QueltoTitleBarTypes titleBarType = 0;
    std::unique_ptr<XScrollWindow> scrollWindow;
    std::unique_ptr<XTitleBar> titleBar;
    juce::Component* contentComponent = nullptr;   // owned by the scroll window
    XBaseTitleBarPanel* parentPanel = nullptr;
    QueltoGUIOperatingMode operatingMode = QUELTO_GUI_DESIGN_MODE;
    juce::int64 mappedDeviceID = 0;
    XDeviceGenericParameterID* genericParameter = nullptr;
    int contentLeftInset = 0, contentTopInset = 0;
    bool hidden = false;
    bool selected = false;
    bool maximized = false;
    bool tiled = false;
    juce::Array<XPanelListener*> panelListeners;
    XComponentEditingAttributes* editingAttributes = nullptr;   // a container's or a module's
    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    std::unique_ptr<juce::ResizableBorderComponent> resizeBorder;
    juce::Rectangle<int> normalBounds { 0, 0, 400, 400 };
    int maximumWidth = 400, maximumHeight = 400;
    int tileWidth = 400, tileHeight = 400;
    bool isChild = false;
    int tileCount = 0, tilePosition = 0;
    bool dragging = false;
    juce::Point<int> dragStart;

protected:
    /** Calls each listener still listed, the last registered first, while the panel lives. */
    void xtellListeners (const std::function<void (XPanelListener&)>& call);

    /** Shows or hides the maximise and restore buttons of a child panel's title bar. */
    void xshowMaximizeButton (bool maximiseShown);

    /** The space the panel's parent gives it: its maximised, tiled or normal size. */
    juce::Rectangle<int> xcurrentFrame() const;

private:
    void xinitializePanel (XBaseTitleBarPanel* parent);
    void xbuildTitleBar();
    void xmaximize();
    void xrestore();

    JUCE_DECLARE_NON_COPYABLE (XBaseTitleBarPanel)
};
