#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Views and drawings painted off the desktop into images, and questions about their pixels. */
namespace TestImages
{
    /** A component painted with its children into an image of its size. */
    inline juce::Image paintedImageOf (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    }

    /** Whatever the function draws, on a transparent image of that size. */
    inline juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    inline bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    /** Whether a pixel of the area (the whole image when empty) passes the test. */
    inline bool hasPixel (const juce::Image& image, const std::function<bool (juce::Colour)>& test, juce::Rectangle<int> area = {})
    {
        area = area.isEmpty() ? image.getBounds() : area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (test (image.getPixelAt (x, y)))
                    return true;

        return false;
    }

    inline bool hasColour (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area = {})
    {
        return hasPixel (image, [colour] (juce::Colour c) { return c == colour; }, area);
    }
}
