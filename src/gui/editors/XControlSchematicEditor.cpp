#include "gui/editors/XControlSchematicEditor.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "model/logic/XCTLModuleComponent.h"
#include "services/XLogger.h"

XControlSchematicEditor::XControlSchematicEditor (XBaseContainer* schematic)
    : XDocumentEditor (schematic)
{
    showTitleBlock = true;
    zoomable = true;
}

XControlSchematicEditor::~XControlSchematicEditor() = default;

bool XControlSchematicEditor::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);

    if (! editingState || ! supportDragAndDrop || data == nullptr)
        return false;

    return data->dragKind == QUELTO_DRAG_SYSTEM_COMPONENT || data->dragKind == QUELTO_DRAG_CTL_MODULE || data->dragKind == QUELTO_DRAG_IO_POINTS;
}

void XControlSchematicEditor::itemDropped (const SourceDetails& details)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);

    if (! editingState || ! supportDragAndDrop || data == nullptr || data->payload == nullptr)
        return;

    auto* definition = static_cast<XObjectDefinition*> (data->payload);
    const bool fits = (data->dragKind == QUELTO_DRAG_SYSTEM_COMPONENT && dynamic_cast<XSystemComponentDefinition*> (definition) != nullptr)
                   || (data->dragKind == QUELTO_DRAG_CTL_MODULE && dynamic_cast<XDSPModuleDefinition*> (definition) != nullptr);

    if (! fits)
        return;

    xdropNewComponent (*definition, details.localPosition);
}

bool XControlSchematicEditor::XdropOrPasteComponentToContainer (XSizableComponent* component)
{
    if (component == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlSchematicEditor::XdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    if (auto* block = dynamic_cast<XCTLModuleComponent*> (component))
        block->XreConstructIOPointsFromDefinition();

    if (modelContainer == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlSchematicEditor::XdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    xkeepOnPage (*component);
    return modelContainer->XaddChild (component);
}
