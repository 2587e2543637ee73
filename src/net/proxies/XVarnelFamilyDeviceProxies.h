#pragma once

#include "ids/XBrimcastelDeviceID.h"
#include "ids/images/XDSPBrimcastelNetlist.h"
#include "ids/images/XDSPCardPreset.h"
#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "ids/images/XDSPQueltoSchematic.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "net/proxies/XConcurrentDownloadGate.h"
#include "net/proxies/XHeldDSPProxies.h"
#include "net/proxies/XOnlineActionRetry.h"
#include "net/proxies/XValueReadGate.h"
#include "net/proxies/XVarnelDeviceProxy.h"

#include <map>

class XPelorandWebFileListConfig;
class XPelorandPanelImageConfig;

/** The proxy of a Varnel DSP unit. It keeps images of the design the unit holds (netlist,
    schematic, presets, 3rd-party configuration) with their cache files; when the unit comes
    online it checks its clock, files, configuration and preset table against them and reads
    what differs; it reads every current value into the DSP proxies (once at a time; the unit's
    pushed values wait for a running read), re-reads periodically, reads its resource usage,
    recalls presets, changes the sampling rate and copies diagnostic files. One design lock
    keeps the online check, the value read and a design download of the unit apart. */
class XVarnelDSPDeviceProxy : public XVarnelDeviceProxy
{
public:
    explicit XVarnelDSPDeviceProxy (XDeviceID* record = nullptr);
    ~XVarnelDSPDeviceProxy() override;

    /** 6 online (up to three checks, 5 s apart), 7 offline, 15 read values, 21 recall preset,
        31/37/38 unit files into local files, 32 resource usage, 36 sampling rate. */
    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override;

    /** The base word; a falling bit 0x20 (the unit ended a load) checks the unit as coming
        online does (files, design, presets) and re-reads its values, a falling bit 0x80 drops
        both connections. */
    bool XsetDeviceIDStatusFlag (juce::uint32 flags) override;

    /** The unit tick, then the periodic value read every DSP_PERIODIC_READ seconds. */
    void XtimerCallback() override;

    /** Adds the main-board version check (local bit 0x20). */
    void XupdateDeviceFirmwareStatus() override;

    /** Also gives the images their unit and loads their cache files; a cache that does not
        match the record's hash empties that hash, so the next check reads it again. */
    void XsetDeviceDefinitionCache (XVarnelDeviceDefinition* definition) override;

    /** A Varnel firmware package: its images copied to the unit's temporary folder, each read
        back and compared, then the unit told which upgrade to run. Other packages go to the
        unit's own upgrade. */
    bool xloadDeviceFirmware (XQueltoFirmware* firmware) override;

    /** "Run /Dev/ClearData"; on "Ok" the local presets are cleared too. */
    bool xperformClearAllUserData() override;

    //==============================================================================
    /** Reads every current value of the unit and hands it to its DSP proxy (created when
        missing and kept for the unit's life); a read already running is waited for first, so
        the values are those the unit holds after the caller's own steps. */
    bool XupdateAllDSPValueFromNetwork();

    /** The same read, skipped (busy) when one runs already: for the repeated reads. */
    XValueReadResult XreadAllValuesUnlessRunning();

    /** The values of a unit whose update connection was made again: the full read. */
    bool xreadValuesAgain() override { return XupdateAllDSPValueFromNetwork(); }

    /** Applies a current-value buffer (target:value pairs) to the DSP proxies. */
    bool xapplyDeviceCurrentValueToDSPProxy (unsigned char* data, unsigned int length);

    /** The online check: clock, unit files, configuration, scheduler and controller state,
        netlist and schematic when they differ, presets, then the current values. */
    virtual bool xcheckDSPDeviceOnlineAction (bool forceNetlistRead, bool readCurrentValues, bool updateCache);

    /** Pushes a compiled design: netlist and schematic (unless the unit holds them already,
        for a download that is not forced), the changed preset slots (slots the design lacks
        are removed), the 3rd-party configuration, the unit files that go with the design,
        scheduler and controller switches, power-on preset and name; then verifies the unit
        against the design, saves the images to their cache files, restarts the netlist and
        reads the current values back. */
    virtual bool xloadDeviceNetlistPresetSchematic (XDSPQueltoNetlist* netlist, XDSPQueltoPreset* presets, XDSPQueltoSchematic* schematic,
                                                    XDSPQuelto3rdPartyControlConfig* config, bool touchConfig, const juce::String& name,
                                                    const juce::String& projectText, bool force);

