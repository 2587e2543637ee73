#include "services/XSystemSetting.h"

#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <memory>

namespace XSystemSettingFileDetail
{
    const char* const settingsFileName = "Settings.xml";

    /** An attribute value as text: escaped whenever it holds a character that an attribute
        value cannot hold as it is. */
    juce::String valueText (const juce::String& text)
    {
        if (text.containsAnyOf ("&<\"\t\n\r"))
            return XXMLUtility::XconvertTextForXML (text);

        return text;
    }
}

const char* const XSystemSetting::C_archiveLimitKeys[C_archiveKindCount] = {
    "FIRMWARE_ARCHIVE_LIMIT_MB", "DRIVER_ARCHIVE_LIMIT_MB", "HELP_ARCHIVE_LIMIT_MB", "TEMPLATE_ARCHIVE_LIMIT_MB", "SOFTWARE_ARCHIVE_LIMIT_MB",
    "BACKUP_ARCHIVE_LIMIT_MB" };

juce::File XSystemSetting::XgetSettingsFile()
{
    return juce::File (C_Singleton.appDataFolder + "/" + XSystemSettingFileDetail::settingsFileName);
}

//==============================================================================
bool XSystemSetting::XupdateSystemSettingXMLAttribute (juce::OutputStream* stream)
{
    using namespace XSystemSettingFileDetail;

    juce::StringArray attributes;
    const auto addSwitch = [&attributes] (const char* key, bool on)
    {
        if (on)
            attributes.add (XXMLUtility::XattributeText (key, XXMLUtility::C_strue));
    };

    attributes.add (XXMLUtility::XattributeText ("LANGUAGE", juce::String (language)));
    attributes.add (XXMLUtility::XattributeText ("REGION", juce::String (region)));
    addSwitch ("SUPER_USER", superUser);
    addSwitch ("FACTORY_MODE", factoryMode);
    addSwitch ("SUPPORT_MODE", supportMode);
    addSwitch ("DISPLAY_STARTUP", displayStartup);
    addSwitch ("SKIP_DANTE", skipDante);
    addSwitch ("PELORAND_PC_PANEL_ROLE", pelorandPCPanelRole);
    addSwitch ("VARNEL_UNIT_ROLE", varnelUnitRole);
    addSwitch ("LOG_TO_FILE", logToFile);
    addSwitch ("LOG_DSP_DEBUG", logDSPDebug);
    attributes.add (XXMLUtility::XattributeText ("LAST_USED_IP", valueText (lastUsedIP)));
    attributes.add (XXMLUtility::XattributeText ("LAST_USED_MAC", valueText (lastUsedMAC)));

    if (lastControlWidth != 0)
        attributes.add (XXMLUtility::XattributeText ("LAST_CONTROL_WIDTH", juce::String (lastControlWidth)));

    if (lastControlHeight != 0)
        attributes.add (XXMLUtility::XattributeText ("LAST_CONTROL_HEIGTH", juce::String (lastControlHeight)));

    if (eulaVersion != 0)
        attributes.add (XXMLUtility::XattributeText ("EULA_VERSIOIN", juce::String (eulaVersion)));

    attributes.add (XXMLUtility::XattributeText ("ZIDADID_EDITING_SIMPLIFY_COUNT", juce::String (editingSimplifyCount)));
    attributes.add (XXMLUtility::XattributeText ("OFFLINE_TORANCE", juce::String (offlineTolerance.load())));

    if (const auto logon = XgetBrimcastelLogon(); logon != C_defaultBrimcastelLogon)
        attributes.add (XXMLUtility::XattributeText ("BRIMCASTEL_LOGON", XXMLUtility::XconvertTextForXML (logon)));
    addSwitch ("FULL_PARAM_READ", fullParamRead);
    attributes.add (XXMLUtility::XattributeText ("DSP_PERIODIC_READ", juce::String (dspPeriodicRead)));
    attributes.add (XXMLUtility::XattributeText ("DSP_3RD_PARTY_PERIODIC_READ", juce::String (dsp3rdPartyPeriodicRead.load())));

    // Written only once the user set a code of their own: a default file keeps its form.
    if (ip232ConfigCode != C_defaultIP232ConfigCode)
        attributes.add (XXMLUtility::XattributeText ("IP232_CONFIG_CODE", valueText (ip232ConfigCode)));

    const auto addCode = [&attributes] (const char* name, juce::uint32 code, juce::uint32 fallback)
    {
        if (code != fallback)
            attributes.add (XXMLUtility::XattributeText (name, "0x" + juce::String::toHexString ((juce::int64) code).paddedLeft ('0', 8).toUpperCase()));
    };

    addCode ("VARNEL_CPU_ERASE_CODE", cpuBoardEraseCode, C_defaultCPUBoardEraseCode);
    addCode ("VARNEL_BOOT_ERASE_CODE", bootLoaderEraseCode, C_defaultBootLoaderEraseCode);

    if (const auto resource = XgetBrimcastelPresetResource(); resource != C_defaultBrimcastelPresetResource)
        attributes.add (XXMLUtility::XattributeText ("BRIMCASTEL_PRESET_RESOURCE", XXMLUtility::XconvertTextForXML (resource)));

    if (brimcastelDiscoveryService != C_defaultBrimcastelDiscoveryService)
        attributes.add (XXMLUtility::XattributeText ("BRIMCASTEL_DISCOVERY_SERVICE", XXMLUtility::XconvertTextForXML (brimcastelDiscoveryService)));

    if (brimcastelDiscoveryPort != C_defaultBrimcastelDiscoveryPort)
        attributes.add (XXMLUtility::XattributeText ("BRIMCASTEL_DISCOVERY_PORT", juce::String (brimcastelDiscoveryPort)));

    for (int n = 0; n < C_languageCount; ++n)
    {
        if (selectedFont[n].isNotEmpty())
        {
            attributes.add (XXMLUtility::XattributeText ("SELECTED_FONT_" + juce::String (n), valueText (selectedFont[n])));
            attributes.add (XXMLUtility::XattributeText ("FONT_SIZE_" + juce::String (n), juce::String (fontSize[n])));
        }
    }

    for (int n = 0; n < C_recentProjectCount; ++n)
        if (recentProjects[n].isNotEmpty())
            attributes.add (XXMLUtility::XattributeText ("RECENT_" + juce::String (n), XXMLUtility::XconvertTextForXML (recentProjects[n])));

    addSwitch ("DISPLAY_NEW_VERSION_MSG", displayNewVersionMessage);
    attributes.add (XXMLUtility::XattributeText ("LAST_DETECTED_SW_VERSION", valueText (lastDetectedSoftwareVersion)));

    for (int n = 0; n < C_languageCount; ++n)
        attributes.add (XXMLUtility::XattributeText ("LAST_DETECTED_HELP_VERSION_" + juce::String (n), valueText (lastDetectedHelpVersion[n])));

    if (! installedLuaDrivers.isEmpty())
    {
        juce::StringArray ids;

        for (auto id : installedLuaDrivers)
            ids.add (juce::String (id));

        attributes.add (XXMLUtility::XattributeText ("INSTALLED_DRIVERS", ids.joinIntoString (" ")));
    }

    addSwitch ("ADVANCE_PROPERTY", advanceProperty);

    if (luaMemoryBudgetMB != C_defaultLuaMemoryBudgetMB)
        attributes.add (XXMLUtility::XattributeText ("LUA_MEMORY_BUDGET_MB", juce::String (luaMemoryBudgetMB.load())));

    if (proxyLimit != C_defaultProxyLimit)
        attributes.add (XXMLUtility::XattributeText ("DEVICE_PROXY_LIMIT", juce::String (proxyLimit.load())));

    for (int kind = 0; kind < C_archiveKindCount; ++kind)
        if (archiveLimitMB[kind] != C_defaultArchiveLimitMB[kind])
            attributes.add (XXMLUtility::XattributeText (C_archiveLimitKeys[kind], juce::String (archiveLimitMB[kind].load())));

    const std::pair<const char*, const juce::String*> trees[] = {
        { "SYSTEM_PELORAND_BRAND_TREE", &pelorandBrandTree },
        { "SYSTEM_PELORAND_TYPE_TREE", &pelorandTypeTree },
        { "DSP_TREE", &dspTree },
        { "CONTROL_TREE", &controlTree },
        { "CTL_TREE", &ctlTree },
    };

    for (const auto& [key, text] : trees)
        if (text->isNotEmpty())
            attributes.add (XXMLUtility::XattributeText (key, valueText (*text)));

    for (const auto& text : attributes)
        if (! XXMLUtility::XappendText (stream, text))
            return false;

    return true;
}

