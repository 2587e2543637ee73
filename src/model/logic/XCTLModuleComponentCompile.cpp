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

    const int channels = juce::jmax (inputChannelCount, 1);

    for (auto id : dsp->parameterOrder)
    {
        auto* parameter = dsp->XgetParameterDefinition ((int) id);

        if (parameter == nullptr || parameter->nonCurrentValue)
            continue;

        const bool perChannel = parameter->duplicatePolicy == 2;

        for (int channel = 0; channel < (perChannel ? channels : 1); ++channel)
        {
            const int addressed = perChannel ? channel : 255;
            juce::var value = parameter->defaultValue;

            if (auto* values = XgetCurrentValues())
                values->XgetValue (parameter->moduleType, (juce::uint8) addressed, 0, (juce::uint8) id, value);

            auto text = XUtility::XconvertVarDataValueToString (value, (QueltoValueDataType) parameter->valueType);

            if (text.isEmpty())
                text = C_spaceString;

            if (! netlist.XwriteParameterTarget (xtarget (parameter->moduleType, addressed, (int) id), text))
            {
                XLogger::Xlog (XLOG_ERROR, "XCTLCompilableComponent::XwriteNetlistParam: Netlist parameter section full at " + name);
                return false;
            }

            ++parameterCount;

            if (parameter->moduleType == 1 || parameter->moduleType == 5 || parameter->moduleType == 9)
                ++polledCount;
        }
    }

    return true;
}
