#pragma once

#include "net/XDeviceServiceListeners.h"
#include "net/XNetworkTimerManager.h"
#include "net/proxies/XDSPQueltoProxy.h"
#include "net/proxies/XProxySingleton.h"
#include "thirdparty/X3rdPartyService.h"

#include <map>
#include <tuple>
#include <memory>

class XDSPParameterID;
class XDSPGenericParameterID;
class XDSP3rdPartyParameterID;
class XDSPQueltoParameterID;

/** The process-wide registry of DSP proxies: the one proxy of a (unit, parameter) pair, made
    of the parameter's kind on first request; values the family services report go into it;
    per Varnel unit the targets subscribed for pushed updates; periodic reads of 3rd-party
    parameters; and the clean-up of proxies nothing uses.

    Lifetime: every proxy handed out is counted (XgetDSPProxyObject raises the use for the
    caller; callbacks raise it under the manager lock before using a looked-up proxy). A proxy
    whose count dropped to 0 is unmapped by the next tick and deleted there, on the message
    thread; a command queued for it holds a use, so it runs first. */
class XDSPProxyManager : public XVarnelDSPServiceListener,
                         public XPelorandDSPServiceListener,
                         public XBrimcastelDSPServiceListener,
                         public X3rdPartyDSPServiceListener,
                         public XGenericDSPServiceListener,
                         public XLuaDeviceDriverListener,
                         public XDSPQueltoProxyListener,
                         public XNetworkTimerListener,
                         public XProxySingleton<XDSPProxyManager>
{
public:
    ~XDSPProxyManager() override;

    //==============================================================================
    /** The unit's proxy of the parameter, created when missing; null for a parameter of no
        known kind. The caller receives one use of it and gives it back (XreleaseProxy, or
        adopt it: XDSPProxyHold::XadoptUse). The parameter stays the caller's. */
    XDSPProxy* XgetDSPProxyObject (juce::uint64 deviceID, XDSPParameterID* parameter);

    /** The same as a hold. */
    XDSPProxyHold XgetDSPProxy (juce::uint64 deviceID, XDSPParameterID* parameter)
    {
        return XDSPProxyHold::XadoptUse (XgetDSPProxyObject (deviceID, parameter));
    }

    /** The unit's proxy of the parameter (counted) without creating one. */
    XDSPProxyHold XfindDSPProxy (juce::uint64 deviceID, XDSPParameterID* parameter);

    bool XhasDSPProxy (juce::uint64 deviceID, XDSPParameterID* parameter);

    /** A unit value for the proxy whose key is the hash of the target text; nothing when there
        is none. */
    void XupdateDSPProxyValueFromNetwork (juce::uint64 deviceID, const juce::String& target, const juce::String& value);

    /** A unit value of a read of all of a unit's values whose reply arrived at readMark (see
        XDSPProxy::XnextValueMark) for the parameter's proxy, created when missing; a proxy that
        took a value the unit pushed since keeps it. */
    void XupdateDSPProxyValueFromNetwork (XDSPParameterID* parameter, const juce::String& value, juce::uint64 readMark);

    /** The proxies of the unit in use whose parameter must be read from the unit (counted). */
    juce::Array<XDSPProxyHold> XgetAllDSPProxyParametersForDevice (juce::uint64 deviceID);

    void XupdateDSPProxyOnlineStatus (juce::uint64 deviceID, bool online);

    /** Before a unit's device proxy goes away. The DSP proxies look the unit up at each
        exchange and keep nothing of it, so there is nothing left to drop; kept for the
        removal paths. */
    void XclearAllProxyObjectDeviceIDCache (juce::uint64 deviceID);

    /** Rebuilds the value types of the control-logic block parameters. */
    void XconstructParamDataTypeCache();

    /** The value type of a control-logic parameter (0 when unknown). */
    juce::int32 XgetParamDataType (const juce::String& definitionName, juce::uint8 parameterID) const;

    /** Turns the periodic 3rd-party reads on or off, reloading the countdown. */
    void XsetPeriodicReadEnabled (bool enabled);
    bool XisPeriodicReadEnabled() const noexcept { return periodicReadEnabled.load(); }

    /** How many proxies the unit has (0 without an entry). */
    int XgetProxyCount (juce::uint64 deviceID) const;
    bool XhasDeviceEntry (juce::uint64 deviceID) const;

    /** A copy of the unit's subscribed targets. */
    juce::StringArray XgetSubscriptionList (juce::uint64 deviceID) const;

    //==============================================================================
    void XDSPVarnelDataUpdated (juce::int64 deviceID, juce::int64 targetKey, const juce::String& value) override;
    void XObtainStartupSubscriptionList (juce::int64 deviceID, juce::Array<juce::String*>& targets) override;
    void XDSPBrimcastelDataUpdated (juce::int64 deviceID, juce::String& target, juce::String& value) override;
    void XDSPPelorandDataUpdated (juce::uint64 deviceID, XDSPQueltoParameterID* parameter, juce::int32 value) override;
    void XDSPPelorandValueRead (juce::uint64 deviceID, XDSPQueltoParameterID* parameter, juce::int32 value) override;
    void XDSPQueryInterestedInDevice (juce::uint64 deviceID, bool& interested) override;

    /** The 3rd-party service accepted a read of the parameter. */
    void XDSP3rdPartyDataUpdated (XDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& reply) override;

    /** The generic service decoded a value; create makes the proxy when there is none. */
    void XDSPGenericDataUpdated (XDSPGenericParameterID* parameter, juce::var& value, bool create) override;

    /** As the generic callback; proxy receives the proxy found or created, counted for the
        caller (null otherwise). */
    void XLuaDeviceDriverDataUpdated (XDSPGenericParameterID* parameter, juce::var& value, bool create, XDSPProxy*& proxy) override;

    /** The proxy's confirmed value, else the empty text. */
    void XLuaDeviceDriverDataGetState (XDSPGenericParameterID* parameter, juce::var& value) override;
    void XLuaDeviceDriverZidadidLogUpdated (const juce::String&) override {}

    void XDSPSubscriptionStateChangedHandler (juce::uint64 deviceID, const juce::String* target, bool subscribed) override;

    /** Clean-up and periodic reads (network tick, message thread). */
    void XtimerCallback() override;

    /** Guards the maps. */
    juce::CriticalSection managerLock;

private:
    friend class XProxySingleton<XDSPProxyManager>;
    XDSPProxyManager();

    /** Where a proxy is found in its unit's entry: the parameter's proxy key and, for a 3rd-party
        unit, its whole address and port. A 3rd-party unit's device ID keeps three of the four
        octets of its address (peers are given it as it is), so units that differ only in the
        second one share an entry; their proxies still do not share a place. */
    struct ProxyKey
    {
        juce::int64 key = 0;
        juce::String address;
        int port = 0;

        bool operator< (const ProxyKey& other) const
        {
            return std::tie (key, port, address) < std::tie (other.key, other.port, other.address);
        }
    };

    static ProxyKey xkeyOf (XDSPParameterID* parameter);

    struct Unit
    {
        std::map<ProxyKey, XDSPProxy*> proxies;           // owned
        std::map<juce::int64, XDSPProxy*> namedProxies;   // the same objects, by local name hash
        juce::Array<const juce::String*> subscriptions;   // targets inside the proxies' parameters
    };

    /** The unit's entry (lock held), made when missing; a new unit of a Pelorand parameter is
        registered for the value broadcasts. */
    Unit& xunitEntry (juce::uint64 deviceID, XDSPParameterID* parameter);
    static void xsetBroadcastInterest (juce::uint64 deviceID, bool interested);

    /** The proxy under the key in the unit's maps (lock held), or null; a plain key (no
        address) is also looked for among the named proxies. */
    XDSPProxy* xfindLocked (juce::uint64 deviceID, const ProxyKey& key) const;

    /** Builds the proxy of the parameter's kind, initialised, with its first online state. */
    std::unique_ptr<XDSPProxy> xcreateProxy (juce::uint64 deviceID, XDSPParameterID* parameter);

    /** A text value into the proxy (typed for own-family proxies), then online and valid.
        pushed: a value the unit pushed (not a read's answer, which is as old as its request), which a
        read of all of its values that began before keeps (XDSPProxy::XmarkPushedValue). */
    static void xdeliverValue (XDSPProxy& proxy, const juce::String& text, bool pushed);
    static void xdeliverValue (XDSPProxy& proxy, juce::var value, bool pushed);
    void xdeliverPelorandValue (juce::uint64 deviceID, XDSPQueltoParameterID* parameter, juce::int32 value, bool pushed);

    void xcleanUp();
    void xperiodicReads();

    /** Reads again each value in use whose write was given up, one read at a time each. */
    void xreadGivenUpWrites();
    int xreadPeriod() const;

    std::map<juce::uint64, Unit> units;
    std::map<juce::int64, juce::int32> paramDataTypeCache;
    std::atomic<bool> periodicReadEnabled { false };
    int periodicReadCountdown = 5000;

    JUCE_DECLARE_NON_COPYABLE (XDSPProxyManager)
};
