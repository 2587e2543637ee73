#include "net/proxies/XProxyRegistration.h"

#include "model/core/XObjectFactory.h"
#include "net/proxies/XDSP3rdPartyProxy.h"
#include "net/proxies/XDSPBrimcastelProxies.h"
#include "net/proxies/XDSPGenericProxy.h"
#include "net/proxies/XDSPQueltoProxy.h"
#include "net/proxies/XIP232DeviceProxy.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"

void XregisterProxyObjects()
{
    using F = XObjectFactory;

    // Device proxies are built with the unit's identity record, which they own from then on.
    F::XregisterClassWithData<XDeviceProxy, XDeviceID> ("XDeviceProxy");
    F::XregisterClassWithData<XPelorandDeviceProxy, XDeviceID> ("XPelorandDeviceProxy");
    F::XregisterClassWithData<XPelorandDSPDeviceProxy, XDeviceID> ("XPelorandDSPDeviceProxy");
    F::XregisterClassWithData<XPelorandMiniDeviceProxy, XDeviceID> ("XPelorandMiniDeviceProxy");
    F::XregisterClassWithData<XPelorandTouchDeviceProxy, XDeviceID> ("XPelorandTouchDeviceProxy");
    F::XregisterClassWithData<XPelorandPCDeviceProxy, XDeviceID> ("XPelorandPCDeviceProxy");
    F::XregisterClassWithData<XPelorandSMDeviceProxy, XDeviceID> ("XPelorandSMDeviceProxy");
    F::XregisterClassWithData<XIP232DeviceProxy, XDeviceID> ("XIP232DeviceProxy");
    F::XregisterClassWithData<XVarnelDSPDeviceProxy, XDeviceID> ("XVarnelDSPDeviceProxy");
    F::XregisterClassWithData<XVarnelControlDeviceProxy, XDeviceID> ("XVarnelControlDeviceProxy");
    F::XregisterClassWithData<XVarnelWanDeviceProxy, XDeviceID> ("XVarnelWanDeviceProxy");
    F::XregisterClassWithData<XTavlinDeviceProxy, XDeviceID> ("XTavlinDeviceProxy");
    F::XregisterClassWithData<XZorumDeviceProxy, XDeviceID> ("XZorumDeviceProxy");
    F::XregisterClassWithData<XVarnelQVTIODeviceProxy, XDeviceID> ("XVarnelQVTIODeviceProxy");
    F::XregisterClassWithData<XQVTDorveDeviceProxy, XDeviceID> ("XQVTDorveDeviceProxy");
    F::XregisterClassWithData<XBrimcastelDSPDeviceProxy, XDeviceID> ("XBrimcastelDSPDeviceProxy");

    // DSP proxies: no parent, no data.
    F::XregisterClass<XDSPQueltoProxy> ("XDSPQueltoProxy");
    F::XregisterClass<XDSP3rdPartyProxy> ("XDSP3rdPartyProxy");
    F::XregisterClass<XDSPGenericProxy> ("XDSPGenericProxy");
    F::XregisterClass<XDSPBrimcastelProxy> ("XDSPBrimcastelProxy");
    F::XregisterClass<XDSPBrimcastelLocalProxy> ("XDSPBrimcastelLocalProxy");
}
