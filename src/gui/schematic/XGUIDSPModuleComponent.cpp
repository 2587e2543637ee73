/*
 * Draws the boxes of DSP modules on the schematic and runs their popup menu, from presets and
 * parameter copies to file export and import. XpreparePopup builds the menu from the model's state
 * and XperformPopupAction carries out the chosen item: preset changes go to listeners as requests,
 * while copying, pasting and resetting call the model directly. The two file-loaded parameters
 * share one path that asks, browses, loads and stores. Subclasses vary colour, text and tooltip,
 * and raise awFlag or cardFlag after initialization to keep the shared paint from replacing their
 * box colour.
 */
#include "gui/schematic/XGUIDSPModuleComponent.h"

#include "definitions/XAWDefinitions.h"
#include "definitions/XDSPModuleDefinition.h"
#include "gui/editors/XSelectableDisplay.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUIPresetMenu.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/dsp/XAWDSPModuleComponent.h"
#include "model/dsp/XDSPIOModuleComponent.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/dsp/XDSPPhysicalIOCardComponent.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectPresets.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XTooltips.h"
#include "services/XUtility.h"

#include <iterator>

using C = XGUIConstant;

namespace XGUIDSPModuleRows
{
    // Labels.
    constexpr int savePresetLabel = 241, removeFromPresetLabel = 242, copyParametersLabel = 243, pasteParametersLabel = 244,
                  resetParametersLabel = 245, removeThirdPartyLabel = 505, itemsLabel = 506,
                  exportLabel = 737, importLabel = 738, moveToTopLabel = 438,
                  moveToBackLabel = 439, selectCoefficientFileLabel = 847, noPhysicalIOLabel = 240, activePhysicalIOLabel = 441;

    // Messages.
    constexpr int copyFailedLiteral = 161, pasteFailedLiteral = 162, parameterFileTitleLiteral = 288, exportedLiteral = 289,
                  importedLiteral = 290, firQuestionLiteral = 405, firQuestionTailLiteral = 406, cannotSaveLiteral = 407,
                  firImportedLiteral = 408;

    // Card tooltips.
    constexpr int triggerTooltip = 179, audioTooltip = 180, danteTooltip = 181, logicTooltip = 182, controlTooltip = 183,
                  networkLogicTooltip = 202, networkControlTooltip = 203;
}

namespace XGUIDSPModuleDetail
{
    /** Stores a value as the module's current value of a parameter, under the key its current
        values hold for that parameter; false when they hold none or the value is refused. */
    bool setParameterValue (XCompilableComponent& module, juce::uint8 parameterID, const juce::var& value)
    {
        auto* current = module.XgetCurrentValues();

        if (current == nullptr)
            return false;

        for (const auto& entry : current->XgetValues())
        {
            const auto key = (juce::uint32) entry.first;

            // A key packs four bytes with the parameter ID lowest: 0x01020304 splits into 1, 2 and
            // 3 for parameter 4. The first match ends the search, so if several keys share the
            // parameter only the first entry is set.
            if ((key & 0xFF) == parameterID)
                return module.XsetCurrentValue ((juce::uint8) (key >> 24), (juce::uint8) (key >> 16), (juce::uint8) (key >> 8),
                                                parameterID, value);
        }

        XLogger::Xlog (XLOG_ERROR, "XGUIDSPModuleComponent: the module has no current value of parameter " + juce::String (parameterID));
        return false;
    }
}

//==============================================================================
XGUIDSPModuleComponent::XGUIDSPModuleComponent (XComponent* m)
    : XGUIModuleConnectivityComponent (m)
{
    xsetModuleBoxLayout (100, 50);
    // Both counts stay zero until XGUIDSPIOModuleComponent reads them from its model.
    physicalInputCount = physicalOutputCount = 0;
}

XGUIDSPModuleComponent::~XGUIDSPModuleComponent()
{
    // A box deleted while its new-preset dialog is open must never hear the answer.
    XModalDialog::C_callbackListener.remove (this);
}

