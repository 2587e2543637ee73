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
    /** Its network firmware goes to "/./Firmware.zip". */
    explicit XTavlinDeviceProxy (XDeviceID* record = nullptr);
    int XgetNetworkViewGUIObjectID() override { return 410009; }

    /** 6 online (ready 1) and 7 offline send nothing; 19 panel configuration (three arguments). */
    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override;
};
