/*
 * Keeps one device's netlist in a single buffer and moves it between the writers, the cache file
 * and the lookup map. When filling it, header initialisation comes first, then the header setters
 * and XwriteBinaryDataArray write the core blocks. XupdateNetlistSize must stamp the size words
 * before XgenerateHash runs, because those words lie inside the hashed area. When loading, the
 * length is checked against the buffer before any byte is copied, and XUpdateCacheFromBuffer then
 * derives the module counts and the ID map. Both paths rest their bounds checks on coreCount,
 * coreAreaSize and capacity.
 */
#include "ids/images/XDSPQueltoNetlist.h"

#include "ids/images/XImageCacheFile.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

#include <algorithm>
#include <cstring>

namespace XDSPQueltoNetlistDetail
{
    // Splitting by shifts makes the result independent of the host's byte order: 0x1234 is stored
    // as 12 34.
    void writeBigEndian16 (unsigned char* at, juce::uint16 value)
    {
        at[0] = (unsigned char) (value >> 8);
        at[1] = (unsigned char) value;
    }

    // Both bytes are promoted to int before the shift, so the high byte is not lost. Erased bytes
    // FF FF read as 65535.
    juce::uint16 readBigEndian16 (const unsigned char* at)
    {
        return (juce::uint16) ((at[0] << 8) | at[1]);
    }
}

XDSPQueltoNetlist::XDSPQueltoNetlist (const char* name, juce::uint32 block, juce::uint32 sections)
    : className (name), blockSize (block), sectionAreaSize (sections)
{
}

//==============================================================================
void XDSPQueltoNetlist::XinitializeNetlistHeader (juce::uint64 id, juce::uint32 numberOfCores)
{
    deviceID = id;
    coreCount = numberOfCores;
    // Ends a deferral, so a later XallocateIfDeferred() does not initialise the header a second
    // time and zero it over written data.
    headerDeferred = false;
    xzeroCoreHeaders();
}

void XDSPQueltoNetlist::XdeferNetlistHeader (juce::uint64 id, juce::uint32 numberOfCores)
{
    // With a buffer in place there is no allocation to save, so the header is initialised at once
    // and nothing stays deferred.
    if (buffer != nullptr)
    {
        XinitializeNetlistHeader (id, numberOfCores);
        return;
    }

    deviceID = id;
    coreCount = numberOfCores;
    // The old hash belonged to the design held before; keeping it would present it as the hash of
    // the new device.
    hashText = {};
    headerDeferred = true;
}

bool XDSPQueltoNetlist::XallocateIfDeferred()
{
    // The call is virtual, so a family's override can allocate the buffer here. Calling this again
    // once the header is initialised only reports whether a buffer exists.
    if (headerDeferred)
        XinitializeNetlistHeader (deviceID, coreCount);

    return buffer != nullptr;
}

bool XDSPQueltoNetlist::XhasCacheFile (juce::uint64 id)
{
    return id != 0 && XImageCacheFile::XgetCacheFile (id, "_Netlist.dat").existsAsFile();
}

// Replaces the buffer only when the geometry changes. With blocks of 4096 bytes, 2 cores and 1000
// section bytes, the core area is 8192 and the capacity 9192.
void XDSPQueltoNetlist::xallocate (juce::uint32 numberOfCores, bool wholeBufferInUse)
{
    const auto area = numberOfCores * blockSize;
    const auto size = area + sectionAreaSize;

    // Leaves the contents and dataSize untouched, so wholeBufferInUse has no effect when the
    // geometry is the same.
    if (buffer != nullptr && coreAreaSize == area && capacity == size)
        return;

    buffer.malloc (size);
    std::memset (buffer.get(), 0xFF, size);
    coreAreaSize = area;
    capacity = size;
    dataSize = wholeBufferInUse ? capacity : 0;
}

void XDSPQueltoNetlist::xzeroCoreHeaders()
{
    if (buffer == nullptr)
        return;

    // coreCount can be set without a new allocation, so the second condition keeps the loop inside
    // the blocks the buffer really has.
    for (juce::uint32 c = 0; c < coreCount && (c + 1) * blockSize <= coreAreaSize; ++c)
        std::memset (buffer.get() + c * blockSize, 0, C_coreHeaderSize);
}

void XDSPQueltoNetlist::XupdateNetlistSize()
{
    using namespace XDSPQueltoNetlistDetail;

    if (buffer == nullptr)
        return;

    for (juce::uint32 c = 0; c < coreCount && (c + 1) * blockSize <= coreAreaSize; ++c)
    {
        // The position counts from the start of the block and includes the header. In a 4096-byte
        // block, position 1000 (0x03E8) puts 03 E8 00 00 at offset 4092.
        auto* sizeWord = buffer.get() + c * blockSize + blockSize - 4;
        writeBigEndian16 (sizeWord, writePos[c]);
        writeBigEndian16 (sizeWord + 2, 0);
    }
}

