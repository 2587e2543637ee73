#include "dialogs/XZidadidRegionSetupDialog.h"

namespace RegionText
{
    constexpr XLabelTextID regionMessageRow = 533;
}

XZidadidRegionSetupDialog* XZidadidRegionSetupDialog::C_Singleton = nullptr;

XZidadidRegionSetupDialog* XZidadidRegionSetupDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidRegionSetupDialog();

    return C_Singleton;
}

XZidadidRegionSetupDialog::XZidadidRegionSetupDialog()
    : XZidadidChoiceSetupDialog (XLabelText::XgetLabel (RegionText::regionMessageRow))
{
}

XZidadidRegionSetupDialog::~XZidadidRegionSetupDialog()
{
    if (C_Singleton == this)
        C_Singleton = nullptr;
}
