#include "gui/views/XPelorandDeviceGUIComponent.h"

#include "definitions/RUZBoardDefinition.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/XAsyncUserSelectionDialog.h"
#include "dialogs/XZidadidDesignTemplateSelectionDialog.h"
#include "dialogs/setup/XDeviceCardConfigWarningDialog.h"
#include "gui/schematic/XGUIDSPModuleComponent.h"
#include "gui/schematic/XGUIPresetMenu.h"
#include "gui/views/XNVPelorandDeviceGUIComponent.h"
#include "ids/XVarnelDeviceID.h"
#include "model/devices/XDeviceSchematics.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectPresets.h"
#include "net/proxies/XVarnelDeviceProxy.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XDSPDesignInfo.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

namespace
{
    namespace BlockLabel
    {
        constexpr XLabelTextID copyToPreset = 311, removeFromPreset = 242, removeThirdParty = 505, items = 506, importTemplate = 853,
                               importFile = 248, importUnit = 249, exportDesign = 250, mapUnit = 246, noUnit = 255, cardMismatch = 675,
                               cardConflictTitle = 700, unitSelectionTitle = 546;
    }

    namespace BlockMessage
    {
        constexpr int overwriteQuestion = 138, chooseDesignFile = 139, importDone = 141, badSignature = 142, unitNotOnline = 284,
                      unitImportDone = 285, saveDesignFailed = 136, cannotAccessFile = 395;
    }

    constexpr juce::int32 noCard = 9999999;
    constexpr juce::uint16 noPreset = 1000;

    const juce::String& blockLabel (XLabelTextID row) { return XLabelText::XgetLabel (row); }
    const juce::String& blockLiteral (int row) { return XLiteral::XgetLiteral (row); }

    XSystemSetting& blockSettings()
    {
        if (! XSystemSetting::C_classInitialized)
            XSystemSetting::XsingletonInitialization();

        return XSystemSetting::C_Singleton;
    }

    juce::int32 cardIDOf (const XDeviceIOCard* card)
    {
        if (card == nullptr || card->cardDefinition == nullptr)
            return 0;

        const auto id = (juce::int32) card->cardDefinition->ID;
        return id == noCard ? 0 : id;
    }

    /** The unit's card does not take the design's place when it is another card whose board does
        not list the design's card as compatible; an empty slot and an unknown card fit. */
    bool slotFits (juce::int32 unitCard, juce::int32 designCard)
    {
        if (unitCard == 0 || unitCard == designCard)
            return true;

        auto* board = dynamic_cast<RUZBoardDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) unitCard));
        return board == nullptr || board->AFFELIATES.contains (designCard);
    }

    /** The design's Dante card and the cards of the definition's slots (card-based definitions). */
    void designCardsOf (XBaseDevice& device, juce::int32& dante, juce::Array<juce::int32>& slots)
    {
        dante = 0;
        slots.clear();
        auto* pelorand = dynamic_cast<XPelorandDevice*> (&device);

        if (pelorand == nullptr)
            return;

        dante = cardIDOf (pelorand->danteCard.get());
        auto* definition = dynamic_cast<XVarnelDeviceDefinition*> (pelorand->XgetCardBasedDefinition());

        if (definition == nullptr || ! definition->IOCARD_CONFIGURABLE)
            return;

        for (int slot = 0; slot < juce::jlimit (0, XCardBasedDeviceDefinition::C_maxSlots, (int) definition->IOCARD_MAX); ++slot)
            slots.add (cardIDOf (pelorand->slotCards[slot].get()));
    }
}

//==============================================================================
XPelorandDeviceGUIComponent::XPelorandDeviceGUIComponent (XComponent* m)
    : XDeviceGUIComponent (m)
{
}

XPelorandDeviceGUIComponent::~XPelorandDeviceGUIComponent()
{
    // A dialog still open when the block goes must not call it back.
    XModalDialog::C_callbackListener.remove (this);
}

XDSPBaseDevice* XPelorandDeviceGUIComponent::xgetDSPDevice() const
{
    auto* device = xgetDevice();
    return device != nullptr && device->XisDSPDevice() ? dynamic_cast<XDSPBaseDevice*> (device) : nullptr;
}

