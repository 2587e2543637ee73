#pragma once

#include "services/XArchiveKind.h"
#include "services/XDSPDesignInfo.h"
#include "services/XDeviceFirmwareInfo.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

class XDeviceID;

/** Deletes the system device record. Defined with the record's start-up code among the identity
    records (ids/XSystemSettingDevice.cpp), so the settings need not know the record's class. */
struct XSystemDeviceDeleter
{
    void operator() (XDeviceID* record) const;
};

/** Everything the program keeps about itself between and during runs: preferences, switches,
    folders and names, the loaded versions of the downloaded lists and a few run-time flags.

    One instance, C_Singleton. Code checks C_classInitialized, calls XsingletonInitialization()
    when it is false and then reads or writes the members directly. A caller that changes a
    stored setting sets settingsModified and saves with XsaveSystemXML(). */
class XSystemSetting
{
public:
    XSystemSetting();
    ~XSystemSetting();

    //==============================================================================
    /** The computer's own device record; set by XinitializeSystemDevice. */
    std::unique_ptr<XDeviceID, XSystemDeviceDeleter> systemDevice;
    bool webViewEnabled = false;
    bool settingsModified = false;
    bool superUser = false;
    bool factoryMode = false;
    bool supportMode = false;
    bool noNetworkInterface = false;
    bool displayStartup = false;
    bool showAdvancedMenu = false;
    bool skipDante = false;
    /** The computer plays a Pelorand PC panel (PELORAND_PC_PANEL_ROLE) and a Varnel unit
        (VARNEL_UNIT_ROLE) on the network: each role listens on its ports. Off by default. */
    bool pelorandPCPanelRole = false;
    bool varnelUnitRole = false;
    /** Read by every thread that logs. */
    std::atomic<bool> logToFile { false };
    bool logDSPDebug = false;
    bool showNativeControlString = false;
    int language = 0;
    int region = 0;
    juce::String appDataFolder;
    juce::String applicationName;
    juce::String softwareVersion;
    juce::String lastUsedIP;
    juce::String lastUsedMAC;
    int lastControlWidth = 0;
    int lastControlHeight = 0;
    int eulaVersion = 0;
    static constexpr int C_recentProjectCount = 10;
    juce::String recentProjects[C_recentProjectCount];
    juce::String pelorandBrandTree;
    juce::String pelorandTypeTree;
    juce::String dspTree;
    juce::String ctlTree;
    juce::String controlTree;
    juce::StringArray localInterfaces;
    bool advanceProperty = false;
    int editingSimplifyCount = 0;
    // Read by the network threads (proxies count down, the DSP proxy manager polls).
    std::atomic<int> offlineTolerance { 0 };
    bool fullParamRead = false;
    int dspPeriodicRead = 0;
    std::atomic<int> dsp3rdPartyPeriodicRead { 0 };
    /** The six-character code IP232 adaptors accept a configuration with (IP232_CONFIG_CODE). */
    juce::String ip232ConfigCode;

    /** The 32-bit codes a Varnel CPU board's recovery program (VARNEL_CPU_ERASE_CODE) and the
        wall plates' boot loader (VARNEL_BOOT_ERASE_CODE) take before they erase their flash;
        sent least significant byte first. Read by the USB upgrade threads. */
    std::atomic<juce::uint32> cpuBoardEraseCode { C_defaultCPUBoardEraseCode };
    std::atomic<juce::uint32> bootLoaderEraseCode { C_defaultBootLoaderEraseCode };
    /** Our own placeholders: the units' real codes are not known here; users set theirs. */
    static constexpr juce::uint32 C_defaultCPUBoardEraseCode = 0x45524331;
    static constexpr juce::uint32 C_defaultBootLoaderEraseCode = 0x45524C32;

