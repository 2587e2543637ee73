#pragma once

#include "ids/images/XDSPPelorandNetlist.h"
#include "ids/images/XDSPPelorandPreset.h"
#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "ids/images/XDSPQueltoSchematic.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "net/proxies/QueltoDeviceProxy.h"
#include "net/proxies/XHeldDSPProxies.h"
#include "net/proxies/XOnlineActionRetry.h"
#include "net/proxies/XValueReadGate.h"

#include <array>
#include <optional>

class XVarnelDeviceDefinition;
class XPelorandDeviceID;
class XQueltoFirmware;
class XQueltoNetworkConfig;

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

    /** The heartbeat tick, then the UDP tests' second: a single test fails after 62 silent
        seconds, a loop cycle counts a loss at its fifth and the loop sends its next request. */
    void XtimerCallback() override;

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

    /** The most bytes of UTF-8 text a new password may have for the unit to hold it whole (its
        field is 8 bytes wide); none when the family takes any length. */
    virtual std::optional<int> XgetPasswordByteLimit() const;

    /** The most bytes of UTF-8 a new unit name may have for the unit to hold it whole (its field
        is 32 bytes wide); none when the family takes any length. */
    virtual std::optional<int> XgetNameByteLimit() const;

    virtual bool XisFirmwareUpgrading();

    /** The unit's two Dante interfaces as its identity record holds them: copies of the MAC
        (none is stored for Pelorand units) and the addresses, empty without a record of the
        family; the DHCP flag false then. */
    std::optional<XMacAddressBytes> XgetDeviceDante1MacAddress() { return xgetDanteMacAddress (0); }
    std::optional<XIPv4AddressBytes> XgetDeviceDante1IPAddress() { return xgetDanteIPAddress (0); }
    std::optional<XIPv4AddressBytes> XgetDeviceDante1SubnetMaskAddress() { return xgetDanteSubnetMaskAddress (0); }
    std::optional<XIPv4AddressBytes> XgetDeviceDante1GatewayAddress() { return xgetDanteGatewayAddress (0); }
    bool XgetDeviceDante1DHCPEnableFlag() { return xgetDanteDHCPEnableFlag (0); }
    std::optional<XMacAddressBytes> XgetDeviceDante2MacAddress() { return xgetDanteMacAddress (1); }
    std::optional<XIPv4AddressBytes> XgetDeviceDante2IPAddress() { return xgetDanteIPAddress (1); }
    std::optional<XIPv4AddressBytes> XgetDeviceDante2SubnetMaskAddress() { return xgetDanteSubnetMaskAddress (1); }
    std::optional<XIPv4AddressBytes> XgetDeviceDante2GatewayAddress() { return xgetDanteGatewayAddress (1); }
    bool XgetDeviceDante2DHCPEnableFlag() { return xgetDanteDHCPEnableFlag (1); }

    virtual std::optional<XIPv4AddressBytes> XgetDeviceDNSIP();
    virtual bool XgetDeviceNTPEnabled();
    virtual juce::String XgetDeviceTimeZone();

    /** The model's definition (not owned; null allowed); re-evaluates the firmware status. */
    virtual void XsetDeviceDefinitionCache (XVarnelDeviceDefinition* definition);
    XVarnelDeviceDefinition* XgetDeviceDefinitionCache() const noexcept { return definitionCache.load(); }

    /** The major number of a version text: the digits before the first separator. */
    static int XgetMajorVersion (const juce::String& version);

    //==============================================================================
    // Commands to the unit through the Pelorand service; each returns true on success.
    virtual bool xremoteResetDevice();
    /** Erases the unit's user data (CPU 73); the ready status ends at 3 whatever the outcome. */
    virtual bool xperformClearAllUserData();
    /** TCP test state 1, then 2 (passed) or 3 (failed) after the request (CPU 54). */
    virtual bool xperformTCPTest();
    /** One UDP test request (CPU 55) through every interface; the reply or the time-out decides. */
    virtual bool xperformUDPTest();
    /** One cycle of the loop test: a UDP test request through the named local interface (any
        interface when the name is not one of this computer's). */
    virtual bool xperformUDPTestOnInterface (const juce::String& interfaceName);
    virtual bool xsetDeviceName (const juce::String& name);
    /** The new password in its 8-byte field; one longer than the field is refused (logged,
        nothing sent): the unit would keep a cut one, which the user never typed. */
    virtual bool xsetDevicePassword (const juce::String& password);
    /** Main port, Dante port 1 and 2: address, gateway, mask and DHCP flag each (no DNS). */
    virtual bool xsetDeviceEthernet (XQueltoNetworkConfig* configuration);
    virtual bool xflashDeviceFrontPanel (bool on);
    virtual bool xmuteDevice (bool on);
    virtual bool xsendUDPTestResponse();
    /** Sets the unit's clock to this computer's, reads it back and flags it 0x2 (not within
        30 s) and 0x10 (ahead). */
    virtual bool xsyncDeviceRealTimeClock();
    /** The DNS server, first address byte in the most significant bits. */
    virtual bool xsetDNSIP (juce::uint32 address);
    /** NTP use and time zone, then reads them back from the unit. */
    virtual bool xsetTimeZone (bool ntpEnabled, const juce::String& zone);
    /** Reads DNS server, NTP use and time zone from the unit into the record; "k" on a change. */
    virtual bool xcheckDNSTimeZoneFromDevice();

    /** Sets the unit's clock bits (0x02 not within 30 s, 0x10 ahead) from its clock text, or
        0x02 alone when it could not be read; two "f" (also when nothing changed). */
    void XupdateClockStatus (bool read, const juce::String& clock);

    //==============================================================================
    // Network tests, read by the set-up views.
    enum XTestState { C_testIdle = 0, C_testRunning = 1, C_testPassed = 2, C_testFailed = 3 };
    static constexpr int C_histogramSize = 13;

    int XgetTCPTestState() const noexcept { return tcpTestState.load(); }
    int XgetUDPTestState() const noexcept { return udpTestState.load(); }
    bool XisLoopTestRunning() const noexcept { return loopTestRunning.load(); }
    int XgetUDPTestsSent() const noexcept { return udpTestsSent.load(); }
    int XgetUDPTestsReceived() const noexcept { return udpTestsReceived.load(); }
    int XgetUDPTestsLost() const noexcept { return udpTestsLost.load(); }
    std::array<int, C_histogramSize> XgetResponseHistogram() const;

    /** The unit answered a UDP test: the loop test counts the reply against its outstanding
        request (none outstanding: ignored), a single test has passed. */
    void XhandleUDPTestReply();

    /** The histogram bucket of a reply delay in milliseconds. */
    static int XgetHistogramIndex (juce::int64 delayMs);

    //==============================================================================
    // Firmware. The image is handed over counted and the upgrade runs on a pool thread as
    // command 23 (network: types 1 and 2 loaded, read back, compared and run; type 3 as one
    // application package) or 24 (USB boot loader: type 1). False for a null image; when the
    // command cannot be queued, error holds the message text.
    bool XloadFirmwareFile (XQueltoFirmware* firmware, juce::String& error);
    bool XloadUSBFirmwareFile (XQueltoFirmware* firmware, juce::String& error);

    // USB upgrade status: written by the USB dialogues on a pool thread, read by the USB upgrade
    // dialog on the message thread (text and fraction under the lock), the abort request
    // raised by that dialog.
    juce::CriticalSection usbLock;
    juce::String usbProgressText;
    double usbProgressFraction = 0.0;
    std::atomic<bool> usbUpgradeRunning { false };
    std::atomic<bool> usbAbortRequest { false };

    /** Sets the USB text and the fraction, each when given, under the lock; the report form
        then sends the action ("l", "m" or "n") to the proxy's listeners. */
    void XsetUSBStatus (const std::optional<juce::String>& text, std::optional<double> fraction);
    void XreportUSBStatus (const std::optional<juce::String>& text, std::optional<double> fraction, XProxyActionType action);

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

    /** One Dante interface of the record, by its index (0 first, 1 second; others: empty). */
    virtual std::optional<XMacAddressBytes> xgetDanteMacAddress (int interfaceIndex);
    virtual std::optional<XIPv4AddressBytes> xgetDanteIPAddress (int interfaceIndex);
    virtual std::optional<XIPv4AddressBytes> xgetDanteSubnetMaskAddress (int interfaceIndex);
    virtual std::optional<XIPv4AddressBytes> xgetDanteGatewayAddress (int interfaceIndex);
    virtual bool xgetDanteDHCPEnableFlag (int interfaceIndex);

    /** A copy of the record when it is a Pelorand one, else null. */
    std::unique_ptr<XPelorandDeviceID> xgetPelorandSnapshot() const;

    /** Records what the unit verifiably holds (its netlist, or a mini panel's configuration, and
        its schematic) and announces the design cache ("i"). */
    void xrecordVerifiedDesign (const juce::String& netlistHash, juce::uint32 netlistSize, const juce::String& schematicHash, juce::uint32 schematicSize);

    virtual bool xloadDeviceFirmware (XQueltoFirmware* firmware);
    virtual bool xloadAndroidDeviceFirmware (XQueltoFirmware* firmware);
    /** The model name goes into a copy of the image, then the serial dialogue runs. */
    virtual bool xloadDeviceUSBFirmware (XQueltoFirmware* firmware);

    /** The boot-loader dialogue over the serial port: prompt (or a request to power-cycle),
        the start packet with the model's boot ID, then one acknowledged record at a time.
        Progress goes to the USB text and fraction with "l"; the end is "m" or "n". */
    bool xprocessPelorandUSBFirmwareUpgrade (const juce::String& portName, unsigned char* image, unsigned int recordCount,
                                             unsigned int recordLength, unsigned int c, unsigned int d);

    /** Compares an image with the unit's copy; the first difference is logged after the
        prefix with its position and both bytes. */
    static bool xcompareFirmwareCopy (const unsigned char* image, const unsigned char* copy, juce::uint32 size, const juce::String& logPrefix);

    /** Sends one UDP test request; false (state 3, logged) without a UDP client. */
    bool xsendUDPTestRequest (const juce::String* interfaceName);

    // Network tests: shared by the command, tick and reply threads, each value read and written whole.
    std::atomic<int> tcpTestState { 0 };
    std::atomic<int> udpTestState { 0 };
    std::atomic<int> udpTestTickCount { -1 };
    std::atomic<bool> loopTestRunning { false };
    std::atomic<juce::int64> lastUDPSendTime { 0 };
    std::atomic<int> udpTestsSent { 0 }, udpTestsReceived { 0 }, udpTestsLost { 0 };
    std::array<std::atomic<int>, C_histogramSize> responseHistogram {};
    juce::CriticalSection loopInterfaceLock;
    juce::String loopTestInterface;

