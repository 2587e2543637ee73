/*
 * Lays out and reads a netlist image in which each parameter is spread over parallel sections, so
 * one index picks its module, type, channel, aux and parameter number. Initialisation allocates
 * the single core, resets the write counters and fixes where the ID sections start. After a load,
 * the permanent IDs and the name section are joined into a map, which the name lookup and the
 * parameter lookup both use. The dump prints the sections as text for debugging. Section offsets
 * count from the end of the 4,096-byte core block, whereas permIDOffset and dynIDOffset count from
 * the start of the buffer.
 */
#include "ids/images/XDSPPelorandNetlist.h"

#include "ids/XDSPQueltoParameterID.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

namespace XDSPPelorandNetlistDetail
{
    juce::uint16 readBigEndian16 (const unsigned char* at)
    {
        return (juce::uint16) ((at[0] << 8) | at[1]);
    }

    // Reads a 16-byte row as four signed big-endian numbers, so FF FF FF FE shows as -2. The bytes
    // are widened to unsigned before the shift because a high bit moved into the sign of an int is
    // not portable. Four numbers of 11 characters with their punctuation take 58 characters, which
    // fits the 80.
    std::string defaultValueTail (const unsigned char* row)
    {
        char text[80];
        juce::int32 values[4];

        for (int i = 0; i < 4; ++i)
            values[i] = (juce::int32) (((juce::uint32) row[4 * i] << 24) | ((juce::uint32) row[4 * i + 1] << 16)
                                       | ((juce::uint32) row[4 * i + 2] << 8) | row[4 * i + 3]);

        std::snprintf (text, sizeof (text), "     (%10d, %10d, %10d, %10d)\n", values[0], values[1], values[2], values[3]);
        return text;
    }

    std::string nameTail (const unsigned char* row)
    {
        // The bytes once more as characters, whatever they are.
        std::string text ("     (");
        // The explicit length keeps zero bytes in the text; without it the append would stop at
        // the first one. A row of 16 bytes covers two names of eight.
        text.append (reinterpret_cast<const char*> (row), 8);
        text += ' ';
        text.append (reinterpret_cast<const char*> (row + 8), 8);
        text += ")\n";
        return text;
    }
}

XDSPPelorandNetlist::XDSPPelorandNetlist()
    : XDSPQueltoNetlist ("XDSPPelorandNetlist", C_blockSize, C_sectionAreaSize)
{
}

void XDSPPelorandNetlist::XinitializeNetlistHeader (juce::uint64 id, juce::uint32 numberOfCores)
{
    // Checked before anything is changed, so a refused call leaves the present image and counters
    // as they were.
    if (numberOfCores != 1)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPPelorandNetlist::XinitializeNetlistHeader: number of core must be 1");
        return;
    }

    modulesPerCore = 512;
    // The memory has to exist before the base class writes its header into it.
    XreAllocateMemory (1);
    XDSPQueltoNetlist::XinitializeNetlistHeader (id, 1);
    permIDCount = dynIDCount = 0;
    moduleNumberCount = channelCount = auxCount = parameterNumberCount = 0;
    moduleTypeCount = defaultValueCount = moduleNamePosition = 0;
    // Absolute positions in the buffer: 4,096 + 0xE400 = 62,464 for the permanent IDs and 4,096 +
    // 0xE800 = 63,488 for the dynamic ones.
    permIDOffset = C_blockSize + C_permIDSection;
    dynIDOffset = C_blockSize + C_dynIDSection;
}

void XDSPPelorandNetlist::XreAllocateMemory (juce::uint32 numberOfCores)
{
    xallocate (numberOfCores, true);
}

void XDSPPelorandNetlist::XUpdateCacheFromBuffer (juce::uint32 size)
{
    XDSPQueltoNetlist::XUpdateCacheFromBuffer (size);

    if (buffer == nullptr)
        return;

    // Entry i pairs the i-th two-byte permanent ID with the i-th eight-byte name; the 1,024 and
    // 4,096 bytes of the two sections both make 512 entries.
    const auto entries = xentriesToRebuild();
    const auto names = C_blockSize + C_moduleNameSection;

    for (juce::uint32 i = 0; i < entries; ++i)
    {
        // Both reads of the entry must end inside the buffer. Offsets only grow with i, so the
        // first entry that does not fit ends the loop.
        if (permIDOffset + 2 * i + 2 > capacity || names + 8 * i + 8 > capacity)
            break;

        const auto key = XDSPPelorandNetlistDetail::readBigEndian16 (buffer.get() + permIDOffset + 2 * i);

        // The first name found for an ID wins; later entries with the same ID are ignored.
        if (moduleNameMap.count (key) > 0)
            continue;

        // Eight bytes may cut a character, and the file may hold anything: decoded leniently.
        const auto* name = reinterpret_cast<const char*> (buffer.get() + names + 8 * i);
        // A name of fewer than eight bytes ends at its zero, while a full one has none and gets
        // length 8.
        const auto length = (size_t) (std::find (name, name + 8, '\0') - name);
        moduleNameMap[key] = XUtility::XdecodeUTF8 (name, length);
    }
}