void XGUIDSPModuleComponent::XobjectInitialize()
{
    // Both flags are cleared on each run, so a subclass that calls this method must raise its own
    // flag afterwards, as the card box does; a flag set earlier would be lost.
    cardFlag = false;
    awFlag = false;
    XGUIConnectivityComponent::XobjectInitialize();
    baseColour = C::C_dspModuleDefaultBaseColour;
    borderColour = juce::Colours::black;
    ioPointNameColour = juce::Colours::white;
}

XDSPModuleComponent* XGUIDSPModuleComponent::xgetDSPModule() const
{
    // Null stands both for a missing model and for a model of another class, so one test of the
    // result covers both cases.
    return dynamic_cast<XDSPModuleComponent*> (model);
}

XProjectContainer* XGUIDSPModuleComponent::xgetProject() const
{
    return XProjectContainer::XgetEnclosingProject (model != nullptr ? model->parent : nullptr);
}

bool XGUIDSPModuleComponent::xisOnlySelected() const
{
    // Looks only at the size of the selection, so it relies on this box being part of it. Without
    // a selectable canvas as parent the answer is false, which greys out the single-module menu
    // items.
    auto* canvas = dynamic_cast<XSelectableDisplay*> (getParentComponent());
    return canvas != nullptr && canvas->selectedComponents.size() == 1;
}

bool XGUIDSPModuleComponent::xholdsPreset (int preset) const
{
    auto* module = xgetDSPModule();
    // The range is tested before the lookup, so a negative or too large slot never reaches
    // XgetPreset. A slot that exists but has no values counts as not held.
    auto* values = module != nullptr && preset >= 0 && preset < XModulePreset::C_presetSlotCount ? module->XgetPreset (preset) : nullptr;
    return values != nullptr && values->XgetValueCount() > 0;
}

int XGUIDSPModuleComponent::XgetMaximumFIRCoefficientCount (int bandCount)
{
    // Zero is the refusal value: XupdatePropertyAttributes stops on it before it asks the user for
    // a file.
    if (bandCount < 1 || bandCount > (int) std::size (XDSPModuleComponent::C_firTapTable))
    {
        XLogger::Xlog (XLOG_ERROR, "XGUIDSPModuleComponent: FIR band count out of range: " + juce::String (bandCount));
        return 0;
    }

    // Band counts start at 1 and the table at 0, so band count 3 reads entry 2. The result is one
    // more than the entry: an entry of 100 would give 101.
    return XDSPModuleComponent::C_firTapTable[bandCount - 1] + 1;
}

void XGUIDSPModuleComponent::XobtainDataFromModel()
{
    XGUIConnectivityComponent::XobtainDataFromModel();

    // The type is cached here because the preset slot count, the popup menu and the I/O message
    // all read it later. If the model is no DSP module, the previous value stays.
    if (auto* module = xgetDSPModule())
        dspDeviceType = (int) module->XgetDSPDeviceType();
}

//==============================================================================
void XGUIDSPModuleComponent::paint (juce::Graphics& g)
{
    // The colour is chosen again on each paint, so a change of valid shows at the next repaint. A
    // box with either flag set keeps the colour its own class gave it.
    if (! cardFlag && ! awFlag)
        if (auto* module = xgetDSPModule())
            baseColour = module->valid ? C::C_dspModuleDefaultBaseColour : C::C_dspModuleDisabledBaseColour;

    XGUIConnectivityComponent::paint (g);

    // Drawn after the base paint so that the mark lies on top of the box.
    if (operatingMode == QUELTO_GUI_DESIGN_MODE && thirdPartyControlHighlight)
        XpaintThirdPartyControlMark (g);
}

void XGUIDSPModuleComponent::XpaintThirdPartyControlMark (juce::Graphics& g)
{
    // The ring and the dot share the centre (6, 6): the ring's outline runs from 2 to 10, the dot
    // from 3 to 9, which leaves a narrow gap for the white line.
    g.setColour (juce::Colours::white);
    g.drawEllipse (2.0f, 2.0f, 8.0f, 8.0f, 1.0f);
    g.setColour (juce::Colours::red);
    g.fillEllipse (3.0f, 3.0f, 6.0f, 6.0f);
}

