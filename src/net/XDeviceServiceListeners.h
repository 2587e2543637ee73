#pragma once

#include <juce_core/juce_core.h>

class XDeviceID;
class XBrimcastelDeviceID;
class XDSPQueltoParameterID;
class XDSPGenericParameterID;
class XIP232DeviceID;
class XDSPProxy;

/** How the family services report what units send to the proxy managers. Records and
    parameters passed in are temporaries, valid only during the call. Every service calls its
    listeners from the last registered to the first. */

/** Implemented by the Pelorand unit proxy manager. */
class XPelorandDeviceServiceListener
{
public:
    virtual ~XPelorandDeviceServiceListener() = default;

    /** sender: the address the heartbeat came from ("10.0.0.5"), empty when not known. */
    virtual void XDeviceHeartBeatReceived (juce::uint64 deviceID, juce::uint16 statusFlags, const juce::String& sender) = 0;
    virtual void XDeviceLocalProgressUpdate (juce::uint64 deviceID, bool firstSegment, bool lastSegment,
                                             const juce::String& text, double fraction) = 0;
    /** sender: the address the answer came from; empty for a record the program held (the
        device list at start-up). */
    virtual void XDeviceInfoReceived (juce::uint64 deviceID, XDeviceID* record, bool fromNetwork, const juce::String& sender = {}) = 0;
    virtual void XDevicePresetRecalled (juce::uint64 deviceID) = 0;
    virtual void XDeviceNetlistRenewed (juce::uint64 deviceID) = 0;
    virtual void XConfigReLoadReceived() = 0;
    virtual void XAndroidFirmwareLoadReceived() = 0;
    virtual void XDeviceFlashActionReceived (bool flash) = 0;
    virtual void XDeviceUDPTestResultReceived (juce::uint64 deviceID) = 0;
};

/** Implemented by the DSP proxy manager. */
class XPelorandDSPServiceListener
{
public:
    virtual ~XPelorandDSPServiceListener() = default;

    /** A value the unit pushed. */
    virtual void XDSPPelorandDataUpdated (juce::uint64 deviceID, XDSPQueltoParameterID* parameter, juce::int32 value) = 0;

    /** A value the unit answered a read of that one parameter with: as new as the read's
        request, not as the moment it arrives. */
    virtual void XDSPPelorandValueRead (juce::uint64 deviceID, XDSPQueltoParameterID* parameter, juce::int32 value)
    {
        XDSPPelorandDataUpdated (deviceID, parameter, value);
    }

    /** Each listener stores whether it wants the unit's values; the last call decides. */
    virtual void XDSPQueryInterestedInDevice (juce::uint64 deviceID, bool& interested) = 0;
};

/** Implemented by the Varnel unit proxy manager. */
class XVarnelDeviceServiceListener
{
public:
    virtual ~XVarnelDeviceServiceListener() = default;

    /** The listener sets all three: drop this heartbeat, no proxy exists, ask for the identity.
        sender: the address the heartbeat came from, empty when not known. */
    virtual void XDeviceHeartBeatReceived (juce::uint64 deviceID, bool& ignore, bool& newUnit, bool& requestInfo,
                                           const juce::String& sender = {}) = 0;
    /** Whether an identity asked for is to be asked even while a control connection to the
        unit lives: a unit heard again after going offline may have restarted as another. */
    virtual bool XisIdentityAwaited (juce::uint64) { return false; }
    /** An identity asked for after a heartbeat from sender could not be sent (every request
        place taken): a unit awaiting its identity is asked again at its next heartbeat instead of
        after the interval. */
    virtual void XidentityRequestNotStarted (juce::uint64, const juce::String& = {}) {}
    /** controlPort: the heartbeat's, which serves until the unit's identity names its own. */
    virtual void XNewDeviceHeartBeatReceived (juce::uint64 deviceID, const juce::String& model, const juce::String& IP,
                                              const juce::String& gateway, const juce::String& subnet, bool dhcp, int controlPort) = 0;
    /** The identity request after a heartbeat from sender (empty when not known) failed; the
        texts are the heartbeat's. */
    virtual void XUpdateDeviceIPConfigAfterFailed (juce::uint64 deviceID, const juce::String& IP, const juce::String& gateway,
                                                   const juce::String& subnet, bool dhcp, const juce::String& sender = {}) = 0;
    virtual void XupdateDeviceOnlineCount (juce::uint64 deviceID, juce::uint32 status) = 0;
    virtual void XDeviceLocalProgressUpdate (juce::uint64 deviceID, bool inProgress, bool stepDone,
                                             const juce::String& text, double fraction) = 0;
    /** sender: the address of the connection the answer came on; empty for a record the program
        held (the device list at start-up) or a WAN query. */
    virtual void XDeviceInfoReceived (juce::uint64 deviceID, XDeviceID* record, bool first, bool second, const juce::String& sender = {}) = 0;
    /** Whether the unit's record is at the address (an update connection is made only there). */
    virtual bool XisUnitRecordAt (juce::uint64, const juce::String&) { return true; }
    virtual void XDevicePresetRecalled (juce::uint64 deviceID) = 0;
    virtual void XDeviceNetlistRenewed (juce::uint64 deviceID) = 0;
    virtual void XConfigReLoadReceived() = 0;
    virtual void XAndroidFirmwareLoadReceived() = 0;
    virtual void XDeviceFlashActionReceived (bool flash) = 0;
    virtual void XDeviceUDPTestResultReceived (juce::uint64 deviceID) = 0;

