#include "model/XModelText.h"

#include "services/XXMLUtility.h"

namespace XModelText
{
    int atoi (const juce::String& text)
    {
        auto p = text.getCharPointer();

        while (juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        bool negative = false;

        if (*p == '-' || *p == '+')
        {
            negative = (*p == '-');
            ++p;
        }

        juce::int64 value = 0;

        while (*p >= '0' && *p <= '9')
        {
            value = value * 10 + (int) (*p - '0');

            if (value > (juce::int64) std::numeric_limits<int>::max() + 1)
                value = (juce::int64) std::numeric_limits<int>::max() + 1;

            ++p;
        }

        if (negative)
            value = -value;

        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), value);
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
        if (stream == nullptr)
            return false;

        auto* utf8 = text.toRawUTF8();
        auto size = strlen (utf8);
        return size == 0 || stream->write (utf8, size);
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
