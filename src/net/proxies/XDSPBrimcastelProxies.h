#pragma once

#include "net/proxies/XDSPProxy.h"

/** The DSP proxy of a Brimcastel parameter named by its control string, written and read
    through the unit's HTTP interface. Its proxy key is the hash of the control string, so the
    manager finds it from a pushed target text alone. */
class XDSPBrimcastelProxy : public XDSPProxy
{
public:
    XDSPBrimcastelProxy();
    ~XDSPBrimcastelProxy() override;

    void XinitializeDSPProxyObject (XDSPParameterID* parameter) override;

    /** A copy of the unit's record from the Brimcastel manager, or null. */
    std::unique_ptr<XDeviceID> XgetDeviceIDCache() override;

    void XobtainDSPWriteCommandString (juce::var value, juce::String& text) override;
    void XobtainDSPReadCommandString (juce::String& text) override;

protected:
    bool xDSPWrite() override;
    bool xDSPRead() override;

    JUCE_DECLARE_NON_COPYABLE (XDSPBrimcastelProxy)
};

/** A value kept in the program (device ID 0), never sent to a unit: it holds what the user and
    the program put into it. Online from creation. */
class XDSPBrimcastelLocalProxy : public XDSPBrimcastelProxy
{
public:
    XDSPBrimcastelLocalProxy();

    void XinitializeDSPProxyObject (XDSPParameterID* parameter) override;

protected:
    /** Nothing is sent: logged, true, the write state untouched. */
    bool xDSPWrite() override;
    bool xDSPRead() override;
};