//==============================================================================
void XGUIDSPModuleComponent::xaddPresetItems (juce::PopupMenu& menu)
{
    using namespace XGUIDSPModuleRows;
    auto* module = xgetDSPModule();
    auto* definition = module != nullptr ? module->XgetDSPModuleDefinition() : nullptr;
    auto* project = xgetProject();
    auto* presets = project != nullptr ? project->XgetPresetContainer() : nullptr;

    // A module without a definition, one whose definition rules presets out, or one outside a
    // project gets no preset items at all.
    if (definition == nullptr || definition->noPreset || presets == nullptr)
        return;

    XGUIPresetMenu::XaddPresetSlotMenu (menu, *presets, XgetPresetSlotCount (dspDeviceType), savePresetLabel,
                                        [this] (int slot) { return xholdsPreset (slot); });

    const int current = XGUIPresetMenu::XgetCurrentPreset (*presets);
    // The item is added in any case but can be chosen only if the current preset is 199 or lower
    // and this module holds values in it. A current preset of 200 leaves it grey.
    menu.addItem (C_removeFromCurrentPresetItem, XLabelText::XgetLabel (removeFromPresetLabel), current <= 199 && xholdsPreset (current));
}

bool XGUIDSPModuleComponent::XpreparePopup (juce::PopupMenu* menu)
{
    using namespace XGUIDSPModuleRows;
    auto* module = xgetDSPModule();

    // True is returned on every path, so the result does not tell whether items were added.
    if (menu == nullptr || operatingMode == QUELTO_GUI_CONTROL_MODE || module == nullptr)
        return true;

    // Guards the items that work on exactly one module: copy, paste, reset, export and import. The
    // preset items are not tied to it.
    const bool one = xisOnlySelected();
    menu->addSeparator();
    xaddPresetItems (*menu);

    if (dspDeviceType == 0)
    {
        // The count serves both the text and the enabled state. With 3 configurations the text
        // ends in " - (3 " plus the items label and ")"; with none the plain item stays visible
        // but grey.
        const int configs = module->thirdPartyList != nullptr ? module->thirdPartyList->XgetConfigCount() : 0;
        auto text = XLabelText::XgetLabel (removeThirdPartyLabel);

        if (configs > 0)
            text << " - (" << configs << " " << XLabelText::XgetLabel (itemsLabel) << ")";

        menu->addSeparator();
        menu->addItem (C_removeThirdPartyItem, text, configs > 0);
    }

    menu->addSeparator();
    menu->addItem (C_copyParametersItem, XLabelText::XgetLabel (copyParametersLabel), one);

    // The paste takes values of a module of the same definition and shape only.
    const auto& buffer = XCompilableComponent::C_globalModuleParamCopyBuffer;
    auto* definition = module->XgetDSPModuleDefinition();
    // The buffer must match in definition name, input count, output count and band count. Values
    // copied from a module with 4 bands cannot be pasted into one with 5, even if all else agrees,
    // and without a definition nothing matches.
    const bool similar = definition != nullptr && buffer.moduleDefinitionName == definition->name
                         && buffer.inputCount == module->inputChannelCount && buffer.outputCount == module->outputChannelCount
                         && buffer.frequencyCount == module->XgetBandCount();
    menu->addItem (C_pasteParametersItem, XLabelText::XgetLabel (pasteParametersLabel), one && similar);
    menu->addItem (C_resetParametersItem, XLabelText::XgetLabel (resetParametersLabel), one);

    if (definition != nullptr && definition->supportsConfigExport)
    {
        menu->addSeparator();
        menu->addItem (C_exportItem, XLabelText::XgetLabel (exportLabel), one);
        menu->addItem (C_importItem, XLabelText::XgetLabel (importLabel), one);
    }

    // Items that change the schematic itself depend on editFlag; the parameter items above do not.
    if (editFlag)
    {
        xaddCopyAndDeleteItems (*menu);
        menu->addSeparator();
        menu->addItem (C_moveToTopItem, XLabelText::XgetLabel (moveToTopLabel));
        menu->addItem (C_moveToBackItem, XLabelText::XgetLabel (moveToBackLabel));
    }

    return true;
}

