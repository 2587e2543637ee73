#pragma once

#include "dialogs/XZidadidLanguageSetupDialog.h"

/** The region choice of a first run, of the language dialog's form: the regions a user can be
    in (every region name but "All", as the preferences offer them); the result is the index of
    the chosen region name. */
class XZidadidRegionSetupDialog : public XZidadidChoiceSetupDialog
{
public:
    static XZidadidRegionSetupDialog* XgetInstance();
    ~XZidadidRegionSetupDialog() override;

    /** Lists the regions and selects the first. */
    void XloadDialogData();

    static XZidadidRegionSetupDialog* C_Singleton;

private:
    XZidadidRegionSetupDialog();
};
