#pragma once

#include "gui/editors/XDocumentEditor.h"

/** The editor of the project drawing: devices and system components from the palette, each set
    up as it lands (points, default children); a dropped card-based device opens the option-card
    dialog, or the design-template dialog when templates fit its model. The editor passes the
    project's change messages on through its own broadcaster and recalls project presets. */
class XProjectEditor : public XDocumentEditor
{
public:
    explicit XProjectEditor (XBaseContainer* project);
    ~XProjectEditor() override;

    bool XdropOrPasteComponentToContainer (XSizableComponent* component) override;

    /** The project lists the presets the copies hold (the copies' bindings have followed the
        devices pasted along by then). */
    void XpastedComponents (const juce::Array<XPastedCopy>& copies) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    void XmodalDialogResultCallback (int dialogID, int result) override;

    /** Recalls a preset on every DSP device of the project; false when one of them failed (the
        others are still asked) or when the container is no project. Online, a unit that does
        not hold the preset as the project holds it now (XDSPBaseDevice::XunitHoldsPreset)
        recalls nothing, and its name and address go into notOnUnits when given. */
    static bool XprojectActivatePreset (XBaseContainer* project, bool online, juce::uint16 presetID, const juce::String& presetName,
                                        juce::StringArray* notOnUnits = nullptr);
};
