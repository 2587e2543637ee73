#pragma once

#include "services/QueltoServiceTypes.h"

#include <juce_core/juce_core.h>

struct XWriteOutcome;

#include <array>
#include <concepts>
#include <functional>
#include <memory>
#include <vector>

class XXMLStreamedRead;

/** The common envelope of the program's XML files, the text pieces their writers build tags
    from, and the one reader for XML that comes from outside (project, settings, definition,
    device and downloaded files). Static members only; safe on any thread. */
class XXMLUtility
{
public:
    XXMLUtility() = delete;

    //==============================================================================
    // Writing.

    /** Writes the declaration, the root start tag and the header element of the given type.
        Stops at the first failed write and returns false. */
    static bool XwriteXMLHeader (juce::OutputStream* stream, QueltoXMLType type);

    /** Writes the closing root tag (no line end). */
    static bool XwriteXMLFooter (juce::OutputStream* stream);

    /** Writes the text's UTF-8 bytes as they are. */
    static bool XappendText (juce::OutputStream* stream, const juce::String& text);

    /** The text with ampersand, double quote, apostrophe, less-than and greater-than replaced
        by their entities and tab, line feed and carriage return by character references
        (&#9; &#10; &#13;), for attribute values: every reader then reads them back as they
        were. Control characters that XML cannot carry (below U+0020 otherwise) are left out,
        so a unit's name can never make a file unreadable. */
    static juce::String XconvertTextForXML (const juce::String& text);

    /** Writes a whole document of the envelope: header, the body written by the given function,
        footer, through the staged write (XStagedWrite: beside the real file, then moved over it
        in one step). False (the old file untouched) when any step fails; the outcome, when
        asked, says why. ownerOnly marks a file that carries passwords: new, it is readable and
        writable by its owner alone, saved over, it keeps no permission for others. With
        mayReplace false the write never takes the place of a file that is there (a first save). */
    static bool XwriteDocument (const juce::File& file, QueltoXMLType type,
                                const std::function<bool (juce::OutputStream*)>& writeBody,
                                bool ownerOnly = false, XWriteOutcome* outcome = nullptr, bool mayReplace = true);

    /** XwriteDocument, unless the file already holds exactly the bytes it would write (and is
        closed to others where ownerOnly asks so): then the file stays as it is, with
        no write, sync or rename, and the answer is true. For small files saved again and again
        with the same content (the settings at every start). */
    static bool XwriteDocumentIfChanged (const juce::File& file, QueltoXMLType type,
                                         const std::function<bool (juce::OutputStream*)>& writeBody,
                                         bool ownerOnly = false);

    /** One attribute as the element writers put it: a blank, the name, "=" and the value in
        double quotes. The value goes in as given: text from outside is escaped first
        (XconvertTextForXML). */
    static juce::String XattributeText (juce::StringRef name, const juce::String& value);

    /** Writes XattributeText (name, value). */
    static bool XappendAttribute (juce::OutputStream* stream, juce::StringRef name, const juce::String& value);

    /** Writes XattributeText (name, XconvertTextForXML (value)): the value escaped. */
    static bool XappendEscapedAttribute (juce::OutputStream* stream, juce::StringRef name, const juce::String& value);

    /** The same attribute from a tag that already holds its opening part (a blank, the name,
        "=" and the opening double quote, as the object writers keep their tags): writes the
        tag, the value as given and the closing quote. */
    static bool XappendTagValue (juce::OutputStream* stream, const juce::String& tag, const juce::String& value);

    /** XappendTagValue of a whole number, written as juce::String (value) writes it, without
        making that string: the object writers give most of their attributes so. */
    static bool XappendTagValue (juce::OutputStream* stream, const juce::String& tag, int value);
    static bool XappendTagValue (juce::OutputStream* stream, const juce::String& tag, unsigned int value);
    static bool XappendTagValue (juce::OutputStream* stream, const juce::String& tag, juce::int64 value);

    /** A flag is no number: its writers give "TRUE". */
    template <typename Flag> requires std::same_as<Flag, bool>
    static bool XappendTagValue (juce::OutputStream*, const juce::String&, Flag) = delete;

    /** XappendTagValue with the value escaped (XconvertTextForXML). */
    static bool XappendEscapedTagValue (juce::OutputStream* stream, const juce::String& tag, const juce::String& value);

    /** A piece of text for XappendJoined: a string's, a reference's or a literal's bytes. */
    struct XTextPiece
    {
        XTextPiece (const juce::String& text);
        XTextPiece (juce::StringRef text);
        XTextPiece (const char* text);
        XTextPiece (const char* text, size_t size) : bytes (text), size (size) {}

        const char* bytes;
        size_t size;
    };

    /** Writes the pieces one after the other in one write, without joining them in a string
        first (a tag's name made of parts, its opening and closing texts). */
    static bool XappendJoined (juce::OutputStream* stream, std::initializer_list<XTextPiece> pieces);

    //==============================================================================
    // Reading files of the envelope.

