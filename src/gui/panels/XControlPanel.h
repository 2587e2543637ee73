#pragma once

#include "gui/editors/XEditorListener.h"
#include "gui/panels/XBaseTitleBarPanel.h"

class XControlDisplay;

/** A titled panel that operates one control-panel page (a control display): offline it shows
    the page's stored values, online it binds the page's controls to one unit. It marks the
    controls that take part in a preset or carry a 3rd-party control configuration and zooms
    its content. A panel that owns its display builds the display's views and deletes the
    display when it is replaced or the panel goes. Message thread only. */
class XControlPanel : public XBaseTitleBarPanel
{
public:
    explicit XControlPanel (XBaseTitleBarPanel* parent = nullptr, QueltoTitleBarTypes type = 0);
    ~XControlPanel() override;

    void XshowPanel() override;
    void XhidePanel() override;
    void XsetPanelSelected (XBaseTitleBarPanel* panel) override;
    void XsetPanelComponentPresetHighlightState (unsigned short presetID) override;
    void XsetPanelComponent3rdPartyControlConfigHighlightState() override;
    void XsetPanelOperatingMode (QueltoGUIOperatingMode mode, juce::int64 deviceID, XDeviceGenericParameterID* parameter) override;
    void XsetContentModified() override;
    void XsetContentZoomScale (float scale) override;
    void resized() override;

    /** Shows the display (null: none); the one shown before is let go, and deleted when owned. */
    virtual void XsetDisplay (XControlDisplay* newDisplay);

    /** True when neither this panel nor any panel above it is hidden. */
    bool XisShownUpwards() const;

    XControlDisplay* display = nullptr;
    bool ownsDisplay = true;

protected:
    /** Scales the display to the zoom and sizes it and the content to its page. */
    void xscaleDisplay (XControlDisplay& page, float scale) const;

    /** Stores the zoom (steps of 1 % or more, design mode only) and reports the change. */
    void xstoreZoom (float scale);

    /** Binds the display's controls to the unit (device 0: the offline values). */
    static void xbindDisplay (XControlDisplay& page, QueltoGUIOperatingMode mode, juce::int64 deviceID, XDeviceGenericParameterID* parameter);
};

/** The control panel of a document of several pages: one control display per page, owned
    here, one shown at a time; a page button on the shown page changes the page. Online every
    page is bound to the unit, while only the shown page subscribes to its values. */
class XMultiPageControlPanel : public XControlPanel,
                               public XControlPanelPageChangeListener,
                               public XTopLevelPanelResizeListener
{
public:
    explicit XMultiPageControlPanel (XBaseTitleBarPanel* parent = nullptr, QueltoTitleBarTypes type = 0);
    ~XMultiPageControlPanel() override;

    void XsetPanelSelected (XBaseTitleBarPanel* panel) override;
    void XsetPanelOperatingMode (QueltoGUIOperatingMode mode, juce::int64 deviceID, XDeviceGenericParameterID* parameter) override;
    void XsynchronizePanel3rdPartyControlDataFromNetwork() override;
    void XsetContentZoomScale (float scale) override;
    void resized() override;

    // XControlPanelPageChangeListener
    void XpageChangeRequestHandler (const juce::String& pageName) override;
    void XpageLogoutRequestHandler() override {}
    void XpanelLogoutRequestHandler() override {}

    // XTopLevelPanelResizeListener
    void XtopLevelPanelResizedHandler (QueltoTopLevelPanelType) override { resized(); }

    /** Shows the page of that index; an index past the pages is logged and changes nothing. */
    void xchangePage (int page);

    /** Where the page displays sit: x 2, below the title bar of the panel's type. */
    static juce::Point<int> XpageOrigin (QueltoTitleBarTypes type);

    int currentPage = -1;
    juce::Array<XBaseObject*> pages;
    juce::StringArray pageNames;
};
