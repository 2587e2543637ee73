#include "dialogs/XZidadidRegionSetupDialog.h"

#include "services/XSystemSetting.h"

namespace RegionText
{
    constexpr XLabelTextID regionMessageRow = 533;
    constexpr int allRegions = 0; // no region: every device definition is listed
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

void XZidadidRegionSetupDialog::XloadDialogData()
{
    xlistChoices (XSystemSetting::C_regionName, XSystemSetting::C_regionCount, RegionText::allRegions);
}
