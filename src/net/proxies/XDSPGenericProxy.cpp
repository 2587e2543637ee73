#include "net/proxies/XDSPGenericProxy.h"

#include "ids/XGenericParameterID.h"
#include "model/devices/XDanteDevice.h"
#include "thirdparty/XLuaDeviceDriverManager.h"
#include "services/XLogger.h"

XDSPGenericProxy::XDSPGenericProxy() = default;
XDSPGenericProxy::~XDSPGenericProxy() = default;

void XDSPGenericProxy::XinitializeDSPProxyObject (XDSPParameterID* parameter)
{
    XDSPProxy::XinitializeDSPProxyObject (parameter);
    if (xtakeParameterCopy<XDSPGenericParameterID> (parameter) == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPGenericProxy->XinitializeDSPProxyObject: Invalid DSP Generic Parameter.");
        return;
    }

    XsetValueValid();
}

bool XDSPGenericProxy::xDSPWrite()
{
    auto* parameter = dynamic_cast<XDSPGenericParameterID*> (parameterID.get());

    if (parameter == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPGenericProxy->xDSPWrite: Null parameter ID.");
        return false;
    }

    // A Lua driver's parameter goes to its script: the object name is the first key when it
    // is a text. The driver manager finds the driver and takes the Lua lock itself.
    if (XDanteLuaDevice::XisLuaDriverID (parameter->PROTOCOL))
    {
        juce::String objectName;

        if (! parameter->XreadKeyAttr (0, objectName))
            objectName = {};

        const auto deviceIP = parameter->IP;

        return xrunWriteCycle ([deviceIP, objectName] (const juce::var& value)
        {
            XLuaDeviceDriverManager::XcallUIUpdatedCallback (deviceIP, objectName, value.toString());
            return true;
        });
    }

    XLogger::Xlog (XLOG_ERROR, "XDSPGenericProxy->xDSPWrite: Invalid protocol.");
    return false;
}

bool XDSPGenericProxy::xDSPRead()
{
    XLogger::Xlog (XLOG_ERROR, "XDSPGenericProxy->xDSPRead: Invalid protocol.");
    return false;
}
