#pragma once

#include <juce_core/juce_core.h>

/** Reading and writing helpers shared by the XML forms of the model objects. */
namespace XModelText
{
    /** The C library's atoi over a text: leading blanks, an optional sign, then digits; 0 when
        no digit follows. Values beyond the 32-bit range are clamped instead of overflowing. */
    int atoi (const juce::String& text);

    /** atoi of the first attribute of that exact name; the fallback when it is absent. */
    int readInt (const juce::XmlElement* element, const juce::String& name, int fallback = 0);

    /** True exactly when the attribute holds "TRUE". */
    bool readFlag (const juce::XmlElement* element, const juce::String& name);

    /** The attribute's text, or the fallback when it is absent. */
    juce::String readText (const juce::XmlElement* element, const juce::String& name, const juce::String& fallback = {});

    /** Writes the text's UTF-8 bytes; false when the stream refuses them. */
    bool write (juce::OutputStream* stream, const juce::String& text);

    /** Writes tag, value and the closing quote in one write. */
    bool writeAttribute (juce::OutputStream* stream, const juce::String& tag, const juce::String& value);

    /** The same with the value escaped for an XML attribute. */
    bool writeTextAttribute (juce::OutputStream* stream, const juce::String& tag, const juce::String& value);
}
