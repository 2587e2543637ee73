#include "model/logic/XCTLModuleComponent.h"

#include "definitions/XDSPModuleDefinition.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

namespace
{
    bool xisLogicPointType (QueltoIOType type) noexcept { return type >= 17 && type <= 19; }
}

juce::uint16 XCTLCompilableComponent::XgetNextIOBuffer (QueltoIOType type, juce::uint16&, juce::uint16& logicMax)
{
    if (! xisLogicPointType (type))
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XgetNextIOBuffer: Invalid point type!");
        return 0;
    }

    if (C_logicIOBufferSequencePtr == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XgetNextIOBuffer: No compile in progress!");
        return 0;
    }

    const auto buffer = C_logicIOBufferSequencePtr->XgetNextIOBufferID();
    logicMax = juce::jmax (logicMax, buffer);
    return buffer;
}

void XCTLCompilableComponent::XreleaseIOBuffer (QueltoIOType type, juce::uint16)
{
    // The control schematic's buffers are never handed back during a compile: every link
    // keeps its own buffer, which is what the evaluation reads.
    if (! xisLogicPointType (type))
        XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XreleaseIOBuffer: Invalid point type!");
}

juce::uint16 XCTLCompilableComponent::XgetEmptyInputIOBuffer (QueltoIOType type, juce::uint16&, juce::uint16& logicMax)
{
    if (! xisLogicPointType (type))
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XgetEmptyInputIOBuffer: Invalid point type!");
        return 0;
    }

    if (C_logicIOBufferSequencePtr == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XgetEmptyInputIOBuffer: No compile in progress!");
        return 0;
    }

    const auto buffer = C_logicIOBufferSequencePtr->XgetEmptyInputIOBufferID();
    logicMax = juce::jmax (logicMax, buffer);
    return buffer;
}

juce::uint16 XCTLCompilableComponent::XgetEmptyOutputIOBuffer (QueltoIOType type, juce::uint16&, juce::uint16& logicMax)
{
    if (! xisLogicPointType (type))
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XgetEmptyOutputIOBuffer: Invalid point type!");
        return 0;
    }

    if (C_logicIOBufferSequencePtr == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XgetEmptyOutputIOBuffer: No compile in progress!");
        return 0;
    }

    const auto buffer = C_logicIOBufferSequencePtr->XgetEmptyOutputIOBufferID();
    logicMax = juce::jmax (logicMax, buffer);
    return buffer;
}

//==============================================================================
bool XCTLCompilableComponent::XcompileInitialization()
{
    moduleDefinition = XgetDSPModuleDefinition();
    hopCount = -1;
    maxInputHopCount = 0;
    inputHopCountKnown = compiled = readyForAssignment = inputBuffersReleased = false;

    if (moduleDefinition == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XcompileInitialization: Connot obtain module definition!");
        return false;
    }

    if (inputPoints.size() != inputCount)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XcompileInitialization: Input point array size invalid");
        return false;
    }

    if (outputPoints.size() != outputCount)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XcompileInitialization: Output point array size invalid");
        return false;
    }

    bool ok = true;

    for (auto* list : { &inputPoints, &outputPoints })
    {
        for (auto* entry : *list)
        {
            auto* point = dynamic_cast<XCompilableIO*> (entry);

            if (point == nullptr)
                continue;

            point->XresetCompileState();

            for (auto* link : point->outputLinks)
            {
                if (auto* compilable = dynamic_cast<XCompilableLink*> (link))
                {
                    compilable->linkReleased = true;
                    compilable->bufferID = XCompilableIO::C_noBuffer;
                }
                else
                {
                    XLogger::Xlog (XLOG_ERROR, "XCompilableIO::XcompileInitialization: Error initialize link object");
                    ok = false;
                }
            }
        }
    }

    return ok;
}

void XCTLCompilableComponent::XsetCompiledPosition (juce::uint16 position)
{
    dynamicID = position;

    for (int i = 0; i < XgetTableInputCount(); ++i)
        if (auto* point = xinputPoint (i))
            bufferTable[i] = point->bufferID;

    for (int j = 0; j < XgetTableOutputCount(); ++j)
        if (auto* point = xoutputPoint (j))
            bufferTable[64 + j] = point->bufferID;
}

bool XCTLCompilableComponent::XwriteNetlistParam (XDSPVarnelNetlist& netlist, juce::uint32& parameterCount, juce::uint32& polledCount)
{
    auto* dsp = XgetDSPModuleDefinition();

    if (dsp == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XwriteNetlistParam: Cannot obtain Module Definition. Netlist build failed");
        return false;
    }

    // Channel passes c < N, then the module pass c = N; in each, the auxes a < A.
    const int channels = juce::jmax (1, inputChannelCount);
    const int auxes = juce::jmax (1, outputChannelCount);

    for (int c = 0; c <= channels; ++c)
    {
        const bool modulePass = c == channels;

        for (int a = 0; a < auxes; ++a)
        {
            for (auto id : dsp->parameterOrder)
            {
                auto* parameter = dsp->XgetParameterDefinition ((int) id);

                if (parameter == nullptr)
                {
                    XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XwriteNetlistParam: Not able to locate parameter Definition for ID:"
                                               + juce::String ((int) id));
                    continue;
                }

                if (parameter->nonCurrentValue)
                    continue;

                int channel = 0;

                switch (parameter->duplicatePolicy)
                {
                    case 1:  if (! modulePass || a != 0) continue; channel = 0xFF; break;   // MODULE
                    case 2:  if (modulePass || a != 0) continue;   channel = c;    break;   // CHANNEL
                    case 3:  if (! modulePass) continue;           channel = 0xFF; break;   // AUX
                    case 4:  if (! modulePass) continue;           channel = 0;    break;   // AUX_CHNL0
                    case 5:  if (modulePass) continue;             channel = c;    break;   // CHANNEL_AUX
                    default: continue;                                                      // NONE
                }

                if (parameterCount++ > C_maximumNetlistParameters)
                    return false;

                juce::var value = parameter->defaultValue;

                if (auto* values = XgetCurrentValues())
                    values->XgetValue (parameter->moduleType, (juce::uint8) channel, (juce::uint8) a, (juce::uint8) id, value);

                auto text = XUtility::XconvertVarDataValueToString (value, (QueltoValueDataType) parameter->valueType);

                if (text.isEmpty())
                    text = C_spaceString;

                const auto target = XDSPQueltoParameterID::XgenerateProtocolTargetString (VARNEL_PROCESS_CTL, XgetModuleDefinitionName(), componentID,
                                                                                          (juce::uint8) parameter->moduleType, (juce::uint8) channel,
                                                                                          (juce::uint8) a, (juce::uint8) id);

                if (! netlist.XwriteParameterTarget (target, text))
                {
                    XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XwriteNetlistParam: Netlist parameter section full at " + name);
                    return false;
                }

                if ((parameter->moduleType == 1 || parameter->moduleType == 5 || parameter->moduleType == 9)
                    && polledCount++ > C_maximumNetlistMeters)
                    return false;
            }
        }
    }

    return true;
}