XProjectPresetContainer* XPelorandDeviceGUIComponent::xgetPresets() const
{
    auto* project = XProjectContainer::XgetEnclosingProject (model);
    return project != nullptr ? project->XgetPresetContainer() : nullptr;
}

int XPelorandDeviceGUIComponent::xgetPresetSlotCount() const
{
    auto* device = xgetDevice();
    return XGUIPresetMenu::XgetPresetSlotCount (device != nullptr ? (int) device->XgetDSPDeviceType() : 0);
}

bool XPelorandDeviceGUIComponent::XunitCardsFitDesign (XPhysicalDevice* unit, juce::int32 designDante, const juce::Array<juce::int32>& designSlots)
{
    auto* proxy = dynamic_cast<XVarnelDeviceProxy*> (unit != nullptr ? unit->XgetDeviceProxy() : nullptr);
    auto* definition = proxy != nullptr ? proxy->XgetDeviceDefinitionCache() : nullptr;

    // Only a Varnel unit of a card-based definition is checked; every other unit fits.
    if (dynamic_cast<XVarnelPhysicalDevice*> (unit) == nullptr || definition == nullptr || ! definition->IOCARD_CONFIGURABLE)
        return true;

    juce::int32 reported[XVarnelDeviceID::C_slotCount] = {};
    XPhysicalDevice::XreadIdentity<XVarnelDeviceID> (proxy, 0, [&reported] (const XVarnelDeviceID& record)
    {
        std::copy (std::begin (record.cardObjectID), std::end (record.cardObjectID), reported);
        return 0;
    });

    const auto unitCard = [&reported] (int index) { return reported[index] == noCard ? 0 : reported[index]; };

    for (int slot = 0; slot < juce::jmin (designSlots.size(), XVarnelDeviceID::C_slotCount - 1); ++slot)
        if (! slotFits (unitCard (slot + 1), designSlots[slot]))
            return false;

    return slotFits (unitCard (0), designDante);
}

//==============================================================================
bool XPelorandDeviceGUIComponent::XpreparePopup (juce::PopupMenu* menu)
{
    if (menu == nullptr)
        return true;

    if (operatingMode != QUELTO_GUI_CONTROL_MODE && xgetDevice() != nullptr)
    {
        if (auto* dsp = xgetDSPDevice())
        {
            menu->addSeparator();
            xaddPresetItems (*menu, *dsp);
            xaddDesignItems (*menu);
        }

        if (xgetDevice()->XisSupportConfigMapping())
        {
            xaddMapItems (*menu);
            menu->addSeparator();
        }
    }

    return XDeviceGUIComponent::XpreparePopup (menu);
}

void XPelorandDeviceGUIComponent::xaddPresetItems (juce::PopupMenu& menu, XDSPBaseDevice& dsp)
{
    if (auto* presets = xgetPresets())
    {
        XGUIPresetMenu::XaddPresetSlotMenu (menu, *presets, xgetPresetSlotCount(), BlockLabel::copyToPreset,
                                            [&dsp] (int slot) { return dsp.XhasPresetDefined ((juce::uint16) slot); });
        const int current = XGUIPresetMenu::XgetCurrentPreset (*presets);
        menu.addItem (C_removeFromPresetItem, blockLabel (BlockLabel::removeFromPreset), current != noPreset && dsp.XhasPresetDefined ((juce::uint16) current));
    }

    auto* pelorand = dynamic_cast<XPelorandDevice*> (model);

    if (pelorand != nullptr && pelorand->XgetDSPDeviceType() == 0)
    {
        menu.addSeparator();

        if (dsp.Xhas3rdPartyConfigDefined())
            menu.addItem (C_removeThirdPartyItem, blockLabel (BlockLabel::removeThirdParty) + " - (" + juce::String (dsp.Xget3rdPartyControlConfigCount())
                                                      + " " + blockLabel (BlockLabel::items) + ")");
        else
            menu.addItem (C_removeThirdPartyItem, blockLabel (BlockLabel::removeThirdParty), false);
    }
}

