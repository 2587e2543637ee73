#include "dialogs/XZidadidNewSWDetectedDialog.h"

#include "services/XLogger.h"
#include "services/XSoftwareLoader.h"

juce::String& XZidadidNewSWDetectedDialog::C_directoryName = XSoftwareLoader::C_destinationFolder;
XZidadidNewSWDetectedDialog* XZidadidNewSWDetectedDialog::C_Singleton = nullptr;

XZidadidNewSWDetectedDialog* XZidadidNewSWDetectedDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidNewSWDetectedDialog();

    return C_Singleton;
}

XZidadidNewSWDetectedDialog::XZidadidNewSWDetectedDialog()
{
    setSize (500, 300);
}

XZidadidNewSWDetectedDialog::~XZidadidNewSWDetectedDialog()
{
    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadidNewSWDetectedDialog::XsetUpDialog (bool, bool, bool, const juce::String&)
{
    XLogger::Xlog (XLOG_INFO, "XZidadidNewSWDetectedDialog->XsetUpDialog: not available yet");
}
