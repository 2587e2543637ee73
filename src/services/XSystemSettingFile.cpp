#include "services/XSystemSetting.h"

#include "services/XFileLock.h"
#include "services/XLogger.h"
#include "services/XThreeWayMerge.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <memory>
#include <optional>
#include <vector>

namespace XSystemSettingFileDetail
{
    const char* const settingsFileName = "Settings.xml";
    const char* const driversKey = "INSTALLED_DRIVERS";

    juce::String recentKey (int place) { return "RECENT_" + juce::String (place); }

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
namespace XSystemSettingFileDetail
{
    /** One attribute of the file in the order written: its value when its condition holds, and
        whether its value is always escaped (else only when it must be). */
    struct Attribute
    {
        juce::String key;
        std::optional<juce::String> value;
        bool escaped = false;

        juce::String text() const { return escaped ? XXMLUtility::XconvertTextForXML (*value) : valueText (*value); }
    };

    /** Every attribute the writer knows, in the order written, those whose condition fails
        without a value. */
    std::vector<Attribute> attributesOf (XSystemSetting& s)
    {
        std::vector<Attribute> attributes;

        const auto add = [&attributes] (const juce::String& key, const juce::String& value, bool when = true, bool escaped = false)
        {
            attributes.push_back ({ key, when ? std::optional<juce::String> (value) : std::nullopt, escaped });
        };

        const auto addSwitch = [&add] (const char* key, bool on) { add (key, XXMLUtility::C_strue, on); };

        add ("LANGUAGE", juce::String (s.language));
        add ("REGION", juce::String (s.region));
        addSwitch ("SUPER_USER", s.superUser);
        addSwitch ("FACTORY_MODE", s.factoryMode);
        addSwitch ("SUPPORT_MODE", s.supportMode);
        addSwitch ("DISPLAY_STARTUP", s.displayStartup);
        addSwitch ("SKIP_DANTE", s.skipDante);
        addSwitch ("PELORAND_PC_PANEL_ROLE", s.pelorandPCPanelRole);
        addSwitch ("VARNEL_UNIT_ROLE", s.varnelUnitRole);
        addSwitch ("LOG_TO_FILE", s.logToFile);
        addSwitch ("LOG_DSP_DEBUG", s.logDSPDebug);
        add ("LAST_USED_IP", s.lastUsedIP);
        add ("LAST_USED_MAC", s.lastUsedMAC);
        add ("LAST_CONTROL_WIDTH", juce::String (s.lastControlWidth), s.lastControlWidth != 0);
        add ("LAST_CONTROL_HEIGTH", juce::String (s.lastControlHeight), s.lastControlHeight != 0);
        add ("EULA_VERSIOIN", juce::String (s.eulaVersion), s.eulaVersion != 0);
        add ("ZIDADID_EDITING_SIMPLIFY_COUNT", juce::String (s.editingSimplifyCount));
        add ("OFFLINE_TORANCE", juce::String (s.offlineTolerance.load()));

        const auto logon = XSystemSetting::XgetBrimcastelLogon();
        add ("BRIMCASTEL_LOGON", logon, logon != XSystemSetting::C_defaultBrimcastelLogon, true);
        addSwitch ("FULL_PARAM_READ", s.fullParamRead);
        add ("DSP_PERIODIC_READ", juce::String (s.dspPeriodicRead));
        add ("DSP_3RD_PARTY_PERIODIC_READ", juce::String (s.dsp3rdPartyPeriodicRead.load()));

        // Written only once the user set a code of their own: a default file keeps its form.
        add ("IP232_CONFIG_CODE", s.ip232ConfigCode, s.ip232ConfigCode != XSystemSetting::C_defaultIP232ConfigCode);

        const auto addCode = [&add] (const char* name, juce::uint32 code, juce::uint32 fallback)
        {
            add (name, "0x" + juce::String::toHexString ((juce::int64) code).paddedLeft ('0', 8).toUpperCase(), code != fallback);
        };

        addCode ("VARNEL_CPU_ERASE_CODE", s.cpuBoardEraseCode, XSystemSetting::C_defaultCPUBoardEraseCode);
        addCode ("VARNEL_BOOT_ERASE_CODE", s.bootLoaderEraseCode, XSystemSetting::C_defaultBootLoaderEraseCode);

        const auto resource = XSystemSetting::XgetBrimcastelPresetResource();
        add ("BRIMCASTEL_PRESET_RESOURCE", resource, resource != XSystemSetting::C_defaultBrimcastelPresetResource, true);
        add ("BRIMCASTEL_DISCOVERY_SERVICE", s.brimcastelDiscoveryService,
             s.brimcastelDiscoveryService != XSystemSetting::C_defaultBrimcastelDiscoveryService, true);
        add ("BRIMCASTEL_DISCOVERY_PORT", juce::String (s.brimcastelDiscoveryPort),
             s.brimcastelDiscoveryPort != XSystemSetting::C_defaultBrimcastelDiscoveryPort);

        for (int n = 0; n < XSystemSetting::C_languageCount; ++n)
        {
            const bool chosen = s.selectedFont[n].isNotEmpty();
            add ("SELECTED_FONT_" + juce::String (n), s.selectedFont[n], chosen);
            add ("FONT_SIZE_" + juce::String (n), juce::String (s.fontSize[n]), chosen);
        }

        for (int n = 0; n < XSystemSetting::C_recentProjectCount; ++n)
            add (recentKey (n), s.recentProjects[n], s.recentProjects[n].isNotEmpty(), true);

        addSwitch ("DISPLAY_NEW_VERSION_MSG", s.displayNewVersionMessage);
        add ("LAST_DETECTED_SW_VERSION", s.lastDetectedSoftwareVersion);

        for (int n = 0; n < XSystemSetting::C_languageCount; ++n)
            add ("LAST_DETECTED_HELP_VERSION_" + juce::String (n), s.lastDetectedHelpVersion[n]);

        juce::StringArray ids;

        for (auto id : s.installedLuaDrivers)
            ids.add (juce::String (id));

        add (driversKey, ids.joinIntoString (" "), ! ids.isEmpty());
        addSwitch ("ADVANCE_PROPERTY", s.advanceProperty);
        add ("LUA_MEMORY_BUDGET_MB", juce::String (s.luaMemoryBudgetMB.load()), s.luaMemoryBudgetMB != XSystemSetting::C_defaultLuaMemoryBudgetMB);
        add ("DEVICE_PROXY_LIMIT", juce::String (s.proxyLimit.load()), s.proxyLimit != XSystemSetting::C_defaultProxyLimit);

        for (int kind = 0; kind < XSystemSetting::C_archiveKindCount; ++kind)
            add (XSystemSetting::C_archiveLimitKeys[kind], juce::String (s.archiveLimitMB[kind].load()),
                 s.archiveLimitMB[kind] != XSystemSetting::C_defaultArchiveLimitMB[kind]);

        const std::pair<const char*, const juce::String*> trees[] = {
            { "SYSTEM_PELORAND_BRAND_TREE", &s.pelorandBrandTree },
            { "SYSTEM_PELORAND_TYPE_TREE", &s.pelorandTypeTree },
            { "DSP_TREE", &s.dspTree },
            { "CONTROL_TREE", &s.controlTree },
            { "CTL_TREE", &s.ctlTree },
        };

        for (const auto& [key, text] : trees)
            add (key, *text, text->isNotEmpty());

        return attributes;
    }

