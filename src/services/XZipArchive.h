#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** The reader of zip archives from outside (firmware, drivers, help, design templates,
    software): the central directory and the entries, every field checked against the bytes that
    are there. Entry names are decoded by the checked UTF-8 helper; a name that is not UTF-8 (or
    holds a NUL) is marked invalid (its malformed bytes read as U+FFFD), so callers skip or
    refuse it.
    Entries are stored or deflated; an archive of more than 65,535 entries or 4 GiB (zip64) or
    split over disks is not read. Entry streams give what the data holds: callers compare it
    with the stated size and apply their archive kind's limit. */
class XZipArchive
{
public:
    struct Entry
    {
        juce::String filename;
        /** The stored name is UTF-8 without NUL. */
        bool validName = false;
        bool isSymbolicLink = false;
        juce::int64 compressedSize = 0;
        juce::int64 uncompressedSize = 0;
        /** The CRC-32 of the uncompressed bytes as the directory records it. */
        juce::uint32 crc32 = 0;

    private:
        friend class XZipArchive;
        int method = 0;
        juce::int64 localHeaderOffset = 0;
    };

    /** Reads the central directory of an archive in memory; the bytes are not copied and must
        outlive the archive. False (no entries) when it is not a readable archive. */
    bool XreadFromMemory (const void* data, size_t size);

    /** Reads the central directory of an archive file into memory: names and sizes only (no
        entry streams). */
    bool XreadDirectoryOfFile (const juce::File& file);

    int XgetNumEntries() const noexcept { return (int) entries.size(); }
    const Entry* XgetEntry (int index) const noexcept;

    /** The entry's uncompressed bytes as a stream, or null when its data lies outside the
        archive, its method is neither stored nor deflated, or the archive was read from a file. */
    std::unique_ptr<juce::InputStream> XcreateStreamForEntry (int index) const;

private:
    bool xreadDirectory (const juce::uint8* bytes, size_t size, juce::int64 count);

    const juce::uint8* data = nullptr;
    size_t dataSize = 0;
    std::vector<Entry> entries;
};
