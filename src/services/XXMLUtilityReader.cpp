#include "services/XXMLUtility.h"
#include "services/XXMLAttributeList.h"

#include "services/XConstantText.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtilityDecoder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The logged entry points of the reader and the attribute readers; the parser itself is in
// XXMLUtilityParser.cpp.

std::unique_ptr<juce::XmlElement> XXMLUtility::XreadXMLData (const void* data, size_t size, const juce::String& sourceName,
                                                           const XElementVisitor& visit)
{
    juce::String error;
    auto root = XparseXMLData (data, size, error, visit);

    if (root == nullptr)
        XlogUnreadableXML (sourceName, error);

    return root;
}

void XXMLUtility::XlogUnreadableXML (const juce::String& sourceName, const juce::String& error)
{
    XLogger::Xlog (XLOG_ERROR, "XXMLUtility->XreadXMLData: " + sourceName + " is not readable XML: " + error);
}

std::unique_ptr<juce::XmlElement> XXMLUtility::XreadXMLText (const juce::String& text, const juce::String& sourceName)
{
    return XreadXMLData (text.toRawUTF8(), text.getNumBytesAsUTF8(), sourceName);
}

std::unique_ptr<juce::XmlElement> XXMLUtility::XreadXMLFile (const juce::File& file, const XElementVisitor& visit)
{
    juce::MemoryBlock content;

    if (! XloadXMLFileBytes (file, content))
        return {};

    return XreadXMLData (content.getData(), content.getSize(), file.getFullPathName(), visit);
}

std::unique_ptr<juce::XmlElement> XXMLUtility::XreadHandEditedXMLData (const void* data, size_t size, const juce::String& sourceName,
                                                                       juce::String& reason, const XElementVisitor& visit, juce::String* note)
{
    std::string repairedText;
    size_t repaired = 0;
    const bool repair = XXMLUtilityReaderDetail::repairUTF8 (static_cast<const unsigned char*> (data), size, repairedText, repaired);
    auto root = repair ? XparseXMLData (repairedText.data(), repairedText.size(), reason, visit)
                       : XparseXMLData (data, size, reason, visit);

    if (root == nullptr)
    {
        if (note != nullptr)
            *note = "XXMLUtility->XreadXMLData: " + sourceName + " is not readable XML: " + reason;
        else
            XlogUnreadableXML (sourceName, reason);

        return {};
    }

    if (repair)
    {
        const auto line = "XXMLUtility->XreadHandEditedXMLData: " + sourceName + " is not all UTF-8: "
                        + juce::String ((juce::int64) repaired) + " bytes read as windows-1252";

        if (note != nullptr)
            *note = line;
        else
            XLogger::Xlog (XLOG_ERROR, line);
    }

    reason.clear();
    return root;
}

std::unique_ptr<juce::XmlElement> XXMLUtility::XreadHandEditedXMLFile (const juce::File& file, juce::String& reason, const XElementVisitor& visit,
                                                                       juce::String* note)
{
    juce::MemoryBlock content;
    reason.clear();

    if (! file.existsAsFile())
        return {};

    if (! XloadXMLFileBytes (file, content))
    {
        reason = "it cannot be read";
        return {};
    }

    return XreadHandEditedXMLData (content.getData(), content.getSize(), file.getFullPathName(), reason, visit, note);
}

bool XXMLUtility::XloadXMLFileBytes (const juce::File& file, juce::MemoryBlock& content)
{
    if (! file.existsAsFile())
        return false;

    // In one read into a block of the file's size: the framework's own load copies the file
    // through a small buffer, a few kilobytes a call (a tenth of a large project's open).
    juce::FileInputStream in (file);
    const auto size = in.openedOk() ? in.getTotalLength() : -1;
    bool read = size >= 0 && size <= std::numeric_limits<int>::max();

    if (read)
    {
        content.setSize ((size_t) size);
        auto* data = static_cast<char*> (content.getData());
        juce::int64 done = 0;

        while (done < size)
        {
            const auto got = in.read (data + done, (int) (size - done));

            if (got <= 0)
                break;

            done += got;
        }

        // A file that changed its size meanwhile is not the file that was read.
        read = done == size && file.getSize() == size;
    }

    if (! read)
    {
        content.reset();
        XLogger::Xlog (XLOG_ERROR, "XXMLUtility->XreadXMLFile: Cannot read " + file.getFullPathName());
        return false;
    }

    return true;
}

