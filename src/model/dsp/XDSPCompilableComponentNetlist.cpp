/*
 * Writes the module into the netlist in two parts: its record in the block of its core, and its
 * parameter entries followed by its identity. XwriteNetlistData walks the definition's groups,
 * channels and point types in step with the point arrays, using xpinEntry for the module's own
 * buffers and xphysicalEntry for the hardware side of I/O modules. The remap tables it reads must
 * have been filled by the two renumbering passes beforehand. XwriteNetlistParam follows the same
 * channel, aux and policy scheme as XwritePresetData, but falls back to the default for a value
 * that is not set. Parameter, meter and ID counters run on from module to module, so the order of
 * calls decides where an entry lands.
 */
#include "model/dsp/XDSPCompilableComponent.h"

#include "definitions/XDSPModuleDefinition.h"
#include "ids/images/XDSPBrimcastelNetlist.h"
#include "ids/images/XDSPPelorandNetlist.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "model/dsp/XDSPPhysicalIO.h"
#include "model/dsp/XDSPPhysicalIOCardComponent.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

// The module's record in its core block of the netlist, and its parameter entries.

namespace
{
    constexpr juce::uint16 logicMark = 0x8000;
    const juce::String dspTargetStart ("/DSP/");

    /** Bit 15 marks a logic-space buffer (logic and control points). */
    juce::uint16 marked (QueltoIOType type, juce::uint16 buffer) noexcept
    {
        // Buffer 0x0005 stays 0x0005 for an audio point and becomes 0x8005 for a logic or control
        // point.
        return type == 0 ? buffer : (juce::uint16) (buffer | logicMark);
    }

    /** Pelorand parameter sections: one element per entry, each section with its own index. */
    bool putPelorandEntry (XDSPPelorandNetlist& netlist, juce::uint16 module, juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux,
                           juce::uint8 parameter, juce::int32 value)
    {
        using S = XDSPPelorandNetlist;
        // The six counters are tested before the first byte is written, so a full section leaves
        // no entry half done. That matters because entry n is spread over the six sections and is
        // held together by its index alone.
        const auto limit = (juce::uint16) (S::C_maxEntries - 1);

        if (netlist.XgetBuffer() == nullptr || netlist.moduleNumberCount > limit || netlist.moduleTypeCount > limit
            || netlist.channelCount > limit || netlist.auxCount > limit || netlist.parameterNumberCount > limit
            || netlist.defaultValueCount > limit)
            return false;

        const auto put16 = [] (unsigned char* at, juce::uint16 v) { at[0] = (unsigned char) (v >> 8); at[1] = (unsigned char) v; };

        // Numbers go out high byte first. Channel and aux are single bytes widened to 16 bits, so
        // their high byte is 0, while the module type takes just one byte per entry.
        put16 (netlist.XgetSection (S::C_moduleNumberSection) + 2 * netlist.moduleNumberCount++, module);
        netlist.XgetSection (S::C_moduleTypeSection)[netlist.moduleTypeCount++] = moduleType;
        put16 (netlist.XgetSection (S::C_channelSection) + 2 * netlist.channelCount++, channel);
        put16 (netlist.XgetSection (S::C_auxSection) + 2 * netlist.auxCount++, aux);
        put16 (netlist.XgetSection (S::C_parameterNumberSection) + 2 * netlist.parameterNumberCount++, parameter);

        auto* at = netlist.XgetSection (S::C_defaultValueSection) + 4 * netlist.defaultValueCount++;
        // Going through the unsigned form makes the shifts work on the bit pattern, so negative
        // values survive: -2 is written as FF FF FF FE.
        const auto v = (juce::uint32) value;
        at[0] = (unsigned char) (v >> 24);
        at[1] = (unsigned char) (v >> 16);
        at[2] = (unsigned char) (v >> 8);
        at[3] = (unsigned char) v;
        return true;
    }
}