void XGUIDSPModuleComponent::XperformPopupAction (int itemID)
{
    using namespace XGUIDSPModuleRows;

    // The canvas handler sees the ID first, and a true answer ends the work here, so the cases
    // below must not reuse an ID that it accepts.
    if (xperformCanvasItem (itemID))
        return;

    auto* module = xgetDSPModule();

    // The preset slots occupy one unbroken run of item IDs, so the slot is the distance from its
    // start: C_firstPresetItem + 5 means preset 5. No other item ID may fall inside this run, or
    // it would be taken for a preset.
    if (itemID >= C_firstPresetItem && itemID < C_firstPresetItem + XModulePreset::C_presetSlotCount)
    {
        if (module != nullptr)
        {
            const auto preset = (unsigned short) (itemID - C_firstPresetItem);
            xsendRequest ([preset] (XGUIComponentListener& l) { l.XguiComponentCopyValueToPresetRequestHandler (preset); });
        }

        return;
    }

    switch (itemID)
    {
        case C_newPresetItem:
        {
            auto* project = module != nullptr ? xgetProject() : nullptr;
            auto* presets = project != nullptr ? project->XgetPresetContainer() : nullptr;

            if (presets == nullptr)
                return;

            // Registration comes before the dialog is shown so that its answer finds this box.
            // XmodalDialogResultCallback ends the registration, or the destructor does if the box
            // goes first.
            XModalDialog::XaddDialogResultListener (this);
            xshowNewPresetDialog (*presets, XgetPresetSlotCount (dspDeviceType));
            return;
        }

        case C_removeFromCurrentPresetItem:
        {
            auto* project = module != nullptr ? xgetProject() : nullptr;
            auto* presets = project != nullptr ? project->XgetPresetContainer() : nullptr;

            if (presets == nullptr)
                return;

            // Read again instead of relying on the menu, because the current preset may have
            // changed since the menu was built.
            const int current = XGUIPresetMenu::XgetCurrentPreset (*presets);

            if (current != XProjectPreset::C_noPresetID)
                xsendRequest ([current] (XGUIComponentListener& l) { l.XguiComponentRemovePresetRequestHandler ((unsigned short) current); });

            return;
        }

        case C_removeThirdPartyItem:
            if (module != nullptr)
                module->XpropagateParentRemove3rdPartyControlConfigRequest (-1, 0, module->componentID);

            return;

        case C_copyParametersItem:
            // The test for null comes first and short-circuits, so a missing module and a failed
            // copy end in the same warning.
            if (module == nullptr || ! module->XsetCurrentValueToParamCopyBuffer())
                XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (copyFailedLiteral));

            return;

        case C_pasteParametersItem:
            if (module == nullptr || ! module->XapplyParamCopyBuffer())
                XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (pasteFailedLiteral));

            return;

        case C_resetParametersItem:
            if (module != nullptr)
                module->XapplyDefaultValueToModule();

            return;

        case C_exportItem:
            if (module != nullptr)
                xexportParameters();

            return;

        case C_importItem:
            if (module != nullptr)
                ximportParameters();

            return;

        default:
            XGUIComponent::XperformPopupAction (itemID);
            return;
    }
}

void XGUIDSPModuleComponent::xshowNewPresetDialog (XProjectPresetContainer& presets, int slotCount)
{
    XGUIPresetMenu::XshowNewPresetDialog (presets, slotCount);
}

void XGUIDSPModuleComponent::XmodalDialogResultCallback (int resultType, int result)
{
    // Done before the result is examined, so a cancelled dialog also ends the registration and the
    // results of later dialogs do not arrive here.
    XModalDialog::C_callbackListener.remove (this);

    // Other dialog types and results outside 0 to 199 are dropped. The range test must precede the
    // cast below: -1 would become 65535 as an unsigned short.
    if (resultType == C_newPresetDialog && result >= 0 && result <= 199)
    {
        const auto preset = (unsigned short) result;
        xsendRequest ([preset] (XGUIComponentListener& l) { l.XguiComponentCopyValueToPresetRequestHandler (preset); });
    }
}

