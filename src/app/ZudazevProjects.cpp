#include "app/Zudazev.h"

#include "definitions/RUZBoardDefinition.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/XZidadidDesignTemplateSelectionDialog.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/panels/XViewPanels.h"
#include "model/core/XObjectFactory.h"
#include "model/project/XProjectContainer.h"
#include "model/devices/XBrimcastelDSPDevice.h"
#include "model/devices/XDanteDevice.h"
#include "model/devices/XDeviceSchematics.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/project/XProjectFile.h"
#include "ids/XVarnelDeviceID.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XDSPDesignInfo.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"

namespace
{
    constexpr int openChooserRow = 0;
    constexpr int noProjectRow = 4;
    constexpr int saveChooserRow = 5;
    constexpr int saveQuestionRow = 16;
    constexpr QueltoObjectID projectObjectID = 130001;
    const char* const projectPattern = "*.pjxml";
    constexpr int newProjectNameRow = 8; // "New Project", in the user's language
}

XProjectSaveResult Zudazev::xsaveProject()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (projectContainer == nullptr)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (noProjectRow));
        return XProjectSaveResult::Xfailed();
    }

    if (projectContainer->projectFilePath.isEmpty())
        return xsaveAsProject();

    // The file is written beside its place and renamed over it: a failed save keeps the old
    // file whole and tells the user. A file another program wrote since may go to a new name.
    const auto saved = XProjectFile::XsaveProjectFile (*projectContainer, juce::File (projectContainer->projectFilePath));

    if (saved.XwantsSaveAs())
        return xsaveAsProject();

    if (saved)
        xafterProjectSaved();

    return saved;
}

XProjectSaveResult Zudazev::xsaveAsProject()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (projectContainer == nullptr)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (noProjectRow));
        return XProjectSaveResult::Xfailed();
    }

    juce::File file;

    auto& folder = XSystemSetting::C_Singleton.browseFolder;

    if (! XMessageBox::XbrowseForFileToSave (XLiteral::XgetLiteral (saveChooserRow), folder, projectPattern, true, file))
        return XProjectSaveResult::Xcancelled();

    folder = file.getParentDirectory();

    // The new name and ID stay even when the save then fails. The title blocks of the project's
    // pages name the project: they are painted again, or the former name stays on screen.
    projectContainer->XsetName (file.getFileNameWithoutExtension());
    projectContainer->XreGenerateProjectID();

    if (projectEditorPanel != nullptr)
        projectEditorPanel->repaint();

    // The chooser asked before a file of that name is replaced.
    if (const auto saved = XProjectFile::XsaveProjectFile (*projectContainer, file, true); ! saved)
        return saved;

    if (projectEditorPanel != nullptr)
        projectEditorPanel->XsetPanelName (projectContainer->name);

    xafterProjectSaved();
    XSystemSetting::XupdateRecentProjectList (file.getFullPathName());
    return XProjectSaveResult::Xsaved();
}

void Zudazev::xafterProjectSaved()
{
    projectContainer->XpropagateChildModifiedState (false);

    if (projectEditorPanel != nullptr)
        projectEditorPanel->XgetProjectTitleBar()->XhideButton (QUELTO_TITLE_BUTTON_SAVE);
}

bool Zudazev::xcloseProject()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (projectContainer == nullptr)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (noProjectRow));
        return false;
    }

    // Back to design mode first, the way the title bar's switch goes: a refusal (the user stays
    // online, the offline step fails) keeps the project open and online. The offline steps that
    // need no answer run there, while the services they reach still stand; the run-time values
    // the user kept are then in the project for the save question.
    if (projectEditorPanel != nullptr && ! projectEditorPanel->XleaveOnline())
        return false;

    // A save that did not happen (cancelled, failed) keeps the project open.
    if (projectContainer->modified)
    {
        switch (XMessageBox::XshowYesNoCancelMessage (XLiteral::XgetLiteral (saveQuestionRow)))
        {
            case 1:
                if (! xsaveProject())
                    return false;
                break;

            case 2: break;
            default: return false;
        }
    }

    if (projectEditorPanel != nullptr)
    {
        // The panel and its editor go before the document they show.
        projectEditorPanel->XremovePanelListener (this);
        removeChildComponent (projectEditorPanel.get());
        projectEditorPanel.reset();
    }

    // The palette lets go of the project's presets before they are deleted.
    if (componentSelectionPanel != nullptr)
        componentSelectionPanel->XsetProjectPreset (nullptr);

    projectContainer.reset();

    xnetworkViewSelected();
    return true;
}

