// The settings' system device record: its start-up and its file. It lives with the identity
// records it is made of, so that the settings themselves need not know the record's class.

#include "services/XSystemSetting.h"

#include "ids/XDeviceID.h"
#include "resources/XResourceLibrary.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

namespace XSystemSettingDeviceDetail
{
    const char* const systemDeviceFileName = "SystemDevice.xml";
    const char* const systemDeviceDefault = "SystemDevice.xml";

    juce::CriticalSection systemDeviceSaveLock;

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

void XSystemDeviceDeleter::operator() (XDeviceID* record) const
{
    delete record;
}

void XSystemSetting::XinitializeSystemDevice (XDeviceID* record, const juce::String& mac, const juce::String& ip,
                                              const juce::StringArray& addresses)
{
    using namespace XSystemSettingDeviceDetail;

    if (! C_classInitialized)
        XsingletonInitialization();

    auto& s = C_Singleton;
    s.systemDevice.reset (record);
    s.localInterfaces = addresses;

    if (record == nullptr)
        return;

    const auto defaults = XXMLUtility::XreadXMLText (XResourceLibrary::XgetResourceText (systemDeviceDefault), "the built-in system device");
    const auto file = systemDeviceFile();

    // A file fixed by hand is read even with a byte of another encoding; one that still does
    // not read is kept aside before the record's defaults are written in its place.
    juce::String reason;
    const auto root = juce::File::isAbsolutePath (s.appDataFolder) && file.existsAsFile() ? XXMLUtility::XreadHandEditedXMLFile (file, reason)
                                                                                         : nullptr;

    if (root == nullptr && file.existsAsFile() && juce::File::isAbsolutePath (s.appDataFolder))
        XsetAsideUnreadableFile (file, reason);

    if (root != nullptr)
    {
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
    using namespace XSystemSettingDeviceDetail;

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

    XXMLUtility::XwriteDocumentIfChanged (systemDeviceFile(), QUELTO_XML_TYPE_GENERAL, [record] (juce::OutputStream* stream)
    {
        return XXMLUtility::XappendText (stream, "\n<DEVICE")
            && record->XupdateDeviceIDXMLAttribute (stream)
            && XXMLUtility::XappendText (stream, ">")
            && XXMLUtility::XappendText (stream, "\n</DEVICE>\n");
    }, true); // the record carries the unit's local password
}
