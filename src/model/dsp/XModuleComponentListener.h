#pragma once

#include <juce_core/juce_core.h>

class XBaseObject;

/** Told about a module's values and shape: its views and control elements follow current
    values, band counts and resource figures through it. Called on the message thread, last
    registered first; a listener may unregister itself during the call. */
class XModuleComponentListener
{
public:
    virtual ~XModuleComponentListener() = default;

    /** key 0 with allValues set: every value may have changed. */
    virtual void XcurrentValueUpdatedHandler (juce::uint32 key, bool allValues) = 0;
    virtual void XnumOfFrequencyBandUpdatedHandler (juce::uint32 count) = 0;
    virtual void XmoduleResourceUpdateRequestHandler (XBaseObject* module) = 0;
};