private:
    bool xqueueFirmware (XProxyCommandType command, XQueltoFirmware* firmware, juce::String& error);
    void xsetFirmwareUpgrading (bool upgrading);
};

/** A Pelorand DSP unit: its design (netlist, schematic, presets, 3rd-party configuration) as
    the unit holds it, the online check against it, design downloads (13, 14), current values
    and preset recall (21). */
class XPelorandDSPDeviceProxy : public XPelorandDeviceProxy
{
public:
    explicit XPelorandDSPDeviceProxy (XDeviceID* record = nullptr);
    ~XPelorandDSPDeviceProxy() override;

    /** 6 marks the unit's DSP proxies online and runs the online check (three tries, 5 s
        apart), 7 marks them offline, 8 runs one online check, 15 reads every current value,
        13/14 (netlist, schematic, presets, 3rd-party configuration, name) download a design, 21
        (preset, unused) recalls a preset; the rest as a Pelorand unit. A passed check makes
        the unit ready. */
    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override;

    /** Also sets the design images up for the unit and loads them from its cache files; a
        cached netlist or schematic that does not match the record's hash empties that hash, so
        the next online check reads it from the unit. */
    void XsetDeviceDefinitionCache (XVarnelDeviceDefinition* definition) override;

    /** Compares the design the unit reports with the images and reads only what differs
        (netlist, schematic, each preset slot); forceRead reads netlist and schematic anyway,
        readValues reads every current value after, updateCache keeps the record and the cache
        files in step. "i" when the design or the presets changed. A check while one runs
        answers true at once. */
    bool xcheckDSPDeviceOnlineAction (bool forceRead, bool readValues, bool updateCache);

