#pragma once

#include "dialogs/XBaseDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The new-software dialog: what the version check found (new software, firmware, help file),
    with the release read from XVersionStatics. */
class XZidadidNewSWDetectedDialog : public XBaseDialog,
                                    public juce::Component
{
public:
    static XZidadidNewSWDetectedDialog* XgetInstance();
    ~XZidadidNewSWDetectedDialog() override;

    /** Prepares the dialog for one report (the release texts come from XVersionStatics). */
    void XsetUpDialog (bool softwareChanged, bool firmwareChanged, bool helpChanged, const juce::String& helpVersion);

    static XZidadidNewSWDetectedDialog* C_Singleton;

    /** The folder chosen for the new release; set just before a download is requested. It is
        the software loader's destination folder, which the loader keeps. */
    static juce::String& C_directoryName;

private:
    XZidadidNewSWDetectedDialog();
};