//==============================================================================
bool XGUIDSPModuleComponent::xbrowse (bool forSaving, const juce::String& title, const juce::String& pattern, juce::File& chosen)
{
    // The settings are created on demand, since the browse folder is read from them just below.
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    // This is a reference into the settings, so assigning to it after a pick makes the next browse
    // start in that folder. Cancelling leaves the folder as it was.
    auto& folder = XSystemSetting::C_Singleton.browseFolder;
    const bool picked = forSaving ? XMessageBox::XbrowseForFileToSave (title, folder, pattern, true, chosen)
                                  : XMessageBox::XbrowseForFileToOpen (title, folder, pattern, chosen);

    if (picked)
        folder = chosen.getParentDirectory();

    return picked;
}

// Needs a DSP module as model: XperformPopupAction tests for one before calling, and the result of
// xgetDSPModule is used here directly. Cancelling the file choice ends without a message.
void XGUIDSPModuleComponent::xexportParameters()
{
    using namespace XGUIDSPModuleRows;
    juce::File target;

    if (! xbrowse (true, XLiteral::XgetLiteral (parameterFileTitleLiteral), "*.dspxml", target))
        return;

    // The export replaces an existing file in one step: it stays as it was when the export fails.
    juce::String error;

    if (xgetDSPModule()->XexportCurrentValueToFile (target, error))
        XMessageBox::XshowInfoMessage (XLiteral::XgetLiteral (exportedLiteral) + target.getFileName());
    else
        XMessageBox::XshowWarningMessage (error);
}

// The file is chosen first, so cancelling leaves an open editor alone. Once a file is picked, the
// request to close the editor goes out even if the import then fails. As with the export, the
// caller must have made sure of the module.
void XGUIDSPModuleComponent::ximportParameters()
{
    using namespace XGUIDSPModuleRows;
    juce::File source;

    if (! xbrowse (false, XLiteral::XgetLiteral (parameterFileTitleLiteral), "*.dspxml", source))
        return;

    // An open editor of the module closes before its values change.
    xsendRequest ([this] (XGUIComponentListener& l) { l.XguiComponentDestroyChildEditorRequestHandler (this); });

    juce::String error;

    if (xgetDSPModule()->XimportCurrentValueFromFile (source, error))
        XMessageBox::XshowInfoMessage (XLiteral::XgetLiteral (importedLiteral));
    else
        XMessageBox::XshowWarningMessage (error);
}

// The callbacks hold what differs between the parameters: load fills the block or the error text,
// and successText words the final message. The module is not touched until the load has succeeded.
// The caller must have checked that the model is a DSP module.
void XGUIDSPModuleComponent::xloadParameterFromFile (const juce::String& question, juce::uint8 parameterID,
                                                     const std::function<bool (const juce::File&, juce::MemoryBlock&, juce::String&)>& load,
                                                     const std::function<juce::String (const juce::MemoryBlock&)>& successText)
{
    using namespace XGUIDSPModuleRows;
    juce::File file;

    // Declining the question short-circuits, so no file browser opens after it.
    if (! XMessageBox::XshowOkCancelMessage (question)
        || ! xbrowse (false, XLabelText::XgetLabel (selectCoefficientFileLabel), "*", file))
        return;

    juce::MemoryBlock block;
    juce::String error;

    if (! load (file, block, error))
    {
        XMessageBox::XshowWarningMessage (error);
        return;
    }

    // The bytes are stored as one binary value. False covers both a module without a current value
    // for this parameter and a value it refuses; the user sees the same warning for either.
    if (! XGUIDSPModuleDetail::setParameterValue (*xgetDSPModule(), parameterID, juce::var (block)))
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (cannotSaveLiteral));
    else
        XMessageBox::XshowInfoMessage (successText (block));
}

