/*
 * Turns drops on the control-logic schematic into blocks. itemDropped separates three ways: point
 * drags, dragged panel controls, and definitions from the palette whose class has to agree with
 * the drag kind. A panel control is not moved; xdropControl reads its single parameter, chooses
 * one of three I/O blocks and tries to bind it. XdropOrPasteComponentToContainer rebuilds a
 * block's points and corrects its position before the model container gets it.
 */
#include "gui/editors/XControlSchematicEditor.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XParameterDefinition.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "gui/widgets/XGUIControlComponent.h"
#include "model/core/XObjectFactory.h"
#include "model/logic/XCTLModuleComponent.h"
#include "model/panels/XControlBaseComponent.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"

namespace
{
    constexpr QueltoObjectID logicIOBlock = 800000, numericIOBlock = 800001, binaryIOBlock = 800006;
    constexpr int deviceElementLabel = 132;
    constexpr juce::int32 binaryValueType = 4;

    const juce::Array<XBaseObject*>* draggedViews (const XDragAndDropData& data)
    {
        // The payload is cast only after the kind has said what it is. Callers use the null result
        // as the test that this is not a drag of views.
        return data.dragKind == QUELTO_DRAG_VIEWS ? static_cast<const juce::Array<XBaseObject*>*> (data.payload) : nullptr;
    }
}

XControlSchematicEditor::XControlSchematicEditor (XBaseContainer* schematic)
    : XDocumentEditor (schematic)
{
    // Switches on the title block that the base class paints, and with it the double click that
    // opens the document data.
    showTitleBlock = true;
    zoomable = true;
}

XControlSchematicEditor::~XControlSchematicEditor() = default;

bool XControlSchematicEditor::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);

    if (! editingState || ! supportDragAndDrop || data == nullptr)
        return false;

    // A control is taken alone: several dragged views are refused while hovering.
    if (auto* views = draggedViews (*data))
        return views->size() == 1;

    // For a point drag the answer depends on the pointer position, so the whole drag details are
    // passed on.
    if (data->dragKind == QUELTO_DRAG_IO_POINTS)
        return xaimPointDrag (details);

    // Only the kind is compared while hovering; the class of the definition is checked at the
    // drop.
    return data->dragKind == QUELTO_DRAG_SYSTEM_COMPONENT || data->dragKind == QUELTO_DRAG_CTL_MODULE;
}

void XControlSchematicEditor::itemDropped (const SourceDetails& details)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);

    if (! editingState || ! supportDragAndDrop || data == nullptr || data->payload == nullptr)
        return;

    // Point drags leave first, because everything after the views branch treats the payload as a
    // definition.
    if (data->dragKind == QUELTO_DRAG_IO_POINTS)
        return xdropPointDrag (details);

    if (auto* views = draggedViews (*data))
    {
        xdropControl (*views, details.localPosition);
        return;
    }

    auto* definition = static_cast<XObjectDefinition*> (data->payload);
    // Kind and class have to agree: a system component definition that arrives as a control-logic
    // module is ignored, and the other way round.
    const bool fits = (data->dragKind == QUELTO_DRAG_SYSTEM_COMPONENT && dynamic_cast<XSystemComponentDefinition*> (definition) != nullptr)
                   || (data->dragKind == QUELTO_DRAG_CTL_MODULE && dynamic_cast<XDSPModuleDefinition*> (definition) != nullptr);

    if (! fits)
        return;

    xdropNewComponent (*definition, details.localPosition);
}

void XControlSchematicEditor::xdropControl (const juce::Array<XBaseObject*>& views, juce::Point<int> where)
{
    // The count is tested again at the drop; with two views the pointer is null and nothing is
    // placed.
    auto* view = views.size() == 1 ? dynamic_cast<XGUIControlComponent*> (views.getFirst()) : nullptr;
    auto* control = view != nullptr ? dynamic_cast<XControlBaseComponent*> (view->XgetModel()) : nullptr;

    // The block stands for exactly one parameter, so a control with none or several has no clear
    // match and is ignored.
    if (control == nullptr || control->parameters.size() != 1 || control->parameters[0] == nullptr)
        return;

    // Byte strings of the own families bridge as bytes, on/off ranges as logic, the rest as numbers.
    const bool ownFamily = control->bindingType == QUELTO_CONTROL_DSP || control->bindingType == QUELTO_CONTROL_BRIMCASTEL;
    // The byte test comes first and needs a cached definition. After it the width of the range
    // decides: 0 to 1 or 5 to 6 differ by 1 and give the logic block, 0 to 100 gives the numeric
    // one.
    const auto blockID = ownFamily && control->definitionCache != nullptr && control->definitionCache->valueType == binaryValueType
                             ? binaryIOBlock
                             : (juce::int64) control->XgetDSPMaxValue() - control->XgetDSPMinValue() == 1 ? logicIOBlock : numericIOBlock;
    auto block = XObjectFactory::XcreateOwned (blockID, modelContainer != nullptr ? modelContainer->XgetContainerObject() : nullptr);

    // A control whose range does not suit the block leaves it unbound; it is placed all the same.
    if (auto* bridge = dynamic_cast<XCTLIOModuleComponent*> (block.get());
        bridge != nullptr && bridge->XupdateDSPRange (control) && bridge->XaddDSPParameter (control->parameters[0]))
    {
        // Reached only when the block took both the range and the parameter, so an unbound block
        // gets no description from the control.
        if (auto* bound = bridge->XgetDSPParameter())
            bound->XsetParameterDescriptionName (control->XgetFirstControlParamDescriptionName());
    }

    xdropMadeComponent (std::move (block), XLabelText::XgetLabel (deviceElementLabel), where);
}

bool XControlSchematicEditor::XdropOrPasteComponentToContainer (XSizableComponent* component)
{
    if (component == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlSchematicEditor::XdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    // The points are rebuilt before the block is added, so the container receives it with the
    // points of its current definition.
    if (auto* block = dynamic_cast<XCTLModuleComponent*> (component))
        block->XreConstructIOPointsFromDefinition();

    if (modelContainer == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlSchematicEditor::XdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    // The position is corrected before the add. After a false result from the container the
    // component has not been taken.
    xkeepOnPage (*component);
    return modelContainer->XaddChild (component);
}