// Bounds the rebuild by the smaller of the counted modules and the room in all cores. Counts of 10
// and 20 with 100 modules per core on 2 cores give min (30, 200) + 3 = 33 entries.
juce::uint32 XDSPQueltoNetlist::xentriesToRebuild() const
{
    juce::uint32 sum = 0;

    for (juce::uint32 c = 0; c < coreCount && c < C_maxCores; ++c)
        sum += moduleCount[c];

    const auto u = (juce::uint16) sum;
    const auto m = (juce::uint16) (coreCount * modulesPerCore);
    return (juce::uint32) juce::jmin (u, m) + 3;
}

void XDSPQueltoNetlist::XUpdateCacheFromBuffer (juce::uint32 size)
{
    using namespace XDSPQueltoNetlistDetail;

    dataSize = size;
    // Cleared before the buffer check, so an image without a buffer does not go on answering with
    // the IDs of an earlier load.
    moduleNameMap.clear();
    dynIDMap.clear();

    if (buffer == nullptr)
        return;

    // The clamp matters for a header that was never written: its count reads as 65535 and is cut
    // to modulesPerCore. This must run before xentriesToRebuild(), which sums these counts.
    for (juce::uint32 c = 0; c < coreCount && c < C_maxCores && (c + 1) * blockSize <= coreAreaSize; ++c)
        moduleCount[c] = (juce::uint16) juce::jmin ((juce::uint32) readBigEndian16 (buffer.get() + c * blockSize), modulesPerCore);

    // The entries past the written ones hold 0xFF, so the maps may gain the key 0xFFFF; the
    // reads may run into the following section but never past the buffer.
    const auto entries = xentriesToRebuild();

    for (juce::uint32 i = 0; i < entries; ++i)
    {
        // Both 2-byte entries must fit completely, since entry i of one section pairs with entry i
        // of the other.
        if (permIDOffset + 2 * i + 2 > capacity || dynIDOffset + 2 * i + 2 > capacity)
            break;

        const auto key = readBigEndian16 (buffer.get() + permIDOffset + 2 * i);

        // The first entry of a repeated permanent ID wins. If ID 7 appears with dynamic IDs 20 and
        // then 31, the map keeps 20.
        if (dynIDMap.count (key) == 0)
            dynIDMap[key] = readBigEndian16 (buffer.get() + dynIDOffset + 2 * i);
    }
}

bool XDSPQueltoNetlist::XgetDynamicID (juce::uint16 permanentID, juce::uint16& dynamicID) const
{
    const auto found = dynIDMap.find (permanentID);

    // A miss leaves dynamicID as the caller set it, so the return value has to be checked before
    // using it.
    if (found == dynIDMap.end())
        return false;

    dynamicID = found->second;
    return true;
}

juce::String XDSPQueltoNetlist::XgenerateHash()
{
    // Without a buffer the length is 0, so coreAreaSize is never paired with a null pointer.
    hashText = XUtility::XgenerateHashText (buffer.get(), buffer != nullptr ? coreAreaSize : 0);
    return hashText;
}

void XDSPQueltoNetlist::XforgetDesign()
{
    // Only the contents are reset; the allocation, device ID and core count stay, so the image can
    // be loaded again without allocating.
    if (buffer != nullptr)
        std::memset (buffer.get(), 0xFF, capacity);

    dataSize = 0;
    hashText = {};
    std::fill (std::begin (moduleCount), std::end (moduleCount), (juce::uint16) 0);
    moduleNameMap.clear();
    dynIDMap.clear();
    permIDCount = dynIDCount = 0;
}

//==============================================================================
unsigned char* XDSPQueltoNetlist::xheaderField (juce::uint32 core, juce::uint32 offset, const char* setter)
{
    // Only a bad core number is logged. A missing or too small buffer returns null silently, and
    // the setters then write nothing.
    if (core >= coreCount)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XDSPQueltoNetlist::") + setter + ": Invalid core number :" + juce::String (core));
        return nullptr;
    }

    // The core count may exceed what the buffer was allocated for, so the block itself is checked
    // too.
    if (buffer == nullptr || (core + 1) * blockSize > coreAreaSize)
        return nullptr;

    return buffer.get() + core * blockSize + offset;
}

void XDSPQueltoNetlist::XsetHeaderNumOfModule (juce::uint32 core, juce::uint16 value)
{
    if (auto* at = xheaderField (core, 0, "XsetHeaderNumOfModule"))
        XDSPQueltoNetlistDetail::writeBigEndian16 (at, value);
}

