#include "services/XSystemSetting.h"

#include "services/XInstanceHome.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XStagedWrite.h"
#include "services/XTextTables.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace XSystemSettingInitDetail
{
    /** A file set aside at start-up: where it went (empty when it could not go), and why. */
    struct SetAside
    {
        juce::File file, movedTo;
        juce::String reason, moveFailure;
    };

    std::vector<SetAside> setAside;

    const char* const subFolders[] = { "FirmwareCache", "DSPDesignTemplate", "LuaDriverCache" };

    void createFolder (const juce::String& path)
    {
        const juce::File folder (path);

        if (path.isEmpty() || ! folder.exists())
            folder.createDirectory();
    }
}

//==============================================================================
void XSystemSetting::XsetAsideUnreadableFile (const juce::File& file, const juce::String& reason)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto moved = XStagedWrite::XmoveAside (file);
    XSystemSettingInitDetail::setAside.push_back ({ file, moved ? moved.file : juce::File(), reason, moved ? juce::String() : moved.reason });

    if (moved)
        XLogger::Xlog (XLOG_ERROR, "XSystemSetting->XsetAsideUnreadableFile: " + file.getFullPathName() + " does not read (" + reason
                                       + "); kept as " + moved.file.getFullPathName() + ", the defaults stand in for it");
    else
        XLogger::Xlog (XLOG_ERROR, "XSystemSetting->XsetAsideUnreadableFile: " + file.getFullPathName() + " does not read (" + reason
                                       + ") and cannot be kept aside: " + moved.reason);
}

juce::StringArray XSystemSetting::XtakeUnreadableFileNotices()
{
    JUCE_ASSERT_MESSAGE_THREAD

    juce::StringArray notices;

    for (const auto& file : XSystemSettingInitDetail::setAside)
        notices.add (file.movedTo != juce::File()
                         ? XLiteral::XformatLiteral (XMessageRow::unreadableFileKeptAside, { file.file.getFullPathName(), file.reason, file.movedTo.getFullPathName() })
                         : XLiteral::XformatLiteral (XMessageRow::unreadableFileNotKeptAside, { file.file.getFullPathName(), file.reason, file.moveFailure }));

    XSystemSettingInitDetail::setAside.clear();
    return notices;
}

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

    // This instance's place among the others of the folder; what ended ones left goes now.
    const auto place = XInstanceHome::XgetPlace();

    const auto settingsFile = XgetSettingsFile();

    // A file fixed by hand in an editor may hold a byte of another encoding: it is read
    // anyway. One that still does not read is kept aside, never written over with defaults.
    // What the read says waits for the settings' log switch. What is read is the base of the
    // saves' merge with another instance's saves.
    if (settingsFile.existsAsFile())
    {
        juce::String reason, note;
        const auto root = XXMLUtility::XreadHandEditedXMLFile (settingsFile, reason, {}, &note);
        const auto* element = XXMLUtility::XfindFirstChild (root.get(), "SYSTEM_SETTINGS");

        if (element != nullptr)
            XloadSystemSettingXMLAttribute (element);
        else
            XsetAsideUnreadableFile (settingsFile, root != nullptr ? juce::String ("it holds no SYSTEM_SETTINGS element") : reason);

        XrememberReadSettings (settingsFile, element);

        if (note.isNotEmpty())
            XLogger::Xlog (XLOG_ERROR, note);
    }
    else
    {
        XrememberReadSettings (settingsFile, nullptr);
    }

    s.settingsModified = false;

    XLogger::Xlog (XLOG_INFO, "XSystemSetting->XinitializeApplication: Instance " + juce::String (place) + " of "
                                  + s.appDataFolder + " (" + juce::String ((int) XInstanceHome::XgetOthers().size()) + " others running)");

    // The text tables may have loaded ahead of the logger; their problems are logged now.
    for (const auto& problem : XTextTables::XgetLoadErrors())
        XLogger::Xlog (XLOG_ERROR, problem);

    XapplyLanguageToTextTables();

    if (C_userInterfaceStartUp)
        C_userInterfaceStartUp();

    XDeviceFirmwareInfo::XloadFirmwareListFromFile();
    XDSPDesignInfo::XloadDesignListFromFile();
}