    XThreeWayMerge::Entries entriesOf (const std::vector<Attribute>& attributes)
    {
        XThreeWayMerge::Entries entries;

        for (const auto& attribute : attributes)
            if (attribute.value.has_value())
                entries.emplace_back (attribute.key, *attribute.value);

        return entries;
    }

    XThreeWayMerge::Entries entriesOf (const juce::XmlElement& element)
    {
        XThreeWayMerge::Entries entries;

        for (int i = 0; i < element.getNumAttributes(); ++i)
            entries.emplace_back (element.getAttributeName (i), element.getAttributeValue (i));

        return entries;
    }

    std::optional<juce::String> valueOf (const XThreeWayMerge::Entries& entries, const juce::String& key)
    {
        for (const auto& [name, value] : entries)
            if (name == key)
                return value;

        return std::nullopt;
    }

    /** The installed drivers: what is on disk, plus what this instance added, minus what it
        removed since its base. */
    std::optional<juce::String> mergedDrivers (const XThreeWayMerge::Entries& base, const XThreeWayMerge::Entries& mine,
                                               const XThreeWayMerge::Entries& disk)
    {
        const auto listOf = [] (const XThreeWayMerge::Entries& entries)
        {
            XThreeWayMerge::Entries ids;

            for (const auto& id : juce::StringArray::fromTokens (valueOf (entries, driversKey).value_or (juce::String()), " \t\r\n", {}))
                if (! valueOf (ids, id).has_value())
                    ids.emplace_back (id, juce::String());

            return ids;
        };

        if (valueOf (mine, driversKey) == valueOf (base, driversKey))
            return valueOf (disk, driversKey);

        juce::StringArray ids;

        for (const auto& [id, unused] : XThreeWayMerge::Xmerge (listOf (base), listOf (mine), listOf (disk)))
            ids.add (id);

        return ids.isEmpty() ? std::nullopt : std::optional<juce::String> (ids.joinIntoString (" "));
    }

