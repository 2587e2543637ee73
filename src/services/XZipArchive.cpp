/*
 * Finds a zip archive's end record, follows it to the central directory and turns the records
 * there into entries. The bytes come either from the caller's memory or from a file, of which the
 * tail and then the directory are read. Both readers clear the old entries first and end in
 * xreadDirectory, so a read gives the complete list or an empty one. Streams are made from the
 * bytes in memory, so they need a successful XreadFromMemory before them.
 */
#include "services/XZipArchive.h"

#include "services/XLogger.h"
#include "services/XUtility.h"

#include <cstring>

namespace XZipArchiveDetail
{
    // Compared with values from u32, which puts the first byte lowest: the bytes 50 4b 05 06 read
    // as 0x06054b50.
    constexpr juce::uint32 endSignature = 0x06054b50, directorySignature = 0x02014b50, localSignature = 0x04034b50;
    // The sizes are those of the fixed parts; names, extra fields and comments follow them, with
    // lengths given in 16-bit fields, hence the longest comment of 65,535 bytes.
    constexpr size_t endSize = 22, directoryHeaderSize = 46, localHeaderSize = 30, longestComment = 0xffff;
    constexpr int stored = 0, deflated = 8;

    // Put together byte by byte, so neither the host's byte order nor the pointer's alignment
    // matters. There is no bounds check here: callers make sure that the bytes exist.
    juce::uint32 u16 (const juce::uint8* p) noexcept { return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8); }
    juce::uint32 u32 (const juce::uint8* p) noexcept { return u16 (p) | (u16 (p + 2) << 16); }

    /** The end-of-directory record nearest the end of the bytes, or -1. */
    juce::int64 findEnd (const juce::uint8* bytes, size_t size) noexcept
    {
        // Fewer than 22 bytes would make the unsigned subtractions below wrap round.
        if (size < endSize)
            return -1;

        // The record can start no earlier than its own size plus the longest comment before the
        // end. With 100,000 bytes the search runs from 99,978 down to 34,443.
        const auto lowest = size - endSize > longestComment ? size - endSize - longestComment : (size_t) 0;

        // The index is signed so that the loop can end below 0. A signature counts only if the
        // comment length at offset 20 fits: in 32 bytes, a record at 8 with a 2-byte comment ends
        // at 32 and is taken, with 3 it is passed over.
        for (auto i = (juce::int64) (size - endSize); i >= (juce::int64) lowest; --i)
            if (u32 (bytes + i) == endSignature && (size_t) i + endSize + u16 (bytes + i + 20) <= size)
                return i;

        return -1;
    }

    struct Directory
    {
        juce::int64 offset = 0, size = 0;
        int count = 0;
    };

    /** The directory's place from the end record at endOffset; false for split or zip64 archives. */
    bool readEnd (const juce::uint8* end, juce::int64 endOffset, Directory& directory)
    {
        const auto disk = u16 (end + 4), directoryDisk = u16 (end + 6), onDisk = u16 (end + 8), total = u16 (end + 10);
        const auto size = u32 (end + 12), offset = u32 (end + 16);

        // In the zip format, fields filled with ones say that the real value is in a zip64 record.
        if (disk != 0 || directoryDisk != 0 || onDisk != total || total == 0xffff || size == 0xffffffffu || offset == 0xffffffffu)
        {
            XLogger::Xlog (XLOG_ERROR, "XZipArchive: a split or zip64 archive is not read");
            return false;
        }

        // The sum is made in 64 bits and cannot wrap. The directory has to end at or before the
        // end record, so with that record at 1000 and an offset of 900, a size of 100 passes and
        // 101 does not. XreadFromMemory relies on this when it points into the data.
        if ((juce::int64) offset + size > endOffset)
            return false;

        directory = { (juce::int64) offset, (juce::int64) size, (int) total };
        return true;
    }
}

//==============================================================================
const XZipArchive::Entry* XZipArchive::XgetEntry (int index) const noexcept
{
    // The pointer leads into the vector, so it holds until the next read clears or refills the
    // entries.
    return index >= 0 && index < (int) entries.size() ? &entries[(size_t) index] : nullptr;
}

bool XZipArchive::XreadFromMemory (const void* bytes, size_t size)
{
    using namespace XZipArchiveDetail;

    entries.clear();
    data = static_cast<const juce::uint8*> (bytes);
    // A null pointer counts as no bytes, which findEnd answers with -1.
    dataSize = bytes != nullptr ? size : 0;

    const auto end = findEnd (data, dataSize);
    Directory directory;

    if (end < 0 || ! readEnd (data + end, end, directory))
        return false;

    return xreadDirectory (data + directory.offset, (size_t) directory.size, directory.count);
}

