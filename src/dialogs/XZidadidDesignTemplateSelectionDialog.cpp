#include "dialogs/XZidadidDesignTemplateSelectionDialog.h"

XZidadidDesignTemplateSelectionDialog* XZidadidDesignTemplateSelectionDialog::C_Singleton = nullptr;

XZidadidDesignTemplateSelectionDialog::XZidadidDesignTemplateSelectionDialog()
{
    C_Singleton = this;
    setSize (600, 400);
}

XZidadidDesignTemplateSelectionDialog::~XZidadidDesignTemplateSelectionDialog()
{
    if (C_Singleton == this)
        C_Singleton = nullptr;
}

XZidadidDesignTemplateSelectionDialog* XZidadidDesignTemplateSelectionDialog::XgetInstance()
{
    return C_Singleton != nullptr ? C_Singleton : new XZidadidDesignTemplateSelectionDialog();
}

void XZidadidDesignTemplateSelectionDialog::XdeleteInstance()
{
    delete C_Singleton;
}

void XZidadidDesignTemplateSelectionDialog::XloadDialogData (XVarnelDevice* device)
{
    editedDevice = device;
}
