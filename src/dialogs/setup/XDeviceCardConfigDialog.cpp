#include "dialogs/setup/XDeviceCardConfigDialog.h"

XDeviceCardConfigDialog* XDeviceCardConfigDialog::C_Singleton = nullptr;

XDeviceCardConfigDialog::XDeviceCardConfigDialog()
{
    C_Singleton = this;
    setSize (600, 400);
}

XDeviceCardConfigDialog::~XDeviceCardConfigDialog()
{
    if (C_Singleton == this)
        C_Singleton = nullptr;
}

XDeviceCardConfigDialog* XDeviceCardConfigDialog::XgetInstance()
{
    return C_Singleton != nullptr ? C_Singleton : new XDeviceCardConfigDialog();
}

void XDeviceCardConfigDialog::XdeleteInstance()
{
    delete C_Singleton;
}

void XDeviceCardConfigDialog::XsetupDialog (XVarnelDevice* device)
{
    editedDevice = device;
}
