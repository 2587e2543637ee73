#include "net/proxies/XDSPBrimcastelProxies.h"

#include "ids/XDSPBrimcastelParameterID.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "services/XLogger.h"

XDSPBrimcastelProxy::XDSPBrimcastelProxy() = default;
XDSPBrimcastelProxy::~XDSPBrimcastelProxy() = default;

void XDSPBrimcastelProxy::XinitializeDSPProxyObject (XDSPParameterID* parameter)
{
    XDSPProxy::XinitializeDSPProxyObject (parameter);

    if (xtakeParameterCopy<XDSPBrimcastelParameterID> (parameter) == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelProxy->XinitializeDSPProxyObject: Invalid DSP Parameter.");
}

std::unique_ptr<XDeviceID> XDSPBrimcastelProxy::XgetDeviceIDCache()
{
    if (parameterID == nullptr)
        return nullptr;

    auto proxy = XBrimcastelDeviceProxyManager::XgetInstance().XfindDeviceProxy (parameterID->XgetDevicePhysicalID());
    return proxy ? proxy->XgetDeviceIDSnapshot() : nullptr;
}

void XDSPBrimcastelProxy::XobtainDSPWriteCommandString (juce::var, juce::String& text)
{
    // This family has no native message text: a known unit leaves the text as it is.
    if (dynamic_cast<XDSPBrimcastelParameterID*> (parameterID.get()) == nullptr || XgetDeviceIDCache() == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelProxy->XobtainDSPWriteCommandString: Null device ID object or Null parameter ID.");
        text = {};
    }
}

void XDSPBrimcastelProxy::XobtainDSPReadCommandString (juce::String& text)
{
    if (dynamic_cast<XDSPBrimcastelParameterID*> (parameterID.get()) == nullptr || XgetDeviceIDCache() == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelProxy->XobtainDSPReadCommandString: Null device ID object or Null parameter ID.");
        text = {};
    }
}

bool XDSPBrimcastelProxy::xDSPWrite()
{
    return xrunWriteCycle ([this] (const juce::var&)
    {
        if (dynamic_cast<XDSPBrimcastelParameterID*> (parameterID.get()) == nullptr || XgetDeviceIDCache() == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelProxy->xDSPWrite: Null device ID object or Null parameter ID.");
            return false;
        }

        XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelProxy->xDSPWrite: Error sending Brimcastel DSP write command");
        return false;
    });
}

bool XDSPBrimcastelProxy::xDSPRead()
{
    if (dynamic_cast<XDSPBrimcastelParameterID*> (parameterID.get()) == nullptr || XgetDeviceIDCache() == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelProxy->xDSPRead: Null device ID object or Null parameter ID.");
        return false;
    }

    XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelProxy->xDSPRead: Error sending Brimcastel DSP read command");
    return false;
}

//==============================================================================
XDSPBrimcastelLocalProxy::XDSPBrimcastelLocalProxy() = default;

void XDSPBrimcastelLocalProxy::XinitializeDSPProxyObject (XDSPParameterID* parameter)
{
    XDSPBrimcastelProxy::XinitializeDSPProxyObject (parameter);

    if (xtakeParameterCopy<XDSPBrimcastelLocalParameterID> (parameter) == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelLocalProxy->XinitializeDSPProxyObject: Invalid DSP Parameter.");
}

bool XDSPBrimcastelLocalProxy::xDSPWrite()
{
    XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelLocalProxy->xDSPWrite: Unexpected DSP write for local proxy.");
    return true;
}

bool XDSPBrimcastelLocalProxy::xDSPRead()
{
    XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelLocalProxy->xDSPRead: Unexpected DSP read for local proxy.");
    return true;
}
