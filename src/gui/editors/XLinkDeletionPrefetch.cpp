/*
 * Spreads the cache fetches for a run of link deletions over the calls that come before them, as a
 * pipeline six links deep. before() moves the links ahead one step further, and step() follows
 * pointers whose targets an earlier step has asked for, then asks for the next ones. The ring
 * carries what a link has reached from one call to the next, so before() has to run once per
 * deletion with i rising by one. The selection list is consulted before a view is read, so a view
 * must leave it when it is deleted.
 */
#include "gui/editors/XLinkDeletionPrefetch.h"

#include "gui/schematic/XGUIConnectivityComponent.h"
#include "gui/schematic/XGUIIO.h"
#include "gui/schematic/XGUILink.h"
#include "model/core/RUZ.h"
#include "model/core/XConnectivityComponent.h"
#include "model/core/XLink.h"
#include "services/XCachePrefetch.h"

namespace
{
    // Gives the address of the slot without reading it, so the slot itself can be fetched first.
    // An index of -1 or one equal to the size gives null.
    template <typename Element>
    const Element* slotAt (const juce::Array<Element>& list, int index)
    {
        return juce::isPositiveAndBelow (index, list.size()) ? list.begin() + index : nullptr;
    }

    // Reads the slot, so it belongs one step after the fetch of slotAt().
    template <typename Element>
    Element elementAt (const juce::Array<Element>& list, int index)
    {
        return juce::isPositiveAndBelow (index, list.size()) ? list.getUnchecked (index) : nullptr;
    }

    template <typename Element>
    void fetchList (const juce::Array<Element>& list)
    {
        XprefetchBytes (list.begin(), sizeof (Element) * (size_t) list.size());
    }
}

// Links 0 to 5 have no six calls before them, so they run through the whole pipeline here.
// before() then skips them and starts with link 6.
XLinkDeletionPrefetch::XLinkDeletionPrefetch (const juce::Array<XGUILink*>& l, const XSelectionList<XGUILink>& s)
    : links (l), standing (s)
{
    // The first links take the steps they would have had on the calls before the first.
    for (size_t first = 0; first < steps && first < (size_t) links.size(); ++first)
    {
        auto& ahead = ring[first % steps];
        ahead = { links.getUnchecked ((int) first) };

        for (size_t stepIndex = 0; stepIndex < steps; ++stepIndex)
            step (stepIndex, ahead);
    }
}

void XLinkDeletionPrefetch::before (size_t i)
{
    // Link i + steps takes its first step now and link i + 1 its last; link i has had all.
    for (size_t stepIndex = 0; stepIndex < steps; ++stepIndex)
    {
        // With i = 10, step 0 goes to link 16 and step 5 to link 11.
        const size_t j = i + steps - stepIndex;

        if (j < steps || j >= (size_t) links.size())
            continue;   // past the end, or a first link already fetched in full

        auto& ahead = ring[j % steps];

        // Link j takes over the slot of link j - 6, whose turn has come. Assigning a fresh Ahead
        // also clears the pointers that link left behind.
        if (stepIndex == 0)
            ahead = { links.getUnchecked ((int) j) };

        step (stepIndex, ahead);
    }
}

