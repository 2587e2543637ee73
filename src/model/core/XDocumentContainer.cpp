/*
 * Keeps a document's size wrapped around its children and draws the document as a framed DXF page
 * with a title block. An added child widens two stored edges, while a removal, or an add after a
 * move, measures the children again; both ways end in xapplyFittedSize, which adds the margins.
 * While a size-fit hold is on, the resize is put off with a flag and xsizeFitReleased catches up.
 * Printing draws the frame first and moves the origin to its top left corner, which the children
 * of a separate drawing, printed next, rely on.
 */
#include "model/core/XDocumentContainer.h"

#include "model/core/XObjectFactory.h"

#include "model/core/XDxfDocWriter.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XXMLUtility.h"

bool XDocumentContainer::XaddChild (XBaseObject* child)
{
    if (! XUndoableContainer::XaddChild (child))
        return false;

    // A new child can only widen the edges; after a move the old edges may no longer hold.
    if (childMovedSinceFit)
    {
        // The new child is not fitted on its own here: the base has already added it, so the full
        // pass covers it.
        if (sizeFitHolds > 0)
            refitPending = true;
        else
            XresizeDocumentContainerBasedOnChild();

        return true;
    }

    // The edges widen even under a hold; only the resize waits, so adding many children can end in
    // one XsetContainerSize.
    xfitChild (child);

    if (sizeFitHolds > 0)
        sizePending = true;
    else
        xapplyFittedSize();

    return true;
}

void XDocumentContainer::XremoveChild (XBaseObject* child)
{
    XUndoableContainer::XremoveChild (child);

    // The removed child may have held the furthest edge, and the edges don't record whose they
    // are, so only a full pass can shrink them.
    if (sizeFitHolds > 0)
        refitPending = true;
    else
        XresizeDocumentContainerBasedOnChild();
}

void XDocumentContainer::xsizeFitReleased()
{
    // The full fit is tried first because it also applies the size, which settles both flags.
    if (refitPending)
        XresizeDocumentContainerBasedOnChild();
    else if (sizePending)
        xapplyFittedSize();

    refitPending = false;
    sizePending = false;
}

void XDocumentContainer::XchildMoved (XBaseObject*)
{
    // Only notes the move: the size stays as it is until a later add, removal or direct fit.
    childMovedSinceFit = true;
}

void XDocumentContainer::XresizeDocumentContainerBasedOnChild()
{
    // Starting from 0 means that a child lying wholly at negative coordinates adds nothing to the
    // size.
    fittedRight = 0;
    fittedBottom = 0;
    childMovedSinceFit = false;

    for (auto* child : children)
        xfitChild (child);

    xapplyFittedSize();
}

void XDocumentContainer::xfitChild (XBaseObject* child)
{
    // Children are added in runs of few classes (a file's components, a paste).
    thread_local XClassRunCast<XSizableComponent> asSizable;
    auto* sizable = asSizable (child);

    if (sizable == nullptr)
        return;

    // Edges are summed in 64 bits; a child whose edge and margin would pass the largest
    // extent is moved back to it, so sizes, page frames and drawing offsets stay in range.
    juce::int64 right = (juce::int64) sizable->x + sizable->width;
    juce::int64 bottom = (juce::int64) sizable->y + sizable->height;
    const auto inRange = [] (juce::int64 v) { return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v); };

    if (right + C_rightMargin > C_largestExtent || bottom + C_bottomMargin > C_largestExtent)
    {
        if (right + C_rightMargin > C_largestExtent)
        {
            // With a width of 100, an x of 20,000,000 becomes 16,776,816: the edge is then
            // 16,776,916, and the margin of 300 brings it to exactly 16,777,216, the largest
            // extent.
            sizable->x = inRange (C_largestExtent - C_rightMargin - sizable->width);
            right = (juce::int64) sizable->x + sizable->width;
        }

        if (bottom + C_bottomMargin > C_largestExtent)
        {
            sizable->y = inRange (C_largestExtent - C_bottomMargin - sizable->height);
            bottom = (juce::int64) sizable->y + sizable->height;
        }

        XLogger::Xlog (XLOG_WARNING, "XDocumentContainer::XresizeDocumentContainerBasedOnChild: position of component ID " + juce::String ((int) child->componentID)
                                         + " out of range, moved to X=" + juce::String (sizable->x) + " Y=" + juce::String (sizable->y));
    }

    fittedRight = juce::jmax (fittedRight, right);
    fittedBottom = juce::jmax (fittedBottom, bottom);
}

void XDocumentContainer::xapplyFittedSize()
{
    // Without children the edges are 0, so the default minimum of 700 wins over the bare margin; a
    // right edge of 1000 gives a width of 1300.
    XsetContainerSize ((int) juce::jmax<juce::int64> (fittedRight + C_rightMargin, minimumWidth),
                       (int) juce::jmax<juce::int64> (fittedBottom + C_bottomMargin, minimumHeight));
}

bool XDocumentContainer::XloadXMLAttribute (juce::XmlElement* element)
{
    XNamedComponent::XloadXMLAttribute (element);
    title = XXMLUtility::XreadText (element, "DOC_TITLE");
    number = XXMLUtility::XreadText (element, "DOC_NUMBER");
    date = XXMLUtility::XreadText (element, "DOC_DATE");
    return true;
}

bool XDocumentContainer::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XNamedComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    if (title.isNotEmpty() && ! XXMLUtility::XappendEscapedTagValue (stream, " DOC_TITLE=\"", title))
        return false;

    if (number.isNotEmpty() && ! XXMLUtility::XappendEscapedTagValue (stream, " DOC_NUMBER=\"", number))
        return false;

    if (date.isNotEmpty() && ! XXMLUtility::XappendEscapedTagValue (stream, " DOC_DATE=\"", date))
        return false;

    return true;
}

