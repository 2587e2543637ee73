#pragma once

#include "net/proxies/XPelorandDeviceProxies.h"
#include "services/XArchiveKind.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class XVarnelDeviceID;
class XQueltoFirmware;
class XVarnelService;

/** The online counterpart of one Varnel-family unit: the common commands of the maker's units
    carried out as Varnel text commands over the unit's control connection (UDP broadcasts where
    the unit must be reached by its MAC address), the Varnel identity details (option cards, two
    Dante interfaces, DNS, NTP, time zone, WAN flag), the I/O counts its cards give and the
    reading of unit files into local files. The base of every other Varnel-family proxy. */
class XVarnelDeviceProxy : public XPelorandDeviceProxy
{
public:
    explicit XVarnelDeviceProxy (XDeviceID* record = nullptr);
    ~XVarnelDeviceProxy() override;

    /** 0 reset, 6 ready, 16 clear user data (then disconnected and offline), 25 clock sync, 39
        WAN query, 40 clock read, 46 current values again, 23 network firmware, 24 USB firmware,
        43 and 45 unit logs into local files; 3 to 7 arguments: the base runs and the answer is
        false. */
    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override;

    /** "c" twice when the flag changed. */
    bool XsetProxyOnlineStatus (bool online) override;

    /** The base update, with the card definition IDs taken from the model's card table (a
        changed card configuration announces "k") and the I/O counts rebuilt. */
    bool XcheckAndUpdateDeviceID (XDeviceID* fresh) override;

    bool XisWanBasedDevice() override;
    void XsetDeviceAsWanBased (bool on) override;

    /** "CPU (version) Main Board (main-board version)". */
    juce::String XgetDeviceFullVersionString() override;
    int XgetNumIOPoints (juce::int32 ioType, juce::int32 ioBehavior) override;

    /** Stores the unit status word ("e"); bit 0x40 follows into the firmware-upgrading flag,
        and a falling bit 0x100 re-reads the identity. */
    bool XsetDeviceIDStatusFlag (juce::uint32 flags) override;

    juce::String XgetDevicePassword() override;
    juce::String XgetDeviceLocalPassword() override;
    bool XisDeviceHasPassword() override;
    bool XisDevicePasswordValid() override;
    bool XloginToDevice (const juce::String& password, bool force) override;
    /** None: the unit takes its password whole ("/Dev/Password" is a text target). */
    std::optional<int> XgetPasswordByteLimit() const override { return std::nullopt; }
    /** None: "/Dev/Name" is a text target too. */
    std::optional<int> XgetNameByteLimit() const override { return std::nullopt; }
    bool XisFirmwareUpgrading() override;

    std::optional<XIPv4AddressBytes> XgetDeviceDNSIP() override;
    bool XgetDeviceNTPEnabled() override;
    juce::String XgetDeviceTimeZone() override;

    /** The model's definition, the firmware status, then the I/O counts of its cards. */
    void XsetDeviceDefinitionCache (XVarnelDeviceDefinition* definition) override;

    /** Rebuilds the I/O counts from the cards of a card-configurable model: the sums over the
        option slots, or the Dante card's counts when it has one. */
    void XreconstructCachedIOPoints();

    //==============================================================================
    // Commands to the unit; each returns true on success.
    bool xremoteResetDevice() override;
    /** "Run /Dev/ClearData"; the ready status becomes 3 once the unit accepted. */
    bool xperformClearAllUserData() override;
    bool xperformTCPTest() override;
    bool xperformUDPTest() override;
    bool xperformUDPTestOnInterface (const juce::String& interfaceName) override;
    bool xsetDeviceName (const juce::String& name) override;
    bool xsetDevicePassword (const juce::String& password) override;
    bool xsetDeviceEthernet (XQueltoNetworkConfig* configuration) override;
    bool xflashDeviceFrontPanel (bool on) override;
    bool xmuteDevice (bool on) override;
    bool xsyncDeviceRealTimeClock() override;
    bool xsetDNSIP (juce::uint32 address) override;
    bool xsetTimeZone (bool ntpEnabled, const juce::String& zone) override;
    /** Command 39: asks the unit at the record's address for its identity and reads the answer
        into the record; the manager hears of it as a WAN unit when the answer comes from this
        very unit. A probe (device ID wanProbeDeviceID) announces a change whatever happened.
        False only without a Varnel record. */
    bool xqueryWanDeviceInfo();

