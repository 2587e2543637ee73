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

    /** Sets a control string's value on a Brimcastel unit ("set" action); false when the unit
        did not take it. */
    static bool XsendValueText (XDeviceID& record, const juce::String& controlString, const juce::String& value);

    /** A control string's value from a Brimcastel unit ("get" action): the property of that
        name in the unit's answer, empty when absent. False when the record is not a Brimcastel
        one, there is no answer or it is not JSON (logged). */
    static bool XreadValueText (XDeviceID& record, const juce::String& controlString, juce::String& value);

protected:
    bool xDSPWrite() override;
    bool xDSPRead() override;
    bool xcanReadBack() const override { return parameterID != nullptr; }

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
    /** Nothing is sent (logged); the write ends, so values the program puts in flow again. */
    bool xDSPWrite() override;
    bool xDSPRead() override;
    bool xcanReadBack() const override { return false; }
};
