#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

/** An owning list of objects that mostly holds one or two (a control's bound parameters): up
    to `InPlace` pointers inside the object, more on the heap, so such a list allocates nothing
    of its own where an array allocated its block at the first add (each copy of an expanded
    window paid that). Answers as juce::OwnedArray for the operations it has: the list owns
    what it holds and deletes it when cleared, when an object is removed with deletion and on
    its own destruction; an index outside the list reads as null. Not copyable. No lock of its
    own. */
template <typename Object, size_t InPlace>
class XSmallOwnedArray
{
public:
    static_assert (InPlace > 0);

    XSmallOwnedArray() = default;
    XSmallOwnedArray (const XSmallOwnedArray&) = delete;
    XSmallOwnedArray& operator= (const XSmallOwnedArray&) = delete;
    ~XSmallOwnedArray()                                 { clear (true); }

    /** Appends the object (null too, as an array would) and returns it. */
    Object* add (Object* object)
    {
        if (used < InPlace)
        {
            inPlace[used++] = object;
            return object;
        }

        // Beyond the room in place every pointer stands on the heap.
        if (used == InPlace)
            onHeap.assign (inPlace.begin(), inPlace.end());

        onHeap.push_back (object);
        ++used;
        return object;
    }

    int size() const noexcept                           { return (int) used; }
    bool isEmpty() const noexcept                       { return used == 0; }

    Object* operator[] (int index) const noexcept       { return index >= 0 && (size_t) index < used ? data()[index] : nullptr; }
    Object* getUnchecked (int index) const noexcept     { return data()[index]; }
    Object* getFirst() const noexcept                   { return used > 0 ? data()[0] : nullptr; }
    Object* getLast() const noexcept                    { return used > 0 ? data()[used - 1] : nullptr; }

    Object* const* begin() const noexcept               { return data(); }
    Object* const* end() const noexcept                 { return data() + used; }

    int indexOf (const Object* object) const noexcept
    {
        const auto at = std::find (begin(), end(), object);
        return at != end() ? (int) (at - begin()) : -1;
    }

    bool contains (const Object* object) const noexcept { return indexOf (object) >= 0; }

    /** Empties the list, deleting the objects (the last first) unless told not to. */
    void clear (bool deleteObjects = true)
    {
        while (used > 0)
        {
            auto* last = data()[used - 1];
            shrinkBy1();

            if (deleteObjects)
                delete last;
        }

        onHeap.clear();
    }

    /** Takes out the entry at the index (nothing for one outside), deleting its object unless
        told not to. */
    void remove (int index, bool deleteObject = true)
    {
        if (index < 0 || (size_t) index >= used)
            return;

        auto* object = data()[index];
        auto* first = data();
        std::move (first + index + 1, first + used, first + index);
        shrinkBy1();

        if (deleteObject)
            delete object;
    }

    /** Takes out the object's first entry, deleting it unless told not to. */
    void removeObject (const Object* object, bool deleteObject = true)
    {
        remove (indexOf (object), deleteObject);
    }

private:
    Object** data() noexcept                            { return used <= InPlace ? inPlace.data() : onHeap.data(); }
    Object* const* data() const noexcept                { return used <= InPlace ? inPlace.data() : onHeap.data(); }

    /** Drops the last entry (already moved or taken), back in place once the rest fit. */
    void shrinkBy1()
    {
        if (used > InPlace)
        {
            onHeap.pop_back();

            if (used - 1 == InPlace)
                std::copy (onHeap.begin(), onHeap.end(), inPlace.begin());
        }

        --used;
    }

    std::array<Object*, InPlace> inPlace {};
    std::vector<Object*> onHeap;
    size_t used = 0;
};
