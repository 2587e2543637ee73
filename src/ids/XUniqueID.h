#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <map>
#include <set>

/** Hands out unique numbers from a counter, reusing released ones first. 0 is never handed out
    and stands for no ID. No lock of its own: the owner serialises the calls. */
template <typename IDType, IDType firstID>
class XUniqueIDSequence
{
public:
    /** The next free ID (released ones first), recorded with its owner; 0 when none is left. */
    IDType XnextID (void* owner)
    {
        for (auto id : released)
        {
            if (id == 0)
                continue;

            released.erase (id);
            used[id] = owner;
            nextID = juce::jmax (nextID, id);
            return id;
        }

        constexpr auto allOnes = std::numeric_limits<IDType>::max();

        for (auto id = nextID; id < allOnes; ++id)
        {
            if (used.count (id) == 0)
            {
                used[id] = owner;
                nextID = id;
                return id;
            }
        }

        nextID = allOnes;
        return 0;
    }

    /** Frees the ID for reuse; an ID that is not in use is only remembered as released. */
    void XreleaseID (IDType id)
    {
        used.erase (id);
        released.insert (id);
    }

    bool XisUsed (IDType id) const { return used.count (id) > 0; }

private:
    std::map<IDType, void*> used;
    std::set<IDType> released;
    IDType nextID = firstID;
};

/** 32-bit IDs: the numbers of accepted TCP connections, control-logic TCP blocks, and the
    servers and clients of Lua drivers. */
class XUnique32BitID : public XUniqueIDSequence<juce::uint32, 1u> {};

/** 64-bit IDs, from 2^48 upward: the numbers of Dante devices as the Dante integration first
    sees them. */
class XUnique64BitID : public XUniqueIDSequence<juce::uint64, 0x1000000000000ull> {};
