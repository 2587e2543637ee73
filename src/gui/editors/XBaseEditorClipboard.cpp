/*
 * Copies and pastes in two cloning steps, through static state that every editor shares. Copying
 * empties the buffer, fills it with clones of the selection and notes the source project; pasting
 * clones each entry again, so the buffer stays intact for further pastes. A paste runs in a fixed
 * order: offset and container size, then the copies, then the links among them, then their preset
 * and binding references, because each stage needs the results of the one before. The offset
 * counter restarts with a copy and grows with each paste.
 */
#include "gui/editors/XBaseEditor.h"

#include "gui/schematic/XGUISizableComponent.h"
#include "model/core/RUZ.h"
#include "model/core/XConnectivityComponent.h"
#include "model/core/XObjectFactory.h"
#include "model/core/XUndoableContainer.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/project/XProjectContainer.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XMessageRows.h"

#include <optional>

juce::OwnedArray<XSizableComponent> XBaseEditor::C_globalCopyBuffer;
XReferenceCopySource XBaseEditor::C_copySource;
int XBaseEditor::C_nextPasteOffset = 1;

namespace XClipboardRows
{
    constexpr int notPasted = 159, linksLost = 160;
}

void XBaseEditor::XguiComponentCopyRequestHandler()
{
    XcopySelectedDataModelComponents();
}

void XBaseEditor::XguiComponentPasteRequestHandler()
{
    XpasteSelectedDataModelComponents();
}

// The old buffer goes first, whatever is selected: copying with nothing copyable selected leaves
// it empty, and a paste then does nothing.
void XBaseEditor::XcopySelectedDataModelComponents()
{
    JUCE_ASSERT_MESSAGE_THREAD
    C_globalCopyBuffer.clear (true);
    C_nextPasteOffset = 1;

    // What the copies are bound to is judged against the project they came from when pasted.
    C_copySource.XrecordProject (XProjectContainer::XgetEnclosingProject (modelContainer != nullptr ? modelContainer->XgetContainerObject() : nullptr));

    for (auto* view : selectedComponents)
    {
        auto* sizable = dynamic_cast<XSizableComponent*> (view->model);

        if (sizable == nullptr || ! sizable->XallowCopy())
            continue;

        auto clone = XObjectFactory::XcreateOwned<XSizableComponent> (sizable->objectID, nullptr);

        if (clone != nullptr)
        {
            sizable->XobjectClone (clone.get(), true);

            auto* sourceContainer = dynamic_cast<XBaseContainer*> (sizable);
            auto* cloneContainer = dynamic_cast<XBaseContainer*> (clone.get());

            // The content of a container is cloned by a call of its own, after the object itself;
            // both this copy and the paste need the two steps.
            if (sourceContainer != nullptr && cloneContainer != nullptr)
                sourceContainer->XcontainerClone (cloneContainer);

            // 3rd-party control configurations never travel with a copy.
            if (auto* module = dynamic_cast<XDSPModuleComponent*> (clone.get()))
                module->thirdPartyList.reset();
        }

        // The buffer takes ownership. A clone the factory could not make is stored as null, so
        // every loop over the buffer has to test its entries, and the paste reports such an entry
        // as not pasted.
        C_globalCopyBuffer.add (clone.release());
    }
}

juce::Point<int> XBaseEditor::xpasteOffset() const
{
    // Objects stacked in one column land beside it, objects in one row below it, anything
    // else diagonally; each paste since the last copy goes one step further.
    int columnX = -1, rowY = -1;
    // Both flags hold until an entry breaks them. A single object keeps both and so takes the
    // diagonal offset, as do objects that share neither column nor row.
    bool oneColumn = true, oneRow = true;
    int maxW = -1, maxH = -1;

    for (auto* entry : C_globalCopyBuffer)
    {
        if (entry == nullptr)
            continue;

        if (columnX <= 0 || columnX == entry->x)
        {
            columnX = entry->x;
            maxW = juce::jmax (maxW, entry->width);
        }
        else
        {
            oneColumn = false;
        }

        if (rowY <= 0 || rowY == entry->y)
        {
            rowY = entry->y;
            maxH = juce::jmax (maxH, entry->height);
        }
        else
        {
            oneRow = false;
        }
    }

    const int n = C_nextPasteOffset;

    // Two objects at x 100, with y 40 and 120 and widths 60 and 80, form a column: the first paste
    // shifts them by 80 + 70 = 150 to the right, the second by 300.
    if (oneColumn && ! oneRow)
        return { (maxW + 70) * n, 0 };

    if (oneRow && ! oneColumn)
        return { 0, (maxH + 10) * n };

    return { 20 * n, 20 * n };
}

