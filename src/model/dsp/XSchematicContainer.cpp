/*
 * Holds a DSP design: its modules as children, its system components in slots of their own, and
 * the processing and memory figures of its cores. A module's cost is worked out against the
 * device's limits and the sampling rate when it is added, and again when the module asks for it
 * through the listener. The totals are regenerated when the attributes are written or the property
 * list is filled. Because the system components are not children, cloning, saving, loading, ID
 * lookup and the modified state handle them in a separate step after the base class has done its
 * part.
 */
#include "model/dsp/XSchematicContainer.h"

#include "model/dsp/XSamplingRateRecord.h"

#include "model/core/XCardConnectivityComponent.h"
#include "model/core/XObjectFactory.h"
#include "model/dsp/XDSPPhysicalIOCardComponent.h"
#include "model/dsp/XSamplingRateRecord.h"
#include "model/project/XProjectReferences.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

const juce::String XSchematicContainer::C_allowedXMLNode[1] = { "COMPONENT" };
// The index is the slot number, shared with systemComponentID and systemLoadError below, so the
// three tables must keep the same order.
const juce::String XSchematicContainer::C_systemTag[C_systemSlotCount] = { "CPU_COMP", "HW_COMP", "SYS_COMP", "SYS_COMP_CORE2" };
// These tags carry the leading blank, the equals sign and the opening quote for writing.
// XloadXMLAttribute spells the bare names out again, so a renamed attribute has to change in both
// places.
const juce::String XSchematicContainer::C_schematicDSPTypeTag (" DSP_TYPE=\"");
const juce::String XSchematicContainer::C_schematicNumOfDSPCoreTag (" NUM_DSP_CORE=\"");
const juce::String XSchematicContainer::C_schematicSamplingRate (" SAMPLING_RATE=\"");
const juce::String XSchematicContainer::C_compileMIPSTag (" MIPS=\"");
const juce::String XSchematicContainer::C_compileMemoryTag[C_memoryKindCount] = {
    " Memory1=\"", " Memory2=\"", " Memory3=\"", " Memory4=\"", " Memory5=\"", " Memory6=\"", " Memory7=\""
};
const juce::String XSchematicContainer::C_compileAudioIOBufferTag (" AUDIO_IO_BUFFER=\"");
const juce::String XSchematicContainer::C_compileLogicIOBufferTag (" LOGIC_IO_BUFFER=\"");
const juce::String XSchematicContainer::C_compilePhatomTag (" Phatom=\"");

namespace
{
    constexpr QueltoObjectID schematicEditorID = 220001;

    /** Fixed component IDs of the system components, by slot (CPU, hardware, system, core 2). */
    constexpr juce::uint16 systemComponentID[XSchematicContainer::C_systemSlotCount] = { 1, 2, 3, 4 };

    const char* const systemLoadError[XSchematicContainer::C_systemSlotCount] = {
        "XSchematicContainer::XloadXML: Error loading in cpu module.",
        "XSchematicContainer::XloadXML: Error loading in hardward module.",
        "XSchematicContainer::XloadXML: Error loading in system module.",
        "XSchematicContainer::XloadXML: Error loading in system module core2."
    };

    /** The resource figure as the element carries it: general notation, 6 significant digits. */
    juce::String formatUsage (double value)
    {
        return XUtility::XformatGeneralDouble (value);
    }
}

//==============================================================================
XSchematicContainer::XSchematicContainer()
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
    containerType = 2;
    separateDrawing = true;
    resourceUpdateNeeded = true;

    // New modules are numbered after the system components' fixed IDs 1 to 4, so that no
    // module is taken for one of them by the operations that look components up by ID.
    nextID = 5;
}

XSchematicContainer::~XSchematicContainer()
{
    // The system components go first, in this order; the base then frees the children.
    for (auto slot : { C_hwSlot, C_sysSlot, C_sysCore2Slot, C_cpuSlot })
        systemComponents[(size_t) slot].reset();
}

std::array<XDSPCompilableComponent*, 4> XSchematicContainer::XgetSystemComponents() const
{
    // An empty slot comes back as a null entry, so callers test each pointer. The order is that of
    // the destructor, not that of the slot numbers.
    return { XgetSystemComponent (C_hwSlot), XgetSystemComponent (C_sysSlot), XgetSystemComponent (C_sysCore2Slot),
             XgetSystemComponent (C_cpuSlot) };
}

