#pragma once

#include <juce_core/juce_core.h>

/** The schematic document of a DSP device as the bytes the unit keeps, with the project
    identity that goes with it. Cached per device in "_Schematic.xml". */
class XDSPQueltoSchematic : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDSPQueltoSchematic>;

    /** The device, the project's PROJECT_ID and its power-on preset. */
    void XsetDeviceID (juce::uint64 deviceID, const juce::String& projectID, juce::uint16 powerOnPreset);

    /** The 64-bit unit IDs of the project group. */
    void XsetProjectGroupID (const juce::Array<juce::int64>& groupIDs) { projectGroupIDs = groupIDs; }

    /** A new buffer of that size (not initialised) for the document, returned to be filled. */
    unsigned char* XcreateSchematicBuffer (juce::uint32 size);

    /** The same for a size a unit reports, before its schematic is read back: null, with
        nothing allocated and the refusal logged behind the caller's prefix, when the size is
        above the most the transfer can carry (limit). */
    unsigned char* XcreateReadBackBuffer (juce::uint32 size, juce::uint32 limit, const juce::String& caller);

    /** MD5 of the buffer, stored and returned. */
    juce::String XgenerateHash();

    /** Forgets the document (its unit was found holding none): no bytes, no hash. */
    void XforgetDesign() { buffer.reset(); hashText = {}; }

    /** The buffer into the device's cache file; false for device ID 0 or a failed write (the
        old file stays). */
    bool XwriteToCacheFile();

    /** The device's cache file, of any length, as the buffer; false (image unchanged) for
        device ID 0 or a missing or unreadable file. */
    bool XloadFromCacheFile();

    juce::uint64 XgetDeviceID() const noexcept { return deviceID; }
    const juce::String& XgetProjectID() const noexcept { return projectID; }
    juce::uint16 XgetPowerOnPreset() const noexcept { return powerOnPreset; }
    const juce::Array<juce::int64>& XgetProjectGroupIDs() const noexcept { return projectGroupIDs; }
    const juce::String& XgetHashText() const noexcept { return hashText; }
    const unsigned char* XgetBuffer() const noexcept { return static_cast<const unsigned char*> (buffer.getData()); }
    juce::uint32 XgetBufferSize() const noexcept { return (juce::uint32) buffer.getSize(); }

private:
    juce::uint64 deviceID = 0;
    juce::String projectID;
    juce::uint16 powerOnPreset = 1000;
    juce::Array<juce::int64> projectGroupIDs;
    juce::String hashText;
    juce::MemoryBlock buffer;
};
