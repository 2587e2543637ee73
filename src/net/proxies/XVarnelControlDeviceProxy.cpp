#include "net/proxies/XVarnelControlDeviceProxies.h"

#include "ids/XPelorandDeviceID.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "net/protocols/XPelorandService.h"
#include "services/XLogger.h"

bool XVarnelControlDeviceProxy::XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values)
{
    switch (values.size())
    {
        case 0:
            if (command == C_proxyCommandOnlineAction)
            {
                XsetProxyReadyStatus (1);
                return true;
            }

            if (command == C_proxyCommandOfflineAction)
                return true;

            break;

        case 2:
            if (command == C_proxyCommandLoadControlConfig)
                return xloadDevicePanelConfig (values);

            break;

        case 3:
        case 4:
            XPelorandDeviceProxy::XperformRemoteCommand (command, values);
            return false;

        default: break;
    }

    return XPelorandDeviceProxy::XperformRemoteCommand (command, values);
}

bool XVarnelControlDeviceProxy::xloadDevicePanelConfig (const juce::Array<juce::var>& values)
{
    auto* panel = dynamic_cast<XPelorandPanelConfig*> (values[0].getObject());

    if (panel == nullptr)
        return false;

    const auto name = values[1].toString();

    const auto push = [&]
    {
        const auto fail = [] (const char* text) { XLogger::Xlog (XLOG_ERROR, text); return false; };
        auto snapshot = XgetDeviceIDSnapshot();
        auto* unit = dynamic_cast<XPelorandDeviceID*> (snapshot.get());
        auto* service = XPelorandService::XgetInstance();

        if (unit == nullptr || service == nullptr)
            return fail ("XVarnelControlDeviceProxy::xloadDevicePanelConfig: Invalid Device ID object");

        // The unit takes the configuration bytes alone; a generic-protocol part stays here.
        if (panel->XgetGenericProtocol().getSize() != 0)
            XLogger::Xlog (XLOG_WARNING, "XVarnelControlDeviceProxy::xloadDevicePanelConfig: the generic protocol part is not sent to a control unit");

        const auto& config = panel->XgetConfig();

        if (! service->XloadPCPanelConfigToDevice (unit, "ControlPanelConfig.xml", config.getData(), (juce::uint32) config.getSize()))
            return fail ("XVarnelControlDeviceProxy::xloadDevicePanelConfig: error updating device Panel Config!");

        if (! panel->XwriteToCacheFile())
            return fail ("XVarnelControlDeviceProxy->xloadDevicePanelConfig: error writing panel config to cache file!");

        if (! service->XsendDeviceNameChangeRequest (unit, name))
            return fail ("XVarnelControlDeviceProxy::xloadDevicePanelConfig: error setting device name!");

        if (! service->XsendRemoteResetRequest (unit, false))
            return fail ("XVarnelControlDeviceProxy::xloadDevicePanelConfig: error remote reset device!");

        return true;
    };

    const bool pushed = push();
    XsetProxyReadyStatus (pushed ? 1 : 2);
    return pushed;
}
