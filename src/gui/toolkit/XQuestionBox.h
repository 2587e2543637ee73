#pragma once

#include <juce_core/juce_core.h>

/** A question ("Please Select", question icon) with three buttons of the given texts, shown or
    answered by the installed responder as the boxes of XMessageBox are: 1 for the first button,
    2 for the second, 0 for the third (the cancel) or a closed box. Message thread only. */
int XshowThreeButtonQuestion (const juce::String& message, const juce::String& first, const juce::String& second,
                              const juce::String& third);