void XDSPQueltoNetlist::XsetHeaderNumOfAudioIOBuffer (juce::uint32 core, juce::uint16 value)
{
    if (auto* at = xheaderField (core, 2, "XsetHeaderNumOfAudioIOBuffer"))
        XDSPQueltoNetlistDetail::writeBigEndian16 (at, value);
}

void XDSPQueltoNetlist::XsetHeaderNumOfIOPin (juce::uint32 core, juce::uint16 value)
{
    if (auto* at = xheaderField (core, 4, "XsetHeaderNumOfIOPin"))
        XDSPQueltoNetlistDetail::writeBigEndian16 (at, value);
}

void XDSPQueltoNetlist::XsetHeaderNumOfIIR (juce::uint32 core, juce::uint16 value)
{
    if (auto* at = xheaderField (core, 6, "XsetHeaderNumOfIIR"))
        XDSPQueltoNetlistDetail::writeBigEndian16 (at, value);
}

void XDSPQueltoNetlist::XsetHeaderNumOfEQ (juce::uint32 core, juce::uint16 value)
{
    if (auto* at = xheaderField (core, 8, "XsetHeaderNumOfEQ"))
        XDSPQueltoNetlistDetail::writeBigEndian16 (at, value);
}

void XDSPQueltoNetlist::XsetHeaderNumOfBand (juce::uint32 core, juce::uint16 value)
{
    if (auto* at = xheaderField (core, 10, "XsetHeaderNumOfBand"))
        XDSPQueltoNetlistDetail::writeBigEndian16 (at, value);
}

void XDSPQueltoNetlist::XsetHeaderNumOfInterCoreAudioBuffer (juce::uint32 core, juce::uint16 value)
{
    // Offset 14 follows the band field at 10 with a gap: none of these setters writes bytes 12 and
    // 13.
    if (auto* at = xheaderField (core, 14, "XsetHeaderNumOfInterCoreAudioBuffer"))
        XDSPQueltoNetlistDetail::writeBigEndian16 (at, value);
}

void XDSPQueltoNetlist::XsetHeaderNumOfFIR (juce::uint32 core, juce::uint32 value)
{
    if (auto* at = xheaderField (core, 16, "XsetHeaderNumOfFIR"))
    {
        // The only 32-bit field, written high half first to keep it big-endian: 0x00012345 becomes
        // 00 01 23 45 at offsets 16 to 19.
        XDSPQueltoNetlistDetail::writeBigEndian16 (at, (juce::uint16) (value >> 16));
        XDSPQueltoNetlistDetail::writeBigEndian16 (at + 2, (juce::uint16) value);
    }
}

void XDSPQueltoNetlist::XsetHeaderNumOfLogicIOBuffer (juce::uint32 core, juce::uint16 value)
{
    if (auto* at = xheaderField (core, 20, "XsetHeaderNumOfLogicIOBuffer"))
        XDSPQueltoNetlistDetail::writeBigEndian16 (at, value);
}

void XDSPQueltoNetlist::XsetHeaderSamplingRate (juce::uint32 core, juce::uint8 value)
{
    // A single byte at offset 23, the last of the 24-byte header, so no byte order applies.
    if (auto* at = xheaderField (core, 23, "XsetHeaderSamplingRate"))
        *at = value;
}

//==============================================================================
juce::uint16 XDSPQueltoNetlist::XgetNetlistPos (juce::uint32 core)
{
    if (core >= coreCount || core >= C_maxCores)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPQueltoNetlist::XgetNetlistPos: Invalid core number :" + juce::String (core));
        // Positions start at 24, behind the header, which keeps 0 apart from the position of a
        // core not yet written to.
        return 0;
    }

    return writePos[core];
}

void XDSPQueltoNetlist::XwriteBinaryDataArray (juce::uint32 core, juce::uint16 value)
{
    // An image without cores ignores the value without logging an error for each write.
    if (coreCount == 0)
        return;

    if (core >= coreCount || core >= C_maxCores)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPQueltoNetlist::XwriteBinaryDataArray: Invalid core number :" + juce::String (core));
        return;
    }

    if (buffer == nullptr || (core + 1) * blockSize > coreAreaSize)
        return;

    // The value must end before the size word in the last 4 bytes of the block.
    if ((juce::uint32) writePos[core] + 2 <= blockSize - 4)
    {
        // In a 4096-byte block the last value may start at 4090 and end at 4092. The next one
        // would end at 4094, so it is dropped and the position becomes 4096, which tells an
        // overflowed core from one that is exactly full.
        XDSPQueltoNetlistDetail::writeBigEndian16 (buffer.get() + core * blockSize + writePos[core], value);
        writePos[core] = (juce::uint16) (writePos[core] + 2);
    }
    else
    {
        writePos[core] = (juce::uint16) blockSize;
    }
}

