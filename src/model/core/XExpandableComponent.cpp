/*
 * Keeps the replication settings and dynamic display names of a panel element through reset,
 * cloning, loading and saving. Each of these also runs the XSizableComponent step, so the
 * inherited state travels with the fields here. Saving leaves out false flags and zero offsets,
 * and loading looks the attributes up by name. The display names depend on hasDynamicNames, which
 * decides whether the list is read or written at all.
 */
#include "model/core/XExpandableComponent.h"

#include "services/XLogger.h"
#include "services/XSameClassCast.h"
#include "services/XXMLUtility.h"

// Each tag is a space, the attribute name, an equals sign and the opening quote. XloadXMLAttribute
// spells the bare names out again, so a rename must be made in both places or saved values are no
// longer found.
const juce::String XExpandableComponent::C_dynMaxOffsetTag (" DYN_MAX_OFFSET=\"");
const juce::String XExpandableComponent::C_dynInputMaxTag (" DYN_INPUT_MAX=\"");
const juce::String XExpandableComponent::C_dynOutputMaxTag (" DYN_OUTPUT_MAX=\"");
const juce::String XExpandableComponent::C_dynFreqMaxTag (" DYN_FREQ_MAX=\"");
const juce::String XExpandableComponent::C_dynInputLabelTag (" DYN_INPUT_LABEL=\"");
const juce::String XExpandableComponent::C_dynOutputLabelTag (" DYN_OUTPUT_LABEL=\"");
const juce::String XExpandableComponent::C_hasDynNameTag (" HAS_DYN_NAME=\"");
const juce::String XExpandableComponent::C_perChInputTag (" PER_INPUT=\"");
const juce::String XExpandableComponent::C_perChOutputTag (" PER_OUTPUT=\"");
const juce::String XExpandableComponent::C_perChFreqTag (" PER_FREQUENCY=\"");
const juce::String XExpandableComponent::C_perChCardTag (" PER_CARD=\"");
const juce::String XExpandableComponent::C_perChDirTag (" CHANNEL_DIRECTION=\"");
const juce::String XExpandableComponent::C_multiXOffsetTag (" MULTI_X_OFFSET=\"");
const juce::String XExpandableComponent::C_multiYOffsetTag (" MULTI_Y_OFFSET=\"");

void XExpandableComponent::XobjectInitialize()
{
    hasDynamicNames = false;
    // clearQuick keeps the array's storage; the next call gives it back, so a reset element holds
    // no memory for names.
    dynamicNames.clearQuick();
    dynamicNames.minimiseStorageOverheads();
    perInput = perOutput = perFrequency = perCard = false;
    generatedCopy = false;
    dynamicMaxOffset = 0;
    maxFromInputs = maxFromOutputs = maxFromBands = false;
    namesFromInputLabels = namesFromOutputLabels = false;
    verticalDirection = false;
    multiXOffset = multiYOffset = 0;
    XSizableComponent::XobjectInitialize();
}

// The base part is handled first, so when the cast fails the error is logged after that call has
// run and the fields of this class stay as they were in the target. generatedCopy is not carried
// over: the target keeps its own value.
void XExpandableComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XSizableComponent::XobjectClone (target, deep);

    auto* copy = XsameClassCast (target, *this);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XExpandableComponent::XobjectClone: Invalid object type!");
        return;
    }

    copy->dynamicMaxOffset = dynamicMaxOffset;
    copy->maxFromInputs = maxFromInputs;
    copy->maxFromOutputs = maxFromOutputs;
    copy->maxFromBands = maxFromBands;
    copy->namesFromInputLabels = namesFromInputLabels;
    copy->namesFromOutputLabels = namesFromOutputLabels;
    copy->hasDynamicNames = hasDynamicNames;
    // Most elements have no names: an empty list is not copied onto an empty one.
    if (! dynamicNames.isEmpty() || ! copy->dynamicNames.isEmpty())
        copy->dynamicNames = dynamicNames;

    copy->perInput = perInput;
    copy->perOutput = perOutput;
    copy->perFrequency = perFrequency;
    copy->perCard = perCard;
    copy->verticalDirection = verticalDirection;
    copy->multiXOffset = multiXOffset;
    copy->multiYOffset = multiYOffset;
}