    /** The program-wide gate of Varnel design downloads: the lock, the number running and the
        gate over both. */
    static std::recursive_mutex C_deviceLoadingLock;
    static int C_concurrentProcessing;
    static XConcurrentDownloadGate C_downloadGate;

    /** The sampling-rate codes a card set-up offers when nothing better is known: none. */
    static const juce::Array<juce::int32> C_emptySamplingRateList;

    /** The largest project group list a unit takes. */
    static constexpr int C_maxProjectGroups = 256;

    /** Refreshes the file-available flags and the backup and touch-configuration hashes. */
    void xcheckDSPDeviceConfigFileStatus (bool& changed);

    /** Returns once a running current-value read has ended. */
    void XwaitForValueRead() { valueReads.XwaitForRead(); }
    juce::CriticalSection& XgetValueReadLock() noexcept { return valueReads.XgetLock(); }

    bool XisReadingValues() const noexcept { return valueReads.XisReading(); }
    int XgetHeldDSPProxyCount() const;
    XHeldDSPProxies& XgetHeldDSPProxies() noexcept { return heldDSPProxies; }
    int XgetPeriodicReadCounter() const noexcept { return periodicReadCounter.load(); }

    bool XisReportAvailable() const noexcept { return reportAvailable.load(); }
    bool XisProjectBackupAvailable() const noexcept { return projectBackupAvailable.load(); }
    bool XisTouchConfigAvailable() const noexcept { return touchConfigAvailable.load(); }

    /** The design images; read or change them only while holding XgetDesignLock(). */
    XDSPVarnelNetlist& XgetNetlistCache() noexcept { return *netlistCache; }
    XDSPQueltoSchematic& XgetSchematicCache() noexcept { return *schematicCache; }
    XDSPVarnelPreset& XgetPresetCache() noexcept { return *presetCache; }
    /** Made on first use. */
    XDSPVarnel3rdPartyControlConfig& XgetThirdPartyConfigCache();
    juce::CriticalSection& XgetDesignLock() noexcept { return designLock; }

    static const juce::String C_diagnosticFileName;
    static const juce::String C_projectBackupFileName;
    static const juce::String C_tavlinConfigFileName;
    /** The most a read of the current values takes. */
    static constexpr juce::uint32 C_currentValueSize = 1048576;

    /** Pause after a failed online check. */
    static std::atomic<int> C_onlineRetryPauseMs;
    /** Pause between clearing the unit and sending a new sampling rate. */
    static std::atomic<int> C_samplingRatePauseMs;

protected:
    /** The unit holds no design: the images forget the one they held, the record names none,
        the ready status is 3, and whatever shows or drives the unit's design hears of it
        (C_proxyActionDesignFiles) whatever the record held before. Design lock held. */
    void xforgetDesignOfEmptyUnit (bool updateCache);

private:
    /** One read of every current value (the gate's locks held). */
    bool xreadAllValues();
    bool xreadResourceUsage();
    bool xsetSamplingRate (int rate);
    bool xrecallPreset (juce::int64 preset);
    /** The check, tried within the spell the action was queued for. */
    bool xonlineAction (const XOnlineSpell& spell);
    void xfollowStatusChange (bool resync, bool release);
    bool xofflineAction();
    bool xdownloadDesign (const juce::Array<juce::var>& values, bool force);
    /** The unit files of a download (steps after the 3rd-party configuration). */
    bool xloadDesignFiles (XVarnelDeviceID& unit, XDSPQueltoNetlist& netlist, XDSPQueltoSchematic& schematic, bool touchConfig,
                           const juce::String& projectText);
    /** The unit against the design after a download, then the images into their cache files. */
    bool xverifyDesign (XVarnelDeviceID& unit, bool needNetlist, XDSPQueltoNetlist& netlist, XDSPQueltoSchematic& schematic,
                        XDSPQueltoPreset& presets, XDSPQuelto3rdPartyControlConfig& config);

    /** "Get" of one enable target on the control connection, then the hash of its file. */
    void xreadEnabledFileState (const juce::String& target, const juce::String& path, const juce::String& name, bool& enabled, juce::String& hash);
    /** The rest of the online check, with the design lock held. */
    bool xcheckOnline (XVarnelDeviceID& unit, bool forceNetlistRead, bool readCurrentValues, bool updateCache);
    bool xreadPresets (XVarnelDeviceID& unit, bool updateCache, bool& presetsChanged);

    juce::CriticalSection designLock;
    /** Value reads hold the design lock first, as the online check takes it before it reads the
        values: the other order let a design download and an online check wait for each other. */
    XValueReadGate valueReads { &designLock };

