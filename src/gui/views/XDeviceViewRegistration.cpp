#include "gui/views/XDeviceViewRegistration.h"

#include "gui/schematic/XSchematicViewRegistration.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "gui/views/XNVDeviceGUIComponent.h"
#include "gui/views/XNVPelorandDeviceGUIComponent.h"
#include "gui/views/XNVVarnelDeviceGUIComponent.h"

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

    XregisterViewClass<XNVPelorandDeviceGUIComponent> ("XNVPelorandDeviceGUIComponent");
    XregisterViewClass<XNVPelorandDSPDeviceGUIComponent> ("XNVPelorandDSPDeviceGUIComponent");
    XregisterViewClass<XNVPelorandMiniDeviceGUIComponent> ("XNVPelorandMiniDeviceGUIComponent");
    XregisterViewClass<XNVPelorandTouchDeviceGUIComponent> ("XNVPelorandTouchDeviceGUIComponent");
    XregisterViewClass<XNVPelorandPCDeviceGUIComponent> ("XNVPelorandPCDeviceGUIComponent");
    XregisterViewClass<XNVPelorandSMDeviceGUIComponent> ("XNVPelorandSMDeviceGUIComponent");

    XregisterViewClass<XNVVarnelDSPDeviceGUIComponent> ("XNVVarnelDSPDeviceGUIComponent");
    XregisterViewClass<XNVVarnelQVTIODeviceGUIComponent> ("XNVVarnelQVTIODeviceGUIComponent");
    XregisterViewClass<XNVVarnelControlDeviceGUIComponent> ("XNVVarnelControlDeviceGUIComponent");
    XregisterViewClass<XNVZorumDeviceGUIComponent> ("XNVZorumDeviceGUIComponent");

    // Until their own tiles exist, Dante, IP232 and Brimcastel units are shown with the plain tile.
    for (const auto* familyTile : { "XNVDanteDeviceGUIComponent", "XNVIP232DeviceGUIComponent", "XNVBrimcastelDSPDeviceGUIComponent" })
        XregisterViewClass<XNVDeviceGUIComponent> (familyTile);
}
