#include "model/XModelText.h"

#include "services/XUtility.h"
#include "services/XXMLUtility.h"

namespace XModelText
{
    int atoi (const juce::String& text)
    {
        return XUtility::XatoiText (text);
    }

    int readInt (const juce::XmlElement* element, const juce::String& name, int fallback)
    {
        if (element == nullptr || ! element->hasAttribute (name))
            return fallback;

        return atoi (element->getStringAttribute (name));
    }

    bool readFlag (const juce::XmlElement* element, const juce::String& name)
    {
        return element != nullptr && element->getStringAttribute (name) == "TRUE";
    }

    juce::String readText (const juce::XmlElement* element, const juce::String& name, const juce::String& fallback)
    {
        if (element == nullptr || ! element->hasAttribute (name))
            return fallback;

        return element->getStringAttribute (name);
    }

    bool write (juce::OutputStream* stream, const juce::String& text)
    {
        return XXMLUtility::XappendText (stream, text);
    }

    bool writeAttribute (juce::OutputStream* stream, const juce::String& tag, const juce::String& value)
    {
        return write (stream, tag + value + "\"");
    }

    bool writeTextAttribute (juce::OutputStream* stream, const juce::String& tag, const juce::String& value)
    {
        return writeAttribute (stream, tag, XXMLUtility::XconvertTextForXML (value));
    }
}
