#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>

/** The compiled DSP program of one DSP device as the unit stores it: one block per DSP core
    (a 24-byte core header, the module records, a size word in the last 4 bytes), followed by
    the family's sections. Every multi-byte number in the buffer is big-endian; a new buffer is
    filled with 0xFF.

    A device compile creates an image of the family, initialises it with the device ID and the
    number of cores, lets the compiler write the core headers and the modules their records and
    entries, stamps the size words and hashes it; proxies cache it per device. The image takes
    no lock: it is filled on one thread and then used by one holder at a time. */
class XDSPQueltoNetlist : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDSPQueltoNetlist>;

    ~XDSPQueltoNetlist() override = default;

    //==============================================================================
    /** Allocates the buffer for the device and the number of cores, zeroes the core headers and
        resets the writer counters; a core count the family cannot take is logged and changes
        nothing. The base only stores the device ID and core count and zeroes the headers. */
    virtual void XinitializeNetlistHeader (juce::uint64 deviceID, juce::uint32 numberOfCores);

    /** (Re)allocates the buffer for that many cores; an existing buffer of the same geometry is
        kept with its contents. */
    virtual void XreAllocateMemory (juce::uint32 numberOfCores) = 0;

    /** Records the device and the core count and leaves an image without a buffer without one
        (XinitializeNetlistHeader for an image that has one): a device whose netlist was never
        read here needs none yet, and a card family's buffer is over 1 MiB. The first load, or
        XallocateIfDeferred(), initialises the header as XinitializeNetlistHeader does. */
    void XdeferNetlistHeader (juce::uint64 deviceID, juce::uint32 numberOfCores);

    /** Initialises a deferred header now (XinitializeNetlistHeader with the recorded device and
        core count); true when the image has a buffer afterwards. */
    bool XallocateIfDeferred();

    /** Whether the device has a cache file ("_Netlist.dat"). */
    static bool XhasCacheFile (juce::uint64 deviceID);

    /** Writes each core's write position into its size word. */
    virtual void XupdateNetlistSize();

    /** After the buffer was filled from a cache file or the device: the size in use, the module
        counts from the core headers and the maps from permanent ID to dynamic ID (and name). */
    virtual void XUpdateCacheFromBuffer (juce::uint32 size);

    /** MD5 of the core blocks (the sections take no part), stored and returned. */
    virtual juce::String XgenerateHash();

    /** Forgets the design the image held (its unit was found holding none): the buffer, when
        there is one, back to 0xFF, no data, modules, maps or hash. */
    void XforgetDesign();

    /** Writes the sections as text into the application data folder, for debugging. */
    virtual void XdumpParamSection() = 0;

    //==============================================================================
    /** Fields of the 24-byte core header; a core number not below the core count is logged
        ("XDSPQueltoNetlist::<setter>: Invalid core number :" and the number) and ignored. */
    void XsetHeaderNumOfModule (juce::uint32 core, juce::uint16 value);
    void XsetHeaderNumOfAudioIOBuffer (juce::uint32 core, juce::uint16 value);
    void XsetHeaderNumOfIOPin (juce::uint32 core, juce::uint16 value);
    void XsetHeaderNumOfIIR (juce::uint32 core, juce::uint16 value);
    void XsetHeaderNumOfEQ (juce::uint32 core, juce::uint16 value);
    void XsetHeaderNumOfBand (juce::uint32 core, juce::uint16 value);
    void XsetHeaderNumOfInterCoreAudioBuffer (juce::uint32 core, juce::uint16 value);
    void XsetHeaderNumOfFIR (juce::uint32 core, juce::uint32 value);
    void XsetHeaderNumOfLogicIOBuffer (juce::uint32 core, juce::uint16 value);
    void XsetHeaderSamplingRate (juce::uint32 core, juce::uint8 value);

    /** A core's write position; 0 (logged) for a core number not below the core count. */
    juce::uint16 XgetNetlistPos (juce::uint32 core);

    /** Appends a 16-bit value at the core's write position while it ends before the size word;
        otherwise writes nothing and sets the position to the block size (the core overflowed). */
    void XwriteBinaryDataArray (juce::uint32 core, juce::uint16 value);

    /** The used bytes into the device's "_Netlist.dat" cache file; false for device ID 0 or a
        failed write (the old file stays). */
    bool XwriteToCacheFile();

    /** The device's cache file into the buffer of the current core count: false for device ID
        0, a missing or unreadable file, or one shorter than the core area or longer than the
        buffer (the image then stays as it was). */
    bool XloadFromCacheFile();

    /** Bytes of a netlist (a built-in design) into the buffer of the current core count: false
        for device ID 0 or data shorter than the core area or longer than the buffer (the image
        then stays as it was). */
    bool XloadFromMemoryBuffer (const void* data, juce::uint32 length);

    //==============================================================================
    juce::uint64 XgetDeviceID() const noexcept { return deviceID; }
    const juce::String& XgetHashText() const noexcept { return hashText; }
    unsigned char* XgetBuffer() noexcept { return buffer.get(); }
    const unsigned char* XgetBuffer() const noexcept { return buffer.get(); }
    juce::uint32 XgetCapacity() const noexcept { return capacity; }
    juce::uint32 XgetDataSize() const noexcept { return dataSize; }
    juce::uint32 XgetCoreAreaSize() const noexcept { return coreAreaSize; }
    juce::uint32 XgetCoreCount() const noexcept { return coreCount; }
    juce::uint32 XgetModulesPerCore() const noexcept { return modulesPerCore; }
    juce::uint32 XgetBlockSize() const noexcept { return blockSize; }
    juce::uint16 XgetModuleCount (juce::uint32 core) const noexcept { return core < C_maxCores ? moduleCount[core] : 0; }

    /** Start of the permanent-ID and dynamic-ID sections (null without a buffer). */
    unsigned char* XgetPermIDSection() noexcept { return xsection (permIDOffset); }
    unsigned char* XgetDynIDSection() noexcept { return xsection (dynIDOffset); }

    /** The dynamic ID of a module by its permanent ID, as the last load rebuilt it. */
    bool XgetDynamicID (juce::uint16 permanentID, juce::uint16& dynamicID) const;

    /** Entries written so far into the permanent-ID and dynamic-ID sections. */
    juce::uint16 permIDCount = 0;
    juce::uint16 dynIDCount = 0;

    /** What the device runs for the whole project, one byte each (0 or 1), set after a
        successful compile and read by the proxy when it loads the design: the web interface,
        the scheduler and the controller (the control-logic schematic). */
    juce::uint8 webOption = 0;
    juce::uint8 scheduleOption = 0;
    juce::uint8 controllerOption = 0;

    static constexpr juce::uint32 C_maxCores = 3;
    static constexpr juce::uint32 C_coreHeaderSize = 24;

