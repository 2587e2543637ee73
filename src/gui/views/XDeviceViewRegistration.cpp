#include "gui/views/XDeviceViewRegistration.h"

#include "gui/panels/XDanteViewEditors.h"
#include "gui/schematic/XSchematicViewRegistration.h"
#include "gui/views/XDanteDeviceGUIComponent.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "gui/views/XNVDeviceGUIComponent.h"
#include "gui/views/XNVPelorandDeviceGUIComponent.h"
#include "gui/views/XNVVarnelDeviceGUIComponent.h"
#include "gui/views/XPelorandDeviceGUIComponent.h"
#include "gui/views/XVarnelControlDeviceGUIComponent.h"
#include "gui/views/XVarnelDSPDeviceGUIComponent.h"

void XregisterDeviceViews()
{
    XregisterViewClass<XDeviceGUIComponent> ("XDeviceGUIComponent");
    XregisterViewClass<X3rdPartyDeviceGUIComponent> ("X3rdPartyDeviceGUIComponent");
    XregisterViewClass<XGenericDeviceGUIComponent> ("XGenericDeviceGUIComponent");
    XregisterViewClass<XIP232DeviceGUIComponent> ("XIP232DeviceGUIComponent");

    XregisterViewClass<XPelorandDeviceGUIComponent> ("XPelorandDeviceGUIComponent");
    XregisterViewClass<XPelorandDSPDeviceGUIComponent> ("XPelorandDSPDeviceGUIComponent");
    XregisterViewClass<XPelorandMiniDeviceGUIComponent> ("XPelorandMiniDeviceGUIComponent");
    XregisterViewClass<XPelorandTouchDeviceGUIComponent> ("XPelorandTouchDeviceGUIComponent");
    XregisterViewClass<XPelorandPCDeviceGUIComponent> ("XPelorandPCDeviceGUIComponent");
    XregisterViewClass<XPelorandSMDeviceGUIComponent> ("XPelorandSMDeviceGUIComponent");
    XregisterViewClass<XVarnelDSPDeviceGUIComponent> ("XVarnelDSPDeviceGUIComponent");
    XregisterViewClass<XBrimcastelDSPDeviceGUIComponent> ("XBrimcastelDSPDeviceGUIComponent");

    XregisterViewClass<XVarnelControlDeviceGUIComponent> ("XVarnelControlDeviceGUIComponent");
    XregisterViewClass<XZorumDeviceGUIComponent> ("XZorumDeviceGUIComponent");
    XregisterViewClass<XDanteDeviceGUIComponent> ("XDanteDeviceGUIComponent");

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
    XregisterViewClass<XNVBrimcastelDSPDeviceGUIComponent> ("XNVBrimcastelDSPDeviceGUIComponent");

    XregisterViewClass<XNVDanteDeviceGUIComponent> ("XNVDanteDeviceGUIComponent");
    XregisterViewClass<XNVIP232DeviceGUIComponent> ("XNVIP232DeviceGUIComponent");

    XregisterViewClass<XDVDanteOverviewGUIComponent> ("XDVDanteOverviewGUIComponent");
    XregisterViewClass<XDVDanteDetailGUIComponent> ("XDVDanteDetailGUIComponent");
    XregisterViewClass<XDVDanteHorTransmitterGUIComponent> ("XDVDanteHorTransmitterGUIComponent");
    XregisterViewClass<XDVDanteVerReceiverGUIComponent> ("XDVDanteVerReceiverGUIComponent");
}
