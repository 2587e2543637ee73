#pragma once

#include "gui/editors/XDocumentEditor.h"

class XVarnelDeviceDefinition;

/** The editor of one device's DSP schematic. It takes DSP modules and system components from
    the palette and admits every dropped or pasted module under the device's rules: no change
    on a fixed-module device, the device's processor and the schematic's sampling rate (a
    misfit is placed but marked unsupported), the count limit of a module type and module
    types that exclude each other. The sampling-rate property checks the installed cards
    against the new rate first. */
class XSchematicEditor : public XDocumentEditor
{
public:
    explicit XSchematicEditor (XBaseContainer* schematic);
    ~XSchematicEditor() override;

    void XguiComponentDeleteRequestHandler() override;
    bool XdropOrPasteComponentToContainer (XSizableComponent* component) override;
    /** The project presets the pasted modules' values need, once their own came along. */
    void XpastedComponents (const juce::Array<XPastedCopy>& copies) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    /** The device's model and processor names; a fixed-module device's schematic then offers
        no palette tree. */
    void XsetEditingDeviceModelName (juce::String& modelName, juce::String& processorName);

    /** Asks the host for the microphone-preamplifier editor of the device. */
    void XeditMicPreParameters();

    juce::String editingDeviceModelName;
    juce::String editingDeviceProcessorName;

private:
    /** The device definition of the edited model, when it is a card-based one. */
    XVarnelDeviceDefinition* xdeviceDefinition() const;
    bool xfixedModules() const;
    bool xcheckCardsForRate (int newRate);
    /** The project's presets for what the schematic's modules hold (a DSP device's schematic). */
    void xregenerateMissingPresets();
};