bool XDocumentContainer::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XNamedComponent::XloadPropertyAttributes (list, editing, layout);

    // Has to run after the base call, because it takes out entries that the base may have put into
    // the list.
    for (auto property : { 0, 1, 3, 4, 5, 6, 7, 8, 9, 22 })
        list.XremovePropertyData (property);

    list.XaddPropertyData (156, ! editing, juce::var (title));
    list.XaddPropertyData (157, ! editing, juce::var (number));
    list.XaddPropertyData (158, ! editing, juce::var (date));
    return true;
}

bool XDocumentContainer::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XNamedComponent::XupdatePropertyAttributes (property, value))
        return true;

    // These are the three IDs that XloadPropertyAttributes adds; any other ID that the base didn't
    // take returns false and marks nothing as modified.
    juce::String* field = property == 156 ? &title : property == 157 ? &number : property == 158 ? &date : nullptr;

    if (field == nullptr)
        return false;

    *field = value.toString();
    XpropagateParentModifiedState (true);
    return true;
}

bool XDocumentContainer::XprintDXF (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second, unsigned int& handle)
{
    if (! XprintDXFAttribute (stream, origin, second, handle, 0xFF000000))
        return false;

    if (separateDrawing)
        return XprintContainerDXF (stream, origin, second, handle);

    return true;
}

bool XDocumentContainer::XisProjectDocument (const XBaseObject* object)
{
    auto* document = dynamic_cast<const XDocumentContainer*> (object);
    return document != nullptr && document->XisProjectContainer();
}

void XDocumentContainer::XgetProjectFrameTexts (juce::String& companyName, juce::String& companyAddress, juce::String& author) const
{
    companyName = name;
    companyAddress = {};
    author = {};
}

bool XDocumentContainer::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                                             unsigned int& handle, unsigned int colour)
{
    if (origin == nullptr)
        return false;

    // The figure of the named component part draws nothing for a separate drawing.
    if (! XNamedComponent::XprintDXFAttribute (stream, origin, second, handle, colour))
        return false;

    const int x0 = origin->x, y0 = origin->y;
    const int w = containerWidth, h = containerHeight, r = x0 + w;
    const unsigned int black = 0xFF000000;

    // Children are placed relative to the frame's top left corner.
    origin->y += h;

    using W = XDxfDocWriter;
    // The y axis points up: corners are top left and heights run down from them. The title block
    // fills the bottom right 300 by 200, the very room that C_rightMargin and C_bottomMargin keep
    // free of children.
    bool ok = W::XwriteRectangle (stream, handle, { x0, y0 + h }, w, h, 0, black)
           && W::XwriteRectangle (stream, handle, { r - 300, y0 + 200 }, 300, 200, 0, black);

    for (int lineY : { 80, 60, 40, 20 })
        ok = ok && W::XwriteLine (stream, handle, { r - 300, y0 + lineY }, { r, y0 + lineY }, black);

    // Each caption's y is the top of a row 20 high, and the order has to match the values written
    // further down: title, number, author, date.
    const std::pair<int, int> captions[] = { { 396, 80 }, { 397, 60 }, { 401, 40 }, { 398, 20 } };

    for (auto& caption : captions)
        ok = ok && W::XwriteString (stream, handle, XLabelText::XgetLabel (caption.first), { r - 295, y0 + caption.second },
                                    50, 20, 7.0f, C_dxfMiddleLeft, black);

    if (! ok)
        return false;

    // The values come from the project that holds the document.
    const XBaseObject* candidate = this;
    const XDocumentContainer* project = nullptr;

    while (candidate != nullptr)
    {
        if (XisProjectDocument (candidate))
        {
            project = dynamic_cast<const XDocumentContainer*> (candidate);
            break;
        }

        auto* next = candidate->parent;

        // With no project above it, the page keeps its frame and captions without values, and that
        // counts as success. The climb also ends at the first parent that is neither a component
        // nor the project.
        if (next == nullptr || (dynamic_cast<const XComponent*> (next) == nullptr && ! XisProjectDocument (next)))
            return true;

        candidate = next;
    }

    if (project == nullptr)
        return true;

    juce::String companyName, companyAddress, author;
    project->XgetProjectFrameTexts (companyName, companyAddress, author);

    // The name takes the band from 200 down to 170 and the address the 90 units from there to 80,
    // where the rows begin. Row values start at r - 240, just past the captions, which end at r -
    // 245.
    return W::XwriteString (stream, handle, companyName, { r - 295, y0 + 200 }, 290, 30, 10.0f, C_dxfMiddleCentre, black)
        && W::XwriteString (stream, handle, companyAddress, { r - 295, y0 + 170 }, 290, 90, 8.0f, C_dxfMiddleCentre, black)
        && W::XwriteString (stream, handle, title, { r - 240, y0 + 80 }, 235, 20, 8.0f, C_dxfMiddleLeft, black)
        && W::XwriteString (stream, handle, number, { r - 240, y0 + 60 }, 235, 20, 8.0f, C_dxfMiddleLeft, black)
        && W::XwriteString (stream, handle, author, { r - 240, y0 + 40 }, 235, 20, 8.0f, C_dxfMiddleLeft, black)
        && W::XwriteString (stream, handle, date, { r - 240, y0 + 20 }, 235, 20, 8.0f, C_dxfMiddleLeft, black);
}

std::unique_ptr<XBaseObject> XDocumentContainer::xcreateEditor (QueltoObjectID editorID, XBaseObject* owner)
{
    return XcreateEditorObject (editorID, owner, this);
}
