#include "model/panels/XExpandableControlPanelContainer.h"

#include "definitions/XAWDefinitions.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XParameterDefinition.h"
#include "ids/XDSPBrimcastelParameterID.h"
#include "ids/XDSPQueltoParameterID.h"
#include "model/core/XObjectFactory.h"
#include "model/dsp/XCompilableComponent.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/panels/XControlGraphComponent.h"
#include "model/panels/XDrawingComponents.h"
#include "model/panels/XPanelImageFiles.h"
#include "model/project/XProjectContainer.h"
#include "resources/XResourceLibrary.h"
#include "services/XLogger.h"
#include "services/XSameClassCast.h"
#include "services/XSystemSetting.h"
#include "services/XXMLUtility.h"

#include <optional>

/** What one expansion call gives every element. */
struct XExpandableControlPanelContainer::XExpansion
{
    int inputCount, outputCount, bandCount, channelOffset, connectedInputs, connectedOutputs;
    juce::StringArray inputLabels, outputLabels;
    bool hasInputLabels, hasOutputLabels;

    /** The project above the elements of one parent, found for the first element of that
        parent: a control is no document, so its project is that of its parent. */
    XProjectContainer* projectOf (XControlBaseComponent& control) const
    {
        if (! projectFound || control.parent != projectParent)
        {
            projectParent = control.parent;
            project = dynamic_cast<XProjectContainer*> (control.XgetContainerProject());
            projectFound = true;
        }

        return project;
    }

    /** Widens the reach of the window's elements to the element's right and lower edges. */
    void reach (const XSizableComponent& element) const
    {
        right = juce::jmax (right, element.x + element.width);
        bottom = juce::jmax (bottom, element.y + element.height);
    }

    mutable bool projectFound = false;
    mutable const XBaseObject* projectParent = nullptr;
    mutable XProjectContainer* project = nullptr;

    // How far the elements reach, taken from each as it is done: a walk over the expanded
    // window afterwards read every copy again from memory it had long left.
    mutable int right = 0, bottom = 0;
};

namespace XExpansionDetail
{
    // The class answers for the elements of a window, which are of a few classes. A class's
    // answer never changes, so they are kept from one expansion to the next: each expansion
    // asked the checked casts again for every class it met.
    thread_local XClassRunCast<XExpandableComponent, 4> asExpandable;
    thread_local XClassRunCast<XControlBaseComponent, 4> asControl;
    thread_local XClassRunCast<XDrawingLabelComponent, 4> asLabel;
    thread_local XClassRunCast<XControlGraphComponent, 4> asGraph;
    thread_local XClassRunCast<XSizableComponent, 4> asSizable;

    juce::StringArray copyLabels (const XExpandableControlPanelContainer::XLabelArray* labels)
    {
        juce::StringArray copy;

        if (labels != nullptr)
            for (auto* label : *labels)
                copy.add (label != nullptr ? *label : juce::String());

        return copy;
    }

    /** The first occurrence of the marker that no letter or digit touches, or -1. */
    int findWholeWord (const juce::String& text, const juce::String& marker)
    {
        for (int at = text.indexOf (marker); at >= 0; at = text.indexOf (at + 1, marker))
        {
            const int after = at + marker.length();
            const bool freeBefore = at == 0 || ! juce::CharacterFunctions::isLetterOrDigit (text[at - 1]);
            const bool freeAfter = after >= text.length() || ! juce::CharacterFunctions::isLetterOrDigit (text[after]);

            if (freeBefore && freeAfter)
                return at;
        }

        return -1;
    }

    /** Where a label template's markers stand (-1 for none), found once for all its copies. */
    struct LabelPattern
    {
        explicit LabelPattern (const juce::String& t)
            : text (t),
              frequencyTable (t == XDrawingLabelComponent::C_frequencyStringSubtitudeString),
              input (findWholeWord (t, XDrawingLabelComponent::C_inputSubstitudeString)),
              output (findWholeWord (t, XDrawingLabelComponent::C_outputSubstitudeString)),
              frequency (findWholeWord (t, XDrawingLabelComponent::C_frequencySubstitudeString))
        {
        }

        juce::String text;
        bool frequencyTable;
        int input, output, frequency;
    };

