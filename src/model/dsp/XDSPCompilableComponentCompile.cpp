/*
 * Carries the module through the early compile steps: counting, sequencing by hop level and
 * renumbering its output buffers. XcompileInitialization comes first, since it caches the
 * definition and clears the old state and figures. The two remap passes share the tables and
 * counters handed in by the caller, so buffers read on another core get their numbers before the
 * rest. xpinEntry later looks up those numbers when the netlist record is written.
 */
#include "model/dsp/XDSPCompilableComponent.h"

#include "definitions/XDSPModuleDefinition.h"
#include "services/XLogger.h"

juce::uint16 XDSPCompilableComponent::XgetPinCount() const noexcept
{
    // Four inputs and no outputs count as 4 + 4 + 1 = 9, two inputs and three outputs as 6, and a
    // module without points as 1.
    const int in = inputCount != 0 ? inputCount : outputCount;
    const int out = outputCount != 0 ? outputCount : inputCount;
    return (juce::uint16) (in + out + 1);
}

bool XDSPCompilableComponent::XcompileInitialization (juce::uint16& moduleCount, juce::uint16& pinCount)
{
    // Looked up afresh even when a definition is already cached, so the compile does not go on
    // with an older one.
    moduleDefinition = XgetDSPModuleDefinition();

    if (moduleDefinition == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XcompileInitialization: Connot obtain module definition!");
        return false;
    }

    ++moduleCount;
    pinCount = (juce::uint16) (pinCount + XgetPinCount());

    mips = 0;
    mipsPercentage = 0.0;

    for (int i = 0; i < C_memoryKindCount; ++i)
    {
        memoryUse[i] = 0;
        memoryPercentage[i] = 0.0;
    }

    return XresetCompileState ("XDSPCompilableComponent");
}

bool XDSPCompilableComponent::XupdateModuleCountAndIOPin (std::vector<juce::uint16>& moduleCounts, std::vector<juce::uint16>& pinCounts)
{
    // The bound is the shorter of the two vectors, so both accesses below stay in range. A
    // negative or too large core is logged and left uncounted, yet the result is true and the
    // compile goes on.
    if (! juce::isPositiveAndBelow (coreNumber, (int) juce::jmin (moduleCounts.size(), pinCounts.size())))
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XupdateModuleCountAndIOPin: Invalid core number :" + juce::String (coreNumber));
        return true;
    }

    ++moduleCounts[(size_t) coreNumber];
    pinCounts[(size_t) coreNumber] = (juce::uint16) (pinCounts[(size_t) coreNumber] + XgetPinCount());
    return true;
}

void XDSPCompilableComponent::XfillInSequenceArray (int hop, juce::Array<XDSPCompilableComponent*>& sequence, int& count,
                                                    juce::uint16& a, juce::uint16& b)
{
    // The caller passes one hop level at a time; a module of another level changes nothing in this
    // call.
    if (hopCount != hop)
        return;

    ++count;
    readyForAssignment = true;
    sequence.add (this);
    XassignIOBuffer (hop, a, b);
}

bool XDSPCompilableComponent::xremapBuffer (XCompilableIO& point, XRemapTable& audio, juce::uint16& nextAudio,
                                            XRemapTable& logic, juce::uint16& nextLogic)
{
    XRemapTable* table = nullptr;
    juce::uint16* next = nullptr;

    // Audio points (type 0) have a table and counter of their own, while types 1 and 6 share the
    // logic ones, so both kinds draw on a single run of logic numbers.
    if (point.pointType == 0)
    {
        table = &audio;
        next = &nextAudio;
    }
    else if (point.pointType == 1 || point.pointType == 6)
    {
        table = &logic;
        next = &nextLogic;
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XreMapInterCoreIOBuffers: Invalid point type!");
        return false;
    }

    // The cast makes IDs from 0x8000 up negative; xpinEntry casts the same way for its lookup, and
    // the two must stay alike.
    const auto key = (juce::int16) point.bufferID;

    // A buffer shared with an earlier module keeps its first number.
    if (table->count (key) == 0)
        table->emplace (key, (juce::int16) (*next)++);

    return true;
}

void XDSPCompilableComponent::XreMapInterCoreIOBuffers (XRemapTable& audio, juce::uint16& nextAudio, XRemapTable& logic, juce::uint16& nextLogic)
{
    for (int i = 0; i < outputCount; ++i)
    {
        auto* point = xoutputPoint (i);

        if (point == nullptr || ! point->connected)
            continue;

        if (point->direction != 1)
        {
            XLogger::Xlog (XLOG_ERROR, "XCompilableIO::XisConnectedToDifferentCore: Invalid IO point behaviour!");
            continue;
        }

        for (auto* entry : point->outputLinks)
        {
            auto* link = dynamic_cast<XCompilableLink*> (entry);

            if (link == nullptr)
                continue;

            auto* destination = dynamic_cast<XCompilableComponent*> (link->destinationComponent);
            // A destination that is not a compilable component counts as core 0, so it looks like
            // another core to modules on cores 1 and up.
            const int core = destination != nullptr ? destination->XgetCoreNumber() : 0;

            if (core != coreNumber)
            {
                // One reader on another core is enough to number the buffer, so the remaining
                // links need no look.
                xremapBuffer (*point, audio, nextAudio, logic, nextLogic);
                break;
            }
        }
    }
}

void XDSPCompilableComponent::XreMapOtherIOBuffers (XRemapTable& audio, juce::uint16& nextAudio, XRemapTable& logic, juce::uint16& nextLogic)
{
    for (int i = 0; i < outputCount; ++i)
        if (auto* point = xoutputPoint (i); point != nullptr && point->connected)
            xremapBuffer (*point, audio, nextAudio, logic, nextLogic);
}
