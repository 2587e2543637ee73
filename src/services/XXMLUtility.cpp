/*
 * Writes XML documents as a header, a caller's body and a footer, and reads such a header back to
 * tell what kind of document it is. The element writers come down to XappendJoined, which gathers
 * the parts of an attribute and hands them to the stream in one write. Each step returns a bool
 * and the steps are chained with &&, so the first failure ends the document. Whole files go
 * through writeStaged, either straight from the body function or from a copy built in memory and
 * compared with the file first. Values are written as given unless an Escaped variant is called.
 */
#include "services/XXMLUtility.h"

#include "services/XOem.h"
#include "services/XStagedWrite.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

#include <algorithm>
#include <charconv>
#include <cstring>


bool XXMLUtility::XappendText (juce::OutputStream* stream, const juce::String& text)
{
    // A null stream counts as a failed write, so a chain of appends ends here instead of crashing.
    if (stream == nullptr)
        return false;

    // The length is taken in UTF-8 bytes, not characters, because that is what the stream writes.
    // An empty text succeeds without touching the stream.
    const auto* bytes = text.toRawUTF8();
    const auto size = std::strlen (bytes);
    return size == 0 || stream->write (bytes, size);
}

// The header's values go in unescaped, so the application name and version must hold no markup
// characters. Nothing follows the header's end tag, not even a line end: a body that wants its
// first element on a new line writes the line break itself.
bool XXMLUtility::XwriteXMLHeader (juce::OutputStream* stream, QueltoXMLType type)
{
    // The version attribute below is read from the singleton, which therefore has to be set up
    // before the chain starts.
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    return XappendText (stream, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n")
        && XappendText (stream, "<QUELTO>\n")
        && XappendText (stream, "  <QUELTO_HEADER")
        && XappendAttribute (stream, "XML_TYPE", juce::String ((int) type))
        && XappendAttribute (stream, "XML_ZIDADID_APP", C_appName)
        && XappendAttribute (stream, "XML_APP_VERSION", XSystemSetting::C_Singleton.softwareVersion)
        && XappendAttribute (stream, "XML_OEM_ID", juce::String ((int) XOem::C_CurrentOEM))
        && XappendText (stream, "></QUELTO_HEADER>");
}

// XappendAttribute writes the same sequence of pieces without building this string; a change to
// the form belongs in both.
juce::String XXMLUtility::XattributeText (juce::StringRef name, const juce::String& value)
{
    return C_sspace + name + C_sequal + C_squot + value + C_squot;
}

// A piece only points at the caller's bytes and owns nothing, so the text must outlive the
// XappendJoined call. A temporary string in the argument list does, since it lives until the full
// expression ends. The constructors without a size measure up to the terminating zero and need a
// pointer that is not null.
XXMLUtility::XTextPiece::XTextPiece (const juce::String& text) : XTextPiece (text.toRawUTF8()) {}
XXMLUtility::XTextPiece::XTextPiece (juce::StringRef text) : XTextPiece (text.text.getAddress()) {}
XXMLUtility::XTextPiece::XTextPiece (const char* text) : bytes (text), size (std::strlen (text)) {}

bool XXMLUtility::XappendJoined (juce::OutputStream* stream, std::initializer_list<XTextPiece> pieces)
{
    if (stream == nullptr)
        return false;

    // The total is summed first so that the buffer is chosen once and the copy loop needs no
    // bounds test.
    size_t total = 0;

    for (const auto& piece : pieces)
        total += piece.size;

    char local[512];
    std::string large;
    char* out = local;

    // Up to and including 512 bytes the text is joined on the stack; from 513 on it goes to the
    // heap string, which lives until the write below is done.
    if (total > sizeof (local))
    {
        large.resize (total);
        out = large.data();
    }

    size_t at = 0;

    for (const auto& piece : pieces)
    {
        std::memcpy (out + at, piece.bytes, piece.size);
        at += piece.size;
    }

    return total == 0 || stream->write (out, total);
}

bool XXMLUtility::XappendAttribute (juce::OutputStream* stream, juce::StringRef name, const juce::String& value)
{
    return XappendJoined (stream, { C_sspace, name, C_sequal, C_squot, value, C_squot });
}

bool XXMLUtility::XappendEscapedAttribute (juce::OutputStream* stream, juce::StringRef name, const juce::String& value)
{
    // The escaped string is a temporary that stays alive until XappendAttribute returns, which is
    // as long as the pieces point into it.
    return XappendAttribute (stream, name, XconvertTextForXML (value));
}

bool XXMLUtility::XappendTagValue (juce::OutputStream* stream, const juce::String& tag, const juce::String& value)
{
    return XappendJoined (stream, { tag, value, C_squot });
}

namespace XXMLUtilityNumberText
{
    /** The tag, the number's decimal digits (a minus before a negative one, as juce::String
        writes it) and the closing quote, in one write. */
    template <typename Number>
    bool appendTagNumber (juce::OutputStream* stream, const juce::String& tag, Number value)
    {
        // The longest value, the smallest 64-bit integer, takes 20 characters with its minus, so
        // 24 are enough and the conversion cannot run out of room. std::to_chars adds no
        // terminating zero, which is why the piece below is given its length.
        char digits[24];
        const auto end = std::to_chars (digits, digits + sizeof (digits), value).ptr;
        return XXMLUtility::XappendJoined (stream, { tag, { digits, (size_t) (end - digits) }, XXMLUtility::C_squot });
    }
}

bool XXMLUtility::XappendTagValue (juce::OutputStream* stream, const juce::String& tag, int value)
{
    return XXMLUtilityNumberText::appendTagNumber (stream, tag, value);
}

bool XXMLUtility::XappendTagValue (juce::OutputStream* stream, const juce::String& tag, unsigned int value)
{
    return XXMLUtilityNumberText::appendTagNumber (stream, tag, value);
}

bool XXMLUtility::XappendTagValue (juce::OutputStream* stream, const juce::String& tag, juce::int64 value)
{
    return XXMLUtilityNumberText::appendTagNumber (stream, tag, value);
}

bool XXMLUtility::XappendEscapedTagValue (juce::OutputStream* stream, const juce::String& tag, const juce::String& value)
{
    return XappendTagValue (stream, tag, XconvertTextForXML (value));
}

bool XXMLUtility::XwriteXMLFooter (juce::OutputStream* stream)
{
    return XappendText (stream, "</QUELTO>");
}

// Escape a text once only: the ampersand of an entity is itself replaced, so a second pass turns
// "&amp;" into "&amp;amp;".
juce::String XXMLUtility::XconvertTextForXML (const juce::String& text)
{
    // Tab, line feed and carriage return go as references: standard readers turn them into
    // blanks when they stand raw in an attribute value.
    const auto replacement = [] (juce::juce_wchar c) -> const char*
    {
        // Null means the character stays as it is, while an empty string means it is dropped. The
        // loops below depend on that difference.
        switch (c)
        {
            case '&':  return "&amp;";
            case '"':  return "&quot;";
            case '\'': return "&apos;";
            case '<':  return "&lt;";
            case '>':  return "&gt;";
            case '\t': return "&#9;";
            case '\n': return "&#10;";
            case '\r': return "&#13;";
            default:   return c < 0x20 ? "" : nullptr;   // other control characters are left out
        }
    };

    auto p = text.getCharPointer();

    // Most of the work is avoided for plain text: this looks for the first character that needs
    // replacing, and without one the given string is returned as it is.
    while (! p.isEmpty() && replacement (*p) == nullptr)
        ++p;

    if (p.isEmpty())
        return text;

    juce::String escaped;
    escaped.preallocateBytes (text.getNumBytesAsUTF8() + 32);
    // The start goes back to the beginning while p stays at the first character to replace, so the
    // unchanged text before it is copied with the first run.
    auto start = text.getCharPointer();

    while (! p.isEmpty())
    {
        const auto* entity = replacement (*p);

        if (entity == nullptr)
        {
            ++p;
            continue;
        }

        // Unchanged characters are copied as a run, not singly. For a<b the run "a" goes in, then
        // "&lt;", then start moves past the less-than sign and the "b" is added after the loop.
        escaped.appendCharPointer (start, p);
        escaped += entity;
        start = ++p;
    }

    escaped.appendCharPointer (start, p);
    return escaped;
}

namespace XXMLUtilityDetail
{
    /** The staged write of a whole document (XStagedWrite); the outcome, when asked, carries
        the reason of a failure. */
    bool writeStaged (const juce::File& file, const std::function<bool (juce::OutputStream*)>& writeAll, bool ownerOnly,
                      XWriteOutcome* outcome, bool mayReplace = true)
    {
        const auto written = XStagedWrite::XwriteWith (file, [&writeAll] (juce::FileOutputStream& stream) { return writeAll (&stream); },
                                                       ownerOnly ? XStagedWrite::Secrecy::secret : XStagedWrite::Secrecy::plain,
                                                       mayReplace ? XStagedWrite::Replace::existing : XStagedWrite::Replace::never);

        // The outcome is filled on success as well as on failure, and a caller that passes null
        // still has the bool.
        if (outcome != nullptr)
            *outcome = written;

        return written.ok;
    }

    /** A whole document of the envelope: header, body, footer. */
    bool writeWhole (juce::OutputStream* stream, QueltoXMLType type, const std::function<bool (juce::OutputStream*)>& writeBody)
    {
        // The body function must be callable: an empty std::function throws when it is reached.
        return XXMLUtility::XwriteXMLHeader (stream, type) && writeBody (stream) && XXMLUtility::XwriteXMLFooter (stream);
    }
}

bool XXMLUtility::XwriteDocument (const juce::File& file, QueltoXMLType type,
                                  const std::function<bool (juce::OutputStream*)>& writeBody,
                                  bool ownerOnly, XWriteOutcome* outcome, bool mayReplace)
{
    return XXMLUtilityDetail::writeStaged (file, [&] (juce::OutputStream* stream)
    {
        return XXMLUtilityDetail::writeWhole (stream, type, writeBody);
    }, ownerOnly, outcome, mayReplace);
}

bool XXMLUtility::XwriteDocumentIfChanged (const juce::File& file, QueltoXMLType type,
                                           const std::function<bool (juce::OutputStream*)>& writeBody,
                                           bool ownerOnly)
{
    // An empty or relative path is refused before the body function runs.
    if (! juce::File::isAbsolutePath (file.getFullPathName()))
        return false;

    // The document is built in memory first, so a body that fails leaves the file untouched and
    // the bytes are there to compare.
    juce::MemoryOutputStream document;

    if (! XXMLUtilityDetail::writeWhole (&document, type, writeBody))
        return false;

    // The size is compared first because it spares loading a file that must differ anyway. With
    // ownerOnly, a file still open to others is written again even when its bytes are the same.
    if (file.existsAsFile() && file.getSize() == (juce::int64) document.getDataSize() && (! ownerOnly || XUtility::XisClosedToOthers (file)))
    {
        juce::MemoryBlock current;

        // The size is tested again on the loaded bytes, since the file can change after the first
        // test and memcmp must not read past either block.
        if (file.loadFileAsData (current) && current.getSize() == document.getDataSize()
            && std::memcmp (current.getData(), document.getData(), current.getSize()) == 0)
            return true;
    }

    // The bytes already built are written, so the body function runs only once.
    return XXMLUtilityDetail::writeStaged (file, [&document] (juce::OutputStream* stream)
    {
        return stream->write (document.getData(), document.getDataSize());
    }, ownerOnly, nullptr);
}

//==============================================================================
int XXMLUtility::XretrieverQueltoXMLType (const juce::File& file, juce::String& zidadidApp,
                                          juce::String& appVersion, QueltoOemID& oem)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return QUELTO_XML_TYPE_UNKNOWN;

    // The parsed tree lives until this statement ends; the out parameters receive strings of their
    // own.
    return XretrieverQueltoXMLType (XreadXMLFile (file).get(), zidadidApp, appVersion, oem);
}

