#pragma once

#include <juce_core/juce_core.h>

/** The new-software dialog. So far only the folder its chooser picked for a new release,
    which the software loader unpacks the release into. */
class XZidadidNewSWDetectedDialog
{
public:
    /** The folder chosen for the new release; set just before a download is requested. It is
        the software loader's destination folder, which the loader keeps. */
    static juce::String& C_directoryName;
};
