#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** The component IDs a container's removed children gave back, each mapped to itself. The
    table keeps the layout of a juce::HashMap from short to unsigned short (101 slots at first;
    the key widened with its sign and taken as unsigned, modulo the slot count; a new entry at
    the head of its slot's chain; the slot count doubled once the entries exceed one and a half
    per slot), because the ID handed out again is the first entry of that map's iteration whose
    value is not 0. Finding it does not walk the slots emptied by the IDs handed out before it:
    a container that released thousands of IDs takes them back in time proportional to their
    number, not its square. */
class XReleasedIDTable
{
public:
    explicit XReleasedIDTable (int initialSlots = 101);

    bool contains (juce::int16 key) const;
    int size() const noexcept { return count; }
    int getNumSlots() const noexcept { return (int) heads.size(); }

    /** Adds the entry, or replaces the value of the key's entry where it already stands. */
    void set (juce::int16 key, juce::uint16 value);
    void remove (juce::int16 key);

    /** Takes out the first entry in iteration order whose value is not 0 and gives its key and
        value; false (nothing changed) when there is none. */
    bool takeFirstNonZero (juce::int16& key, juce::uint16& value);

    /** Every entry in iteration order: slots by ascending index, each slot newest first. */
    void forEach (const std::function<void (juce::int16 key, juce::uint16 value)>& visit) const;

private:
    /** An entry of a slot's chain; chains run from the newest entry, linked by node index. */
    struct Node
    {
        juce::int16 key;
        juce::uint16 value;
        int next;
    };

    static constexpr int none = -1;

    static int slotOf (juce::int16 key, int slotCount) noexcept;
    int newNode (juce::int16 key, juce::uint16 value, int next);
    /** Unlinks the node a link points at and keeps it for the next entry. */
    void unlink (int& link) noexcept;
    void remap (int newSlotCount);
    void reserveNodes();

    // Every chain's nodes in one array, each slot holding the index of its newest: a walk for
    // the next ID to hand out reads a few lines of both arrays, where a separate array per slot
    // cost a cache miss for nearly every ID a container took back.
    std::vector<int> heads;
    std::vector<Node> nodes;
    int freeNodes = none;         // nodes of taken-out entries, linked by next
    int count = 0;
    int firstCandidateSlot = 0;   // no slot below holds an entry whose value is not 0
};
