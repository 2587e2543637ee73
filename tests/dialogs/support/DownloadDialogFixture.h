#pragma once

#include "dialogs/support/DialogWindowDriver.h"
#include "services/HttpsTestSupport.h"

/** The download dialogs against a loopback HTTPS server of a test authority. */
using DownloadDialogFixture = HttpsServerFixture;

/** The text colours a drawing shows, judged by the hue of its pixels (the cores of the strokes
    carry the text colour, a disabled button's at half strength over its background). */
namespace DrawnText
{
    inline bool blue (juce::Colour p) { return p.getBlue() > p.getRed() + 80 && p.getBlue() > p.getGreen() + 80; }
    inline bool red (juce::Colour p) { return p.getRed() > p.getGreen() + 80 && p.getRed() > p.getBlue() + 80; }
    inline bool black (juce::Colour p) { return juce::jmax (p.getRed(), p.getGreen(), p.getBlue()) < 30; }

    /** Whether some pixel of the area passes the test. */
    inline bool shows (const juce::Image& image, juce::Rectangle<int> area, bool (*test) (juce::Colour))
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (test (image.getPixelAt (x, y)))
                    return true;

        return false;
    }
}