    /** The service type Brimcastel units announce themselves under on the network
        (BRIMCASTEL_DISCOVERY_SERVICE, an XML name) and this PC's UDP port that hears them
        (BRIMCASTEL_DISCOVERY_PORT); read at the online start. Our own placeholders: the units'
        real ones are not known here; users set theirs. */
    juce::String brimcastelDiscoveryService;
    int brimcastelDiscoveryPort = C_defaultBrimcastelDiscoveryPort;
    static const juce::String C_defaultBrimcastelDiscoveryService;
    static constexpr int C_defaultBrimcastelDiscoveryPort = 19160;
    static constexpr int C_languageCount = 7;
    static constexpr int C_regionCount = 8;
    juce::String selectedFont[C_languageCount];
    int fontSize[C_languageCount] = {};
    bool displayNewVersionMessage = false;
    juce::String lastDetectedSoftwareVersion;
    juce::String lastDetectedHelpVersion[C_languageCount];
    juce::String firmwareListVersion;
    juce::String designListVersion;
    XDeviceFirmwareInfo firmwareCatalogue;
    XDSPDesignInfo designCatalogue;
    bool helpUpdatePending = false;
    juce::String pendingHelpVersion;
    juce::String luaDriverListVersion;
    juce::Array<unsigned int> installedLuaDrivers;
    juce::File browseFolder;
    /** The most all Lua states of the process hold together, in MiB (LUA_MEMORY_BUDGET_MB);
        read by the threads that run scripts. */
    std::atomic<int> luaMemoryBudgetMB { C_defaultLuaMemoryBudgetMB };
    static constexpr int C_defaultLuaMemoryBudgetMB = 256;

    /** The most proxies each family's proxy manager keeps (DEVICE_PROXY_LIMIT): any host on
        the network can report made-up units, each of which would otherwise get a proxy (and a
        physical device and a tile) for good. Read by the network threads. Far above any site:
        the largest installations run a few hundred units of one family in one network, and a
        thousand units' once-a-second heartbeats are already more than such a network carries. */
    std::atomic<int> proxyLimit { C_defaultProxyLimit };
    static constexpr int C_defaultProxyLimit = 1024;

    /** The most an archive of each kind (XArchiveKind) unpacks to, in MiB, any one entry and
        all together (FIRMWARE_ARCHIVE_LIMIT_MB ...); read by the download threads. */
    static constexpr int C_archiveKindCount = 6;
    static const char* const C_archiveLimitKeys[C_archiveKindCount];
    /** A few times the largest real file of each kind: firmware (bundles of several boards'
        images; a recovery image holds a part of 32 MiB, and firmware files are read whole
        under the same limit), a driver with its panel pages, the help of one language, a
        design template (its schematic goes to a unit in one transfer of at most 32 MiB), the
        program's installer. A project backup is a project file, and no project file over
        52,480,000 bytes (50 MiB) is put on a unit as its backup: 64 MiB takes the largest with
        room. A padded image's fill packs to almost nothing, so the limits are on what an
        archive unpacks to, not on how much it grows. */
    static constexpr int C_defaultArchiveLimitMB[C_archiveKindCount] = { 96, 32, 512, 32, 2048, 64 };
    std::atomic<int> archiveLimitMB[C_archiveKindCount] { C_defaultArchiveLimitMB[0], C_defaultArchiveLimitMB[1], C_defaultArchiveLimitMB[2],
                                                          C_defaultArchiveLimitMB[3], C_defaultArchiveLimitMB[4], C_defaultArchiveLimitMB[5] };

    /** The logon form a Brimcastel unit is sent (BRIMCASTEL_LOGON). It holds a password: it is
        never logged, and a settings file that stores it is readable by its owner alone.
        Network threads read it, so it is reached only through these two. */
    static juce::String XgetBrimcastelLogon();
    static void XsetBrimcastelLogon (const juce::String& logon);
    static const juce::String C_defaultBrimcastelLogon;

    /** The resource a Brimcastel unit is asked to recall a preset with
        (BRIMCASTEL_PRESET_RESOURCE); read by network threads, so reached only through these. */
    static juce::String XgetBrimcastelPresetResource();
    static void XsetBrimcastelPresetResource (const juce::String& resource);
    /** Our own placeholder, the name the family's message texts give the preset recall. */
    static const juce::String C_defaultBrimcastelPresetResource;

    //==============================================================================
    static XSystemSetting C_Singleton;
    static bool C_classInitialized;

