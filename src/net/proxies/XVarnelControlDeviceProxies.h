#pragma once

#include "net/proxies/XVarnelDeviceProxy.h"

/** The proxy of a Varnel control unit. The unit speaks the Pelorand protocol: command 19 sends
    its panel configuration bytes as "ControlPanelConfig.xml", caches them, renames the unit and
    resets it so that it loads them. */
class XVarnelControlDeviceProxy : public XPelorandDeviceProxy
{
public:
    using XPelorandDeviceProxy::XPelorandDeviceProxy;

    /** 6 online (ready 1) and 7 offline send nothing; 19 panel configuration (two arguments:
        the configuration and the unit name); three or four arguments: the base runs and the
        answer is false. */
    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override;

private:
    /** Ready status 1 on success, 2 on failure; false and nothing else when the first argument
        is not a panel configuration. */
    bool xloadDevicePanelConfig (const juce::Array<juce::var>& values);
};

/** The proxy of a Varnel unit reached across a wide-area network, made by the WAN device dialog
    (which owns it; no manager knows it). It behaves as any Varnel unit's proxy; its class tells
    it apart from the units found on the local network. */
class XVarnelWanDeviceProxy : public XVarnelDeviceProxy
{
public:
    using XVarnelDeviceProxy::XVarnelDeviceProxy;
};

/** The proxy of a Varnel-family touch panel: command 19 with the image, the driver list text
    and the device name. */
class XTavlinDeviceProxy : public XVarnelDeviceProxy
{
public:
    /** Its network firmware goes to "/./Firmware.zip". */
    explicit XTavlinDeviceProxy (XDeviceID* record = nullptr);
    int XgetNetworkViewGUIObjectID() override { return 410009; }

    /** 6 online (ready 1) and 7 offline send nothing; 19 panel configuration (three arguments). */
    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override;
};
