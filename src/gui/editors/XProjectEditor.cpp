#include "gui/editors/XProjectEditor.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "dialogs/XZidadidDesignTemplateSelectionDialog.h"
#include "dialogs/setup/XDeviceCardConfigDialog.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "model/devices/XPelZidadidDevice.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/panels/XControlBaseComponent.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XSystemComponent.h"
#include "services/XDSPDesignInfo.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"

#include <map>
#include <set>

namespace XProjectEditorRows
{
    constexpr int deviceOptions = 674;
}

namespace XProjectEditorPaste
{
    using MovedIDs = std::map<juce::uint16, juce::uint16>;

    /** A control's bindings to a moved device go to the device's new ID. A control bound to
        one device only changes as a whole (a graph's band bindings follow its first). */
    void retarget (XControlBaseComponent& control, const MovedIDs& moved)
    {
        std::set<juce::uint16> devices;

        for (auto* parameter : control.parameters)
            if (parameter != nullptr)
                devices.insert (parameter->XgetDeviceProjectPermID());

        if (devices.size() == 1)
        {
            if (auto found = moved.find (*devices.begin()); found != moved.end())
                control.XsetDSPParameterDeviceProjectID (found->second);

            return;
        }

        for (auto* parameter : control.parameters)
            if (parameter != nullptr)
                if (auto found = moved.find (parameter->XgetDeviceProjectPermID()); found != moved.end())
                    parameter->XsetDeviceProjectPermID (found->second);
    }

    /** Every control of a container and of the documents below it. */
    void retargetBelow (XBaseContainer& container, const MovedIDs& moved)
    {
        for (auto* child : container.children)
        {
            if (auto* control = dynamic_cast<XControlBaseComponent*> (child))
                retarget (*control, moved);

            if (auto* inner = dynamic_cast<XBaseContainer*> (child))
                retargetBelow (*inner, moved);
        }
    }

    /** The controls of a pasted device: on its pages, and on those of its built-in and CAN
        controllers, which it holds beside its children. */
    void retargetDevice (XBaseDevice& device, const MovedIDs& moved)
    {
        retargetBelow (device, moved);

        if (auto* dsp = dynamic_cast<XVarnelDSPDevice*> (&device))
        {
            if (dsp->builtInController != nullptr)
                retargetBelow (*dsp->builtInController, moved);

            if (dsp->canController != nullptr)
                retargetBelow (*dsp->canController, moved);
        }
    }
}

XProjectEditor::XProjectEditor (XBaseContainer* project)
    : XDocumentEditor (project)
{
    showTitleBlock = true;
    zoomable = true;

    // Every change of the project marks the editor modified and is passed on.
    if (auto* project = dynamic_cast<XProjectContainer*> (modelContainer))
        project->addChangeListener (this);
}

XProjectEditor::~XProjectEditor()
{
    if (auto* project = dynamic_cast<XProjectContainer*> (modelContainer))
        project->removeChangeListener (this);
}

bool XProjectEditor::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);

    if (! editingState || ! supportDragAndDrop || data == nullptr)
        return false;

    if (data->dragKind == QUELTO_DRAG_IO_POINTS)
        return xaimPointDrag (details);

    return data->dragKind == QUELTO_DRAG_DEVICE || data->dragKind == QUELTO_DRAG_SYSTEM_COMPONENT;
}

