/*
 * Keeps one certificate fingerprint per device ID in memory and in an XML file that several
 * running instances may share. C_pins is the working set and C_base the store as last read or
 * written, so their difference is what this instance changed. A change takes C_lock, then the file
 * lock, merges the pins on disk into C_pins, and only then edits and saves. xloadIfNeeded,
 * xmergeWithStore and xsave take no lock themselves and rely on the caller holding C_lock.
 */
#include "net/XCertificatePinStore.h"

#include "services/XFileLock.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XThreeWayMerge.h"
#include "services/XXMLUtility.h"

juce::CriticalSection XCertificatePinStore::C_lock;
std::map<juce::uint64, XCertificatePinStore::Record> XCertificatePinStore::C_pins;
std::map<juce::uint64, XCertificatePinStore::Record> XCertificatePinStore::C_base;
juce::String XCertificatePinStore::C_loadedFolder;
bool XCertificatePinStore::C_loaded = false;

namespace XCertificatePinStoreDetail
{
    const char* const fileName = "DeviceCertificates.xml";

    // 64 hex digits are the 32 bytes of a SHA-256. Capitals fail, so callers convert to lower case
    // first.
    bool isFingerprint (const juce::String& text)
    {
        return text.length() == 64 && text.containsOnly ("0123456789abcdef");
    }

    juce::String currentFolder()
    {
        if (! XSystemSetting::C_classInitialized)
            XSystemSetting::XsingletonInitialization();

        const auto folder = XSystemSetting::C_Singleton.appDataFolder;
        // An empty result turns the file off: XgetStoreFile gives no file, reads find no pins and
        // xsave returns early, so pins live in memory.
        return juce::File::isAbsolutePath (folder) ? folder : juce::String();
    }

    using Pins = std::map<juce::uint64, XCertificatePinStore::Record>;

    /** A record's whole text: the fingerprint, then the attributes this program does not know
        (a later version's), in their order. */
    juce::String textOf (const XCertificatePinStore::Record& record)
    {
        // Serves both as the XML written by xsave and as the value the merge compares, so a
        // difference in an unknown attribute counts as a change too.
        auto text = "SHA256=\"" + record.fingerprint + "\"";

        for (const auto& [name, value] : record.others)
            text << " " << name << "=\"" << XXMLUtility::XconvertTextForXML (value) << "\"";

        return text;
    }

    XThreeWayMerge::Entries entriesOf (const Pins& pins)
    {
        XThreeWayMerge::Entries entries;

        for (const auto& [id, record] : pins)
            entries.emplace_back (juce::String (id), textOf (record));

        return entries;
    }
}

juce::File XCertificatePinStore::XgetStoreFile()
{
    const auto folder = XCertificatePinStoreDetail::currentFolder();
    return folder.isEmpty() ? juce::File() : juce::File (folder).getChildFile (XCertificatePinStoreDetail::fileName);
}

std::map<juce::uint64, XCertificatePinStore::Record> XCertificatePinStore::xreadStore()
{
    using namespace XCertificatePinStoreDetail;
    Pins pins;
    const auto file = XgetStoreFile();

    if (file == juce::File() || ! file.existsAsFile())
        return pins;

    const auto root = XXMLUtility::XreadXMLFile (file);
    const auto* list = XXMLUtility::XfindFirstChild (root.get(), "DEVICE_CERTIFICATES");

    if (list == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCertificatePinStore->xreadStore: No certificate list in " + file.getFullPathName());
        return pins;
    }

    for (auto* entry = list->getFirstChildElement(); entry != nullptr; entry = entry->getNextElement())
    {
        // A missing or non-numeric ID parses to 0, which the check below rejects.
        const auto id = (juce::uint64) entry->getStringAttribute ("ID").getLargeIntValue();
        const auto fingerprint = entry->getStringAttribute ("SHA256").toLowerCase();

        if (! XXMLUtility::XtagIs (entry, "CERTIFICATE") || id == 0 || ! isFingerprint (fingerprint))
        {
            XLogger::Xlog (XLOG_ERROR, "XCertificatePinStore->xreadStore: Skipping a malformed entry in " + file.getFullPathName());
            continue;
        }

        Record record { fingerprint, {} };

        for (int i = 0; i < entry->getNumAttributes(); ++i)
            if (const auto name = entry->getAttributeName (i); name != "ID" && name != "SHA256")
                record.others.emplace_back (name, entry->getAttributeValue (i));

        // With a repeated ID the last entry wins.
        pins[id] = std::move (record);
    }

    return pins;
}

void XCertificatePinStore::xloadIfNeeded()
{
    const auto folder = XCertificatePinStoreDetail::currentFolder();

    if (C_loaded && folder == C_loadedFolder)
        return;

    C_loaded = true;
    C_loadedFolder = folder;
    // Pins held for an earlier folder are replaced, not carried over. Equal maps mean that nothing
    // has been changed here yet.
    C_pins = xreadStore();
    C_base = C_pins;
}

