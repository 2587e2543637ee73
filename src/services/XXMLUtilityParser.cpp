#include "services/XXMLUtility.h"
#include "services/XXMLAttributeList.h"
#include "services/XXMLChildList.h"
#include "services/XXMLStreamedParse.h"
#include "services/XXMLUtilityDecoder.h"

#include "services/XUtility.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// A small non-recursive XML parser that builds juce::XmlElement trees the way the framework's
// own reader shapes them (text elements for non-blank text, CR LF read as LF, white-space-only
// text dropped, the five entities matched ignoring case), but that checks its input first and
// can neither loop nor read beyond its buffer. DOCTYPE declarations are skipped and their
// entities never expanded. What it accepts reads as a standard reader reads it: nothing but
// comments and processing instructions may follow the root and character references name XML
// characters only; the input is first brought to UTF-8 (XXMLUtilityDecoder.cpp).
namespace XXMLUtilityReaderDetail
{
    class Parser
    {
    public:
        Parser (const unsigned char* d, size_t n, const XXMLUtility::XElementVisitor& v)
            : data (d), size (n), visit (v ? &v : nullptr) {}

        /** The children of the root's first element of the tag are linked to it as each one is
            read, and the listener hears of each; the root keeps the children read before that
            element, and takes the rest in takeStreamedRoot. */
        void streamChildrenOf (const char* tag, StreamListener& listener)
        {
            streamedTag = tag;
            streamListener = &listener;
        }

        std::unique_ptr<juce::XmlElement> parse()
        {
            return run() ? std::move (root) : nullptr;
        }

        /** The whole parse; the tree stays here (root) whether it succeeds or not. */
        bool run()
        {
            if (! parseProlog())
                return false;

            std::string text;

            {
                bool selfClosing = false;
                std::string_view tagBytes;
                auto* element = parseStartTag (selfClosing, tagBytes);

                if (element == nullptr)
                    return false;

                root.reset (element);

                if (visit != nullptr)
                    (*visit) (nullptr, *element, 0);

                if (selfClosing)
                    return parseEpilog();

                open.push_back ({ element, 0, tagBytes });
            }

            while (! open.empty())
            {
                if (pos >= size)
                    return failed ("end of input inside <" + open.back().element->getTagName() + ">");

                const auto c = data[pos];

                if (c == '<')
                {
                    if (startsWith ("</"))
                    {
                        flushText (text);

                        if (! parseEndTag (open.back()))
                            return false;

                        if (streamed != nullptr && open.size() == 1)
                        {
                            // The streamed element's readers may still walk the root's children.
                            rootLeftOpen = true;
                            open.pop_back();
                        }
                        else
                        {
                            close();
                        }
                    }
                    else if (startsWith ("<!--"))
                    {
                        if (! skipPast (4, "-->", "unterminated comment"))
                            return false;
                    }
                    else if (startsWith ("<![CDATA["))
                    {
                        flushText (text);
                        const auto start = pos + 9;

                        if (! skipPast (9, "]]>", "unterminated CDATA section"))
                            return false;

                        // Line ends read as in text: CR LF and a lone CR become LF.
                        std::string content;
                        appendNormalisingLineEnds (content, data + start, pos - 3 - start);
                        adopt (juce::XmlElement::createTextElement (makeString (reinterpret_cast<const unsigned char*> (content.data()), content.size())), true);
                    }
                    else if (startsWith ("<?"))
                    {
                        if (! skipPast (2, "?>", "unterminated processing instruction"))
                            return false;
                    }
                    else if (startsWith ("<!"))
                    {
                        return failed ("declaration inside an element");
                    }
                    else
                    {
                        flushText (text);

                        if ((int) open.size() >= XXMLUtility::C_maximumNesting)
                            return failed ("elements nested deeper than " + juce::String (XXMLUtility::C_maximumNesting));

                        if (streamListener != nullptr && streamListener->cancelled())
                            return failed ("the read was given up");

                        bool selfClosing = false;
                        std::string_view tagBytes;
                        auto* element = parseStartTag (selfClosing, tagBytes);

                        if (element == nullptr)
                            return false;

                        if (visit != nullptr)
                            (*visit) (open.back().element, *element, (int) open.size());

                        // Only the root's first element of the tag streams; one that closes at once
                        // leaves nothing to stream.
                        const bool streams = streamedTag != nullptr && open.size() == 1 && XXMLUtility::XtagIs (element, streamedTag);

                        if (streams)
                            streamedTag = nullptr;

                        adopt (element, selfClosing);

                        if (! selfClosing)
                        {
                            open.push_back ({ element, pending.size(), tagBytes });

                            if (streams)
                                startStreaming();
                        }
                    }
                }
                else if (c == '&')
                {
                    if (! readEntity (text))
                        return false;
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
                    return failed ("NUL character in the text");
                }
                else
                {
                    text.push_back ((char) c);
                    ++pos;
                }
            }

            return parseEpilog();
        }

