#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XLuaDeviceDriverDefinitionLibrary.h"

#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XXMLUtility.h"

#include <juce_events/juce_events.h>

namespace XDefinitionLibraryManagerLuaDetail
{
    /** Reads an element over an existing definition of the library or a new one and hands it
        to the library's add; a definition built here and not kept is freed. */
    template <typename DefinitionType>
    void reloadInto (XObjectDefinitionLibrary& library, const juce::XmlElement& element, juce::uint32 definitionID,
                     const juce::String& invalidText, bool refreshStatus)
    {
        auto* existing = dynamic_cast<DefinitionType*> (library.XgetDefinition (definitionID));
        std::unique_ptr<DefinitionType> built;

        if (existing == nullptr)
        {
            built = std::make_unique<DefinitionType>();
            existing = built.get();
        }

        if (existing->XloadXML (&element) == 0)
        {
            XLogger::Xlog (XLOG_ERROR, invalidText);
            return;
        }

        if constexpr (std::is_same_v<DefinitionType, XLuaDeviceDriverDefinition>)
            if (refreshStatus)
                existing->XupdateDriverDefinitionStatus();

        if (library.xaddDefinition (existing))
            built.release();
    }

    /** The line that tells the user a driver did not install from its file. */
    void reportInstallFailure (juce::String& report, juce::uint32 driverID, const juce::String& path)
    {
        report << "Lua Driver ID : " << juce::String (driverID) << " Error loading in driver definition cache file : " << path << "\n";
    }
}

void XLuaDriverDownloadListener::XfileDownloadCompleted (juce::String localFileName, bool succeeded)
{
    // The loader's thread must not touch the libraries: the work goes to the message thread.
    juce::MessageManager::callAsync ([localFileName, succeeded]
    {
        XDefinitionLibraryManager::XluaDriverDownloadCompleted (localFileName, succeeded);
    });
}

//==============================================================================
void XDefinitionLibraryManager::XreloadDeviceAndDriverFromConfigFile()
{
    JUCE_ASSERT_MESSAGE_THREAD

    using namespace XDefinitionLibraryManagerLuaDetail;

    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    const juce::File file (XSystemSetting::C_Singleton.appDataFolder + "/LuaOfficalDriver.xml");

    if (XSystemSetting::C_Singleton.appDataFolder.isEmpty() || ! file.existsAsFile())
    {
        XLogger::Xlog (XLOG_ERROR, "XDefinitionLibraryManager::XloadLuaOfficalDriverListFromFile: File not found");
        return;
    }

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    juce::String error;
    const auto root = XXMLUtility::XparseXMLData (bytes.getData(), bytes.getSize(), error);

    if (root == nullptr)
        return;

    auto& m = C_Singleton;

    for (auto* list : root->getChildIterator())
    {
        if (! XXMLUtility::XtagIs (list, "LUA_DRIVER_LIST"))
            continue;

        XSystemSetting::C_Singleton.luaDriverListVersion = list->getStringAttribute ("DRIVER_FILE_VERSION");

        for (auto* element : list->getChildIterator())
        {
            if (! XXMLUtility::XtagIs (element, "DEFINITION"))
                continue;

            const auto driverID = (juce::uint32) XXMLUtility::XreadInt (element, "ID");

            if (driverID == 0)
                continue;

            reloadInto<XLuaDeviceDriverDefinition> (m.luaDriverLibrary, *element, driverID,
                "XLuaDeviceDriverDefinitionLibrary::XreloadComponentDefinition: Invalid definition detected!! Skipping definition!", true);
            reloadInto<XVarnelDeviceDefinition> (m.varnelDeviceLibrary, *element, driverID,
                "XVarnelDeviceDefinitionLibrary::XreloadComponentDefinition: Invalid definition detected!! Skipping definition!", false);
        }
    }
}

bool XDefinitionLibraryManager::XreInstallSpecificLuaDriverDefinition (juce::uint32 driverID, juce::String& error)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (driverID == 0)
        return true;

    auto& m = C_Singleton;
    const auto path = XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (driverID);

    if (m.luaDriverLibrary.XreInstallLuaDriverXML (path) && m.varnelDeviceLibrary.XreInstallLuaDriverDeviceXML (path))
    {
        if (XLuaDeviceDriverDefinition::XisCustomDriverID (driverID))
        {
            auto& installed = XSystemSetting::C_Singleton.installedLuaDrivers;

            if (! installed.contains (driverID))
                installed.add (driverID);

            XSystemSetting::C_Singleton.settingsModified = true;
            XSystemSetting::XsaveSystemXML();
        }

        return true;
    }

    XDefinitionLibraryManagerLuaDetail::reportInstallFailure (error, driverID, path);
    return false;
}