void XSchematicContainer::XsetSystemComponent (XSystemSlot slot, std::unique_ptr<XDSPCompilableComponent> component)
{
    // The slot takes ownership and frees what it held before. The parent and the fixed ID are set
    // here, so a component put in by this route can be found by XgetChildComponent; passing null
    // just empties the slot.
    if (component != nullptr)
    {
        component->parent = static_cast<XBaseObject*> (this);
        component->componentID = systemComponentID[(size_t) slot];
    }

    systemComponents[(size_t) slot] = std::move (component);
}

XSchematicContainer::XModuleList XSchematicContainer::xcompilableChildren() const
{
    // The list follows the order of the children and owns nothing; the system components are not
    // in it.
    XModuleList modules;
    modules.ensureStorageAllocated (children.size());

    for (auto* child : children)
        if (auto* module = dynamic_cast<XDSPCompilableComponent*> (child))
            modules.add (module);

    return modules;
}

//==============================================================================
void XSchematicContainer::XcontainerClone (XBaseContainer* target)
{
    auto* schematic = dynamic_cast<XSchematicContainer*> (target);

    // The device's figures go first: each module added below works out its share of them.
    if (schematic != nullptr)
    {
        schematic->hwPanelName = hwPanelName;
        schematic->availablePhysicalInputs = availablePhysicalInputs;
        schematic->availablePhysicalOutputs = availablePhysicalOutputs;
        schematic->dspType = dspType;
        schematic->numDSPCore = numDSPCore;
        schematic->samplingRate = samplingRate;
        schematic->supportedSamplingRates = supportedSamplingRates;
        schematic->maxMIPSPerCore = maxMIPSPerCore;
        schematic->maxMemoryPerCore = maxMemoryPerCore;
        schematic->maxAudioIO = maxAudioIO;
        schematic->maxNetworkAudioIO = maxNetworkAudioIO;
    }

    XDocumentContainer::XcontainerClone (target);

    if (schematic == nullptr)
        return;

    // These are the figures as they stand in the source, taken over as they are and not summed
    // again from the copied modules.
    schematic->resourceUsage = resourceUsage;
    schematic->phantomPowerUsage = phantomPowerUsage;
    schematic->audioIOBufferCount = audioIOBufferCount;
    schematic->logicIOBufferCount = logicIOBufferCount;

    for (auto slot : { C_hwSlot, C_sysSlot, C_sysCore2Slot, C_cpuSlot })
    {
        auto* source = XgetSystemComponent (slot);

        if (source == nullptr)
            continue;

        // The copy is made from the source's object ID, so it has the same kind, and it gets the
        // target schematic as its parent from the start.
        auto copy = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (source->objectID, static_cast<XBaseObject*> (schematic));

        if (copy == nullptr)
        {
            // A component that cannot be created costs only its own slot; the remaining slots are
            // still copied.
            XLogger::Xlog (XLOG_ERROR, "XSchematicContainer::XcontainerClone: Cannot create system module " + juce::String (source->objectID));
            continue;
        }

        // The contents are cloned first and the component is placed afterwards, so the parent and
        // the fixed ID set by XsetSystemComponent are the ones that stand.
        source->XobjectClone (copy.get(), true);
        schematic->XsetSystemComponent (slot, std::move (copy));
    }

    // Must come after the loop, since it is only now that the target's slots hold their new
    // components.
    schematic->xassignCardSystemComponents();
}

bool XSchematicContainer::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    JUCE_ASSERT_MESSAGE_THREAD
    panelType = 0;
    auto editor = xcreateEditor (schematicEditorID, owner);

    if (editor == nullptr)
        return false;

    // The array holds raw pointers, so with release the caller becomes responsible for freeing the
    // editor.
    editors.add (editor.release());
    return true;
}

XBaseObject* XSchematicContainer::XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child)
{
    // Only direct children pass this test. A system component sits in its slot and not in this
    // list, so it is refused here. The editor made below is that of the schematic itself; the
    // child serves only as a check.
    if (! children.contains (child))
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicContainer->XcreateObjectEditorForChild: Child not found!");
        return nullptr;
    }

    return xcreateEditor (schematicEditorID, owner).release();
}