        /** After a streamed run that succeeded: the root with every child, on the thread that
            takes it (the readers of the streamed element may walk the root's children until
            then, so the parse leaves the last of them unlinked). */
        std::unique_ptr<juce::XmlElement> takeStreamedRoot()
        {
            if (root != nullptr && rootLeftOpen)
            {
                XXMLChildList::Appender children (*root);

                for (auto* child : pending)
                    children.append (child);

                pending.clear();
                rootLeftOpen = false;
            }

            return std::move (root);
        }

        ~Parser()
        {
            // Children not yet handed to their parent (the parse stopped early) are freed here.
            for (auto* child : pending)
                delete child;
        }

        juce::String error;

    private:
        const unsigned char* data;
        size_t size;
        size_t pos = 0;
        const XXMLUtility::XElementVisitor* visit;

        // Appending to a juce::XmlElement walks its whole child list, so the children of each
        // open element wait in one stack and are linked in one pass when the element closes.
        struct OpenElement
        {
            juce::XmlElement* element;
            size_t firstPending;   // where its children start in pending
            std::string_view tagBytes;   // the bytes of its name, which its end tag must repeat
        };

        std::vector<OpenElement> open;
        std::vector<juce::XmlElement*> pending;
        std::unique_ptr<juce::XmlElement> root;

        // A streamed parse: the element whose children are linked as each one is complete.
        const char* streamedTag = nullptr;
        StreamListener* streamListener = nullptr;
        juce::XmlElement* streamed = nullptr;
        std::optional<XXMLChildList::Appender> streamedChildren;
        int handedOver = 0;
        bool rootLeftOpen = false;

        /** Takes a child of the innermost open element; complete when it has no content to come. */
        void adopt (juce::XmlElement* child, bool complete)
        {
            pending.push_back (child);

            if (complete)
                handOver();
        }

        /** A complete child of the streamed element goes to it at once. */
        void handOver()
        {
            if (streamed == nullptr || open.back().element != streamed)
                return;

            auto* child = pending.back();
            pending.pop_back();
            streamedChildren->append (child);
            streamListener->childHandedOver (++handedOver);

            // The reader of the children copies their values while this thread goes on: values
            // it shares with them would have their counts (in the same cache line as their
            // text) changed by two cores at once. Every few children share new ones.
            if (handedOver % childrenSharingValues == 0)
                for (auto& slot : knownValues)
                    slot.length = 0;
        }

        /** The streamed element has just opened under the root: the root takes the children
            read before it, which no one changes from now on. */
        void startStreaming()
        {
            streamed = open.back().element;
            auto& rootEntry = open.front();
            const auto streamedPlace = pending.size() - 1;
            jassert (pending[streamedPlace] == streamed);

            for (auto i = streamedPlace; i > rootEntry.firstPending; --i)
                rootEntry.element->prependChildElement (pending[i - 1]);

            pending.erase (pending.begin() + (std::ptrdiff_t) rootEntry.firstPending, pending.begin() + (std::ptrdiff_t) streamedPlace);
            open.back().firstPending = pending.size();
            streamedChildren.emplace (*streamed);
            streamListener->streamedElementOpened (*rootEntry.element, *streamed);
        }

