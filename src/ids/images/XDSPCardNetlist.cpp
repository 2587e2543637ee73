#include "ids/images/XDSPCardNetlist.h"

#include "services/XLogger.h"

XDSPCardNetlist::XDSPCardNetlist (const char* name)
    : XDSPQueltoNetlist (name, C_blockSize, C_sectionAreaSize)
{
}

void XDSPCardNetlist::XinitializeNetlistHeader (juce::uint64 id, juce::uint32 numberOfCores)
{
    if (numberOfCores > C_maxCores)
    {
        XLogger::Xlog (XLOG_ERROR, className + "::XinitializeNetlistHeader: exceed max number of core");
        return;
    }

    modulesPerCore = 1024;
    XreAllocateMemory (numberOfCores);
    XDSPQueltoNetlist::XinitializeNetlistHeader (id, numberOfCores);
    permIDCount = dynIDCount = 0;
    paramWritePos = 0;
    permIDOffset = coreAreaSize + C_permIDSection;
    dynIDOffset = coreAreaSize + C_dynIDSection;
    dataSize = coreAreaSize + C_parameterSection;
}

void XDSPCardNetlist::XreAllocateMemory (juce::uint32 numberOfCores)
{
    xallocate (numberOfCores, false);
}

void XDSPCardNetlist::xsetTableEntry (unsigned char* table, const char* setter, int index, juce::uint64 id, int value)
{
    if (index < 0 || index >= C_networkTableEntries)
    {
        XLogger::Xlog (XLOG_ERROR, className + "->" + setter + ": Invalid Index : " + juce::String (index));
        return;
    }

    auto* entry = table + index * C_networkTableEntrySize;

    for (int i = 0; i < 8; ++i)
        entry[i] = (unsigned char) (id >> (56 - 8 * i));

    for (int i = 0; i < 4; ++i)
        entry[8 + i] = (unsigned char) ((juce::uint32) value >> (24 - 8 * i));
}

void XDSPCardNetlist::XsetNetworkLogicConfig (int index, juce::uint64 id, int value)
{
    xsetTableEntry (networkLogicTable, "XsetNetworkLogicConfig", index, id, value);
}

void XDSPCardNetlist::XsetNetworkControlConfig (int index, juce::uint64 id, int value)
{
    xsetTableEntry (networkControlTable, "XsetNetworkControlConfig", index, id, value);
}

unsigned char* XDSPCardNetlist::XcreateGenericProtocolBuffer (juce::uint32 length)
{
    genericProtocol.malloc (juce::jmax ((juce::uint32) 1, length));
    genericProtocolLength = length;
    return genericProtocol.get();
}
