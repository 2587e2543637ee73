#include "services/XXMLUtility.h"

#include "services/XUtility.h"

#include <string>
#include <vector>

// A small non-recursive XML parser that builds juce::XmlElement trees the way the framework's
// own reader shapes them (text elements for non-blank text, CR LF read as LF, white-space-only
// text dropped, the five entities matched ignoring case), but that checks its input first and
// can neither loop nor read beyond its buffer. DOCTYPE declarations are skipped and their
// entities never expanded.
namespace XXMLUtilityReaderDetail
{
    class Parser
    {
    public:
        Parser (const unsigned char* d, size_t n) : data (d), size (n) {}

        std::unique_ptr<juce::XmlElement> parse()
        {
            if (! parseProlog())
                return {};

            std::unique_ptr<juce::XmlElement> root;
            std::vector<juce::XmlElement*> open;
            std::string text;

            {
                bool selfClosing = false;
                auto* element = parseStartTag (selfClosing);

                if (element == nullptr)
                    return {};

                root.reset (element);

                if (selfClosing)
                    return root;

                open.push_back (element);
            }

            while (! open.empty())
            {
                if (pos >= size)
                    return fail ("end of input inside <" + open.back()->getTagName() + ">");

                const auto c = data[pos];

                if (c == '<')
                {
                    if (startsWith ("</"))
                    {
                        flushText (text, *open.back());

                        if (! parseEndTag (*open.back()))
                            return {};

                        open.pop_back();
                    }
                    else if (startsWith ("<!--"))
                    {
                        if (! skipPast (4, "-->", "unterminated comment"))
                            return {};
                    }
                    else if (startsWith ("<![CDATA["))
                    {
                        flushText (text, *open.back());
                        const auto start = pos + 9;

                        if (! skipPast (9, "]]>", "unterminated CDATA section"))
                            return {};

                        open.back()->addChildElement (juce::XmlElement::createTextElement (makeString (data + start, pos - 3 - start)));
                    }
                    else if (startsWith ("<?"))
                    {
                        if (! skipPast (2, "?>", "unterminated processing instruction"))
                            return {};
                    }
                    else if (startsWith ("<!"))
                    {
                        return fail ("declaration inside an element");
                    }
                    else
                    {
                        flushText (text, *open.back());

                        if ((int) open.size() >= XXMLUtility::C_maximumNesting)
                            return fail ("elements nested deeper than " + juce::String (XXMLUtility::C_maximumNesting));

                        bool selfClosing = false;
                        auto* element = parseStartTag (selfClosing);

                        if (element == nullptr)
                            return {};

                        open.back()->addChildElement (element);

                        if (! selfClosing)
                            open.push_back (element);
                    }
                }
                else if (c == '&')
                {
                    if (! readEntity (text))
                        return {};
                }
                else if (c == '\r')
                {
                    text.push_back ('\n');
                    ++pos;

                    if (pos < size && data[pos] == '\n')
                        ++pos;
                }
                else if (c == 0)
                {
                    return fail ("NUL character in the text");
                }
                else
                {
                    text.push_back ((char) c);
                    ++pos;
                }
            }

            return root;
        }

        juce::String error;

    private:
        const unsigned char* data;
        size_t size;
        size_t pos = 0;

        std::unique_ptr<juce::XmlElement> fail (const juce::String& reason)
        {
            if (error.isEmpty())
            {
                int line = 1;

                for (size_t i = 0; i < pos && i < size; ++i)
                    if (data[i] == '\n')
                        ++line;

                error = reason + " (line " + juce::String (line) + ")";
            }

            return {};
        }

        static juce::String makeString (const unsigned char* start, size_t length)
        {
            return juce::String::fromUTF8 (reinterpret_cast<const char*> (start), (int) length);
        }

        bool startsWith (const char* literal) const noexcept
        {
            const auto length = std::strlen (literal);
            return size - pos >= length && std::memcmp (data + pos, literal, length) == 0;
        }

        static bool isSpace (unsigned char c) noexcept
        {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r';
        }

        void skipSpace() noexcept
        {
            while (pos < size && isSpace (data[pos]))
                ++pos;
        }