void XCertificatePinStore::xmergeWithStore()
{
    using namespace XCertificatePinStoreDetail;
    const auto disk = xreadStore();
    const auto diskEntries = entriesOf (disk);

    // Another instance's pins stand: a pin this one took since is never put over one on disk
    // (the first seen is the pin); its replacements and forgets are the user's and go through.
    const auto merged = XThreeWayMerge::Xmerge (entriesOf (C_base), entriesOf (C_pins), diskEntries, XThreeWayMerge::BothAdded::keepTheirs);
    // The merge works on texts, so each one is turned back into a record by finding the side it
    // came from, disk first. Example: unit 7 absent from C_base, A in C_pins and B on disk is a
    // case of both added; keepTheirs settles on B, and the record is taken from disk.
    Pins pins;

    for (const auto& [idText, text] : merged)
    {
        const auto id = (juce::uint64) idText.getLargeIntValue();

        if (const auto onDisk = disk.find (id); onDisk != disk.end() && textOf (onDisk->second) == text)
            pins[id] = onDisk->second;
        else if (const auto held = C_pins.find (id); held != C_pins.end())
            pins[id] = held->second;
    }

    // Replaced after the loop, which still looks records up in the old C_pins. With disk as the
    // new base, what differs is this instance's unsaved work.
    C_pins = std::move (pins);
    C_base = disk;
}

void XCertificatePinStore::xsave()
{
    using namespace XCertificatePinStoreDetail;
    const auto target = XgetStoreFile();

    if (target == juce::File())
        return;

    const auto written = XXMLUtility::XwriteDocument (target, QUELTO_XML_TYPE_GENERAL, [] (juce::OutputStream* stream)
    {
        bool ok = XXMLUtility::XappendText (stream, "\n<DEVICE_CERTIFICATES>");

        // After the first failed append ok stays false, so nothing more is written and the failure
        // is returned.
        for (const auto& [id, record] : C_pins)
            ok = ok && XXMLUtility::XappendText (stream, "\n<CERTIFICATE ID=\"" + juce::String (id) + "\" " + textOf (record) + "></CERTIFICATE>");

        return ok && XXMLUtility::XappendText (stream, "\n</DEVICE_CERTIFICATES>\n");
    });

    // After a failed write C_base keeps the disk's state, so the change still counts as this
    // instance's own and can go out with a later save.
    if (written)
        C_base = C_pins;
    else
        XLogger::Xlog (XLOG_ERROR, "XCertificatePinStore->xsave: Cannot write " + target.getFullPathName());
}

XCertificatePinStore::Result XCertificatePinStore::XcheckAndPin (juce::uint64 deviceID, const juce::String& fingerprint)
{
    const juce::ScopedLock lock (C_lock);
    xloadIfNeeded();
    const auto presented = fingerprint.toLowerCase();

    // The usual case ends here without touching the file.
    if (const auto found = C_pins.find (deviceID); found != C_pins.end() && found->second.fingerprint == presented)
        return Result::matches;

    // A first sight, or another certificate: what another instance pinned or replaced since
    // this one read the store counts, under the lock beside the file, before anything is pinned.
    const XFileLock fileLock (XgetStoreFile());
    xmergeWithStore();

    // The merge may have brought in a pin, so the unit is looked up again. A differing one is
    // reported and left as it is; replacing it is up to XreplacePin.
    if (const auto found = C_pins.find (deviceID); found != C_pins.end())
        return found->second.fingerprint == presented ? Result::matches : Result::changed;

    C_pins[deviceID] = Record { presented, {} };
    xsave();
    return Result::pinnedNow;
}

juce::String XCertificatePinStore::XgetPinnedFingerprint (juce::uint64 deviceID)
{
    const juce::ScopedLock lock (C_lock);
    xloadIfNeeded();
    const auto found = C_pins.find (deviceID);
    return found != C_pins.end() ? found->second.fingerprint : juce::String();
}

bool XCertificatePinStore::XreplacePin (juce::uint64 deviceID, const juce::String& pinned, const juce::String& presented)
{
    const juce::ScopedLock lock (C_lock);
    xloadIfNeeded();
    const XFileLock fileLock (XgetStoreFile());
    xmergeWithStore();
    const auto found = C_pins.find (deviceID);

    // Compare and replace: a unit forgotten or pinned anew since the caller read pinned is
    // refused, as is a presented text that is no fingerprint.
    if (found == C_pins.end() || found->second.fingerprint != pinned.toLowerCase()
        || ! XCertificatePinStoreDetail::isFingerprint (presented.toLowerCase()))
        return false;

    // Only the fingerprint changes; the record's other attributes are kept.
    found->second.fingerprint = presented.toLowerCase();
    xsave();
    return true;
}

void XCertificatePinStore::XforgetCertificate (juce::uint64 deviceID)
{
    const juce::ScopedLock lock (C_lock);
    xloadIfNeeded();
    const XFileLock fileLock (XgetStoreFile());
    xmergeWithStore();

    // Once forgotten, a unit is a first sight again for XcheckAndPin, which pins the certificate
    // it is given. An unknown ID leaves the file unwritten.
    if (C_pins.erase (deviceID) > 0)
        xsave();
}
