#include "model/panels/XDrawingComponents.h"

// What the drawing elements write into generated web control pages. Each kind's markup and
// script object build on the common lines of every sized element.

using XControlHash = juce::HashMap<int, juce::HashMap<int, int>*>;

bool XDrawingEllipseComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XControlHash& controlHash,
                                                  int& pageIndex, int& objectCounter)
{
    return XSizableComponent::XgenerateWebFiles (page, script, controlHash, pageIndex, objectCounter);
}

bool XDrawingRectangleComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XControlHash& controlHash,
                                                    int& pageIndex, int& objectCounter)
{
    return XSizableComponent::XgenerateWebFiles (page, script, controlHash, pageIndex, objectCounter);
}

bool XDrawingLineComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XControlHash& controlHash,
                                               int& pageIndex, int& objectCounter)
{
    return XSizableComponent::XgenerateWebFiles (page, script, controlHash, pageIndex, objectCounter);
}

bool XDrawingLabelComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XControlHash& controlHash,
                                                int& pageIndex, int& objectCounter)
{
    return XSizableComponent::XgenerateWebFiles (page, script, controlHash, pageIndex, objectCounter);
}

bool XDrawingImageComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XControlHash& controlHash,
                                                int& pageIndex, int& objectCounter)
{
    return XSizableComponent::XgenerateWebFiles (page, script, controlHash, pageIndex, objectCounter);
}

bool XDrawingPageButtonComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XControlHash& controlHash,
                                                     int& pageIndex, int& objectCounter)
{
    return XSizableComponent::XgenerateWebFiles (page, script, controlHash, pageIndex, objectCounter);
}
