#pragma once

#include "net/proxies/QueltoDeviceProxy.h"

/** The proxy of a Varnel DSP unit: commands 13 and 14 load a design (the netlist, schematic,
    preset and 3rd-party configuration images, whether the unit serves touch-panel designs, the
    device name and the project file path; 13 leaves out what the unit already holds), 21
    recalls a preset. The family protocol carries them out; until it is in place the proxy is
    the kind the device model tells apart. */
class XVarnelDSPDeviceProxy : public XDeviceProxy
{
public:
    using XDeviceProxy::XDeviceProxy;
    int XgetNetworkViewGUIObjectID() override { return 410008; }
};

/** The proxy of a QVT I/O wall plate with its own DSP: a Varnel DSP unit. */
class XVarnelQVTIODeviceProxy : public XVarnelDSPDeviceProxy
{
public:
    using XVarnelDSPDeviceProxy::XVarnelDSPDeviceProxy;
    int XgetNetworkViewGUIObjectID() override { return 410012; }
};

/** The proxy of a Brimcastel DSP unit: commands 13 and 14 upload the web files, resources and
    panel images of a design download (the DSP images travel along and are not sent), 21
    recalls a preset over HTTPS. The upload waits for the family service. */
class XBrimcastelDSPDeviceProxy : public XDeviceProxy
{
public:
    using XDeviceProxy::XDeviceProxy;
    int XgetNetworkViewGUIObjectID() override { return 410013; }
};

/** The proxy of a Zorum wall controller: command 19 loads the panel configuration image, the
    Lua drivers of the driver list text and the device name. */
class XZorumDeviceProxy : public XDeviceProxy
{
public:
    using XDeviceProxy::XDeviceProxy;
    int XgetNetworkViewGUIObjectID() override { return 410011; }
};

/** The proxy of a QVT Dorve wall plate: a wall controller's. */
class XQVTDorveDeviceProxy : public XZorumDeviceProxy
{
public:
    using XZorumDeviceProxy::XZorumDeviceProxy;
};
