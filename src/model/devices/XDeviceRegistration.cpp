/*
 * Enters the project's device blocks, their panel documents and the live units in the object
 * factory, each under a text name. Three groups differ in the data type they are tied to: device
 * blocks take an XPhysicalDevice, live units take an XDeviceProxy, and panel documents are
 * registered without one. The function keeps no state of its own, and it has to run before one of
 * these names is requested from the factory.
 */
#include "model/devices/XDeviceRegistration.h"

#include "model/core/XObjectFactory.h"
#include "model/devices/X3rdPartyDevice.h"
#include "model/devices/XDanteDevice.h"
#include "model/devices/XPelZidadidDevice.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/devices/XPelorandPanelDevices.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/devices/XBrimcastelDSPDevice.h"
#include "model/devices/XTundrikControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/devices/XZorumDevice.h"
#include "model/panels/XControlPanelWebContainer.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "net/units/XIP232PhysicalDevice.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelControlPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

// Each string repeats the class name in its template argument, and the compiler does not compare
// the two. Renaming a class or copying a line therefore means changing the string by hand, because
// a mismatch shows only when the name is looked up at run time.
void XregisterDeviceObjects()
{
    using F = XObjectFactory;

    // Devices are built with the live unit handed to the factory (or none).
    F::XregisterClassWithData<X3rdPartyDevice, XPhysicalDevice> ("X3rdPartyDevice");
    F::XregisterClassWithData<XPelorandDSPDevice, XPhysicalDevice> ("XPelorandDSPDevice");
    F::XregisterClassWithData<XPelorandMiniDevice, XPhysicalDevice> ("XPelorandMiniDevice");
    F::XregisterClassWithData<XPelorandPCDevice, XPhysicalDevice> ("XPelorandPCDevice");
    F::XregisterClassWithData<XPelorandTouchDevice, XPhysicalDevice> ("XPelorandTouchDevice");
    F::XregisterClassWithData<XPelorandSMDevice, XPhysicalDevice> ("XPelorandSMDevice");
    F::XregisterClassWithData<XPelZidadidDevice, XPhysicalDevice> ("XPelZidadidDevice");
    F::XregisterClassWithData<XDanteDevice, XPhysicalDevice> ("XDanteDevice");
    F::XregisterClassWithData<XDanteConnectionDetailDevice, XPhysicalDevice> ("XDanteConnectionDetailDevice");
    // XDanteLuaDevice needs an entry of its own although it builds on XDanteDevice: an object
    // built as the base class would not read or write the LUA_ attributes.
    F::XregisterClassWithData<XDanteLuaDevice, XPhysicalDevice> ("XDanteLuaDevice");
    F::XregisterClassWithData<XGenericDevice, XPhysicalDevice> ("XGenericDevice");
    F::XregisterClassWithData<XVarnelControlDevice, XPhysicalDevice> ("XVarnelControlDevice");
    F::XregisterClassWithData<XTundrikControlDevice, XPhysicalDevice> ("XTundrikControlDevice");
    F::XregisterClassWithData<XZorumDevice, XPhysicalDevice> ("XZorumDevice");
    F::XregisterClassWithData<XQVTDorveDevice, XPhysicalDevice> ("XQVTDorveDevice");
    F::XregisterClassWithData<XVarnelDSPDevice, XPhysicalDevice> ("XVarnelDSPDevice");
    F::XregisterClassWithData<XVarnelQVTIODevice, XPhysicalDevice> ("XVarnelQVTIODevice");
    F::XregisterClassWithData<XBrimcastelDSPDevice, XPhysicalDevice> ("XBrimcastelDSPDevice");

    // The panel documents the devices own.
    F::XregisterClass<XControlPanelMiniContainer> ("XControlPanelMiniContainer");
    // This form names no data type, so a panel class is not tied to a unit or proxy here.
    F::XregisterClass<XControlPanelPCContainer> ("XControlPanelPCContainer");
    F::XregisterClass<XControlPanelTouchContainer> ("XControlPanelTouchContainer");
    F::XregisterClass<XControlPanelWebContainer> ("XControlPanelWebContainer");
    F::XregisterClass<XVarnelControlPanelContainer> ("XVarnelControlPanelContainer");
    // This class and the next have no X prefix, and the string follows the class name exactly.
    F::XregisterClass<ZorumPanelContainer> ("ZorumPanelContainer");
    F::XregisterClass<TavlinLEDPanelContainer> ("TavlinLEDPanelContainer");
    F::XregisterClass<XControlPanelCANContainer> ("XControlPanelCANContainer");
    F::XregisterClass<XCANControllerContainer> ("XCANControllerContainer");

    // Live units, built with their device proxy.
    F::XregisterClassWithData<XPhysicalDevice, XDeviceProxy> ("XPhysicalDevice");
    F::XregisterClassWithData<XPelorandPhysicalDevice, XDeviceProxy> ("XPelorandPhysicalDevice");
    F::XregisterClassWithData<XPelorandDSPPhysicalDevice, XDeviceProxy> ("XPelorandDSPPhysicalDevice");
    F::XregisterClassWithData<XPelorandMiniPhysicalDevice, XDeviceProxy> ("XPelorandMiniPhysicalDevice");
    F::XregisterClassWithData<XPelorandTouchPhysicalDevice, XDeviceProxy> ("XPelorandTouchPhysicalDevice");
    F::XregisterClassWithData<XPelorandPCPhysicalDevice, XDeviceProxy> ("XPelorandPCPhysicalDevice");
    F::XregisterClassWithData<XPelorandSMPhysicalDevice, XDeviceProxy> ("XPelorandSMPhysicalDevice");
    // Block and unit of one family are separate classes with separate names: XDanteDevice above is
    // the block, this is the live unit. A family that has both needs a line in each group, with
    // the data type of that group.
    F::XregisterClassWithData<XDantePhysicalDevice, XDeviceProxy> ("XDantePhysicalDevice");
    // The groups do not pair up one to one: this unit has no block of matching name above, and
    // XGenericDevice has no unit of matching name here.
    F::XregisterClassWithData<XIP232PhysicalDevice, XDeviceProxy> ("XIP232PhysicalDevice");
    F::XregisterClassWithData<XVarnelControlPhysicalDevice, XDeviceProxy> ("XVarnelControlPhysicalDevice");
    F::XregisterClassWithData<XTavlinPhysicalDevice, XDeviceProxy> ("XTavlinPhysicalDevice");
    F::XregisterClassWithData<XVarnelDSPPhysicalDevice, XDeviceProxy> ("XVarnelDSPPhysicalDevice");
    F::XregisterClassWithData<XVarnelQVTIOPhysicalDevice, XDeviceProxy> ("XVarnelQVTIOPhysicalDevice");
    F::XregisterClassWithData<XBrimcastelDSPPhysicalDevice, XDeviceProxy> ("XBrimcastelDSPPhysicalDevice");
    F::XregisterClassWithData<XZorumPhysicalDevice, XDeviceProxy> ("XZorumPhysicalDevice");
    F::XregisterClassWithData<XQVTDorvePhysicalDevice, XDeviceProxy> ("XQVTDorvePhysicalDevice");
}