bool XSchematicContainer::XallowComponentPaste (unsigned int pasteTargetMask)
{
    // Only the bit of value 2 counts: a mask of 6 (binary 110) allows the paste, a mask of 5
    // (binary 101) does not.
    return (pasteTargetMask & 2u) != 0;
}

XBaseObject* XSchematicContainer::XgetChildComponent (juce::uint16 id)
{
    // Children are searched first, so a child that carried an ID from 1 to 4 would hide the system
    // component with that ID.
    if (auto* child = XDocumentContainer::XgetChildComponent (id))
        return child;

    // For example, ID 3 matches index 2, the slot written as SYS_COMP. When that slot is empty the
    // result is null, just as for an unknown ID.
    for (int slot = 0; slot < C_systemSlotCount; ++slot)
        if (id == systemComponentID[slot])
            return systemComponents[(size_t) slot].get();

    return nullptr;
}

const juce::String& XSchematicContainer::XgetChildComponentName (juce::uint16 id)
{
    if (auto* named = dynamic_cast<XNamedComponent*> (XgetChildComponent (id)))
        return named->name;

    // The method returns a reference, so the fallback has to be a string that outlives the call; a
    // local empty string would dangle.
    return XUtility::C_stringEmpty;
}

//==============================================================================
bool XSchematicContainer::XaddChild (XBaseObject* child)
{
    if (child == nullptr)
        return XDocumentContainer::XaddChild (child);

    auto* module = dynamic_cast<XDSPModuleComponent*> (child);

    // Set ahead of the base call, so the module already carries the design's DSP type while it is
    // being added.
    if (module != nullptr)
        module->dspType = dspType;

    // A refused child gets no listeners and changes no figures, so there is nothing to take back
    // on this path.
    if (! XDocumentContainer::XaddChild (child))
        return false;

    if (module != nullptr)
    {
        // XremoveChild undoes both registrations; the two methods have to stay in step, or a
        // module would go on calling a schematic it has left.
        module->XaddModuleListener (this);
        module->XaddResourceListener (this);
    }

    if (auto* compilable = dynamic_cast<XDSPCompilableComponent*> (child))
        compilable->XcalculateModuleResource (maxMIPSPerCore, maxMemoryPerCore.data(), samplingRate);

    resourceUpdateNeeded = true;
    xreOrderCardModulesAfterUndo (dynamic_cast<XDSPPhysicalIOCardComponent*> (child) != nullptr);

    // Bindings are looked up by their target, and a module that has just arrived may be the one a
    // binding was waiting for.
    if (auto* references = XProjectReferences::XofObject (this))
        references->XtargetsChanged();

    return true;
}

void XSchematicContainer::XremoveChild (XBaseObject* child)
{
    auto* module = dynamic_cast<XDSPModuleComponent*> (child);

    // The device drops the module's 3rd-party control configurations while it is still placed
    // (a removal an undo may take back keeps a copy for it); the schematic stops listening
    // before the removal, which may delete the module (an undone addition).
    if (module != nullptr)
    {
        // While loading or undoing no copy is kept, because such a removal is not a user's step
        // that an undo could take back.
        if (! loading && ! undoing)
            module->XholdThirdPartyOffersForUndo();

        module->XpropagateParentRemove3rdPartyControlConfigRequest (-1, 0, module->componentID);
        module->XremoveModuleListener (this);
        module->XremoveResourceListener (this);
    }

    // A card module the undo takes away is freed by the removal.
    const bool card = dynamic_cast<XDSPPhysicalIOCardComponent*> (child) != nullptr;
    // The child may be gone after this call, so neither it nor the module pointer may be used
    // below; that is why the card test comes before it.
    XDocumentContainer::XremoveChild (child);
    resourceUpdateNeeded = true;

    xreOrderCardModulesAfterUndo (card);

    // The bindings to the module dangle now: their holders show it.
    if (auto* references = XProjectReferences::XofObject (this))
        references->XtargetsChanged();
}

bool XSchematicContainer::XpropagateChildModifiedState (bool newModified)
{
    XDocumentContainer::XpropagateChildModifiedState (newModified);

    // The base call covers the children only, so without this loop the system components would
    // keep their old modified state.
    for (auto* system : XgetSystemComponents())
        if (system != nullptr)
            system->XpropagateChildModifiedState (newModified);

    return true;
}

