#pragma once

#include "services/XFlatIndex.h"

#include <juce_core/juce_core.h>

#include <unordered_map>

/** Keeps names unique without regard to letter case and derives a free name from a taken one.
    Names are kept as 64-bit keys of their upper-cased text, not as text. */
class XUniqueName
{
public:
    XUniqueName() = default;

    /** Registers the name; a name already registered is logged and left as it is. */
    void XaddName (const juce::String& name);

    /** Whether the name (in any letter case) is registered. */
    bool XisNameUsed (const juce::String& name) const;

    /** Whether a rename from ownName to name would take a name another holds: the holder's own
        name in another letter case is not another's ("Stage Left" to "Stage left"). */
    bool XisNameUsedByAnother (const juce::String& name, const juce::String& ownName) const;

    /** Whether the two names are one name here (they differ in letter case at most). */
    static bool XisSameName (const juce::String& a, const juce::String& b) { return XnameKey (a) == XnameKey (b); }

    /** A candidate derived from the name: the name itself when it is free, else the name with
        its trailing number raised ("Gain 7" to "Gain 8") or "-1" appended. Registers nothing. */
    juce::String XgenerateName (const juce::String& name) const;

    /** The first free name of the chain name, XgenerateName (name), ... : the name itself when
        it is free. Registers nothing. Remembers where each chain ended, so that many copies of
        one name cost one probe each instead of one per copy before them. */
    juce::String XfirstFreeName (const juce::String& name);

    /** Unregisters the name; an unknown name is ignored. */
    void XreleaseName (const juce::String& name);

    /** Unregisters every name. */
    void XclearNames();

    /** The key of a name: key = key x 101 + code point over its upper-cased text. */
    static juce::uint64 XnameKey (const juce::String& name);

private:
    struct KeyBits
    {
        juce::uint64 operator() (juce::uint64 key) const noexcept { return key; }
    };

    // One flat table: a load registers every object's name once and asks for it once more, and
    // a node-based set made an allocation and two dependent memory reads of each.
    XFlatIndex<juce::uint64, bool, KeyBits> keys;

    // Where a chain's last walk ended, valid while no name has been released since (names
    // only added keep every earlier candidate of the chain taken).
    struct ChainEnd
    {
        juce::String candidate;
        juce::uint64 releases = 0;
    };

    std::unordered_map<juce::String, ChainEnd> chainEnds;
    juce::uint64 releases = 0;

    JUCE_DECLARE_NON_COPYABLE (XUniqueName)
};
