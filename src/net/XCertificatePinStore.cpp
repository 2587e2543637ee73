#include "net/XCertificatePinStore.h"

#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XXMLUtility.h"

juce::CriticalSection XCertificatePinStore::C_lock;
std::map<juce::uint64, juce::String> XCertificatePinStore::C_pins;
juce::String XCertificatePinStore::C_loadedFolder;
bool XCertificatePinStore::C_loaded = false;

namespace XCertificatePinStoreDetail
{
    const char* const fileName = "DeviceCertificates.xml";

    bool isFingerprint (const juce::String& text)
    {
        return text.length() == 64 && text.containsOnly ("0123456789abcdef");
    }

    juce::String currentFolder()
    {
        if (! XSystemSetting::C_classInitialized)
            XSystemSetting::XsingletonInitialization();

        const auto folder = XSystemSetting::C_Singleton.appDataFolder;
        return juce::File::isAbsolutePath (folder) ? folder : juce::String();
    }
}

juce::File XCertificatePinStore::XgetStoreFile()
{
    const auto folder = XCertificatePinStoreDetail::currentFolder();
    return folder.isEmpty() ? juce::File() : juce::File (folder).getChildFile (XCertificatePinStoreDetail::fileName);
}

void XCertificatePinStore::xloadIfNeeded()
{
    using namespace XCertificatePinStoreDetail;
    const auto folder = currentFolder();

    if (C_loaded && folder == C_loadedFolder)
        return;

    C_pins.clear();
    C_loaded = true;
    C_loadedFolder = folder;

    const auto file = XgetStoreFile();

    if (! file.existsAsFile())
        return;

    const auto root = XXMLUtility::XreadXMLFile (file);
    const auto* list = XXMLUtility::XfindFirstChild (root.get(), "DEVICE_CERTIFICATES");

    if (list == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCertificatePinStore->xloadIfNeeded: No certificate list in " + file.getFullPathName());
        return;
    }

    for (auto* entry = list->getFirstChildElement(); entry != nullptr; entry = entry->getNextElement())
    {
        const auto id = (juce::uint64) entry->getStringAttribute ("ID").getLargeIntValue();
        const auto fingerprint = entry->getStringAttribute ("SHA256").toLowerCase();

        if (XXMLUtility::XtagIs (entry, "CERTIFICATE") && id != 0 && isFingerprint (fingerprint))
            C_pins[id] = fingerprint;
        else
            XLogger::Xlog (XLOG_ERROR, "XCertificatePinStore->xloadIfNeeded: Skipping a malformed entry in " + file.getFullPathName());
    }
}

void XCertificatePinStore::xsave()
{
    const auto target = XgetStoreFile();

    if (target == juce::File())
        return;

    const auto written = XXMLUtility::XwriteDocument (target, QUELTO_XML_TYPE_GENERAL, [] (juce::OutputStream* stream)
    {
        bool ok = XXMLUtility::XappendText (stream, "\n<DEVICE_CERTIFICATES>");

        for (const auto& pin : C_pins)
            ok = ok && XXMLUtility::XappendText (stream, "\n<CERTIFICATE ID=\"" + juce::String (pin.first)
                                                              + "\" SHA256=\"" + pin.second + "\"></CERTIFICATE>");

        return ok && XXMLUtility::XappendText (stream, "\n</DEVICE_CERTIFICATES>\n");
    });

    if (! written)
        XLogger::Xlog (XLOG_ERROR, "XCertificatePinStore->xsave: Cannot write " + target.getFullPathName());
}

XCertificatePinStore::Result XCertificatePinStore::XcheckAndPin (juce::uint64 deviceID, const juce::String& fingerprint)
{
    const juce::ScopedLock lock (C_lock);
    xloadIfNeeded();

    const auto found = C_pins.find (deviceID);

    if (found != C_pins.end())
        return found->second == fingerprint.toLowerCase() ? Result::matches : Result::changed;

    C_pins[deviceID] = fingerprint.toLowerCase();
    xsave();
    return Result::pinnedNow;
}

juce::String XCertificatePinStore::XgetPinnedFingerprint (juce::uint64 deviceID)
{
    const juce::ScopedLock lock (C_lock);
    xloadIfNeeded();
    const auto found = C_pins.find (deviceID);
    return found != C_pins.end() ? found->second : juce::String();
}

bool XCertificatePinStore::XreplacePin (juce::uint64 deviceID, const juce::String& pinned, const juce::String& presented)
{
    const juce::ScopedLock lock (C_lock);
    xloadIfNeeded();
    const auto found = C_pins.find (deviceID);

    if (found == C_pins.end() || found->second != pinned.toLowerCase()
        || ! XCertificatePinStoreDetail::isFingerprint (presented.toLowerCase()))
        return false;

    found->second = presented.toLowerCase();
    xsave();
    return true;
}

void XCertificatePinStore::XforgetCertificate (juce::uint64 deviceID)
{
    const juce::ScopedLock lock (C_lock);
    xloadIfNeeded();

    if (C_pins.erase (deviceID) > 0)
        xsave();
}