void Zudazev::xshowProjectPanel (const juce::String& name, bool showSaveButton)
{
    projectEditorPanel = std::make_unique<XProjectEditorPanel>();
    projectEditorPanel->XaddPanelListener (this);
    addAndMakeVisible (*projectEditorPanel);
    projectEditorPanel->XsetPanelName (name);
    projectEditorPanel->XsetEditor (new XProjectEditor (projectContainer.get()));
    projectEditorPanel->XsetSizeAndPosition (leftPanelWidth, 0, getWidth() - leftPanelWidth - rightPanelWidth, getHeight());

    auto* bar = projectEditorPanel->XgetProjectTitleBar();

    if (showSaveButton)
        bar->XshowButton (QUELTO_TITLE_BUTTON_SAVE);
    else
        bar->XhideButton (QUELTO_TITLE_BUTTON_SAVE);

    if (componentSelectionPanel != nullptr)
        componentSelectionPanel->XsetProjectPreset (projectContainer->XgetPresetContainer());

    if (componentSelectionPanel != nullptr)
        componentSelectionPanel->xminimizePanel (false);

    if (objectPropertyPanel != nullptr)
        objectPropertyPanel->xminimizePanel (false);

    // The canvas of the project made or opened takes the keys: the one that held them went with
    // the former project, and the next Ctrl+V (the copy between projects) went nowhere.
    if (auto* canvas = projectEditorPanel->XgetEditor())
        canvas->grabKeyboardFocus();
}

void Zudazev::xnewProject()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (projectContainer != nullptr && ! xcloseProject())
        return;

    projectContainer = XObjectFactory::XcreateOwned<XProjectContainer> (projectObjectID, nullptr);

    if (projectContainer == nullptr)
        return;

    projectContainer->XreGenerateProjectID();
    projectContainer->XpropagateParentModifiedState (true);
    projectContainer->projectType = 1;

    xshowProjectPanel (XLabelText::XgetLabel (newProjectNameRow), true);
    xprojectViewSelected();
}

void Zudazev::xopenProject()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (projectContainer != nullptr && ! xcloseProject())
        return;

    juce::File file;

    auto& folder = XSystemSetting::C_Singleton.browseFolder;

    if (! XMessageBox::XbrowseForFileToOpen (XLiteral::XgetLiteral (openChooserRow), folder, projectPattern, file))
        return;

    folder = file.getParentDirectory();
    auto path = file.getFullPathName();
    xopenProject (path);
}

void Zudazev::xopenProject (juce::String& path)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (projectContainer != nullptr && ! xcloseProject())
        return;

    const juce::File file (path);

    if (path.isEmpty() || ! file.existsAsFile())
        return;

    // The header checks, the backup of another version's file, the load and the password; a
    // refused file is explained to the user and leaves no project.
    projectContainer = XProjectFile::XopenProjectFile (file);

    if (projectContainer == nullptr)
        return;

    xshowProjectPanel (projectContainer->name, false);
    xprojectViewSelected();
    XSystemSetting::XupdateRecentProjectList (path);
}

//==============================================================================
namespace
{
    constexpr int projectOpenRow = 111;
    constexpr int designTemplateTitleRow = 854;
    constexpr int designTemplateType = 17;
    constexpr QueltoObjectID danteDeviceObjectID = 701002;
    constexpr QueltoObjectID danteDeviceViewID = 400007;
    constexpr QueltoObjectID noCard = 9999999;
    constexpr QueltoObjectID retiredCard = 600143, replacementCard = 600119;

    /** The unit's identity record as a Varnel one, or null. */
    std::unique_ptr<XVarnelDeviceID> varnelRecordOf (XPhysicalDevice& unit)
    {
        auto* proxy = unit.XgetDeviceProxy();
        auto record = proxy != nullptr ? proxy->XgetDeviceIDSnapshot() : nullptr;

        if (dynamic_cast<XVarnelDeviceID*> (record.get()) == nullptr)
            return nullptr;

        return std::unique_ptr<XVarnelDeviceID> (static_cast<XVarnelDeviceID*> (record.release()));
    }

    juce::String modelNameOf (XPhysicalDevice& unit)
    {
        auto* proxy = unit.XgetDeviceProxy();
        const auto record = proxy != nullptr ? proxy->XgetDeviceIDSnapshot() : nullptr;
        return record != nullptr ? record->deviceModelName : juce::String();
    }

    juce::int64 unitIDOf (XPhysicalDevice& unit)
    {
        auto* proxy = unit.XgetDeviceProxy();
        const auto record = proxy != nullptr ? proxy->XgetDeviceIDSnapshot() : nullptr;
        return record != nullptr ? (juce::int64) record->deviceID : 0;
    }

