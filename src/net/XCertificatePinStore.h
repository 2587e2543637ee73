#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <utility>
#include <vector>

/** The certificates of units, pinned per unit the first time each unit is seen: the SHA-256
    fingerprint of the unit's certificate by its 64-bit device ID, kept in
    "DeviceCertificates.xml" in the application data folder (only in memory while that folder
    is not set). Safe on any thread.

    Other instances of the program pin in the same file: a first sight, another certificate, a
    replacement and a forget read the file again under the lock beside it (XFileLock) and
    merge it with what this instance changed since it last read or wrote it, so a pin another
    instance took is the pin here too and is never put over by this one's first sight. A
    record's attributes this program does not know stay as they are. */
class XCertificatePinStore
{
public:
    XCertificatePinStore() = delete;

    enum class Result
    {
        pinnedNow,   // first sight: the fingerprint is now the unit's pin
        matches,     // the pinned certificate
        changed      // another certificate than the pinned one
    };

    /** Compares the fingerprint (64 hex digits) with the unit's pin, pinning it when the unit
        has none yet. */
    static Result XcheckAndPin (juce::uint64 deviceID, const juce::String& fingerprint);

    /** The unit's pinned fingerprint; empty when none. */
    static juce::String XgetPinnedFingerprint (juce::uint64 deviceID);

    /** Makes the presented fingerprint the unit's pin in place of the pinned one (the user
        accepted the unit's new certificate); false, and nothing changed, when the unit's pin is
        no longer the one named. */
    static bool XreplacePin (juce::uint64 deviceID, const juce::String& pinned, const juce::String& presented);

    /** Drops the unit's pin (a unit that legitimately got a new certificate); the next
        certificate it presents is pinned anew. */
    static void XforgetCertificate (juce::uint64 deviceID);

    /** The file of the pins in the current application data folder (empty when not set). */
    static juce::File XgetStoreFile();

    /** A unit's pin: the fingerprint and the record's other attributes, kept as read. */
    struct Record
    {
        juce::String fingerprint;
        std::vector<std::pair<juce::String, juce::String>> others;
    };

private:
    /** Reads the file again when the application data folder differs from the one read. */
    static void xloadIfNeeded();
    static std::map<juce::uint64, Record> xreadStore();

    /** The pins on disk with this instance's changes since its base (the file's lock held). */
    static void xmergeWithStore();
    static void xsave();

    static juce::CriticalSection C_lock;
    static std::map<juce::uint64, Record> C_pins;
    /** The pins as this instance last read or wrote the file. */
    static std::map<juce::uint64, Record> C_base;
    static juce::String C_loadedFolder;
    static bool C_loaded;
};
