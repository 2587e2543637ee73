/*
 * Compiles a feedback module as two halves placed on two cores, so that its outputs are available
 * at hop 1, before its inputs have been computed. The first half supplies the output buffers and
 * the second takes in the input buffers; slot numbers shared by both records pair them up. Two
 * flags, one for counting and one for writing, tell which half is due and flip with each completed
 * call, so those methods depend on being called in pairs.
 */
#include "model/dsp/XDSPFeedbackModuleComponent.h"

#include "ids/images/XDSPQueltoNetlist.h"
#include "services/XLogger.h"

bool XDSPFeedbackModuleComponent::XcompileInitialization (juce::uint16& moduleCount, juce::uint16& pinCount)
{
    // Both flags must point to the first half before any counting or writing, or the halves would
    // land on each other's cores. The base initialization then runs once per half with the same
    // counters, and a failure in the first run skips the second.
    countFirstHalf = writeFirstHalf = true;

    if (! XDSPCompilableComponent::XcompileInitialization (moduleCount, pinCount))
        return false;

    return XDSPCompilableComponent::XcompileInitialization (moduleCount, pinCount);
}

bool XDSPFeedbackModuleComponent::xsequenceOwnOutputs()
{
    if (! xfindInputHopCount())
        return false;

    // Hop 1 is passed whatever hop the inputs were found at; that search only decides whether
    // sequencing may go on.
    xtakeHopCount (1);
    return true;
}

void XDSPFeedbackModuleComponent::XfillInSequenceArray (int hop, juce::Array<XDSPCompilableComponent*>& sequence, int& count,
                                                        juce::uint16& a, juce::uint16& b)
{
    if (hop != 1)
    {
        XDSPCompilableComponent::XfillInSequenceArray (hop, sequence, count, a, b);
        return;
    }

    // At hop 1 the module enters the sequence without waiting for its inputs. readyForAssignment
    // has to be set before XassignIOBuffer, which otherwise logs an error and assigns nothing.
    ++count;
    readyForAssignment = true;
    sequence.add (this);
    XassignIOBuffer (1, a, b);
}

void XDSPFeedbackModuleComponent::XassignIOBuffer (juce::int32 hop, juce::uint16& a, juce::uint16& b)
{
    // Only two hops are valid: 1 handles the outputs, hopCount the inputs.
    if (hop != 1 && hop != hopCount)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPFeedbackModuleComponent::XassignIOBuffer: coding logic issue. Calling assign IO buffer at wrong hop count!");
        return;
    }

    if (! readyForAssignment)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPFeedbackModuleComponent::XassignIOBuffer: Module not ready for assignment");
        return;
    }

    if (hop == 1)
    {
        for (int i = 0; i < outputCount; ++i)
        {
            if (auto* point = xoutputPoint (i))
            {
                // A connected output takes the next buffer; an unconnected one gets the empty
                // output buffer for its point type.
                point->XassignPointAndLinkIOBuffer (point->connected ? XgetNextIOBuffer (point->pointType, a, b)
                                                                     : XgetEmptyOutputIOBuffer (point->pointType, a, b));
                inputBuffersReleased = false;
            }
        }

        return;
    }

    // The last hop: connected inputs keep the buffers their links carry.
    for (int i = 0; i < inputCount; ++i)
        if (auto* point = xinputPoint (i); point != nullptr && ! point->connected)
            point->XassignPointAndLinkIOBuffer (XgetEmptyInputIOBuffer (point->pointType, a, b));
}

bool XDSPFeedbackModuleComponent::XupdateModuleCountAndIOPin (std::vector<juce::uint16>& moduleCounts, std::vector<juce::uint16>& pinCounts)
{
    // The flag flips before the range check, so an invalid core still uses up its half and the
    // next call counts for the other one.
    const auto core = (size_t) (countFirstHalf ? C_firstHalfCore : C_secondHalfCore);
    countFirstHalf = ! countFirstHalf;

    if (core >= moduleCounts.size() || core >= pinCounts.size())
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPFeedbackModuleComponent::XupdateModuleCountAndIOPin: Invalid core number :" + juce::String ((int) core));
        return true;
    }

    ++moduleCounts[core];
    // Each half is charged the full pin count plus one: 2 inputs and 2 outputs add 5 to each core.
    pinCounts[core] = (juce::uint16) (pinCounts[core] + inputCount + outputCount + 1);
    return true;
}

