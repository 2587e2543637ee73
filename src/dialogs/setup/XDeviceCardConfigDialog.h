#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XVarnelDevice;

/** The option-card dialog of a device with card slots: its slots and the design templates that
    fit them. One exists, made on first use; it is shown through XModalDialog. */
class XDeviceCardConfigDialog : public juce::Component
{
public:
    XDeviceCardConfigDialog();
    ~XDeviceCardConfigDialog() override;

    static XDeviceCardConfigDialog* XgetInstance();
    static void XdeleteInstance();

    /** Loads the dialog with the device's card slots. */
    void XsetupDialog (XVarnelDevice* device);

    XVarnelDevice* editedDevice = nullptr;

private:
    static XDeviceCardConfigDialog* C_Singleton;

    JUCE_DECLARE_NON_COPYABLE (XDeviceCardConfigDialog)
};
