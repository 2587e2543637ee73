#include "services/XSystemSetting.h"

#include "gui/toolkit/TavlinLookAndFeel.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "ids/XDeviceID.h"
#include "resources/XResourceLibrary.h"
#include "services/XLogger.h"
#include "services/XTextTables.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <juce_data_structures/juce_data_structures.h>

namespace XSystemSettingInitDetail
{
    const char* const subFolders[] = { "FirmwareCache", "DSPDesignTemplate", "LuaDriverCache" };
    const char* const systemDeviceFileName = "SystemDevice.xml";
    const char* const systemDeviceDefault = "SystemDevice.xml";

    juce::CriticalSection systemDeviceSaveLock;

    void createFolder (const juce::String& path)
    {
        const juce::File folder (path);

        if (path.isEmpty() || ! folder.exists())
            folder.createDirectory();
    }

    juce::File systemDeviceFile()
    {
        return juce::File (XSystemSetting::C_Singleton.appDataFolder + "/" + systemDeviceFileName);
    }

    /** Loads every DEVICE child of the document into the record, in document order. */
    void loadDevices (const juce::XmlElement& root, XDeviceID& record)
    {
        for (auto* child = root.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            if (XXMLUtility::XtagIs (child, "DEVICE"))
                record.XloadDeviceIDXML (child);
    }
}

//==============================================================================
juce::File XSystemSetting::XgetApplicationDataFolder()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "ZYB";
    options.filenameSuffix = "";
    options.folderName = "";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;

    auto path = options.getDefaultFile().getFullPathName();

    // With an empty suffix the rule may leave a trailing dot on the name.
    while (path.endsWithChar ('.'))
        path = path.dropLastCharacters (1);

    return juce::File (path);
}

void XSystemSetting::XinitializeApplication()
{
    using namespace XSystemSettingInitDetail;

    if (! C_classInitialized)
        XsingletonInitialization();

    auto& s = C_Singleton;
    s.applicationName = "ZYB";
    s.webViewEnabled = false;
    s.showNativeControlString = true;

    s.appDataFolder = XgetApplicationDataFolder().getFullPathName();

    createFolder (s.appDataFolder);

    for (const auto* name : subFolders)
        createFolder (s.appDataFolder + "/" + name);

    const auto settingsFile = XgetSettingsFile();

    if (settingsFile.existsAsFile())
        if (const auto root = XXMLUtility::XreadXMLFile (settingsFile))
            if (const auto* element = XXMLUtility::XfindFirstChild (root.get(), "SYSTEM_SETTINGS"))
                XloadSystemSettingXMLAttribute (element);

    s.settingsModified = false;

    // The text tables load before main, ahead of the logger; their problems are logged now.
    for (const auto& problem : XTextTables::XgetLoadErrors())
        XLogger::Xlog (XLOG_ERROR, problem);

    s.generalLookAndFeel = std::make_unique<XLookAndFeel>();
    s.tavlinLookAndFeel = std::make_unique<TavlinLookAndFeel>();
    s.tavlinSmallLabelLookAndFeel = std::make_unique<TavlinSmallLabelLookAndFeel>();
    s.tavlinMediumLabelLookAndFeel = std::make_unique<TavlinMediumLabelLookAndFeel>();
    s.tavlinLargeLabelLookAndFeel = std::make_unique<TavlinLargeLabelLookAndFeel>();

    XapplyLanguageToTextTables();
    const auto language = s.language;
    auto& lookAndFeel = *s.generalLookAndFeel;

    if (s.selectedFont[language].isNotEmpty())
    {
        if (s.selectedFont[language] != lookAndFeel.currentTypefaceName
            && ! lookAndFeel.XsetDefaultFontTypeFaceName (s.selectedFont[language])
            && lookAndFeel.XpickPerferredFonts())
        {
            s.selectedFont[language] = lookAndFeel.currentTypefaceName;
        }

        if (s.fontSize[language] != lookAndFeel.fontSizeIndex)
            lookAndFeel.XsetFontSizeClass (s.fontSize[language]);
    }
    else if (lookAndFeel.XpickPerferredFonts())
    {
        s.selectedFont[language] = lookAndFeel.currentTypefaceName;
        s.fontSize[language] = lookAndFeel.fontSizeIndex;
    }

    XDeviceFirmwareInfo::XloadFirmwareListFromFile();
    XDSPDesignInfo::XloadDesignListFromFile();
}

//==============================================================================
void XSystemSetting::XinitializeSystemDevice (XDeviceID* record, const juce::String& mac, const juce::String& ip,
                                              const juce::StringArray& addresses)
{
    using namespace XSystemSettingInitDetail;

    if (! C_classInitialized)
        XsingletonInitialization();

    auto& s = C_Singleton;
    s.systemDevice.reset (record);
    s.localInterfaces = addresses;

    if (record == nullptr)
        return;

    const auto defaults = XXMLUtility::XreadXMLText (XResourceLibrary::XgetResourceText (systemDeviceDefault), "the built-in system device");
    const auto file = systemDeviceFile();

    if (juce::File::isAbsolutePath (s.appDataFolder) && file.existsAsFile())
    {
        if (const auto root = XXMLUtility::XreadXMLFile (file))
            loadDevices (*root, *record);

        // A model name of the built-in record that differs reaches the existing file.
        juce::String defaultModel;

        if (defaults != nullptr)
            for (auto* child = defaults->getFirstChildElement(); child != nullptr; child = child->getNextElement())
                if (XXMLUtility::XtagIs (child, "DEVICE"))
                    defaultModel = child->getStringAttribute ("MODEL_NAME");

        if (defaultModel.isNotEmpty() && defaultModel != record->deviceModelName)
        {
            record->deviceModelName = defaultModel;
            XsaveSystemDeviceXML();
        }
    }
    else if (defaults != nullptr)
    {
        loadDevices (*defaults, *record);
    }

    unsigned char address[4] = {};
    XUtility::XconvertStringToIPAddress (ip, address);
    record->XsetDeviceIP (address);

    if (mac.isNotEmpty())
    {
        XUtility::XconvertStringToMacAddress (mac, record->deviceMac);
        juce::uint64 id = 0;

        for (auto byte : record->deviceMac)
            id = (id << 8) | byte;

        record->deviceID = id;
    }

    record->deviceVersion = s.softwareVersion;
    s.lastUsedIP = ip;
    s.lastUsedMAC = mac;
    XsaveSystemXML();
}

void XSystemSetting::XsaveSystemDeviceXML()
{
    using namespace XSystemSettingInitDetail;

    // The message thread and the Pelorand service's thread both save.
    const juce::ScopedLock lock (systemDeviceSaveLock);

    if (! C_classInitialized)
        XsingletonInitialization();

    auto* record = C_Singleton.systemDevice.get();

    if (record == nullptr || ! juce::File::isAbsolutePath (C_Singleton.appDataFolder))
    {
        XLogger::Xlog (XLOG_ERROR, "XSystemSetting->XsaveSystemDeviceXML: No system device or no application data folder");
        return;
    }

    XXMLUtility::XwriteDocument (systemDeviceFile(), QUELTO_XML_TYPE_GENERAL, [record] (juce::OutputStream* stream)
    {
        return XXMLUtility::XappendText (stream, "\n<DEVICE")
            && record->XupdateDeviceIDXMLAttribute (stream)
            && XXMLUtility::XappendText (stream, ">")
            && XXMLUtility::XappendText (stream, "\n</DEVICE>\n");
    }, true); // the record carries the unit's local password
}
