/*
 * Guards what may enter, leave or change in a device's schematic. The drag handlers only sort
 * drags by kind and check the payload's class; the placement rules sit in
 * XdropOrPasteComponentToContainer, which refuses, or warns and marks, before the component joins
 * modelContainer. Nearly every rule reads the device definition looked up from
 * editingDeviceModelName, so XsetEditingDeviceModelName has to run first; until then no
 * fixed-module or card rule applies. Property changes pass through checks that can stop them, then
 * the base class, then a recheck of the placed modules.
 */
#include "gui/editors/XSchematicEditor.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "model/core/XCardConnectivityComponent.h"
#include "model/core/XDeviceIOCard.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XDSPIOModuleComponent.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/project/XProjectContainer.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace XSchematicRows
{
    // Row numbers handed to XLiteral::XgetLiteral. Several rows are fragments joined around a
    // quoted name or a number, so a changed row has to keep its place in the sentence built from
    // it.
    constexpr int moduleType = 122, notSupportedByModel = 123, stillPlaced = 124, notSupportedAtRate = 373, reachedMaximum = 164,
                  forThisDesign = 165, fixedArchitecture = 381, cardsMisfit = 383, proceedRemove = 384, danteModified = 429;
    // Property IDs compared with the incoming QueltoPropertyID. The card slots form one unbroken
    // run, and the slot index is the distance from its first ID: 114 is slot 0, 120 is slot 6 and
    // 137 is slot 23.
    constexpr int samplingRateProperty = 43, firstCardSlotProperty = 114, lastCardSlotProperty = 137;
}

XSchematicEditor::XSchematicEditor (XBaseContainer* schematic)
    : XDocumentEditor (schematic)
{
    showTitleBlock = true;
    zoomable = true;
}

XSchematicEditor::~XSchematicEditor() = default;

// Looks the definition up afresh on each call, so it follows a change of model name. Null stands
// for no name yet or a definition of another class, and callers then skip the rules that depend on
// it.
XVarnelDeviceDefinition* XSchematicEditor::xdeviceDefinition() const
{
    if (editingDeviceModelName.isEmpty())
        return nullptr;

    return dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (editingDeviceModelName));
}

bool XSchematicEditor::xfixedModules() const
{
    auto* device = xdeviceDefinition();
    return device != nullptr && device->FIXED_MODS;
}

void XSchematicEditor::XsetEditingDeviceModelName (juce::String& modelName, juce::String& processorName)
{
    // The names are stored before the test below, because xfixedModules finds its definition
    // through editingDeviceModelName.
    editingDeviceModelName = modelName;
    editingDeviceProcessorName = processorName;

    if (dynamic_cast<XSchematicContainer*> (modelContainer) != nullptr && xfixedModules())
    {
        modelContainer->containerType = 0;
        xupdatePropertyEditor (editingState);
    }
}

void XSchematicEditor::XeditMicPreParameters()
{
    auto* schematic = dynamic_cast<XSchematicContainer*> (modelContainer);

    if (schematic == nullptr)
        return;

    // Stays null when the schematic holds no such module. The request is still sent then, so a
    // listener has to expect a null micPre; the same goes for hardware, as only system and cpu are
    // required.
    XDSPModuleComponent* micPre = nullptr;

    for (auto* child : schematic->children)
    {
        if (auto* io = dynamic_cast<XDSPIOModuleComponent*> (child); io != nullptr && io->objectID == 3)
        {
            micPre = io;
            break;
        }
    }

    auto* system = schematic->XgetSystemComponent (XSchematicContainer::C_sysSlot);
    auto* cpu = schematic->XgetSystemComponent (XSchematicContainer::C_cpuSlot);
    auto* hardware = schematic->XgetSystemComponent (XSchematicContainer::C_hwSlot);

    if (system == nullptr || cpu == nullptr)
        return;

    const auto id = cpu->componentID;
    // A local copy: a listener that writes to the name does not change the schematic's own.
    auto panelName = schematic->hwPanelName;
    xnotifyEditorListeners ([id, &panelName, micPre, system, hardware] (XEditorListener& l)
                            { l.XeditDSPMicPreParameterRequest (id, panelName, micPre, system, hardware); });
}

