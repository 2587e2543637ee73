#include "ids/XUniqueName.h"

#include "services/XLogger.h"

#include <limits>
#include <string>

namespace XUniqueNameDetail
{
    /** The candidate after a taken name: its trailing number raised when a "_", "-" or blank
        stands before the number's own digits ("Gain 7" to "Gain 8", "Gain-0" to "Gain-1"),
        else the name with "-1" appended. Worked on the name's UTF-8 bytes: the digits and the
        separators are ASCII, and no byte of a longer character is one of them. */
    juce::String nextCandidate (const juce::String& name)
    {
        const char* const begin = name.toRawUTF8();
        const char* const end = begin + name.getNumBytesAsUTF8();
        const char* digitStart = end;

        while (digitStart > begin && digitStart[-1] >= '0' && digitStart[-1] <= '9')
            --digitStart;

        juce::uint64 magnitude = 0;
        bool overflow = false;

        for (auto* digit = digitStart; digit < end; ++digit)
        {
            if (magnitude > (std::numeric_limits<juce::int64>::max() - 9) / 10)
                overflow = true;
            else
                magnitude = magnitude * 10 + (juce::uint64) (*digit - '0');
        }

        if (overflow || (magnitude == 0 && (end == begin || end[-1] != '0')))
            return name + "-1";

        // Leading zeros are no part of the number: "Amp 007" keeps them and becomes "Amp 007-1".
        int numberLength = 1;

        for (auto rest = magnitude; rest >= 10; rest /= 10)
            ++numberLength;

        const char* const prefixEnd = end - numberLength;

        if (prefixEnd == begin || (prefixEnd[-1] != '_' && prefixEnd[-1] != '-' && prefixEnd[-1] != ' '))
            return name + "-1";

        std::string text (begin, prefixEnd);
        text += std::to_string (magnitude + 1);
        return juce::String (juce::CharPointer_UTF8 (text.data()), juce::CharPointer_UTF8 (text.data() + text.size()));
    }
}

juce::uint64 XUniqueName::XnameKey (const juce::String& name)
{
    // The string's own 64-bit hash of its upper-cased text (key x 101 + code point), made
    // without the upper-cased copy: every name a load adds passes here twice.
    juce::uint64 key = 0;

    for (auto text = name.getCharPointer(); ! text.isEmpty();)
    {
        const auto c = text.getAndAdvance();
        const auto upper = c < 0x80 ? (c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c) : juce::CharacterFunctions::toUpperCase (c);
        key = key * 101 + (juce::uint64) upper;
    }

    return key;
}

void XUniqueName::XaddName (const juce::String& name)
{
    if (! keys.insert (XnameKey (name), true))
        XLogger::Xlog (XLOG_ERROR, "XUniqueName::XaddName: Duplicate name already exists Name=\"" + name + "\"");
}

bool XUniqueName::XisNameUsed (const juce::String& name) const
{
    return keys.contains (XnameKey (name));
}

bool XUniqueName::XisNameUsedByAnother (const juce::String& name, const juce::String& ownName) const
{
    return ! XisSameName (name, ownName) && XisNameUsed (name);
}

void XUniqueName::XreleaseName (const juce::String& name)
{
    if (keys.erase (XnameKey (name)))
        ++releases;
}

void XUniqueName::XclearNames()
{
    keys.clear();
    chainEnds.clear();
    ++releases;
}

juce::String XUniqueName::XfirstFreeName (const juce::String& name)
{
    if (! XisNameUsed (name))
        return name;

    auto& end = chainEnds[name];
    auto candidate = (end.releases == releases && end.candidate.isNotEmpty()) ? end.candidate : name;

    // Each candidate is asked once: the next one is derived from a candidate already known taken.
    while (XisNameUsed (candidate))
        candidate = XUniqueNameDetail::nextCandidate (candidate);

    end = { candidate, releases };
    return candidate;
}

juce::String XUniqueName::XgenerateName (const juce::String& name) const
{
    return XisNameUsed (name) ? XUniqueNameDetail::nextCandidate (name) : name;
}