juce::String XDSPPelorandNetlist::XgetModuleName (juce::uint16 permanentID) const
{
    // Uses find because an index lookup would insert an empty name for an unknown ID.
    const auto found = moduleNameMap.find (permanentID);
    return found != moduleNameMap.end() ? found->second : juce::String();
}

bool XDSPPelorandNetlist::XobtainParamIDFromIndex (juce::uint32& index, XDSPQueltoParameterID& parameter)
{
    using namespace XDSPPelorandNetlistDetail;

    // Guards the section reads below: the last index, 4093, reads bytes 8,186 and 8,187 of an
    // 8,192-byte section.
    if (index >= C_maxEntries)
    {
        juce::uint32 modules = 0;

        for (juce::uint32 c = 0; c < coreCount && c < C_maxCores; ++c)
            modules += moduleCount[c];

        XLogger::Xlog (XLOG_ERROR, "XDSPPelorandNetlist->XobtainParamIDFromIndex: Index out of range. Max number of module:"
                                       + juce::String (juce::jmin (coreCount * modulesPerCore, modules)) + " index:" + juce::String (index));
        return false;
    }

    if (buffer == nullptr)
        return false;

    const auto* base = buffer.get() + C_blockSize;
    const auto module = readBigEndian16 (base + C_moduleNumberSection + 2 * index);

    // 0xFFFF marks an unused entry, and the caller's parameter is still untouched at this point.
    if (module == 0xFFFF)
        return false;

    parameter.XsetDevicePhysicalID (deviceID);
    parameter.XsetModulePermID (module);
    // The type section has one byte per entry and the others two: index 5 reads type byte 5, but
    // bytes 10 and 11 for the module number.
    parameter.XsetDSPModType (base[C_moduleTypeSection + index]);
    // Channel, aux and parameter number are stored in 16 bits but only the low byte is kept, so
    // 0x0102 arrives as 2.
    parameter.XsetDSPChannelID ((juce::uint8) readBigEndian16 (base + C_channelSection + 2 * index));
    parameter.XsetDSPAuxID ((juce::uint8) readBigEndian16 (base + C_auxSection + 2 * index));
    parameter.XsetDSPParamID ((juce::uint8) readBigEndian16 (base + C_parameterNumberSection + 2 * index));

    // With no known name the parameter keeps the definition name it came with, which matters when
    // one object is reused for several entries.
    if (const auto found = moduleNameMap.find (module); found != moduleNameMap.end())
        parameter.XsetModuleDefinitionName (found->second);

    // Comes last so that the key is regenerated from the fields just set.
    parameter.XregenerateProxyKey();
    return true;
}

void XDSPPelorandNetlist::XdumpParamSection()
{
    if (buffer == nullptr)
        return;

    using namespace XDSPPelorandNetlistDetail;
    const auto* base = buffer.get() + C_blockSize;
    std::string text;

    // The offset counts from the end of the core block, bytes is the section's length, and tail
    // adds decoded text to each hex row, or nothing when null.
    struct Part { const char* banner; juce::uint32 offset, bytes; std::string (*tail) (const unsigned char*); };
    const Part parts[] = {
        { "Module Number Section", C_moduleNumberSection, 8192, nullptr },
        { "Channel Number Section", C_channelSection, 8192, nullptr },
        { "Aux Number Section", C_auxSection, 8192, nullptr },
        { "Parameter Number Section", C_parameterNumberSection, 8192, nullptr },
        { "Mod Type Section", C_moduleTypeSection, 4096, nullptr },
        { "Default Value Section", C_defaultValueSection, 16384, defaultValueTail },
        { "Module Name Section", C_moduleNameSection, 4096, nameTail },
        { "Network Config Section", C_networkConfigSection, 1024, nullptr },
        { "Perm ID Section", C_permIDSection, 1024, nullptr },
        { "Dynamic ID Section", C_dynIDSection, 1024, nullptr },
    };

    for (const auto& part : parts)
    {
        // The address comparison is true for the first part only. It needs the loop variable to be
        // a reference, as a copy would never have the address of the array's first element.
        xdumpBanner (text, part.banner, &part == parts);
        xdumpRows (text, base + part.offset, part.bytes, part.tail);
    }

    xwriteDumpFile ("DSP_paramDebug.txt", text);
}
