#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlIndicatorComponents.h"
#include "model/panels/XControlPresetComponents.h"

// What the controls write into generated web control pages. Each kind's markup and script
// object build on the common lines of every sized element.

using XControlHash = juce::HashMap<int, juce::HashMap<int, int>*>;

bool XControlBaseComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XControlHash& controlHash,
                                               int& pageIndex, int& objectCounter)
{
    return XSizableComponent::XgenerateWebFiles (page, script, controlHash, pageIndex, objectCounter);
}

bool XControlBaseComponent::XgenerateWebConfigFiles (juce::FileOutputStream* stream, XControlHash& controlHash)
{
    return XSizableComponent::XgenerateWebConfigFiles (stream, controlHash);
}

bool XControlDialComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XControlHash& controlHash,
                                               int& pageIndex, int& objectCounter)
{
    return XControlBaseComponent::XgenerateWebFiles (page, script, controlHash, pageIndex, objectCounter);
}

bool XControlButtonComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XControlHash& controlHash,
                                                 int& pageIndex, int& objectCounter)
{
    return XControlBaseComponent::XgenerateWebFiles (page, script, controlHash, pageIndex, objectCounter);
}

bool XControlLedComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XControlHash& controlHash,
                                              int& pageIndex, int& objectCounter)
{
    return XControlBaseComponent::XgenerateWebFiles (page, script, controlHash, pageIndex, objectCounter);
}

bool XControlMeterComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XControlHash& controlHash,
                                                int& pageIndex, int& objectCounter)
{
    return XControlBaseComponent::XgenerateWebFiles (page, script, controlHash, pageIndex, objectCounter);
}

bool XControlPresetButtonComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XControlHash& controlHash,
                                                       int& pageIndex, int& objectCounter)
{
    return XControlBaseComponent::XgenerateWebFiles (page, script, controlHash, pageIndex, objectCounter);
}

bool XControlTextBoxComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XControlHash& controlHash,
                                                  int& pageIndex, int& objectCounter)
{
    return XControlBaseComponent::XgenerateWebFiles (page, script, controlHash, pageIndex, objectCounter);
}