//==============================================================================
juce::XmlElement* XXMLUtility::XfindFirstChild (const juce::XmlElement* parent, juce::StringRef tag)
{
    if (parent == nullptr)
        return nullptr;

    for (auto* child = parent->getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (XtagIs (child, tag))
            return child;

    return nullptr;
}

//==============================================================================
namespace XXMLUtilityDetail
{
    thread_local XXMLUtility::XAttributeReadScope* activeReadScope = nullptr;

    // A load makes a scope for every child it reads: the storage of the last one ended is
    // kept for the next instead of being grown again from nothing each time.
    thread_local std::vector<const juce::XmlElement*> spareMembers, sparePath;

    void takeSpare (std::vector<const juce::XmlElement*>& into, std::vector<const juce::XmlElement*>& spare)
    {
        into.swap (spare);
        into.clear();
    }

    void keepSpare (std::vector<const juce::XmlElement*>& from, std::vector<const juce::XmlElement*>& spare)
    {
        if (from.capacity() > spare.capacity())
        {
            from.clear();
            spare.swap (from);
        }
    }

    /** The number (0 to 63) of the bit chosen by a name's first two characters. */
    inline unsigned nameBitNumber (const char* name) noexcept
    {
        const auto first = (unsigned char) name[0];
        const auto second = first != 0 ? (unsigned char) name[1] : 0u;
        return (first * 7u + second) & 63u;
    }

    /** The pooled names (tags and attribute names) met on a thread, found by their strings'
        addresses: each one's bit number and a copy of its text. A loader reads the elements
        that the parsing thread has just made, and a pooled name's text shares its cache line
        with the name's use count, which that thread counts up for every element and attribute
        it makes: reading the text itself took a transfer of that line between the two cores
        for every attribute read and every tag compared (about a sixth of a large open, and as
        much again of the parse). Each name kept here is held, so that its string is not freed
        and another made at its address; a table of a thread's own that only grows, and a name
        past its room is read where it is. */
    class PooledNames
    {
    public:
        struct Name
        {
            const char* pooled = nullptr;
            const char* text = nullptr;   // the copy
            unsigned bit = 0;
        };

        /** The name kept for the pooled string at that address, or null. */
        const Name* find (const char* pooled) const noexcept
        {
            for (auto slot = firstSlot (pooled);; slot = (slot + 1) & (slots - 1))
            {
                if (known[slot].pooled == pooled)
                    return &known[slot];

                if (known[slot].pooled == nullptr)
                    return nullptr;
            }
        }

        /** Keeps the name while there is room; the entry, or null. */
        const Name* remember (const juce::String& name)
        {
            if (count >= most)
                return nullptr;

            const auto* pooled = name.getCharPointer().getAddress();
            auto slot = firstSlot (pooled);

            while (known[slot].pooled != nullptr)
                slot = (slot + 1) & (slots - 1);

            held[slot] = name;
            copies[slot] = pooled;
            known[slot] = { pooled, copies[slot].c_str(), nameBitNumber (pooled) };
            ++count;
            return &known[slot];
        }

    private:
        static constexpr size_t slots = 1024, most = 768;

        static size_t firstSlot (const char* pooled) noexcept
        {
            return (size_t) (((juce::uint64) (juce::pointer_sized_uint) pooled * 0x9e3779b97f4a7c15ull) >> 54) & (slots - 1);
        }

        std::array<Name, slots> known {};
        std::array<juce::String, slots> held;
        std::array<std::string, slots> copies;
        size_t count = 0;
    };

    thread_local PooledNames* pooledNames = nullptr;

    [[gnu::noinline]] const PooledNames::Name* rememberPooledName (const juce::String& name)
    {
        struct Owner
        {
            std::unique_ptr<PooledNames> names { std::make_unique<PooledNames>() };
            Owner() { pooledNames = names.get(); }
            ~Owner() { pooledNames = nullptr; }
        };

        thread_local Owner owner;
        return owner.names->remember (name);
    }

    /** The kept entry of a pooled name, made at its first use on this thread; null past the room. */
    inline const PooledNames::Name* pooledName (const juce::String& name)
    {
        if (const auto* names = pooledNames; names != nullptr)
            if (const auto* known = names->find (name.getCharPointer().getAddress()))
                return known;

        return rememberPooledName (name);
    }

    /** Calls visit (name text, value) for each attribute of the element in order. */
    template <typename Visit>
    void walkAttributes (const juce::XmlElement& element, Visit&& visit)
    {
        XXMLAttributeList::forEach (element, [&visit] (const juce::Identifier& name, const juce::String& value)
        {
            visit (name.getCharPointer().getAddress(), value);
        });
    }

    /** Whether two names are the same text: the first character settles most others without
        a call, and pooled names of equal text share one pointer. */
    inline bool sameName (const char* a, const char* b) noexcept
    {
        return a[0] == b[0] && (a == b || a[0] == 0 || std::strcmp (a + 1, b + 1) == 0);
    }

    /** The pooled strings of the texts of names that loaders ask for, found by the loaders'
        own pointers: comparing the text of each name asked for with the attribute names took
        a tenth of a large project's load. Only names in the program's read-only data (the
        loaders' literals) are kept, whose text never changes under their pointer. The pool
        gives each text one string, and the one kept here cannot be freed and made again
        elsewhere while it is kept, so an attribute has the name asked for exactly when its
        name is that string. A table of a thread's own, that only grows: names a loader asks
        for one after another would put each other out of a table that forgets. */
    class KnownNames
    {
    public:
        /** The pooled text of the name asked for by that pointer, or null when not known. */
        const char* pooledFor (const char* asked) const noexcept
        {
            for (auto slot = firstSlot (asked);; slot = (slot + 1) & (slots - 1))
            {
                if (known[slot].asked == asked)
                    return known[slot].pooled;

                if (known[slot].asked == nullptr)
                    return nullptr;
            }
        }

        /** Keeps the pooled string of the name's text when the name lies in the program's
            read-only data (making it when no attribute has that name yet, so that a name
            asked for and absent is told without its text too), while there is room. */
        void remember (const char* asked)
        {
            if (count >= most || asked[0] == 0 || ! XConstantText::Xcontains (asked) || pooledFor (asked) != nullptr)
                return;

            auto slot = firstSlot (asked);

            while (known[slot].asked != nullptr)
                slot = (slot + 1) & (slots - 1);

            kept[slot] = juce::Identifier (asked);
            known[slot] = { asked, kept[slot].getCharPointer().getAddress() };
            ++count;
        }

    private:
        static constexpr size_t slots = 1024, most = 768;

        static size_t firstSlot (const char* asked) noexcept
        {
            return (size_t) (((juce::uint64) (juce::pointer_sized_uint) asked * 0x9e3779b97f4a7c15ull) >> 54) & (slots - 1);
        }

        struct Known
        {
            const char* asked = nullptr;
            const char* pooled = nullptr;
        };

        std::array<Known, slots> known {};
        std::array<juce::Identifier, slots> kept;
        size_t count = 0;
    };

    // The look-ups read the table through a plain pointer (no guard of a thread's own object
    // on each read); the owner made at the first name remembered clears it when it goes.
    thread_local KnownNames* knownNames = nullptr;

    void rememberName (const char* asked)
    {
        struct Owner
        {
            std::unique_ptr<KnownNames> names { std::make_unique<KnownNames>() };
            Owner() { knownNames = names.get(); }
            ~Owner() { knownNames = nullptr; }
        };

        thread_local Owner owner;
        owner.names->remember (asked);
    }
}

[[gnu::noinline]] const juce::String* XXMLUtility::XAttributeReadScope::xlookUpByText (const char* wanted, unsigned number) const
{
    XXMLUtilityDetail::rememberName (wanted);

    for (auto i = firstOfBit[number]; i >= 0; i = attributes[(size_t) i].nextOfBit)
        if (XXMLUtilityDetail::sameName (attributes[(size_t) i].text, wanted))
            return attributes[(size_t) i].value;

    return nullptr;
}

[[gnu::always_inline]] inline const juce::String* XXMLUtility::XAttributeReadScope::xlookUp (const char* wanted) const
{
    // Most names asked for and absent are told by their first two characters alone; a present
    // one is compared only with the names of the same start, by its pooled string when that
    // name has been asked for before.
    const auto number = XXMLUtilityDetail::nameBitNumber (wanted);

    if ((presentNames & (juce::uint64 (1) << number)) == 0)
        return nullptr;

    if (const auto* known = XXMLUtilityDetail::knownNames; known != nullptr)
    {
        if (const auto* pooled = known->pooledFor (wanted))
        {
            for (auto i = firstOfBit[number]; i >= 0; i = attributes[(size_t) i].nextOfBit)
                if (attributes[(size_t) i].name == pooled)
                    return attributes[(size_t) i].value;

            return nullptr;
        }
    }

    return xlookUpByText (wanted, number);
}

[[gnu::always_inline]] inline bool XXMLUtility::XAttributeReadScope::xfind (const juce::XmlElement* element, juce::StringRef name,
                                                                            const juce::String*& value)
{
    // A loader reads one element's attributes one after another: the look-ups into the element
    // indexed last take no call and save no registers; indexing another is the rare way out.
    if (element != indexed)
        return xindexAndFind (element, name, value);

    value = xlookUp (name.text.getAddress());
    return true;
}

// The look-ups of a load: made in the reading functions' own code, without calls.
[[gnu::always_inline]] inline bool XXMLUtility::XAttributeReadScope::xfindActive (const juce::XmlElement* element, juce::StringRef name,
                                                                                  const juce::String*& value)
{
    auto* scope = XXMLUtilityDetail::activeReadScope;
    return scope != nullptr && element != nullptr && scope->xfind (element, name, value);
}

juce::String XXMLUtility::XreadText (const juce::XmlElement* element, juce::StringRef name, const juce::String& absent)
{
    if (const juce::String* value = nullptr; XAttributeReadScope::xfindActive (element, name, value))
        return value != nullptr ? *value : absent;

    return element != nullptr ? element->getStringAttribute (name, absent) : absent;
}

namespace XXMLUtilityReaderDetail
{
    /** The attribute's number; one beyond 32 bits is read as the nearest that fits, and the
        change is logged once, naming the element, so that a file's value never changes on
        its way through the program without a word. */
    int readNumber (const juce::XmlElement* element, juce::StringRef name, const juce::String& text)
    {
        const auto value = XUtility::XatoiText (text);

        if ((value != INT_MAX && value != INT_MIN) || XUtility::XatollText (text) == value)
            return value;

        // Loaders read some attributes twice: the same one in a row is told once.
        thread_local const juce::XmlElement* lastElement = nullptr;
        thread_local juce::String lastName;

        if (element != lastElement || lastName != juce::String (name))
        {
            lastElement = element;
            lastName = juce::String (name);
            XLogger::Xlog (XLOG_WARNING, "XXMLUtility::XreadInt: " + element->getTagName() + " " + juce::String (name) + "=\""
                                             + XLogger::XoutsideText (text.substring (0, 40)) + "\" is beyond 32 bits, read as "
                                             + juce::String (value));
        }

        return value;
    }

    /** A number as the writers put it, up to nine digits after an optional minus, read where it
        is asked for: the value readNumber gives it (nine digits cannot reach the 32-bit limits).
        False for any other text, which readNumber reads. */
    inline bool readPlainNumber (const juce::String& text, int& number) noexcept
    {
        const auto* s = text.getCharPointer().getAddress();
        const bool negative = (*s == '-');
        s += negative ? 1 : 0;
        int value = 0, digits = 0;

        for (; *s >= '0' && *s <= '9'; ++s)
        {
            if (++digits > 9)
                return false;

            value = value * 10 + (*s - '0');
        }

        number = negative ? -value : value;
        return digits > 0;
    }
}

int XXMLUtility::XreadInt (const juce::XmlElement* element, juce::StringRef name, int absent)
{
    using XXMLUtilityReaderDetail::readNumber;

    if (const juce::String* value = nullptr; XAttributeReadScope::xfindActive (element, name, value))
    {
        if (value == nullptr)
            return absent;

        if (int number = 0; XXMLUtilityReaderDetail::readPlainNumber (*value, number))
            return number;

        return readNumber (element, name, *value);
    }

    if (element == nullptr)
        return absent;

    // One walk of the attributes for the usual case; only an empty value needs a second look.
    const auto& text = element->getStringAttribute (name);

    if (text.isEmpty() && ! element->hasAttribute (name))
        return absent;

    return readNumber (element, name, text);
}

bool XXMLUtility::XreadFlag (const juce::XmlElement* element, juce::StringRef name)
{
    if (const juce::String* value = nullptr; XAttributeReadScope::xfindActive (element, name, value))
        return value != nullptr && *value == C_strue;

    return element != nullptr && element->getStringAttribute (name) == C_strue;
}

bool XXMLUtility::XhasAttribute (const juce::XmlElement* element, juce::StringRef name)
{
    if (const juce::String* value = nullptr; XAttributeReadScope::xfindActive (element, name, value))
        return value != nullptr;

    return element != nullptr && element->hasAttribute (name);
}

XXMLUtility::XAttributeReadScope::XAttributeReadScope (const juce::XmlElement* root)
    : previous (XXMLUtilityDetail::activeReadScope)
{
    using namespace XXMLUtilityDetail;
    takeSpare (members, spareMembers);

    // The elements of the tree, found by a walk that needs no stack: down to the first
    // child, else on to the next sibling of the nearest element that has one.
    std::vector<const juce::XmlElement*> path;
    takeSpare (path, sparePath);

    for (auto* e = root; e != nullptr;)
    {
        members.push_back (e);

        if (auto* child = e->getFirstChildElement())
        {
            path.push_back (e);
            e = child;
            continue;
        }

        e = e == root ? nullptr : e->getNextElement();

        while (e == nullptr && ! path.empty())
        {
            auto* up = path.back();
            path.pop_back();
            e = up == root ? nullptr : up->getNextElement();
        }
    }

    keepSpare (path, sparePath);
    std::sort (members.begin(), members.end());
    attributes.reserve (32);
    activeReadScope = this;
}

XXMLUtility::XAttributeReadScope::~XAttributeReadScope()
{
    XXMLUtilityDetail::activeReadScope = previous;
    XXMLUtilityDetail::keepSpare (members, XXMLUtilityDetail::spareMembers);
}

void XXMLUtility::XforEachAttribute (const juce::XmlElement& element, const std::function<void (const char*, const juce::String&)>& visit)
{
    if (auto* scope = XXMLUtilityDetail::activeReadScope; scope != nullptr && scope->xindex (&element))
    {
        for (const auto& attribute : scope->attributes)
            visit (attribute.text, *attribute.value);

        return;
    }

    // Names are pooled, so a repeated name has the same text pointer; the first counts.
    std::vector<const char*> seen;

    XXMLUtilityDetail::walkAttributes (element, [&seen, &visit] (const char* name, const juce::String& value)
    {
        if (std::find (seen.begin(), seen.end(), name) == seen.end())
        {
            seen.push_back (name);
            visit (name, value);
        }
    });
}

const char* XXMLUtility::XnameText (const juce::String& name)
{
    const auto* known = XXMLUtilityDetail::pooledName (name);
    return known != nullptr ? known->text : name.getCharPointer().getAddress();
}

int XXMLUtility::XnumberAfterPrefix (const char* name, const char* prefix, int limit) noexcept
{
    while (*prefix != 0)
        if (*name++ != *prefix++)
            return -1;

    // As juce::String (n) writes a number: digits only, a leading zero only in "0".
    if (*name < '0' || *name > '9' || (name[0] == '0' && name[1] != 0))
        return -1;

    juce::int64 value = 0;

    for (; *name != 0; ++name)
    {
        if (*name < '0' || *name > '9')
            return -1;

        value = value * 10 + (*name - '0');

        if (value > limit)
            return -1;
    }

    return (int) value;
}

bool XXMLUtility::XAttributeReadScope::xindex (const juce::XmlElement* element)
{
    if (element == indexed)
        return true;

    if (! std::binary_search (members.begin(), members.end(), element))
        return false;

    // The attributes of one bit are chained, so that a look-up compares only names of the same
    // start. Names are pooled, so a repeated name has the same text pointer; the first counts.
    indexed = element;
    attributes.clear();
    presentNames = 0;

    XXMLAttributeList::forEach (*element, [this] (const juce::Identifier& name, const juce::String& value)
    {
        const auto* pooled = name.getCharPointer().getAddress();
        const auto* known = XXMLUtilityDetail::pooledName (name.toString());
        const auto number = known != nullptr ? known->bit : XXMLUtilityDetail::nameBitNumber (pooled);
        const auto bit = juce::uint64 (1) << number;
        int next = -1;

        if ((presentNames & bit) != 0)
        {
            next = firstOfBit[number];

            for (auto i = next; i >= 0; i = attributes[(size_t) i].nextOfBit)
                if (attributes[(size_t) i].name == pooled)
                    return;
        }

        firstOfBit[number] = (int) attributes.size();
        attributes.push_back ({ pooled, known != nullptr ? known->text : pooled, &value, next });
        presentNames |= bit;
    });

    return true;
}

[[gnu::noinline]] bool XXMLUtility::XAttributeReadScope::xindexAndFind (const juce::XmlElement* element, juce::StringRef name, const juce::String*& value)
{
    if (! xindex (element))
        return false;

    value = xlookUp (name.text.getAddress());
    return true;
}