    /** The template with its marker replaced, or the label itself when one is given. */
    bool substitute (const juce::String& pattern, int at, const juce::String& marker, int number, const juce::StringArray* labels, juce::String& shown)
    {
        if (at < 0)
            return false;

        if (labels != nullptr && number - 1 < labels->size() && (*labels)[number - 1].isNotEmpty())
        {
            shown = (*labels)[number - 1];
            return true;
        }

        // Built in one block: the number's digits need no text of their own.
        const auto start = pattern.getCharPointer();
        const auto markerStart = start + at;
        const auto after = markerStart + marker.length();
        juce::String text;
        text.preallocateBytes (pattern.getNumBytesAsUTF8() + 12);
        text.appendCharPointer (start, markerStart);
        text += number;
        text.appendCharPointer (after);
        shown = std::move (text);
        return true;
    }

    /** The shown text of a label instance at grid position (row, index); false for none. */
    bool labelText (const LabelPattern& p, int row, int index, int perRow, const XExpandableControlPanelContainer::XExpansion& e,
                    juce::String& shown)
    {
        if (p.frequencyTable)
        {
            const int entry = perRow == 31 ? index : perRow == 15 ? 2 * index + 1 : perRow == 10 ? 3 * index + 2 : 0;
            shown = XDSPModuleComponent::C_GEQFrequencyLabelString[(size_t) juce::jlimit (0, 30, entry)];
            return true;
        }

        // Each marker rewrites the text from the template; the last one that applies decides.
        bool set = false;
        set = substitute (p.text, p.input, XDrawingLabelComponent::C_inputSubstitudeString, row + 1, &e.inputLabels, shown) || set;
        set = substitute (p.text, p.output, XDrawingLabelComponent::C_outputSubstitudeString, index + 1, &e.outputLabels, shown) || set;
        set = substitute (p.text, p.frequency, XDrawingLabelComponent::C_frequencySubstitudeString, index + 1, nullptr, shown) || set;
        return set;
    }

    /** Whether every bound parameter of the control names the module and its device already. */
    bool carriesModule (const XControlBaseComponent& control, juce::uint16 moduleID, juce::uint16 deviceProjectID)
    {
        for (auto* parameter : control.parameters)
            if (parameter->XgetModulePermID() != moduleID || parameter->XgetDeviceProjectPermID() != deviceProjectID)
                return false;

        return true;
    }

    /** The copies of one template in the order the grid takes them, each made through the
        factory and cloned from the template. They are made a few at a time, then cloned a few
        at a time, before each is placed, added and attached in its turn: making, cloning and
        the rest for one copy after another evicted each step's code and the allocator's state
        with the next step's, so that every copy paid its steps from cold caches. The first
        copy is made and cloned alone; the making and cloning of every copy of a template do
        the same, so only when those of the first wrote no log line are the next ones made
        ahead, and the log reads as if each copy were made just before its turn. The template
        does not change while its copies are taken. */
    class CopyMaker
    {
    public:
        CopyMaker (XExpandableComponent& t, const XObjectFactory::XMaker& m, const XBaseObject* p, int count)
            : source (t), maker (m), parentObject (p), left ((size_t) juce::jmax (0, count))
        {
        }

        /** The next copy, or null when its making failed (the caller logs it). */
        std::unique_ptr<XExpandableComponent> next()
        {
            if (taken == ready.size())
                fill();

            return taken < ready.size() ? std::move (ready[taken++]) : nullptr;
        }

        /** The copy next() gives next when it is made already, else null. */
        XExpandableComponent* upcoming() const noexcept
        {
            return taken < ready.size() ? ready[taken].get() : nullptr;
        }

    private:
        static constexpr size_t batch = 16;

        void fill()
        {
            const auto linesBefore = XLogger::XlinesWritten();
            const auto count = ahead ? std::min (batch, left) : std::min<size_t> (1, left);
            ready.resize (count);
            taken = 0;
            left -= count;

            for (auto& copy : ready)
                copy = make();

            {
                // Every copy of a control is re-addressed in its turn, its keys made then.
                const XControlBaseComponent::XReaddressedCopiesScope keysMadeOnReaddressing;

                for (auto& copy : ready)
                    if (copy != nullptr)
                        clone (*copy);
            }

            if (firstFill)
                ahead = XLogger::XlinesWritten() == linesBefore;

            firstFill = false;
        }

