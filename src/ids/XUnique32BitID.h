#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <set>

/** Hands out 32-bit IDs (numbers of accepted TCP connections, control-logic TCP blocks, and
    the servers and clients of Lua drivers). 0 is never handed out and stands for no ID.
    No lock of its own: the owner serialises the calls. */
class XUnique32BitID
{
public:
    XUnique32BitID() = default;

    /** The next free ID (released ones first), recorded with its owner; 0 when none is left. */
    juce::uint32 XnextID (void* owner);

    /** Frees the ID for reuse; an ID that is not in use is only remembered as released. */
    void XreleaseID (juce::uint32 id);

    bool XisUsed (juce::uint32 id) const { return used.count (id) > 0; }

private:
    std::map<juce::uint32, void*> used;
    std::set<juce::uint32> released;
    juce::uint32 nextID = 1;
};
