/*
 * Reads a kind of DSP module from XML and answers whether it may run on a given processor or at a
 * given sampling rate. Loading goes from the base class through plain attributes, the cost per DSP
 * family and the band and delay counts to the parameters, which pass one shared check before the
 * module takes ownership of them. Pointers to those parameters held elsewhere are valid only as
 * long as the module lives.
 */
#include "definitions/XDSPModuleDefinition.h"

#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

// The name for count n is at index n - 1, so FRQ_1 is at index 0. As a static object it may not be
// ready yet when static initialisers of other source files run.
const std::array<juce::String, 32> XDSPModuleDefinition::C_frequencyName = []
{
    std::array<juce::String, 32> names;

    for (size_t n = 0; n < names.size(); ++n)
        names[n] = "FRQ_" + juce::String ((int) n + 1);

    return names;
}();

const std::array<juce::String, 8> XDSPModuleDefinition::C_delayName = []
{
    std::array<juce::String, 8> names;

    for (size_t n = 0; n < names.size(); ++n)
        names[n] = "DELAY_" + juce::String ((int) n + 1);

    return names;
}();

// The map holds raw pointers released by xaddParameter, so they are deleted here. Code that
// removes or replaces a map entry has to delete the old parameter itself.
XDSPModuleDefinition::~XDSPModuleDefinition()
{
    for (juce::HashMap<int, XParameterDefinition*>::Iterator it (parameterMap); it.next();)
        delete it.getValue();
}

juce::uint32 XDSPModuleDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XConnectivityObjectDefinition::XloadXML (element);

    if (result == 0)
        return 0;

    supportedProcessors = XXMLUtility::XreadText (element, "SUPPORTED_PROCESSOR");
    excludedProcessors = XXMLUtility::XreadText (element, "EXCLUDED_PROCESSOR");
    excludedSamplingRates = XXMLUtility::XreadText (element, "EXCLUDED_SAMPLING_RATE");

    exclusiveModuleIDs.clear();

    // At most 255 IDs are kept; further tokens are dropped without a message.
    for (auto& token : XUtility::XsplitTokens (XXMLUtility::XreadText (element, "EXCLUSIVE_MOD_ID")))
        if (exclusiveModuleIDs.size() < 255)
            exclusiveModuleIDs.add (XUtility::XatoiText (token));

    obsolete = XXMLUtility::XreadFlag (element, "OBSOLETE");
    isSignalSource = XXMLUtility::XreadFlag (element, "IS_SIGNAL_SOURCE");
    isSignalOutput = XXMLUtility::XreadFlag (element, "IS_SIGNAL_OUTPUT");
    usesAux = XXMLUtility::XreadFlag (element, "IS_USE_AUX");
    isMultiFrequency = XXMLUtility::XreadFlag (element, "IS_MULTI_FREQUENCY");
    definedParameters = XXMLUtility::XreadFlag (element, "DEFINED_PARAM");
    auxName = XXMLUtility::XreadText (element, "AUX_NAME");
    isPhysicalIO = XXMLUtility::XreadFlag (element, "IS_PHYSICAL_IO");
    isNetworkIO = XXMLUtility::XreadFlag (element, "IS_NETWORK_IO");
    isKRXNetworkIO = XXMLUtility::XreadFlag (element, "IS_KRX_NETWORK_IO");
    noPreset = XXMLUtility::XreadFlag (element, "NO_PRESET");
    supportsConfigExport = XXMLUtility::XreadFlag (element, "SUPPORT_EXPORT_CONFIG");

    // A tag's position is the family index of the per-family arrays, so this order can't be
    // changed on its own.
    static const char* const costTags[C_familyCount] = { "DSP_PELORAND_MIPS", "DSP_VARNEL_MIPS", "DSP_BRIMCASTEL_MIPS" };

    // A family without an element keeps its zero defaults. If a family has two elements, the later
    // one overwrites the single values of the earlier.
    for (auto* child : element->getChildIterator())
        for (int family = 0; family < C_familyCount; ++family)
            if (XXMLUtility::XtagIs (child, costTags[family]))
                xloadCostElement (*child, family);

    // Turns set flags into numbers: with FRQ_1 and FRQ_4 set, the counts are 1 and 4 and the texts
    // "1" and "4". Both lists grow together, so an index is good for either.
    const auto readCounts = [element] (const char* tag, const auto& names, juce::Array<juce::int32>& counts, juce::StringArray& texts)
    {
        for (auto* child : element->getChildIterator())
        {
            if (! XXMLUtility::XtagIs (child, tag))
                continue;

            for (int n = 1; n <= (int) names.size(); ++n)
            {
                if (XXMLUtility::XreadFlag (child, names[(size_t) n - 1]))
                {
                    counts.add (n);
                    texts.add (juce::String (n));
                }
            }
        }
    };

    readCounts ("DSP_FREQUENCY", C_frequencyName, frequencyCounts, frequencyCountTexts);
    readCounts ("DSP_DELAY", C_delayName, delayCounts, delayCountTexts);

    // DSP parameters go in before the CTL ones, wherever they stand in the element. They therefore
    // come first in parameterOrder, and if both kinds use the same ID, the DSP one is kept.
    for (auto* child : element->getChildIterator())
    {
        if (XXMLUtility::XtagIs (child, "DSP_PARAMETER"))
        {
            auto parameter = std::make_unique<XDSPParameterDefinition>();
            // The load needs its own statement: as an argument beside std::move it might run after
            // the pointer has been moved away, since C++ doesn't fix the order in which arguments
            // are evaluated.
            const auto loaded = parameter->XloadXML (child);
            xaddParameter (std::move (parameter), loaded, "XDSPModuleDefinition");
        }
    }

    for (auto* child : element->getChildIterator())
    {
        if (XXMLUtility::XtagIs (child, "CTL_PARAMETER"))
        {
            auto parameter = std::make_unique<XCTLParameterDefinition>();
            const auto loaded = parameter->XloadXML (child);
            xaddParameter (std::move (parameter), loaded, "XDSPModuleDefinition");
        }
    }

    return result;
}

