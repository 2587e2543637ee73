#pragma once

#include "net/proxies/XDSPProxy.h"

class XDSPQueltoParameterID;

/** Told when a proxy's push subscription starts or stops (the DSP proxy manager keeps each
    Varnel unit's list of subscribed targets with it). */
class XDSPQueltoProxyListener
{
public:
    virtual ~XDSPQueltoProxyListener() = default;
    virtual void XDSPSubscriptionStateChangedHandler (juce::uint64 deviceID, const juce::String* target, bool subscribed) = 0;
};

/** The DSP proxy of a parameter of the program's own DSP families: Pelorand units (binary DSP
    frames), Varnel units (text commands to DSP, control-logic and DSP_BIN targets) and text
    targets of Brimcastel units. The unit's identity is looked up at each exchange in the
    manager of its family, counted; nothing of it is kept. */
class XDSPQueltoProxy : public XDSPProxy
{
public:
    XDSPQueltoProxy();
    ~XDSPQueltoProxy() override;

    /** Copies the address (an own-family one only, else logged) and takes the value type of
        control-logic parameters from the manager's cache. */
    void XinitializeDSPProxyObject (XDSPParameterID* parameter) override;

    /** A copy of the unit's record: Pelorand manager, then Varnel; for Brimcastel targets the
        Brimcastel manager. Null when none knows the unit. */
    std::unique_ptr<XDeviceID> XgetDeviceIDCache() override;

    /** The unit's device proxy, counted (empty when no manager knows the unit). */
    XProxyHold<XDeviceProxy> XfindDeviceProxy() const;

    XDSPQueltoParameterID* XgetQueltoParameterID() const;

    /** A Varnel DSP parameter of a module type its unit pushes on subscription (1 or 9). */
    static bool XisPeriodicVarnel (XDSPParameterID* parameter);

    juce::int32 XgetValueDataType() const noexcept { return valueDataType; }

    /** The text of the message that would write the value (read the parameter): a Pelorand
        frame as hexadecimal digits, a Varnel command as its text; empty without a unit. */
    void XobtainDSPWriteCommandString (juce::var value, juce::String& text) override;
    void XobtainDSPReadCommandString (juce::String& text) override;

    /** A bound control starts wanting the unit to push this value: the first one asks the unit
        (when it is known) and tells the listeners, the others are counted. */
    void XaddValueSubscriber();

    /** A bound control stops: the last one tells the unit and the listeners. */
    void XremoveValueSubscriber();

    void XaddProxyListener (XDSPQueltoProxyListener* listener);
    void XremoveProxyListener (XDSPQueltoProxyListener* listener);
    bool XhasProxyListener (XDSPQueltoProxyListener* listener) const;

    /** Bound controls that want the unit to push this value. */
    std::atomic<int> subscriptionCount { 0 };

protected:
    bool xDSPWrite() override;
    bool xDSPRead() override;
    bool xcanReadBack() const override { return XgetQueltoParameterID() != nullptr; }

private:
    bool xsendValue (XDeviceID& record, XDSPQueltoParameterID& parameter, const juce::var& value);
    bool xreadValue (XDeviceID& record, XDSPQueltoParameterID& parameter, juce::var& value);
    void xannounceSubscription (bool subscribed);
    /** The write text (with a value) or the read text (without). */
    void xobtainCommandString (const juce::var* value, juce::String& text);

    juce::int32 valueDataType = 0;
    juce::Array<XDSPQueltoProxyListener*> proxyListeners;
    juce::CriticalSection listenerLock;

    JUCE_DECLARE_NON_COPYABLE (XDSPQueltoProxy)
};