protected:
    XDSPQueltoNetlist (const char* className, juce::uint32 blockSize, juce::uint32 sectionAreaSize);

    /** The shared allocation: a buffer for the cores and the family's sections, 0xFF-filled. */
    void xallocate (juce::uint32 numberOfCores, bool wholeBufferInUse);

    /** Zeroes the 24 header bytes of every core. */
    void xzeroCoreHeaders();

    /** A pointer into the buffer at an offset, null without a buffer. */
    unsigned char* xsection (juce::uint32 offset) noexcept { return buffer != nullptr ? buffer.get() + offset : nullptr; }

    /** The number of entries the map rebuild reads: the module count (at most the capacity of
        the cores) plus 3. */
    juce::uint32 xentriesToRebuild() const;

    /** Header field of a core, or null (logged) for a bad core number. */
    unsigned char* xheaderField (juce::uint32 core, juce::uint32 offset, const char* setter);

    /** Appends the rows of a hex dump of count bytes: "%06d: " (the row's offset) and 16 bytes
        in four groups, then the tail ("\n" or a decoration of the row's bytes). */
    static void xdumpRows (std::string& text, const unsigned char* bytes, juce::uint32 count,
                           std::string (*tail) (const unsigned char* row) = nullptr);

    /** Appends a banner line: two line feeds before it unless it is the first. */
    static void xdumpBanner (std::string& text, const char* banner, bool first = false);

    /** Replaces the file of the application data folder with the text, each line feed written
        as CR LF. */
    static void xwriteDumpFile (const juce::String& fileName, const std::string& text);

    const juce::String className;
    const juce::uint32 blockSize;
    const juce::uint32 sectionAreaSize;

    juce::uint64 deviceID = 0;
    juce::String hashText;
    juce::HeapBlock<unsigned char> buffer;
    juce::uint32 capacity = 0;
    juce::uint32 dataSize = 0;
    juce::uint32 coreAreaSize = 0;
    juce::uint32 coreCount = 1;
    /** The header waits for a buffer (XdeferNetlistHeader). */
    bool headerDeferred = false;
    juce::uint32 modulesPerCore = 0;
    juce::uint16 writePos[C_maxCores] = { C_coreHeaderSize, C_coreHeaderSize, C_coreHeaderSize };
    juce::uint16 moduleCount[C_maxCores] = {};

    /** Section offsets into the buffer. */
    juce::uint32 permIDOffset = 0;
    juce::uint32 dynIDOffset = 0;

    std::map<juce::uint16, juce::String> moduleNameMap;
    std::map<juce::uint16, juce::uint16> dynIDMap;

    JUCE_DECLARE_NON_COPYABLE (XDSPQueltoNetlist)
};