        /** Moves past the first terminator at or after pos + offset; false (and the reason)
            when there is none. */
        bool skipPast (size_t offset, const char* terminator, const char* reason)
        {
            const auto length = std::strlen (terminator);

            for (size_t i = pos + offset; i + length <= size; ++i)
            {
                if (std::memcmp (data + i, terminator, length) == 0)
                {
                    pos = i + length;
                    return true;
                }
            }

            fail (reason);
            return false;
        }

        bool skipDoctype()
        {
            // Skips the declaration with its internal subset; nothing of it is used.
            pos += 9;
            int depth = 1;
            unsigned char quote = 0;

            while (pos < size)
            {
                const auto c = data[pos++];

                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '<')
                {
                    ++depth;
                }
                else if (c == '>' && --depth == 0)
                {
                    return true;
                }
            }

            fail ("unterminated DOCTYPE declaration");
            return false;
        }

        bool parseProlog()
        {
            for (;;)
            {
                skipSpace();

                if (pos >= size)
                {
                    fail ("no root element");
                    return false;
                }

                if (startsWith ("<?"))
                {
                    if (! skipPast (2, "?>", "unterminated declaration"))
                        return false;
                }
                else if (startsWith ("<!--"))
                {
                    if (! skipPast (4, "-->", "unterminated comment"))
                        return false;
                }
                else if (startsWith ("<!DOCTYPE"))
                {
                    if (! skipDoctype())
                        return false;
                }
                else if (data[pos] == '<')
                {
                    return true;
                }
                else
                {
                    fail ("text before the root element");
                    return false;
                }
            }
        }

        static bool endsName (unsigned char c) noexcept
        {
            return isSpace (c) || c == '/' || c == '>' || c == '=' || c == '<' || c == '"' || c == '\'' || c == 0;
        }

        bool readName (juce::String& name, const char* what)
        {
            const auto start = pos;

            while (pos < size && ! endsName (data[pos]))
                ++pos;

            name = makeString (data + start, pos - start);

            if (! juce::XmlElement::isValidXmlName (name))
            {
                fail (juce::String ("invalid ") + what + " name \"" + name + "\"");
                return false;
            }

            return true;
        }

        juce::XmlElement* parseStartTag (bool& selfClosing)
        {
            ++pos; // '<'
            juce::String tag;

            if (! readName (tag, "element"))
                return nullptr;

            auto element = std::make_unique<juce::XmlElement> (tag);

            for (;;)
            {
                skipSpace();

                if (pos >= size)
                {
                    fail ("end of input inside the tag <" + tag + ">");
                    return nullptr;
                }

                if (startsWith ("/>"))
                {
                    pos += 2;
                    selfClosing = true;
                    return element.release();
                }

                if (data[pos] == '>')
                {
                    ++pos;
                    selfClosing = false;
                    return element.release();
                }

                juce::String name;

                if (! readName (name, "attribute"))
                    return nullptr;

                skipSpace();

                if (pos >= size || data[pos] != '=')
                {
                    fail ("expected '=' after the attribute " + name);
                    return nullptr;
                }

                ++pos;
                skipSpace();

                if (pos >= size || (data[pos] != '"' && data[pos] != '\''))
                {
                    fail ("expected a quoted value for the attribute " + name);
                    return nullptr;
                }

                const auto quote = data[pos++];
                std::string value;

                for (;;)
                {
                    if (pos >= size)
                    {
                        fail ("unterminated value of the attribute " + name);
                        return nullptr;
                    }

                    const auto c = data[pos];

                    if (c == quote)
                    {
                        ++pos;
                        break;
                    }

                    if (c == 0)
                    {
                        fail ("NUL character in the attribute " + name);
                        return nullptr;
                    }

                    if (c == '&')
                    {
                        if (! readEntity (value))
                            return nullptr;
                    }
                    else
                    {
                        value.push_back ((char) c);
                        ++pos;
                    }
                }

                // The first of repeated attributes counts, as lookups would find it.
                if (! element->hasAttribute (name))
                    element->setAttribute (juce::Identifier (name), makeString (reinterpret_cast<const unsigned char*> (value.data()), value.size()));
            }
        }

