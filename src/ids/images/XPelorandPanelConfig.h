#pragma once

#include <juce_core/juce_core.h>

/** The compiled configuration of a control panel (touch and PC panels, wall controllers,
    control processors) and the protocol descriptions of the 3rd-party protocols it uses.
    Cached per device in "_Panel.xml". */
class XPelorandPanelConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XPelorandPanelConfig>;

    /** A new configuration buffer of that length (not initialised), returned to be filled. */
    unsigned char* XcreatePanelConfigBuffer (juce::uint32 length);
    /** A new buffer for the protocol-description XML of the panel's 3rd-party protocols. */
    unsigned char* XcreatePanelGenericProtocolBuffer (juce::uint32 length);

    /** MD5 of the configuration buffer, stored and returned. */
    juce::String XgenerateHash();

    /** The configuration buffer into the device's cache file; false for device ID 0 or a failed
        write (the old file stays). */
    bool XwriteToCacheFile();

    const juce::MemoryBlock& XgetConfig() const noexcept { return config; }
    const juce::MemoryBlock& XgetGenericProtocol() const noexcept { return genericProtocol; }
    const juce::String& XgetHashText() const noexcept { return hashText; }

    juce::uint64 deviceID = 0;

private:
    juce::String hashText;
    juce::MemoryBlock config;
    juce::MemoryBlock genericProtocol;
};

/** The configuration records of a mini panel (a small wall controller) in a fixed buffer of
    15,360 bytes, 0xFF where nothing was written. Hashed and cached ("_MiniPanel.dat") in whole
    kilobytes: the used length rounded up to a multiple of 1,024. */
class XPelorandMiniPanelConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XPelorandMiniPanelConfig>;

    XPelorandMiniPanelConfig();

    /** MD5 of the used kilobytes, stored and returned. */
    juce::String XgenerateHash();

    /** The used kilobytes into the device's cache file; false for device ID 0 or a failed write
        (the old file stays). */
    bool XwriteToCacheFile();

    /** The device's cache file into the buffer; false for device ID 0, a missing or unreadable
        file (the image unchanged) or one longer than the buffer (used length then 0). */
    bool XloadFromCacheFile();

    /** The bytes that travel: the used length rounded up to whole kilobytes. */
    juce::uint32 XgetHashedLength() const noexcept { return juce::jmin (C_bufferSize, (usedLength + 1023u) & ~1023u); }

    static constexpr juce::uint32 C_bufferSize = 15360;

    juce::uint64 deviceID = 0;
    unsigned char buffer[C_bufferSize];
    /** Offset of the next record, kept by the writer (at most 15,359). */
    juce::uint32 writePosition = 0;
    juce::uint32 usedLength = 0;

private:
    juce::String hashText;
};

/** The images (bitmaps as byte blocks) a panel shows, each under a generated file name. The
    list refers to the blocks without owning them: the caller keeps them alive meanwhile. */
class XPelorandPanelImageConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XPelorandPanelImageConfig>;

    /** Appends the block and returns its name, "PanelImage_" + its number (from 1) + ".img". */
    juce::String XsetNextImage (const juce::MemoryBlock* image);

    /** The name of the block in the list (as XsetNextImage gave it), or empty for one it does not hold. */
    juce::String XgetImageName (const juce::MemoryBlock* image) const;

    const juce::Array<const juce::MemoryBlock*>& XgetImages() const noexcept { return images; }

    juce::uint64 deviceID = 0;

private:
    juce::Array<const juce::MemoryBlock*> images;
};

/** The files a device with a web server receives: files from disk and embedded resources, each
    with its target name on the device. Duplicates stay in the lists. */
class XPelorandWebFileListConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XPelorandWebFileListConfig>;

    void XclearArrays();
    void XaddFileNameToList (const juce::String& source, const juce::String& target);
    void XaddResourceNameToList (const juce::String& resource, const juce::String& target);

    juce::uint64 deviceID = 0;
    juce::StringArray fileSources, fileTargets, resourceNames, resourceTargets;
};