// The model is offered the property first, and only what it declines is compared with the two
// file-loading properties. True means the property was recognised, not that something was loaded:
// a cancelled dialog also gives true. False is left for properties that neither side knows.
bool XGUIDSPModuleComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    using namespace XGUIDSPModuleRows;

    if (model != nullptr && model->XupdatePropertyAttributes (property, value))
    {
        xreopenEditorAfterShapeEdit (property);
        return true;
    }

    if (property == C_loadCoefficientsProperty)
    {
        auto* module = xgetDSPModule();

        if (module == nullptr)
            return true;

        // The tap table knows band counts 1 to 12 only: another count loads nothing.
        const int maximum = XgetMaximumFIRCoefficientCount (module->XgetBandCount());

        if (maximum == 0)
            return true;

        // The same maximum goes into the question and to the loader, so the user is told the limit
        // the loader receives. The success text counts four bytes per coefficient: a block of 1024
        // bytes is reported as 256.
        xloadParameterFromFile (XLiteral::XgetLiteral (firQuestionLiteral) + juce::String (maximum) + XLiteral::XgetLiteral (firQuestionTailLiteral),
                                C_firCoefficientParameter,
                                [maximum] (const juce::File& file, juce::MemoryBlock& block, juce::String& error)
                                { return XUtility::XloadFIRCoefficientFromFile (file, block, maximum, error); },
                                [] (const juce::MemoryBlock& block)
                                { return XLiteral::XgetLiteral (firImportedLiteral) + juce::String ((int) (block.getSize() / 4)); });
        return true;
    }

    if (property == C_modifyConfigProperty)
    {
        if (xgetDSPModule() == nullptr)
            return true;

        xloadParameterFromFile ("Please select the config file for ADI AEC.", C_aecConfigParameter,
                                [] (const juce::File& file, juce::MemoryBlock& block, juce::String& error)
                                { return XUtility::XloadAECADIConfigFromFile (file, block, error); },
                                [] (const juce::MemoryBlock&) { return juce::String ("Imported config file successfully."); });
        return true;
    }

    return false;
}

//==============================================================================
void XGUIAWDSPModuleComponent::XobjectInitialize()
{
    cardFlag = false;
    awFlag = false;
    XGUIConnectivityComponent::XobjectInitialize();
    ioPointNameColour = juce::Colours::white;
    // With this flag set, the shared paint leaves baseColour alone, so the box stays dark orange
    // whether or not the module is valid.
    awFlag = true;
    borderColour = juce::Colours::black;
    baseColour = juce::Colours::darkorange;
}

void XGUIAWDSPModuleComponent::XobtainDataFromModel()
{
    XGUIDSPModuleComponent::XobtainDataFromModel();

    if (auto* aw = dynamic_cast<XAWDSPModuleComponent*> (model))
    {
        auto* definition = dynamic_cast<XAWDSPModuleDefinition*> (aw->XgetDSPModuleDefinition());
        // The text is emptied when the definition is missing or of another class, so no
        // description from an earlier read remains.
        descriptionText = definition != nullptr ? definition->description : juce::String();
        // The count shown is at least 1: a model value of 0 gives 1, while 6 stays 6.
        channelCount = aw->numChannels < 2 ? 1 : (int) aw->numChannels;
    }
}

juce::String XGUIAWDSPModuleComponent::XgetBoxText() const
{
    return descriptionText + "\nChannel: " + juce::String (channelCount);
}

void XGUIAWDSPModuleComponent::paint (juce::Graphics& g)
{
    const auto text = XgetBoxText();
    XGUIDSPModuleComponent::paint (g);
    g.setColour (juce::Colours::white);
    g.setFont (XLookAndFeel::C_fontSizeMedium);
    // The text begins 15 pixels down to keep clear of the top of the box; at a height of 50 that
    // leaves 35 pixels for up to five lines.
    g.drawFittedText (text, 0, 15, width, height - 15, juce::Justification::centred, 5);
}