        bool parseEndTag (const juce::XmlElement& element)
        {
            pos += 2;
            juce::String name;
            const auto start = pos;

            while (pos < size && ! endsName (data[pos]))
                ++pos;

            name = makeString (data + start, pos - start);
            skipSpace();

            if (pos >= size || data[pos] != '>')
            {
                fail ("malformed end tag </" + name + ">");
                return false;
            }

            ++pos;

            if (name != element.getTagName())
            {
                fail ("end tag </" + name + "> does not close <" + element.getTagName() + ">");
                return false;
            }

            return true;
        }

        static void appendCodePoint (std::string& out, juce::juce_wchar c)
        {
            char buffer[8] = {};
            auto* end = buffer;
            juce::CharPointer_UTF8 writer (end);
            writer.write (c);
            out.append (buffer, (size_t) (writer.getAddress() - buffer));
        }

        /** Reads the reference at pos ('&') into out. Unknown names and a lone ampersand stay
            as they are written; a malformed character reference refuses the document. */
        bool readEntity (std::string& out)
        {
            size_t end = pos + 1;

            while (end < size && end - pos <= 32 && data[end] != ';' && ! isSpace (data[end]) && data[end] != '<' && data[end] != '&')
                ++end;

            if (end >= size || data[end] != ';')
            {
                out.push_back ('&');
                ++pos;
                return true;
            }

            const auto name = juce::String::fromUTF8 (reinterpret_cast<const char*> (data + pos + 1), (int) (end - pos - 1));

            if (name.startsWithChar ('#'))
            {
                const bool hex = name[1] == 'x' || name[1] == 'X';
                const auto digits = name.substring (hex ? 2 : 1);

                if (digits.isEmpty() || digits.length() > 8
                    || ! digits.containsOnly (hex ? "0123456789abcdefABCDEF" : "0123456789"))
                {
                    fail ("malformed character reference &" + name + ";");
                    return false;
                }

                const auto value = hex ? (juce::int64) digits.getHexValue64() : digits.getLargeIntValue();

                if (value <= 0 || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
                {
                    fail ("character reference &" + name + "; out of range");
                    return false;
                }

                appendCodePoint (out, (juce::juce_wchar) value);
            }
            else if (name.equalsIgnoreCase ("amp"))  out.push_back ('&');
            else if (name.equalsIgnoreCase ("lt"))   out.push_back ('<');
            else if (name.equalsIgnoreCase ("gt"))   out.push_back ('>');
            else if (name.equalsIgnoreCase ("quot")) out.push_back ('"');
            else if (name.equalsIgnoreCase ("apos")) out.push_back ('\'');
            else out.append (reinterpret_cast<const char*> (data + pos), end + 1 - pos);

            pos = end + 1;
            return true;
        }

        static void flushText (std::string& text, juce::XmlElement& parent)
        {
            if (text.empty())
                return;

            auto content = makeString (reinterpret_cast<const unsigned char*> (text.data()), text.size());
            text.clear();

            if (content.containsNonWhitespaceChars())
                parent.addChildElement (juce::XmlElement::createTextElement (content));
        }
    };
}

//==============================================================================
std::unique_ptr<juce::XmlElement> XXMLUtility::XparseXMLData (const void* data, size_t size, juce::String& error)
{
    error.clear();

    if (data == nullptr || size == 0)
    {
        error = "no input";
        return {};
    }

    const auto* bytes = static_cast<const unsigned char*> (data);
    juce::MemoryBlock converted;

    if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
    {
        // UTF-16 with a byte-order mark: the framework converts it; the result is checked below.
        const auto text = juce::String::createStringFromData (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
        converted.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        bytes = static_cast<const unsigned char*> (converted.getData());
        size = converted.getSize();
    }
    else if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        size -= 3;
    }

    if (size == 0 || ! XUtility::XisValidUTF8 (bytes, size))
    {
        error = size == 0 ? "no input" : "not valid UTF-8";
        return {};
    }

    XXMLUtilityReaderDetail::Parser parser (bytes, size);
    auto root = parser.parse();
    error = parser.error;
    return root;
}