juce::uint16 XDSPCompilableComponent::xpinEntry (QueltoIOType type, juce::uint16 buffer, bool remap, XRemapTable& audioMap, XRemapTable& logicMap)
{
    // IDs below 0x1000 keep their number even on a multi-core device; only those from 0x1000 up go
    // through the tables.
    if (remap && buffer >= 0x1000)
    {
        auto& table = type == 0 ? audioMap : logicMap;
        // The key must be cast as in xremapBuffer, or IDs from 0x8000 up would not be found.
        const auto it = table.find ((juce::int16) buffer);
        // A buffer that neither pass entered, such as that of an unconnected output, becomes 0. If
        // 0x1003 was renumbered to 12, the entry is 0x000C for audio and 0x800C for logic.
        const auto number = it != table.end() ? (juce::uint16) it->second : (juce::uint16) 0;
        return marked (type, number);
    }

    return marked (type, buffer);
}

bool XDSPCompilableComponent::xphysicalEntry (bool moduleWrites, int channel, QueltoIOType type, int pointIndex, juce::uint16& entry)
{
    // Uses the cached definition without a null check; XwriteNetlistData has made sure of it
    // before calling.
    auto* dsp = moduleDefinition;

    if (dspType == QUELTO_DSP_VARNEL || dspType == QUELTO_DSP_BRIMCASTEL)
    {
        if (dsp->isKRXNetworkIO)
        {
            // These modules need no link or allocator, as the entry follows from the channel:
            // channel 2 gives 0x42, or 0x142 for type 6. Bit 15 is not set here.
            entry = (juce::uint16) ((type == 6 ? 0x140 : 0x40) + channel);
            return true;
        }

        // The buffer of the card channel at the other end of the physical point's link.
        auto& list = moduleWrites ? outputPoints : inputPoints;
        auto* point = juce::isPositiveAndBelow (pointIndex, list.size()) ? dynamic_cast<XDSPPhysicalIO*> (list[pointIndex]) : nullptr;
        // An output point goes by its first link only and an input point by its single one; a
        // point with the wrong direction is treated as if it had no link.
        auto* link = point == nullptr || ! point->connected ? nullptr
                   : moduleWrites ? (point->direction == 1 && ! point->outputLinks.isEmpty() ? dynamic_cast<XLink*> (point->outputLinks[0]) : nullptr)
                                  : (point->direction == 0 ? dynamic_cast<XLink*> (point->inputLink) : nullptr);
        // The card sits at the far end of the link, so it is the destination when the module
        // writes and the source when it reads.
        auto* card = link == nullptr ? nullptr
                   : dynamic_cast<XDSPPhysicalIOCardComponent*> (moduleWrites ? link->destinationComponent : link->sourceComponent);

        if (card != nullptr)
        {
            const auto buffer = card->XgetIOBufferForPhysicalPoint (moduleWrites ? link->destinationIndex : link->sourceIndex);

            if (buffer != XUniqueIOBufferID::C_noBuffer)
            {
                entry = marked (type, buffer);
                return true;
            }
        }

        // Without a usable card the pin still needs an entry, so it is pointed at the allocator's
        // empty buffer for its direction. With no allocator the entry is built from C_noBuffer.
        XUniqueIOBufferID* allocator = type == 0 ? static_cast<XUniqueIOBufferID*> (C_audioIOBufferSequencePtr) : C_logicIOBufferSequencePtr;
        const auto empty = allocator == nullptr ? XUniqueIOBufferID::C_noBuffer
                         : moduleWrites ? allocator->XgetEmptyOutputIOBufferID() : allocator->XgetEmptyInputIOBufferID();
        entry = marked (type, empty);
        return true;
    }

    if (dspType == QUELTO_DSP_PELORAND)
    {
        juce::uint16 id = XUniqueIOBufferID::C_noBuffer;

        // Links play no part for Pelorand: the allocator hands out the ID by direction and, for
        // audio, by network or analog. Since these are requests for the next ID, they belong in
        // the pin order of the record, one per physical pin.
        if (type == 0 && C_audioIOBufferSequencePtr != nullptr)
            id = moduleWrites ? (dsp->isNetworkIO ? C_audioIOBufferSequencePtr->XgetNextNetworkOutputID() : C_audioIOBufferSequencePtr->XgetNextAnalogOutputID())
                              : (dsp->isNetworkIO ? C_audioIOBufferSequencePtr->XgetNextNetworkInputID() : C_audioIOBufferSequencePtr->XgetNextAnalogInputID());
        else if (type != 0 && C_logicIOBufferSequencePtr != nullptr)
            id = moduleWrites ? C_logicIOBufferSequencePtr->XgetNextLogicOutputID() : C_logicIOBufferSequencePtr->XgetNextLogicInputID();

        entry = marked (type, id);
        return true;
    }

    XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XwriteNetlistData: Invalid DSP device Type:" + juce::String (dspType));
    return false;
}

