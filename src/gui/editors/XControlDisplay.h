#pragma once

#include "gui/editors/XSelectableDisplay.h"
#include "gui/editors/XEditorListener.h"
#include "gui/widgets/XGUIDrawingComponents.h"

class XDeviceGenericParameterID;

/** The run-time face of one control-panel page: a canvas in operation that shows every control
    and drawing element of the page acting on values, draws the page's background colour or its
    picture (scaled once to the page's design size, so it stays right at any zoom), passes the
    presses of its page and logout buttons on to the hosting panel and switches the Varnel value
    subscriptions of its controls. Message thread only. */
class XControlDisplay : public XSelectableDisplay,
                        public XGUIDrawingPageButtonListener
{
public:
    explicit XControlDisplay (XBaseContainer* container);
    ~XControlDisplay() override;

    bool XaddChild (XBaseObject* child) override;
    void XremoveChild (XBaseObject* child) override;
    using XSelectableDisplay::XremoveChild;

    /** A run-time page stays in operation. */
    void XsetGUIContainerMode (QueltoGUIOperatingMode) override {}

    void XcontainerBackgroundChangedHandler (const juce::String& colourName, const juce::String& imageName) override;
    void paint (juce::Graphics& g) override;

    void XpageButtonPressedHandler (const juce::String& pageName) override;
    void XpageLogoutPressedHandler() override;
    void XpanelLogoutPressedHandler() override;

    /** Binds every control to a unit's proxies, or to the offline values for device 0. */
    void XsetDisplayAssociatedDevice (juce::int64 deviceID, XDeviceGenericParameterID* parameter);

    /** Subscribes the controls in operation while the panel is shown and online. */
    void XcheckControlDisplayVarnelSubscriptionState (bool shown, bool online);

    /** Filled by the hosting panel; not owned. Told last registered first. */
    juce::Array<XControlPanelPageChangeListener*> pageChangeListeners;

    juce::Image backgroundImage;
    juce::int32 backgroundImageWidth = 0;
    juce::int32 backgroundImageHeight = 0;
    bool varnelSubscribed = false;
    bool zoomable = true;
};