void XPelorandDeviceGUIComponent::xaddDesignItems (juce::PopupMenu& menu)
{
    auto* device = xgetDevice();
    menu.addSeparator();

    if (device->XisSupportImportDesign())
    {
        if (XDSPDesignInfo::XhasDesignDescription (device->XgetDeviceModel()))
            menu.addItem (C_importTemplateItem, blockLabel (BlockLabel::importTemplate));

        menu.addItem (C_importFileItem, blockLabel (BlockLabel::importFile));

        importCandidateIDs.clear();

        if (XPhysicalDeviceManager::XgetInstance()->XgetDeviceListForModel (device->XgetDevicePhysicalModelName(), importCandidateIDs))
            menu.addItem (C_importUnitItem, blockLabel (BlockLabel::importUnit), ! importCandidateIDs.isEmpty());
    }

    if (device->XisSupportExportDesign())
        menu.addItem (C_exportDesignItem, blockLabel (BlockLabel::exportDesign));

    if (device->XisSupportImportDesign() || device->XisSupportExportDesign())
        menu.addSeparator();
}

void XPelorandDeviceGUIComponent::xaddMapItems (juce::PopupMenu& menu)
{
    auto* device = xgetDevice();
    mapCandidateIDs.clear();
    mapCandidateCardMatch.clear();
    const bool mapped = xisMapped();
    juce::PopupMenu units;
    auto* manager = XPhysicalDeviceManager::XgetInstance();

    if (! manager->XgetDeviceListForModel (device->XgetDevicePhysicalModelName(), mapCandidateIDs))
    {
        units.addItem (C_noUnitItem, blockLabel (BlockLabel::noUnit), false);
        menu.addSubMenu (blockLabel (BlockLabel::mapUnit), units);
        return;
    }

    juce::int32 designDante = 0;
    juce::Array<juce::int32> designSlots;
    designCardsOf (*device, designDante, designSlots);

    for (int i = 0; i < mapCandidateIDs.size(); ++i)
    {
        auto* unit = manager->XgetDevice ((juce::uint64) mapCandidateIDs[i]);

        if (unit == nullptr)
        {
            mapCandidateCardMatch.add (false);
            continue;
        }

        const bool fits = XunitCardsFitDesign (unit, designDante, designSlots);
        const bool offline = ! unit->XisUnitOnline();
        auto text = XgetUnitText (unit);

        if (fits)
            text << (offline ? " [OFF]" : "");
        else
            text << " " << (offline ? "[OFF] " : "") << blockLabel (BlockLabel::cardMismatch);

        mapCandidateCardMatch.add (fits);
        units.addItem (C_firstUnitItem + i, text, true, mapped && device->mappedDeviceID == mapCandidateIDs[i]);
    }

    menu.addSubMenu (blockLabel (BlockLabel::mapUnit), units);
}

//==============================================================================
void XPelorandDeviceGUIComponent::XperformPopupAction (int itemID)
{
    if (itemID >= XGUIPresetMenu::C_firstPresetItem && itemID < XGUIPresetMenu::C_firstPresetItem + 200)
    {
        const auto preset = (unsigned short) (itemID - XGUIPresetMenu::C_firstPresetItem);
        xsendRequest ([preset] (XGUIComponentListener& l) { l.XguiComponentCopyValueToPresetRequestHandler (preset); });
        return;
    }

    if (itemID > C_noUnitItem)
    {
        xmapOrUnmap (itemID);
        return;
    }

    switch (itemID)
    {
        case XGUIPresetMenu::C_newPresetItem:
            xshowNewPresetDialog();
            return;

        case C_removeFromPresetItem:
        {
            auto* presets = xgetDSPDevice() != nullptr ? xgetPresets() : nullptr;
            const int current = presets != nullptr ? XGUIPresetMenu::XgetCurrentPreset (*presets) : (int) noPreset;

            if (current != noPreset)
                xsendRequest ([current] (XGUIComponentListener& l) { l.XguiComponentRemovePresetRequestHandler ((unsigned short) current); });

            return;
        }

        case C_removeThirdPartyItem:
            if (xgetDSPDevice() != nullptr)
                model->XpropagateParentRemove3rdPartyControlConfigRequest (-1, model->componentID, 0);

            return;

        case C_importTemplateItem:
            ximportTemplate();
            return;

        case C_importFileItem:
            ximportFile();
            return;

        case C_importUnitItem:
            xchooseUnitToImport();
            return;

        case C_exportDesignItem:
            if (auto* dsp = xgetDSPDevice())
                XNVUnitActions::XexportDesign ([dsp] (const juce::File& file) { return dsp->XexportSchematic (file); });

            return;

        case C_noUnitItem:
            XLogger::Xlog (XLOG_DEBUG, "XPelorandDeviceGUIComponent->XperformPopupAction ID pressed : 1000");
            return;

        default:
            XDeviceGUIComponent::XperformPopupAction (itemID);
            return;
    }
}