bool XZipArchive::XreadDirectoryOfFile (const juce::File& file)
{
    using namespace XZipArchiveDetail;

    entries.clear();
    data = nullptr;
    dataSize = 0;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    // The end record is within the last 64 KiB and 22 bytes; the directory lies before it.
    const auto length = in.getTotalLength();
    // A file of up to 65,557 bytes is read whole.
    const auto tailStart = juce::jmax ((juce::int64) 0, length - (juce::int64) (endSize + longestComment));
    juce::MemoryBlock tail;

    if (! in.setPosition (tailStart) || in.readIntoMemoryBlock (tail, length - tailStart) != (size_t) (length - tailStart))
        return false;

    const auto* tailBytes = static_cast<const juce::uint8*> (tail.getData());
    const auto end = findEnd (tailBytes, tail.getSize());
    Directory directory;

    // The directory's offset counts from the start of the file, so the record's place in the tail
    // is moved by tailStart before the two are compared.
    if (end < 0 || ! readEnd (tailBytes + end, tailStart + end, directory))
        return false;

    juce::MemoryBlock bytes;

    if (! in.setPosition (directory.offset) || in.readIntoMemoryBlock (bytes, directory.size) != (size_t) directory.size)
        return false;

    return xreadDirectory (static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize(), directory.count);
}

bool XZipArchive::xreadDirectory (const juce::uint8* bytes, size_t size, juce::int64 count)
{
    using namespace XZipArchiveDetail;

    size_t position = 0;

    for (juce::int64 i = 0; i < count; ++i)
    {
        // The position never passes size, because a record is stepped over only after it was found
        // to fit; the subtraction therefore cannot wrap.
        if (size - position < directoryHeaderSize || u32 (bytes + position) != directorySignature)
            break;

        const auto* header = bytes + position;
        const auto nameLength = u16 (header + 28), extraLength = u16 (header + 30), commentLength = u16 (header + 32);
        const size_t recordSize = directoryHeaderSize + nameLength + extraLength + commentLength;

        if (size - position < recordSize)
            break;

        const auto* name = header + directoryHeaderSize;
        Entry entry;
        // An entry with an invalid name is still added, since the count is compared with the
        // number of entries at the end.
        entry.validName = XUtility::XisValidUTF8 (name, nameLength) && std::memchr (name, 0, nameLength) == nullptr;
        entry.filename = XUtility::XdecodeUTF8 (name, nameLength);
        entry.method = (int) u16 (header + 10);
        entry.crc32 = u32 (header + 16);
        entry.compressedSize = u32 (header + 20);
        entry.uncompressedSize = u32 (header + 24);
        entry.localHeaderOffset = u32 (header + 42);

        // A link made on a Unix system: the file type in the high half of the external attributes.
        const auto madeOnUnix = (u16 (header + 4) >> 8) == 3;
        // For example, a mode of 0120777 leaves 0120000 under the mask and is a link, while
        // 0100644 leaves 0100000 and is not.
        entry.isSymbolicLink = madeOnUnix && ((u32 (header + 38) >> 16) & 0170000) == 0120000;

        entries.push_back (entry);
        position += recordSize;
    }

    // One missing or cut-off record refuses the whole archive. Bytes after the last counted record
    // are not looked at.
    if ((juce::int64) entries.size() != count)
    {
        XLogger::Xlog (XLOG_ERROR, "XZipArchive: the archive's directory ends after " + juce::String ((int) entries.size())
                                   + " of its " + juce::String (count) + " entries");
        entries.clear();
        return false;
    }

    return true;
}

std::unique_ptr<juce::InputStream> XZipArchive::XcreateStreamForEntry (int index) const
{
    using namespace XZipArchiveDetail;

    const auto* entry = XgetEntry (index);

    if (entry == nullptr || data == nullptr)
        return {};

    const auto local = entry->localHeaderOffset;

    if ((juce::int64) dataSize < local + (juce::int64) localHeaderSize || u32 (data + local) != localSignature)
        return {};

    // The lengths come from the local header, as its extra field may differ from the directory's.
    // A header at 100 with a name of 8 and an extra field of 4 bytes puts the data at 142.
    const auto start = local + (juce::int64) localHeaderSize + u16 (data + local + 26) + u16 (data + local + 28);

    if (start + entry->compressedSize > (juce::int64) dataSize)
        return {};

    // The last argument keeps the stream from copying: it reads the caller's bytes in place, and
    // they must outlive it.
    auto in = std::make_unique<juce::MemoryInputStream> (data + start, (size_t) entry->compressedSize, false);

    if (entry->method == stored)
        return in;

    // The decompressor takes over the inner stream and deletes it. Zip entries hold raw deflate
    // data without a zlib header, hence the format; the stated size serves as the stream's total
    // length.
    if (entry->method == deflated)
        return std::make_unique<juce::GZIPDecompressorInputStream> (in.release(), true, juce::GZIPDecompressorInputStream::deflateFormat,
                                                                     entry->uncompressedSize);

    return {};
}