juce::uint16 XDSPCompilableComponent::XwriteNetlistData (XDSPQueltoNetlist* netlist, bool remap, XRemapTable& audioMap, XRemapTable& logicMap)
{
    if (netlist == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XwriteNetlistData: null netlist parameter");
        return 0;
    }

    // Normally cached by XcompileInitialization; the lookup here serves a call without that step.
    if (moduleDefinition == nullptr)
        moduleDefinition = XgetDSPModuleDefinition();

    auto* dsp = moduleDefinition;

    if (dsp == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XwriteNetlistData: Cannot obtain Module Definition");
        return 0;
    }

    const auto core = (juce::uint32) coreNumber;
    // Everything goes to the block of the module's own core, so modules on different cores do not
    // disturb each other's records.
    const auto write = [netlist, core] (juce::uint16 value) { netlist->XwriteBinaryDataArray (core, value); };

    write ((juce::uint16) dsp->ID);
    // A physical source has a hardware pin for each output, so the output count stands in for its
    // inputs, and a physical output does the reverse. A source with 0 inputs and 8 outputs writes
    // 8 and 8.
    write ((juce::uint16) (dsp->isSignalSource && dsp->isPhysicalIO ? outputCount : inputCount));
    write ((juce::uint16) (dsp->isSignalOutput && dsp->isPhysicalIO ? inputCount : outputCount));
    write ((juce::uint16) numFrequencyBands);

    // Both indexes run on across groups, channels and types without a reset. The point arrays must
    // therefore be ordered the same way as these loops, or pins will meet points of another type.
    int inputIndex = 0, outputIndex = 0;
    static constexpr QueltoIOType pinTypes[] = { 0, 1, 6 };

    for (int g = 0; g < XConnectivityObjectDefinition::C_groupCount; ++g)
    {
        if (! dsp->groupUsed[g])
            continue;

        // Group 1 repeats per input channel, group 2 per output channel, and the others occur
        // once. With a count of 0 the group is skipped and the indexes stay put.
        const int repeats = g == 1 ? inputChannelCount : (g == 2 ? outputChannelCount : 1);
        // Hardware entries belong to the channel pins of group 1 only; the other groups of an I/O
        // module get plain pin entries.
        const bool physical = g == 1 && dsp->isPhysicalIO;

        for (int j = 0; j < repeats; ++j)
        {
            for (auto t : pinTypes)
            {
                if (! dsp->typeUsed[t])
                    continue;

                const int n = dsp->XgetDimensionCount (XConnectivityObjectDefinition::XdimensionKey (g, t, 0));

                // The index advances even when the point is missing or of another type, so one
                // mismatch does not shift the pins that follow.
                for (int k = 0; k < n; ++k, ++inputIndex)
                {
                    auto* point = juce::isPositiveAndBelow (inputIndex, inputPoints.size()) ? dynamic_cast<XCompilableIO*> (inputPoints[inputIndex]) : nullptr;

                    if (point != nullptr && point->pointType == t)
                        write (xpinEntry (t, point->bufferID, remap, audioMap, logicMap));
                    else
                        XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XwriteNetlistData: unmatch Input point type:" + juce::String (t));

                    juce::uint16 entry = 0;

                    // On the input side the module's buffer comes first and the physical output it
                    // feeds comes second.
                    if (physical && xphysicalEntry (true, j, t, inputIndex, entry))
                        write (entry);
                }
            }

            // The outputs of a channel follow only after its inputs of all types, so this loop
            // must not be merged with the one above.
            for (auto t : pinTypes)
            {
                if (! dsp->typeUsed[t])
                    continue;

                const int n = dsp->XgetDimensionCount (XConnectivityObjectDefinition::XdimensionKey (g, t, 1));

                for (int k = 0; k < n; ++k, ++outputIndex)
                {
                    juce::uint16 entry = 0;

                    // On the output side the order is turned round: the physical input comes
                    // before the buffer the module fills from it, which keeps source before
                    // destination.
                    if (physical && xphysicalEntry (false, j, t, outputIndex, entry))
                        write (entry);

                    auto* point = juce::isPositiveAndBelow (outputIndex, outputPoints.size()) ? dynamic_cast<XCompilableIO*> (outputPoints[outputIndex]) : nullptr;

                    if (point != nullptr && point->pointType == t)
                        write (xpinEntry (t, point->bufferID, remap, audioMap, logicMap));
                    else
                        XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XwriteNetlistData: unmatch Output point type:" + juce::String (t));
                }
            }
        }
    }

    // Entries are two bytes wide, so a single zero word is enough. Four header words and five pins
    // make 18 bytes, and the padding brings them to 20.
    if (netlist->XgetNetlistPos (core) % 4 != 0)
        write (0);

    return netlist->XgetNetlistPos (core);
}

