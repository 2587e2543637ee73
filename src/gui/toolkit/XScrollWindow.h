#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Told when a scroll window is resized or scrolled. */
class XScrollWindowListener
{
public:
    virtual ~XScrollWindowListener() = default;
    virtual void XscrollWindowResizedHandler (juce::Viewport* window) = 0;
    virtual void XscrollPositionChangedHandler (juce::Viewport* window, int x, int y) = 0;
};

/** The scrolling body of the titled panels and of several dialogs. */
class XScrollWindow : public juce::Viewport
{
public:
    XScrollWindow();
    ~XScrollWindow() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibleAreaChanged (const juce::Rectangle<int>& area) override;

    juce::ListenerList<XScrollWindowListener> listeners;
    bool paintBackground = false;
    juce::Colour backgroundColour { juce::Colours::white };
};

/** Told of a left-button press on a work area window. */
class XWorkAreaWindowListener
{
public:
    virtual ~XWorkAreaWindowListener() = default;
    virtual void XworkAreaMouseDownHandler() = 0;
};

/** A plain area with an optional background fill that reports left-button presses. */
class XWorkAreaWindow : public juce::Component
{
public:
    XWorkAreaWindow() = default;
    ~XWorkAreaWindow() override = default;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent&) override {}

    bool paintBackground = false;
    juce::Colour backgroundColour { juce::Colours::transparentBlack };
    juce::Array<XWorkAreaWindowListener*> listeners;
};