void XProjectEditor::itemDropped (const SourceDetails& details)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);

    if (! editingState || ! supportDragAndDrop || data == nullptr || data->payload == nullptr)
        return;

    if (data->dragKind == QUELTO_DRAG_IO_POINTS)
        return xdropPointDrag (details);

    auto* definition = static_cast<XObjectDefinition*> (data->payload);
    bool cardConfigurable = false;

    if (data->dragKind == QUELTO_DRAG_DEVICE)
    {
        auto* device = dynamic_cast<XVarnelDeviceDefinition*> (definition);

        if (device == nullptr)
            return;

        cardConfigurable = device->IOCARD_CONFIGURABLE;
    }
    else if (data->dragKind != QUELTO_DRAG_SYSTEM_COMPONENT || dynamic_cast<XSystemComponentDefinition*> (definition) == nullptr)
    {
        return;
    }

    auto* device = dynamic_cast<XVarnelDevice*> (xdropNewComponent (*definition, details.localPosition));

    if (device == nullptr)
        return;

    if (cardConfigurable)
    {
        XModalDialog::XaddDialogResultListener (this);
        auto* dialog = XDeviceCardConfigDialog::XgetInstance();
        dialog->XsetupDialog (device);
        XModalDialog::XdisplayModalDialog (dialog, XLabelText::XgetLabel (XProjectEditorRows::deviceOptions), true, false, C_cardConfigDialogID);
    }
    else if (XDSPDesignInfo::XhasDesignDescription (device->XgetDevicePhysicalModelName()))
    {
        XZidadidDesignTemplateSelectionDialog::XopenForDevice (device, this, C_designTemplateDialogID);
    }
}

bool XProjectEditor::XdropOrPasteComponentToContainer (XSizableComponent* component)
{
    if (component == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectEditor::XdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    // A device is set up as it lands (the Brimcastel DSP device, a Varnel DSP device, too: its
    // points come from its cards); a pasted device that brought its children keeps them.
    if (auto* device = dynamic_cast<XVarnelBaseDevice*> (component))
    {
        device->XreConstructIOPointsFromDefinition();

        if (static_cast<XBaseContainer*> (device)->children.isEmpty())
            static_cast<XBaseContainer*> (device)->XcreateDefaultChild();
    }
    else if (auto* system = dynamic_cast<XSystemComponent*> (component))
    {
        system->XreConstructIOPointsFromDefinition();
    }

    if (modelContainer == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectEditor::XdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    xkeepOnPage (*component);
    return modelContainer->XaddChild (component);
}

void XProjectEditor::XpastedComponents (const juce::Array<XPastedCopy>& copies)
{
    XProjectEditorPaste::MovedIDs moved;

    for (auto& pasted : copies)
        if (dynamic_cast<XBaseDevice*> (pasted.copy) != nullptr && pasted.originalID != pasted.copy->componentID)
            moved[pasted.originalID] = pasted.copy->componentID;

    for (auto& pasted : copies)
        if (auto* device = dynamic_cast<XBaseDevice*> (pasted.copy))
            XProjectEditorPaste::retargetDevice (*device, moved);

    // A copy pasted into another project brings presets that project does not list yet.
    if (auto* project = dynamic_cast<XProjectContainer*> (modelContainer))
        project->XregenerateMissingPresetEntry();
}

void XProjectEditor::XmodalDialogResultCallback (int dialogID, int)
{
    XModalDialog::C_callbackListener.remove (this);

    if (dialogID == C_cardConfigDialogID || dialogID == C_designTemplateDialogID)
        xupdatePropertyEditor (editingState);
    else if (dialogID == C_documentDataDialogID)
        repaint();
}

bool XProjectEditor::XprojectActivatePreset (XBaseContainer* container, bool online, juce::uint16 presetID, const juce::String& presetName)
{
    auto* project = dynamic_cast<XProjectContainer*> (container);

    if (project == nullptr)
        return false;

    bool result = true;

    for (auto* child : project->children)
    {
        XDSPBaseDevice* dsp = nullptr;

        if (auto* pelorand = dynamic_cast<XPelorandDSPDevice*> (child))
            dsp = pelorand;
        else if (auto* console = dynamic_cast<XPelZidadidDevice*> (child))
            dsp = console;
        else if (auto* varnel = dynamic_cast<XVarnelDSPDevice*> (child))
            dsp = varnel;

        if (dsp != nullptr && ! dsp->XactivateDevicePreset (online, presetID, presetName))
            result = false;
    }

    return result;
}