//==============================================================================
bool XSchematicEditor::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);

    if (! editingState || ! supportDragAndDrop || data == nullptr)
        return false;

    // Point drags follow the inherited aiming logic, which gives the answer itself; the kinds
    // below are accepted by kind alone and have their payload checked on the drop.
    if (data->dragKind == QUELTO_DRAG_IO_POINTS)
        return xaimPointDrag (details);

    return data->dragKind == QUELTO_DRAG_SYSTEM_COMPONENT || data->dragKind == QUELTO_DRAG_DSP_MODULE
        || data->dragKind == QUELTO_DRAG_AW_SUPER_MODULE;
}

void XSchematicEditor::itemDropped (const SourceDetails& details)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);

    // The state is tested again at the drop, and the payload too, since the hover test looks at
    // neither the payload nor what may have changed since.
    if (! editingState || ! supportDragAndDrop || data == nullptr || data->payload == nullptr)
        return;

    if (data->dragKind == QUELTO_DRAG_IO_POINTS)
        return xdropPointDrag (details);

    // The cast relies on the three kinds below carrying an XObjectDefinition. The switch then
    // confirms the exact class for the kind; any other kind leaves fits false and the pointer
    // unused.
    auto* definition = static_cast<XObjectDefinition*> (data->payload);
    bool fits = false;

    switch (data->dragKind)
    {
        case QUELTO_DRAG_DSP_MODULE:         fits = dynamic_cast<XDSPModuleDefinition*> (definition) != nullptr; break;
        case QUELTO_DRAG_SYSTEM_COMPONENT:   fits = dynamic_cast<XSystemComponentDefinition*> (definition) != nullptr; break;
        case QUELTO_DRAG_AW_SUPER_MODULE:    fits = dynamic_cast<XAWSuperModuleDefinition*> (definition) != nullptr; break;
        default: break;
    }

    if (! fits)
        return;

    xdropNewComponent (*definition, details.localPosition);
}