int XXMLUtility::XretrieverQueltoXMLType (const juce::XmlElement* root, juce::String& zidadidApp,
                                          juce::String& appVersion, QueltoOemID& oem)
{
    // Up to the header's discovery, each early return leaves the three out parameters as the
    // caller set them.
    if (root == nullptr || ! XtagIs (root, "QUELTO"))
        return QUELTO_XML_TYPE_UNKNOWN;

    const auto* header = XfindFirstChild (root, "QUELTO_HEADER");

    if (header == nullptr)
        return QUELTO_XML_TYPE_UNKNOWN;

    auto type = XUtility::XatoiText (header->getStringAttribute ("XML_TYPE"));
    zidadidApp = header->getStringAttribute ("XML_ZIDADID_APP");
    appVersion = header->getStringAttribute ("XML_APP_VERSION");

    // The edition's name comes before its number: XML_OEM_ID is read only when XML_OEM is absent,
    // empty or matches no entry of the name table exactly.
    const auto oemName = header->getStringAttribute ("XML_OEM");
    int edition = -1;

    if (oemName.isNotEmpty())
    {
        for (int i = 0; i < XOem::C_oemCount && edition < 0; ++i)
            if (oemName == XOem::C_oemName[i])
                edition = i;
    }

    if (edition < 0)
        edition = XUtility::XatoiText (header->getStringAttribute ("XML_OEM_ID"));

    oem = (QueltoOemID) edition;

    // A header without an application name is not taken as foreign. For a foreign one only the
    // returned type is replaced; application, version and edition are still handed out.
    if (zidadidApp.isNotEmpty() && zidadidApp != C_appNameLegacy && zidadidApp != C_appName)
        type = QUELTO_XML_TYPE_FOREIGN_APPLICATION;

    return type;
}