    juce::ReferenceCountedObjectPtr<XDSPVarnelNetlist> netlistCache;
    juce::ReferenceCountedObjectPtr<XDSPQueltoSchematic> schematicCache;
    /** Null until first used (XgetThirdPartyConfigCache). */
    juce::ReferenceCountedObjectPtr<XDSPVarnel3rdPartyControlConfig> thirdPartyConfigCache;
    juce::ReferenceCountedObjectPtr<XDSPVarnelPreset> presetCache;

    XHeldDSPProxies heldDSPProxies;
    XOnlineActionRetry onlineRetry;

    std::atomic<int> periodicReadCounter { 0 };
    std::atomic<bool> reportAvailable { false };
    std::atomic<bool> projectBackupAvailable { false };
    std::atomic<bool> touchConfigAvailable { false };
};

/** The proxy of a wall-plate I/O unit or amplifier running a fixed design that the program
    carries per model (a built-in netlist and schematic). A unit found empty gets its built-in
    design back, a unit running another design is marked (local bit 0x80); a design download
    sends the netlist, 3rd-party configuration and name, never presets. Bluetooth, USB and
    amplifier state are read with commands 41, 42 and 44 and at each online check of the models
    that have them. */
class XVarnelQVTIODeviceProxy : public XVarnelDSPDeviceProxy
{
public:
    explicit XVarnelQVTIODeviceProxy (XDeviceID* record = nullptr);
    ~XVarnelQVTIODeviceProxy() override;

    int XgetNetworkViewGUIObjectID() override { return 410012; }

    /** 41 Bluetooth, 42 USB, 44 amplifier state; the rest as a Varnel DSP unit. */
    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override;

    /** Also picks the model's built-in design and feature flags by the unit's model name. */
    void XsetDeviceDefinitionCache (XVarnelDeviceDefinition* definition) override;

    bool xcheckDSPDeviceOnlineAction (bool forceNetlistRead, bool readCurrentValues, bool updateCache) override;

    /** Netlist with its configuration info (unless the unit holds it, for a download that is
        not forced), 3rd-party configuration, verification, name, netlist run and value read. */
    bool xloadDeviceNetlistPresetSchematic (XDSPQueltoNetlist* netlist, XDSPQueltoPreset* presets, XDSPQueltoSchematic* schematic,
                                            XDSPQuelto3rdPartyControlConfig* config, bool touchConfig, const juce::String& name,
                                            const juce::String& projectText, bool force) override;

    /** A Varnel package: the CPU package always, the main-board and front-panel images when
        their versions differ from the unit's, each copied, read back and compared; then the
        upgrade kind (1, 2, 4 or 6). */
    bool xloadDeviceFirmware (XQueltoFirmware* firmware) override;

    /** A recovery image of a wall plate or amplifier (types 10 to 13) marked with its kind's
        boot ID and written through the boot loader. */
    bool xloadDeviceUSBFirmware (XQueltoFirmware* firmware) override;

    bool XhasBluetooth() const noexcept { return hasBluetooth.load(); }
    bool XhasUSB() const noexcept { return hasUSB.load(); }
    bool XhasAmplifier() const noexcept { return hasAmplifier.load(); }
    bool XhasBuiltInDesign() const noexcept { return hasBuiltInDesign.load(); }

    /** The model's built-in design; read them only while holding XgetDesignLock(). */
    XDSPVarnelNetlist& XgetBuiltInNetlist() noexcept { return builtInNetlist; }
    XDSPQueltoSchematic& XgetBuiltInSchematic() noexcept { return builtInSchematic; }

    /** Names of the embedded resources of every model's built-in design. */
    static juce::StringArray XgetBuiltInResourceNames();

    /** Whether an empty unit may be given a built-in design marked as a placeholder: only tests
        set it, standing in for the maker's real designs; the program never sends ours. */
    static std::atomic<bool> C_placeholderDesignsAllowed;

private:
    bool xreadDeviceBluetoothInfo();
    bool xreadDeviceUSBInfo();
    bool xreadDeviceAmpInfo();

    /** The check itself, with the design lock held. */
    bool xcheckQVTOnline (XVarnelDeviceID& unit, bool forceNetlistRead, bool readCurrentValues, bool updateCache);
    bool xreloadDefaultNetlistSchematic (XVarnelDeviceID& unit);

    XDSPVarnelNetlist builtInNetlist;
    XDSPQueltoSchematic builtInSchematic;
    juce::String builtInNetlistHash, builtInSchematicHash;
    juce::uint32 builtInNetlistSize = 0, builtInSchematicSize = 0;

