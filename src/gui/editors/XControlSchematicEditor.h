#pragma once

#include "gui/editors/XDocumentEditor.h"

/** The editor of the project's control-logic schematic: control-logic blocks and system
    components from the palette, each block with its points rebuilt from its definition. */
class XControlSchematicEditor : public XDocumentEditor
{
public:
    explicit XControlSchematicEditor (XBaseContainer* schematic);
    ~XControlSchematicEditor() override;

    bool XdropOrPasteComponentToContainer (XSizableComponent* component) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
};