    juce::StringArray recentOf (const XThreeWayMerge::Entries& entries)
    {
        juce::StringArray places;

        for (int n = 0; n < XSystemSetting::C_recentProjectCount; ++n)
            places.add (valueOf (entries, recentKey (n)).value_or (juce::String()));

        return places;
    }

    /** The recent projects: those this instance put in front since its base, in its order,
        then the rest of the list on disk; the most recent first, at most the ten places. */
    juce::StringArray mergedRecent (const XThreeWayMerge::Entries& base, const XThreeWayMerge::Entries& mine, const XThreeWayMerge::Entries& disk)
    {
        const auto basePlaces = recentOf (base), minePlaces = recentOf (mine), diskPlaces = recentOf (disk);

        if (minePlaces == basePlaces)
            return diskPlaces;

        juce::StringArray listed, earlier;

        for (const auto& path : minePlaces)
            if (path.isNotEmpty())
                listed.add (path);

        for (const auto& path : basePlaces)
            if (path.isNotEmpty())
                earlier.add (path);

        // The front: what comes before the rest of mine's list stands in the base's order.
        const auto followsBase = [&] (int from)
        {
            int at = 0;

            for (int i = from; i < listed.size(); ++i)
            {
                while (at < earlier.size() && earlier[at] != listed[i])
                    ++at;

                if (at++ >= earlier.size())
                    return false;
            }

            return true;
        };

        int front = 0;

        while (front < listed.size() && ! followsBase (front))
            ++front;

        juce::StringArray merged;

        for (int i = 0; i < front; ++i)
            merged.addIfNotAlreadyThere (listed[i]);

        for (const auto& path : diskPlaces)
            if (path.isNotEmpty())
                merged.addIfNotAlreadyThere (path);

        while (merged.size() < XSystemSetting::C_recentProjectCount)
            merged.add ({});

        merged.removeRange (XSystemSetting::C_recentProjectCount, merged.size());
        return merged;
    }