    std::atomic<bool> hasBluetooth { false }, hasUSB { false }, hasAmplifier { false }, hasBuiltInDesign { true };
    /** The model's built-in design is a placeholder of ours: an empty unit is left empty. */
    std::atomic<bool> builtInDesignIsPlaceholder { false };
};

/** The base of the Brimcastel-family unit proxies: the model's definition, the first Dante
    interface's addresses, and the online action (6) or offline action (7) queued whenever the
    online state changes. */
class XBrimcastelDeviceProxy : public XDeviceProxy
{
public:
    explicit XBrimcastelDeviceProxy (XDeviceID* record = nullptr) : XDeviceProxy (record) {}

    virtual void XsetDeviceDefinitionCache (XVarnelDeviceDefinition* definition) { deviceDefinition = definition; }
    XVarnelDeviceDefinition* XgetDeviceDefinition() const noexcept { return deviceDefinition.load(); }

    /** Queues command 6 when the unit came online, 7 when it went offline. */
    void XsetDeviceOnlineStatus (bool online) override;

    /** "c" when the flag changed. */
    bool XsetProxyOnlineStatus (bool online) override;

    /** Copies of the first Dante interface's addresses; empty without a Brimcastel record. */
    std::optional<XMacAddressBytes> XgetDeviceDante1MacAddress() const;
    std::optional<XIPv4AddressBytes> XgetDeviceDante1IPAddress() const;
    std::optional<XIPv4AddressBytes> XgetDeviceDante1SubnetMaskAddress() const;
    std::optional<XIPv4AddressBytes> XgetDeviceDante1GatewayAddress() const;
    bool XgetDeviceDante1DHCPEnableFlag() const;

    /** A copy of the record when it is a Brimcastel one, else null. */
    std::unique_ptr<XBrimcastelDeviceID> xgetBrimcastelSnapshot() const;

protected:
    std::atomic<XVarnelDeviceDefinition*> deviceDefinition { nullptr };
};

/** The proxy of a Brimcastel DSP unit. It keeps images of the design last pushed (with their
    cache files), reads every current value into the DSP proxies when the unit comes online
    (up to three tries, 5 s apart) and when the unit ends loading, recalls presets over HTTPS,
    and carries out design downloads: the web files, embedded resources and panel images of the
    design go to the unit's file endpoint (the DSP images travel along and are not sent). At most
    fifty downloads run at once in the program. One design lock keeps a value read, the online
    read and a download of the unit apart. */
class XBrimcastelDSPDeviceProxy : public XBrimcastelDeviceProxy
{
public:
    explicit XBrimcastelDSPDeviceProxy (XDeviceID* record = nullptr);
    ~XBrimcastelDSPDeviceProxy() override;

    int XgetNetworkViewGUIObjectID() override { return 410013; }

    /** 6 online, 7 offline, 15 follow a status change (one argument), 21 recall preset (two
        arguments: the second is sent), 13/14 download a design (nine arguments). */
    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override;
    void XtimerCallback() override;

    /** Stores the flags ("e"); a falling bit 0x20 (the unit ended loading) reconnects and reads
        every value again, a falling bit 0x80 drops the connections, both on a pool thread. */
    bool XsetDeviceIDStatusFlag (juce::uint32 flags) override;

    /** Also gives the images their unit and loads their cache files; a cache that does not
        match the record's hash empties that hash. */
    void XsetDeviceDefinitionCache (XVarnelDeviceDefinition* definition) override;

    /** Reads every current value and hands each to its DSP proxy; a read already running is
        waited for first, so the values are those the unit holds after the caller's own steps. */
    bool XupdateAllDSPValueFromNetwork();

    /** One read and apply of every current value (the flags change nothing here). */
    bool xcheckDSPDeviceOnlineAction (bool forceNetlistRead, bool readCurrentValues, bool updateCache);

    /** Applies the unit's current-value reply (JSON, possibly sent as one JSON string); false
        only when it is not JSON. */
    bool xapplyDeviceCurrentValueToDSPProxy (const juce::String& text);

    /** Uploads the design's web files (as their bytes, text/plain), embedded resources and panel
        images; true when every upload succeeded. */
    bool xloadDeviceNetlistPresetSchematic (XDSPQueltoNetlist* netlist, XDSPQueltoPreset* presets, XDSPQueltoSchematic* schematic,
                                            XDSPQuelto3rdPartyControlConfig* config, XPelorandWebFileListConfig* files,
                                            XPelorandPanelImageConfig* images, bool hasPanels, const juce::String& deviceName,
                                            const juce::String& projectPath, bool fullLoad);

