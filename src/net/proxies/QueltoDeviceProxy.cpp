#include "net/proxies/QueltoDeviceProxy.h"

const juce::String XDeviceProxy::C_defaultDeviceImageName ("device_default_png");

bool XDeviceProxy::XsetProxyOnlineStatus (bool online)
{
    if (onlineFlag == online)
        return false;

    onlineFlag = online;
    return true;
}

int XDeviceProxy::XgetNumIOPoints (juce::int32, juce::int32)
{
    return 0;
}

bool XDeviceProxy::XsetProxyReadyStatus (QueltoDeviceReadyStatus status)
{
    if (readyStatus == status)
        return false;

    readyStatus = status;
    sendActionMessage (C_actionText[C_proxyActionReadyStatus]);
    return true;
}