    /** The attributes of a save that merges this instance's changes since the base into the
        file on disk, in the writer's order; keys this program does not know last. */
    juce::StringArray mergedAttributes (const std::vector<Attribute>& attributes, const XThreeWayMerge::Entries& base,
                                        const XThreeWayMerge::Entries& disk)
    {
        const auto mine = entriesOf (attributes);
        const auto merged = XThreeWayMerge::Xmerge (base, mine, disk);
        const auto drivers = mergedDrivers (base, mine, disk);
        const auto recent = mergedRecent (base, mine, disk);

        juce::StringArray texts, known;

        for (const auto& attribute : attributes)
        {
            known.add (attribute.key);
            auto value = valueOf (merged, attribute.key);

            if (attribute.key == driversKey)
                value = drivers;

            for (int n = 0; n < XSystemSetting::C_recentProjectCount; ++n)
                if (attribute.key == recentKey (n))
                    value = recent[n].isNotEmpty() ? std::optional<juce::String> (recent[n]) : std::nullopt;

            if (value.has_value())
                texts.add (XXMLUtility::XattributeText (attribute.key, Attribute { attribute.key, value, attribute.escaped }.text()));
        }

        for (const auto& [key, value] : merged)
            if (! known.contains (key) && juce::XmlElement::isValidXmlName (key))
                texts.add (XXMLUtility::XattributeText (key, XXMLUtility::XconvertTextForXML (value)));

        return texts;
    }

    /** What this instance last read or wrote of the settings file: the file and its attributes
        (guarded by the save lock). No base: the save writes the whole file, as it always did. */
    struct Base
    {
        juce::String path;
        XThreeWayMerge::Entries entries;
    };

    std::optional<Base> base;

    bool writeSettings (const juce::File& file, const juce::StringArray& attributes)
    {
        return XXMLUtility::XwriteDocumentIfChanged (file, QUELTO_XML_TYPE_GENERAL, [&attributes] (juce::OutputStream* stream)
        {
            if (! XXMLUtility::XappendText (stream, "\n<SYSTEM_SETTINGS"))
                return false;

            for (const auto& text : attributes)
                if (! XXMLUtility::XappendText (stream, text))
                    return false;

            return XXMLUtility::XappendText (stream, ">") && XXMLUtility::XappendText (stream, "\n</SYSTEM_SETTINGS>\n");
        }, XSystemSetting::XgetBrimcastelLogon() != XSystemSetting::C_defaultBrimcastelLogon);
    }
}

bool XSystemSetting::XupdateSystemSettingXMLAttribute (juce::OutputStream* stream)
{
    for (const auto& attribute : XSystemSettingFileDetail::attributesOf (*this))
        if (attribute.value.has_value() && ! XXMLUtility::XappendText (stream, XXMLUtility::XattributeText (attribute.key, attribute.text())))
            return false;

    return true;
}

void XSystemSetting::XrememberReadSettings (const juce::File& file, const juce::XmlElement* element)
{
    using namespace XSystemSettingFileDetail;
    const juce::ScopedLock lock (C_saveLock);
    base = Base { file.getFullPathName(), element != nullptr ? entriesOf (*element) : XThreeWayMerge::Entries() };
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

    // Another instance of the program saves the same file: its changes since this one last
    // read or wrote the file stay, under the lock every saver of the file takes.
    const auto file = XgetSettingsFile();
    const XFileLock fileLock (file);
    const auto attributes = attributesOf (s);
    juce::StringArray texts;
    bool merged = false;

    if (base.has_value() && base->path == file.getFullPathName() && file.existsAsFile())
    {
        const auto root = XXMLUtility::XreadXMLFile (file);

        if (const auto* element = XXMLUtility::XfindFirstChild (root.get(), "SYSTEM_SETTINGS"))
        {
            const auto disk = entriesOf (*element);

            if (! XThreeWayMerge::XsameContent (disk, base->entries))
            {
                texts = mergedAttributes (attributes, base->entries, disk);
                merged = true;
            }
        }
    }

    if (! merged)
        for (const auto& attribute : attributes)
            if (attribute.value.has_value())
                texts.add (XXMLUtility::XattributeText (attribute.key, attribute.text()));

    if (! writeSettings (file, texts))
    {
        XLogger::Xlog (XLOG_ERROR, "XSystemSetting->XsaveSystemXML: Cannot write " + file.getFullPathName() + "; the old file stays");
        return false;
    }

    if (merged)
        XLogger::Xlog (XLOG_INFO, "XSystemSetting->XsaveSystemXML: " + file.getFullPathName()
                                      + " was changed by another instance; its changes were kept beside this one's");

    base = Base { file.getFullPathName(), entriesOf (attributes) };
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