void XSchematicContainer::XmoduleResourceUpdateRequestHandler (XBaseObject* module)
{
    // Only the module that asked is worked out again. The totals are merely marked as stale, which
    // keeps a series of such requests cheap.
    if (auto* compilable = dynamic_cast<XDSPCompilableComponent*> (module))
        compilable->XcalculateModuleResource (maxMIPSPerCore, maxMemoryPerCore.data(), samplingRate);

    resourceUpdateNeeded = true;
}

//==============================================================================
bool XSchematicContainer::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    // The chain stops at the first failed write, so false can leave a partly written element in
    // the stream.
    if (! XXMLUtility::XappendText (stream, "\n<" + elementName)
        || ! XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        || ! XupdateContainerXML (stream, storedPresets, touchPanelForm, panelFileForm))
        return false;

    for (int slot = 0; slot < C_systemSlotCount; ++slot)
    {
        auto* system = systemComponents[(size_t) slot].get();

        // An empty slot writes no wrapper at all, and XloadXML then finds nothing to create for
        // it.
        if (system == nullptr)
            continue;

        if (! XXMLUtility::XappendText (stream, "\n<" + C_systemTag[slot] + ">")
            || ! system->XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm)
            || ! XXMLUtility::XappendText (stream, "\n</" + C_systemTag[slot] + ">"))
            return false;
    }

    return XXMLUtility::XappendText (stream, "\n</" + elementName + ">");
}

bool XSchematicContainer::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XDocumentContainer::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    juce::uint32 totalMIPS = 0;
    juce::uint32 totalMemory[C_memoryKindCount] {};
    // Has to run before the lists below are built, as they read resourceUsage. The two totals are
    // needed here only as arguments and are not written.
    xreGenerateSchematicResource (false, audioIOBufferCount, logicIOBufferCount, totalMIPS, totalMemory);

    // The usage array has room for C_resourceCoreCount cores, so a larger core number is cut to
    // that. With no cores the lists stay empty and the attributes are written with empty text.
    const int cores = (int) juce::jmin (numDSPCore, (juce::uint32) C_resourceCoreCount);
    juce::StringArray mipsList;
    juce::StringArray memoryList[C_memoryKindCount];

    for (int core = 0; core < cores; ++core)
    {
        // Each attribute lists one figure for all cores, separated by blanks: two cores at 12.5
        // and 30 give MIPS="12.5 30", and Memory1 holds the first memory kind of both in the same
        // order.
        mipsList.add (formatUsage (resourceUsage[(size_t) core]));

        for (int kind = 0; kind < C_memoryKindCount; ++kind)
            memoryList[kind].add (formatUsage (resourceUsage[XmemoryUsageIndex (core, kind)]));
    }

    if (! XXMLUtility::XappendTagValue (stream, C_schematicDSPTypeTag, juce::String (dspType))
        || ! XXMLUtility::XappendTagValue (stream, C_schematicNumOfDSPCoreTag, juce::String (numDSPCore))
        || ! XXMLUtility::XappendTagValue (stream, C_schematicSamplingRate, juce::String (samplingRate))
        || ! XXMLUtility::XappendTagValue (stream, C_compileMIPSTag, mipsList.joinIntoString (" ")))
        return false;

    for (int kind = 0; kind < C_memoryKindCount; ++kind)
        if (! XXMLUtility::XappendTagValue (stream, C_compileMemoryTag[kind], memoryList[kind].joinIntoString (" ")))
            return false;

    if (! XXMLUtility::XappendTagValue (stream, C_compileAudioIOBufferTag, juce::String ((juce::uint32) audioIOBufferCount))
        || ! XXMLUtility::XappendTagValue (stream, C_compileLogicIOBufferTag, juce::String ((juce::uint32) logicIOBufferCount)))
        return false;

    // A negative figure means that none is known. The attribute is then left out, and loading
    // turns its absence back into -1.
    if (phantomPowerUsage >= 0.0 && ! XXMLUtility::XappendTagValue (stream, C_compilePhatomTag, formatUsage (phantomPowerUsage)))
        return false;

    // Both values are constants, the same for each design, and not figures of this schematic.
    return XXMLUtility::XappendTagValue (stream, " MODEL=\"", "Generic")
        && XXMLUtility::XappendTagValue (stream, " FILE_HASH=\"", juce::String::repeatedString (" ", 32));
}

