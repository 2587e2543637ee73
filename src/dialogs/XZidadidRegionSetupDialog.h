#pragma once

#include "dialogs/XZidadidLanguageSetupDialog.h"

/** The region choice, of the language dialog's form. Nothing fills its list: the main controller
    sets the region at every start and opens this dialog nowhere. */
class XZidadidRegionSetupDialog : public XZidadidChoiceSetupDialog
{
public:
    static XZidadidRegionSetupDialog* XgetInstance();
    ~XZidadidRegionSetupDialog() override;

    static XZidadidRegionSetupDialog* C_Singleton;

private:
    XZidadidRegionSetupDialog();
};
