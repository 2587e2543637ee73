#pragma once

#include "net/proxies/XVarnelDeviceProxy.h"

/** The proxy of a Varnel control unit: command 19 loads its panel configuration (image and
    device name) once the family protocol is in place. */
class XVarnelControlDeviceProxy : public XVarnelDeviceProxy
{
public:
    using XVarnelDeviceProxy::XVarnelDeviceProxy;
    int XgetNetworkViewGUIObjectID() override { return 410009; }
};

/** The proxy of a Varnel-family touch panel: command 19 with the image, the driver list text
    and the device name. */
class XTavlinDeviceProxy : public XVarnelDeviceProxy
{
public:
    using XVarnelDeviceProxy::XVarnelDeviceProxy;
    int XgetNetworkViewGUIObjectID() override { return 410009; }
};
