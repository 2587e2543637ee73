/*
 * Carries the state shared by DSP modules through initialising, cloning, XML and property editing,
 * and gives their points buffers during a compile. The band count ties much of this together: it
 * starts from the definition, is saved as NUM_FRQ, and when edited causes the value list to be
 * rebuilt and the resource figures to be asked for again. Buffer requests go through one helper,
 * which picks a shared allocator by point type and raises the caller's maximum. Labels move both
 * ways: the device's are stored in the points, and changed ones are passed to the parent as the
 * device sees them.
 */
#include "model/dsp/XDSPModuleComponent.h"

#include "definitions/XDSPModuleDefinition.h"
#include "model/dsp/XDSPComponentEditingAttributes.h"
#include "model/dsp/XDSPTextRows.h"
#include "model/project/XProjectReferences.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

const juce::String XDSPModuleComponent::C_numFrequencyTag (" NUM_FRQ=\"");
const juce::String XDSPModuleComponent::C_invalidModuleTag (" INVALID=\"");

const std::array<juce::String, 31> XDSPModuleComponent::C_GEQFrequencyLabelString {
    "20", "25", "31.5", "40", "50", "63", "80", "100", "125", "160", "200", "250", "315", "400", "500", "630",
    "800", "1K", "1.25K", "1.6K", "2K", "2.5K", "3.15K", "4K", "5K", "6.3K", "8K", "10K", "12.5K", "16K", "20K"
};

const juce::int32 XDSPModuleComponent::C_firTapTable[12] = { 127, 255, 383, 511, 639, 767, 1023, 2047, 3071, 4095, 4095, 4095 };

// Smaller equalisers use evenly spaced entries of the 31-band table. With 15 bands, band 0 gives
// index 1, "25", and band 14 gives index 29, "16K"; with 10 bands, band 0 gives index 2, "31.5",
// and band 9 again index 29.
const juce::String& XDSPModuleComponent::XgetGEQBandLabel (int bandCount, int band) noexcept
{
    int index = 0;

    if (bandCount == 31)
        index = band;
    else if (bandCount == 15)
        index = 2 * band + 1;
    else if (bandCount == 10)
        index = 3 * band + 2;

    // Clamping before the cast keeps a negative band from turning into a huge index: it reads
    // "20", and a band above the table reads "20K".
    return C_GEQFrequencyLabelString[(size_t) juce::jlimit (0, 30, index)];
}

XDSPModuleComponent::~XDSPModuleComponent()
{
    // The inherited presets go first and the offers after them, while this part of the object
    // still exists. Left to the default destruction, the offers would go before the presets.
    for (auto& preset : presets)
        preset.reset();

    thirdPartyList.reset();
}

//==============================================================================
void XDSPModuleComponent::XobjectInitialize()
{
    // The base runs first, so the tags and the count set below are the ones that remain.
    XCompilableComponent::XobjectInitialize();
    allowedInputTags = RUZ::C_DSPAllowedInputIO;
    allowedOutputTags = RUZ::C_DSPAllowedOutputIO;
    allowedInOutTags = RUZ::C_DSPAllowedInputOutputIO;
    allowedTagCount = 9;
    pasteTargetMask |= 2u;
    valid = true;
    numFrequencyBands = 0;

    // A multi-frequency module starts with the first band count its definition offers; without a
    // definition or an offered count it stays at 0.
    if (auto* dsp = XgetDSPModuleDefinition(); dsp != nullptr && dsp->isMultiFrequency && ! dsp->frequencyCounts.isEmpty())
        numFrequencyBands = dsp->frequencyCounts.getFirst();
}

void XDSPModuleComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XCompilableComponent::XobjectClone (target, deep);
    auto* copy = dynamic_cast<XDSPModuleComponent*> (target);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPModuleComponent::XobjectClone: Invalid object type!");
        return;
    }

    copy->valid = valid;
    copy->numFrequencyBands = numFrequencyBands;
    // Cleared before the test, so a target that had offers ends with none when the source has
    // none.
    copy->thirdPartyList.reset();

    if (thirdPartyList != nullptr)
    {
        // The new list is created for the copy, not for this module, and is then filled from the
        // source's list. Held undo offers and resource listeners are not carried over here.
        copy->thirdPartyList = XDSP3rdPartyControlList::XcreateList (copy, copy->dspType);
        thirdPartyList->XobjectClone (copy->thirdPartyList.get(), deep);
    }
}