        std::unique_ptr<XExpandableComponent> make() const
        {
            // Through the maker found once for the template's class; an ID without one goes
            // to the factory itself, which says why nothing is made.
            std::unique_ptr<XBaseObject> made (maker ? maker.XcreateObject (parentObject)
                                                     : XObjectFactory::XcreateObject (source.objectID, parentObject, nullptr));
            std::unique_ptr<XExpandableComponent> copy (XsameClassCast (made.get(), source));

            // An object of another kind is deleted with `made`.
            if (copy != nullptr)
                made.release();

            return copy;
        }

        void clone (XExpandableComponent& copy) const
        {
            source.XobjectClone (&copy, true);
            copy.componentID = 0;
            copy.displayOrder = -1;
            copy.generatedCopy = true;
        }

        XExpandableComponent& source;
        const XObjectFactory::XMaker& maker;
        const XBaseObject* parentObject;
        size_t left;
        std::vector<std::unique_ptr<XExpandableComponent>> ready;
        size_t taken = 0;
        bool firstFill = true, ahead = false;
    };

    void setDynamicNames (XExpandableComponent& element, bool hasLabels, const juce::StringArray& labels)
    {
        element.hasDynamicNames = true;
        element.dynamicNames.clear();

        if (hasLabels)
            element.dynamicNames.addArray (labels);

        element.sendChangeMessage();
    }
}

using namespace XExpansionDetail;

XExpandableControlPanelContainer::XExpandableControlPanelContainer() = default;

bool XExpandableControlPanelContainer::XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c)
{
    return xwriteElement (stream, a, b, c);
}

bool XExpandableControlPanelContainer::XloadContainerXMLFromResource (const char* resourceName)
{
    const juce::String name (resourceName);
    juce::MemoryBlock text;

    if (XResourceLibrary::XhasResource (name))
    {
        text = XResourceLibrary::XgetResource (name);
    }
    else
    {
        // AW super-module panels are files of the user's data folder, found by the module name.
        const auto folder = XSystemSetting::C_Singleton.appDataFolder + "/" + XAWSuperModuleDefinition::C_schematicBinaryDirectory;
        const auto path = folder + "/" + name;

        if (! XPanelImageFiles::XisSafeImageName (name) || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        {
            XLogger::Xlog (XLOG_WARNING, "XExpandableControlPanelContainer::xcheckAWSuperModulePanelResource: Panel file not found : " + name);
            return false;
        }

        if (! juce::File (path).loadFileAsData (text) || text.isEmpty())
            return false;
    }

    juce::String error;
    auto root = XXMLUtility::XparseXMLData (text.getData(), text.getSize(), error);

    if (root == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XExpandableControlPanelContainer->XloadContainerXMLFromResource: Cannot Parse XML from resource:" + name
                                       + " *** Error : " + error);
        return false;
    }

    auto* element = XXMLUtility::XfindFirstChild (root.get(), "EXPANABLE_PANEL");

    if (element == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XExpandableControlPanelContainer->XloadContainerXMLFromResource: Node NOT found:");
        return false;
    }

    return XloadXML (element);
}

//==============================================================================
void XExpandableControlPanelContainer::XexpandMultiChannelControlElements (int inputCount, int outputCount, int bandCount, int channelOffset,
                                                                           const XLabelArray* inputLabels, const XLabelArray* outputLabels,
                                                                           int connectedInputs, int connectedOutputs,
                                                                           juce::Array<XCompilableComponent*>& modules)
{
    moduleList = modules;

    XExpansion expansion { inputCount, outputCount, bandCount, channelOffset, connectedInputs, connectedOutputs,
                           copyLabels (inputLabels), copyLabels (outputLabels), inputLabels != nullptr, outputLabels != nullptr };

    if (inputCount == lastInputCount && outputCount == lastOutputCount && bandCount == lastBandCount
        && expansion.inputLabels == lastInputLabels && expansion.outputLabels == lastOutputLabels)
        return;

    // An expansion is a view of the module, not an edit: nothing of it goes into the undo list.
    const bool wasLoading = loading;
    loading = true;

    XremoveChildren ([] (XBaseObject* child)
    {
        auto* element = asExpandable (child);
        return element != nullptr && element->generatedCopy;
    });

    XreArrangeChildDisplayOrder();

    {
        // The copies of one template share its definitions, and its class's (every copy's
        // making asks for that by the template's object ID); nothing here changes them.
        const XControlBaseComponent::XSharedDefinitionScope sharedDefinitions;
        const XDefinitionLibraryManager::XRepeatedLookupScope repeatedLookups;

        // An element is done once its own turn is over: nothing after it moves or sizes it.
        for (auto* child : juce::Array<XBaseObject*> (children))
        {
            xexpandElement (child, expansion);

            if (auto* sizable = asSizable (child))
                expansion.reach (*sizable);
        }
    }

    loading = wasLoading;
    lastInputCount = inputCount;
    lastOutputCount = outputCount;
    lastBandCount = bandCount;
    lastInputLabels = expansion.inputLabels;
    lastOutputLabels = expansion.outputLabels;

    XsetContainerSize (expansion.right + 10, expansion.bottom + 10);
}

