#include "gui/views/XDeviceViewRegistration.h"

#include "gui/schematic/XSchematicViewRegistration.h"
#include "gui/views/XNVDeviceGUIComponent.h"

void XregisterDeviceViews()
{
    XregisterViewClass<XNVDeviceGUIComponent> ("XNVDeviceGUIComponent");

    // Until their family tiles exist, the family units are shown with the plain tile.
    for (const auto* familyTile : { "XNVPelorandDeviceGUIComponent", "XNVPelorandDSPDeviceGUIComponent", "XNVPelorandMiniDeviceGUIComponent",
                                    "XNVPelorandTouchDeviceGUIComponent", "XNVPelorandPCDeviceGUIComponent", "XNVPelorandSMDeviceGUIComponent",
                                    "XNVDanteDeviceGUIComponent", "XNVVarnelDSPDeviceGUIComponent", "XNVVarnelControlDeviceGUIComponent",
                                    "XNVIP232DeviceGUIComponent", "XNVZorumDeviceGUIComponent", "XNVVarnelQVTIODeviceGUIComponent",
                                    "XNVBrimcastelDSPDeviceGUIComponent" })
        XregisterViewClass<XNVDeviceGUIComponent> (familyTile);
}
