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
        if (text.containsAnyOf ("&<\""))
            return XXMLUtility::XconvertTextForXML (text);

        return text;
    }

    juce::String attribute (const juce::String& key, const juce::String& value)
    {
        return XXMLUtility::C_sspace + key + XXMLUtility::C_sequal + XXMLUtility::C_squot + value + XXMLUtility::C_squot;
    }

    bool readSwitch (const juce::XmlElement& e, const char* key)
    {
        return e.getStringAttribute (key) == XXMLUtility::C_strue;
    }

    int readInteger (const juce::XmlElement& e, const juce::String& key, int absent)
    {
        if (! e.hasAttribute (key))
            return absent;

        return XUtility::XatoiText (e.getStringAttribute (key));
    }
}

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
            attributes.add (attribute (key, XXMLUtility::C_strue));
    };

    attributes.add (attribute ("LANGUAGE", juce::String (language)));
    attributes.add (attribute ("REGION", juce::String (region)));
    addSwitch ("SUPER_USER", superUser);
    addSwitch ("FACTORY_MODE", factoryMode);
    addSwitch ("SUPPORT_MODE", supportMode);
    addSwitch ("DISPLAY_STARTUP", displayStartup);
    addSwitch ("SKIP_DANTE", skipDante);
    addSwitch ("LOG_TO_FILE", logToFile);
    addSwitch ("LOG_DSP_DEBUG", logDSPDebug);
    attributes.add (attribute ("LAST_USED_IP", valueText (lastUsedIP)));
    attributes.add (attribute ("LAST_USED_MAC", valueText (lastUsedMAC)));

    if (lastControlWidth != 0)
        attributes.add (attribute ("LAST_CONTROL_WIDTH", juce::String (lastControlWidth)));

    if (lastControlHeight != 0)
        attributes.add (attribute ("LAST_CONTROL_HEIGTH", juce::String (lastControlHeight)));

    if (eulaVersion != 0)
        attributes.add (attribute ("EULA_VERSIOIN", juce::String (eulaVersion)));

    attributes.add (attribute ("ZIDADID_EDITING_SIMPLIFY_COUNT", juce::String (editingSimplifyCount)));
    attributes.add (attribute ("OFFLINE_TORANCE", juce::String (offlineTolerance)));
    addSwitch ("FULL_PARAM_READ", fullParamRead);
    attributes.add (attribute ("DSP_PERIODIC_READ", juce::String (dspPeriodicRead)));
    attributes.add (attribute ("DSP_3RD_PARTY_PERIODIC_READ", juce::String (dsp3rdPartyPeriodicRead)));

    for (int n = 0; n < C_languageCount; ++n)
    {
        if (selectedFont[n].isNotEmpty())
        {
            attributes.add (attribute ("SELECTED_FONT_" + juce::String (n), valueText (selectedFont[n])));
            attributes.add (attribute ("FONT_SIZE_" + juce::String (n), juce::String (fontSize[n])));
        }
    }

    for (int n = 0; n < C_recentProjectCount; ++n)
        if (recentProjects[n].isNotEmpty())
            attributes.add (attribute ("RECENT_" + juce::String (n), XXMLUtility::XconvertTextForXML (recentProjects[n])));

    addSwitch ("DISPLAY_NEW_VERSION_MSG", displayNewVersionMessage);
    attributes.add (attribute ("LAST_DETECTED_SW_VERSION", valueText (lastDetectedSoftwareVersion)));

    for (int n = 0; n < C_languageCount; ++n)
        attributes.add (attribute ("LAST_DETECTED_HELP_VERSION_" + juce::String (n), valueText (lastDetectedHelpVersion[n])));

    if (! installedLuaDrivers.isEmpty())
    {
        juce::StringArray ids;

        for (auto id : installedLuaDrivers)
            ids.add (juce::String (id));

        attributes.add (attribute ("INSTALLED_DRIVERS", ids.joinIntoString (" ")));
    }

    addSwitch ("ADVANCE_PROPERTY", advanceProperty);

    const std::pair<const char*, const juce::String*> trees[] = {
        { "SYSTEM_PELORAND_BRAND_TREE", &pelorandBrandTree },
        { "SYSTEM_PELORAND_TYPE_TREE", &pelorandTypeTree },
        { "DSP_TREE", &dspTree },
        { "CONTROL_TREE", &controlTree },
        { "CTL_TREE", &ctlTree },
    };

    for (const auto& [key, text] : trees)
        if (text->isNotEmpty())
            attributes.add (attribute (key, valueText (*text)));

    for (const auto& text : attributes)
        if (! XXMLUtility::XappendText (stream, text))
            return false;

    return true;
}