//==============================================================================
void XGUIDSPIOModuleComponent::XobtainDataFromModel()
{
    // The counts are refreshed with each read of the model; paint works from these copies and does
    // not query the model for them.
    if (auto* io = dynamic_cast<XDSPIOModuleComponent*> (model))
    {
        physicalInputCount = io->XgetPhysicalInputConnection();
        physicalOutputCount = io->XgetPhysicalOutputConnection();
    }

    XGUIDSPModuleComponent::XobtainDataFromModel();
}

void XGUIDSPIOModuleComponent::paint (juce::Graphics& g)
{
    using namespace XGUIDSPModuleRows;
    XGUIDSPModuleComponent::paint (g);

    // The message belongs to device type 0 only and is left out while the box is moving.
    if (moving || dspDeviceType != 0)
        return;

    // A connection in one direction is enough: 2 inputs and 0 outputs count as active.
    const bool active = physicalInputCount > 0 || physicalOutputCount > 0;
    g.setColour (active ? juce::Colour (juce::Colours::lime) : C::C_dspModuleBackgroundMessageColour);
    g.setFont (XLookAndFeel::C_fontSizeSmall);
    g.drawText (XLabelText::XgetLabel (active ? activePhysicalIOLabel : noPhysicalIOLabel), 3, 20, width - 6, 15,
                juce::Justification::centred, true);
}

//==============================================================================
void XGUIDSPFeedbackModuleComponent::paint (juce::Graphics& g)
{
    XGUIDSPModuleComponent::paint (g);
    // Comes after the shared paint so that the bar is not covered by the box.
    xpaintFeedbackBar (g);
}

//==============================================================================
XGUIDSPPhysicalIOCardComponent::XGUIDSPPhysicalIOCardComponent (XComponent* m)
    : XGUIDSPModuleComponent (m)
{
    using namespace XGUIDSPModuleRows;
    auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (m);

    // Without a card model the label is never added as a child, and the box has neither label text
    // nor tooltip.
    if (card == nullptr)
        return;

    // Lets clicks on the label fall through to the box beneath, which would otherwise not receive
    // them over that area.
    cardLabel.setInterceptsMouseClicks (false, false);

    juce::String text;
    float fontHeight = 30.0f;

    // An override beats the slot number. Slots 31 to 34 have fixed names, and any other slot shows
    // its number, so slot 7 reads "S7". The font follows the length of the text: 50 for slot
    // numbers, 20 for the two long network names and 30 for the rest, overrides included.
    if (card->nameOverride.isNotEmpty())
        text = card->nameOverride;
    else if (card->slotNumber == 31)
        text = "Dante";
    else if (card->slotNumber == 32)
        text = "Action Trigger";
    else if (card->slotNumber == 33 || card->slotNumber == 34)
    {
        text = card->slotNumber == 33 ? "Network Logic" : "Network Voltage";
        fontHeight = 20.0f;
    }
    else
    {
        text = "S" + juce::String (card->slotNumber);
        fontHeight = 50.0f;
    }

    cardLabel.setText (text, juce::dontSendNotification);
    cardLabel.setFont (fontHeight);
    cardLabel.setJustificationType (juce::Justification::centred);
    cardLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    cardLabel.setVisible (true);
    addAndMakeVisible (cardLabel);

    int tooltip = -1;

    // The first matching class wins, so a class derived from another one in this chain has to be
    // tested ahead of it. A card that matches none keeps -1 and gets no tooltip.
    if (dynamic_cast<XDSPTriggerActionIOCardComponent*> (card) != nullptr)                 tooltip = triggerTooltip;
    else if (dynamic_cast<XDSPAudioPhysicalIOCardComponent*> (card) != nullptr)            tooltip = audioTooltip;
    else if (dynamic_cast<XDSPNetworkPhysicalIOCardComponent*> (card) != nullptr)          tooltip = danteTooltip;
    else if (dynamic_cast<XDSPNetworkLogicPhysicalIOCardComponent*> (card) != nullptr)     tooltip = networkLogicTooltip;
    else if (dynamic_cast<XDSPNetworkControlPhysicalIOCardComponent*> (card) != nullptr)   tooltip = networkControlTooltip;
    else if (dynamic_cast<XDSPLogicPhysicalIOCardComponent*> (card) != nullptr
             || dynamic_cast<XDSPRelayPhysicalOutputCardComponent*> (card) != nullptr)     tooltip = logicTooltip;
    else if (dynamic_cast<XDSPControlPhysicalIOCardComponent*> (card) != nullptr)          tooltip = controlTooltip;

    if (tooltip >= 0)
        setTooltip (XTooltips::XgetTooltip (tooltip));
}