// Expects an empty name list, as XobjectInitialize leaves it, because names are appended rather
// than replaced. The other fields are overwritten.
bool XExpandableComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XSizableComponent::XloadXMLAttribute (element);

    dynamicMaxOffset = XXMLUtility::XreadInt (element, "DYN_MAX_OFFSET");
    maxFromInputs = XXMLUtility::XreadFlag (element, "DYN_INPUT_MAX");
    maxFromOutputs = XXMLUtility::XreadFlag (element, "DYN_OUTPUT_MAX");
    maxFromBands = XXMLUtility::XreadFlag (element, "DYN_FREQ_MAX");
    namesFromInputLabels = XXMLUtility::XreadFlag (element, "DYN_INPUT_LABEL");
    namesFromOutputLabels = XXMLUtility::XreadFlag (element, "DYN_OUTPUT_LABEL");
    hasDynamicNames = XXMLUtility::XreadFlag (element, "HAS_DYN_NAME");
    perInput = XXMLUtility::XreadFlag (element, "PER_INPUT");
    perOutput = XXMLUtility::XreadFlag (element, "PER_OUTPUT");
    perFrequency = XXMLUtility::XreadFlag (element, "PER_FREQUENCY");
    perCard = XXMLUtility::XreadFlag (element, "PER_CARD");
    // The comparison is exact and case-sensitive; other text than "Vertical" means horizontal.
    verticalDirection = XXMLUtility::XreadText (element, "CHANNEL_DIRECTION") == "Vertical";
    multiXOffset = XXMLUtility::XreadInt (element, "MULTI_X_OFFSET");
    multiYOffset = XXMLUtility::XreadInt (element, "MULTI_Y_OFFSET");

    // An entry is added for each index from 0 to 256, whether or not its attribute exists. The
    // writer skips empty names, so this keeps list position i equal to DYN_NAME_i.
    if (hasDynamicNames)
        for (int i = 0; i < C_dynamicNameCount; ++i)
            dynamicNames.add (XXMLUtility::XreadText (element, "DYN_NAME_" + juce::String (i)));

    return true;
}

// Attributes are appended straight to the stream, and the first failed write ends the method with
// false; what was written before it stays in the stream.
bool XExpandableComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XSizableComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    if (dynamicMaxOffset != 0 && ! XXMLUtility::XappendTagValue (stream, C_dynMaxOffsetTag, dynamicMaxOffset))
        return false;

    // Pairs each flag with a pointer to its static tag, which avoids copying the strings. A new
    // flag needs an entry here and a matching read in XloadXMLAttribute.
    const std::pair<bool, const juce::String*> flags[] = {
        { maxFromInputs, &C_dynInputMaxTag }, { maxFromOutputs, &C_dynOutputMaxTag }, { maxFromBands, &C_dynFreqMaxTag },
        { namesFromInputLabels, &C_dynInputLabelTag }, { namesFromOutputLabels, &C_dynOutputLabelTag },
        { hasDynamicNames, &C_hasDynNameTag }, { perInput, &C_perChInputTag }, { perOutput, &C_perChOutputTag },
        { perFrequency, &C_perChFreqTag }, { perCard, &C_perChCardTag }
    };

    // Only set flags are written.
    for (auto& flag : flags)
        if (flag.first && ! XXMLUtility::XappendTagValue (stream, *flag.second, "TRUE"))
            return false;

    // The direction also matters to per-card elements, so it is kept for them too.
    if ((perInput || perOutput || perFrequency || perCard)
        && ! XXMLUtility::XappendTagValue (stream, C_perChDirTag, verticalDirection ? "Vertical" : "Horizontal"))
        return false;

    // Negative offsets are kept as well; only zero is left out.
    if (multiXOffset != 0 && ! XXMLUtility::XappendTagValue (stream, C_multiXOffsetTag, multiXOffset)) return false;
    if (multiYOffset != 0 && ! XXMLUtility::XappendTagValue (stream, C_multiYOffsetTag, multiYOffset)) return false;

    // Names left in the list while hasDynamicNames is false are not saved. The index stays in the
    // attribute name, so gaps survive: "A", "", "C" writes DYN_NAME_0 and DYN_NAME_2, and loading
    // puts "C" back at index 2. The names are free text and therefore go through the escaping
    // writer.
    if (hasDynamicNames)
        for (int i = 0; i < C_dynamicNameCount && i < dynamicNames.size(); ++i)
            if (dynamicNames[i].isNotEmpty()
                && ! XXMLUtility::XappendEscapedTagValue (stream, C_space + "DYN_NAME_" + juce::String (i) + C_equalQuote, dynamicNames[i]))
                return false;

    return true;
}

// Replaces the target's flag and list together, even when this element has no names. The target
// may be of another class derived from XExpandableComponent; a null or unrelated target is only
// logged.
void XExpandableComponent::XcloneDynamicDisplayNames (XBaseObject* target)
{
    if (auto* copy = dynamic_cast<XExpandableComponent*> (target))
    {
        copy->hasDynamicNames = hasDynamicNames;
        copy->dynamicNames = dynamicNames;
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XExpandableComponent::XcloneDynamicDisplayNames: Invalid object type!");
    }
}

// Clears the flag with the list, so that neither the marker nor names are saved afterwards.
void XExpandableComponent::XclearDynamicDisplayNames()
{
    hasDynamicNames = false;
    dynamicNames.clear();
}
