/*
 * Shows a project's third-party control entries as an editable table and adds entries from dropped
 * controls. The table keeps rows, an array of plain pointers filled by xfillRows, and reaches an
 * entry through xentry, which answers null for a row out of range. The cell components call back
 * into XupdateStringValue for a new name and XperformAction for a deletion, and both change the
 * container, not just the table. The editor sets the table's two container pointers before it
 * starts the list; drops go through itemDropped, which calls xaddEntry for each accepted
 * parameter.
 */
#include "gui/editors/XSM3rdPartyControlEditor.h"

#include "definitions/XParameterDefinition.h"
#include "definitions/XSimpleDefinitions.h"
#include "dialogs/X3rdPartyControlNameRules.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "gui/widgets/XGUIControlComponent.h"
#include "model/core/XObjectFactory.h"
#include "model/panels/XControlBaseComponent.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectThirdPartyControl.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XMessageRows.h"

namespace XThirdPartyRows
{
    // These numbers belong to two separate lookups: remove and notApplicable are read with
    // XLabelText::XgetLabel, the instructions and the messages with XLiteral::XgetLiteral. A
    // number moved to the other lookup would bring up an unrelated text.
    constexpr int instructions = 269, sortByDevice = 711, notApplicable = 551, remove = 89;
    constexpr int emptyName = 90, removing = 185, proceed = 36, notFound = 272;
    constexpr int unsupportedType = 226, notAdded = 227;
    constexpr QueltoObjectID entryID = 78105;
}

XSM3rdPartyControlTable::XSM3rdPartyControlTable()
    : XListEditorTable (950, 80, XThirdPartyRows::sortByDevice)
{
    instructionLabel.setText (XLiteral::XgetLiteral (XThirdPartyRows::instructions), juce::dontSendNotification);
    // The first argument is the column ID that paintCell, refreshComponentForCell and the cell
    // components test for, so a renumbered column has to be changed in all of them.
    xaddColumn (1, XLabelText::XgetLabel (506), 40, 20);
    xaddColumn (2, XLabelText::XgetLabel (484), 170, 40);
    xaddColumn (3, XLabelText::XgetLabel (546), 150, 40);
    xaddColumn (4, XLabelText::XgetLabel (547), 150, 40);
    xaddColumn (5, XLabelText::XgetLabel (548), 60, 40);
    xaddColumn (6, XLabelText::XgetLabel (549), 60, 40);
    xaddColumn (7, XLabelText::XgetLabel (550), 60, 40);
    xaddColumn (8, XLabelText::XgetLabel (705), 100, 40);
    xaddColumn (9, XLabelText::XgetLabel (706), 100, 40);
    xaddColumn (10, XLabelText::XgetLabel (XThirdPartyRows::remove), 40, 40, 40);
}

XSM3rdPartyControlTable::~XSM3rdPartyControlTable() = default;

int XSM3rdPartyControlTable::xfillRows()
{
    // Cleared first, so a table without a container shows no rows and a refill does not list
    // entries twice.
    rows.clear();

    if (thirdPartyContainer != nullptr)
        thirdPartyContainer->Xfill3rdPartyControlList (rows, sortByName);

    return rows.size();
}

XProjectThirdPartyControlComponent* XSM3rdPartyControlTable::xentry (int row) const
{
    // The row number comes from the list box and may be older than the last refill. With 3 rows, 0
    // to 2 give an entry, while -1 and 3 give null.
    return juce::isPositiveAndBelow (row, rows.size()) ? rows[row] : nullptr;
}

void XSM3rdPartyControlTable::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    xpaintGridLines (g, width, height);
    auto* entry = xentry (row);

    if (projectContainer == nullptr || entry == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSM3rdPartyControlTable::paintCell: Invalid row number");
        return;
    }

    const auto& p = entry->parameter;
    const auto device = p.XgetDeviceProjectPermID();
    const auto module = p.XgetModulePermID();
    juce::String text;

    // An entry whose module or device went says so where the module is named.
    const bool dangles = projectContainer->XgetReferences().XcheckReference (XReference::XofParameter (p), *entry)
                      == XProjectReferences::State::dangles;

    switch (column)
    {
        case 1: text = juce::String (row + 1); break;
        case 2: text = entry->name; break;
        case 3: text = projectContainer->XgetChildComponentName (device); break;
        case 4: text = dangles ? XLiteral::XgetLiteral (XMessageRow::boundToNothing) : projectContainer->XgetProjectDeviceModuleName (device, module); break;
        // Channels are stored from 0 and shown from 1, so a stored 0 reads "1". The value 0xFF
        // marks a parameter without a channel and must be tested before the addition, or the cell
        // would read "256".
        case 5: text = p.XgetDSPChannelID() == 0xFF ? XLabelText::XgetLabel (XThirdPartyRows::notApplicable) : juce::String (p.XgetDSPChannelID() + 1); break;
        case 6: text = juce::String (p.XgetDSPAuxID() + 1); break;
        case 7: text = projectContainer->XgetProjectDeviceModuleParamName (device, module, p.XgetDSPParamID()); break;
        case 8:
        // Both range columns use the same query, which fills the displayed range with its unit and
        // the raw range in one call; column 8 prints the first, column 9 the second.
        case 9:
        {
            double minimum = 0, maximum = 0;
            int rawMinimum = 0, rawMaximum = 0;
            juce::String unit;
            projectContainer->XgetProjectDeviceModuleParamRange (device, module, p.XgetDSPParamID(), minimum, maximum, rawMinimum, rawMaximum, unit);
            text = column == 8 ? juce::String (minimum) + unit + " : " + juce::String (maximum) + unit
                               : juce::String (rawMinimum) + " : " + juce::String (rawMaximum);
            break;
        }
        // The delete button is a component of its own, so there is no text to draw and nothing to
        // log.
        case 10: return;
        default:
            XLogger::Xlog (XLOG_ERROR, "XSM3rdPartyControlTable::paintCell: Invalid Column ID");
            return;
    }

    // Only the module cell turns red for a dangling entry, because that is the cell whose text is
    // replaced by the message.
    g.setColour (dangles && column == 4 ? juce::Colours::darkred : juce::Colours::black);
    g.drawText (text, 2, 0, width - 4, height, column == 1 ? juce::Justification::centred : juce::Justification::centredLeft, true);
}

