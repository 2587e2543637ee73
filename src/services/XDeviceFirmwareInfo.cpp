/*
 * Reads the firmware list file into version lists by boot ID, release notes by name, and the boot
 * IDs in file order. A load empties these, walks the root's children once for firmware of the
 * current edition and once for the notes, and swaps the finished containers in. The getters return
 * copies or counted pointers, which stay usable after a later load. If the file cannot be read,
 * the containers stay empty.
 */
#include "services/XDeviceFirmwareInfo.h"

#include "services/XLogger.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

const char* const XDeviceFirmwareInfo::C_listFileName = "FirmwareVersion.xml";
const char* const XDeviceFirmwareInfo::C_cacheFolderName = "FirmwareCache";

XDeviceFirmwareInfo::XDeviceFirmwareInfo() = default;

XDeviceFirmwareInfo::~XDeviceFirmwareInfo() = default;

namespace XDeviceFirmwareInfoDetail
{
    XDeviceFirmwareInfo& catalogue()
    {
        return XSystemSetting::C_Singleton.firmwareCatalogue;
    }
}

void XDeviceFirmwareInfo::XcleanupList()
{
    auto& c = XDeviceFirmwareInfoDetail::catalogue();
    // These take over the old contents and, being declared before the lock, free them after it is
    // released here; during a load the caller still holds it.
    std::map<short, XFirmwareVersionList::Ptr> lists;
    std::map<juce::String, juce::String> notes;
    juce::Array<short> ids;

    const juce::ScopedLock sl (c.lock);
    c.versionLists.swap (lists);
    c.releaseNotes.swap (notes);
    c.bootIDs.swapWith (ids);
}

void XDeviceFirmwareInfo::XloadFirmwareListFromFile()
{
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    auto& c = XDeviceFirmwareInfoDetail::catalogue();
    const juce::String folder = XSystemSetting::C_Singleton.appDataFolder;
    const juce::File listFile (folder + "/" + C_listFileName);
    const juce::File cacheFolder (folder + "/" + C_cacheFolderName);

    // Covers emptying, reading and swapping, so a getter on another thread waits for the whole
    // load instead of finding nothing.
    const juce::ScopedLock sl (c.lock);
    XcleanupList();

    const auto root = juce::File::isAbsolutePath (folder) ? XXMLUtility::XreadXMLFile (listFile) : nullptr;

    if (root == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDeviceFirmwareInfo::XloadFirmwareListFromFile: File not found");
        return;
    }

    XSystemSetting::C_Singleton.firmwareListVersion = root->getStringAttribute ("FIRMWARE_FILE_VERSION");
    const auto& edition = XOem::C_oemName[XOem::XcurrentIndex()];

    std::map<short, XFirmwareVersionList::Ptr> lists;
    juce::Array<short> ids;

    for (auto* firmware = root->getFirstChildElement(); firmware != nullptr; firmware = firmware->getNextElement())
    {
        if (! XXMLUtility::XtagIs (firmware, "FIRMWARE"))
            continue;

        const auto name = firmware->getStringAttribute ("NAME");
        // The low 16 bits become a signed short: 8001 is 32769 and is stored as -32767, so
        // XgetFirmwareList must be asked with an ID converted the same way. A missing BOOT_ID
        // reads as 0 and is passed over below.
        const auto bootID = (short) (juce::uint16) (firmware->getStringAttribute ("BOOT_ID").getHexValue32() & 0xffff);

        // The edition's name may be just a part of OEM, so one entry can serve several editions.
        if (name.isEmpty() || bootID == 0 || ! firmware->getStringAttribute ("OEM").contains (edition))
            continue;

        XFirmwareVersionList::Ptr list (new XFirmwareVersionList());

        for (auto* version = firmware->getFirstChildElement(); version != nullptr; version = version->getNextElement())
        {
            if (! XXMLUtility::XtagIs (version, "VERSION"))
                continue;

            juce::File cacheFile;

            if (! XUtility::XresolveInsideFolder (cacheFolder, version->getStringAttribute ("FW_FILE"), cacheFile))
            {
                XLogger::Xlog (XLOG_ERROR, "XDeviceFirmwareInfo->XloadFirmwareListFromFile: FW_FILE \""
                                           + version->getStringAttribute ("FW_FILE") + "\" leaves the firmware cache; version skipped");
                continue;
            }

            XFirmwareVersionDesc::Ptr desc (new XFirmwareVersionDesc());
            desc->firmwareName = name;
            desc->firmwareVersion = version->getStringAttribute ("FW_VERSION");
            desc->cacheFile = cacheFile.getFullPathName();
            desc->downloadURL = version->getStringAttribute ("FW_URL");
            desc->unzip = XXMLUtility::XreadFlag (version, "UNZIP");
            desc->descriptionName = version->getStringAttribute ("FW_DESC_NAME");
            desc->cached = cacheFile.existsAsFile();
            list->versions.add (desc);
        }

        // Entered even when no version was kept, so XgetFirmwareList can return an empty list as
        // well as null.
        lists[bootID] = list;
        ids.add (bootID);
    }

    std::map<juce::String, juce::String> notes;

    for (auto* description = root->getFirstChildElement(); description != nullptr; description = description->getNextElement())
    {
        if (! XXMLUtility::XtagIs (description, "VERSION_DESC"))
            continue;

        juce::String text;

        for (auto* line = description->getFirstChildElement(); line != nullptr; line = line->getNextElement())
            if (XXMLUtility::XtagIs (line, "DESC"))
                text << line->getStringAttribute ("TEXT") << "\n";

        // Two DESC lines, A and B, give A and B each followed by a newline. A later element with
        // the same DESC_NAME replaces the text.
        notes[description->getStringAttribute ("DESC_NAME")] = text;
    }

    c.versionLists.swap (lists);
    c.releaseNotes.swap (notes);
    c.bootIDs.swapWith (ids);
}

XFirmwareVersionList::Ptr XDeviceFirmwareInfo::XgetFirmwareList (short bootID)
{
    auto& c = XDeviceFirmwareInfoDetail::catalogue();
    const juce::ScopedLock sl (c.lock);
    const auto found = c.versionLists.find (bootID);
    // The counted pointer is copied while the lock is held, so a load on another thread cannot
    // free the list first. An unknown boot ID gives null.
    return found != c.versionLists.end() ? found->second : nullptr;
}

juce::Array<short> XDeviceFirmwareInfo::XgetBootIDs()
{
    auto& c = XDeviceFirmwareInfoDetail::catalogue();
    const juce::ScopedLock sl (c.lock);
    return c.bootIDs;
}

juce::String XDeviceFirmwareInfo::XgetReleaseNote (const juce::String& descriptionName)
{
    auto& c = XDeviceFirmwareInfoDetail::catalogue();
    const juce::ScopedLock sl (c.lock);
    const auto found = c.releaseNotes.find (descriptionName);
    // An unknown name and a note without DESC lines both give an empty string.
    return found != c.releaseNotes.end() ? found->second : juce::String();
}
