/*
 * Fills the scroll and work area windows with an optional background colour and passes their
 * resizes, scrolls and left-button presses on to the listeners registered in each window's public
 * list.
 */
#include "gui/toolkit/XScrollWindow.h"

#include "gui/toolkit/XListenerCall.h"

XScrollWindow::XScrollWindow()
    : juce::Viewport (juce::String())
{
    setScrollBarThickness (12);
}

void XScrollWindow::paint (juce::Graphics& g)
{
    if (paintBackground)
    {
        g.setColour (backgroundColour);
        g.fillRect (g.getClipBounds());
    }
}

void XScrollWindow::resized()
{
    juce::Viewport::resized();
    XcallListeners (listeners, [this] (XScrollWindowListener& l) { l.XscrollWindowResizedHandler (this); });
}

void XScrollWindow::visibleAreaChanged (const juce::Rectangle<int>& area)
{
    const int x = area.getX(), y = area.getY();
    XcallListeners (listeners, [this, x, y] (XScrollWindowListener& l) { l.XscrollPositionChangedHandler (this, x, y); });
}

void XWorkAreaWindow::paint (juce::Graphics& g)
{
    if (paintBackground)
    {
        g.setColour (backgroundColour);
        g.fillRect (g.getClipBounds());
    }
}

void XWorkAreaWindow::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    for (int i = listeners.size(); --i >= 0;)
    {
        // A handler may remove listeners, so the index is pulled back into the shrunken array:
        // with three listeners, if the call at index 2 leaves one, index 1 becomes 0.
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        listeners.getUnchecked (i)->XworkAreaMouseDownHandler();
    }
}