juce::Component* XSM3rdPartyControlTable::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    auto* entry = xentry (row);

    if (entry == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSM3rdPartyControlTable::refreshComponentForCell: Invalid row number");
        // JUCE hands over the old cell component with this call: it must be returned again or
        // deleted here, so each path that does not return it deletes it.
        delete existing;
        return nullptr;
    }

    if (column == 2)
    {
        // A component of another type gives null here and is replaced. One that fits is kept,
        // which also keeps the list box from building a new editor at each refresh.
        auto* cell = dynamic_cast<XTextEditorTableComponent*> (existing);

        if (cell == nullptr)
        {
            delete existing;
            cell = new XTextEditorTableComponent (row, 2, this);
        }

        // A reused cell may have served another row before. Its row must follow, since it is the
        // number the cell passes back when the user edits it.
        cell->row = row;
        cell->currentValue = entry->name;
        // The false suppresses the change message, so filling the cell is not taken for typing by
        // the user.
        cell->editor.setText (entry->name, false);
        return cell;
    }

    if (column == 10)
    {
        if (auto* cell = dynamic_cast<XButtonTableComponent*> (existing))
        {
            // With an old row number the button would ask to delete a different entry than the one
            // it is drawn beside.
            cell->row = row;
            return cell;
        }

        delete existing;
        return new XButtonTableComponent (row, 10, this, XLabelText::XgetLabel (XThirdPartyRows::remove), QUELTO_TABLE_DELETE);
    }

    delete existing;
    return nullptr;
}

bool XSM3rdPartyControlTable::XupdateStringValue (int row, int, juce::String& text)
{
    using namespace XThirdPartyRows;
    auto* entry = xentry (row);

    if (thirdPartyContainer == nullptr || entry == nullptr)
        return false;

    if (text.isEmpty())
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (emptyName));
        return false;
    }

    // An unchanged name is accepted before the rules are checked, so leaving the cell without an
    // edit brings no warning, even for a name the rules would refuse today.
    if (text == entry->name)
        return true;

    // The rules the dialogs keep: no equals sign, double quote or space, and what the device's
    // record holds of a name.
    if (juce::String refusal; ! X3rdPartyControlNameRules::XcheckName (text, refusal))
    {
        XMessageBox::XshowWarningMessage (refusal);
        return false;
    }

    juce::String reason;

    // The container does the renaming and finds the entry by its parameter. It can still refuse a
    // name that passed the rules above, and then gives the text to show in reason.
    if (! thirdPartyContainer->XrenameControlObjectName (&entry->parameter, text, reason))
    {
        XMessageBox::XshowWarningMessage (reason);
        return false;
    }

    // A new name changes the row's place only in the order by name; in the other order the row
    // stays where it is.
    if (sortByName)
        XupdateScreen();

    return true;
}

bool XSM3rdPartyControlTable::XperformAction (int row, int, QueltoTableAction action)
{
    using namespace XThirdPartyRows;
    auto* entry = xentry (row);

    if (thirdPartyContainer == nullptr || entry == nullptr)
        return false;

    // Other actions count as handled although nothing is done for them.
    if (action != QUELTO_TABLE_DELETE)
        return true;

    if (! XMessageBox::XshowYesNoMessage (XLiteral::XgetLiteral (removing) + "\"" + entry->name + "\"." + "\n\n" + XLiteral::XgetLiteral (proceed)))
        return false;

    for (auto* child : thirdPartyContainer->children)
    {
        // The entry is looked up again among the container's children by its parameter, not by its
        // pointer, so the first child with the same parameter is the one removed.
        if (auto* listed = dynamic_cast<XProjectThirdPartyControlComponent*> (child); listed != nullptr && listed->parameter.XisTheSame (&entry->parameter))
        {
            // The return below must follow the removal: it changes the array this loop runs over,
            // so the loop may not go on.
            thirdPartyContainer->XremoveChild (listed);
            XupdateScreen();
            return true;
        }
    }

    XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (notFound));
    return false;
}

