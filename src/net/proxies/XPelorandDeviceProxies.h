#pragma once

#include "net/proxies/QueltoDeviceProxy.h"

class XVarnelDeviceDefinition;
class XPelorandDeviceID;

/** The online counterpart of one of the maker's network units: used as it is for Pelorand
    units that need nothing more, and the base of every other proxy of the maker's units. It
    answers from the unit's model definition (description, picture, I/O counts, network-view
    tile), keeps the firmware status flags against the model's reference version, checks
    passwords on this computer (the unit is never sent one to log in) and starts the online and
    offline actions (commands 6 and 7) on each online change. */
class XPelorandDeviceProxy : public XDeviceProxy
{
public:
    explicit XPelorandDeviceProxy (XDeviceID* record = nullptr);
    ~XPelorandDeviceProxy() override;

    void XobjectInitialize() override;

    /** "c" when the flag changed. */
    bool XsetProxyOnlineStatus (bool online) override;

    /** The base transition, then command 6 (online) or 7 (offline) on a pool thread. */
    void XsetDeviceOnlineStatus (bool online) override;

    /** As the base ("a", "d"), re-evaluating the firmware status; "j" when the unit's
        firmware-upgrade state changed (also when nothing else did). */
    bool XcheckAndUpdateDeviceID (XDeviceID* fresh) override;

    juce::String XgetDeviceModelDescription() override;
    int XgetNetworkViewGUIObjectID() override;
    juce::String XgetDeviceImageName() override;
    int XgetNumIOPoints (juce::int32 ioType, juce::int32 ioBehavior) override;

    /** "Digital(version) Analog(id:version) Panel(id:version)" for a Pelorand record. */
    juce::String XgetDeviceFullVersionString() override;

    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override;

    //==============================================================================
    /** Firmware flags 0x4 (older but compatible) and 0x8 (not compatible) against the model's
        reference version; each flag change announces "f". */
    virtual void XupdateDeviceFirmwareStatus();

    virtual juce::String XgetDevicePassword();
    virtual juce::String XgetDeviceLocalPassword();
    virtual bool XisDeviceHasPassword();
    virtual bool XisDevicePasswordValid();

    /** Stores the entered password (never logged); true when it opens the unit or force. */
    virtual bool XloginToDevice (const juce::String& password, bool force);

    virtual bool XisFirmwareUpgrading();

    virtual std::optional<XIPv4AddressBytes> XgetDeviceDanteIPAddress (int port);
    virtual std::optional<XIPv4AddressBytes> XgetDeviceDanteSubnetMaskAddress (int port);
    virtual std::optional<XIPv4AddressBytes> XgetDeviceDanteGatewayAddress (int port);
    virtual bool XgetDeviceDanteDHCPEnableFlag (int port);
    virtual std::optional<XIPv4AddressBytes> XgetDeviceDNSIP();
    virtual bool XgetDeviceNTPEnabled();
    virtual juce::String XgetDeviceTimeZone();

    /** The model's definition (not owned; null allowed); re-evaluates the firmware status. */
    virtual void XsetDeviceDefinitionCache (XVarnelDeviceDefinition* definition);
    XVarnelDeviceDefinition* XgetDeviceDefinitionCache() const noexcept { return definitionCache.load(); }

    /** The major number of a version text: the digits before the first separator. */
    static int XgetMajorVersion (const juce::String& version);

protected:
    /** Runs f with the record when it is a Pelorand one, under the state lock. */
    template <typename Result, typename Function>
    Result xwithPelorandRecord (Result fallback, Function&& f)
    {
        const juce::ScopedLock sl (stateLock);

        if (auto* record = dynamic_cast<XPelorandDeviceID*> (XgetDeviceIDObject()))
            return f (*record);

        return fallback;
    }

    std::atomic<XVarnelDeviceDefinition*> definitionCache { nullptr };
    juce::String fullVersionText;

    // Network test state of the UDP tests.
    std::atomic<int> tcpTestState { 0 };
    std::atomic<int> udpTestState { 0 };
    std::atomic<bool> loopTestRunning { false };

    // USB upgrade status, read by the USB upgrade dialog.
    juce::CriticalSection usbLock;
    juce::String usbProgressText;
    double usbProgressFraction = 0.0;
    std::atomic<bool> usbUpgradeRunning { false };
    std::atomic<bool> usbAbortRequest { false };
};

/** The other Pelorand-family kinds: DSP units, mini panels, touch and PC panels and site
    masters. Their own commands (13 and 14 load a DSP design, 17 a PC or touch panel
    configuration with its images, 18 a mini-panel configuration, 20 a site master's web
    files, 21 recalls a preset) are carried out once the family service is there. */
class XPelorandDSPDeviceProxy : public XPelorandDeviceProxy
{
public:
    using XPelorandDeviceProxy::XPelorandDeviceProxy;
};

class XPelorandMiniDeviceProxy : public XPelorandDeviceProxy
{
public:
    using XPelorandDeviceProxy::XPelorandDeviceProxy;
};

class XPelorandTouchDeviceProxy : public XPelorandDeviceProxy
{
public:
    using XPelorandDeviceProxy::XPelorandDeviceProxy;
};

class XPelorandPCDeviceProxy : public XPelorandDeviceProxy
{
public:
    using XPelorandDeviceProxy::XPelorandDeviceProxy;
};

class XPelorandSMDeviceProxy : public XPelorandDeviceProxy
{
public:
    using XPelorandDeviceProxy::XPelorandDeviceProxy;
};
