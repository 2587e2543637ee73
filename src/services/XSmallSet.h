#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

/** A set of small values (numbers, keys) kept sorted in one array: up to `InPlace` values
    inside the object, more on the heap. A set of a value or two allocates nothing, where a
    node-based set allocates a node for every value; emptying it keeps the heap array for the
    values that come next. Answers as std::set for the operations it has, walks in ascending
    order. A moved-from set is empty. No lock of its own. */
template <typename Value, size_t InPlace>
class XSmallSet
{
public:
    static_assert (InPlace > 0);

    using const_iterator = const Value*;

    XSmallSet() = default;
    XSmallSet (const XSmallSet&) = default;
    XSmallSet& operator= (const XSmallSet&) = default;

    XSmallSet (XSmallSet&& other) noexcept
        : inPlace (other.inPlace), onHeap (std::move (other.onHeap)), used (other.used)
    {
        other.onHeap.clear();
        other.used = 0;
    }

    XSmallSet& operator= (XSmallSet&& other) noexcept
    {
        if (this != &other)
        {
            inPlace = other.inPlace;
            onHeap = std::move (other.onHeap);
            used = other.used;
            other.onHeap.clear();
            other.used = 0;
        }

        return *this;
    }

    /** Adds the value; false (nothing changed) when it is there already. */
    bool insert (const Value& value)
    {
        // The usual case: the first value, or one above all the others, while there is room.
        if (used < InPlace && (used == 0 || inPlace[used - 1] < value))
        {
            inPlace[used++] = value;
            return true;
        }

        auto* first = data();
        auto* last = first + used;
        auto* at = std::lower_bound (first, last, value);

        if (at != last && ! (value < *at))
            return false;

        const auto index = (size_t) (at - first);

        if (used < InPlace)
        {
            std::move_backward (at, last, last + 1);
            *at = value;
        }
        else
        {
            // The values stand on the heap from the first one beyond those kept in place.
            if (used == InPlace)
                onHeap.assign (inPlace.begin(), inPlace.end());

            onHeap.insert (onHeap.begin() + (std::ptrdiff_t) index, value);
        }

        ++used;
        return true;
    }

    /** Takes the value out; 1 when it was in the set, else 0. */
    size_t erase (const Value& value)
    {
        auto* first = data();
        auto* last = first + used;
        auto* at = std::lower_bound (first, last, value);

        if (at == last || value < *at)
            return 0;

        if (used > InPlace)
        {
            onHeap.erase (onHeap.begin() + (at - first));

            // Back in place once they fit.
            if (used - 1 == InPlace)
            {
                std::copy (onHeap.begin(), onHeap.end(), inPlace.begin());
                onHeap.clear();
            }
        }
        else
        {
            std::move (at + 1, last, at);
        }

        --used;
        return 1;
    }

    /** 1 when the value is in the set, else 0. */
    size_t count (const Value& value) const noexcept    { return std::binary_search (begin(), end(), value) ? 1 : 0; }

    size_t size() const noexcept                        { return used; }
    bool empty() const noexcept                         { return used == 0; }

    void clear() noexcept
    {
        onHeap.clear();
        used = 0;
    }

    const_iterator begin() const noexcept               { return data(); }
    const_iterator end() const noexcept                 { return data() + used; }

private:
    Value* data() noexcept                              { return used <= InPlace ? inPlace.data() : onHeap.data(); }
    const Value* data() const noexcept                  { return used <= InPlace ? inPlace.data() : onHeap.data(); }

    std::array<Value, InPlace> inPlace {};
    std::vector<Value> onHeap;
    size_t used = 0;
};