//==============================================================================
bool XDSPModuleComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XCompilableComponent::XloadXMLAttribute (element);
    numFrequencyBands = XXMLUtility::XreadInt (element, "NUM_FRQ");
    // The mark is kept inverted: the writer adds INVALID only for a module that is not valid, so
    // valid modules carry no such attribute.
    valid = ! XXMLUtility::XreadFlag (element, "INVALID");
    return true;
}

bool XDSPModuleComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    // The chain stops at the first write that fails, and the failure reaches the caller as false.
    return XCompilableComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendTagValue (stream, C_numFrequencyTag, juce::String (numFrequencyBands))
        && (valid || XXMLUtility::XappendTagValue (stream, C_invalidModuleTag, XXMLUtility::C_strue));
}

// The offers are written inside the COMPONENT element, just before its closing tag, which is where
// XloadXML looks for them among the children.
bool XDSPModuleComponent::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    return XXMLUtility::XappendText (stream, "\n<COMPONENT")
        && XCompilableComponent::XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && (thirdPartyList == nullptr || thirdPartyList->XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm))
        && XXMLUtility::XappendText (stream, "\n</COMPONENT>");
}

bool XDSPModuleComponent::XloadXML (juce::XmlElement* element)
{
    if (! XCompilableComponent::XloadXML (element))
        return false;

    for (auto* child : element->getChildIterator())
    {
        if (! XXMLUtility::XtagIs (child, "DSP_3RDPARTY_LIST"))
            continue;

        thirdPartyList = XDSP3rdPartyControlList::XcreateList (this, dspType);

        // A list that fails to load is dropped whole instead of staying half filled, and the load
        // of the module fails with it.
        if (! thirdPartyList->XloadXML (child))
        {
            XLogger::Xlog (XLOG_ERROR, "XDSPModuleComponent->XloadXML: Error loading 3rd Party Config data!");
            thirdPartyList.reset();
            return false;
        }
    }

    return true;
}

//==============================================================================
bool XDSPModuleComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XCompilableComponent::XloadPropertyAttributes (list, editing, layout);
    auto* dsp = XgetDSPModuleDefinition();

    // Without a usable definition only the base's rows are shown, which is no error.
    if (dsp == nullptr || dsp->ID == 0)
        return true;

    const bool rule = XgetLayoutReadOnly (editing, layout);
    juce::Array<int> bandValues;

    for (auto n : dsp->frequencyCounts)
        bandValues.add (n);

    // The definition's ID decides which row carries the band count: 168 for ID 125, 180 for 65 and
    // 66, and 12 for the other multi-frequency modules. XupdatePropertyAttributes accepts the same
    // three, so a new row for the count has to be added in both places.
    if (dsp->isMultiFrequency)
    {
        if (dsp->ID == 125)
        {
            list.XsetPropertyOptions (168, dsp->frequencyCountTexts, bandValues);
            list.XaddPropertyData (168, rule, juce::var (numFrequencyBands));
        }
        else if (dsp->ID == 65 || dsp->ID == 66)
        {
            list.XaddPropertyData (180, rule, juce::var (numFrequencyBands));

            if (dsp->ID == 66)
            {
                list.XaddPropertyData (181, rule, juce::var (XLabelText::XgetLabel (XDSPTextRows::loadCoefficientsLabel)));
                juce::var coefficients;
                int taps = 0;

                // The tap count is derived from the size of the stored block at 4 bytes a tap, so
                // 508 bytes show 127. It stays 0 when there are no current values or the value
                // holds no binary data.
                if (currentValues != nullptr && currentValues->XgetValue (0, 255, 0, 6, coefficients))
                    if (auto* block = coefficients.getBinaryData())
                        taps = (int) (block->getSize() / 4);

                // This row is read-only whatever the layout rule says, because its figure follows
                // from the loaded coefficients.
                list.XaddPropertyData (182, true, juce::var (taps));
            }
        }
        else
        {
            list.XsetPropertyOptions (12, dsp->frequencyCountTexts, bandValues);
            list.XaddPropertyData (12, rule, juce::var (numFrequencyBands));
        }
    }
    else if (dsp->ID == 151)
    {
        list.XaddPropertyData (211, rule, juce::var (XLabelText::XgetLabel (XDSPTextRows::modifyConfigLabel)));
    }

    return true;
}