        /** Hands the innermost open element its children, in document order. */
        void close()
        {
            auto& closing = open.back();
            const bool closingStreamed = closing.element == streamed;

            for (auto i = pending.size(); i > closing.firstPending; --i)
                closing.element->prependChildElement (pending[i - 1]);

            pending.resize (closing.firstPending);
            open.pop_back();

            if (closingStreamed)
                streamListener->streamedElementClosed (handedOver);
            else if (! open.empty())
                handOver();
        }

        bool failed (const juce::String& reason)
        {
            fail (reason);
            return false;
        }

        static void appendNormalisingLineEnds (std::string& out, const unsigned char* start, size_t length)
        {
            out.reserve (out.size() + length);

            for (size_t i = 0; i < length; ++i)
            {
                if (start[i] != '\r')
                {
                    out.push_back ((char) start[i]);
                    continue;
                }

                out.push_back ('\n');

                if (i + 1 < length && start[i + 1] == '\n')
                    ++i;
            }
        }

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

        // What each byte may end: the scans of blanks, names and values ask one table instead
        // of comparing every byte with each character that stops them.
        enum : unsigned char { spaceByte = 1, nameEndByte = 2, valueStopByte = 4 };

        static constexpr std::array<unsigned char, 256> byteClasses = []
        {
            std::array<unsigned char, 256> classes {};

            for (const auto c : { ' ', '\t', '\n', '\r' })
                classes[(unsigned char) c] |= spaceByte | nameEndByte;

            for (const auto c : { '/', '>', '=', '<', '"', '\'', '\0' })
                classes[(unsigned char) c] |= nameEndByte;

            for (const auto c : { '"', '\'', '&', '\0' })
                classes[(unsigned char) c] |= valueStopByte;

            return classes;
        }();