void XDSPFeedbackModuleComponent::XreMapInterCoreIOBuffers (XRemapTable& audio, juce::uint16& nextAudio, XRemapTable&, juce::uint16&)
{
    for (int i = 0; i < outputCount; ++i)
    {
        auto* point = xoutputPoint (i);

        if (point == nullptr || ! point->connected)
            continue;

        const auto key = (juce::int16) point->bufferID;

        // A buffer seen before keeps its number and uses up no new one. Starting at 5, buffers
        // 0x1000, 0x1001, 0x1000 map to 5 and 6, and nextAudio ends at 7.
        if (audio.count (key) == 0)
            audio.emplace (key, (juce::int16) nextAudio++);
    }
}

juce::uint16 XDSPFeedbackModuleComponent::XwriteNetlistData (XDSPQueltoNetlist* netlist, bool remap, XRemapTable& audioMap, XRemapTable&)
{
    if (netlist == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPFeedbackModuleComponent::XwriteNetlistData: null netlist parameter");
        return 0;
    }

    // The half is fixed here for the whole record, as the flag itself flips only at the end. The
    // return above leaves it alone, so a call without a netlist does not use up a half.
    const bool firstHalf = writeFirstHalf;
    const auto core = firstHalf ? C_firstHalfCore : C_secondHalfCore;
    const auto write = [netlist, core] (juce::uint16 value) { netlist->XwriteBinaryDataArray (core, value); };

    // Buffers from 0x1000 up take their number of the audio map (0 when it has none); no
    // inter-core mark is added.
    const auto number = [&] (juce::uint16 buffer) -> juce::uint16
    {
        const auto wide = (juce::uint32) (juce::int32) (juce::int16) buffer;

        if (! remap || wide < 0x1000)
            return buffer;

        // The key needs the same cast to int16 as in XreMapInterCoreIOBuffers, or buffers from
        // 0x8000 up would not be found.
        const auto it = audioMap.find ((juce::int16) buffer);
        return it != audioMap.end() ? (juce::uint16) it->second : (juce::uint16) 0;
    };

    write (C_recordType);
    write ((juce::uint16) inputCount);
    write ((juce::uint16) inputCount);
    write (0);

    for (int k = 0; k < inputChannelCount; ++k)
    {
        auto& list = firstHalf ? outputPoints : inputPoints;
        auto* point = juce::isPositiveAndBelow (k, list.size()) ? dynamic_cast<XCompilableIO*> (list[k]) : nullptr;

        // Reached for an index past the list as well as for a point of another type. The pair is
        // left out, but later channels keep their slots because these derive from k.
        if (point == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, firstHalf ? "XDSPFeedbackModuleComponent::XwriteNetlistData: null output point. logic error!"
                                                 : "XDSPFeedbackModuleComponent::XwriteNetlistData: null input point. logic error!");
            continue;
        }

        // Channel k gets the same slot in both halves, which ties its input to its output.
        const auto slot = (juce::uint16) (C_firstSlot + k);

        // The order within a pair differs: slot then output buffer in the first half, input buffer
        // then slot in the second.
        if (firstHalf)
        {
            write (slot);
            write (number (point->bufferID));
        }
        else
        {
            write (number (point->bufferID));
            write (slot);
        }
    }

    // At most one zero is added, and the returned position is read after it.
    if (netlist->XgetNetlistPos (core) % 4 != 0)
        write (0);

    writeFirstHalf = ! writeFirstHalf;
    return netlist->XgetNetlistPos (core);
}
