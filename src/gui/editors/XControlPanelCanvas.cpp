#include "gui/editors/XControlPanelCanvas.h"

#include "gui/widgets/XGUIControlComponent.h"
#include "model/panels/XControlPanelContainer.h"

bool XControlPanelCanvas::XloadBackgroundImage (XControlPanelContainer& page, juce::Image& image)
{
    if (page.backgroundImageData.getSize() == 0 || page.imageReloadPending)
    {
        juce::String message;

        if (! page.XloadBackgroundImageDataFromImageName (message))
            return false;
    }

    // Decoded from the bytes, not through the image cache: the cache keys images by the
    // address of the bytes, which a later picture may reuse.
    image = juce::ImageFileFormat::loadFrom (page.backgroundImageData.getData(), page.backgroundImageData.getSize());
    return true;
}

bool XControlPanelCanvas::XapplyBackgroundColour (XSelectableDisplay& canvas, const juce::String& colourName, bool imageHeld)
{
    if (colourName.isEmpty() || colourName == XComponent::C_transparentBlackName || imageHeld)
    {
        canvas.showBackgroundColour = false;
        return false;
    }

    canvas.showBackgroundColour = true;

    if (colourName.equalsIgnoreCase (XComponent::C_transparentBlackName) || colourName.equalsIgnoreCase (XComponent::C_transparentWhiteName)
        || colourName.equalsIgnoreCase (XComponent::C_transparentName))
    {
        canvas.backgroundColour = juce::Colours::transparentBlack;
        return false;
    }

    canvas.backgroundColour = juce::Colours::findColourForName (colourName, juce::Colours::transparentBlack);
    return true;
}

void XControlPanelCanvas::XsetDisplayAssociatedDevice (XSelectableDisplay& canvas, juce::int64 deviceID, XDeviceGenericParameterID* parameter)
{
    // The count is read again after each call: binding may change the canvas.
    for (int i = 0; i < canvas.children.size(); ++i)
    {
        auto* view = dynamic_cast<XGUIControlComponent*> (canvas.children[i]);

        if (view == nullptr || view->XgetControlModel() == nullptr)
            continue;

        if (deviceID != 0)
            view->XconnectOnlineDSPProxyMode (deviceID, parameter);
        else
            view->XconnectOfflineDataValueMode();
    }
}

void XControlPanelCanvas::XcheckVarnelSubscriptionState (XSelectableDisplay& canvas, bool& subscribed, bool shown, bool online)
{
    const bool wanted = shown && online;

    if (wanted == subscribed)
        return;

    subscribed = wanted;

    for (int i = 0; i < canvas.children.size(); ++i)
    {
        auto* view = dynamic_cast<XGUIControlComponent*> (canvas.children[i]);

        if (view == nullptr || view->operatingMode != QUELTO_GUI_CONTROL_MODE)
            continue;

        if (auto* control = view->XgetControlModel())
            control->XsubscribeVarnelDSPValueUpdate (wanted);
    }
}