//==============================================================================
void XSystemSetting::XsaveSystemXML()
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
        return;
    }

    const auto saved = XXMLUtility::XwriteDocument (XgetSettingsFile(), QUELTO_XML_TYPE_GENERAL, [&s] (juce::OutputStream* stream)
    {
        return XXMLUtility::XappendText (stream, "\n<SYSTEM_SETTINGS")
            && s.XupdateSystemSettingXMLAttribute (stream)
            && XXMLUtility::XappendText (stream, ">")
            && XXMLUtility::XappendText (stream, "\n</SYSTEM_SETTINGS>\n");
    });

    if (saved)
        s.settingsModified = false;
}

//==============================================================================
void XSystemSetting::XloadSystemSettingXMLAttribute (const juce::XmlElement* element)
{
    using namespace XSystemSettingFileDetail;

    if (element == nullptr)
        return;

    if (! C_classInitialized)
        XsingletonInitialization();

    const auto& e = *element;
    auto& s = C_Singleton;

    s.language = readInteger (e, "LANGUAGE", 0);
    s.region = readInteger (e, "REGION", 0);
    s.superUser = readSwitch (e, "SUPER_USER");
    s.factoryMode = readSwitch (e, "FACTORY_MODE");
    s.supportMode = readSwitch (e, "SUPPORT_MODE");
    s.displayStartup = readSwitch (e, "DISPLAY_STARTUP");
    s.skipDante = readSwitch (e, "SKIP_DANTE");
    s.logToFile = readSwitch (e, "LOG_TO_FILE");
    s.logDSPDebug = readSwitch (e, "LOG_DSP_DEBUG");
    s.lastUsedIP = e.getStringAttribute ("LAST_USED_IP");
    s.lastUsedMAC = e.getStringAttribute ("LAST_USED_MAC");
    s.lastControlWidth = readInteger (e, "LAST_CONTROL_WIDTH", 0);
    s.lastControlHeight = readInteger (e, "LAST_CONTROL_HEIGTH", 0);
    s.eulaVersion = readInteger (e, "EULA_VERSIOIN", 0);
    s.editingSimplifyCount = readInteger (e, "ZIDADID_EDITING_SIMPLIFY_COUNT", 0);
    s.offlineTolerance = readInteger (e, "OFFLINE_TORANCE", 3);
    s.fullParamRead = readSwitch (e, "FULL_PARAM_READ");
    s.dspPeriodicRead = readInteger (e, "DSP_PERIODIC_READ", 0);
    s.dsp3rdPartyPeriodicRead = readInteger (e, "DSP_3RD_PARTY_PERIODIC_READ", 5);

    for (int n = 0; n < C_languageCount; ++n)
    {
        s.selectedFont[n] = e.getStringAttribute ("SELECTED_FONT_" + juce::String (n));
        s.fontSize[n] = readInteger (e, "FONT_SIZE_" + juce::String (n), 1);
    }

    for (int n = 0; n < C_recentProjectCount; ++n)
        s.recentProjects[n] = e.getStringAttribute ("RECENT_" + juce::String (n));

    s.displayNewVersionMessage = readSwitch (e, "DISPLAY_NEW_VERSION_MSG");
    s.lastDetectedSoftwareVersion = e.getStringAttribute ("LAST_DETECTED_SW_VERSION");

    for (int n = 0; n < C_languageCount; ++n)
        s.lastDetectedHelpVersion[n] = e.getStringAttribute ("LAST_DETECTED_HELP_VERSION_" + juce::String (n));

    s.installedLuaDrivers.clearQuick();
    const auto drivers = e.getStringAttribute ("INSTALLED_DRIVERS");

    if (drivers.isNotEmpty())
    {
        juce::StringArray pieces;
        int start = 0;

        for (int i = 0; i <= drivers.length(); ++i)
        {
            if (i == drivers.length() || juce::String (" \t\r\n").containsChar (drivers[i]))
            {
                pieces.add (drivers.substring (start, i));
                start = i + 1;
            }
        }

        for (const auto& piece : pieces)
            s.installedLuaDrivers.add ((unsigned int) XUtility::XatoiText (piece));
    }

    s.advanceProperty = readSwitch (e, "ADVANCE_PROPERTY");
    s.pelorandBrandTree = e.getStringAttribute ("SYSTEM_PELORAND_BRAND_TREE");
    s.pelorandTypeTree = e.getStringAttribute ("SYSTEM_PELORAND_TYPE_TREE");
    s.dspTree = e.getStringAttribute ("DSP_TREE");
    s.controlTree = e.getStringAttribute ("CONTROL_TREE");
    s.ctlTree = e.getStringAttribute ("CTL_TREE");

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