bool XDSPModuleComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    // The name and the channel counts (with the rebuild of the points) are the base's; the
    // bindings to a channel that went show it.
    if (XCompilableComponent::XupdatePropertyAttributes (property, value))
    {
        if (auto* references = XProjectReferences::XofObject (this))
            references->XtargetsChanged();

        return true;
    }

    // False tells the caller that the property was not handled here; only the three band count
    // rows go on.
    if (property != 12 && property != 168 && property != 180)
        return false;

    // The count is stored before the list is rebuilt and the listeners are called, so whatever
    // reads it from there sees the new number.
    numFrequencyBands = (int) value;
    xreGenerateCurrentValueList (false, false, 0);
    XrequestResourceUpdate();

    // Only an edit through row 180 also tells the value listeners the new count.
    if (property == 180)
        XcallListenersLastFirst (currentValueListeners, [this] (XModuleComponentListener& l)
                                 { l.XnumOfFrequencyBandUpdatedHandler ((juce::uint32) numFrequencyBands); });

    XpropagateParentModifiedState (true);
    return true;
}

void XDSPModuleComponent::XrequestResourceUpdate()
{
    XcallListenersLastFirst (resourceListeners, [this] (XModuleComponentListener& l) { l.XmoduleResourceUpdateRequestHandler (this); });
}

const juce::String& XDSPModuleComponent::XgetModuleDefinitionName()
{
    auto* dsp = XgetDSPModuleDefinition();
    // The result is a reference, so the fallback has to be a string that outlives the call.
    return dsp != nullptr ? dsp->name : XUtility::C_stringEmpty;
}

//==============================================================================
XUniqueIOBufferID* XDSPModuleComponent::xallocatorFor (QueltoIOType type, const char* operation) const
{
    // Types 1 and 6 draw from the same allocator, so a logic point and a control point never
    // compete through separate number ranges. The pointers are shared by the modules and are null
    // outside a compile.
    XUniqueIOBufferID* allocator = nullptr;

    if (type == 0)
        allocator = C_audioIOBufferSequencePtr;
    else if (type == 1 || type == 6)
        allocator = C_logicIOBufferSequencePtr;
    else
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XDSPModuleComponent::") + operation + ": Invalid point type!");
        return nullptr;
    }

    if (allocator == nullptr)
        XLogger::Xlog (XLOG_ERROR, juce::String ("XDSPModuleComponent::") + operation + ": No compile in progress");

    return allocator;
}

juce::uint16 XDSPModuleComponent::xtakeBuffer (QueltoIOType type, juce::uint16& a, juce::uint16& b, const char* operation,
                                              juce::uint16 (*take) (XUniqueIOBufferID&))
{
    // An unknown type gives 0 and leaves both maxima alone, unlike a known type without an
    // allocator, which gives the no-buffer mark.
    const bool known = (type == 0 || type == 1 || type == 6);
    auto* allocator = xallocatorFor (type, operation);

    if (! known)
        return 0;

    // Without an allocator, or from an exhausted one, the maximum shows 0xFFFF: the compile fails.
    const auto id = allocator != nullptr ? take (*allocator) : XUniqueIOBufferID::C_noBuffer;
    // Audio raises a, logic and control raise b. The maxima only grow: with a at 12, buffer 15
    // makes it 15, and a later buffer 7 leaves it there.
    auto& highest = type == 0 ? a : b;
    highest = juce::jmax (highest, id);
    return id;
}

juce::uint16 XDSPModuleComponent::XgetNextIOBuffer (QueltoIOType type, juce::uint16& a, juce::uint16& b)
{
    return xtakeBuffer (type, a, b, "XgetNextIOBuffer", [] (XUniqueIOBufferID& allocator) { return allocator.XgetNextIOBufferID(); });
}

void XDSPModuleComponent::XreleaseIOBuffer (QueltoIOType type, juce::uint16 buffer)
{
    // Releasing does not lower the maxima, which record the highest number handed out. Without an
    // allocator the request is logged and dropped.
    if (auto* allocator = xallocatorFor (type, "XreleaseIOBuffer"))
        allocator->XreleaseIOBufferID (buffer);
}

juce::uint16 XDSPModuleComponent::XgetEmptyInputIOBuffer (QueltoIOType type, juce::uint16& a, juce::uint16& b)
{
    return xtakeBuffer (type, a, b, "XgetEmptyInputIOBuffer", [] (XUniqueIOBufferID& allocator) { return allocator.XgetEmptyInputIOBufferID(); });
}

