#include "gui/editors/XControlDisplay.h"

#include "gui/editors/XControlPanelCanvas.h"
#include "model/panels/XControlPanelContainer.h"
#include "services/XListenerCalls.h"

XControlDisplay::XControlDisplay (XBaseContainer* container)
    : XSelectableDisplay (container)
{
    if (auto* page = dynamic_cast<XControlPanelContainer*> (container))
        XcontainerBackgroundChangedHandler (page->backgroundColourName, page->backgroundImageName);

    guiOperatingMode = QUELTO_GUI_CONTROL_MODE;
}

XControlDisplay::~XControlDisplay()
{
    backgroundImage = {};
}

bool XControlDisplay::XaddChild (XBaseObject* child)
{
    if (! XSelectableDisplay::XaddChild (child))
        return false;

    if (auto* view = dynamic_cast<XGUIComponent*> (child))
        view->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, false);

    if (auto* button = dynamic_cast<XGUIDrawingPageButtonComponent*> (child))
        button->pageButtonListeners.addIfNotAlreadyThere (this);

    return true;
}

void XControlDisplay::XremoveChild (XBaseObject* child)
{
    if (auto* button = dynamic_cast<XGUIDrawingPageButtonComponent*> (child))
        button->pageButtonListeners.removeFirstMatchingValue (this);

    XSelectableDisplay::XremoveChild (child);
}

void XControlDisplay::XcontainerBackgroundChangedHandler (const juce::String& colourName, const juce::String&)
{
    if (auto* page = dynamic_cast<XControlPanelContainer*> (modelContainer))
    {
        if (page->backgroundImageName.isNotEmpty())
        {
            if (juce::Image decoded; XControlPanelCanvas::XloadBackgroundImage (*page, decoded))
            {
                backgroundImage = decoded.isValid() ? decoded.rescaled (juce::jmax (1, page->containerWidth), juce::jmax (1, page->containerHeight))
                                                    : juce::Image();
                backgroundImageWidth = backgroundImage.getWidth();
                backgroundImageHeight = backgroundImage.getHeight();
            }

            setBufferedToImage (true);
        }
        else
        {
            backgroundImage = {};
            backgroundImageWidth = backgroundImageHeight = 0;
        }
    }

    XControlPanelCanvas::XapplyBackgroundColour (*this, colourName, backgroundImage.isValid());
    repaint();
}

void XControlDisplay::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid() && modelContainer != nullptr)
    {
        const auto clip = g.getClipBounds();
        const int designWidth = modelContainer->containerWidth, designHeight = modelContainer->containerHeight;

        if (getWidth() == designWidth && getHeight() == designHeight)
        {
            g.drawImage (backgroundImage, clip.getX(), clip.getY(), clip.getWidth(), clip.getHeight(),
                         clip.getX(), clip.getY(), clip.getWidth(), clip.getHeight());
        }
        else if (getWidth() > 0 && getHeight() > 0)
        {
            // Zoomed: the clip's part of the design-sized picture.
            const double sx = (double) designWidth / getWidth(), sy = (double) designHeight / getHeight();
            g.drawImage (backgroundImage, clip.getX(), clip.getY(), clip.getWidth(), clip.getHeight(),
                         (int) (clip.getX() * sx), (int) (clip.getY() * sy), (int) (clip.getWidth() * sx), (int) (clip.getHeight() * sy));
        }
    }

    XSelectableDisplay::paint (g);
}

void XControlDisplay::XpageButtonPressedHandler (const juce::String& pageName)
{
    XcallListenersLastFirst (pageChangeListeners, [&pageName] (XControlPanelPageChangeListener& l) { l.XpageChangeRequestHandler (pageName); });
}

void XControlDisplay::XpageLogoutPressedHandler()
{
    XcallListenersLastFirst (pageChangeListeners, [] (XControlPanelPageChangeListener& l) { l.XpageLogoutRequestHandler(); });
}

void XControlDisplay::XpanelLogoutPressedHandler()
{
    XcallListenersLastFirst (pageChangeListeners, [] (XControlPanelPageChangeListener& l) { l.XpanelLogoutRequestHandler(); });
}

void XControlDisplay::XsetDisplayAssociatedDevice (juce::int64 deviceID, XDeviceGenericParameterID* parameter)
{
    XControlPanelCanvas::XsetDisplayAssociatedDevice (*this, deviceID, parameter);
}

void XControlDisplay::XcheckControlDisplayVarnelSubscriptionState (bool shown, bool online)
{
    XControlPanelCanvas::XcheckVarnelSubscriptionState (*this, varnelSubscribed, shown, online);
}
