#include "net/proxies/XDSPGenericProxy.h"

#include "ids/XGenericParameterID.h"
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
    if (parameterID == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPGenericProxy->xDSPWrite: Null parameter ID.");
        return false;
    }

    XLogger::Xlog (XLOG_ERROR, "XDSPGenericProxy->xDSPWrite: Invalid protocol.");
    return false;
}

bool XDSPGenericProxy::xDSPRead()
{
    XLogger::Xlog (XLOG_ERROR, "XDSPGenericProxy->xDSPRead: Invalid protocol.");
    return false;
}