    /** The XML_TYPE of a file of the envelope (0 when it is not one, 99 when another
        application wrote it), with the header's application, version and edition. */
    static int XretrieverQueltoXMLType (const juce::File& file, juce::String& zidadidApp,
                                       juce::String& appVersion, QueltoOemID& oem);

    /** The same for a document already read (null: 0), so that a file is parsed once. */
    static int XretrieverQueltoXMLType (const juce::XmlElement* root, juce::String& zidadidApp,
                                       juce::String& appVersion, QueltoOemID& oem);

    /** Rotates P_Backup_1 .. P_Backup_3 of a file about to be overwritten, beside the real
        file when the name is a link; the new backup is never wider than the file, and closed
        to others with ownerOnly (a file that carries passwords). */
    static void XbackupFile (const juce::File& file, bool ownerOnly = false);

    //==============================================================================
    // The reader for XML from outside. It refuses malformed UTF-8 and malformed markup with
    // a logged error naming the source, never reads outside its input and always ends.

    /** Called for each element the reader builds, as soon as its start tag is read (its
        attributes there, its children not yet), with its parent (null for the root) and its
        depth (0 for the root); text elements are not visited. A reader that checks a document's
        shape this way sees each element while it is still in the cache, where a walk of the
        finished tree would fetch every element from memory again. What a visitor keeps of the
        elements is valid only when the read gives the document. */
    using XElementVisitor = std::function<void (const juce::XmlElement* parent, const juce::XmlElement& element, int depth)>;

    /** Parses a file; null when it is missing, unreadable or not XML (logged, except a missing file). */
    static std::unique_ptr<juce::XmlElement> XreadXMLFile (const juce::File& file, const XElementVisitor& visit = {});

    /** Reads a file of the program's own that users fix by hand in an editor (the settings, the
        computer's device record, the user's library files): as XreadXMLFile, except that a
        file declared UTF-8 (or undeclared, without a UTF-16 byte-order mark) that is not valid
        UTF-8 is read again sequence by sequence: well-formed UTF-8 stays, each byte that starts
        no valid sequence is taken as windows-1252 (XUtility::XrepairUTF8), and a line of the
        log says so. Project files and what units send keep the strict reader. Null with the
        reason when the file still does not read (logged); a missing file gives null and no reason.
        With a note, the line is put there instead of the log (for a reader whose log is not
        switched on yet: the settings). */
    static std::unique_ptr<juce::XmlElement> XreadHandEditedXMLFile (const juce::File& file, juce::String& reason,
                                                                     const XElementVisitor& visit = {}, juce::String* note = nullptr);

    /** The same for the bytes of such a file already in memory. */
    static std::unique_ptr<juce::XmlElement> XreadHandEditedXMLData (const void* data, size_t size, const juce::String& sourceName,
                                                                     juce::String& reason, const XElementVisitor& visit = {},
                                                                     juce::String* note = nullptr);

    /** The bytes of a file for the reader; false when it is missing or unreadable (logged, except a missing file). */
    static bool XloadXMLFileBytes (const juce::File& file, juce::MemoryBlock& content);

    /** Parses text; sourceName names it in the log line. */
    static std::unique_ptr<juce::XmlElement> XreadXMLText (const juce::String& text, const juce::String& sourceName);

    /** Parses bytes (UTF-8, optionally with a byte-order mark, or UTF-16 with one). */
    static std::unique_ptr<juce::XmlElement> XreadXMLData (const void* data, size_t size, const juce::String& sourceName,
                                                           const XElementVisitor& visit = {});

    /** The error line of a source the reader refused, with its reason. */
    static void XlogUnreadableXML (const juce::String& sourceName, const juce::String& error);

    /** The parser itself, without logging: null and a reason in error on refusal. */
    static std::unique_ptr<juce::XmlElement> XparseXMLData (const void* data, size_t size, juce::String& error,
                                                            const XElementVisitor& visit = {});

    /** Deepest element nesting the reader accepts. */
    static constexpr int C_maximumNesting = 1000;

    /** The children of an element in order, as its own child iterator gives them; while an
        XXMLStreamedRead of it is active on this thread, each child is waited for until the
        read has it complete. Loaders walk children through this, so that a streamed document
        loads while the rest of it is still being read. */
    class XChildRange
    {
    public:
        class Iterator
        {
        public:
            juce::XmlElement* operator*() const noexcept { return child; }
            bool operator!= (const Iterator& other) const noexcept { return child != other.child; }
            Iterator& operator++();

        private:
            friend class XChildRange;
            Iterator (juce::XmlElement* c, XXMLStreamedRead* r) noexcept : child (c), read (r) {}

            juce::XmlElement* child;
            XXMLStreamedRead* read;
            int index = 0;
        };

        Iterator begin() const;
        Iterator end() const noexcept { return { nullptr, nullptr }; }

    private:
        friend class XXMLUtility;
        XChildRange (juce::XmlElement* e, XXMLStreamedRead* r) noexcept : element (e), read (r) {}

        juce::XmlElement* element;
        XXMLStreamedRead* read;
    };

    static XChildRange XchildrenOf (juce::XmlElement* element) noexcept;

    //==============================================================================
    // Element helpers: tags compare ignoring case, attribute names exactly.