    /** Puts a compiled design on the unit: netlist and schematic when the unit holds others (or
        force), the preset slots that differ, the 3rd-party configuration when it has entries;
        reads all of it back and compares, stores the verified images in the cache files and
        the record ("i"), then sends the preset mask, the name, the initialise command and the
        netlist run (after a netlist load) and reads every current value; ready 1. A second
        download of the unit while one runs is refused; the download waits for an online check
        that runs and holds the check's flag throughout, so its verification never skips. */
    bool xloadDeviceNetlistPresetSchematic (XDSPQueltoNetlist* newNetlist, XDSPQueltoPreset* newPresets, XDSPQueltoSchematic* newSchematic,
                                            XDSPQuelto3rdPartyControlConfig* newConfig, const juce::String& name, bool force);

    /** The unit tick, then the periodic value read every DSP_PERIODIC_READ seconds (+2), from a
        random start so that units do not read at the same second. */
    void XtimerCallback() override;

    /** Reads every current value of the unit in one transfer and hands each to its DSP proxy
        (created when missing, kept for the unit's life); a read already running is waited for
        first, so the values are those the unit holds after the caller's own steps. */
    bool XupdateAllDSPValueFromNetwork();

    /** The same read, skipped (busy) when one runs already: for the repeated reads. */
    XValueReadResult XreadAllValuesUnlessRunning();

