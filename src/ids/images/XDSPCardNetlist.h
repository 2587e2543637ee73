#pragma once

#include "ids/images/XDSPQueltoNetlist.h"

/** The netlist layout of the card-based families (Varnel, Brimcastel): 0 to 3 core blocks of
    8,192 bytes, then the permanent-ID and dynamic-ID sections, the action-trigger section
    (64 channels of 256 bytes) and a parameter section of 1 MiB. Beside the buffer the image
    carries what a push sends with it: the generic-protocol descriptions, the Lua driver list
    and the network-logic and network-control tables. */
class XDSPCardNetlist : public XDSPQueltoNetlist
{
public:
    /** At most 3 cores (more is logged and changes nothing); 0 is an image without cores. */
    void XinitializeNetlistHeader (juce::uint64 deviceID, juce::uint32 numberOfCores) override;
    void XreAllocateMemory (juce::uint32 numberOfCores) override;

    /** Stores entry index (0 to 63) of the network-logic or network-control table: the device
        ID and the value, big-endian; another index is logged and changes nothing. */
    void XsetNetworkLogicConfig (int index, juce::uint64 deviceID, int value);
    void XsetNetworkControlConfig (int index, juce::uint64 deviceID, int value);

    /** Replaces the generic-protocol buffer by a new one of that length (not initialised) and
        returns it; the push reads the exported protocol descriptions into it. */
    unsigned char* XcreateGenericProtocolBuffer (juce::uint32 length);
    const unsigned char* XgetGenericProtocolBuffer() const noexcept { return genericProtocol.get(); }
    juce::uint32 XgetGenericProtocolLength() const noexcept { return genericProtocolLength; }

    /** IDs of the Lua drivers the unit needs, in decimal, separated by one space. */
    void XsetLuaDriverList (const juce::String& list) { luaDriverList = list; }
    const juce::String& XgetLuaDriverList() const noexcept { return luaDriverList; }

    /** The two tables, 64 entries of 12 bytes each. */
    const unsigned char* XgetNetworkLogicTable() const noexcept { return networkLogicTable; }
    const unsigned char* XgetNetworkControlTable() const noexcept { return networkControlTable; }

    unsigned char* XgetActionTriggerSection() noexcept { return xsection (coreAreaSize + C_actionTriggerSection); }
    unsigned char* XgetParameterSection() noexcept { return xsection (coreAreaSize + C_parameterSection); }

    /** Bytes used in the parameter section. */
    juce::uint32 XgetParameterFill() const noexcept { return paramWritePos; }

    /** Section offsets from the end of the core blocks. */
    static constexpr juce::uint32 C_permIDSection = 0x0000;
    static constexpr juce::uint32 C_dynIDSection = 0x1000;
    static constexpr juce::uint32 C_actionTriggerSection = 0x2000;
    static constexpr juce::uint32 C_parameterSection = 0x6000;
    static constexpr juce::uint32 C_parameterSectionSize = 0x100000;
    static constexpr juce::uint32 C_blockSize = 8192;
    static constexpr juce::uint32 C_sectionAreaSize = C_parameterSection + C_parameterSectionSize;
    static constexpr int C_networkTableEntries = 64;
    static constexpr int C_networkTableEntrySize = 12;

protected:
    explicit XDSPCardNetlist (const char* className);

    /** The room left in the parameter section. */
    juce::uint32 xparameterRoom() const noexcept
    {
        return buffer != nullptr ? capacity - coreAreaSize - C_parameterSection - paramWritePos : 0;
    }

    void xsetTableEntry (unsigned char* table, const char* setter, int index, juce::uint64 deviceID, int value);

    juce::uint32 paramWritePos = 0;

private:
    juce::HeapBlock<unsigned char> genericProtocol;
    juce::uint32 genericProtocolLength = 0;
    juce::String luaDriverList;
    unsigned char networkLogicTable[C_networkTableEntries * C_networkTableEntrySize] = {};
    unsigned char networkControlTable[C_networkTableEntries * C_networkTableEntrySize] = {};
};