void XDefinitionLibraryManager::XremoveLuaDeviceAndDriverID (juce::uint32 driverID)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* driver = dynamic_cast<XLuaDeviceDriverDefinition*> (C_Singleton.luaDriverLibrary.XgetDefinition (driverID)))
        driver->removedMark = true;

    if (auto* device = dynamic_cast<XVarnelDeviceDefinition*> (XgetDefinition (driverID)))
        device->removedMark = true;
}

XLuaDeviceDriverDefinition* XDefinitionLibraryManager::XgetLuaDeviceDriverDefinition (juce::uint32 driverID)
{
    if (auto* driver = dynamic_cast<XLuaDeviceDriverDefinition*> (C_Singleton.luaDriverLibrary.XgetDefinition (driverID)))
        return driver;

    XLogger::Xlog (XLOG_WARNING, "XDefinitionLibraryManager->XgetLuaDeviceDriverDefinition: Definition ID not found: " + juce::String (driverID));
    return nullptr;
}

juce::uint32 XDefinitionLibraryManager::XsearchLuaDefinitionIDWithSignature (const juce::String& signature)
{
    auto& library = C_Singleton.luaDriverLibrary;
    const auto driverID = (juce::uint32) library.signatureIndex[signature.hashCode64()];

    if (! XLuaDeviceDriverDefinition::XisCustomDriverID (driverID))
        return 0;

    auto* driver = dynamic_cast<XLuaDeviceDriverDefinition*> (library.XgetDefinition (driverID));
    return driver != nullptr && ! driver->removedMark ? driverID : 0;
}

void XDefinitionLibraryManager::XgetListOfAllNonCachedOfficialLuaDriverID (juce::Array<juce::uint32>& list)
{
    list.clear();
    auto& library = C_Singleton.luaDriverLibrary;

    for (auto driverID : library.XgetDefinitionIDList())
        if (auto* driver = dynamic_cast<XLuaDeviceDriverDefinition*> (library.XgetDefinition (driverID));
            driver != nullptr && ! XLuaDeviceDriverDefinition::XisCustomDriverID (driver->ID) && ! driver->cached)
            list.add (driverID);
}

juce::String XDefinitionLibraryManager::XgenerateLuaDriverName (const juce::String& text)
{
    auto result = text;

    while (XLuaDeviceDriverDefinition::C_nameChecker.XisNameUsed (result))
        result = XLuaDeviceDriverDefinition::C_nameChecker.XgenerateName (result);

    return result;
}

juce::String XDefinitionLibraryManager::XgenerateLuaDriverDescription (const juce::String& text)
{
    auto result = text;

    while (XLuaDeviceDriverDefinition::C_descriptionChecker.XisNameUsed (result))
        result = XLuaDeviceDriverDefinition::C_descriptionChecker.XgenerateName (result);

    return result;
}

XLuaDriverInstallReport XDefinitionLibraryManager::XreInstallCachedAndInstalledLuaDrivers()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto& m = C_Singleton;
    juce::String lines;
    const auto failed = [&lines] (juce::uint32 driverID, const juce::String& path)
    {
        XDefinitionLibraryManagerLuaDetail::reportInstallFailure (lines, driverID, path);
    };

    for (auto driverID : m.luaDriverLibrary.XgetDefinitionIDList())
    {
        auto* driver = dynamic_cast<XLuaDeviceDriverDefinition*> (m.luaDriverLibrary.XgetDefinition (driverID));

        if (driver == nullptr || ! driver->cached || driverID == 0)
            continue;

        const auto path = XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (driverID);

        if (path.isNotEmpty() && ! m.luaDriverLibrary.XreInstallLuaDriverXML (path))
            failed (driverID, path);
    }

    XLuaDriverInstallReport report;
    report.cachedDrivers = lines;

    // The settings may name a driver twice; it is installed once.
    juce::Array<juce::uint32> installed;

    for (auto driverID : XSystemSetting::C_Singleton.installedLuaDrivers)
        installed.addIfNotAlreadyThere ((juce::uint32) driverID);

    for (auto driverID : installed)
    {
        const auto path = XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (driverID);

        if (driverID == 0 || path.isEmpty())
            continue;

        XLuaDeviceDriverDefinition::C_maxCustomDriverID = juce::jmax (XLuaDeviceDriverDefinition::C_maxCustomDriverID, driverID);

        if (! (m.luaDriverLibrary.XreInstallLuaDriverXML (path) && m.varnelDeviceLibrary.XreInstallLuaDriverDeviceXML (path)))
            failed (driverID, path);
    }

    if (lines != report.cachedDrivers)
        report.installedDrivers = lines;

    return report;
}