//==============================================================================
bool XDSPQueltoNetlist::XwriteToCacheFile()
{
    // dataSize is taken as given by whoever reported it, so it is capped to keep the write inside
    // the buffer.
    return XImageCacheFile::XwriteToCache ("XDSPQueltoNetlist", "netlist", deviceID, "_Netlist.dat", buffer.get(),
                                           buffer != nullptr ? juce::jmin (dataSize, capacity) : 0);
}

bool XDSPQueltoNetlist::XloadFromCacheFile()
{
    static const juce::String caller ("XDSPQueltoNetlist");
    auto stream = XImageCacheFile::XopenCacheFileToLoad (caller, deviceID, "_Netlist.dat");

    // Opening the file comes before the allocation, so a device without a cache file does not cost
    // a deferred image its buffer.
    if (stream == nullptr)
        return false;

    XallocateIfDeferred();
    XreAllocateMemory (coreCount);
    const auto length = stream->getTotalLength();

    // Comparing as signed 64-bit keeps large file lengths from wrapping and also rejects a
    // negative length. A file may end anywhere in the sections, but must cover all core blocks.
    if (buffer == nullptr || length < (juce::int64) coreAreaSize || length > (juce::int64) capacity)
    {
        XLogger::Xlog (XLOG_ERROR, caller + "->XloadFromCacheFile: File data less than netlist size or larger than buffer. Invalid netlist file"
                                       + stream->getFile().getFileName());
        return false;
    }

    // Read aside first, so a short read leaves the image as it was.
    juce::MemoryBlock content;

    if (length > 0 && stream->readIntoMemoryBlock (content, (ssize_t) length) != (size_t) length)
    {
        XLogger::Xlog (XLOG_ERROR, caller + "->XloadFromCacheFile: Cannot read File:" + stream->getFile().getFileName());
        return false;
    }

    if (length > 0)
        std::memcpy (buffer.get(), content.getData(), (size_t) length);

    // Must follow the copy, because the counts and the map are read from the new bytes.
    XUpdateCacheFromBuffer ((juce::uint32) length);
    return true;
}

bool XDSPQueltoNetlist::XloadFromMemoryBuffer (const void* data, juce::uint32 length)
{
    if (deviceID == 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPQueltoNetlist->XloadFromMemoryBuffer: Cannot load, device ID 0");
        return false;
    }

    XallocateIfDeferred();
    XreAllocateMemory (coreCount);

    if (buffer == nullptr || data == nullptr || length < coreAreaSize || length > capacity)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPQueltoNetlist->XloadFromMemoryBuffer: data less than netlist size or larger than buffer.");
        return false;
    }

    // No copy aside is needed here: the length is already checked and a copy from memory cannot
    // come up short.
    std::memcpy (buffer.get(), data, length);
    XUpdateCacheFromBuffer (length);
    return true;
}

//==============================================================================
void XDSPQueltoNetlist::xdumpRows (std::string& text, const unsigned char* bytes, juce::uint32 count,
                                   std::string (*tail) (const unsigned char* row))
{
    char line[128];

    // Only full rows are written: 40 bytes give the rows at 0 and 16, and the last 8 bytes do not
    // appear.
    for (juce::uint32 offset = 0; offset + 16 <= count; offset += 16)
    {
        const auto* b = bytes + offset;
        std::snprintf (line, sizeof (line), "%06d: %02x %02x %02x %02x  %02x %02x %02x %02x    %02x %02x %02x %02x  %02x %02x %02x %02x",
                       (int) offset, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
        text += line;
        text += tail != nullptr ? tail (b) : std::string (" \n");
    }
}

void XDSPQueltoNetlist::xdumpBanner (std::string& text, const char* banner, bool first)
{
    if (! first)
        text += "\n\n";

    text += "******** ";
    text += banner;
    text += " *********** \n";
}

void XDSPQueltoNetlist::xwriteDumpFile (const juce::String& fileName, const std::string& text)
{
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    const auto& folder = XSystemSetting::C_Singleton.appDataFolder;

    // juce::File expects an absolute path, so with an empty or relative folder no dump is written
    // and nothing is logged.
    if (! juce::File::isAbsolutePath (folder))
        return;

    juce::MemoryOutputStream out;

    for (auto c : text)
    {
        if (c == '\n')
            out.writeByte ('\r');

        out.writeByte (c);
    }

    const auto file = juce::File (folder).getChildFile (fileName);

    // An empty text counts as a failure, so it is logged and does not replace an existing file.
    if (out.getDataSize() == 0 || ! XUtility::XreplaceFileWithData (file, out.getData(), out.getDataSize()))
        XLogger::Xlog (XLOG_ERROR, "XDSPQueltoNetlist::XdumpParamSection: Cannot write " + file.getFullPathName());
}
