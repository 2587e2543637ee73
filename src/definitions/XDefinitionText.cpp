/*
 * Converts attribute text to numbers, flags, tokens and bytes, and writes attributes back as text.
 * The attribute readers accept a null element, while the value parsers work on text that is
 * already read. Byte lists are built by splitting the text and taking each piece as hexadecimal.
 * Both attribute writers end in Xwrite, where a null stream becomes a failed write.
 */
#include "definitions/XDefinitionText.h"

#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <cstdlib>

juce::String XDefinitionText::XreadText (const juce::XmlElement* element, juce::StringRef name)
{
    return element != nullptr ? element->getStringAttribute (name) : juce::String();
}

int XDefinitionText::XreadInt (const juce::XmlElement* element, juce::StringRef name, int absent)
{
    // The fallback is for a missing attribute alone; one that is present but empty goes on to the
    // number parser.
    if (element == nullptr || ! element->hasAttribute (name))
        return absent;

    return XUtility::XatoiText (element->getStringAttribute (name));
}

bool XDefinitionText::XreadFlag (const juce::XmlElement* element, juce::StringRef name)
{
    return XreadText (element, name) == "TRUE";
}

juce::uint32 XDefinitionText::XhexValue (const juce::String& text)
{
    // Characters that are not hexadecimal digits drop out, so "12 G4" gives 0x124.
    return (juce::uint32) text.getHexValue32();
}

int XDefinitionText::XatoiOf (const juce::String& text)
{
    return XUtility::XatoiText (text);
}

juce::uint64 XDefinitionText::XatoullOf (const juce::String& text)
{
    return (juce::uint64) std::strtoull (text.toRawUTF8(), nullptr, 10);
}

juce::int64 XDefinitionText::XatollOf (const juce::String& text)
{
    return (juce::int64) std::strtoll (text.toRawUTF8(), nullptr, 10);
}

double XDefinitionText::XatofOf (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    // Remembered before the sign is stepped over, so that the final read still sees it: "-.5"
    // passes the check below and gives -0.5.
    auto start = p;

    if (*p == '-' || *p == '+')
        ++p;

    // Only a text that begins like a number is read; "inf" and "nan" are not numbers here.
    if (! (juce::CharacterFunctions::isDigit (*p) || (*p == '.' && juce::CharacterFunctions::isDigit (p[1]))))
        return 0.0;

    return juce::CharacterFunctions::readDoubleValue (start);
}

juce::StringArray XDefinitionText::XsplitTokens (const juce::String& text, bool quotes)
{
    juce::StringArray tokens;

    if (text.isEmpty())
        return tokens;

    juce::String current;
    bool quoted = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        // The quote itself falls through to the else branch and stays in the token. An unclosed
        // quote makes the rest of the text one token.
        if (quotes && c == '"')
            quoted = ! quoted;

        if (! quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))
        {
            tokens.add (current);
            current.clear();
        }
        else
        {
            current += juce::String::charToString (c);
        }
    }

    // The last token has no separator behind it to end it, so it is added here; "a " gives "a" and
    // an empty token.
    tokens.add (current);
    return tokens;
}

juce::MemoryBlock XDefinitionText::XbytesOfHexTokens (const juce::String& text)
{
    juce::MemoryBlock bytes;

    for (auto& token : XsplitTokens (text))
    {
        const auto byte = (juce::uint8) (XhexValue (token) & 0xff);
        bytes.append (&byte, 1);
    }

    return bytes;
}

bool XDefinitionText::XwriteAttribute (juce::OutputStream* stream, const juce::String& name, const juce::String& value)
{
    return Xwrite (stream, XXMLUtility::C_sspace + name + XXMLUtility::C_sequal + XXMLUtility::C_squot + value + XXMLUtility::C_squot);
}

bool XDefinitionText::XwriteEscapedAttribute (juce::OutputStream* stream, const juce::String& name, const juce::String& value)
{
    return XwriteAttribute (stream, name, XXMLUtility::XconvertTextForXML (value));
}

bool XDefinitionText::Xwrite (juce::OutputStream* stream, const juce::String& text)
{
    return stream != nullptr && XXMLUtility::XappendText (stream, text);
}

juce::uint64 XDefinitionText::XnameHash (const juce::String& text)
{
    juce::uint64 hash = 0;

    // "AB" gives 65 x 101 + 66 = 6631.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        hash = hash * 101u + (juce::uint64) (juce::uint32) *p;

    return hash;
}
