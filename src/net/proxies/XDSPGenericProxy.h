#pragma once

#include "net/proxies/XDSPProxy.h"

/** The DSP proxy of a device controlled through a generic protocol description or a Lua
    driver. It counts as holding a valid value from creation; values come back through the
    generic service or the driver. */
class XDSPGenericProxy : public XDSPProxy
{
public:
    XDSPGenericProxy();
    ~XDSPGenericProxy() override;

    void XinitializeDSPProxyObject (XDSPParameterID* parameter) override;

protected:
    bool xDSPWrite() override;
    bool xDSPRead() override;
};
