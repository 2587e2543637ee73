/*
 * Stores released IDs in hash chains whose nodes share one array and link by index, so growth of
 * that array breaks no link. Nodes taken out go to a free list, which newNode uses up before it
 * extends the array. Iteration order decides which ID is handed out next, so the insertion at the
 * head in set and the walk in remap must keep their order.
 */
#include "model/core/XReleasedIDTable.h"

XReleasedIDTable::XReleasedIDTable (int initialSlots)
    : heads ((size_t) juce::jmax (1, initialSlots), none)
{
    reserveNodes();
}

// With 101 slots this reserves 152 nodes: set doubles the slots once the count passes 151, and the
// 152nd entry is stored before that check.
void XReleasedIDTable::reserveNodes()
{
    // Room for every entry until the slots double: a node array grown an entry at a time asked
    // the allocator for ever larger blocks while a container released thousands of children.
    nodes.reserve ((size_t) (getNumSlots() * 3) / 2 + 1);
}

int XReleasedIDTable::slotOf (juce::int16 key, int slotCount) noexcept
{
    // The widening matters for negative keys: -1 becomes 4294967295, which falls in slot 67 of
    // 101.
    return (int) ((juce::uint32) (juce::int32) key % (juce::uint32) slotCount);
}

int XReleasedIDTable::newNode (juce::int16 key, juce::uint16 value, int next)
{
    if (freeNodes == none)
    {
        nodes.push_back ({ key, value, next });
        return (int) nodes.size() - 1;
    }

    const int index = freeNodes;
    freeNodes = nodes[(size_t) index].next;
    nodes[(size_t) index] = { key, value, next };
    return index;
}

void XReleasedIDTable::unlink (int& link) noexcept
{
    // The index is copied first, because link may itself be the next field of another node and is
    // overwritten by the following line.
    const int index = link;
    link = nodes[(size_t) index].next;
    nodes[(size_t) index].next = freeNodes;
    freeNodes = index;
    --count;
}

bool XReleasedIDTable::contains (juce::int16 key) const
{
    for (int n = heads[(size_t) slotOf (key, getNumSlots())]; n != none; n = nodes[(size_t) n].next)
        if (nodes[(size_t) n].key == key)
            return true;

    return false;
}

void XReleasedIDTable::set (juce::int16 key, juce::uint16 value)
{
    const int slot = slotOf (key, getNumSlots());
    auto& head = heads[(size_t) slot];
    // Lowered for a replaced value too, since an entry that held 0 may now hold something to hand
    // out.
    firstCandidateSlot = juce::jmin (firstCandidateSlot, slot);

    for (int n = head; n != none; n = nodes[(size_t) n].next)
    {
        if (nodes[(size_t) n].key == key)
        {
            nodes[(size_t) n].value = value;
            return;
        }
    }

    // A new entry goes to the head of its slot's chain.
    head = newNode (key, value, head);

    if (++count > (getNumSlots() * 3) / 2)
        remap (getNumSlots() * 2);
}

void XReleasedIDTable::remove (juce::int16 key)
{
    for (int* link = &heads[(size_t) slotOf (key, getNumSlots())]; *link != none;)
    {
        // After an unlink the link already names the following node, so only the other branch
        // moves on.
        if (nodes[(size_t) *link].key == key)
            unlink (*link);
        else
            link = &nodes[(size_t) *link].next;
    }
}

bool XReleasedIDTable::takeFirstNonZero (juce::int16& key, juce::uint16& value)
{
    for (int slot = firstCandidateSlot; slot < getNumSlots(); ++slot)
    {
        for (int* link = &heads[(size_t) slot]; *link != none; link = &nodes[(size_t) *link].next)
        {
            const auto& entry = nodes[(size_t) *link];

            if (entry.value != 0)
            {
                key = entry.key;
                value = entry.value;
                unlink (*link);
                firstCandidateSlot = slot;
                return true;
            }
        }
    }

    // Later calls end at once, until set lowers the mark or remap resets it.
    firstCandidateSlot = getNumSlots();
    return false;
}

void XReleasedIDTable::forEach (const std::function<void (juce::int16, juce::uint16)>& visit) const
{
    for (const int head : heads)
        for (int n = head; n != none; n = nodes[(size_t) n].next)
            visit (nodes[(size_t) n].key, nodes[(size_t) n].value);
}

void XReleasedIDTable::remap (int newSlotCount)
{
    // As the map does it: the old slots from the last down, each chain from its head, every
    // entry put at the head of its new slot.
    std::vector<int> remapped ((size_t) newSlotCount, none);

    for (auto head = heads.rbegin(); head != heads.rend(); ++head)
    {
        for (int n = *head; n != none;)
        {
            auto& node = nodes[(size_t) n];
            // Read before node.next is overwritten, or the rest of the old chain would be lost.
            const int next = node.next;
            auto& target = remapped[(size_t) slotOf (node.key, newSlotCount)];
            node.next = target;
            target = n;
            n = next;
        }
    }

    heads.swap (remapped);
    firstCandidateSlot = 0;
    reserveNodes();
}