//==============================================================================
juce::String XDSPCompilableComponent::xgenerateAliasString (const juce::String& startTag, const juce::String& moduleName, juce::uint8 channel,
                                                            juce::uint8 aux, const XDSPModuleDefinition& definition,
                                                            const XParameterDefinition& parameter)
{
    // The channel is widened before 1 is added, so it cannot wrap: channel 0 reads "Ch1", and the
    // 0xFF of a module-wide entry reads "Ch256".
    auto alias = startTag + moduleName + "/Ch" + juce::String ((int) channel + 1);

    // A module named "Gain" gets "/DSP/Gain/Ch1/Level" for a parameter "Level"; with an aux named
    // "Band" the same entry becomes "/DSP/Gain/Ch1/Band1/Level".
    if (definition.usesAux)
        alias << "/" << definition.auxName << juce::String ((int) aux + 1);

    return alias + "/" + parameter.name;
}

bool XDSPCompilableComponent::XwriteNetlistParam (juce::uint32& parameterCount, juce::uint32& meterCount, XDSPQueltoNetlist* netlist)
{
    if (moduleDefinition == nullptr)
        moduleDefinition = XgetDSPModuleDefinition();

    auto* dsp = moduleDefinition;

    if (netlist == nullptr || dsp == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XwriteNetlistParam: Cannot obtain Module Definition. Netlist build failed");
        return false;
    }

    auto* pelorand = dynamic_cast<XDSPPelorandNetlist*> (netlist);
    auto* varnel = dynamic_cast<XDSPVarnelNetlist*> (netlist);
    auto* brimcastel = dynamic_cast<XDSPBrimcastelNetlist*> (netlist);
    const bool cardFamily = dspType == QUELTO_DSP_VARNEL || dspType == QUELTO_DSP_BRIMCASTEL;

    XDSPQueltoParameterID address;
    address.XsetDSPType (cardFamily ? dspType : QUELTO_DSP_PELORAND);
    address.XsetModuleDefinitionName (dsp->name);

    int channels = 0;

    if (cardFamily)
        channels = juce::jmax (1, inputChannelCount);
    else if (dspType == QUELTO_DSP_PELORAND)
    {
        const int physicalIn = XgetPhysicalInputConnection(), physicalOut = XgetPhysicalOutputConnection();
        // The same channel rule as in XwritePresetData; the two must change together, or presets
        // would address channels the netlist does not declare.
        channels = (physicalIn != inputCount && physicalIn > 0) ? physicalIn
                 : (physicalOut != outputCount && physicalOut > 0) ? physicalOut : juce::jmax (1, inputChannelCount);
    }

    const int auxes = juce::jmax (1, outputChannelCount > 0 ? outputChannelCount : numFrequencyBands);
    // The limits apply to counters the caller passes by reference, so they cover the modules
    // written before this one too.
    const juce::uint32 parameterLimit = cardFamily ? 16384u : 4094u;
    const juce::uint32 meterLimit = cardFamily ? 2048u : 1024u;

    for (int c = 0; c <= channels; ++c)
    {
        const bool modulePass = c == channels;

        for (int a = 0; a < auxes; ++a)
        {
            for (auto p8 : dsp->parameterOrder)
            {
                const int p = (int) p8;
                auto* parameter = dynamic_cast<XDSPParameterDefinition*> (dsp->XgetParameterDefinition (p));

                if (parameter == nullptr)
                {
                    XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XwriteNetlistParam: Not able to locate parameter Definition for ID:" + juce::String (p));
                    continue;
                }

                const int policy = parameter->duplicatePolicy;

                // Hardware-bound parameters go only to channels that have the hardware. USB
                // control is further limited to the even channel of a pair: with 4 preamp channels
                // it is written for channels 0 and 2.
                if (parameter->nonCurrentValue || (parameter->micPreamp && c >= micPreampChannelCount)
                    || (parameter->hardwareLogicOutput && c >= hardwareLogicOutputCount)
                    || (parameter->usbControl && (c % 2 != 0 || c >= micPreampChannelCount)) || policy < 1 || policy > 5)
                    continue;

                // The same choice by policy as in XwritePresetData. Parameters marked noPreset are
                // not filtered out here, so they do appear in the netlist.
                if ((policy == 1 && ! (modulePass && a == 0)) || (policy == 2 && ! (! modulePass && a == 0))
                    || ((policy == 3 || policy == 4) && ! modulePass) || (policy == 5 && modulePass))
                    continue;

                // Counted before the entry is written, so an entry that fails afterwards has
                // already been added to the caller's total.
                if (parameterCount++ > parameterLimit)
                    return false;

                const auto channel = (juce::uint8) ((policy == 1 || policy == 3) ? 0xFF : (policy == 4 ? 0 : c));
                const auto aux = (juce::uint8) a;
                const auto moduleType = parameter->moduleType;

                juce::var value;

                // Unlike a preset, the netlist gets an entry for a value that is not set: the
                // definition's default takes its place.
                if (currentValues == nullptr || ! currentValues->XgetValue (moduleType, channel, aux, (juce::uint8) p, value))
                    value = parameter->defaultValue;

                const auto integer = (juce::int32) (int) value;
                const auto valueType = (QueltoValueDataType) parameter->valueType;

                if (dspType == QUELTO_DSP_PELORAND && pelorand != nullptr)
                {
                    if (! putPelorandEntry (*pelorand, componentID, moduleType, channel, aux, (juce::uint8) p, integer))
                        return false;
                }
                else if (cardFamily && (varnel != nullptr || brimcastel != nullptr))
                {
                    // The process type follows the value type, so it has to be set for each
                    // parameter and not once for the module.
                    address.XsetProcessType (valueType == QUELTO_VALUE_BINARY ? VARNEL_PROCESS_BINARY : VARNEL_PROCESS_DSP);
                    address.XsetModulePermID (componentID);
                    address.XsetDSPModType (moduleType);
                    address.XsetDSPChannelID (channel);
                    address.XsetDSPAuxID (aux);
                    address.XsetDSPParamID ((juce::uint8) p);
                    // The keys are regenerated after the last setter and the string is read after
                    // that, so the target names this very channel, aux and parameter.
                    address.XregenerateProxyKey();
                    address.XregenerateParamKey();
                    const auto& target = address.XgetControlString();

                    // Whole numbers take the integer directly; other types are turned into text by
                    // their value type.
                    auto text = valueType == QUELTO_VALUE_INTEGER ? juce::String (integer) : XUtility::XconvertVarDataValueToString (value, valueType);

                    if (text.isEmpty())
                        text = C_spaceString;

                    // The netlist's class has to agree with the device type; a Varnel device with
                    // a Brimcastel netlist, or the reverse, ends in the error branch.
                    if (varnel != nullptr && dspType == QUELTO_DSP_VARNEL)
                    {
                        if (valueType == QUELTO_VALUE_INTEGER)
                        {
                            if (! varnel->XwriteNumericParameterTarget (target, integer))
                                return false;
                        }
                        else
                        {
                            // A separator in the text would end the segment early on the unit.
                            if (text.containsAnyOf (";\r"))
                            {
                                XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XwriteNetlistParam: Text value cannot be carried by the target:" + target);
                                return false;
                            }

                            if (! varnel->XwriteParameterTarget (target, text))
                                return false;
                        }
                    }
                    else if (brimcastel != nullptr && dspType == QUELTO_DSP_BRIMCASTEL)
                    {
                        // Packs the address into one number: ten bits of the dynamic ID from bit
                        // 53, channel from bit 45, aux from 37 and parameter from 29. Dynamic ID
                        // 1, channel 0, aux 0 and parameter 2 give 0x0020000040000000. The mask
                        // keeps a larger dynamic ID from reaching bit 63, so the signed form used
                        // for the hex text is not negative.
                        const auto key = ((juce::uint64) (dynamicID & 0x3FF) << 53) | ((juce::uint64) channel << 45)
                                       | ((juce::uint64) aux << 37) | ((juce::uint64) p << 29);
                        // No result is checked for this family, so only the parameter and meter
                        // limits or the identity step can stop it from here on.
                        brimcastel->XwriteParameterTarget (target, xgenerateAliasString (dspTargetStart, name, channel, aux, *dsp, *parameter),
                                                           "0x" + juce::String::toHexString ((juce::int64) key).paddedLeft ('0', 16),
                                                           (juce::uint32) coreNumber, text, juce::String (parameter->rawMinimum),
                                                           juce::String (parameter->rawMaximum));
                    }
                    else
                    {
                        XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XwriteNetlistParam: Cannot determine what netlist to write to");
                        return false;
                    }
                }
                else
                {
                    XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XwriteNetlistParam: Cannot determine what netlist to write to");
                    return false;
                }

                // Entries of module types 1, 5 and 9 count towards the meter limit on top of the
                // parameter limit. The order of the test matters: for other types the counter is
                // not touched.
                if ((moduleType == 1 || moduleType == 5 || moduleType == 9) && meterCount++ > meterLimit)
                    return false;
            }
        }
    }

    // The identity follows the parameters, and a module whose definition lists no parameters still
    // gets one.
    return xwriteModuleIdentity (*netlist, *dsp);
}

