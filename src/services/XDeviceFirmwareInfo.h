#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** One firmware version of a kind of device. Shared: a reader that holds a pointer keeps the
    record alive across a reload of the catalogue. */
class XFirmwareVersionDesc : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XFirmwareVersionDesc>;

    juce::String firmwareName;
    juce::String firmwareVersion;
    /** Full path inside the firmware cache folder. */
    juce::String cacheFile;
    juce::String downloadURL;
    juce::String descriptionName;
    bool unzip = false;
    bool cached = false;
    bool downloadPending = false;
};

/** The versions of one boot ID, in file order. */
class XFirmwareVersionList : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XFirmwareVersionList>;
    juce::ReferenceCountedArray<XFirmwareVersionDesc> versions;
};

/** The firmware catalogue, read from "FirmwareVersion.xml" in the application data folder.
    One instance, held by the settings; its operations are static and act on that instance.

    A reload builds the new contents apart and swaps them in under the lock; lists and records
    that readers still hold stay valid until they let go of them. */
class XDeviceFirmwareInfo
{
public:
    XDeviceFirmwareInfo();
    ~XDeviceFirmwareInfo();

    /** Rebuilds the catalogue from the firmware list file. */
    static void XloadFirmwareListFromFile();

    /** The versions of a boot ID, or null when the catalogue has none. */
    static XFirmwareVersionList::Ptr XgetFirmwareList (short bootID);

    /** The boot IDs of the accepted entries, in file order. */
    static juce::Array<short> XgetBootIDs();

    /** The release note of a version's description name; empty when there is none. */
    static juce::String XgetReleaseNote (const juce::String& descriptionName);

    /** Empties the catalogue. */
    static void XcleanupList();

    /** Name of the list file and of the cache folder. */
    static const char* const C_listFileName;
    static const char* const C_cacheFolderName;

private:
    juce::CriticalSection lock;
    std::map<short, XFirmwareVersionList::Ptr> versionLists;
    /** Release notes by description name. */
    std::map<juce::String, juce::String> releaseNotes;
    juce::Array<short> bootIDs;

    JUCE_DECLARE_NON_COPYABLE (XDeviceFirmwareInfo)
};