bool XSchematicContainer::XloadXMLAttribute (juce::XmlElement* element)
{
    XDocumentContainer::XloadXMLAttribute (element);
    dspType = XXMLUtility::XreadInt (element, "DSP_TYPE", 0);
    numDSPCore = (juce::uint32) XXMLUtility::XreadInt (element, "NUM_DSP_CORE", 1);
    samplingRate = XXMLUtility::XreadInt (element, "SAMPLING_RATE", 0);

    // A missing attribute, or a list shorter than the number of cores, leaves the remaining
    // figures as they were; entries beyond C_resourceCoreCount are ignored.
    const auto readCores = [element] (juce::StringRef name, auto&& store)
    {
        if (! element->hasAttribute (name))
            return;

        auto tokens = juce::StringArray::fromTokens (XXMLUtility::XreadText (element, name), " \n\r\t", "");
        // Two separators in a row produce an empty token. Left in, it would count as a core:
        // "12.5", two blanks and "30" would put 30 on core 2 instead of core 1.
        tokens.removeEmptyStrings();

        for (int core = 0; core < juce::jmin (tokens.size(), (int) C_resourceCoreCount); ++core)
            store (core, XUtility::XatofText (tokens[core]));
    };

    readCores ("MIPS", [this] (int core, double value) { resourceUsage[(size_t) core] = value; });

    for (int kind = 0; kind < C_memoryKindCount; ++kind)
        readCores ("Memory" + juce::String (kind + 1),
                   [this, kind] (int core, double value) { resourceUsage[XmemoryUsageIndex (core, kind)] = value; });

    phantomPowerUsage = element->hasAttribute ("Phatom") ? XUtility::XatofText (XXMLUtility::XreadText (element, "Phatom")) : -1.0;
    audioIOBufferCount = XXMLUtility::XreadInt (element, "AUDIO_IO_BUFFER", 0);
    logicIOBufferCount = XXMLUtility::XreadInt (element, "LOGIC_IO_BUFFER", 0);
    return true;
}

bool XSchematicContainer::XloadXML (juce::XmlElement* element)
{
    // The flag covers the attributes and the children, and both ways out of this step clear it.
    // Left set, it would keep XremoveChild from holding copies for undo and keep rate changes from
    // being recorded.
    loading = true;

    if (! XloadXMLAttribute (element) || ! XloadContainerXML (element))
    {
        loading = false;
        return false;
    }

    loading = false;

    for (auto* wrapper : element->getChildIterator())
    {
        int slot = 0;

        // Ends with slot equal to C_systemSlotCount when no tag matches. Such elements, the
        // ordinary children among them, are passed over here. Letter case is ignored.
        while (slot < C_systemSlotCount && ! wrapper->getTagName().equalsIgnoreCase (C_systemTag[slot]))
            ++slot;

        if (slot == C_systemSlotCount)
            continue;

        for (auto* item = wrapper->getChildByName ("COMPONENT"); item != nullptr; item = item->getNextElementWithTagName ("COMPONENT"))
        {
            // A component is created only for an empty slot. One that is already there is loaded
            // in place and keeps its kind, so DEF_ID is not consulted for it; a second COMPONENT
            // in the same wrapper likewise loads into the first one's object.
            if (systemComponents[(size_t) slot] == nullptr)
            {
                const auto id = (QueltoObjectID) XXMLUtility::XreadInt (item, "DEF_ID", (int) C_noObjectID);
                auto system = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (id, static_cast<XBaseObject*> (this));

                if (system == nullptr)
                {
                    XLogger::Xlog (XLOG_ERROR, systemLoadError[slot]);
                    // Unlike in cloning, one bad system component fails the whole load. Children
                    // and slots loaded up to this point stay in place.
                    return false;
                }

                XsetSystemComponent ((XSystemSlot) slot, std::move (system));
            }

            if (! systemComponents[(size_t) slot]->XloadXML (item))
            {
                XLogger::Xlog (XLOG_ERROR, systemLoadError[slot]);
                return false;
            }

            // Repeated after the load, so that the slot's fixed ID stands whatever ID the element
            // carried.
            systemComponents[(size_t) slot]->componentID = systemComponentID[slot];
        }
    }

    xassignCardSystemComponents();
    return true;
}