    static const juce::String C_languageName[C_languageCount];
    static const juce::String C_regionName[C_regionCount];
    static const juce::String C_samplingRateName[3];
    static const juce::String C_bluetoothProfileName[3];
    static const juce::String C_bluetoothConnectModeName[2];
    static const juce::String C_usbConnectionTypeName[3];
    static juce::StringArray C_defaultFontArray;
    static const juce::String C_swReleaseNote;
    /** Our own placeholder: the adaptors' real code is not known here; users set theirs. */
    static const juce::String C_defaultIP232ConfigCode;

    /** The program's own version text. */
    static const char* const C_programVersion;

    /** The user interface's part of start-up, run by XinitializeApplication once the settings
        file is read: the look-and-feels with the fonts of the current language. The GUI installs
        it (XLookAndFeels::XinstallStartUpStep), so the settings need nothing of the GUI; while
        none is installed start-up prepares no look-and-feel. */
    static std::function<void()> C_userInterfaceStartUp;

    //==============================================================================
    /** Marks the class initialised and applies the defaults. */
    static void XsingletonInitialization();

    /** Puts the path in front of the recent projects (moving it when listed) and saves. */
    static void XupdateRecentProjectList (const juce::String& path);

    /** Removes every occurrence of the driver ID from the installed drivers and saves. */
    static void XremoveLocallyInstalledLuaDriverID (unsigned int driverID);

    /** Copies the current language into the three text tables. */
    static void XapplyLanguageToTextTables();

    //==============================================================================
    /** Prepares the program's environment once at start-up: names, the application data folder
        and its sub-folders, the settings file, the user interface's start-up step (the
        look-and-feels with the fonts of the current language), and the two downloaded catalogues.
        Message thread only. */
    static void XinitializeApplication();

    /** Moves a file of the program's own that does not read out of the way, before anything
        writes its place (XStagedWrite::XmoveAside, logged), and keeps it to be told to the
        user. Message thread. */
    static void XsetAsideUnreadableFile (const juce::File& file, const juce::String& reason);

    /** The messages, in the current language, of the files set aside since the last call:
        each is told once. Message thread. */
    static juce::StringArray XtakeUnreadableFileNotices();

    /** The application data folder the platform's rule gives for per-user settings. */
    static juce::File XgetApplicationDataFolder();

    /** Takes ownership of the computer's own device record and fills it from
        "SystemDevice.xml" (or the built-in default), the MAC and IP texts; saves the settings.
        Defined with the identity records (ids/XSystemSettingDevice.cpp). */
    static void XinitializeSystemDevice (XDeviceID* record, const juce::String& mac, const juce::String& ip,
                                         const juce::StringArray& addresses);

    /** Writes the system device record to "SystemDevice.xml" through a staging file. Defined
        with the identity records (ids/XSystemSettingDevice.cpp). */
    static void XsaveSystemDeviceXML();

    //==============================================================================
    // The settings file "Settings.xml".

    /** Writes the settings file through "temp_Settings.xml"; clears settingsModified when the
        new file is in place. False (logged) when it could not be written whole: the old file
        stays. Saves from several threads never overlap. */
    static bool XsaveSystemXML();

    /** Writes the SYSTEM_SETTINGS attributes; false at the first failed write. */
    bool XupdateSystemSettingXMLAttribute (juce::OutputStream* stream);

    /** Stores the attributes of a SYSTEM_SETTINGS element into the singleton. */
    static void XloadSystemSettingXMLAttribute (const juce::XmlElement* element);

    /** Records what this instance read of the settings file (its SYSTEM_SETTINGS element, null
        when there was none): the base of the next save's merge. A save merges this instance's
        changes since the file was last read or written here into the file on disk, so that
        another instance's changes meanwhile stay; without a record of the file it is written
        whole. */
    static void XrememberReadSettings (const juce::File& file, const juce::XmlElement* element);

    /** The settings file and its staging file. */
    static juce::File XgetSettingsFile();

private:
    static juce::CriticalSection C_saveLock;
    static juce::CriticalSection C_logonLock;
    static juce::String C_brimcastelLogon;
    static juce::String C_brimcastelPresetResource;

    JUCE_DECLARE_NON_COPYABLE (XSystemSetting)
};