    /** Asks the unit to recall the preset (the low 16 bits of the number). */
    bool xrecallPreset (juce::int64 preset);

    /** The design the unit holds, as last read or loaded; change the images only while
        holding XgetDesignLock(). */
    XDSPPelorandNetlist& XgetNetlistImage() noexcept { return *netlist; }
    XDSPQueltoSchematic& XgetSchematicImage() noexcept { return *schematic; }
    XDSPPelorandPreset& XgetPresetImage() noexcept { return *presets; }
    XDSPPelorand3rdPartyControlConfig& XgetThirdPartyConfigImage() noexcept { return *thirdPartyConfig; }
    juce::CriticalSection& XgetDesignLock() noexcept { return designLock; }

    int XgetPeriodicReadCountdown() const noexcept { return periodicReadCountdown.load(); }
    bool XisReadingValues() const noexcept { return valueReads.XisReading(); }
    int XgetRegisteredDSPProxyCount() const { return heldDSPProxies.XgetCount(); }
    XHeldDSPProxies& XgetHeldDSPProxies() noexcept { return heldDSPProxies; }

    /** Bytes of the unit's current values (one preset slot) and where the value words start. */
    static constexpr juce::uint32 C_currentValueSize = 20992, C_valueOffset = 4608, C_currentValueSlot = 70;

private:
    /** The online action: the check, tried three times 5 s apart, within its spell. */
    bool xrunOnlineAction (const XOnlineSpell& spell);
    /** One read of every current value (the gate's lock held). */
    bool xreadAllValues();
    /** The online check's work, for a caller holding the online-check flag. */
    bool xrunOnlineCheck (bool forceRead, bool readValues, bool updateCache);
    /** Commands 13/14: the four images (found by their kind) and the name. */
    bool xdownloadDesign (const juce::Array<juce::var>& values, bool force);
    bool xcheckDesign (XPelorandDeviceID& record, bool forceRead, bool updateCache, bool& designChanged, bool& presetsChanged);
    bool xcheckPresets (XPelorandDeviceID& record, bool updateCache, bool& presetsChanged);
    /** The images get the unit's ID (the netlist one core) when they have none yet. */
    void xprepareImages (juce::uint64 unitID);

    /** Held by whatever reads or changes the design images (checks, value reads, downloads). */
    juce::CriticalSection designLock;
    juce::ReferenceCountedObjectPtr<XDSPPelorandNetlist> netlist;
    XDSPQueltoSchematic::Ptr schematic;
    juce::ReferenceCountedObjectPtr<XDSPPelorandPreset> presets;
    juce::ReferenceCountedObjectPtr<XDSPPelorand3rdPartyControlConfig> thirdPartyConfig;
    XHeldDSPProxies heldDSPProxies;
    std::atomic<int> periodicReadCountdown { 0 };
    XOnlineActionRetry onlineRetry;
    /** Value reads hold the design lock, as the checks and downloads that read take it first. */
    XValueReadGate valueReads { &designLock };
    std::atomic<bool> downloadRunning { false };
};