//==============================================================================
XSM3rdPartyControlEditor::XSM3rdPartyControlEditor (XBaseContainer* container)
    : XListEditor (container, table, "XSM3rdPartyControlEditor")
{
    auto* list = dynamic_cast<XProjectThirdPartyControlContainer*> (container);
    auto* project = XProjectContainer::XgetEnclosingProject (list);

    // Both table pointers are set together or stay null, so an editor on a container outside a
    // project shows an empty table and takes no drops.
    if (project != nullptr)
    {
        table.thirdPartyContainer = list;
        table.projectContainer = project;
    }

    xstartList (project != nullptr);
}

XSM3rdPartyControlEditor::~XSM3rdPartyControlEditor()
{
    // Done in the destructor body because table is a member: it still exists here, but is gone by
    // the time the base class destructor runs.
    xstopList();
}

bool XSM3rdPartyControlEditor::xisListContainer() const
{
    return dynamic_cast<XProjectThirdPartyControlContainer*> (modelContainer) != nullptr;
}

bool XSM3rdPartyControlEditor::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);
    return editingState && supportDragAndDrop && data != nullptr && data->dragKind == QUELTO_DRAG_VIEWS;
}

void XSM3rdPartyControlEditor::itemDropped (const SourceDetails& details)
{
    using namespace XThirdPartyRows;
    auto* data = XDragAndDropData::XfromDescription (details.description);
    auto* list = table.thirdPartyContainer;

    // The payload may be read as an array of objects only after the drag kind has been checked,
    // since the pointer itself carries no type.
    if (! editingState || ! supportDragAndDrop || list == nullptr || table.projectContainer == nullptr || data == nullptr
        || data->dragKind != QUELTO_DRAG_VIEWS || data->payload == nullptr)
        return;

    xbeginDrop();
    juce::String warning;

    // Each control bound to a parameter of the own families becomes an entry; the refused ones
    // are named in one warning after the drop.
    for (auto* dragged : *static_cast<juce::Array<XBaseObject*>*> (data->payload))
    {
        // Each cast passes a null on to the next, so a view without a model, a model that is no
        // control and a control without a matching parameter all end with a null parameter. Such
        // objects are skipped without a warning.
        auto* view = dynamic_cast<XGUIComponent*> (dragged);
        auto* control = view != nullptr ? dynamic_cast<XControlBaseComponent*> (view->XgetModel()) : nullptr;
        auto* parameter = control != nullptr ? dynamic_cast<XDSPQueltoParameterID*> (control->XgetFirstParameter()) : nullptr;

        if (parameter != nullptr)
        {
            auto* definition = dynamic_cast<XControlDefinition*> (control->definition);

            // A control whose definition is not an XControlDefinition is refused just like one
            // marked varnelOnly.
            if (definition == nullptr || definition->varnelOnly)
            {
                // The heading goes in front of the first refused control only; further ones add
                // just their own line.
                if (warning.isEmpty())
                    warning = XLiteral::XgetLiteral (unsupportedType);

                warning << "\n\n    - " << (control->definition != nullptr ? control->definition->name : juce::String()) << "\n";
            }
            else if (list->XaddControlParameterOkay (parameter, warning))
            {
                xaddEntry (*control, *parameter);
            }
        }

        // Every dragged view is deselected, including those that were refused or skipped.
        if (view != nullptr)
            view->XtriggerContainerDeSelect();
    }

    if (warning.isNotEmpty())
        XMessageBox::XshowWarningMessage (warning + "\n" + XLiteral::XgetLiteral (notAdded));

    xendDrop();
}

void XSM3rdPartyControlEditor::xaddEntry (XControlBaseComponent& control, const XDSPQueltoParameterID& parameter)
{
    // The entry is owned by this local until the container accepts it.
    auto entry = XObjectFactory::XcreateOwned<XProjectThirdPartyControlComponent> (XThirdPartyRows::entryID, table.thirdPartyContainer);

    if (entry == nullptr)
        return;

    entry->componentID = 0;
    entry->displayOrder = -1;
    // The entry gets its own copy of the parameter ID, so it does not depend on the dropped
    // control staying in its panel.
    entry->parameter.XcopyFromIDObject (&parameter);
    entry->precision = control.definitionCache != nullptr ? control.definitionCache->precision : 0;

    // Module, parameter and channel (a parameter without channel, 0xFF, counts as 256).
    auto& project = *table.projectContainer;
    const auto device = parameter.XgetDeviceProjectPermID(), module = parameter.XgetModulePermID();
    // With a module "EQ", a parameter "Gain" and the stored channel 0 the name passed on is
    // "EQ_Gain_1".
    entry->XsetName (project.XgetProjectDeviceModuleName (device, module) + "_"
                     + project.XgetProjectDeviceModuleParamName (device, module, parameter.XgetDSPParamID()) + "_"
                     + juce::String ((int) parameter.XgetDSPChannelID() + 1));

    // Ownership is given up only after the container has taken the entry; if it refuses, the entry
    // is deleted on return.
    if (XdropOrPasteComponentToContainer (entry.get()))
        entry.release();
}
