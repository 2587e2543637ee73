/*
 * Takes drops onto the project drawing, sets up what lands there and recalls presets on the
 * project's DSP devices. itemDropped sends point drags to the inherited point code and other drags
 * through xdropNewComponent; a dropped device may then open a modal dialog, whose result comes
 * back in XmodalDialogResultCallback. XdropOrPasteComponentToContainer finishes a component's
 * points and children before the container gets it. XprojectActivatePreset is static and works on
 * the container passed in, so it needs no open editor.
 */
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


namespace XProjectEditorRows
{
    constexpr int deviceOptions = 674;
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
    // The project must drop its pointer to this editor before the editor is gone, or its next
    // change message would go to a destroyed listener.
    if (auto* project = dynamic_cast<XProjectContainer*> (modelContainer))
        project->removeChangeListener (this);
}

bool XProjectEditor::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);

    if (! editingState || ! supportDragAndDrop || data == nullptr)
        return false;

    // Points are the one kind whose answer depends on where the pointer is, so the inherited code
    // decides; the other kinds are accepted anywhere on the drawing.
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

    // The payload is an untyped pointer and the drag kind alone tells what it points to. Points
    // have left above, so it is read as a definition here, and the dynamic casts below check that
    // the definition fits the kind.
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

    // A system component normally ends here: the cast gives null for whatever is not an
    // XVarnelDevice, as it does when nothing was created, and the dialogs below are for devices
    // only.
    auto* device = dynamic_cast<XVarnelDevice*> (xdropNewComponent (*definition, details.localPosition));

    if (device == nullptr)
        return;

    // At most one dialog opens for a drop. The card dialog goes first, and the templates are
    // looked up only for a device whose cards cannot be configured.
    if (cardConfigurable)
    {
        // The editor registers before the dialog is displayed so that the result finds it;
        // XmodalDialogResultCallback takes it off the list again.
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

        // Only a device without children gets the default child; adding it to a pasted device with
        // its own children would leave one too many.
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

    // Adding comes last, so whoever reacts to the new child already finds its points and default
    // child in place.
    xkeepOnPage (*component);
    return modelContainer->XaddChild (component);
}

void XProjectEditor::XpastedComponents (const juce::Array<XPastedCopy>&)
{
    // A copy pasted into another project brings presets that project does not list yet.
    if (auto* project = dynamic_cast<XProjectContainer*> (modelContainer))
        project->XregenerateMissingPresetEntry();
}

void XProjectEditor::XmodalDialogResultCallback (int dialogID, int)
{
    // Removed whatever the dialog ID is, so that the result of a later dialog opened elsewhere
    // does not arrive here as well.
    XModalDialog::C_callbackListener.remove (this);

    // Both device dialogs can change what the property editor shows of the device, while document
    // data needs only a new drawing.
    if (dialogID == C_cardConfigDialogID || dialogID == C_designTemplateDialogID)
        xupdatePropertyEditor (editingState);
    else if (dialogID == C_documentDataDialogID)
        repaint();
}

bool XProjectEditor::XprojectActivatePreset (XBaseContainer* container, bool online, juce::uint16 presetID, const juce::String& presetName,
                                             juce::StringArray* notOnUnits)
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

        // Children that are none of the three DSP types are passed over and do not turn the result
        // false.
        if (dsp == nullptr)
            continue;

        // A unit keeps the presets of its last load: a preset changed since would recall other
        // values there than the project names.
        if (juce::String unit; online && ! dsp->XunitHoldsPreset (presetID, presetName, unit))
        {
            if (notOnUnits != nullptr)
                notOnUnits->add (unit);

            // Skipping a unit leaves the result as it was: with one unit skipped and the rest
            // recalled the method returns true, so a caller that must know about skipped units has
            // to pass notOnUnits.
            continue;
        }

        if (! dsp->XactivateDevicePreset (online, presetID, presetName))
            result = false;
    }

    return result;
}
