/*
 * Keeps the part of the module's state that outlives a compile: its core number and its MIPS and
 * memory percentages. The base class handles its own share first in initialising, cloning,
 * loading, saving and listing, and this class then adds its figures. The raw mips and memoryUse
 * figures are neither saved nor cloned. Saving and loading must agree on the order of the memory
 * figures, because the text holds no kind names.
 */
#include "model/dsp/XDSPCompilableComponent.h"

#include "definitions/XDSPModuleDefinition.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

const juce::String XDSPCompilableComponent::C_compileCoreTag (" CORE=\"");
const juce::String XDSPCompilableComponent::C_compileMIPSTag (" MIPS=\"");
const juce::String XDSPCompilableComponent::C_compileMemoryTag (" Memory=\"");

void XDSPCompilableComponent::XobjectInitialize()
{
    coreNumber = 0;
    mips = 0;
    mipsPercentage = 0.0;
    micPreampChannelCount = hardwareLogicOutputCount = 0;

    for (int i = 0; i < C_memoryKindCount; ++i)
    {
        memoryUse[i] = 0;
        memoryPercentage[i] = 0.0;
    }

    XDSPModuleComponent::XobjectInitialize();
    // The result may be null here; XisSource and XisOutput then look the definition up again,
    // without caching it.
    moduleDefinition = XgetDSPModuleDefinition();
}

void XDSPCompilableComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XDSPModuleComponent::XobjectClone (target, deep);
    auto* copy = dynamic_cast<XDSPCompilableComponent*> (target);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPCompilableComponent::XobjectClone: Invalid object type!");
        return;
    }

    copy->coreNumber = coreNumber;
    copy->mipsPercentage = mipsPercentage;

    for (int i = 0; i < C_memoryKindCount; ++i)
        copy->memoryPercentage[i] = memoryPercentage[i];
}

bool XDSPCompilableComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XDSPModuleComponent::XloadXMLAttribute (element);
    coreNumber = XXMLUtility::XreadInt (element, "CORE");
    mipsPercentage = XUtility::XatofText (XXMLUtility::XreadText (element, "MIPS"));

    // Each given figure replaces its kind's; kinds without a figure keep theirs.
    const auto tokens = juce::StringArray::fromTokens (XXMLUtility::XreadText (element, "Memory"), " \n\r\t", "");
    int kind = 0;

    for (auto& token : tokens)
    {
        // Skipping empty tokens keeps a double or trailing space, such as the one
        // XupdateXMLAttribute writes, from using up a memory kind.
        if (token.isEmpty())
            continue;

        // Figures after the seventh are ignored, which keeps the index inside memoryPercentage.
        if (kind >= C_memoryKindCount)
            break;

        memoryPercentage[kind++] = XUtility::XatofText (token);
    }

    return true;
}

bool XDSPCompilableComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    // The chain stops at the first append that fails, so the later attributes are then not
    // written.
    if (! XDSPModuleComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        || ! XXMLUtility::XappendTagValue (stream, C_compileCoreTag, juce::String (coreNumber))
        || ! XXMLUtility::XappendTagValue (stream, C_compileMIPSTag, XUtility::XformatGeneralDouble (mipsPercentage)))
        return false;

    juce::String figures;

    // Position is the only key to a figure: the third number is loaded back into
    // memoryPercentage[2], so this order must stay as it is.
    for (int i = 0; i < C_memoryKindCount; ++i)
        figures << XUtility::XformatGeneralDouble (memoryPercentage[i]) << " ";

    return XXMLUtility::XappendTagValue (stream, C_compileMemoryTag, figures);
}

bool XDSPCompilableComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XDSPModuleComponent::XloadPropertyAttributes (list, editing, layout);
    // Cores are stored from 0 and shown from 1, so core 0 appears as 1.
    list.XaddPropertyData (60, true, juce::var (coreNumber + 1));
    list.XaddPropertyData (61, true, juce::var (mipsPercentage));

    // The seven memory kinds take the property IDs 62 to 68, straight after the core and MIPS
    // entries.
    for (int i = 0; i < C_memoryKindCount; ++i)
        list.XaddPropertyData (62 + i, true, juce::var (memoryPercentage[i]));

    return true;
}

bool XDSPCompilableComponent::XreConstructIOPointsFromDefinition()
{
    const bool rebuilt = XDSPModuleComponent::XreConstructIOPointsFromDefinition();

    // New points can change the cost, so the figures are asked for again, but only when the base
    // really rebuilt them.
    if (rebuilt)
        XrequestResourceUpdate();

    return rebuilt;
}

bool XDSPCompilableComponent::XisSource()
{
    // Without any definition the answer is false, not an error.
    auto* dsp = moduleDefinition != nullptr ? moduleDefinition : XgetDSPModuleDefinition();
    return dsp != nullptr && dsp->isSignalSource;
}

bool XDSPCompilableComponent::XisOutput()
{
    auto* dsp = moduleDefinition != nullptr ? moduleDefinition : XgetDSPModuleDefinition();
    return dsp != nullptr && dsp->isSignalOutput;
}
