#include "gui/toolkit/XScrollWindow.h"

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
    listeners.call ([this] (XScrollWindowListener& l) { l.XscrollWindowResizedHandler (this); });
}

void XScrollWindow::visibleAreaChanged (const juce::Rectangle<int>& area)
{
    const int x = area.getX(), y = area.getY();
    listeners.call ([this, x, y] (XScrollWindowListener& l) { l.XscrollPositionChangedHandler (this, x, y); });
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
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        listeners.getUnchecked (i)->XworkAreaMouseDownHandler();
    }
}