//==============================================================================
bool XSchematicContainer::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XDocumentContainer::XloadPropertyAttributes (list, editing, layout);

    juce::uint32 totalMIPS = 0;
    juce::uint32 totalMemory[C_memoryKindCount] {};
    xreGenerateSchematicResource (false, audioIOBufferCount, logicIOBufferCount, totalMIPS, totalMemory);

    // The entries can be changed only when editing and layout are both on and the schematic is not
    // marked as non-editable.
    const bool readOnly = ! (editing && layout) || nonEditable;

    // The test also protects the subtraction below: the core count is unsigned, so 0 - 1 would
    // wrap to a huge number.
    if (numDSPCore != 0)
    {
        // The index of the last core, limited to what the usage array holds: four cores give 3 if
        // the array has room for them.
        const auto last = (int) juce::jmin (numDSPCore - 1, (juce::uint32) C_resourceCoreCount - 1);
        const auto usage = [this] (int core, int row) -> double
        {
            // Row 0 is the processing figure, and row n after it is memory kind n - 1.
            return row == 0 ? resourceUsage[(size_t) core] : resourceUsage[XmemoryUsageIndex (core, row - 1)];
        };

        for (int row = 0; row < 1 + C_memoryKindCount; ++row)
        {
            // The first core takes the even property IDs and the last core the odd ones. Row 3,
            // which is Memory3, uses 50 and 51. With more than two cores, those in between are not
            // listed.
            list.XaddPropertyData (44 + 2 * row, readOnly, juce::var (usage (0, row)));

            if (numDSPCore >= 2)
                list.XaddPropertyData (45 + 2 * row, readOnly, juce::var (usage (last, row)));
        }
    }

    if (phantomPowerUsage >= 0.0)
        list.XaddPropertyData (210, readOnly, juce::var (phantomPowerUsage));

    if (! supportedSamplingRates.isEmpty())
    {
        juce::StringArray names;
        juce::Array<int> ids;

        for (auto rate : supportedSamplingRates)
        {
            names.add (juce::isPositiveAndBelow (rate, 3) ? XSystemSetting::C_samplingRateName[rate] : juce::String (rate));
            // Option IDs are the rate plus one, so rate 0 has ID 1. XupdatePropertyAttributes
            // subtracts the one again, and the two must change together. Names and IDs are matched
            // by position.
            ids.add (rate + 1);
        }

        list.XaddPropertyData (43, readOnly, juce::var (samplingRate + 1));
        list.XsetPropertyOptions (43, names, ids);
    }

    if (dspType == QUELTO_DSP_VARNEL || dspType == QUELTO_DSP_BRIMCASTEL)
        if (auto* device = dynamic_cast<XCardConnectivityComponent*> (const_cast<XBaseObject*> (parent)))
            device->XloadIOCardConfigPropertyAttributes (list, editing, layout);

    return true;
}

bool XSchematicContainer::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    // The base class has the first say; a property it accepts ends here and does not reach the
    // notification at the end of this method.
    if (XDocumentContainer::XupdatePropertyAttributes (property, value))
        return true;

    if (property == 43)
    {
        // Read before the change, because XapplySamplingRate replaces it and the undo record needs
        // both rates.
        const auto before = samplingRate;

        // An option ID of 2 asks for rate 1. When the rate is refused, no undo record is made and
        // the design is not marked as modified.
        if (! XapplySamplingRate ((int) value - 1))
            return false;

        // Made on the design's sheet, the rate is part of the step the sheet records.
        if (grouping && ! undoing && ! loading)
            XpushUndoRecord (std::make_unique<XSamplingRateRecord> (*this, before, samplingRate));
    }
    else
    {
        auto* device = dynamic_cast<XCardConnectivityComponent*> (const_cast<XBaseObject*> (parent));

        // Card settings belong to the parent device and exist for these two DSP types only. Any
        // other property, or one the device rejects, is reported as not handled.
        if ((dspType != QUELTO_DSP_VARNEL && dspType != QUELTO_DSP_BRIMCASTEL) || device == nullptr
            || ! device->XupdateIOCardConfigPropertyAttributes (property, value))
            return false;
    }

    // Reached only after a rate or card setting has been accepted.
    XpropagateParentModifiedState (true);
    return true;
}
