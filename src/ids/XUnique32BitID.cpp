#include "ids/XUnique32BitID.h"

juce::uint32 XUnique32BitID::XnextID (void* owner)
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

    constexpr juce::uint32 allOnes = 0xFFFFFFFFu;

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

void XUnique32BitID::XreleaseID (juce::uint32 id)
{
    used.erase (id);
    released.insert (id);
}