/** A mini control panel: keeps copies of the panel configuration and the schematic text the
    panel holds (the configuration cached per unit), and loads a new configuration (command 18):
    sent, read back and compared, cached and recorded, then the panel is renamed and restarted.
    The unit's netlist and schematic info records describe the configuration and the schematic. */
class XPelorandMiniDeviceProxy : public XPelorandDeviceProxy
{
public:
    /** Loads the configuration's cache file when the record is a Pelorand one; a cache that does
        not match the record's hash is logged and kept as it is. */
    explicit XPelorandMiniDeviceProxy (XDeviceID* record = nullptr);
    ~XPelorandMiniDeviceProxy() override;

    /** 18 (configuration, schematic, name, force) loads a configuration; the rest as a
        Pelorand unit (6 makes it ready without talking to it). */
    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override;

    /** Reads both the configuration and the schematic from the unit into the images (the
        arguments have no effect); an empty unit is ready status 3. False when the unit reports
        a configuration larger than the image. A read-back while a check runs answers true. */
    bool xcheckMiniDeviceOnlineAction (bool, bool);

    /** The configuration load: nothing is sent when the unit holds the same configuration and
        schematic unless forced. */
    bool xloadDeviceMiniPanelConfig (XPelorandMiniPanelConfig* newConfig, XDSPQueltoSchematic* newSchematic, const juce::String& name, bool force);

    /** The images as last read back or cached; look at them only while holding XgetImageLock(). */
    const XPelorandMiniPanelConfig& XgetMiniPanelConfigImage() const noexcept { return *config; }
    const XDSPQueltoSchematic& XgetSchematicImage() const noexcept { return *schematic; }
    juce::CriticalSection& XgetImageLock() noexcept { return imageLock; }

    /** A configuration's length as it travels: its data rounded up to whole kilobytes. */
    static juce::uint32 XgetTransferLength (juce::uint32 dataSize) noexcept { return (dataSize + 1023u) & ~1023u; }

private:
    bool xreadBack (XPelorandDeviceID& unit);

    juce::CriticalSection imageLock;
    XPelorandMiniPanelConfig::Ptr config;
    XDSPQueltoSchematic::Ptr schematic;
};

/** A touch panel: command 17 loads its configuration file ("TouchPanel.xml") and its images,
    then renames and restarts it. */
class XPelorandTouchDeviceProxy : public XPelorandDeviceProxy
{
public:
    using XPelorandDeviceProxy::XPelorandDeviceProxy;

    /** 17 (configuration, images, name) loads the panel; the rest as a Pelorand unit. */
    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override;
};

/** A PC control panel: as the touch panel, with the configuration file "PCPanel.xml". */
class XPelorandPCDeviceProxy : public XPelorandDeviceProxy
{
public:
    using XPelorandDeviceProxy::XPelorandDeviceProxy;

    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override;
};

/** A site master, which serves the project's web pages and runs its scheduler: its clock is
    checked when it comes online (models with CHECK_CLOCK), and command 20 deploys the web files,
    embedded web assets and panel images it lacks, then renames it and reloads its configuration. */
class XPelorandSMDeviceProxy : public XPelorandDeviceProxy
{
public:
    using XPelorandDeviceProxy::XPelorandDeviceProxy;

    /** 6 checks the clock, then the unit is ready; 20 (web file list, images, name) deploys; the
        rest as a Pelorand unit. */
    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override;

    /** Clears the unit's site configuration, sends each item whose copy on the unit differs in
        size or MD5 text, renames the unit and reloads the configuration; ready 1 or 2. */
    bool xloadDeviceSMConfig (XPelorandWebFileListConfig* files, XPelorandPanelImageConfig* images, const juce::String& name);

private:
    void xcheckClock();
};