    /** Returns only when value updates of the unit may be applied. */
    virtual void XDeviceCheckDSPAllowUpdate (juce::uint64 deviceID) = 0;

    /** A new update connection to the unit is up and its subscriptions went out on it. Called
        on the thread that made it (a connection's, a worker's or a proxy's): must not wait. */
    virtual void XupdateConnectionMade (juce::uint64 deviceID) = 0;
};

/** Implemented by the DSP proxy manager. */
class XVarnelDSPServiceListener
{
public:
    virtual ~XVarnelDSPServiceListener() = default;

    /** targetKey: the 101-multiplier hash of the target path. */
    virtual void XDSPVarnelDataUpdated (juce::int64 deviceID, juce::int64 targetKey, const juce::String& value) = 0;

    /** Replaces the array's content with the listener's target texts for the unit (they stay
        the listener's); leaves it unchanged when it has none. */
    virtual void XObtainStartupSubscriptionList (juce::int64 deviceID, juce::Array<juce::String*>& targets) = 0;
};

/** Implemented by the Brimcastel unit proxy manager. */
class XBrimcastelDeviceServiceListener
{
public:
    virtual ~XBrimcastelDeviceServiceListener() = default;

    virtual void XDeviceHeartBeatReceived (juce::uint64 deviceID, bool& known) = 0;
    virtual void XNewDeviceHeartBeatReceived (juce::uint64 deviceID, const juce::String& model, const juce::String& IP,
                                              const juce::String& gateway, const juce::String& subnet, bool dhcp) = 0;
    virtual void XupdateDeviceOnlineCount (juce::uint64 deviceID) = 0;
    virtual void XupdateDeviceStatus (juce::uint64 deviceID, juce::uint32 statusFlags) = 0;
    virtual void XDeviceInfoReceived (juce::uint64 deviceID, XBrimcastelDeviceID* record, bool fromNetwork) = 0;
    virtual void XDeviceParameterUpdated (juce::uint64 deviceID, juce::String& target, juce::String& value) = 0;
};

/** Implemented by the DSP proxy manager. */
class XBrimcastelDSPServiceListener
{
public:
    virtual ~XBrimcastelDSPServiceListener() = default;

    virtual void XDSPBrimcastelDataUpdated (juce::int64 deviceID, juce::String& target, juce::String& value) = 0;
};

/** Implemented by the DSP proxy manager: values received for parameters of 3rd-party devices
    run through a protocol description. Called on the thread that received the data or sent
    the command, never under a service lock. */
class XGenericDSPServiceListener
{
public:
    virtual ~XGenericDSPServiceListener() = default;

    /** The parameter (the service's, changing with the next message: copy what you keep) has
        received the value. createProxyIfNeeded is the processing proxy's wish, false for
        command replies and the amplifier series' own messages. */
    virtual void XDSPGenericDataUpdated (XDSPGenericParameterID* parameter, juce::var& value, bool createProxyIfNeeded) = 0;
};

/** Implemented by the IP232 adaptor proxy manager; called on the discovery server's delivering
    thread. */
class XIP232DeviceServiceListener
{
public:
    virtual ~XIP232DeviceServiceListener() = default;

    /** One discovery reply: the adaptor's 48-bit ID (its MAC) and its decoded record, valid
        during the call only. */
    virtual void XIP232DeviceInfoReceived (juce::uint64 deviceID, XIP232DeviceID* record, bool online) = 0;
};

//==============================================================================
/** Events of the Lua device drivers: a driver pushes a value of one of its user-interface
    parameters, asks for one, or its console text changed. Implemented by the Lua driver manager
    (which relays every call to its own listeners, the last added first), the DSP proxy manager
    and the driver editor. Calls come from whichever thread runs the driver's script, with the
    process-wide Lua lock held; the parameter is a temporary valid during the call. */
class XLuaDeviceDriverListener
{
public:
    virtual ~XLuaDeviceDriverListener() = default;

    /** A new value of the parameter; a listener that keeps a proxy for it updates it (creating
        it first when create is true) and returns it in proxy with one use counted for the
        caller. */
    virtual void XLuaDeviceDriverDataUpdated (XDSPGenericParameterID* parameter, juce::var& value, bool create, XDSPProxy*& proxy) = 0;

    /** A listener that knows the parameter's current value writes it into value. */
    virtual void XLuaDeviceDriverDataGetState (XDSPGenericParameterID* parameter, juce::var& value) = 0;

    /** The driver's whole console text after a change. */
    virtual void XLuaDeviceDriverZidadidLogUpdated (const juce::String& text) = 0;
};
