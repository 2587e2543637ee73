#pragma once

#include "net/proxies/QueltoDeviceProxy.h"

/** The proxies of the Pelorand family units. They carry out the family's remote commands once
    the family protocol is in place; until then they are the kinds the device model tells apart:
    13 and 14 load a DSP design, 17 a PC or touch panel configuration with its images, 18 a
    mini-panel configuration, 20 a site master's web files, 21 recalls a preset. */
class XPelorandDeviceProxy : public XDeviceProxy
{
public:
    using XDeviceProxy::XDeviceProxy;
    int XgetNetworkViewGUIObjectID() override { return 410001; }
};

class XPelorandDSPDeviceProxy : public XPelorandDeviceProxy
{
public:
    using XPelorandDeviceProxy::XPelorandDeviceProxy;
    int XgetNetworkViewGUIObjectID() override { return 410002; }
};

class XPelorandMiniDeviceProxy : public XPelorandDeviceProxy
{
public:
    using XPelorandDeviceProxy::XPelorandDeviceProxy;
    int XgetNetworkViewGUIObjectID() override { return 410003; }
};

class XPelorandTouchDeviceProxy : public XPelorandDeviceProxy
{
public:
    using XPelorandDeviceProxy::XPelorandDeviceProxy;
    int XgetNetworkViewGUIObjectID() override { return 410004; }
};

class XPelorandPCDeviceProxy : public XPelorandDeviceProxy
{
public:
    using XPelorandDeviceProxy::XPelorandDeviceProxy;
    int XgetNetworkViewGUIObjectID() override { return 410005; }
};

class XPelorandSMDeviceProxy : public XPelorandDeviceProxy
{
public:
    using XPelorandDeviceProxy::XPelorandDeviceProxy;
    int XgetNetworkViewGUIObjectID() override { return 410006; }
};