    /** The option cards and the Dante card the unit reports, taken into a new device. */
    void takeOverCards (XVarnelBaseDevice& device, const XVarnelDeviceDefinition& definition, const XVarnelDeviceID* record)
    {
        for (int slot = 0; slot < juce::jmin (definition.IOCARD_MAX, XCardConnectivityComponent::C_slotCount); ++slot)
        {
            auto cardID = record != nullptr ? record->cardObjectID[slot + 1] : 0;

            if (cardID == noCard)
                continue;

            if (cardID == retiredCard)
                cardID = replacementCard;

            const auto* board = cardID > 0 ? dynamic_cast<RUZBoardDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) cardID))
                                           : nullptr;
            device.slotCards[slot].reset();

            if (board != nullptr)
            {
                device.slotCardNames[slot] = board->name;
                device.slotCards[slot].reset (dynamic_cast<XDeviceIOCard*> (XBaseObject::XcreateObject (cardID, &device, board)));
            }
            else
            {
                device.slotCardNames[slot] = {};
            }

            device.XreConstructIOPointsFromDefinition();
            device.xpostCardSlotChangedAction ((unsigned int) slot + 1, board != nullptr ? board->CARD_MODULE_ID : noCard,
                                               board != nullptr ? board->NUM_OF_POINTS : 0);
        }

        if (definition.DANTE_OPTION_AVAILABLE)
        {
            const auto danteCard = record != nullptr ? record->cardObjectID[0] : 0;

            if (danteCard != noCard)
                device.XupdateDanteSlotFromCardID (danteCard);
        }
    }

    /** The analog limits of the device against the cards it took over: the text that tells the
        first limit exceeded, or empty. */
    juce::String analogLimitText (const XVarnelBaseDevice& device, const XVarnelDeviceDefinition& definition, const juce::String& unitName)
    {
        const int slots = juce::jmin (definition.IOCARD_MAX, XCardConnectivityComponent::C_slotCount);

        for (int pass = 0; pass < 2; ++pass)
        {
            const int limit = pass == 0 ? definition.MAX_ANALOG_IN : definition.MAX_ANALOG_OUT;
            int sum = 0;

            for (int slot = 0; limit != 0 && slot < slots; ++slot)
            {
                if (const auto& card = device.slotCards[slot])
                    sum += pass == 0 ? card->inputPoints[0] : card->outputPoints[0];

                if (sum > limit)
                    return XLiteral::XgetLiteral (12) + unitName + XLiteral::XgetLiteral (415) + XLiteral::XgetLiteral (pass == 0 ? 412 : 413)
                         + juce::String (limit) + XLiteral::XgetLiteral (414);
            }
        }

        return {};
    }

    /** The last steps of every new device: the unit's name, the default children when asked,
        the mapping to the unit and the unit's Dante names. */
    void nameAndMap (XVarnelBaseDevice& device, XPhysicalDevice& unit, bool createDefaultChildren)
    {
        device.XsetName (unit.name);

        if (createDefaultChildren)
            device.XcreateDefaultChild();

        device.XmapPhysicalDevice (unitIDOf (unit));
        int inputs = 0, outputs = 0;
        device.XupdateDanteIONamesFromPhysicalDevice (inputs, outputs);
    }

    /** Channel i's name from the list when it is not blank, else empty. */
    juce::String channelName (const std::optional<juce::StringArray>& names, int i)
    {
        const auto text = names.has_value() ? (*names)[i] : juce::String();
        return text.trim().isEmpty() ? juce::String() : text;
    }

    std::unique_ptr<XDanteDevice> danteDeviceFor (XDantePhysicalDevice& unit, XProjectContainer& project)
    {
        auto device = XObjectFactory::XcreateOwned<XDanteDevice> (danteDeviceObjectID, &project);

        if (device == nullptr)
            return nullptr;

        device->width = 250;
        device->height = 120;
        device->viewObjectID = danteDeviceViewID;
        device->XsetNumOfDanteInputOutput (unit.XgetDanteNumOfInterface(), unit.XgetDanteNumOfInput(), unit.XgetDanteNumOfOutput());

        const auto received = unit.XgetDanteReceiveChannelNames();
        const auto sent = unit.XgetDanteTransmitChannelNames();
        const auto labels = unit.XgetDanteTransmitChannelLabels();

        for (int i = 0; i < juce::jmin (device->inputCount, device->inputPoints.size()); ++i)
            device->inputPoints[i]->label = channelName (received, i);

        for (int i = 0; i < juce::jmin (device->outputCount, device->outputPoints.size()); ++i)
            device->outputPoints[i]->label = channelName (labels.has_value() && (*labels)[i].isNotEmpty() ? labels : sent, i);

        device->XreConstructIOPointsFromDefinition();
        nameAndMap (*device, unit, true);
        return device;
    }
}

