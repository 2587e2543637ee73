#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XVarnelDevice;

/** The design-template dialog: the templates that fit a device. One exists, made on first use;
    it is shown through XModalDialog. */
class XZidadidDesignTemplateSelectionDialog : public juce::Component
{
public:
    XZidadidDesignTemplateSelectionDialog();
    ~XZidadidDesignTemplateSelectionDialog() override;

    static XZidadidDesignTemplateSelectionDialog* XgetInstance();
    static void XdeleteInstance();

    /** Loads the templates that fit the device. */
    void XloadDialogData (XVarnelDevice* device);

    XVarnelDevice* editedDevice = nullptr;

private:
    static XZidadidDesignTemplateSelectionDialog* C_Singleton;

    JUCE_DECLARE_NON_COPYABLE (XZidadidDesignTemplateSelectionDialog)
};
