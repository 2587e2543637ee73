#include "services/XSystemSetting.h"

#include "services/XLogger.h"
#include "services/XTextTables.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <juce_data_structures/juce_data_structures.h>

namespace XSystemSettingInitDetail
{
    const char* const subFolders[] = { "FirmwareCache", "DSPDesignTemplate", "LuaDriverCache" };

    void createFolder (const juce::String& path)
    {
        const juce::File folder (path);

        if (path.isEmpty() || ! folder.exists())
            folder.createDirectory();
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
    JUCE_ASSERT_MESSAGE_THREAD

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

    // The text tables may have loaded ahead of the logger; their problems are logged now.
    for (const auto& problem : XTextTables::XgetLoadErrors())
        XLogger::Xlog (XLOG_ERROR, problem);

    XapplyLanguageToTextTables();

    if (C_userInterfaceStartUp)
        C_userInterfaceStartUp();

    XDeviceFirmwareInfo::XloadFirmwareListFromFile();
    XDSPDesignInfo::XloadDesignListFromFile();
}