void XExpandableControlPanelContainer::xexpandElement (XBaseObject* object, const XExpansion& e)
{
    auto* element = asExpandable (object);

    if (element == nullptr)
        return;

    auto* control = asControl (element);
    XCompilableComponent* module = nullptr;
    juce::uint16 deviceProjectID = 0, moduleID = 0;
    QueltoDSPType dspType = QUELTO_DSP_PELORAND;

    if (control != nullptr)
    {
        if (moduleList.size() == 1)
        {
            module = moduleList.getFirst();
        }
        else
        {
            const auto wanted = control->XgetFirstParameter() != nullptr ? control->XgetFirstParameter()->XgetModuleDefinitionName() : juce::String();

            for (auto* candidate : moduleList)
            {
                if (candidate != nullptr && candidate->XgetModuleDefinitionName() == wanted)
                {
                    module = candidate;
                    break;
                }
            }
        }

        if (module != nullptr)
        {
            deviceProjectID = module->XgetAssociatedDeviceProjectID();
            moduleID = module->componentID;
            dspType = module->XgetDSPDeviceType();
        }
        else
        {
            // Not sent to a module 0 of the device: the control stays unattached and disabled.
            const auto* first = control->XgetFirstParameter();
            XLogger::Xlog (XLOG_WARNING, "XExpandableControlPanelContainer::xexpandElement: Module not found for control of "
                                             + (first != nullptr ? first->XgetModuleDefinitionName() : juce::String ("no binding")));
        }

        control->XupdateQueltoDSPParameterDSPDeviceType (dspType);
    }

    const int x0 = element->x, y0 = element->y;
    const int horizontalPitch = element->width + element->multiXOffset;
    const int verticalPitch = element->height + element->multiYOffset;
    const bool auxAddressing = control != nullptr && control->useAux && (e.inputCount > 0 || e.outputCount > 0 || e.bandCount > 0);

    // The maximum and the names follow the counts and labels before any copy is made.
    auto limitToDefinition = [control] (int value)
    {
        return control->definitionCache != nullptr ? juce::jmin (value, control->definitionCache->rawMaximum) : value;
    };

    if (e.inputCount > 0 && element->maxFromInputs)
    {
        if (control != nullptr)
            control->controlMax = limitToDefinition (element->dynamicMaxOffset + e.inputCount - 1);

        if (element->namesFromInputLabels)
            setDynamicNames (*element, e.hasInputLabels, e.inputLabels);
    }
    else if (e.outputCount > 0 && element->maxFromOutputs)
    {
        if (control != nullptr)
            control->controlMax = limitToDefinition (element->dynamicMaxOffset + e.outputCount - 1);

        if (element->namesFromOutputLabels)
            setDynamicNames (*element, e.hasOutputLabels, e.outputLabels);
    }
    else if (control != nullptr && e.bandCount > 0 && element->maxFromBands)
    {
        control->controlMax = limitToDefinition (element->dynamicMaxOffset + e.bandCount - 1);
    }

    const bool inputWise = element->perInput && e.inputCount > 0;
    const bool outputWise = element->perOutput && (e.inputCount > 0 || e.outputCount > 0);
    const bool bandWise = element->perFrequency && e.bandCount > 0;
    const bool cardWise = element->perCard;
    const bool vertical = element->verticalDirection;
    int rows = 1, perRow = 1;
    bool swapped = false;

    if (inputWise && outputWise)      { rows = e.inputCount; perRow = e.outputCount; swapped = vertical; }
    else if (inputWise && bandWise)   { rows = e.inputCount; perRow = e.bandCount; swapped = vertical; }
    else if (inputWise)               { rows = e.inputCount; perRow = 1; swapped = vertical; }
    else if (outputWise)              { perRow = e.outputCount > 0 ? e.outputCount : e.inputCount; swapped = ! vertical; }
    else if (bandWise)                { perRow = e.bandCount; swapped = ! vertical; }

    if (perRow < 1)
        return;

    const bool expanding = inputWise || outputWise || bandWise || cardWise;
    auto* parentObject = element->parent;

    // Copies are made from the template's object ID, so they are of its class and share its
    // parent: what that decides is found once here rather than for every copy.
    auto* labelTemplate = asLabel (element);
    const std::optional<LabelPattern> labelPattern = labelTemplate != nullptr && labelTemplate->dynamicLabelText.isNotEmpty()
                                                         ? std::optional<LabelPattern> (labelTemplate->dynamicLabelText)
                                                         : std::nullopt;
    auto* graphTemplate = asGraph (element);
    auto* project = control != nullptr ? e.projectOf (*control) : nullptr;
    std::optional<juce::String> toolTipName;   // the template's parameter name, asked once
    // Whether the copies' bindings name the module already, asked of the first: every copy's
    // are made alike from the template's, which stay as they are while its copies are taken.
    std::optional<bool> copiesCarryModule;
    auto copyCarriesModule = [&] (const XControlBaseComponent& copy)
    {
        if (! copiesCarryModule)
            copiesCarryModule = carriesModule (copy, moduleID, deviceProjectID);

        return *copiesCarryModule;
    };
    const auto maker = rows * perRow > 1 ? XObjectFactory::XfindMaker (element->objectID) : XObjectFactory::XMaker();

    if (expanding)
        children.ensureStorageAllocated (children.size() + rows * perRow - 1);

    // Every position after the first takes a copy (after a failed making, the next tries anew).
    std::optional<CopyMaker> copies;
    XExpandableComponent* fetchedAhead = nullptr;   // the copy whose attachment is fetched already

    for (int r = 0; r < rows; ++r)
    {
        for (int k = 0; k < perRow; ++k)
        {
            if (expanding && control != nullptr && control->XgetParameterCount() > 1)
            {
                // The template stands for every position of its grid.
                XLogger::Xlog (XLOG_ERROR, "XExpandableControlPanelContainer->XexpandMultiChannelControlElements: Cannot expand object with more than 1 DSP parameters");
                continue;
            }

            XExpandableComponent* instance = element;
            std::unique_ptr<XExpandableComponent> copy;
            XExpandableComponent* added = nullptr;

            if (r != 0 || k != 0)
            {
                if (! copies)
                    copies.emplace (*element, maker, parentObject, rows * perRow - 1);

                copy = copies->next();

                if (copy == nullptr)
                {
                    // Nothing made, or an object of another kind.
                    XLogger::Xlog (XLOG_ERROR, "XExpandableControlPanelContainer->XexpandMultiChannelControlElements: Error creating object, skipping this object");
                    continue;
                }

                instance = copy.get();

                // The module's listener entries of the copies lie spread over indexes larger
                // than the cache, and each attachment waited for its own: the next copy's are
                // fetched while this one is done (this one's now when they were not).
                if (module != nullptr)
                {
                    if (instance != fetchedAhead)
                        static_cast<XControlBaseComponent*> (instance)->XprefetchOfflineAttachment (module);

                    fetchedAhead = copies->upcoming();

                    if (fetchedAhead != nullptr)
                        static_cast<XControlBaseComponent*> (fetchedAhead)->XprefetchOfflineAttachment (module);
                }
            }

            // Every instance is of the template's class (a copy's was checked when it was made),
            // so it is a label, a control or a graph exactly when the template is.
            // A copy's template text is the template's own.
            if (auto* label = labelPattern ? static_cast<XDrawingLabelComponent*> (instance) : nullptr)
                if (labelText (*labelPattern, r, k, perRow, e, label->labelText))
                    label->sendChangeMessage();

            auto* instanceControl = control != nullptr ? static_cast<XControlBaseComponent*> (instance) : nullptr;

            if (instanceControl != nullptr)
            {
                if (auto* graph = graphTemplate != nullptr ? static_cast<XControlGraphComponent*> (instanceControl) : nullptr)
                    graph->XsetNumberOfFrequencyBand ((juce::uint8) e.bandCount);

                if (module == nullptr)
                {
                    instanceControl->onlineDisable = true;
                }
                else if (instance == element || graphTemplate != nullptr || ! copyCarriesModule (*instanceControl))
                {
                    // A copy is cloned from the template after the template got these IDs, and
                    // its keys are made from them then; a graph's copy makes its band bindings anew.
                    instanceControl->XsetDSPParameterModuleID (moduleID);
                    instanceControl->XsetDSPParameterDeviceProjectID (deviceProjectID);
                }

                if (expanding && dspType == QUELTO_DSP_PELORAND)
                {
                    if (e.connectedInputs >= 1 && e.connectedInputs != e.inputCount && r >= e.connectedInputs)
                        instanceControl->onlineDisable = true;
                    else
                        instanceControl->onlineDisable = e.connectedOutputs > 0 && e.connectedOutputs != e.outputCount && k >= e.connectedOutputs;
                }
                else if (! expanding && (instanceControl->bindingType == QUELTO_CONTROL_DSP || instanceControl->bindingType == QUELTO_CONTROL_BRIMCASTEL)
                         && e.connectedOutputs > 0)
                {
                    if (auto* own = dynamic_cast<XDSPQueltoParameterID*> (instanceControl->XgetFirstParameter()); own != nullptr && own->XgetDSPType() == QUELTO_DSP_PELORAND)
                    {
                        const int channel = own->XgetDSPChannelID();
                        instanceControl->onlineDisable = ! (e.connectedOutputs == e.outputCount || channel == 255) && channel >= e.connectedOutputs;
                    }
                }
            }

            if (expanding)
            {
                instance->x = swapped ? x0 + k * horizontalPitch : x0 + r * horizontalPitch;
                instance->y = swapped ? y0 + r * verticalPitch : y0 + k * verticalPitch;

                if (instanceControl != nullptr)
                {
                    int channel = -1, aux = -1, brimcastelChannel = -1;

                    if (auxAddressing && (inputWise || cardWise || (outputWise && bandWise)))
                        channel = r, aux = k, brimcastelChannel = r;
                    else if (auxAddressing && bandWise)
                        aux = k, brimcastelChannel = k;
                    else if (auxAddressing && outputWise)
                        aux = k;
                    else if (! auxAddressing)
                        channel = brimcastelChannel = perRow * r + e.channelOffset + k;

                    instanceControl->XsetDSPParameterChannelAndAuxID (channel, aux);

                    // A copy's bindings are made for its binding kind; only the template's own may be of another class.
                    if (brimcastelChannel >= 0 && (instance == element || instanceControl->bindingType == QUELTO_CONTROL_BRIMCASTEL))
                    {
                        for (auto* each : instanceControl->parameters)
                        {
                            if (auto* brimcastel = dynamic_cast<XDSPBrimcastelParameterID*> (each);
                                brimcastel != nullptr && brimcastel->awDescription.offset != (juce::uint8) brimcastelChannel)
                            {
                                brimcastel->awDescription.offset = (juce::uint8) brimcastelChannel;
                                brimcastel->XupdateBrimcastelControlString();
                            }
                        }
                    }

                    instanceControl->XrebuildParameterKeys();
                }

                if (copy != nullptr)
                {
                    // A copy the window refuses (it says why) is deleted and its turn ends: it
                    // was kept attached to the module and owned by nobody.
                    if (! XaddChild (copy.get()))
                        continue;

                    added = copy.release();
                }
            }

            if (instanceControl != nullptr)
            {
                instanceControl->xdetachAllDSPProxy();
                instanceControl->dataValueMode = QUELTO_CONTROL_OFFLINE;
                instanceControl->xattachOfflineDSPModule (module);
                instanceControl->XcurrentValueUpdatedHandler (0, true);

                // Every instance's tooltip is made again for its own channel: a copy comes with
                // the template's text, and all share the template's parameter name.
                if (project != nullptr)
                {
                    if (! toolTipName)
                        toolTipName = instanceControl->xtoolTipParameterName (*project);

                    instanceControl->xremakeToolTips (*toolTipName);
                }
                instanceControl->XnotifyOnlineStatus (module != nullptr);
            }

            if (added != nullptr)
                e.reach (*added);
        }
    }
}