    static bool XtagIs (const juce::XmlElement* element, juce::StringRef tag);
    static juce::XmlElement* XfindFirstChild (const juce::XmlElement* parent, juce::StringRef tag);

    /** The text of a pooled name (an element's tag, an attribute's name: a string of the
        framework's pool, which stays whole while this thread holds it), from the calling
        thread's own copy: the parsing thread of a streamed read counts the pooled strings up
        beside a loader, and reading them where they are passes their memory between the two
        cores each time. */
    static const char* XnameText (const juce::String& pooledName);

    /** The element's tag as XnameText gives it. */
    static const char* XtagText (const juce::XmlElement& element) { return XnameText (element.getTagName()); }

    /** The attribute's text (the first of two equal names counts); absent when the element
        has no such attribute or there is no element. */
    static juce::String XreadText (const juce::XmlElement* element, juce::StringRef name, const juce::String& absent = {});

    /** The attribute read as C's atoi reads it (XUtility::XatoiText); absent when the element
        has no such attribute or there is no element. */
    static int XreadInt (const juce::XmlElement* element, juce::StringRef name, int absent = 0);

    /** Whether the attribute is exactly "TRUE", the form the writers give a switch that is on. */
    static bool XreadFlag (const juce::XmlElement* element, juce::StringRef name);

    /** Calls visit (name, value) for each attribute of the element in order, name being the
        attribute name's text. Of a repeated name only the first is visited, the one the
        look-ups above find. For a loader that picks a family of numbered names (STR_0,
        STR_1, ...) out of an element: one walk instead of a look-up per number. */
    static void XforEachAttribute (const juce::XmlElement& element, const std::function<void (const char* name, const juce::String& value)>& visit);

    /** The number n when name is exactly prefix followed by n written as juce::String (n)
        writes it (no sign, no leading zero), n <= limit; -1 otherwise. */
    static int XnumberAfterPrefix (const char* name, const char* prefix, int limit) noexcept;

    /** Whether the element has the attribute (through the active read scope when it holds the element). */
    static bool XhasAttribute (const juce::XmlElement* element, juce::StringRef name);

    /** While one lives on a thread, XreadText, XreadInt, XreadFlag and XhasAttribute on the element given and
        on its descendants look names up in an index of the element's attributes instead of the
        framework's walk, which compares every name before the one asked for. A loader reads
        most attributes of an element one after the other, so the index of the element read
        last is kept. The tree must not change while the scope lives. */
    class XAttributeReadScope
    {
    public:
        explicit XAttributeReadScope (const juce::XmlElement* root);
        ~XAttributeReadScope();

    private:
        friend class XXMLUtility;

        /** Indexes the element when it is under the root; false when it is not. */
        bool xindex (const juce::XmlElement* element);
        bool xfind (const juce::XmlElement* element, juce::StringRef name, const juce::String*& value);

        /** xfind for an element not indexed yet: indexes it first. */
        bool xindexAndFind (const juce::XmlElement* element, juce::StringRef name, const juce::String*& value);

        /** The indexed element's value of the name, or null. */
        const juce::String* xlookUp (const char* wanted) const;

        /** xlookUp by the text of the names with the name's bit, for a name not known yet. */
        const juce::String* xlookUpByText (const char* wanted, unsigned number) const;

        /** Through the scope active on this thread, for an element under its root: true, with
            value the attribute's value or null when the element has none of that name. False
            for any other element, or with no scope. Made in the readers' own code. */
        static bool xfindActive (const juce::XmlElement* element, juce::StringRef name, const juce::String*& value);

        XAttributeReadScope* previous;
        std::vector<const juce::XmlElement*> members;   // sorted
        const juce::XmlElement* indexed = nullptr;
        struct Attribute
        {
            const char* name;   // the pooled string's text, which tells names apart by its address
            const char* text;   // the same text, as this thread reads it (XnameText)
            const juce::String* value;
            int nextOfBit;   // the next attribute whose name has the same bit, or -1
        };

        std::vector<Attribute> attributes;
        juce::uint64 presentNames = 0;   // a bit per indexed attribute, chosen by its name's start
        std::array<int, 64> firstOfBit {};   // read only for the bits set in presentNames

        JUCE_DECLARE_NON_COPYABLE (XAttributeReadScope)
    };

    //==============================================================================
    // Text pieces of the element writers.

    static const juce::String C_sspace;
    static const juce::String C_sequal;
    static const juce::String C_squot;
    static const juce::String C_slt;
    static const juce::String C_sgt;
    static const juce::String C_scloselt;
    static const juce::String C_snewline;
    static const juce::String C_strue;
    static const juce::String C_sfalse;
    static const juce::String C_amp;
    static const juce::String C_quot;
    static const juce::String C_apos;
    static const juce::String C_lt;
    static const juce::String C_gt;
    static const juce::String C_XMLamp;
    static const juce::String C_XMLquot;
    static const juce::String C_XMLapos;
    static const juce::String C_XMLlt;
    static const juce::String C_XMLgt;

    /** Application names whose files the program accepts as its own. */
    static const juce::String C_appName;
    static const juce::String C_appNameLegacy;
};