    int XgetHeldDSPProxyCount() const { return heldDSPProxies.XgetCount(); }
    XHeldDSPProxies& XgetHeldDSPProxies() noexcept { return heldDSPProxies; }
    bool XisReadingValues() const noexcept { return valueReads.XisReading(); }

    /** The presets the unit took with its last load from this program that went well, by
        name (the unit recalls them by name): the value text of each. False, nothing known,
        before such a load in this run. */
    bool XgetLoadedPresets (std::map<juce::String, juce::String>& presets);

    /** The design images; read or change them only while holding XgetDesignLock(). */
    XDSPBrimcastelNetlist& XgetNetlistCache() noexcept { return *netlistCache; }
    XDSPQueltoSchematic& XgetSchematicCache() noexcept { return *schematicCache; }
    XDSPBrimcastelPreset& XgetPresetCache() noexcept { return *presetCache; }
    /** Made on first use. */
    XDSPVarnel3rdPartyControlConfig& XgetThirdPartyConfigCache();
    juce::CriticalSection& XgetDesignLock() noexcept { return designLock; }

    /** The program-wide gate of Brimcastel design downloads: the lock, the number running and
        the gate over both. */
    static std::recursive_mutex C_deviceLoadingLock;
    static int C_concurrentProcessing;
    static XConcurrentDownloadGate C_downloadGate;

    /** Pause after a failed online read. */
    static std::atomic<int> C_onlineRetryPauseMs;

private:
    /** The check, tried within the spell the action was queued for. */
    bool xonlineAction (const XOnlineSpell& spell);
    bool xrecallPreset (const juce::String& argument);
    bool xdownloadDesign (const juce::Array<juce::var>& values, bool fullLoad);
    bool xreadAndApplyValues();
    void xfollowStatusChange (bool resync, bool release);
    /** The offline action's connections: the stream ends at once; the request connection is
        dropped now, or, while a load uses it, when that load ends. */
    void xdisconnectGoneOffline();
    /** The end of a load's plan; drops the request connection the offline action left to it. */
    void xendLoadPlan (XBrimcastelDeviceID& record);

    /** One upload step done: the plan advances ("f"). */
    void xstepDone();

    XValueReadGate valueReads;
    juce::CriticalSection designLock;

    juce::ReferenceCountedObjectPtr<XDSPBrimcastelNetlist> netlistCache;
    juce::ReferenceCountedObjectPtr<XDSPQueltoSchematic> schematicCache;
    /** Null until first used (XgetThirdPartyConfigCache). */
    juce::ReferenceCountedObjectPtr<XDSPVarnel3rdPartyControlConfig> thirdPartyConfigCache;
    juce::ReferenceCountedObjectPtr<XDSPBrimcastelPreset> presetCache;

    /** XgetLoadedPresets (design lock). */
    std::map<juce::String, juce::String> loadedPresets;
    bool presetsLoaded = false;

    XHeldDSPProxies heldDSPProxies;
    XOnlineActionRetry onlineRetry;
    /** The unit went offline while a load used its request connection (stateLock). */
    bool dropRequestAfterLoad = false;
};

/** The proxy of a Zorum wall controller: command 19 loads the panel configuration image, the
    generic-protocol definition, the Lua drivers of the driver list text and the device name;
    coming online it learns whether the unit's runtime log can be fetched. */
class XZorumDeviceProxy : public XVarnelDeviceProxy
{
public:
    using XVarnelDeviceProxy::XVarnelDeviceProxy;
    int XgetNetworkViewGUIObjectID() override { return 410011; }

    /** 6 online (log file check, ready 1), 7 offline, 19 panel configuration (three arguments). */
    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override;

    /** The runtime log counts as available when the unit reports it with a size (mode 1 only). */
    void xcheckZorumDeviceOnlineAction();
};

/** The proxy of a QVT Dorve wall plate: a wall controller's. */
class XQVTDorveDeviceProxy : public XZorumDeviceProxy
{
public:
    using XZorumDeviceProxy::XZorumDeviceProxy;

    /** A Varnel package: the CPU package and, when the main-board version differs from the
        unit's, the main-board image, each copied, read back and compared; then upgrade kind 2
        (with main board) or 1. Other packages go to the unit's own upgrade. */
    bool xloadDeviceFirmware (XQueltoFirmware* firmware) override;

    /** A recovery image of any type marked with the Dorve boot ID 0x6120 and written through
        the boot loader. */
    bool xloadDeviceUSBFirmware (XQueltoFirmware* firmware) override;
};
