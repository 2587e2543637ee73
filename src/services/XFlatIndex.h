#pragma once

#include "services/XCachePrefetch.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/** A map from small keys (pointers, numbers) to small values in one table of open addressing
    with linear probing: adding and taking out an entry allocate nothing but when the table
    doubles, where a node-based map allocates a node for every entry. At most half the table is
    in use. Keys are placed by Fibonacci hashing of `KeyBits` (a callable giving the key's bits),
    so that dense keys (IDs handed out one after another, objects allocated side by side) do not
    stand in one long run, which every removal would walk to its end. No lock of its own. */
template <typename Key, typename Value, typename KeyBits>
class XFlatIndex
{
public:
    /** The value of the key, or null. */
    Value* find (const Key& key) noexcept
    {
        const auto at = locate (key);
        return at == npos ? nullptr : &table[at].value;
    }

    const Value* find (const Key& key) const noexcept
    {
        const auto at = locate (key);
        return at == npos ? nullptr : &table[at].value;
    }

    bool contains (const Key& key) const noexcept    { return locate (key) != npos; }

    /** Starts fetching the key's home slot into the cache, for a look-up, insert or erase of the
        key soon after; changes nothing. A table larger than the cache made each of those wait
        for memory, as the keys' homes are spread over all of it. */
    void prefetch (const Key& key) const noexcept
    {
        if (table.empty())
            return;

        XprefetchBytes (&table[home (key)], sizeof (table[0]), true);
    }

    /** Adds the entry; false (nothing changed) when the key is there already. */
    bool insert (const Key& key, const Value& value)
    {
        const auto at = slotOf (key);

        if (table[at].used)
            return false;

        add (at, key, value);
        return true;
    }

    /** Adds the entry, or replaces the value of the key's entry. */
    void set (const Key& key, const Value& value)
    {
        const auto at = slotOf (key);

        if (table[at].used)
            table[at].value = value;
        else
            add (at, key, value);
    }

    /** Takes the key's entry out; false when there is none. */
    bool erase (const Key& key) noexcept
    {
        const auto at = locate (key);

        if (at == npos)
            return false;

        eraseAt (at);
        return true;
    }

    /** Takes out every entry the predicate picks (called with key and value). */
    template <typename Picked>
    void eraseIf (Picked&& picked)
    {
        for (size_t at = 0; at < table.size();)
        {
            // An entry moved into the emptied place is looked at again.
            if (table[at].used && picked (table[at].key, table[at].value))
                eraseAt (at);
            else
                ++at;
        }
    }

    void clear() noexcept
    {
        table.clear();
        count = 0;
    }

    size_t size() const noexcept { return count; }

private:
    struct Slot
    {
        Key key {};
        Value value {};
        bool used = false;
    };

    static constexpr size_t npos = ~(size_t) 0;

    size_t home (const Key& key) const noexcept
    {
        return (size_t) (((std::uint64_t) KeyBits() (key) * 0x9E3779B97F4A7C15ull) >> shift);
    }

    size_t locate (const Key& key) const noexcept
    {
        if (table.empty())
            return npos;

        for (auto at = home (key);; at = (at + 1) & (table.size() - 1))
        {
            if (! table[at].used)
                return npos;

            if (table[at].key == key)
                return at;
        }
    }

    /** The key's slot, or the free slot that ends the key's run: one walk serves both the look-up
        and the placing. Makes the first table. */
    size_t slotOf (const Key& key)
    {
        if (table.empty())
            grow (16);

        auto at = home (key);

        while (table[at].used && ! (table[at].key == key))
            at = (at + 1) & (table.size() - 1);

        return at;
    }

    /** Fills the free slot found for the key, or places it anew when the table must double first. */
    void add (size_t at, const Key& key, const Value& value)
    {
        if ((count + 1) * 2 > table.size())
        {
            grow (table.size() * 2);
            place ({ key, value, true });
        }
        else
        {
            table[at] = { key, value, true };
        }

        ++count;
    }

    void place (const Slot& slot)
    {
        auto at = home (slot.key);

        while (table[at].used)
            at = (at + 1) & (table.size() - 1);

        table[at] = slot;
    }

    /** Empties a slot and moves up the later entries of its run that may stand there. */
    void eraseAt (size_t at) noexcept
    {
        const auto mask = table.size() - 1;
        table[at] = {};
        --count;

        for (auto next = (at + 1) & mask; table[next].used; next = (next + 1) & mask)
        {
            // The entry stays when its home lies cyclically in (at, next].
            if (((next - home (table[next].key)) & mask) >= ((next - at) & mask))
            {
                table[at] = table[next];
                table[next] = {};
                at = next;
            }
        }
    }

    void grow (size_t size)
    {
        std::vector<Slot> old (size);
        old.swap (table);
        shift = 64;

        for (auto s = size; s > 1; s >>= 1)
            --shift;

        for (const auto& slot : old)
            if (slot.used)
                place (slot);
    }

    std::vector<Slot> table;
    size_t count = 0;
    int shift = 64;     // 64 less the power of two of the table's size
};

/** The bits of a pointer key. */
struct XPointerKeyBits
{
    template <typename T>
    std::uintptr_t operator() (const T* pointer) const noexcept { return reinterpret_cast<std::uintptr_t> (pointer); }
};

/** A set of pointers in one flat table (see XFlatIndex): a node-based set allocates a node per
    member, and with thousands of members each look-up chases a node somewhere in the heap. */
template <typename T>
class XFlatPointerSet
{
public:
    bool contains (const T* pointer) const noexcept   { return index.contains (pointer); }

    /** Adds the pointer; false when it is a member already. */
    bool insert (const T* pointer)                    { return index.insert (pointer, true); }

    template <typename Iterator>
    void insert (Iterator first, Iterator last)
    {
        for (; first != last; ++first)
            insert (*first);
    }

    /** Takes the pointer out; false when it was no member. */
    bool erase (const T* pointer) noexcept            { return index.erase (pointer); }

    void clear() noexcept                             { index.clear(); }
    size_t size() const noexcept                      { return index.size(); }
    bool empty() const noexcept                       { return index.size() == 0; }

private:
    XFlatIndex<const T*, bool, XPointerKeyBits> index;
};