bool XDSPCompilableComponent::xwriteModuleIdentity (XDSPQueltoNetlist& netlist, const XDSPModuleDefinition& dsp)
{
    // A netlist without cores takes no identities, which counts as success.
    if (netlist.XgetCoreCount() < 1)
        return true;

    // Never past the real size of the ID sections, whatever the cores would admit.
    const bool pelorand = dynamic_cast<XDSPPelorandNetlist*> (&netlist) != nullptr;
    const juce::uint32 sectionEntries = pelorand ? (XDSPPelorandNetlist::C_dynIDSection - XDSPPelorandNetlist::C_permIDSection) / 2
                                                 : (XDSPCardNetlist::C_dynIDSection - XDSPCardNetlist::C_permIDSection) / 2;
    // ID entries are two bytes, hence the halved section size. With 2 cores of 100 modules and a
    // section of 512 bytes the limit is the smaller of 200 and 256.
    const auto limit = juce::jmin (netlist.XgetCoreCount() * netlist.XgetModulesPerCore(), sectionEntries);
    const auto fail = []
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XwriteNetlistParam: Cannot write module ID or name. Netlist build failed");
        return false;
    };

    // All checks come before the first write, so the permanent and dynamic tables grow together
    // and entry n of both belongs to the same module.
    if (netlist.permIDCount >= limit || netlist.dynIDCount >= limit || netlist.XgetPermIDSection() == nullptr)
        return fail();

    const auto put16 = [] (unsigned char* at, juce::uint16 v) { at[0] = (unsigned char) (v >> 8); at[1] = (unsigned char) v; };
    put16 (netlist.XgetPermIDSection() + 2 * netlist.permIDCount++, componentID);
    put16 (netlist.XgetDynIDSection() + 2 * netlist.dynIDCount++, dynamicID);

    if (auto* names = dynamic_cast<XDSPPelorandNetlist*> (&netlist); names != nullptr && dspType == QUELTO_DSP_PELORAND)
    {
        // A name is written only if its eight bytes fit in front of the next section. By then the
        // two IDs are already in place, so a failure here leaves them without a name.
        if (names->moduleNamePosition + 8 > XDSPPelorandNetlist::C_networkConfigSection - XDSPPelorandNetlist::C_moduleNameSection)
            return fail();

        XUtility::XfillCharArrayWithString (reinterpret_cast<char*> (names->XgetSection (XDSPPelorandNetlist::C_moduleNameSection) + names->moduleNamePosition),
                                            8, dsp.name);
        // The step is eight bytes whatever the length of the name, so the names line up with the
        // order of the ID entries.
        names->moduleNamePosition = (juce::uint16) (names->moduleNamePosition + 8);
    }

    return true;
}