int XDefinitionLibraryManager::XqueueOfficialLuaDriverDownloads (XURLFileLoader& loader)
{
    // Without the application data folder there is no cache folder to download into.
    if (XSystemSetting::C_Singleton.appDataFolder.isEmpty())
    {
        XLogger::Xlog (XLOG_ERROR, "XDefinitionLibraryManager->XqueueOfficialLuaDriverDownloads: No application data folder, no driver downloaded");
        return 0;
    }

    juce::Array<juce::uint32> official;
    XgetListOfAllNonCachedOfficialLuaDriverID (official);
    int queued = 0;

    for (auto driverID : official)
    {
        auto* driver = dynamic_cast<XLuaDeviceDriverDefinition*> (C_Singleton.luaDriverLibrary.XgetDefinition (driverID));

        if (driver != nullptr && ! driver->downloadRequested && driver->DL_URL.isNotEmpty() && XqueueLuaDriverDownload (loader, *driver))
            ++queued;
    }

    if (queued > 0)
    {
        loader.XaddDownloadListener (&C_driverDownloadListener);
        loader.XstartLoader();
    }

    return queued;
}

bool XDefinitionLibraryManager::XdefinesOnlyDriver (const juce::String& path, juce::uint32 driverID)
{
    const auto root = XLuaDriverFile::XreadDriverFile (path, "XDefinitionLibraryManager->XdefinesOnlyDriver: No driver file ",
                                                       "XDefinitionLibraryManager->XdefinesOnlyDriver: Not a Lua driver file: ",
                                                       "XDefinitionLibraryManager->XdefinesOnlyDriver: Cannot parse ");

    if (root == nullptr)
        return false;

    const auto definitions = XLuaDriverFile::XdriverDefinitions (*root);

    for (auto* definition : definitions)
        if ((juce::uint32) definition->getStringAttribute ("ID").getLargeIntValue() != driverID)
            return false;

    return ! definitions.isEmpty();
}

bool XDefinitionLibraryManager::XqueueLuaDriverDownload (XURLFileLoader& loader, XLuaDeviceDriverDefinition& driver)
{
    if (XSystemSetting::C_Singleton.appDataFolder.isEmpty())
    {
        XLogger::Xlog (XLOG_ERROR, "XDefinitionLibraryManager->XqueueLuaDriverDownload: No application data folder, no driver downloaded");
        return false;
    }

    // Driver code runs in the program, so it comes only from servers that prove who they are.
    const juce::URL url (driver.DL_URL);

    if (! url.getScheme().equalsIgnoreCase ("https") || url.getDomain().isEmpty())
    {
        XLogger::Xlog (XLOG_ERROR, "XDefinitionLibraryManager->XqueueLuaDriverDownload: Driver " + juce::String (driver.ID)
                                       + " not downloaded, its address is not an HTTPS address: " + driver.DL_URL);
        return false;
    }

    const juce::File folder (XLuaDeviceDriverDefinition::XgetLuaDriverCachedDirectory());
    folder.createDirectory();
    const auto localFile = XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (driver.ID);
    const bool zip = url.getSubPath().endsWithIgnoreCase (".zip");

    // A driver archive must carry this driver's file, defining this driver and no other;
    // nothing else of it is taken, so another driver's cache file is never overwritten.
    XArchiveCheck check;

    if (zip)
    {
        const auto fileName = juce::File (localFile).getFileName();
        check.requiredEntries.add (fileName);
        check.checkStaged = [fileName, driverID = driver.ID] (const juce::File& staging)
        {
            if (XdefinesOnlyDriver (staging.getChildFile (fileName).getFullPathName(), driverID))
                return true;

            XLogger::Xlog (XLOG_ERROR, "XDefinitionLibraryManager->XqueueLuaDriverDownload: The archive of driver " + juce::String (driverID)
                                       + " does not define that driver; not installed");
            return false;
        };
    }

    if (! loader.XaddFileToLoader (localFile, zip ? folder.getFullPathName() : juce::String(), url.toString (true), zip, XArchiveKind::driver,
                                   std::move (check)))
        return false;

    driver.downloadRequested = true;
    return true;
}

void XDefinitionLibraryManager::XluaDriverDownloadCompleted (const juce::String& localFileName, bool succeeded)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto driverID = (juce::uint32) XLuaDeviceDriverDefinition::XgetLuaDriverIDFromFileName (juce::File (localFileName).getFileName());
    auto* driver = dynamic_cast<XLuaDeviceDriverDefinition*> (C_Singleton.luaDriverLibrary.XgetDefinition (driverID));

    if (driver == nullptr)
        return;

    driver->downloadRequested = false;
    driver->XupdateDriverDefinitionStatus();

    if (! succeeded || ! driver->cached)
        return;

    juce::String error;

    if (! XreInstallSpecificLuaDriverDefinition (driverID, error))
        XLogger::Xlog (XLOG_ERROR, "XDefinitionLibraryManager->XluaDriverDownloadCompleted: " + error.trimEnd());
}
