#include "ids/XUniqueName.h"

#include "services/XLogger.h"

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
    if (! keys.insert (XnameKey (name)).second)
        XLogger::Xlog (XLOG_ERROR, "XUniqueName::XaddName: Duplicate name already exists Name=\"" + name + "\"");
}

bool XUniqueName::XisNameUsed (const juce::String& name) const
{
    return keys.count (XnameKey (name)) > 0;
}

void XUniqueName::XreleaseName (const juce::String& name)
{
    if (keys.erase (XnameKey (name)) > 0)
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

    while (XisNameUsed (candidate))
        candidate = XgenerateName (candidate);

    end = { candidate, releases };
    return candidate;
}

juce::String XUniqueName::XgenerateName (const juce::String& name) const
{
    if (! XisNameUsed (name))
        return name;

    // The trailing decimal digits, negative when a "-" stands before them.
    int digitStart = name.length();

    while (digitStart > 0 && juce::CharacterFunctions::isDigit (name[digitStart - 1]))
        --digitStart;

    const auto digits = name.substring (digitStart);
    juce::uint64 magnitude = 0;
    bool overflow = false;

    for (auto c : digits)
    {
        if (magnitude > (std::numeric_limits<juce::int64>::max() - 9) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + (juce::uint64) (c - '0');
    }

    const bool negative = digits.isNotEmpty() && digitStart > 0 && name[digitStart - 1] == '-';

    if (magnitude == 0 && ! name.endsWithChar ('0'))
        return name + "-1";

    if (overflow)
        return name + "-1";

    const auto numberText = (negative ? "-" : "") + juce::String (magnitude);
    const int cut = numberText.length() - (negative ? 1 : 0);
    const auto prefix = name.dropLastCharacters (cut);

    if (prefix.endsWithChar ('_') || prefix.endsWithChar ('-') || prefix.endsWithChar (' '))
        return prefix + juce::String (magnitude + 1);

    return name + "-1";
}