// Takes the pointer by value, so a refused parameter is freed without further code. A result of 0
// is an ordinary ID here, unlike the 0 of a module load, which stands for failure.
XParameterDefinition* XDSPModuleDefinition::xaddParameter (std::unique_ptr<XParameterDefinition> parameter, juce::uint32 loadResult,
                                                           const juce::String& logClass)
{
    // Parameter IDs are stored in 8 signed bits: an ID beyond 127 would land on another
    // parameter's ID, so it is refused rather than folded.
    if (loadResult > 127u)
    {
        // Negative IDs end up here too: -1 arrives as 4294967295, and the cast through int32
        // prints it as -1 again.
        XLogger::Xlog (XLOG_ERROR, logClass + "->XloadXML: Parameter ID out of range :" + juce::String ((juce::int64) (juce::int32) loadResult)
                                       + ". Parameter Skipped!");
        return nullptr;
    }

    const auto id = (int) loadResult;

    // Setting the ID again would overwrite the stored pointer without deleting its parameter, so
    // the first one keeps the ID and the newcomer is dropped.
    if (parameterMap.contains (id))
    {
        XLogger::Xlog (XLOG_ERROR, logClass + "->XloadXML: Duplicate parameter ID :" + juce::String (id));
        return nullptr;
    }

    // Ownership is given up only after both checks, as an earlier release would leak refused
    // parameters. Map and order list are filled together, so an ID in the list finds its
    // parameter.
    auto* stored = parameter.release();
    parameterMap.set (id, stored);
    parameterOrder.add ((juce::int8) id);
    return stored;
}

// The family indexes the arrays unchecked and has to be from 0 to C_familyCount - 1.
void XDSPModuleDefinition::xloadCostElement (const juce::XmlElement& cost, int family)
{
    perCoreLimit[family] = XXMLUtility::XreadInt (&cost, "PER_CORE_LIMIT");
    channelOnly[family] = XXMLUtility::XreadFlag (&cost, "CH_ONLY");
    mipsHardcoded[family] = XXMLUtility::XreadFlag (&cost, "MIPS_HARDCODE");
    mipsBase[family] = XXMLUtility::XreadInt (&cost, "MIPS_BASE");
    mipsFirstChannel[family] = XXMLUtility::XreadInt (&cost, "MIPS_1_CH");
    mipsAdditionalChannel[family] = XXMLUtility::XreadInt (&cost, "MIPS_ADD_CH");
    dataMemoryHardcoded[family] = XXMLUtility::XreadFlag (&cost, "DM_HARDCODE");
    singleMips[family] = XXMLUtility::XreadFlag (&cost, "SINGLE_MIPS");
    singleMipsGroup[family] = XXMLUtility::XreadInt (&cost, "SINGLE_MIPS_GROUP");
    singleMemoryGroup[family] = XXMLUtility::XreadInt (&cost, "SINGLE_DM_GROUP");

    // The target is a reference to an array of exactly C_memoryKindCount elements, so the compiler
    // refuses one of another length and the count passed on fits.
    const auto readList = [&cost] (const char* name, juce::int32 (&target)[C_memoryKindCount])
    {
        XUtility::XreadIntTokens (XXMLUtility::XreadText (&cost, name), target, (int) C_memoryKindCount);
    };

    readList ("SINGLE_DM_BASE", singleMemoryBase[family]);
    readList ("MEM_BASE", memoryBase[family]);
    readList ("MEM_1_CH", memoryFirstChannel[family]);
    readList ("MEM_ADD_CH", memoryAdditionalChannel[family]);
}

bool XDSPModuleDefinition::XisModuleSupportByProcessor (const juce::String& processorName) const
{
    if (processorName.isEmpty())
        return false;

    // The lists hold each name in parentheses, which keeps a name from matching inside a longer
    // one: AB1 is searched as (AB1), which isn't part of (AB12).
    const auto key = "(" + processorName + ")";

    // Once a supported list is given, the excluded list isn't looked at, even if it names this
    // processor.
    if (supportedProcessors.isNotEmpty())
        return supportedProcessors.contains (key);

    if (excludedProcessors.isNotEmpty())
        return ! excludedProcessors.contains (key);

    return true;
}

// The code is searched as text in the exclusion list: "0,2" refuses 0 and 2 and allows 1. An empty
// list allows every rate.
bool XDSPModuleDefinition::XisModuleSupportSamplingRate (int samplingRate) const
{
    return excludedSamplingRates.isEmpty() || ! excludedSamplingRates.contains (juce::String (samplingRate));
}