void XLinkDeletionPrefetch::step (size_t stepIndex, Ahead& ahead)
{
    auto* view = ahead.view;

    if (view == nullptr)
        return;

    if (stepIndex == 0)
    {
        // Just the address is used here, so this step needs no check that the view still exists.
        XprefetchObject (view);
        return;
    }

    // A link that went with an earlier one is not read again.
    if (! standing.contains (view))
    {
        // A null view ends the remaining steps for this link until its slot is taken over.
        ahead.view = nullptr;
        return;
    }

    auto* startView = view->sourceView;
    auto* endView = view->destinationView;
    // A link may start at an input point: a nonzero startKind picks the input side. The end is
    // looked up among the input points in either case.
    const juce::Array<XGUIIO*>* startSide = startView == nullptr ? nullptr : (view->startKind != 0 ? &startView->inputPoints : &startView->outputPoints);

    switch (stepIndex)
    {
        case 1:
            // Of a box view, its own part as a component (its repaint) and its list of points.
            if (startSide != nullptr)
            {
                XprefetchObject<juce::Component> (startView);
                XprefetchObject (startSide);
            }

            if (endView != nullptr)
            {
                XprefetchObject<juce::Component> (endView);
                XprefetchObject (&endView->inputPoints);
            }

            XprefetchBytes (view->XgetModel(), sizeof (XLink));
            break;

        case 2:
            if (startSide != nullptr)
                XprefetchBytes (slotAt (*startSide, view->sourcePointIndex), sizeof (XGUIIO*));

            if (endView != nullptr)
                fetchList (endView->inputPoints);   // the deleted view looks at every input point

            // The cast has to read the model, which is why it waits until the step after the
            // model's fetch. If it gives null, the later steps leave out the model's boxes and
            // points.
            if ((ahead.model = asLink (view->XgetModel())) != nullptr)
            {
                XprefetchBytes (ahead.model->sourceComponent, sizeof (XConnectivityComponent));
                XprefetchBytes (ahead.model->destinationComponent, sizeof (XConnectivityComponent));
            }
            break;

        case 3:
            ahead.startPoint = startSide != nullptr ? elementAt (*startSide, view->sourcePointIndex) : nullptr;
            ahead.endPoint = endView != nullptr ? elementAt (endView->inputPoints, view->destinationPointIndex) : nullptr;
            XprefetchObject (ahead.startPoint);
            XprefetchObject (ahead.endPoint);

            // Of the other input points just the inputLink field is fetched; the end point was
            // fetched whole above.
            if (endView != nullptr)
                for (auto* point : endView->inputPoints)
                    if (point != nullptr && point != ahead.endPoint)
                        XprefetchBytes (&point->inputLink, sizeof (point->inputLink));

            if (ahead.model != nullptr)
            {
                ahead.startBox = asBox (ahead.model->sourceComponent);
                ahead.endBox = asBox (ahead.model->destinationComponent);

                // On the model side, behavior 0 means the link starts at an output point of its
                // box, another value at an input point.
                if (ahead.startBox != nullptr)
                    XprefetchBytes (slotAt (ahead.model->behavior == 0 ? ahead.startBox->outputPoints : ahead.startBox->inputPoints, ahead.model->sourceIndex), sizeof (RUZ*));

                if (ahead.endBox != nullptr)
                    XprefetchBytes (slotAt (ahead.endBox->inputPoints, ahead.model->destinationIndex), sizeof (RUZ*));
            }
            break;

        case 4:
            // The model points through the boxes, as the model link's disconnection finds them.
            if (ahead.startBox != nullptr)
                XprefetchBytes (elementAt (ahead.model->behavior == 0 ? ahead.startBox->outputPoints : ahead.startBox->inputPoints, ahead.model->sourceIndex), sizeof (RUZ));

            if (ahead.endBox != nullptr)
                XprefetchBytes (elementAt (ahead.endBox->inputPoints, ahead.model->destinationIndex), sizeof (RUZ));

            if (ahead.startPoint != nullptr)
            {
                fetchList (ahead.startPoint->outputLinks);
                fetchList (ahead.startPoint->inOutSourceLinks);
            }
            break;

        default:
            // The last step, one call before the link's own turn: the start view's model point was
            // fetched with nothing before this, so its lists are reached through the view fetched
            // in step 3.
            if (auto* point = ahead.startPoint != nullptr ? asPoint (ahead.startPoint->XgetModel()) : nullptr)
            {
                fetchList (point->listeners);
                fetchList (point->outputLinks);
                fetchList (point->inOutSourceLinks);
            }
            break;
    }
}