XGUIDSPPhysicalIOCardComponent::~XGUIDSPPhysicalIOCardComponent()
{
    removeChildComponent (&cardLabel);
}

void XGUIDSPPhysicalIOCardComponent::XobjectInitialize()
{
    XGUIDSPModuleComponent::XobjectInitialize();
    // Must follow the call above, which clears the flag. Without it the shared paint would replace
    // the card colour with the default or disabled one.
    cardFlag = true;
}

juce::Colour XGUIDSPPhysicalIOCardComponent::XgetCardColour (const XComponent* m)
{
    if (m == nullptr)
        return C::C_dspModulePhysicalIOCardColour;

    if (auto* card = dynamic_cast<const XDSPPhysicalIOCardComponent*> (m))
    {
        // Tested before the class checks, so slot 32 gets its own colour whatever class its card
        // has.
        if (card->slotNumber == 32)
            return C::C_dspModuleActionTriggerCardColour;

        if (dynamic_cast<const XDSPAudioPhysicalIOCardComponent*> (card) != nullptr)
        {
            // Only kind 0 distinguishes inputs from outputs. A kind outside 0 to 2 falls back to
            // the analog input colour, even on an output card.
            switch (card->audioCardKind)
            {
                case 2:  return C::C_dspModuleUSBCardColour;
                case 1:  return C::C_dspModuleAesEbuICardColour;
                case 0:  return card->inputCard ? C::C_dspModuleAnalogInputCardColour : C::C_dspModuleAnalogOutputCardColour;
                default: return C::C_dspModuleAnalogInputCardColour;
            }
        }

        if (dynamic_cast<const XDSPLogicPhysicalIOCardComponent*> (card) != nullptr
            || dynamic_cast<const XDSPControlPhysicalIOCardComponent*> (card) != nullptr)
            return card->inputCard ? C::C_dspModuleLogicInputCardColour : C::C_dspModuleLogicOutputCardColour;

        if (dynamic_cast<const XDSPRelayPhysicalOutputCardComponent*> (card) != nullptr)
            return C::C_dspModuleLogicOutputCardColour;

        if (dynamic_cast<const XDSPSerialPhysicalIOCardComponent*> (card) != nullptr)
            return C::C_dspModuleSerialCardColour;

        if (dynamic_cast<const XDSPNetworkPhysicalIOCardComponent*> (card) != nullptr
            || dynamic_cast<const XDSPNetworkLogicPhysicalIOCardComponent*> (card) != nullptr
            || dynamic_cast<const XDSPNetworkControlPhysicalIOCardComponent*> (card) != nullptr)
            return C::C_dspModuleDanteCardColour;
    }

    // Reached by models that are not cards and by cards that matched no class above. Those that
    // are compilable share the Dante colour; the rest get the general card colour.
    if (dynamic_cast<const XDSPCompilableComponent*> (m) != nullptr)
        return C::C_dspModuleDanteCardColour;

    return C::C_dspModulePhysicalIOCardColour;
}

void XGUIDSPPhysicalIOCardComponent::paint (juce::Graphics& g)
{
    // Set before the shared paint runs, which keeps it because cardFlag is raised.
    baseColour = XgetCardColour (model);
    XGUIDSPModuleComponent::paint (g);
}

void XGUIDSPPhysicalIOCardComponent::resized()
{
    XGUIDSPModuleComponent::resized();

    if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (model))
        cardLabel.setBounds (card->inputCard ? 5 : 25, 20, getWidth() - 30, getHeight() - 25);
}
