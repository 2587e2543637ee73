#pragma once

#include "gui/editors/XDocumentEditor.h"

/** The editor of the project's control-logic schematic: control-logic blocks and system
    components from the palette, each block with its points rebuilt from its definition, and
    the I/O block of a panel control dragged in, bound to the control's parameter. */
class XControlSchematicEditor : public XDocumentEditor
{
public:
    explicit XControlSchematicEditor (XBaseContainer* schematic);
    ~XControlSchematicEditor() override;

    bool XdropOrPasteComponentToContainer (XSizableComponent* component) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    /** The drop of a panel control: its I/O block; nothing unless it is one view of a control
        with exactly one binding. */
    void xdropControl (const juce::Array<XBaseObject*>& views, juce::Point<int> where);
};