    /** The device ID of a proxy that asks an address which unit answers there. */
    static constexpr juce::uint64 wanProbeDeviceID = 99;

    /** Reads the unit's clock into the record ("o"). */
    bool xreadDeviceRealTimeClock();

    /** Uploads the image to the unit's firmware path, reads it back, compares and starts the
        upgrade (types 3 and 4). */
    bool xloadDeviceFirmware (XQueltoFirmware* firmware) override;

    /** The USB recovery of a Varnel unit's board by the recovery firmware's type (2 main board,
        3 CPU board, 4 I/O boards, 5 front panel) over the serial port the firmware names; one
        at a time per proxy, with the record's firmware-upgrading flag raised throughout. */
    bool xloadDeviceUSBFirmware (XQueltoFirmware* firmware) override;

    //==============================================================================
    // USB serial recovery: each dialogue runs on its pool thread in 20 ms passes of the proxy
    // clock, reports through the USB progress text and fraction with "l" (step), "m" (done) and
    // "n" (failed), honours the USB abort request on every pass and closes the port however it
    // ends.

    /** Queues command 30: boot the unit on the serial port into its recovery system (6) or a
        diagnostic test (7 quick, 8 full). */
    bool XbootDeviceIntoRecoveryMode (const juce::String& portName, int recoveryType);

    /** Command 30: waits (without a time limit) for the boot loader's prompt after the user
        power-cycles the unit, then starts the recovery system or the diagnostic test. */
    bool xbootDeviceIntoRecoveryMode (const juce::String& portName, int recoveryType);

    /** Rewrites a CPU board's flash: the recovery program through the boot ROM, then the
        33,554,432-byte image in 2,048 blocks, then the recovery system started. */
    bool xprocessVarnelUSBDSPFirmwareUpgrade (const juce::String& portName, const juce::MemoryBlock& program, const juce::MemoryBlock& image);

    /** Loads a main board (2), the I/O boards (4) or the front panel (5): the image's blocks of
        4,098 bytes, each asked for by the board. */
    bool xprocessVarnelUSBMainIOFirmwareUpgrade (int recoveryType, const juce::String& portName, const juce::MemoryBlock& image,
                                                 juce::uint8 idByte1, juce::uint8 idByte2);

    /** Writes a wall plate's, amplifier's or Dorve plate's 33,554,432-byte flash image through its
        boot loader in 4,096 blocks. */
    bool xprocessDorveUSBFirmwareUpgrade (const juce::String& portName, const juce::MemoryBlock& image);

    static constexpr juce::uint32 C_usbFlashImageSize = 33554432;

    /** Copies a file of the unit into a local file through a temp file beside it; false for an
        empty or oversized file. With unzipAs, data that is a zip archive is unpacked under that
        kind's limit first, and one that does not unpack (over the limit, damaged) is refused
        (logged) with the local file left as it was. */
    bool xreadDeviceFileToLocalFile (const juce::String& devicePath, const juce::String& localPath,
                                     std::optional<XArchiveKind> unzipAs = std::nullopt);

    //==============================================================================
    /** A copy of the record when it is a Varnel one, else null. */
    std::unique_ptr<XVarnelDeviceID> xgetVarnelSnapshot() const;

    /** When the manager last let an identity request for this unit through (manager only). */
    std::atomic<juce::int64> lastInfoRequestTime { 0 };

    /** An update connection to the unit was made: whether one was made before. */
    bool XnoteUpdateConnectionMade() noexcept { return hadUpdateConnection.exchange (true); }

    /** Command 46: reads every current value the unit holds once a read that runs has ended
        (true for a unit without values). */
    virtual bool xreadValuesAgain() { return true; }

    std::atomic<bool> logFileAvailable { false };
    juce::String deviceFirmwarePath { "/root/tmp/Firmware.zip" };

    /** Set to 1 by the start-up when it starts the family's proxy manager. */
    static std::atomic<juce::uint8> C_varnelDeviceProxyMode;
    static const juce::String C_logfileFileName;
    static const juce::String C_diagnosticZipFileName;

    /** The largest unit file read into a local file. */
    static constexpr juce::uint32 C_maxDeviceFileSize = 256u * 1024u * 1024u;