        static bool isSpace (unsigned char c) noexcept
        {
            return (byteClasses[c] & spaceByte) != 0;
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

        /** Moves past blanks, comments and processing instructions; false when one of them
            is not closed. */
        bool skipMiscellany (const char* unterminatedInstruction)
        {
            for (;;)
            {
                skipSpace();

                if (startsWith ("<?"))
                {
                    if (! skipPast (2, "?>", unterminatedInstruction))
                        return false;
                }
                else if (startsWith ("<!--"))
                {
                    if (! skipPast (4, "-->", "unterminated comment"))
                        return false;
                }
                else
                {
                    return true;
                }
            }
        }

        bool parseProlog()
        {
            for (;;)
            {
                if (! skipMiscellany ("unterminated declaration"))
                    return false;

                if (pos >= size)
                {
                    fail ("no root element");
                    return false;
                }

                if (startsWith ("<!DOCTYPE"))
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

        /** After the root: only blanks, comments and processing instructions. */
        bool parseEpilog()
        {
            if (! skipMiscellany ("unterminated processing instruction"))
                return false;

            if (pos < size)
            {
                fail ("content after the root element");
                return false;
            }

            return true;
        }

        static bool endsName (unsigned char c) noexcept
        {
            return (byteClasses[c] & nameEndByte) != 0;
        }

        // Files repeat a few tag and attribute names many times: each is checked and made
        // into a string once per parse. Elements of one tag mostly repeat their attribute
        // names in the same order, so each tag remembers the order last seen and a name is
        // first compared with the one expected at its place.
        struct AttributeName
        {
            juce::Identifier name;
            std::string_view bytes;
        };

        struct TagName
        {
            juce::Identifier name;   // pooled once here, so elements need no look-up of their own
            std::vector<const AttributeName*> lastOrder;
            std::string_view bytes;   // the name as the input writes it (end tags are compared with it)
        };

        std::unordered_map<std::string_view, TagName> tagNames;
        std::unordered_map<std::string_view, AttributeName> attributeNames;

        std::string_view readNameBytes()
        {
            const auto start = pos;

            while (pos < size && ! endsName (data[pos]))
                ++pos;

            return { reinterpret_cast<const char*> (data + start), pos - start };
        }

        /** The checked name at pos from the cache, or null (and the reason) when it is no XML name. */
        template <typename Name>
        Name* readName (std::unordered_map<std::string_view, Name>& cache, const char* what)
        {
            const auto bytes = readNameBytes();

            if (auto known = cache.find (bytes); known != cache.end())
                return &known->second;

            const auto name = makeString (reinterpret_cast<const unsigned char*> (bytes.data()), bytes.size());

            if (! juce::XmlElement::isValidXmlName (name))
            {
                fail (juce::String ("invalid ") + what + " name \"" + name + "\"");
                return nullptr;
            }

            if constexpr (std::is_same_v<Name, AttributeName>)
                return &cache.emplace (bytes, AttributeName { name, bytes }).first->second;
            else
                return &cache.emplace (bytes, TagName { name, {}, bytes }).first->second;
        }

        /** The attribute name at pos: the one the tag had at this place last time when the
            bytes are that name whole, else read and remembered for the place. */
        const AttributeName* readAttributeName (TagName& tag, size_t place)
        {
            if (place < tag.lastOrder.size())
            {
                const auto* expected = tag.lastOrder[place];
                const auto length = expected->bytes.size();

                if (size - pos > length && std::memcmp (data + pos, expected->bytes.data(), length) == 0
                    && endsName (data[pos + length]))
                {
                    pos += length;
                    return expected;
                }
            }

            const auto* name = readName (attributeNames, "attribute");

            if (name != nullptr)
            {
                if (place < tag.lastOrder.size())
                    tag.lastOrder[place] = name;
                else
                    tag.lastOrder.push_back (name);
            }

            return name;
        }

        // Short values repeat (sizes, colours, flags, type numbers): the value read last into
        // each slot of a small table is shared instead of made again.
        struct KnownValue
        {
            juce::String text;
            size_t length = 0;
        };

        static constexpr size_t knownValueSlots = 1024;
        static constexpr size_t longestKnownValue = 24;
        std::vector<KnownValue> knownValues;

        // The value read last when it is not shared: values go to their element from here or
        // from their slot by reference, so a shared one is not counted up and down once more.
        juce::String unshared;

        static constexpr juce::uint32 valueHashStart = 2166136261u;

        static juce::uint32 hashValueByte (juce::uint32 hash, unsigned char byte) noexcept
        {
            return (hash ^ byte) * 16777619u;
        }

        /** The value's string; hash is that of its bytes (hashValueByte from valueHashStart). */
        const juce::String& valueOf (const unsigned char* start, size_t length, juce::uint32 hash)
        {
            if (length == 0 || length > longestKnownValue)
                return unshared = makeString (start, length);

            if (knownValues.empty())
                knownValues.resize (knownValueSlots);

            auto& slot = knownValues[(hash ^ (hash >> 15)) & (knownValueSlots - 1)];

            if (slot.length != length || std::memcmp (slot.text.getCharPointer().getAddress(), start, length) != 0)
            {
                slot.text = makeString (start, length);
                slot.length = length;
            }

            return slot.text;
        }

        std::vector<const void*> seen;   // the attribute names of the tag being read

        juce::XmlElement* parseStartTag (bool& selfClosing, std::string_view& tagBytes)
        {
            ++pos; // '<'
            auto* tagName = readName (tagNames, "element");

            if (tagName == nullptr)
                return nullptr;

            tagBytes = tagName->bytes;

            const auto* tag = &tagName->name.toString();
            auto element = std::make_unique<juce::XmlElement> (tagName->name);
            XXMLAttributeList::Appender attributes (*element);
            size_t place = 0;
            seen.clear();
            juce::uint64 seenBits = 0;   // a bit per name in seen, so that a new name is mostly told without a search

            for (;;)
            {
                skipSpace();

                if (pos >= size)
                {
                    fail ("end of input inside the tag <" + *tag + ">");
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

                const auto* attribute = readAttributeName (*tagName, place++);

                if (attribute == nullptr)
                    return nullptr;

                const auto* name = &attribute->name;

                skipSpace();

                if (pos >= size || data[pos] != '=')
                {
                    fail ("expected '=' after the attribute " + name->toString());
                    return nullptr;
                }

                ++pos;
                skipSpace();

                if (pos >= size || (data[pos] != '"' && data[pos] != '\''))
                {
                    fail ("expected a quoted value for the attribute " + name->toString());
                    return nullptr;
                }

                const auto* value = readAttributeValue (*name);

                if (value == nullptr)
                    return nullptr;

                // The first of repeated attributes counts, as lookups would find it. Pooled
                // names are equal exactly when their text pointers are.
                const void* key = name->getCharPointer().getAddress();
                const auto bit = juce::uint64 (1) << ((reinterpret_cast<std::uintptr_t> (key) >> 4) & 63u);

                if ((seenBits & bit) == 0 || std::find (seen.begin(), seen.end(), key) == seen.end())
                {
                    seen.push_back (key);
                    seenBits |= bit;
                    attributes.append (*name, *value);
                }
            }
        }

        /** The quoted value at pos (entities read, everything else as written), valid until the
            next value is read; null (and the reason) when it is malformed. */
        const juce::String* readAttributeValue (const juce::Identifier& name)
        {
            const auto quote = data[pos++];
            const auto* start = data + pos;

            // Values are short: one look at each byte finds the closing quote or the first
            // byte that needs the careful reading below (the other quote character is a
            // character of the value), and hashes the bytes for the table of shared values.
            auto end = pos;
            auto hash = valueHashStart;

            for (;;)
            {
                while (end < size && (byteClasses[data[end]] & valueStopByte) == 0)
                    hash = hashValueByte (hash, data[end++]);

                if (end == size || data[end] == quote || data[end] == '&' || data[end] == 0)
                    break;

                hash = hashValueByte (hash, data[end++]);
            }

            if (end == size)
            {
                pos = size;
                fail ("unterminated value of the attribute " + name.toString());
                return nullptr;
            }

            if (data[end] == quote)
            {
                const auto length = end - pos;
                const auto* value = &valueOf (start, length, hash);
                pos += length + 1;
                return value;
            }

            std::string text;

            for (;;)
            {
                if (pos >= size)
                {
                    fail ("unterminated value of the attribute " + name.toString());
                    return nullptr;
                }

                const auto c = data[pos];

                if (c == quote)
                {
                    ++pos;
                    unshared = makeString (reinterpret_cast<const unsigned char*> (text.data()), text.size());
                    return &unshared;
                }

                if (c == 0)
                {
                    fail ("NUL character in the attribute " + name.toString());
                    return nullptr;
                }

                if (c == '&')
                {
                    if (! readEntity (text))
                        return nullptr;
                }
                else
                {
                    text.push_back ((char) c);
                    ++pos;
                }
            }
        }

        bool parseEndTag (const OpenElement& closing)
        {
            const auto& element = *closing.element;
            pos += 2;
            const auto name = readNameBytes();
            skipSpace();

            if (pos >= size || data[pos] != '>')
            {
                fail ("malformed end tag </" + makeString (reinterpret_cast<const unsigned char*> (name.data()), name.size()) + ">");
                return false;
            }

            ++pos;

            // The start tag's name was made from these bytes, so equal bytes are an equal name.
            if (name != closing.tagBytes)
            {
                fail ("end tag </" + makeString (reinterpret_cast<const unsigned char*> (name.data()), name.size())
                      + "> does not close <" + element.getTagName() + ">");
                return false;
            }

            return true;
        }

        /** The characters an XML document may hold: a reference to any other is refused as
            the character itself would be. */
        static bool isXmlCharacter (juce::int64 c) noexcept
        {
            return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff)
                || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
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

                if (! isXmlCharacter (value))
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

        void flushText (std::string& text)
        {
            // Blank runs between elements are dropped before any string is made of them.
            const bool blank = std::all_of (text.begin(), text.end(), [] (char c) { return isSpace ((unsigned char) c); });

            if (! blank)
            {
                auto content = makeString (reinterpret_cast<const unsigned char*> (text.data()), text.size());

                if (content.containsNonWhitespaceChars())
                    adopt (juce::XmlElement::createTextElement (content), true);
            }

            text.clear();
        }
    };
}

//==============================================================================
// Beside the parser, which finds a streamed element by it.
bool XXMLUtility::XtagIs (const juce::XmlElement* element, juce::StringRef tag)
{
    if (element == nullptr)
        return false;

    // ASCII compares without the case tables; from the first other character on, the
    // framework's comparison decides as before.
    auto a = juce::CharPointer_UTF8 (XtagText (*element));
    auto b = tag.text;

    for (;; ++a, ++b)
    {
        const auto ca = *a, cb = *b;

        if (ca >= 0x80 || cb >= 0x80)
            return juce::CharacterFunctions::compareIgnoreCase (a, b) == 0;

        const auto upper = [] (juce::juce_wchar c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; };

        if (upper (ca) != upper (cb))
            return false;

        if (ca == 0)
            return true;
    }
}

bool XXMLUtilityReaderDetail::checkedUTF8 (const unsigned char*& bytes, size_t& size, std::string& storage, juce::String& error)
{
    if (bytes == nullptr || size == 0)
    {
        error = "no input";
        return false;
    }

    if (! decodeToUTF8 (bytes, size, storage, error))
        return false;

    if (size == 0 || ! XUtility::XisValidUTF8 (bytes, size))
    {
        error = size == 0 ? "no input" : "not valid UTF-8";
        return false;
    }

    return true;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> XXMLUtility::XparseXMLData (const void* data, size_t size, juce::String& error,
                                                            const XElementVisitor& visit)
{
    error.clear();
    const auto* bytes = static_cast<const unsigned char*> (data);
    std::string converted;

    if (! XXMLUtilityReaderDetail::checkedUTF8 (bytes, size, converted, error))
        return {};

    XXMLUtilityReaderDetail::Parser parser (bytes, size, visit);
    auto root = parser.parse();
    error = parser.error;
    return root;
}

//==============================================================================
struct XXMLUtilityReaderDetail::StreamedParse::Impl
{
    const unsigned char* bytes;
    size_t length;
    XXMLUtility::XElementVisitor visit;
    const char* streamedTag;
    StreamListener& listener;
    std::string converted;
    std::optional<Parser> parser;   // made on the bytes in their UTF-8 form
};

XXMLUtilityReaderDetail::StreamedParse::StreamedParse (const void* data, size_t size, const XXMLUtility::XElementVisitor& visit,
                                                       const char* streamedTag, StreamListener& listener)
    : impl (new Impl { static_cast<const unsigned char*> (data), size, visit, streamedTag, listener, {}, {} })
{
}

XXMLUtilityReaderDetail::StreamedParse::~StreamedParse() = default;

bool XXMLUtilityReaderDetail::StreamedParse::run()
{
    auto*& bytes = impl->bytes;
    auto& size = impl->length;

    if (! checkedUTF8 (bytes, size, impl->converted, error))
        return false;

    auto& parser = impl->parser.emplace (bytes, size, impl->visit);
    parser.streamChildrenOf (impl->streamedTag, impl->listener);
    const bool parsed = parser.run();
    error = parser.error;
    return parsed;
}

std::unique_ptr<juce::XmlElement> XXMLUtilityReaderDetail::StreamedParse::takeDocument()
{
    return impl->parser.has_value() ? impl->parser->takeStreamedRoot() : nullptr;
}