//==============================================================================
bool XSystemSetting::XsaveSystemXML()
{
    using namespace XSystemSettingFileDetail;

    // The message thread and the version checker's thread both save; one save at a time.
    const juce::ScopedLock lock (C_saveLock);

    if (! C_classInitialized)
        XsingletonInitialization();

    auto& s = C_Singleton;

    if (! juce::File::isAbsolutePath (s.appDataFolder))
    {
        XLogger::Xlog (XLOG_ERROR, "XSystemSetting->XsaveSystemXML: No application data folder; settings not saved");
        return false;
    }

    const auto saved = XXMLUtility::XwriteDocumentIfChanged (XgetSettingsFile(), QUELTO_XML_TYPE_GENERAL, [&] (juce::OutputStream* stream)
    {
        return XXMLUtility::XappendText (stream, "\n<SYSTEM_SETTINGS")
            && s.XupdateSystemSettingXMLAttribute (stream)
            && XXMLUtility::XappendText (stream, ">")
            && XXMLUtility::XappendText (stream, "\n</SYSTEM_SETTINGS>\n");
    }, XgetBrimcastelLogon() != C_defaultBrimcastelLogon);

    if (! saved)
    {
        XLogger::Xlog (XLOG_ERROR, "XSystemSetting->XsaveSystemXML: Cannot write " + XgetSettingsFile().getFullPathName() + "; the old file stays");
        return false;
    }

    s.settingsModified = false;
    return true;
}