//==============================================================================
bool XSchematicEditor::XdropOrPasteComponentToContainer (XSizableComponent* component)
{
    using namespace XSchematicRows;

    if (component == nullptr || modelContainer == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSchematicEditor::XdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    auto* schematic = dynamic_cast<XSchematicContainer*> (modelContainer);
    auto* module = dynamic_cast<XDSPModuleComponent*> (component);

    if (module != nullptr && schematic != nullptr)
    {
        // Only DSP modules are refused here; other components skip this whole block and go
        // straight to being placed. No refusal in this method deletes the component, so after one
        // it is still the caller's.
        if (xfixedModules())
        {
            XMessageBox::XshowInfoMessage (XLiteral::XgetLiteral (fixedArchitecture));
            return false;
        }

        module->XreConstructIOPointsFromDefinition();

        if (auto* definition = dynamic_cast<XDSPModuleDefinition*> (module->definition))
        {
            const auto quoted = XLiteral::XgetLiteral (moduleType) + "\"" + definition->name + "\"";

            // A misfit does not end the method: the module is marked and still has to pass the
            // count and exclusion rules. The rate is tested only when the processor fits, so at
            // most one of these two messages appears.
            if (! definition->XisModuleSupportByProcessor (editingDeviceProcessorName))
            {
                XMessageBox::XshowInfoMessage (quoted + XLiteral::XgetLiteral (notSupportedByModel) + "\"" + editingDeviceModelName + "\""
                                               + XLiteral::XgetLiteral (stillPlaced));
                module->valid = false;
            }
            else if (! definition->XisModuleSupportSamplingRate (schematic->samplingRate))
            {
                // Only rates 0 to 2 index the name table here; for any other value the message
                // carries an empty name.
                const auto rate = juce::isPositiveAndBelow (schematic->samplingRate, 3) ? XSystemSetting::C_samplingRateName[schematic->samplingRate] : juce::String();
                XMessageBox::XshowInfoMessage (quoted + XLiteral::XgetLiteral (notSupportedAtRate) + rate + XLiteral::XgetLiteral (stillPlaced));
                module->valid = false;
            }

            if (definition->limited)
            {
                // A bound of 0 sets no bound from that side; both 0 allow none at all.
                const auto family = juce::jlimit (0, XDSPModuleDefinition::C_familyCount - 1, schematic->dspType);
                // The schematic's dspType, clamped into the table, picks the per-core figure. With
                // 4 per core and 2 cores perCore is 8: a total of 6 gives a limit of 6, a total of
                // 10 gives 8, and a total of 0 leaves 8.
                const auto perCore = (juce::uint32) definition->perCoreLimit[family] * schematic->numDSPCore;
                const auto total = (juce::uint32) definition->totalLimit;
                const auto limit = total == 0 ? perCore : (perCore == 0 ? total : juce::jmin (total, perCore));
                juce::uint32 count = 0;

                for (auto* child : schematic->children)
                    if (auto* other = dynamic_cast<XDSPModuleComponent*> (child); other != nullptr && other->objectID == module->objectID)
                        ++count;

                // The new module is not among the children yet, so reaching the limit already
                // refuses it: with a limit of 6, the sixth module meets a count of 5 and passes,
                // the seventh meets 6 and fails.
                if (count >= limit)
                {
                    // The limit is a 32-bit figure and is written as one.
                    XMessageBox::XshowInfoMessage (quoted + XLiteral::XgetLiteral (reachedMaximum) + juce::String (limit) + XLiteral::XgetLiteral (forThisDesign));
                    return false;
                }
            }

            // Only the new module's own list is consulted. Two types exclude each other in both
            // orders of placing only if each lists the other's ID.
            if (! definition->exclusiveModuleIDs.isEmpty())
            {
                for (auto* child : schematic->children)
                {
                    auto* other = dynamic_cast<XDSPModuleComponent*> (child);
                    auto* otherDefinition = other != nullptr ? other->definition : nullptr;

                    if (otherDefinition != nullptr && definition->exclusiveModuleIDs.contains ((juce::int32) otherDefinition->ID))
                    {
                        XMessageBox::XshowInfoMessage (quoted + XLiteral::XformatLiteral (XMessageRow::moduleTypesExclusive, { otherDefinition->name })
                                                       + XLiteral::XgetLiteral (forThisDesign));
                        return false;
                    }
                }
            }
        }
    }

    // Comes after the last refusal and before the add, so a refused component is not moved and an
    // accepted one joins the container at its adjusted position.
    xkeepOnPage (*component);

    if (! modelContainer->XaddChild (component))
        return false;

    // Every project preset gets its entry for the new module; a paste's copies first bring
    // their presets (XpastedComponents).
    if (! pasting)
        xregenerateMissingPresets();

    return true;
}

// Runs the regeneration once for the whole paste, whatever the number of copies; the add step
// skipped it for each of them while pasting was set.
void XSchematicEditor::XpastedComponents (const juce::Array<XPastedCopy>&)
{
    xregenerateMissingPresets();
}

void XSchematicEditor::xregenerateMissingPresets()
{
    auto* schematic = dynamic_cast<XSchematicContainer*> (modelContainer);

    if (schematic == nullptr)
        return;

    // The parent is held as a pointer to const, while the project is changed through it. A
    // schematic without a parent, or under another class of owner, matches neither cast and
    // nothing is regenerated.
    auto* owner = const_cast<XBaseObject*> (schematic->parent);

    if (dynamic_cast<XVarnelDSPDevice*> (owner) != nullptr || dynamic_cast<XPelorandDSPDevice*> (owner) != nullptr)
        if (auto* project = XProjectContainer::XgetEnclosingProject (owner))
            project->XregenerateMissingPresetEntry();
}

void XSchematicEditor::XguiComponentDeleteRequestHandler()
{
    // With nothing selected there is nothing to refuse, so no message is shown and the base class
    // handles the request.
    if (xfixedModules() && ! selectedComponents.isEmpty())
    {
        XMessageBox::XshowInfoMessage (XLiteral::XgetLiteral (XSchematicRows::fixedArchitecture));
        return;
    }

    XBaseEditor::XguiComponentDeleteRequestHandler();
}

//==============================================================================
bool XSchematicEditor::xcheckCardsForRate (int newRate)
{
    using namespace XSchematicRows;
    auto* schematic = dynamic_cast<XSchematicContainer*> (modelContainer);
    auto* device = schematic != nullptr ? dynamic_cast<XCardConnectivityComponent*> (const_cast<XBaseObject*> (schematic->parent)) : nullptr;
    auto* definition = xdeviceDefinition();

    if (device == nullptr || definition == nullptr)
        return true;

    auto rateOf = [] (const XDeviceIOCard& card) { return card.cardDefinition != nullptr ? card.cardDefinition->SUPPORT_RATE : 0; };
    auto nameOf = [] (const XDeviceIOCard& card) { return card.cardDefinition != nullptr ? card.cardDefinition->name : XDeviceIOCard::C_emptyLabel; };
    // An empty slot is no misfit, nor is a card made for every rate. Otherwise the rates must be
    // equal; a card without a definition is compared as rate 0 and listed under the empty label.
    auto misfit = [&] (const XDeviceIOCard* card) { return card != nullptr && rateOf (*card) != RUZBoardDefinition::C_everyRate && rateOf (*card) != newRate; };

    juce::String message;

    for (auto& card : device->slotCards)
    {
        if (misfit (card.get()))
        {
            if (message.isEmpty())
                message = XLiteral::XgetLiteral (cardsMisfit);

            message << "    " << nameOf (*card) << "\n";
        }
    }

    // The Dante card is listed by name only where the device offers it as an option. Elsewhere a
    // general text stands in for it, and only if no slot card has started the message.
    if (misfit (device->danteCard.get()))
    {
        if (definition->DANTE_OPTION_AVAILABLE)
        {
            if (message.isEmpty())
                message = XLiteral::XgetLiteral (cardsMisfit);

            message << "    " << nameOf (*device->danteCard) << "\n";
        }
        else if (message.isEmpty())
        {
            message = XLiteral::XgetLiteral (danteModified);
        }
    }

    if (message.isEmpty())
        return true;

    if (! XMessageBox::XshowYesCancelMessage (message + XLiteral::XgetLiteral (proceedRemove)))
        return false;

    // Changes the cards at once, before the caller passes the new rate to the base class.
    device->XremoveReplaceInvalidIOCardConfig (newRate);
    return true;
}

bool XSchematicEditor::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    using namespace XSchematicRows;
    auto* schematic = dynamic_cast<XSchematicContainer*> (modelContainer);
    auto* device = schematic != nullptr ? dynamic_cast<XCardConnectivityComponent*> (const_cast<XBaseObject*> (schematic->parent)) : nullptr;
    const int id = (int) property;

    // The property's value counts from 1 and the rates from 0, so a value of 3 checks the cards
    // against rate 2. Other DSP types and devices without a card-based definition skip the check.
    if (id == samplingRateProperty && device != nullptr && (schematic->dspType == 1 || schematic->dspType == 2) && xdeviceDefinition() != nullptr)
        if (! xcheckCardsForRate ((int) value - 1))
            return false;

    if (id >= firstCardSlotProperty && id <= lastCardSlotProperty && device != nullptr)
    {
        // A separate string: whatever the validation does with it, the base class below receives
        // value as it came in.
        auto text = value.toString();
        juce::String reason;

        if (! device->XvalidateCardSlotChange (id - firstCardSlotProperty, text, reason))
        {
            XMessageBox::XshowWarningMessage (reason);
            return false;
        }
    }

    const bool accepted = XDocumentEditor::XupdatePropertyAttributes (property, value);

    // Waits for the base class to accept the rate, so a refused change leaves the modules' marks
    // alone. The warning is only information; the property stays accepted.
    if (accepted && id == samplingRateProperty && schematic != nullptr)
    {
        juce::String message;

        if (! schematic->XreValidateDSPModule (editingDeviceProcessorName, message))
            XMessageBox::XshowWarningMessage (message);
    }

    return accepted;
}
