#include "services/XSystemSetting.h"

#include "services/XTextTables.h"

XSystemSetting::XSystemSetting() = default;

XSystemSetting::~XSystemSetting()
{
    systemDevice.reset();
    XDeviceFirmwareInfo::XcleanupList();
    XDSPDesignInfo::XcleanupList();
}

void XSystemSetting::XsingletonInitialization()
{
    C_classInitialized = true;
    auto& s = C_Singleton;

    s.systemDevice.reset();

    s.superUser = false;
    s.factoryMode = false;
    s.supportMode = false;
    s.noNetworkInterface = false;
    s.displayStartup = true;
    s.language = 0;
    s.showAdvancedMenu = false;
    s.skipDante = false;
    s.pelorandPCPanelRole = false;
    s.varnelUnitRole = false;
    s.logToFile = false;
    s.logDSPDebug = false;
    s.displayNewVersionMessage = true;

    s.lastDetectedSoftwareVersion = {};
    s.firmwareListVersion = {};
    s.designListVersion = {};
    s.luaDriverListVersion = {};

    for (auto& version : s.lastDetectedHelpVersion)
        version = {};

    s.helpUpdatePending = false;
    s.pendingHelpVersion = {};

    s.editingSimplifyCount = 0;
    s.offlineTolerance = 3;
    XsetBrimcastelLogon (C_defaultBrimcastelLogon);
    s.eulaVersion = 0;
    s.dspPeriodicRead = 0;
    s.dsp3rdPartyPeriodicRead = 5;
    s.ip232ConfigCode = C_defaultIP232ConfigCode;
    s.cpuBoardEraseCode = C_defaultCPUBoardEraseCode;
    s.bootLoaderEraseCode = C_defaultBootLoaderEraseCode;
    s.brimcastelDiscoveryService = C_defaultBrimcastelDiscoveryService;
    s.brimcastelDiscoveryPort = C_defaultBrimcastelDiscoveryPort;
    XsetBrimcastelPresetResource (C_defaultBrimcastelPresetResource);
    s.fullParamRead = true;
    s.luaMemoryBudgetMB = C_defaultLuaMemoryBudgetMB;
    s.proxyLimit = C_defaultProxyLimit;

    for (int kind = 0; kind < C_archiveKindCount; ++kind)
        s.archiveLimitMB[kind] = C_defaultArchiveLimitMB[kind];

    s.region = 1;
    s.softwareVersion = C_programVersion;

    for (int i = 0; i < C_languageCount; ++i)
    {
        s.selectedFont[i] = {};
        s.fontSize[i] = 1;
    }

    XapplyLanguageToTextTables();

    for (auto& project : s.recentProjects)
        project = {};

    s.advanceProperty = false;
    s.pelorandBrandTree = {};
    s.pelorandTypeTree = {};
    s.dspTree = {};
    s.ctlTree = {};
    s.controlTree = {};

    s.browseFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void XSystemSetting::XapplyLanguageToTextTables()
{
    // Only a language inside the tables' seven columns ever reaches them.
    auto& s = C_Singleton;

    if (s.language < 0 || s.language >= C_languageCount)
        s.language = 0;

    XTextTables::XsetCurrentLanguage (s.language);
}

void XSystemSetting::XupdateRecentProjectList (const juce::String& path)
{
    if (! C_classInitialized)
        XsingletonInitialization();

    auto& places = C_Singleton.recentProjects;
    auto carried = path;

    for (auto& place : places)
    {
        const auto previous = place;
        place = carried;

        if (previous == path)
            break;

        carried = previous;
    }

    C_Singleton.settingsModified = true;
    XsaveSystemXML();
}

void XSystemSetting::XremoveLocallyInstalledLuaDriverID (unsigned int driverID)
{
    if (! C_classInitialized)
        XsingletonInitialization();

    C_Singleton.installedLuaDrivers.removeAllInstancesOf (driverID);
    C_Singleton.settingsModified = true;
    XsaveSystemXML();
}

const juce::String XSystemSetting::C_defaultIP232ConfigCode ("Q232CF");
const juce::String XSystemSetting::C_defaultBrimcastelDiscoveryService ("QueltoBrimcastelUnit");
