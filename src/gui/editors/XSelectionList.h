#pragma once

#include "services/XFlatIndex.h"

#include <juce_core/juce_core.h>

/** One kind of selection on a canvas: the views in the order they were selected, each at most
    once, with a set of the same views beside them so that asking whether a view is selected
    costs no search. An undo brings every restored box back selected, and each of its points
    and link ends asked the whole selection before it was added. Every change goes through the
    members below, which keep the order and the set in step. */
template <typename ViewType>
class XSelectionList
{
public:
    using value_type = ViewType*;
    using const_iterator = ViewType* const*;
    using iterator = const_iterator;

    XSelectionList() = default;

    XSelectionList (std::initializer_list<ViewType*> views)
    {
        for (auto* view : views)
            add (view);
    }

    bool contains (ViewType* view) const { return members.contains (view); }

    /** Appends a view not yet selected; false (and nothing changes) when it already is. */
    bool add (ViewType* view)
    {
        if (! members.insert (view))
            return false;

        order.add (view);
        checkInStep();
        return true;
    }

    bool addIfNotAlreadyThere (ViewType* view) { return add (view); }

    /** Takes a view out, the others keeping their order. */
    void removeAllInstancesOf (ViewType* view)
    {
        if (members.erase (view) && deferring == 0)
            order.removeFirstMatchingValue (view);

        checkInStep();
    }

    /** While one lives, a removal takes the view out of the set at once and out of the order
        in one pass when the last one ends: deleting thousands of selected views took each out
        of the front of the order, shifting all the others. Meanwhile contains() is current, but
        the order may still hold views that were taken out (and may have gone): walk a copy made
        before, never the list itself. */
    class XDeferredRemoval
    {
    public:
        explicit XDeferredRemoval (XSelectionList& l) : list (l) { ++list.deferring; }

        ~XDeferredRemoval()
        {
            if (--list.deferring == 0)
                list.xcompact();
        }

    private:
        XSelectionList& list;
        JUCE_DECLARE_NON_COPYABLE (XDeferredRemoval)
    };

    /** Takes out, in one pass, every view the predicate picks. */
    template <typename Predicate>
    void removeIf (Predicate&& picked)
    {
        order.removeIf ([this, &picked] (ViewType* view)
        {
            if (! members.contains (view))
                return true;   // taken out while removals were deferred: never shown to the predicate

            if (! picked (view))
                return false;

            members.erase (view);
            return true;
        });

        checkInStep();
    }

    void clear()
    {
        order.clear();
        members.clear();
    }

    int size() const noexcept { return order.size(); }
    bool isEmpty() const noexcept { return order.isEmpty(); }

    /** The view at an index, or null beyond the list. */
    ViewType* operator[] (int index) const { return order[index]; }
    ViewType* getFirst() const { return order.getFirst(); }
    ViewType* getLast() const { return order.getLast(); }

    const_iterator begin() const noexcept { return order.begin(); }
    const_iterator end() const noexcept { return order.end(); }

    /** The views in selection order. */
    const juce::Array<ViewType*>& views() const noexcept { return order; }

    bool operator== (const juce::Array<ViewType*>& other) const { return order == other; }
    bool operator== (const XSelectionList& other) const { return order == other.order; }

private:
    /** The set and the order hold the same views; a set entry left behind would answer for a
        view that went (or a new one at its address) without showing in the order. */
    void checkInStep() const { jassert (deferring > 0 || members.size() == (size_t) order.size()); }

    /** Drops from the order the views no longer selected, and the second place of a view that
        was taken out and selected again while removals were deferred. */
    void xcompact()
    {
        XFlatPointerSet<ViewType> seen;
        order.removeIf ([this, &seen] (ViewType* view) { return ! members.contains (view) || ! seen.insert (view); });
        checkInStep();
    }

    juce::Array<ViewType*> order;
    // A flat set: an undo of thousands of boxes adds thousands of points and link ends, and a
    // node per member was an allocation each and a cache miss per look-up.
    XFlatPointerSet<ViewType> members;
    int deferring = 0;
};
