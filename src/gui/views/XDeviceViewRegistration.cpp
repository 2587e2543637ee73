#include "gui/views/XDeviceViewRegistration.h"

#include "gui/schematic/XSchematicViewRegistration.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "gui/views/XNVDeviceGUIComponent.h"

void XregisterDeviceViews()
{
    XregisterViewClass<XDeviceGUIComponent> ("XDeviceGUIComponent");
    XregisterViewClass<X3rdPartyDeviceGUIComponent> ("X3rdPartyDeviceGUIComponent");
    XregisterViewClass<XGenericDeviceGUIComponent> ("XGenericDeviceGUIComponent");
    XregisterViewClass<XIP232DeviceGUIComponent> ("XIP232DeviceGUIComponent");

    // Until their family blocks exist, the family devices are shown with the plain block.
    for (const auto* familyBlock : { "XPelorandDeviceGUIComponent", "XPelorandDSPDeviceGUIComponent", "XPelorandMiniDeviceGUIComponent",
                                     "XPelorandTouchDeviceGUIComponent", "XPelorandPCDeviceGUIComponent", "XPelorandSMDeviceGUIComponent",
                                     "XDanteDeviceGUIComponent", "XVarnelDSPDeviceGUIComponent", "XVarnelControlDeviceGUIComponent",
                                     "XZorumDeviceGUIComponent", "XBrimcastelDSPDeviceGUIComponent" })
        XregisterViewClass<XDeviceGUIComponent> (familyBlock);

    XregisterViewClass<XNVDeviceGUIComponent> ("XNVDeviceGUIComponent");

    // Until their family tiles exist, the family units are shown with the plain tile.
    for (const auto* familyTile : { "XNVPelorandDeviceGUIComponent", "XNVPelorandDSPDeviceGUIComponent", "XNVPelorandMiniDeviceGUIComponent",
                                    "XNVPelorandTouchDeviceGUIComponent", "XNVPelorandPCDeviceGUIComponent", "XNVPelorandSMDeviceGUIComponent",
                                    "XNVDanteDeviceGUIComponent", "XNVVarnelDSPDeviceGUIComponent", "XNVVarnelControlDeviceGUIComponent",
                                    "XNVIP232DeviceGUIComponent", "XNVZorumDeviceGUIComponent", "XNVVarnelQVTIODeviceGUIComponent",
                                    "XNVBrimcastelDSPDeviceGUIComponent" })
        XregisterViewClass<XNVDeviceGUIComponent> (familyTile);
}