void XPelorandDeviceGUIComponent::xmapOrUnmap (int itemID)
{
    auto* device = xgetDevice();

    if (device == nullptr)
        return;

    const int i = itemID - C_firstUnitItem;

    if (itemID < C_firstUnitItem || i >= mapCandidateIDs.size() || i >= mapCandidateCardMatch.size())
    {
        XLogger::Xlog (XLOG_DEBUG, "XPelorandDeviceGUIComponent->XperformPopupAction Unable to map device : ");
        return;
    }

    const auto unitID = mapCandidateIDs[i];

    if (xisMapped() && device->mappedDeviceID == unitID)
    {
        device->XunMapPhysicalDevice();
    }
    else
    {
        device->XmapPhysicalDevice (unitID);
        auto* varnelDevice = dynamic_cast<XVarnelDevice*> (device);
        auto* unit = dynamic_cast<XVarnelPhysicalDevice*> (XPhysicalDeviceManager::XgetInstance()->XgetDevice ((juce::uint64) unitID));

        // The mapping stays; the user is shown which cards differ.
        if (! mapCandidateCardMatch[i] && varnelDevice != nullptr && unit != nullptr)
        {
            auto* dialog = XDeviceCardConfigWarningDialog::XgetInstance();

            if (XDeviceCardConfigWarningDialog::C_warningScreen != nullptr)
                XDeviceCardConfigWarningDialog::C_warningScreen->XactivateScreen (varnelDevice, unit);

            XModalDialog::XdisplayModalDialog (dialog, blockLabel (BlockLabel::cardConflictTitle), true, true, 0);
        }
    }

    repaint();
}

void XPelorandDeviceGUIComponent::xshowNewPresetDialog()
{
    auto* presets = dynamic_cast<XDSPBaseDevice*> (model) != nullptr ? xgetPresets() : nullptr;

    if (presets == nullptr)
        return;

    XModalDialog::XaddDialogResultListener (this);
    XGUIPresetMenu::XshowNewPresetDialog (*presets, xgetPresetSlotCount());
}

bool XPelorandDeviceGUIComponent::xconfirmDesignOverwrite()
{
    return XMessageBox::XshowYesNoMessage (blockLiteral (BlockMessage::overwriteQuestion));
}

void XPelorandDeviceGUIComponent::xcloseChildEditor()
{
    xsendRequest ([this] (XGUIComponentListener& l) { l.XguiComponentDestroyChildEditorRequestHandler (this); });
}

void XPelorandDeviceGUIComponent::ximportTemplate()
{
    auto* device = dynamic_cast<XVarnelDevice*> (model);

    if (device == nullptr || ! xconfirmDesignOverwrite())
        return;

    xcloseChildEditor();
    XZidadidDesignTemplateSelectionDialog::XopenForDevice (device, this, C_designTemplateResult);
}

void XPelorandDeviceGUIComponent::ximportFile()
{
    auto* device = xgetDevice();
    auto* dsp = dynamic_cast<XDSPBaseDevice*> (model);

    if (device == nullptr || dsp == nullptr || ! xconfirmDesignOverwrite())
        return;

    juce::File file;

    if (! XMessageBox::XbrowseForFileToOpen (blockLiteral (BlockMessage::chooseDesignFile), blockSettings().browseFolder, "*.sxml", file))
        return;

    blockSettings().browseFolder = file.getParentDirectory();

    if (device->XisDeviceFixedArchitecture() && ! XUtility::XvalidateFileSignature (file))
    {
        XMessageBox::XshowWarningMessage (blockLiteral (file.existsAsFile() ? BlockMessage::badSignature : BlockMessage::cannotAccessFile));
        return;
    }

    xcloseChildEditor();
    juce::String error;

    if (dsp->XimportSchematic (file, error))
        XMessageBox::XshowInfoMessage (blockLiteral (BlockMessage::importDone));
    else
        XMessageBox::XshowWarningMessage (error);
}

