#pragma once

#include "gui/editors/XSelectionList.h"
#include "services/XSameClassCast.h"

#include <array>

class XConnectivityComponent;
class XGUIConnectivityComponent;
class XGUIIO;
class XGUILink;
class XLink;
class RUZ;

/** While selected links are deleted one after another, fetches into the cache what deleting
    each of the next few will touch: its view and model, both boxes, both points and their
    views, and the lists these keep of links and listeners. On a large canvas those lie spread
    over more memory than the cache holds, and each link waited for them one after another
    (deleting 2,000 links cost about twice as much per link as 500). Each object is reached
    through the one before it, so a link is taken one step deeper on each of the calls before
    its own turn. Hints only: nothing is changed, and a link no longer selected is skipped. */
class XLinkDeletionPrefetch
{
public:
    /** `links` in the order they will be deleted; `standing` holds those not yet gone. */
    XLinkDeletionPrefetch (const juce::Array<XGUILink*>& links, const XSelectionList<XGUILink>& standing);

    /** Call before deleting links[i], for every i in order. */
    void before (size_t i);

private:
    /** What one link ahead has reached so far, filled step by step. */
    struct Ahead
    {
        XGUILink* view = nullptr;
        XLink* model = nullptr;
        XGUIIO* startPoint = nullptr;
        XGUIIO* endPoint = nullptr;
        XConnectivityComponent* startBox = nullptr;
        XConnectivityComponent* endBox = nullptr;
    };

    static constexpr size_t steps = 6;

    void step (size_t stepIndex, Ahead& ahead);

    const juce::Array<XGUILink*>& links;
    const XSelectionList<XGUILink>& standing;
    std::array<Ahead, steps> ring {};   // link j's in slot j % steps while it is ahead

    // The checked cast searched the class tree for each of them, a cost as large as the fetches.
    XClassRunCast<XLink> asLink;
    XClassRunCast<XConnectivityComponent, 2> asBox;
    XClassRunCast<RUZ> asPoint;
};