void Zudazev::XcreateNewProjectHandler (juce::Array<juce::int64>& deviceIDs)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (projectContainer != nullptr)
    {
        XMessageBox::XshowWarningMessageAsync (XLiteral::XgetLiteral (projectOpenRow));
        return;
    }

    auto project = XObjectFactory::XcreateOwned<XProjectContainer> (projectObjectID, nullptr);

    if (project == nullptr)
        return;

    projectContainer = std::move (project);
    projectContainer->XreGenerateProjectID();

    auto* units = XPhysicalDeviceManager::XgetInstance();
    juce::Point<int> next (100, 50);
    int varnelDSPCount = 0;
    XVarnelDSPDevice* lastVarnelDSP = nullptr;

    for (const auto id : deviceIDs)
    {
        auto* unit = units->XgetDevice ((juce::uint64) id);

        if (unit == nullptr)
            continue;

        std::unique_ptr<XBaseObject> made;
        const auto model = modelNameOf (*unit);
        auto* definition = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (model));
        const bool varnelDSP = dynamic_cast<XVarnelDSPPhysicalDevice*> (unit) != nullptr;
        const bool pelorand = ! varnelDSP && dynamic_cast<XPelorandPhysicalDevice*> (unit) != nullptr;

        if ((varnelDSP || pelorand) && definition != nullptr && model.isNotEmpty())
        {
            made.reset (XBaseObject::XcreateObject (definition->ID, projectContainer.get(), nullptr));
            auto* device = dynamic_cast<XVarnelBaseDevice*> (made.get());

            if (device == nullptr)
            {
                XLogger::Xlog (XLOG_ERROR, "Zudazev->xnewProject: Invalid device created! Add aborted!");
                continue;
            }

            if (varnelDSP)
            {
                device->XcreateDefaultChild();
                const auto record = varnelRecordOf (*unit);
                takeOverCards (*device, *definition, record.get());

                // Cards beyond the model's analog channels are taken over all the same; the user is told.
                if (const auto overLimit = analogLimitText (*device, *definition, unit->name); overLimit.isNotEmpty())
                    XMessageBox::XshowWarningMessageAsync (overLimit);

                device->XreConstructIOPointsFromDefinition();
                nameAndMap (*device, *unit, false);

                lastVarnelDSP = dynamic_cast<XVarnelDSPDevice*> (device);

                if (lastVarnelDSP != nullptr)
                {
                    ++varnelDSPCount;

                    if (auto* schematic = XDeviceSchematics::XgetFirstSchematic (lastVarnelDSP->children))
                        schematic->samplingRate = record != nullptr ? record->samplingRate : 0;
                }
            }
            else
            {
                device->XreConstructIOPointsFromDefinition();
                nameAndMap (*device, *unit, true);
            }
        }
        else if (dynamic_cast<XBrimcastelDSPPhysicalDevice*> (unit) != nullptr && definition != nullptr && model.isNotEmpty())
        {
            // The unit's own design is not taken over: the device starts from its model's default.
            made.reset (XBaseObject::XcreateObject (definition->ID, projectContainer.get(), nullptr));
            auto* device = dynamic_cast<XBrimcastelDSPDevice*> (made.get());

            if (device == nullptr)
            {
                XLogger::Xlog (XLOG_ERROR, "Zudazev->xnewProject: Invalid device created! Add aborted!");
                continue;
            }

            device->XcreateDefaultChild();
            device->XreConstructIOPointsFromDefinition();
            nameAndMap (*device, *unit, false);
        }
        else if (auto* dante = dynamic_cast<XDantePhysicalDevice*> (unit))
        {
            made = danteDeviceFor (*dante, *projectContainer);
        }
        else
        {
            XLogger::Xlog (XLOG_ERROR, "Zudazev->xnewProject: Unknown physical device type. Device NOT created!");
            continue;
        }

        // Devices stand in one row; a skipped unit leaves no gap.
        if (auto* sizable = dynamic_cast<XSizableComponent*> (made.get()))
        {
            sizable->x = next.x;
            sizable->y = next.y;

            if (projectContainer->XaddChild (made.get()))
            {
                made.release();
                next.x += 150;
            }
        }
    }

    xshowProjectPanel (XLabelText::XgetLabel (newProjectNameRow), true);
    projectContainer->XpropagateChildModifiedState (true);
    xprojectViewSelected();

    if (varnelDSPCount == 1 && lastVarnelDSP != nullptr && XDSPDesignInfo::XhasDesignDescription (lastVarnelDSP->XgetDevicePhysicalModelName()))
    {
        auto* dialog = XZidadidDesignTemplateSelectionDialog::XgetInstance();
        dialog->XloadDialogData (lastVarnelDSP);
        xawaitDialogResult (designTemplateType);
        dialog->XshowDialog (XLabelText::XgetLabel (designTemplateTitleRow), true, false, designTemplateType);
    }
}