void XPelorandDeviceGUIComponent::xchooseUnitToImport()
{
    auto* manager = XPhysicalDeviceManager::XgetInstance();
    juce::StringArray options;

    for (auto id : importCandidateIDs)
    {
        auto* unit = manager->XgetDevice ((juce::uint64) id);
        options.add (unit != nullptr ? XgetUnitText (unit) : juce::String ("Unknown device."));
    }

    auto* dialog = XAsyncUserSelectionDialog::XgetInstance();
    dialog->XsetOptionList (blockLabel (BlockLabel::importUnit), options);
    XModalDialog::XaddDialogResultListener (this);
    dialog->XshowDialog (blockLabel (BlockLabel::unitSelectionTitle), true, false, C_unitSelectionResult);
}

void XPelorandDeviceGUIComponent::ximportFromUnit()
{
    const int index = XAsyncUserSelectionDialog::XgetInstance()->selectedIndex;

    if (! juce::isPositiveAndBelow (index, importCandidateIDs.size()) || importCandidateIDs[index] == 0)
        return;

    const auto unitID = importCandidateIDs[index];
    auto* unit = XPhysicalDeviceManager::XgetInstance()->XgetDevice ((juce::uint64) unitID);
    auto* dsp = dynamic_cast<XDSPBaseDevice*> (model);

    if (unit == nullptr || dsp == nullptr)
        return;

    auto* pelorandUnit = dynamic_cast<XPelorandDSPPhysicalDevice*> (unit);
    auto* varnelUnit = dynamic_cast<XVarnelDSPPhysicalDevice*> (unit);

    if (! unit->XisUnitOnline() || (pelorandUnit == nullptr && varnelUnit == nullptr))
    {
        XMessageBox::XshowWarningMessage (blockLiteral (BlockMessage::unitNotOnline));
        return;
    }

    const auto file = XSystemSetting::XgetApplicationDataFolder().getChildFile ("temp_" + juce::String (unitID) + "_Schematic.xml");
    file.deleteFile();

    const bool written = pelorandUnit != nullptr ? pelorandUnit->XexportDeviceSchamaticAndPresetToFile (file)
                                                 : varnelUnit->XexportDeviceSchamaticAndPresetToFile (file);

    if (! written)
    {
        XMessageBox::XshowInfoMessage (blockLiteral (BlockMessage::saveDesignFailed));
    }
    else
    {
        xcloseChildEditor();
        juce::String error;

        if (file.existsAsFile() && dsp->XimportSchematic (file, error))
            XMessageBox::XshowInfoMessage (blockLiteral (BlockMessage::unitImportDone));
        else
            XMessageBox::XshowWarningMessage (error);
    }

    file.deleteFile();
}

void XPelorandDeviceGUIComponent::XmodalDialogResultCallback (int resultType, int result)
{
    XModalDialog::C_callbackListener.remove (this);

    if (resultType == C_newPresetResult && result >= 0 && result <= 199)
    {
        const auto preset = (unsigned short) result;
        xsendRequest ([preset] (XGUIComponentListener& l) { l.XguiComponentCopyValueToPresetRequestHandler (preset); });
    }
    else if (resultType == C_unitSelectionResult && result == XAsyncUserSelectionDialog::C_confirmed)
    {
        ximportFromUnit();
    }
    else if (resultType == C_designTemplateResult)
    {
        // Told only when the dialog's Ok put a template's design into the device.
        auto* screen = XZidadidDesignTemplateSelectionDialog::C_designScreen;

        if (screen != nullptr && screen->designImported)
            XMessageBox::XshowInfoMessage (blockLiteral (BlockMessage::importDone));
    }
}

//==============================================================================
void XPelorandDSPDeviceGUIComponent::paint (juce::Graphics& g)
{
    XPelorandDeviceGUIComponent::paint (g);

    if (operatingMode == QUELTO_GUI_DESIGN_MODE && thirdPartyControlHighlight)
        XGUIDSPModuleComponent::XpaintThirdPartyControlMark (g);
}