juce::uint16 XDSPModuleComponent::XgetEmptyOutputIOBuffer (QueltoIOType type, juce::uint16& a, juce::uint16& b)
{
    return xtakeBuffer (type, a, b, "XgetEmptyOutputIOBuffer", [] (XUniqueIOBufferID& allocator) { return allocator.XgetEmptyOutputIOBufferID(); });
}

XVarnelProcessType XDSPModuleComponent::XdetermineVarnelProcessType (QueltoValueDataType type)
{
    return type == QUELTO_VALUE_BINARY ? VARNEL_PROCESS_BINARY : VARNEL_PROCESS_DSP;
}

XComponentEditingAttributes* XDSPModuleComponent::XcreateEditingAttributes()
{
    // The attributes are created at the first call and kept; later calls return the same object,
    // which the module goes on owning.
    if (editingAttributes == nullptr)
    {
        auto attributes = std::make_unique<XDSPComponentEditingAttributes>();
        attributes->objectID = XDSPComponentEditingAttributes::C_objectID;
        attributes->parent = this;
        attributes->XobjectInitialize();
        // Set after XobjectInitialize, so that the initialisation cannot replace it.
        attributes->viewObjectID = C_noObjectID;
        editingAttributes = std::move (attributes);
    }

    return editingAttributes.get();
}

void XDSPModuleComponent::xsetPointLabel (juce::Array<RUZ*>& list, int index, const juce::String& newLabel)
{
    auto* point = juce::isPositiveAndBelow (index, list.size()) ? list[index] : nullptr;

    if (point == nullptr)
        return;

    // Trimming only decides whether the label is blank; a label with text is stored with its outer
    // spaces.
    point->label = newLabel.trim().isEmpty() ? juce::String() : newLabel;
    sendChangeMessage();
}

bool XDSPModuleComponent::xcheckDanteOutputLabel (const RUZ& changed, QueltoIOType comparedType, const juce::String& newLabel,
                                                  juce::String& message) const
{
    if (newLabel.isEmpty())
    {
        message = XLiteral::XgetLiteral (XDSPTextRows::danteLabelEmpty);
        return false;
    }

    for (auto* other : inputPoints)
    {
        // The changed point is left out by address, so giving it the label it already has is not a
        // duplicate.
        if (other == nullptr || other == &changed || other->pointType != comparedType)
            continue;

        // An unlabelled point counts under its base label: if that is "Out 3", no other point may
        // take "Out 3". The comparison is exact, so a difference in case makes another label.
        const auto& effective = other->label.isNotEmpty() ? other->label : other->baseLabel;

        if (effective == newLabel)
        {
            message = XLiteral::XgetLiteral (XDSPTextRows::danteLabelDuplicate) + newLabel;
            return false;
        }
    }

    return true;
}

void XDSPModuleComponent::xhandLabelToDevice (RUZ& changed, QueltoIOType ioType, int number, XComponent* origin, juce::String& newLabel)
{
    auto* owner = XgetParentComponent();

    if (owner == nullptr)
        return;

    RUZ deviceSide;
    changed.XobjectClone (&deviceSide, false);
    deviceSide.pointNumber = number;
    // The direction is turned round because an input of the module (0) is an output (1) on the
    // device's side.
    deviceSide.direction = changed.direction == 0 ? 1 : 0;
    deviceSide.pointType = ioType;
    owner->XtriggerConnectivityComponentLabelChange (false, &deviceSide, origin, true, newLabel);
}

//==============================================================================
bool XDSPModuleComponent::XapplyParamCopyBuffer()
{
    auto* dsp = XgetDSPModuleDefinition();
    auto& buffer = C_globalModuleParamCopyBuffer;

    if (dsp == nullptr || currentValues == nullptr)
        return false;

    // Definition, channel counts and band count all have to match, since values are pasted by
    // position in that shape; on a mismatch nothing is changed.
    if (buffer.moduleDefinitionName != dsp->name || buffer.inputCount != inputChannelCount || buffer.outputCount != outputChannelCount
        || buffer.frequencyCount != numFrequencyBands)
        return false;

    buffer.XapplyPreset (currentValues.get());
    XnotifyCurrentValueUpdated (0, true);
    return true;
}