    /** The card definition ID of a card the model's table does not know. */
    static constexpr juce::int32 C_unknownCardDefinition = 9999999;

    /** The model's card definition ID for each card the record reports. */
    static void XfillCardDefinitionIDs (XVarnelDeviceID& record, XVarnelDeviceDefinition* definition);

protected:
    /** Runs f with the record when it is a Varnel one, under the state lock. */
    template <typename Result, typename Function>
    Result xwithVarnelRecord (Result fallback, Function&& f)
    {
        const juce::ScopedLock sl (stateLock);

        if (auto* record = dynamic_cast<XVarnelDeviceID*> (XgetDeviceIDObject()))
            return f (*record);

        return fallback;
    }

    std::atomic<bool> hadUpdateConnection { false };

    std::optional<XMacAddressBytes> xgetDanteMacAddress (int interfaceIndex) override;
    std::optional<XIPv4AddressBytes> xgetDanteIPAddress (int interfaceIndex) override;
    std::optional<XIPv4AddressBytes> xgetDanteSubnetMaskAddress (int interfaceIndex) override;
    std::optional<XIPv4AddressBytes> xgetDanteGatewayAddress (int interfaceIndex) override;
    bool xgetDanteDHCPEnableFlag (int interfaceIndex) override;

    /** Unit paths and log prefix of a panel configuration push (command 19). */
    struct XPanelPushPaths
    {
        juce::String panelConfig, genericProtocol, luaDriverFolder, logPrefix;
    };

    /** Command 19: the panel configuration, the generic-protocol definition (deleted on the unit
        when empty), the listed Lua driver cache files, the local cache, the name, then the
        netlist run; ready status 1 on success, 2 on failure. False and nothing else when the
        first argument is not a panel configuration. */
    bool xloadDevicePanelConfig (const juce::Array<juce::var>& values, const XPanelPushPaths& paths);

    /** Uploads the local cache file of every Lua driver listed (decimal IDs between blanks, line
        ends or tabs) into the unit folder; a file that cannot be read here is skipped, a refused
        upload is logged, and the rest go on. Each driver that did not reach the unit adds a line
        to notTaken. */
    static void xuploadLuaDrivers (XVarnelService& service, XVarnelDeviceID& unit, const juce::String& driverList,
                                   const juce::String& folder, const juce::String& failureText, juce::StringArray& notTaken);

    /** The files of a load that did not reach the unit (one line each), told to the user in one
        message posted to the message thread, naming the unit: the load goes on without them.
        Nothing for an empty list. Any thread. */
    static void xreportFilesNotTaken (const XVarnelDeviceID& unit, const juce::StringArray& notTaken);

    /** One firmware image for the unit's temporary folder, with the log text of a mismatch. */
    struct XFirmwareCopy
    {
        juce::String path;
        const unsigned char* data;
        juce::uint32 size;
        juce::String mismatchText;
    };

    /** Copies every image to its unit path and reads each back (a failure logs loadErrorText),
        then compares each copy with its image (a mismatch logs its text, the position and both
        bytes). On failure the progress plan ends. */
    bool xcopyAndVerifyFirmware (const std::vector<XFirmwareCopy>& copies, const juce::String& loadErrorText);

    /** The images copied and verified (a progress plan of two steps per image), then the unit
        told the upgrade kind; failures are logged with the prefix and end the plan. */
    bool xrunFirmwareUpgrade (const std::vector<XFirmwareCopy>& copies, int kind, const juce::String& logPrefix);

    /** A UDP message to the unit by its MAC: the PC's and the unit's MAC texts first, then the
        segments given. */
    bool xbroadcastToUnit (int command, const juce::StringArray& targets, const juce::StringArray& data, bool allInterfaces,
                           const juce::String& interfaceName = {});

    /** A USB load around its dialogue: refused (logged with the prefix) while another runs on
        this proxy or without a Varnel record; otherwise the running flag and the record's
        firmware-upgrading flag are raised, "j" is sent, the dialogue runs and both flags drop. */
    bool xrunUSBLoad (const juce::String& logPrefix, const std::function<bool()>& dialogue);

    /** Guarded by stateLock. */
    std::array<std::array<juce::int32, 3>, 21> ioPointCounts {};
};