void XBaseEditor::XpasteSelectedDataModelComponents()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (C_globalCopyBuffer.isEmpty() || modelContainer == nullptr)
        return;

    // Cleared before automatic selection is switched on, so that the selection ends up holding the
    // pasted objects only.
    xdeSelectAll();
    autoSelectNewComponent = true;
    auto* undoable = dynamic_cast<XUndoableContainer*> (modelContainer);

    if (undoable != nullptr)
    {
        // The undo group opens before the container may be resized below, and grouping stays on
        // until the end of the method. An early return added in between would leave it on.
        undoable->XpushUndoBufferStart();
        undoable->grouping = true;
    }

    auto offset = xpasteOffset();
    int right = -1, bottom = -1;

    for (auto* entry : C_globalCopyBuffer)
    {
        if (entry != nullptr)
        {
            right = juce::jmax (right, entry->x + entry->width);
            bottom = juce::jmax (bottom, entry->y + entry->height);
        }
    }

    // The copies stay inside the container; a growing container widens to objects that reach
    // past its edge by themselves.
    const int W = modelContainer->containerWidth, H = modelContainer->containerHeight;

    // With a width of 1000 and a right edge of 950, an offset of 150 is cut to 50. With a right
    // edge of 1100 it becomes -100, which means that the objects do not fit even without a shift.
    if (right + offset.x > W)
        offset.x = W - right;

    if (bottom + offset.y > H)
        offset.y = H - bottom;

    // Carries the widened width into the height step, so that the second resize does not take back
    // the first.
    int newWidth = W;

    if (offset.x < 0)
    {
        // Objects that do not fit keep their original position on this axis, and only a container
        // that grows on paste is enlarged to hold them.
        offset.x = 0;

        if (W < right && modelContainer->growsOnPaste)
        {
            newWidth = right;
            modelContainer->XsetContainerSize (right, modelContainer->containerHeight);
        }
    }

    if (offset.y < 0)
    {
        offset.y = 0;

        if (H < bottom && modelContainer->growsOnPaste)
            modelContainer->XsetContainerSize (newWidth, bottom);
    }

    bool notPasted = false, linksLost = false;
    pasting = true;
    juce::Array<juce::uint16> oldIDs, newIDs;
    juce::Array<XPastedCopy> copies;
    juce::Array<std::pair<XConnectivityComponent*, XConnectivityComponent*>> pairs;

    // The container's size follows the copies once, after the last (each change of size
    // resizes the open editors).
    std::optional<XBaseContainer::XSizeFitHold> fitting;
    fitting.emplace (*modelContainer);

    for (auto* entry : C_globalCopyBuffer)
    {
        // A refused entry is skipped and the rest still go in; the user gets one warning at the
        // end.
        if (entry == nullptr || entry->nonEditable || ! modelContainer->XallowComponentPaste ((unsigned int) entry->pasteTargetMask))
        {
            notPasted = true;
            continue;
        }

        auto copy = XObjectFactory::XcreateOwned<XSizableComponent> (entry->objectID, modelContainer->XgetContainerObject());

        if (copy == nullptr)
        {
            notPasted = true;
            continue;
        }

        entry->XobjectClone (copy.get(), true);

        if (auto* connectivity = dynamic_cast<XConnectivityComponent*> (copy.get()))
            connectivity->XdisconnectComponent();

        auto* entryContainer = dynamic_cast<XBaseContainer*> (entry);
        auto* copyContainer = dynamic_cast<XBaseContainer*> (copy.get());

        if (entryContainer != nullptr && copyContainer != nullptr)
            entryContainer->XcontainerClone (copyContainer);

        // The original's ID is not carried over. The copy's new ID is read only after the
        // container has taken it.
        copy->componentID = 0;
        copy->x += offset.x;
        copy->y += offset.y;

        // When the container refuses, the copy is still owned here and is deleted on leaving the
        // iteration; ownership is released only after success.
        if (! XdropOrPasteComponentToContainer (copy.get()))
        {
            notPasted = true;
            continue;
        }

        auto* pasted = copy.release();
        copies.add ({ entry->componentID, pasted });
        auto* entryPoints = dynamic_cast<XConnectivityComponent*> (entry);
        auto* pastedPoints = dynamic_cast<XConnectivityComponent*> (pasted);

        if (entryPoints != nullptr && pastedPoints != nullptr)
        {
            pairs.add ({ entryPoints, pastedPoints });
            // The two arrays run in parallel: if original 12 was pasted as 31, both numbers stand
            // at the same index, and a link end that names 12 can be led to 31.
            oldIDs.add (entry->componentID);
            newIDs.add (pasted->componentID);
        }
    }

    // Only the links whose both ends were pasted come back, on the copies, shifted with them.
    for (auto& [entry, pasted] : pairs)
    {
        for (int side = 0; side < 2; ++side)
        {
            const bool outputs = side == 0;
            auto& from = outputs ? entry->outputPoints : entry->inputPoints;
            auto& to = outputs ? pasted->outputPoints : pasted->inputPoints;
            // Entry and copy may differ in their number of points, so only indexes that exist on
            // both sides are visited.
            const int count = juce::jmin (outputs ? entry->outputCount : entry->inputCount, outputs ? pasted->outputCount : pasted->inputCount);

            for (int k = 0; k < count; ++k)
            {
                auto* source = from[k];
                auto* target = to[k];

                if (source == nullptr || target == nullptr || ! source->connected)
                    continue;

                if (! target->XreConnectIOLinksFromPastedObjects (source, oldIDs, newIDs, offset.x, offset.y))
                {
                    XLogger::Xlog (XLOG_ERROR, juce::String (outputs ? "XConnectivityComponent::XreConnectComponentLinksFromPastedObjects: Error conencting Output Point index:"
                                                                     : "XConnectivityComponent::XreConnectComponentLinksFromPastedObjects: Error conencting Input Point index:")
                                                   + juce::String (k));
                    linksLost = true;
                }
            }
        }
    }

    // The copies' bindings follow what was pasted along (the presets the copies hold values
    // for come first), and those the project cannot take as they name it dangle; the user
    // hears which.
    XProjectReferences::XPasteDangling dangling;

    // A container outside any project skips this step, and the result stays empty, so no warning
    // about bindings follows.
    if (auto* project = XProjectContainer::XgetEnclosingProject (modelContainer->XgetContainerObject()))
    {
        juce::Array<std::pair<juce::uint16, XBaseObject*>> pasted;

        for (auto& each : copies)
            pasted.add ({ each.originalID, each.copy });

        dangling = project->XgetReferences().XfollowPaste (pasted, C_copySource);
    }

    // Cleared before XpastedComponents, so that editors reacting there no longer see a paste in
    // progress.
    pasting = false;
    XpastedComponents (copies);
    // Advances even when some or all entries were refused.
    ++C_nextPasteOffset;
    modelContainer->XreArrangeChildDisplayOrder();
    // Ends the size hold explicitly, so the container is fitted before any message box appears and
    // while the undo group is still open.
    fitting.reset();

    // At most one of these two warnings is shown; objects that were not pasted take precedence
    // over lost links.
    if (notPasted || linksLost)
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (notPasted ? XClipboardRows::notPasted : XClipboardRows::linksLost));

    // One box for what the paste could not take as the copies name it.
    juce::StringArray unbound;

    if (dangling.bindings == 1)
        unbound.add (XLiteral::XformatLiteral (XMessageRow::pastedBindingNamedToNothing, { dangling.holders.joinIntoString ("\n") }));
    else if (dangling.bindings > 1)
        unbound.add (XLiteral::XformatLiteral (XMessageRow::pastedBindingsNamedToNothing,
                                               { juce::String (dangling.bindings), dangling.holders.joinIntoString ("\n") }));

    if (! dangling.presetsLeftOut.isEmpty())
        unbound.add (XLiteral::XformatLiteral (XMessageRow::pastedPresetsWithoutNumber, { dangling.presetsLeftOut.joinIntoString ("\n") }));

    if (! unbound.isEmpty())
        XMessageBox::XshowWarningMessage (unbound.joinIntoString ("\n\n"));

    if (undoable != nullptr)
        undoable->grouping = false;

    // Switched off again so that objects created later are not selected by themselves; the
    // property sheet is then refreshed from the pasted selection.
    autoSelectNewComponent = false;
    xupdatePropertyEditor (editingState);
}