//==============================================================================
void XSystemSetting::XloadSystemSettingXMLAttribute (const juce::XmlElement* element)
{
    if (element == nullptr)
        return;

    if (! C_classInitialized)
        XsingletonInitialization();

    auto& s = C_Singleton;

    s.language = XXMLUtility::XreadInt (element, "LANGUAGE", 0);
    s.region = XXMLUtility::XreadInt (element, "REGION", 0);
    s.superUser = XXMLUtility::XreadFlag (element, "SUPER_USER");
    s.factoryMode = XXMLUtility::XreadFlag (element, "FACTORY_MODE");
    s.supportMode = XXMLUtility::XreadFlag (element, "SUPPORT_MODE");
    s.displayStartup = XXMLUtility::XreadFlag (element, "DISPLAY_STARTUP");
    s.skipDante = XXMLUtility::XreadFlag (element, "SKIP_DANTE");
    s.pelorandPCPanelRole = XXMLUtility::XreadFlag (element, "PELORAND_PC_PANEL_ROLE");
    s.varnelUnitRole = XXMLUtility::XreadFlag (element, "VARNEL_UNIT_ROLE");
    s.logToFile = XXMLUtility::XreadFlag (element, "LOG_TO_FILE");
    s.logDSPDebug = XXMLUtility::XreadFlag (element, "LOG_DSP_DEBUG");
    s.lastUsedIP = element->getStringAttribute ("LAST_USED_IP");
    s.lastUsedMAC = element->getStringAttribute ("LAST_USED_MAC");
    s.lastControlWidth = XXMLUtility::XreadInt (element, "LAST_CONTROL_WIDTH", 0);
    s.lastControlHeight = XXMLUtility::XreadInt (element, "LAST_CONTROL_HEIGTH", 0);
    s.eulaVersion = XXMLUtility::XreadInt (element, "EULA_VERSIOIN", 0);
    s.editingSimplifyCount = XXMLUtility::XreadInt (element, "ZIDADID_EDITING_SIMPLIFY_COUNT", 0);
    s.offlineTolerance = XXMLUtility::XreadInt (element, "OFFLINE_TORANCE", 3);
    XsetBrimcastelLogon (element->getStringAttribute ("BRIMCASTEL_LOGON", C_defaultBrimcastelLogon));
    s.fullParamRead = XXMLUtility::XreadFlag (element, "FULL_PARAM_READ");
    s.dspPeriodicRead = XXMLUtility::XreadInt (element, "DSP_PERIODIC_READ", 0);
    s.dsp3rdPartyPeriodicRead = XXMLUtility::XreadInt (element, "DSP_3RD_PARTY_PERIODIC_READ", 5);
    s.ip232ConfigCode = element->getStringAttribute ("IP232_CONFIG_CODE", C_defaultIP232ConfigCode).substring (0, 6);

    // Codes are hexadecimal ("0x" first); anything else keeps the default.
    const auto readCode = [element] (const char* name, juce::uint32 fallback)
    {
        const auto text = element->getStringAttribute (name).trim();
        const auto digits = text.startsWithIgnoreCase ("0x") ? text.substring (2) : juce::String();

        if (digits.isEmpty() || digits.length() > 8 || ! digits.containsOnly ("0123456789abcdefABCDEF"))
            return fallback;

        return (juce::uint32) digits.getHexValue32();
    };

    s.cpuBoardEraseCode = readCode ("VARNEL_CPU_ERASE_CODE", C_defaultCPUBoardEraseCode);
    s.bootLoaderEraseCode = readCode ("VARNEL_BOOT_ERASE_CODE", C_defaultBootLoaderEraseCode);
    XsetBrimcastelPresetResource (element->getStringAttribute ("BRIMCASTEL_PRESET_RESOURCE", C_defaultBrimcastelPresetResource));

    // The service type is the element name of the units' announcements; the port one of UDP.
    s.brimcastelDiscoveryService = element->getStringAttribute ("BRIMCASTEL_DISCOVERY_SERVICE", C_defaultBrimcastelDiscoveryService);
    s.brimcastelDiscoveryPort = XXMLUtility::XreadInt (element, "BRIMCASTEL_DISCOVERY_PORT", C_defaultBrimcastelDiscoveryPort);

    if (! juce::XmlElement::isValidXmlName (s.brimcastelDiscoveryService))
    {
        XLogger::Xlog (XLOG_ERROR, "XSystemSetting->XloadSystemSettingXMLAttribute: BRIMCASTEL_DISCOVERY_SERVICE \""
                                   + XLogger::XoutsideText (s.brimcastelDiscoveryService) + "\" is not an XML name; the default is used");
        s.brimcastelDiscoveryService = C_defaultBrimcastelDiscoveryService;
    }

    if (s.brimcastelDiscoveryPort < 1 || s.brimcastelDiscoveryPort > 65535)
    {
        XLogger::Xlog (XLOG_ERROR, "XSystemSetting->XloadSystemSettingXMLAttribute: BRIMCASTEL_DISCOVERY_PORT "
                                   + juce::String (s.brimcastelDiscoveryPort) + " is not a UDP port; the default is used");
        s.brimcastelDiscoveryPort = C_defaultBrimcastelDiscoveryPort;
    }

    for (int n = 0; n < C_languageCount; ++n)
    {
        s.selectedFont[n] = element->getStringAttribute ("SELECTED_FONT_" + juce::String (n));
        s.fontSize[n] = XXMLUtility::XreadInt (element, "FONT_SIZE_" + juce::String (n), 1);
    }

    for (int n = 0; n < C_recentProjectCount; ++n)
        s.recentProjects[n] = element->getStringAttribute ("RECENT_" + juce::String (n));

    s.displayNewVersionMessage = XXMLUtility::XreadFlag (element, "DISPLAY_NEW_VERSION_MSG");
    s.lastDetectedSoftwareVersion = element->getStringAttribute ("LAST_DETECTED_SW_VERSION");

    for (int n = 0; n < C_languageCount; ++n)
        s.lastDetectedHelpVersion[n] = element->getStringAttribute ("LAST_DETECTED_HELP_VERSION_" + juce::String (n));

    // Every blank separates: two in a row stand for a driver 0, as the list was always read.
    s.installedLuaDrivers.clearQuick();

    for (const auto& piece : juce::StringArray::fromTokens (element->getStringAttribute ("INSTALLED_DRIVERS"), " \t\r\n", {}))
        s.installedLuaDrivers.add ((unsigned int) XUtility::XatoiText (piece));

    s.advanceProperty = XXMLUtility::XreadFlag (element, "ADVANCE_PROPERTY");
    s.pelorandBrandTree = element->getStringAttribute ("SYSTEM_PELORAND_BRAND_TREE");
    s.pelorandTypeTree = element->getStringAttribute ("SYSTEM_PELORAND_TYPE_TREE");
    s.dspTree = element->getStringAttribute ("DSP_TREE");
    s.controlTree = element->getStringAttribute ("CONTROL_TREE");
    s.ctlTree = element->getStringAttribute ("CTL_TREE");

    // Sizes in MiB (and the proxy count); one that is not a size falls back to its default.
    const auto readSize = [element] (const char* key, std::atomic<int>& size, int fallback)
    {
        size = XXMLUtility::XreadInt (element, key, fallback);

        if (size < 1)
        {
            XLogger::Xlog (XLOG_ERROR, "XSystemSetting->XloadSystemSettingXMLAttribute: " + juce::String (key) + " "
                                       + juce::String (size.load()) + " is not a size; the default is used");
            size = fallback;
        }
    };

    readSize ("LUA_MEMORY_BUDGET_MB", s.luaMemoryBudgetMB, C_defaultLuaMemoryBudgetMB);
    readSize ("DEVICE_PROXY_LIMIT", s.proxyLimit, C_defaultProxyLimit);

    for (int kind = 0; kind < C_archiveKindCount; ++kind)
        readSize (C_archiveLimitKeys[kind], s.archiveLimitMB[kind], C_defaultArchiveLimitMB[kind]);

    // Both index tables; a value from an edited file outside them falls back to the default.
    if (s.language < 0 || s.language >= C_languageCount)
    {
        XLogger::Xlog (XLOG_ERROR, "XSystemSetting->XloadSystemSettingXMLAttribute: LANGUAGE "
                                   + juce::String (s.language) + " is out of range; English is used");
        s.language = 0;
    }

    if (s.region < 0 || s.region >= C_regionCount)
    {
        XLogger::Xlog (XLOG_ERROR, "XSystemSetting->XloadSystemSettingXMLAttribute: REGION "
                                   + juce::String (s.region) + " is out of range; the default region is used");
        s.region = 1;
    }
}

//==============================================================================
juce::String XSystemSetting::XgetBrimcastelLogon()
{
    const juce::ScopedLock lock (C_logonLock);
    return C_brimcastelLogon;
}

void XSystemSetting::XsetBrimcastelLogon (const juce::String& logon)
{
    const juce::ScopedLock lock (C_logonLock);
    C_brimcastelLogon = logon;
}

juce::String XSystemSetting::XgetBrimcastelPresetResource()
{
    const juce::ScopedLock lock (C_logonLock);
    return C_brimcastelPresetResource;
}

void XSystemSetting::XsetBrimcastelPresetResource (const juce::String& resource)
{
    const juce::ScopedLock lock (C_logonLock);
    C_brimcastelPresetResource = resource;
}
