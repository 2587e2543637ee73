#pragma once

#include <juce_core/juce_core.h>

/** The text rules shared by the readers and writers of definition files and protocol
    descriptions: attributes are found by exact name (the first of two equal names counts),
    numbers read as C atoi reads them, flags are true only for the exact text "TRUE", and
    writers put each attribute as a blank, the name, an equals sign and the quoted value. */
class XDefinitionText
{
public:
    XDefinitionText() = delete;

    /** The attribute's text; empty when the element or the attribute is missing. */
    static juce::String XreadText (const juce::XmlElement* element, juce::StringRef name);

    /** The leading decimal integer of the attribute (optional blanks and sign); 0 when the
        text has no digits, absent when the attribute is missing. */
    static int XreadInt (const juce::XmlElement* element, juce::StringRef name, int absent = 0);

    /** True only for the exact text "TRUE". */
    static bool XreadFlag (const juce::XmlElement* element, juce::StringRef name);

    /** Every hexadecimal digit of the text in order, other characters skipped (32 bits). */
    static juce::uint32 XhexValue (const juce::String& text);

    /** The leading decimal integer of a text. */
    static int XatoiOf (const juce::String& text);

    /** The leading 64-bit decimal integer of a text, unsigned and signed (strtoull, strtoll). */
    static juce::uint64 XatoullOf (const juce::String& text);
    static juce::int64 XatollOf (const juce::String& text);

    /** The leading decimal floating-point number of a text (0 when there is none). */
    static double XatofOf (const juce::String& text);

    /** Splits at blanks, tabs, CR and LF. Every separator ends a token, so two separators in
        a row, a leading and a trailing separator give empty tokens; an empty text gives none.
        With quotes, a double quote keeps separators inside a token and stays part of it. */
    static juce::StringArray XsplitTokens (const juce::String& text, bool quotes = false);

    /** The bytes of a list of hexadecimal tokens (XsplitTokens; each token gives the low
        8 bits of its hexadecimal digits, an empty token the byte 0). */
    static juce::MemoryBlock XbytesOfHexTokens (const juce::String& text);

    /** Writes one attribute piece: a blank, the name, "=", the value in double quotes. The
        value is written as given (escape it first where the Part asks for escaping). */
    static bool XwriteAttribute (juce::OutputStream* stream, const juce::String& name, const juce::String& value);

    /** The same with the value escaped for XML. */
    static bool XwriteEscapedAttribute (juce::OutputStream* stream, const juce::String& name, const juce::String& value);

    /** Writes the text as it stands. */
    static bool Xwrite (juce::OutputStream* stream, const juce::String& text);

    /** The 64-bit name hash: h = h x 101 + code point over the text, from 0, wrapping. */
    static juce::uint64 XnameHash (const juce::String& text);
};
