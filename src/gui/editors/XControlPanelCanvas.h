#pragma once

#include "gui/editors/XSelectableDisplay.h"

class XControlPanelContainer;
class XDeviceGenericParameterID;

/** What the run-time page display and the control-panel editor do alike on their canvas: the
    page's background picture and colour, binding every control view to the project's offline
    values or to a unit's proxies, and the Varnel value subscriptions of the controls in
    operation. Message thread only. */
namespace XControlPanelCanvas
{
    /** The page's background picture: its stored bytes while no reload is due, else the bytes
        loaded by the picture's name, decoded (an undecodable picture gives an empty image).
        False when the bytes cannot be had: the caller keeps the image it holds. */
    bool XloadBackgroundImage (XControlPanelContainer& page, juce::Image& image);

    /** The background colour of a colour name: none (cleared flag) for an empty name, exactly
        "transparentBlack", or when a picture is shown; transparent black for the transparent
        names in any letter case and for unknown names. Returns whether a real colour (not a
        transparent name) fills the page. */
    bool XapplyBackgroundColour (XSelectableDisplay& canvas, const juce::String& colourName, bool imageHeld);

    /** Every control view of the canvas: bound to the unit's proxies (deviceID not 0) or to the
        offline values of the project (0, whatever parameter comes with it). */
    void XsetDisplayAssociatedDevice (XSelectableDisplay& canvas, juce::int64 deviceID, XDeviceGenericParameterID* parameter);

    /** Subscribes (shown and online) or unsubscribes the controls in operation when that wish
        differs from the stored state, which it then stores. */
    void XcheckVarnelSubscriptionState (XSelectableDisplay& canvas, bool& subscribed, bool shown, bool online);
}