// Works from the oldest generation to the newest, so that no backup is overwritten before it has
// moved. With A in _Backup_2 and B in _Backup_1, A goes to _Backup_3, B to _Backup_2, and the
// current file is copied to _Backup_1. The file itself is copied, not renamed, and stays in place
// for the caller.
void XXMLUtility::XbackupFile (const juce::File& file, bool ownerOnly)
{
    // The backups stand beside the real file, whatever link the caller named.
    juce::File real;

    if (file.getFullPathName().isEmpty() || ! XStagedWrite::XresolveTarget (file, real))
        return;

    const auto path = real.getFullPathName();
    const juce::File backup1 (path + "_Backup_1");
    const juce::File backup2 (path + "_Backup_2");
    const juce::File backup3 (path + "_Backup_3");

    // Each generation moves down by a rename, which replaces the older one in one step.
    if (backup2.exists())
        XUtility::XreplaceFile (backup2, backup3);

    if (backup1.exists())
        XUtility::XreplaceFile (backup1, backup2);

    // A backup is never wider than the file it copies; one of a file that holds passwords is
    // closed to others whatever the file was.
    if (real.existsAsFile())
        XStagedWrite::XcopyFile (real, backup1, ownerOnly ? XStagedWrite::Secrecy::secret : XStagedWrite::Secrecy::plain);
}
