#include "model/core/XReleasedIDTable.h"

#include <algorithm>

XReleasedIDTable::XReleasedIDTable (int initialSlots)
    : slots ((size_t) juce::jmax (1, initialSlots))
{
}

int XReleasedIDTable::slotOf (juce::int16 key, int slotCount) noexcept
{
    return (int) ((juce::uint32) (juce::int32) key % (juce::uint32) slotCount);
}

bool XReleasedIDTable::contains (juce::int16 key) const
{
    const auto& chain = slots[(size_t) slotOf (key, getNumSlots())];
    return std::any_of (chain.begin(), chain.end(), [key] (const Entry& e) { return e.key == key; });
}

void XReleasedIDTable::set (juce::int16 key, juce::uint16 value)
{
    const int slot = slotOf (key, getNumSlots());
    auto& chain = slots[(size_t) slot];

    for (auto& entry : chain)
    {
        if (entry.key == key)
        {
            entry.value = value;
            firstCandidateSlot = juce::jmin (firstCandidateSlot, slot);
            return;
        }
    }

    chain.push_back ({ key, value });
    firstCandidateSlot = juce::jmin (firstCandidateSlot, slot);

    if (++count > (getNumSlots() * 3) / 2)
        remap (getNumSlots() * 2);
}

void XReleasedIDTable::remove (juce::int16 key)
{
    auto& chain = slots[(size_t) slotOf (key, getNumSlots())];
    const auto end = std::remove_if (chain.begin(), chain.end(), [key] (const Entry& e) { return e.key == key; });
    count -= (int) (chain.end() - end);
    chain.erase (end, chain.end());
}

bool XReleasedIDTable::takeFirstNonZero (juce::int16& key, juce::uint16& value)
{
    for (int slot = firstCandidateSlot; slot < getNumSlots(); ++slot)
    {
        auto& chain = slots[(size_t) slot];

        for (auto entry = chain.rbegin(); entry != chain.rend(); ++entry)
        {
            if (entry->value != 0)
            {
                key = entry->key;
                value = entry->value;
                chain.erase (std::next (entry).base());
                --count;
                firstCandidateSlot = slot;
                return true;
            }
        }
    }

    firstCandidateSlot = getNumSlots();
    return false;
}

void XReleasedIDTable::forEach (const std::function<void (juce::int16, juce::uint16)>& visit) const
{
    for (const auto& chain : slots)
        for (auto entry = chain.rbegin(); entry != chain.rend(); ++entry)
            visit (entry->key, entry->value);
}

void XReleasedIDTable::remap (int newSlotCount)
{
    // As the map does it: the old slots from the last down, each chain from its head, every
    // entry put at the head of its new slot.
    std::vector<Chain> remapped ((size_t) newSlotCount);

    for (auto chain = slots.rbegin(); chain != slots.rend(); ++chain)
        for (auto entry = chain->rbegin(); entry != chain->rend(); ++entry)
            remapped[(size_t) slotOf (entry->key, newSlotCount)].push_back (*entry);

    slots.swap (remapped);
    firstCandidateSlot = 0;
}
