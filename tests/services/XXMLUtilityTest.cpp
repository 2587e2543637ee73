/*
 * Pins down how XXMLUtility writes, escapes, parses and looks up XML, and how it loads and backs
 * up files. Writer tests append to memory streams and compare exact text, often parsing it again
 * to show that the values survive. Parser tests pass raw bytes to XparseXMLData and compare the
 * tree with the one juce::parseXML builds, or the error with an expected phrase. Lookup tests read
 * attributes with and without an XAttributeReadScope, which must give equal answers; a scope is
 * declared after the tree it covers so that it ends first. Tests that need files or the log use
 * the ServicesFixture.
 */
#include "services/XXMLUtility.h"
#include "services/XConstantText.h"
#include "services/ServicesTestSupport.h"

#include <chrono>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

namespace
{
    juce::String headerText (QueltoXMLType type)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (XXMLUtility::XwriteXMLHeader (&out, type));
        return out.toString();
    }

    juce::File writeFile (const juce::File& file, const juce::String& text)
    {
        // Plain UTF-8 without a byte-order mark, and the null line-ending argument leaves the line
        // feeds as given, so the file holds exactly the text of the case.
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    juce::String envelope (const juce::String& root, const juce::String& header)
    {
        // The header argument carries its attributes, and the end tag takes the part before the
        // first blank: QUELTO_HEADER XML_TYPE="4" is closed by </QUELTO_HEADER>. A header without
        // a blank is used whole.
        return "<?xml version=\"1.0\"?>\n<" + root + ">\n  <" + header + "></" + header.upToFirstOccurrenceOf (" ", false, false) + ">\n</" + root + ">";
    }

    /** A text the framework's writer gives for the tree, to compare two parses. */
    juce::String canonical (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().withoutHeader());
    }
}

using XXMLUtilityTest = ServicesFixture;

TEST_F (XXMLUtilityTest, HeaderAndFooterBytes)
{
    // The comparison is exact down to the blanks: the header element is indented by two spaces and
    // no line feed follows it, so whoever writes next must start the new line.
    const auto header = headerText (QUELTO_XML_TYPE_GENERAL);
    EXPECT_EQ (header, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                       "<QUELTO>\n"
                       "  <QUELTO_HEADER XML_TYPE=\"4\" XML_ZIDADID_APP=\"VarnelZidadid\" XML_APP_VERSION=\"4.11.2\" XML_OEM_ID=\"9\"></QUELTO_HEADER>");
    EXPECT_FALSE (header.containsChar ('\r'));

    // The id is taken from C_CurrentOEM when the header is written, so changing it here turns
    // XML_OEM_ID from 9 into 0 while the other attributes keep their values.
    XOem::C_CurrentOEM = QUELTO_OEM_QUELTO;
    EXPECT_TRUE (headerText (QUELTO_XML_TYPE_LUA_DRIVER).contains ("XML_TYPE=\"15\" XML_ZIDADID_APP=\"VarnelZidadid\" XML_APP_VERSION=\"4.11.2\" XML_OEM_ID=\"0\""));

    juce::MemoryOutputStream footer;
    EXPECT_TRUE (XXMLUtility::XwriteXMLFooter (&footer));
    // The end tag comes without a line feed on either side.
    EXPECT_EQ (footer.toString(), "</QUELTO>");

    // A stream that refuses writes makes the header report failure.
    const auto blocked = folder.child ("blocked");
    // A directory sits at the path, so the file stream can't open it and its writes fail.
    blocked.createDirectory();
    juce::FileOutputStream refused (blocked);
    EXPECT_FALSE (XXMLUtility::XwriteXMLHeader (&refused, QUELTO_XML_TYPE_GENERAL));
}

TEST (XXMLUtilityEscape, EachSpecialCharacterBecomesOneEntity)
{
    // Both kinds of quote are escaped, so the result fits into an attribute value whichever quote
    // encloses it.
    EXPECT_EQ (XXMLUtility::XconvertTextForXML ("a&b\"c'd<e>f"), "a&amp;b&quot;c&apos;d&lt;e&gt;f");
    // Text that already looks escaped is escaped again. Callers must therefore convert a value
    // exactly once, or a reader gets &amp; back instead of &.
    EXPECT_EQ (XXMLUtility::XconvertTextForXML ("&amp;"), "&amp;amp;");
    const auto plain = juce::String::fromUTF8 ("plain \xc3\xa9 text");
    EXPECT_EQ (XXMLUtility::XconvertTextForXML (plain), plain);

    // Line ends and tabs go as references, which every reader reads back as they were.
    EXPECT_EQ (XXMLUtility::XconvertTextForXML (juce::String::fromUTF8 ("a\r\nb\tc \xc3\xa9")), juce::String::fromUTF8 ("a&#13;&#10;b&#9;c \xc3\xa9"));

    // Control characters XML cannot carry are left out, so the written file stays readable.
    const auto withControls = juce::String::fromUTF8 ("Amp\x01 <1>\x1f\x7f");
    // The bytes 01 and 1F disappear without a replacement, while 7F stays because XML 1.0 allows
    // it. The blank after the dropped 01 is kept.
    EXPECT_EQ (XXMLUtility::XconvertTextForXML (withControls), juce::String::fromUTF8 ("Amp &lt;1&gt;\x7f"));
    const auto element = "<E NAME=\"" + XXMLUtility::XconvertTextForXML (withControls) + "\"/>";
    const auto parsed = XXMLUtility::XreadXMLText (element, "test");
    ASSERT_NE (parsed, nullptr);
    // What comes back is the text without its dropped characters, so the round trip is lossless
    // just for text that has none of them.
    EXPECT_EQ (parsed->getStringAttribute ("NAME"), juce::String::fromUTF8 ("Amp <1>\x7f"));
}

TEST (XXMLUtilityAttributes, WrittenAndReadTheWayTheElementCodeUsesThem)
{
    // The value is inserted as given, with its &amp; untouched: escaping is the caller's task
    // here.
    EXPECT_EQ (XXMLUtility::XattributeText ("NAME", "a&amp;b"), " NAME=\"a&amp;b\"");

    juce::MemoryOutputStream out;
    // Joined with &&, so the second attribute is written only if the first one succeeded. A null
    // stream reports failure through the same return value.
    EXPECT_TRUE (XXMLUtility::XappendAttribute (&out, "ID", "7") && XXMLUtility::XappendAttribute (&out, "ON", "TRUE"));
    EXPECT_EQ (out.toString(), " ID=\"7\" ON=\"TRUE\"");
    EXPECT_FALSE (XXMLUtility::XappendAttribute (nullptr, "ID", "7"));

    // The escaped form, and the form of the object writers whose tags carry the opening quote.
    juce::MemoryOutputStream more;
    // The tag passed to the last two calls already holds the blank, the name, the equals sign and
    // the opening quote; the function adds the value and the closing quote.
    EXPECT_TRUE (XXMLUtility::XappendEscapedAttribute (&more, "T", "a<b")
                 && XXMLUtility::XappendTagValue (&more, " K=\"", "1")
                 && XXMLUtility::XappendEscapedTagValue (&more, " Q=\"", "\"q\""));
    EXPECT_EQ (more.toString(), " T=\"a&lt;b\" K=\"1\" Q=\"&quot;q&quot;\"");
    EXPECT_FALSE (XXMLUtility::XappendTagValue (nullptr, " K=\"", "1"));

    // Numbers without a string made for them, as the framework's string of each writes it;
    // pieces joined, of any length.
    juce::MemoryOutputStream numbers;
    juce::String expected;
    // The smallest int has no positive counterpart, so a conversion that simply negates the number
    // would overflow on it.
    const int smallInts[] = { 0, 7, -1, 65535, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() };
    // Both non-zero values lie above 65535, and the largest would come out as -1 if it were
    // handled as a signed int.
    const unsigned int unsignedInts[] = { 0u, 70019u, std::numeric_limits<unsigned int>::max() };
    // The 64-bit limits have 19 digits, and the smallest also has a sign, so they need the most
    // room of the numbers tried here.
    const juce::int64 largeInts[] = { -1, std::numeric_limits<juce::int64>::min(), std::numeric_limits<juce::int64>::max() };

    for (const auto value : smallInts)
    {
        EXPECT_TRUE (XXMLUtility::XappendTagValue (&numbers, " N=\"", value));
        expected << " N=\"" << juce::String (value) << "\"";
    }

    for (const auto value : unsignedInts)
    {
        EXPECT_TRUE (XXMLUtility::XappendTagValue (&numbers, " U=\"", value));
        expected << " U=\"" << juce::String (value) << "\"";
    }

    for (const auto value : largeInts)
    {
        EXPECT_TRUE (XXMLUtility::XappendTagValue (&numbers, " L=\"", value));
        expected << " L=\"" << juce::String (value) << "\"";
    }

    EXPECT_EQ (numbers.toString(), expected);
    EXPECT_FALSE (XXMLUtility::XappendTagValue (nullptr, " N=\"", 1));

    // 800 characters, to go well past any small buffer used for joining short pieces.
    const juce::String longPiece = juce::String::repeatedString ("ab", 400);
    juce::MemoryOutputStream joined;
    // An empty list of pieces succeeds and writes nothing, whereas a null stream fails.
    EXPECT_TRUE (XXMLUtility::XappendJoined (&joined, { "\n<", juce::StringRef ("SA"), "_OUT" })
                 && XXMLUtility::XappendJoined (&joined, { longPiece, ">" })
                 && XXMLUtility::XappendJoined (&joined, {}));
    EXPECT_EQ (joined.toString(), "\n<SA_OUT" + longPiece + ">");
    EXPECT_FALSE (XXMLUtility::XappendJoined (nullptr, { "x" }));

    // Parses what the calls above wrote together with three hand-written attributes, so the reads
    // below also prove that the written text is valid XML.
    const auto element = XXMLUtility::XreadXMLText ("<E" + out.toString() + more.toString() + " N=\" 42x\" W=\"abc\" OFF=\"true\"/>", "test");
    ASSERT_NE (element, nullptr);

    struct IntCase { const juce::XmlElement* element; const char* name; int value; };
    // The default of -5 stands for an absent attribute or a null element. A present value is
    // converted as far as it goes: " 42x" gives 42, and "abc" gives 0 instead of the default.
    const IntCase ints[] = {
        { element.get(), "ID", 7 }, { element.get(), "N", 42 }, { element.get(), "W", 0 },
        { element.get(), "MISSING", -5 }, { nullptr, "ID", -5 },
    };

    for (const auto& c : ints)
        EXPECT_EQ (XXMLUtility::XreadInt (c.element, c.name, -5), c.value) << c.name;

    // The exact text TRUE counts as set; OFF holds the lower-case "true" and reads as false, as do
    // an absent attribute and a null element.
    EXPECT_TRUE (XXMLUtility::XreadFlag (element.get(), "ON"));
    EXPECT_FALSE (XXMLUtility::XreadFlag (element.get(), "OFF"));
    EXPECT_FALSE (XXMLUtility::XreadFlag (element.get(), "MISSING"));
    EXPECT_FALSE (XXMLUtility::XreadFlag (nullptr, "ON"));

    // The value comes back decoded: &lt; in the text is < here.
    EXPECT_EQ (XXMLUtility::XreadText (element.get(), "T"), "a<b");
    EXPECT_EQ (XXMLUtility::XreadText (element.get(), "Q"), "\"q\"");
    EXPECT_EQ (XXMLUtility::XreadText (element.get(), "MISSING"), "");
    EXPECT_EQ (XXMLUtility::XreadText (element.get(), "MISSING", "absent"), "absent");
    EXPECT_EQ (XXMLUtility::XreadText (nullptr, "T", "absent"), "absent");
}

TEST_F (XXMLUtilityTest, TypeProbe)
{
    struct Case { const char* name; juce::String text; int type; const char* app; QueltoOemID oem; };
    // Type 0 means that no type was found, and an application name the probe doesn't know turns
    // type 4 into 99. The root's name matches in any letter case, attribute names do not. XML_OEM
    // wins over XML_OEM_ID when its text matches exactly; "ferlin" does not match, so the id 3
    // decides.
    const Case cases[] = {
        { "general", envelope ("QUELTO", "QUELTO_HEADER XML_TYPE=\"4\" XML_ZIDADID_APP=\"VarnelZidadid\" XML_APP_VERSION=\"4.11.2\" XML_OEM_ID=\"9\""), 4, "VarnelZidadid", QUELTO_OEM_ZYB },
        { "lower-case root", envelope ("quelto", "QUELTO_HEADER XML_TYPE=\"1\" XML_ZIDADID_APP=\"PelZidadid\""), 1, "PelZidadid", QUELTO_OEM_QUELTO },
        { "lower-case attribute", envelope ("QUELTO", "QUELTO_HEADER xml_type=\"4\""), 0, "", QUELTO_OEM_QUELTO },
        { "no application", envelope ("QUELTO", "QUELTO_HEADER XML_TYPE=\"12\""), 12, "", QUELTO_OEM_QUELTO },
        { "foreign application", envelope ("QUELTO", "QUELTO_HEADER XML_TYPE=\"4\" XML_ZIDADID_APP=\"Other\""), 99, "Other", QUELTO_OEM_QUELTO },
        { "edition by name", envelope ("QUELTO", "QUELTO_HEADER XML_TYPE=\"4\" XML_OEM=\"Ferlin\" XML_OEM_ID=\"3\""), 4, "", QUELTO_OEM_FERLIN },
        { "edition name in other case", envelope ("QUELTO", "QUELTO_HEADER XML_TYPE=\"4\" XML_OEM=\"ferlin\" XML_OEM_ID=\"3\""), 4, "", QUELTO_OEM_3 },
        { "other root", envelope ("PROJECT", "QUELTO_HEADER XML_TYPE=\"4\""), 0, "", QUELTO_OEM_QUELTO },
        { "no header", "<QUELTO><OTHER/></QUELTO>", 0, "", QUELTO_OEM_QUELTO },
        { "not XML", "plain text", 0, "", QUELTO_OEM_QUELTO },
    };

    for (const auto& c : cases)
    {
        const auto file = writeFile (folder.child (juce::String (c.name).replaceCharacter (' ', '_') + ".xml"), c.text);
        // Marker values that the probe must overwrite when it finds a header and leave alone when
        // it doesn't.
        juce::String app = "unchanged", version = "unchanged";
        QueltoOemID oem = QUELTO_OEM_QUELTO;

        EXPECT_EQ (XXMLUtility::XretrieverQueltoXMLType (file, app, version, oem), c.type) << c.name;

        // The lower-case attribute case has type 0 and yet a header, so its outputs are set, with
        // the application becoming empty. The other cases of type 0 have no usable header and keep
        // the markers.
        if (c.type != 0 || juce::String (c.name) == "lower-case attribute")
        {
            EXPECT_EQ (app, c.app) << c.name;
            EXPECT_EQ (oem, c.oem) << c.name;
        }
        else
        {
            EXPECT_EQ (app, "unchanged") << c.name;
        }
    }

    juce::String app, version;
    QueltoOemID oem = QUELTO_OEM_QUELTO;
    // A missing file and a folder both give 0, the same answer as a file that is not XML.
    EXPECT_EQ (XXMLUtility::XretrieverQueltoXMLType (folder.child ("missing.xml"), app, version, oem), 0);
    EXPECT_EQ (XXMLUtility::XretrieverQueltoXMLType (folder.get(), app, version, oem), 0);
}

TEST_F (XXMLUtilityTest, BackupRotationAfterFourSaves)
{
    const auto project = folder.child ("site.pjxml");

    // The first backup finds no project yet and must leave no file. Before save 2, version 1 goes
    // to _Backup_1; before save 3 it moves on to _Backup_2 and version 2 takes its place; before
    // save 4 it reaches _Backup_3.
    for (int save = 1; save <= 4; ++save)
    {
        XXMLUtility::XbackupFile (project);
        project.replaceWithText ("version " + juce::String (save));
    }

    EXPECT_EQ (project.loadFileAsString(), "version 4");
    EXPECT_EQ (juce::File (project.getFullPathName() + "_Backup_1").loadFileAsString(), "version 3");
    EXPECT_EQ (juce::File (project.getFullPathName() + "_Backup_2").loadFileAsString(), "version 2");
    EXPECT_EQ (juce::File (project.getFullPathName() + "_Backup_3").loadFileAsString(), "version 1");
    // The project and three backups, and no temporary file left behind by the rotation.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles), 4);
}

//==============================================================================
TEST (XXMLReader, ShapesTreesLikeTheFrameworkOnWellFormedInput)
{
    // Between them the documents hold a declaration, entities, character references, comments, a
    // DOCTYPE, CR LF line ends, CDATA, a byte-order mark, blanks between elements and both kinds
    // of quote. These are the places where two parsers may shape text nodes differently.
    const char* documents[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n  <QUELTO_HEADER XML_TYPE=\"4\"></QUELTO_HEADER>\n<A b=\"1\" c='two'/></QUELTO>",
        "<root>text &amp; more <b>bold</b> tail &lt;&gt;&quot;&apos; &#65;&#x42;</root>",
        "<!-- lead --><?pi x?><!DOCTYPE root [ <!ENTITY e \"x\"> ]><root a=\"&lt;v&gt;\">\r\n  <c/>\r\n  <d>line1\r\nline2</d><![CDATA[<raw> & ]]></root>",
        "\xef\xbb\xbf<r x=\"\xc3\xa9\xe2\x82\xac\"><s>\xf0\x9f\x8e\xb5</s></r>",
        "<r>  <a/>  <!-- c -->  <b/>  </r>",
        "<r a=\"it's\" b='say \"hi\"' c=\"'\" d='\"' e=\"'&amp;'\" f='\"\"&lt;' g=\"x'y'z\"/>",   // the other quote inside a value
    };

    for (const auto* document : documents)
    {
        juce::String error;
        // The length is passed along, and the reader gets the raw bytes, including the byte-order
        // mark of the fourth document.
        const auto ours = XXMLUtility::XparseXMLData (document, std::strlen (document), error);
        ASSERT_NE (ours, nullptr) << document << ": " << error;

        // The framework's parser is given the text without its byte-order mark.
        const auto text = juce::String::fromUTF8 (document);
        const auto theirs = juce::parseXML (text.trimCharactersAtStart (juce::String::charToString (0xfeff)));
        ASSERT_NE (theirs, nullptr) << document;
        // Trees are compared through their written text, which covers names, attribute order and
        // text, but not whether neighbouring text is split over several nodes.
        EXPECT_EQ (canonical (*ours), canonical (*theirs)) << document;
    }
}

TEST (XXMLReader, VisitsEachElementOnceInDocumentOrderAsItIsBuilt)
{
    const char* documents[] = {
        "<r/>",
        "<r a=\"1\"><s b=\"2\" c=\"3\">text<t/><!-- c --><u d=\"4\"><v/></u></s><![CDATA[x]]><w/>tail</r>",
        "<?xml version=\"1.0\"?><P><Q><R/><R/></Q><Q/></P>",
    };

    // Pointers can be stored here, because the visits and the expected walk concern the same tree.
    // The child count is taken during the visit, as it grows afterwards.
    struct Visit { const juce::XmlElement* parent; const juce::XmlElement* element; int depth, attributes, children; };

    for (const auto* document : documents)
    {
        std::vector<Visit> visits;
        juce::String error;
        const auto root = XXMLUtility::XparseXMLData (document, std::strlen (document), error,
            [&visits] (const juce::XmlElement* parent, const juce::XmlElement& element, int depth)
            {
                visits.push_back ({ parent, &element, depth, element.getNumAttributes(), element.getNumChildElements() });
            });
        ASSERT_NE (root, nullptr) << document << ": " << error;

        // The finished tree walked in document order, text elements left out.
        std::vector<Visit> expected;
        // A std::function, since the lambda has to call itself by name for the children.
        std::function<void (const juce::XmlElement*, const juce::XmlElement&, int)> walk =
            [&] (const juce::XmlElement* parent, const juce::XmlElement& element, int depth)
            {
                // The parent goes in before its children, which is the order of the start tags.
                // The second document gives r, s, t, u, v, w at depths 0, 1, 2, 2, 3, 1.
                expected.push_back ({ parent, &element, depth, element.getNumAttributes(), 0 });

                for (auto* child : element.getChildIterator())
                    if (! child->isTextElement())
                        walk (&element, *child, depth + 1);
            };
        walk (nullptr, *root, 0);

        // Stops the test on different lengths, because the loop below uses one index for both
        // vectors.
        ASSERT_EQ (visits.size(), expected.size()) << document;

        for (size_t i = 0; i < visits.size(); ++i)
        {
            // Each element is visited with all its attributes read and none of its children yet.
            EXPECT_EQ (visits[i].element, expected[i].element) << document << " #" << i;
            EXPECT_EQ (visits[i].parent, expected[i].parent) << document << " #" << i;
            EXPECT_EQ (visits[i].depth, expected[i].depth) << document << " #" << i;
            EXPECT_EQ (visits[i].attributes, expected[i].attributes) << document << " #" << i;
            EXPECT_EQ (visits[i].children, 0) << document << " #" << i;
        }

        // The tree is the one read without a visitor.
        const auto plain = XXMLUtility::XparseXMLData (document, std::strlen (document), error);
        // Passing a visitor must not change the result, so the same bytes are read once more
        // without one and both trees are compared.
        ASSERT_NE (plain, nullptr);
        EXPECT_EQ (canonical (*root), canonical (*plain)) << document;
    }
}

TEST (XXMLReader, RefusesMalformedInputWithAReason)
{
    struct Case { std::string bytes; const char* reason; };
    // The inputs are std::string with an explicit length where a NUL occurs, as a C string would
    // end there: <a x="1, NUL, "/> is 11 bytes. Several inputs break more than one rule and fix
    // which reason is given: one that ends inside a UTF-8 sequence also lacks its end tag, but is
    // reported as invalid UTF-8.
    const Case cases[] = {
        { "", "no input" },
        { "   ", "no root element" },
        { "text<a/>", "text before the root element" },
        { "<a><b></a>", "does not close" },
        { "<ab></a>", "does not close" },   // an end tag is the whole name, not its start
        { "<a></ab>", "does not close" },
        { "<A></a>", "does not close" },   // nor another letter case
        { "<a>", "end of input inside <a>" },
        { "<a x=1/>", "expected a quoted value" },
        { "<a x/>", "expected '='" },
        { "<a x=\"1/>", "unterminated value" },
        { "<a x='1\"/>", "unterminated value" },
        { "<a x=\"1&amp;/>", "unterminated value" },
        { std::string ("<a x=\"1\0\"/>", 11), "NUL character in the attribute" },
        { std::string ("<a x=\"&amp;\0\"/>", 15), "NUL character in the attribute" },
        { "<1a/>", "invalid element name" },
        { "<a><!-- open</a>", "unterminated comment" },
        { "<a><![CDATA[x</a>", "unterminated CDATA" },
        { "<a>&#0;</a>", "out of range" },
        { "<a>&#xD800;</a>", "out of range" },
        { "<a>&#xZZ;</a>", "malformed character reference" },
        { std::string ("<a>\0</a>", 8), "NUL character" },
        { "<a>\xc3</a>", "not valid UTF-8" },
        { "<a \xff=\"1\"/>", "not valid UTF-8" },
        { "<a>\xe2\x82", "not valid UTF-8" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_EQ (XXMLUtility::XparseXMLData (c.bytes.data(), c.bytes.size(), error), nullptr) << c.bytes;
        // The expected reason is a part of the message, which may add details such as the element
        // or the line.
        EXPECT_TRUE (error.contains (c.reason)) << c.bytes << " gave: " << error;
    }
}

TEST (XXMLReader, EndsOnInputThatStallsTheFrameworkParser)
{
    // A processing instruction followed by text inside an element.
    const std::string stalling = "<a><?x?>E</a>";
    // A steady clock, so that setting the system time during the test can't distort the measured
    // span.
    const auto start = std::chrono::steady_clock::now();
    juce::String error;
    const auto root = XXMLUtility::XparseXMLData (stalling.data(), stalling.size(), error);
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (1));
    ASSERT_NE (root, nullptr) << error;
    // The text after the instruction has to be kept; skipping to the end tag would also finish in
    // time but lose the E.
    EXPECT_EQ (root->getAllSubText(), "E");

    // Lenient where the framework is: a lone ampersand and unknown entities stay as written.
    const std::string loose = "<a t=\"A & B &nbsp;\">x &unknown; y</a>";
    const auto looseRoot = XXMLUtility::XparseXMLData (loose.data(), loose.size(), error);
    ASSERT_NE (looseRoot, nullptr) << error;
    // Only what can't be decoded is left as written. A caller that writes this value again must
    // escape it, and the lone & then becomes &amp;.
    EXPECT_EQ (looseRoot->getStringAttribute ("t"), "A & B &nbsp;");
    EXPECT_EQ (looseRoot->getAllSubText(), "x &unknown; y");
}

TEST (XXMLReader, LimitsNestingAndKeepsTheFirstOfRepeatedAttributes)
{
    std::string deep;

    // One level more than allowed. The elements are never closed, so the depth has to be noticed
    // on the way down, before the missing end tags can be reported.
    for (int i = 0; i < XXMLUtility::C_maximumNesting + 1; ++i)
        deep += "<a>";

    juce::String error;
    EXPECT_EQ (XXMLUtility::XparseXMLData (deep.data(), deep.size(), error), nullptr);
    EXPECT_TRUE (error.contains ("nested deeper")) << error;

    const std::string repeated = "<a k=\"first\" k=\"second\"/>";
    const auto root = XXMLUtility::XparseXMLData (repeated.data(), repeated.size(), error);
    ASSERT_NE (root, nullptr);
    // The repeated name is not an error: the document is accepted and the later value dropped.
    EXPECT_EQ (root->getStringAttribute ("k"), "first");
}

TEST (XXMLReader, AParsedElementIsEditedCopiedAndFreedByTheFrameworkAsItsOwn)
{
    // The reader appends attributes to the framework's list itself: the element's own edits
    // must find them where its setAttribute would have put them.
    const std::string text = "<r><e a=\"1\" b=\"2\" c=\"3\"/></r>";
    juce::String error;
    auto root = XXMLUtility::XparseXMLData (text.data(), text.size(), error);
    ASSERT_NE (root, nullptr) << error;
    auto* e = root->getChildElement (0);
    ASSERT_NE (e, nullptr);

    // Lists the attributes by index, so the comparisons check the order in the element's list as
    // well as the values.
    const auto names = [] (const juce::XmlElement& element)
    {
        juce::StringArray listed;

        for (int i = 0; i < element.getNumAttributes(); ++i)
            listed.add (element.getAttributeName (i) + "=" + element.getAttributeValue (i));

        return listed.joinIntoString (" ");
    };

    EXPECT_EQ (names (*e), "a=1 b=2 c=3");
    e->setAttribute ("b", "x");       // replaced where it is
    e->setAttribute ("d", "4");       // added at the end
    // Removes the head of the list, the place where a wrongly linked list would lose its remaining
    // entries.
    e->removeAttribute ("a");
    EXPECT_EQ (names (*e), "b=x c=3 d=4");

    // Copied after the edits, so that the copy shows the edited list.
    const juce::XmlElement copy (*e);
    EXPECT_EQ (names (copy), "b=x c=3 d=4");
    EXPECT_EQ (canonical (copy).trim(), juce::String ("<e b=\"x\" c=\"3\" d=\"4\"/>"));
    // Frees the tree together with e, which must not be used from here on. The copy owns its
    // attributes and has to read the same afterwards.
    root.reset();
    EXPECT_EQ (names (copy), "b=x c=3 d=4");

    // Visited in the order the framework lists them, for an element it built itself too.
    juce::XmlElement built ("f");

    // Forty distinct names, so a walk that skipped, repeated or reordered entries would show up in
    // the comparison by index below.
    for (int i = 0; i < 40; ++i)
        built.setAttribute ("n" + juce::String (i), juce::String (i * 7));

    std::vector<juce::String> visited;
    // The name is passed as a bare character pointer, so it is turned into a String before it is
    // stored beyond the call.
    XXMLUtility::XforEachAttribute (built, [&visited] (const char* name, const juce::String& value) { visited.push_back (juce::String (name) + "=" + value); });
    ASSERT_EQ ((int) visited.size(), built.getNumAttributes());

    for (int i = 0; i < built.getNumAttributes(); ++i)
        EXPECT_EQ (visited[(size_t) i], built.getAttributeName (i) + "=" + built.getAttributeValue (i));
}

TEST_F (XXMLUtilityTest, RefusalsAreLoggedWithTheirSource)
{
    enableLog();
    const auto file = folder.child ("broken.xml");
    // The eight bytes are <a>, the invalid byte FF and </a>.
    file.replaceWithData ("<a>\xff</a>", 8);

    EXPECT_EQ (XXMLUtility::XreadXMLFile (file), nullptr);
    // For a file, the full path is the source named in the log line.
    EXPECT_TRUE (logText().contains ("*ERROR  * XXMLUtility->XreadXMLData: " + file.getFullPathName() + " is not readable XML: not valid UTF-8")) << logText();

    EXPECT_EQ (XXMLUtility::XreadXMLFile (folder.child ("missing.xml")), nullptr);
    // A missing file returns null just as a broken one does, but writes no log line. The log
    // therefore tells the two apart.
    EXPECT_FALSE (logText().contains ("missing.xml"));

    EXPECT_EQ (XXMLUtility::XreadXMLText ("<a>", "a test text"), nullptr);
    // For text, the source is the name passed by the caller, and the reason ends with the line
    // where reading stopped.
    EXPECT_TRUE (logText().contains ("a test text is not readable XML: end of input inside <a> (line 1)"));
}

TEST_F (XXMLUtilityTest, AFileIsReadWholeAsItsBytes)
{
    // Empty, one byte, and a size past any buffer of a few kilobytes, of bytes of every value.
    for (const size_t size : { (size_t) 0, (size_t) 1, (size_t) 5 * 1024 * 1024 + 3 })
    {
        SCOPED_TRACE (juce::String ((juce::int64) size));
        juce::MemoryBlock written (size);

        // Multiplying by the odd 131 takes the low byte through all 256 values, and the shifted
        // term changes the pattern every 512 bytes. A block that was dropped, doubled or swapped
        // would therefore be noticed.
        for (size_t i = 0; i < size; ++i)
            static_cast<unsigned char*> (written.getData())[i] = (unsigned char) ((i * 131) ^ (i >> 9));

        const auto file = folder.child ("bytes.bin");
        // replaceWithData deletes the file when there are no bytes to write, so the empty file has
        // to be created separately.
        ASSERT_TRUE (size > 0 ? file.replaceWithData (written.getData(), written.getSize()) : (file.deleteFile() && file.create()));
        // Starts with nine old bytes: the load must replace the block's content and size instead
        // of adding to it, for the empty file too.
        juce::MemoryBlock read ("left over", 9);
        ASSERT_TRUE (XXMLUtility::XloadXMLFileBytes (file, read));
        ASSERT_EQ (read.getSize(), size);
        // memcmp is skipped at size 0, where the blocks may have no data pointer to give it.
        EXPECT_TRUE (size == 0 || std::memcmp (read.getData(), written.getData(), size) == 0);
    }

    juce::MemoryBlock none;
    EXPECT_FALSE (XXMLUtility::XloadXMLFileBytes (folder.child ("missing.xml"), none));
    // A folder is refused like a missing file, by the return value.
    EXPECT_FALSE (XXMLUtility::XloadXMLFileBytes (folder.get(), none));
}

// The readers take the text of tags and attribute names from a copy of the reading thread's own,
// found by the pooled string's address: a name is found by its text wherever it was pooled, past
// the copies' room too, and a name whose string went from the pool is not taken for another
// made at its address.
TEST (XXMLReader, TagsAndAttributeNamesAreReadByTheirTextWhateverThePoolDid)
{
    const auto readBack = [] (const juce::String& tag, const juce::String& attribute, const juce::String& value)
    {
        // The values are put in without escaping, so readBack is meant for plain names and numbers
        // as used below.
        const auto text = "<" + tag + " " + attribute + "=\"" + value + "\"/>";
        juce::String error;
        auto root = XXMLUtility::XparseXMLData (text.toRawUTF8(), text.getNumBytesAsUTF8(), error);

        if (root == nullptr)
            return juce::String ("unread: ") + error;

        // Declared after root, so the scope ends before the tree it was opened on is freed.
        const XXMLUtility::XAttributeReadScope scope (root.get());
        juce::String seen;

        XXMLUtility::XforEachAttribute (*root, [&seen] (const char* name, const juce::String& v) { seen << name << "=" << v; });

        // Puts the results of four ways of reading into one line: tag test, tag text, lookup by
        // name and walk. For tag T7920 with a104730="1" it is "tag T7920 1 a104730=1"; one stale
        // name anywhere changes the line.
        return juce::String (XXMLUtility::XtagIs (root.get(), tag) ? "tag " : "other tag ") + XXMLUtility::XtagText (*root) + " "
             + XXMLUtility::XreadText (root.get(), attribute) + " " + seen;
    };

    // More names than the copies hold, each read twice, with the pool emptied of the names no
    // one holds between the rounds.
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < 1000; ++i)
        {
            // The round is added to the number and the steps are far larger than one, so the
            // second round's names all differ from the first round's. They may get addresses that
            // the collected strings had, which is where a copy found by address alone would go
            // wrong.
            const auto tag = "T" + juce::String (i * 7919 + round);
            const auto attribute = "a" + juce::String (i * 104729 + round);
            const auto value = juce::String (i);
            ASSERT_EQ (readBack (tag, attribute, value), "tag " + tag + " " + value + " " + attribute + "=" + value) << "name " << i;
        }

        // Each document is gone by now, so its names can leave the pool unless something else
        // still holds them.
        juce::StringPool::getGlobalPool().garbageCollect();
    }
}

TEST (XXMLReader, ReadsUTF16WithByteOrderMark)
{
    const auto text = juce::String::fromUTF8 ("<r a=\"\xc3\xa9\"/>");
    juce::MemoryOutputStream out;
    // The two flags ask for UTF-16 with a byte-order mark; no encoding is declared in the text, so
    // the mark alone has to tell the reader.
    out.writeText (text, true, true, nullptr);

    juce::String error;
    const auto root = XXMLUtility::XparseXMLData (out.getData(), out.getDataSize(), error);
    ASSERT_NE (root, nullptr) << error;
    EXPECT_EQ (root->getStringAttribute ("a"), juce::String::fromUTF8 ("\xc3\xa9"));
}

TEST (XXMLReader, ReadsEachNameAndValueAsWrittenWhateverTheOrderOfElementsBefore)
{
    // The reader expects each tag's attribute names in the order it last met them and shares
    // short values it read before: elements of one tag that change the order, drop or add
    // names, use names that begin alike and values that differ in one byte, and more distinct
    // values than it keeps, all read as the framework's reader reads them.
    std::string document = "<r>";
    // The variants are chosen to defeat an expected order: names swapped, missing, added or
    // sharing a beginning, as A, A2, AB and ABC do; "black" beside "blacK" and "black "; blanks
    // around the equals sign; another tag with the same names; and a value with an entity.
    const char* orders[] = {
        "<e A=\"1\" AB=\"2\" B=\"black\"/>",
        "<e AB=\"1\" A=\"2\" B=\"black\"/>",
        "<e A=\"1\"/>",
        "<e A2=\"1\" A=\"blacK\" AB=\"\" B=\"x\" C=\"y\"/>",
        "<e ABC=\"3\" AB=\"3\" A=\"3\"/>",
        "<e A=\"1\" AB=\"2\" B=\"black\" B=\"again\"/>",
        "<e AB = \"7\"\tA='8'\nB=\"9\"/>",
        "<f A=\"1\" AB=\"2\" B=\"black\"/>",
        "<e A=\"&amp;1\" AB=\"a long value well past the shared ones, 0123456789\" B=\"black \"/>",
    };

    // Going through the list three times makes the first variant follow the last one too, so each
    // variant is met after an order learned from a different element.
    for (int round = 0; round < 3; ++round)
        for (const auto* element : orders)
            document += element;

    // A and B differ in each element while AB takes 97 values: number 100 has A="100", AB="v3" and
    // B="791900x". New values thus keep arriving between ones that return.
    for (int i = 0; i < 3000; ++i)
        document += "<e A=\"" + std::to_string (i) + "\" AB=\"v" + std::to_string (i % 97) + "\" B=\"" + std::to_string (i * 7919) + "x\"/>";

    document += "</r>";

    juce::String error;
    const auto ours = XXMLUtility::XparseXMLData (document.data(), document.size(), error);
    ASSERT_NE (ours, nullptr) << error;
    const auto theirs = juce::parseXML (juce::String (document));
    ASSERT_NE (theirs, nullptr);

    // The framework's reader keeps both of a repeated attribute, this one the first.
    const auto withoutRepeats = [] (juce::String text) { return text.replace (" B=\"again\"", ""); };
    // The trees can be equal only after the second B is cut from the framework's text.
    EXPECT_EQ (canonical (*ours), withoutRepeats (canonical (*theirs)));
    // Index 5 is the sixth variant, the one that repeats B.
    EXPECT_EQ (ours->getChildElement (5)->getStringAttribute ("B"), "black");
}

TEST (XXMLReader, AReadScopeFindsWhatTheElementHolds)
{
    // AB and C4 begin names of one index bit: they and their longer kin are told apart by the rest.
    const std::string text = "<r><e DEF_ID=\"7\" D=\"1\" DX=\"2\" NAME=\"n\" ON=\"TRUE\" OFF=\"FALSE\" D=\"3\" BIG=\"4294967296\""
                             " AB=\"8\" C4=\"9\" ABC=\"10\" C4D=\"11\" AB=\"12\"/>"
                             "<f NAME=\"other\" X=\"5\"/></r>";
    juce::String error;
    const auto root = XXMLUtility::XparseXMLData (text.data(), text.size(), error);
    ASSERT_NE (root, nullptr) << error;
    const juce::XmlElement* e = root->getChildElement (0);
    const juce::XmlElement* f = root->getChildElement (1);
    // Has the same tag as e but belongs to no scoped tree and has no attributes, so its lookups
    // must not be answered with those of e.
    const juce::XmlElement outside ("e");

    // Present names in and out of their written order, absent names that begin as present
    // ones do, the empty name, and a name the next element holds.
    const char* names[] = { "NAME", "DEF_ID", "D", "DX", "ON", "OFF", "BIG", "DEF", "DE", "NAMES", "N", "O", "DXX", "", "X", "Z",
                            "C4D", "ABC", "C4", "AB", "ABCD", "C4X", "A", "C" };

    // One lookup through four functions. The defaults "absent" and -99 occur nowhere in the
    // document, so they can only mean that nothing was found.
    struct Reading { juce::String text; int number; bool flag; bool present; };
    const auto read = [] (const juce::XmlElement* element, const char* name) {
        return Reading { XXMLUtility::XreadText (element, name, "absent"), XXMLUtility::XreadInt (element, name, -99),
                         XXMLUtility::XreadFlag (element, name), XXMLUtility::XhasAttribute (element, name) };
    };

    // Collected before the scope exists, as the reference for the scoped reads.
    std::vector<Reading> unscoped;

    for (auto* element : { e, f, &outside })
        for (const auto* name : names)
            unscoped.push_back (read (element, name));

    XXMLUtility::XAttributeReadScope scope (root.get());
    // Runs through the unscoped readings in the order they were stored: three elements times 24
    // names, with the element in the outer loop both times.
    size_t k = 0;

    for (auto* element : { e, f, &outside })
    {
        for (const auto* name : names)
        {
            const auto scoped = read (element, name);
            EXPECT_EQ (scoped.text, unscoped[k].text) << element->getTagName() << " " << name;
            EXPECT_EQ (scoped.number, unscoped[k].number) << element->getTagName() << " " << name;
            EXPECT_EQ (scoped.flag, unscoped[k].flag) << element->getTagName() << " " << name;
            EXPECT_EQ (scoped.present, unscoped[k].present) << element->getTagName() << " " << name;
            // Asks the framework itself as well, since the scoped and unscoped reads could agree
            // and both be wrong.
            EXPECT_EQ (scoped.present, element->hasAttribute (name)) << element->getTagName() << " " << name;
            ++k;
        }
    }

    EXPECT_EQ (XXMLUtility::XreadInt (e, "D"), 1);   // the first of a repeated name
    // Must be neither 12, the repeated AB, nor 10, the longer ABC.
    EXPECT_EQ (XXMLUtility::XreadInt (e, "AB"), 8);
    EXPECT_EQ (XXMLUtility::XreadText (e, "DE", "absent"), "absent");

    // A scope inside this one (a loader reading a child) leaves the outer scope's reads whole.
    EXPECT_EQ (XXMLUtility::XreadText (e, "NAME"), "n");

    {
        // Covers just f and ends at the closing brace. The reads of e below show that the outer
        // scope is in force again, although another scope was opened and closed in between.
        XXMLUtility::XAttributeReadScope inner (f);
        EXPECT_EQ (XXMLUtility::XreadInt (f, "X"), 5);
    }

    EXPECT_EQ (XXMLUtility::XreadInt (e, "DEF_ID"), 7);
    EXPECT_TRUE (XXMLUtility::XreadFlag (e, "ON"));
    EXPECT_FALSE (XXMLUtility::XhasAttribute (nullptr, "NAME"));

    // Names given as the element's own pooled texts find the same, the first of a repeated one too.
    for (int i = 0; i < e->getNumAttributes(); ++i)
        EXPECT_EQ (XXMLUtility::XreadText (e, e->getAttributeName (i), "absent"), e->getStringAttribute (e->getAttributeName (i))) << i;

    // A tree the framework built is indexed as well.
    juce::XmlElement built ("b");
    built.setAttribute ("A", 1);
    built.setAttribute ("B", "two");
    // The scope is opened after the attributes are set, on an element that was never parsed from
    // text.
    XXMLUtility::XAttributeReadScope own (&built);
    EXPECT_EQ (XXMLUtility::XreadInt (&built, "A"), 1);
    EXPECT_EQ (XXMLUtility::XreadText (&built, "B"), "two");
    EXPECT_EQ (XXMLUtility::XreadText (&built, "C", "absent"), "absent");
}

namespace
{
    // Two arrays with equal text that differ just in being const, so the tests can tell constant
    // text from writable text by its address.
    const char constantName[] = "WIDTH";
    char writableName[] = "WIDTH";
}

TEST (XXMLReader, OnlyTheProgramsOwnConstantTextStandsForItsText)
{
    static const char localConstant[] = "HEIGHT";
    char onStack[] = "HEIGHT";
    const std::string onHeap ("HEIGHT");

    // Literals and const arrays of static lifetime keep their text as long as the program runs, so
    // their address can stand for it. The three refused below have equal text, or had it when they
    // were made, but may hold something else later at the same address.
    EXPECT_TRUE (XConstantText::Xcontains ("HEIGHT"));
    EXPECT_TRUE (XConstantText::Xcontains (constantName));
    EXPECT_TRUE (XConstantText::Xcontains (localConstant));
    EXPECT_FALSE (XConstantText::Xcontains (writableName));
    EXPECT_FALSE (XConstantText::Xcontains (onStack));
    EXPECT_FALSE (XConstantText::Xcontains (onHeap.c_str()));
    // Null is a permitted argument and simply counts as not constant.
    EXPECT_FALSE (XConstantText::Xcontains (nullptr));
}

TEST (XXMLReader, AReadScopeFindsANameByItsTextWhereverTheTextLies)
{
    // Hands over ownership of the tree. A failed parse is reported here but still returned, so the
    // documents used below have to be well formed.
    const auto parse = [] (const std::string& text)
    {
        juce::String error;
        auto root = XXMLUtility::XparseXMLData (text.data(), text.size(), error);
        EXPECT_NE (root, nullptr) << error;
        return root;
    };

    // A literal asked for before any element holds its name, then found once one does.
    {
        const auto root = parse ("<r><e A=\"1\"/><e ZQ_ONLY_LATER=\"2\"/></r>");
        const XXMLUtility::XAttributeReadScope scope (root.get());
        // The first question is answered with no. That answer must not stick to the name, because
        // the next element does hold it.
        EXPECT_FALSE (XXMLUtility::XhasAttribute (root->getChildElement (0), "ZQ_ONLY_LATER"));
        EXPECT_EQ (XXMLUtility::XreadInt (root->getChildElement (1), "ZQ_ONLY_LATER"), 2);
        // Asked again after the name was found in the second element: the find must not carry over
        // to the first, and the default comes back.
        EXPECT_EQ (XXMLUtility::XreadInt (root->getChildElement (0), "ZQ_ONLY_LATER", -1), -1);
    }

    // A name found in a document that is gone is found in the next one, and not where it is not.
    for (const auto* text : { "<r><e ZQ_ACROSS=\"3\" B=\"0\"/></r>", "<r><e B=\"0\" ZQ_ACROSS=\"4\"/><e ZQ_ACROS=\"5\"/></r>" })
    {
        const auto root = parse (text);
        const XXMLUtility::XAttributeReadScope scope (root.get());
        // The attribute is first in one document and second in the other, so a position remembered
        // from the earlier tree would give 0 instead of 4.
        EXPECT_EQ (XXMLUtility::XreadText (root->getChildElement (0), "ZQ_ACROSS"), root->getChildElement (0)->getStringAttribute ("ZQ_ACROSS"));

        // The first document has one element, so second is null there. In the other it holds
        // ZQ_ACROS, one letter short of the name asked for.
        if (auto* second = root->getChildElement (1))
            EXPECT_FALSE (XXMLUtility::XhasAttribute (second, "ZQ_ACROSS"));
    }

    // Names whose text changes under one pointer (writable and stack text) are read by their
    // text of the moment, as are the program's constant ones beside them.
    const auto root = parse ("<r><e WIDTH=\"120\" WEIGHT=\"7\" HEIGHT=\"90\"/></r>");
    const auto* e = root->getChildElement (0);
    const XXMLUtility::XAttributeReadScope scope (root.get());
    char onStack[8] = "WIDTH";

    // In the second pass the pointers have been seen before with other texts, so a result
    // remembered by address would be exposed.
    for (int pass = 0; pass < 2; ++pass)
    {
        // The copied sizes include the terminating zero: 6 bytes for five letters and 7 for
        // WEIGHT, which fits the array of 8.
        std::memcpy (onStack, "WIDTH", 6);
        std::memcpy (writableName, "WIDTH", 6);
        EXPECT_EQ (XXMLUtility::XreadInt (e, onStack), 120);
        EXPECT_EQ (XXMLUtility::XreadInt (e, writableName), 120);
        EXPECT_EQ (XXMLUtility::XreadInt (e, constantName), 120);

        // WEIGH is the beginning of a name that is present, and WIDTI differs from one in its last
        // letter. Neither may be taken for the attribute it resembles.
        std::memcpy (onStack, "WEIGH", 6);
        std::memcpy (writableName, "WIDTI", 6);
        EXPECT_EQ (XXMLUtility::XreadInt (e, onStack, -1), -1);
        EXPECT_EQ (XXMLUtility::XreadInt (e, writableName, -1), -1);

        std::memcpy (onStack, "WEIGHT", 7);
        // The pointer that found nothing a moment ago now spells a present name and must find it.
        EXPECT_EQ (XXMLUtility::XreadInt (e, onStack), 7);
        EXPECT_EQ (XXMLUtility::XreadInt (e, "HEIGHT"), 90);
    }
}

TEST (XXMLReader, AReadScopeReadsNumbersAsCDoes)
{
    // Numbers as the writers put them and every other text a file may hold: inside a read scope
    // each reads as C's atoi reads it (clamped to 32 bits), as it does outside one.
    const char* values[] = { "0", "7", "-7", "-0", "120", "007", "999999999", "-999999999", "1000000000", "2147483647",
                             "2147483648", "-2147483648", "-2147483649", "12345678901234567890", "+5", " 12", "\t-3",
                             "12abc", "4.5", "-", "+", "", "abc", "--1", "1e3" };
    juce::XmlElement element ("E");

    // Gives each value its own attribute, V0 to V24, in a tree built without the parser, so texts
    // such as the tab reach XreadInt unchanged.
    for (size_t i = 0; i < std::size (values); ++i)
        element.setAttribute ("V" + juce::String ((int) i), values[i]);

    std::vector<int> unscoped;

    // Read before the scope is opened and checked against the same expected numbers further down.
    for (size_t i = 0; i < std::size (values); ++i)
        unscoped.push_back (XXMLUtility::XreadInt (&element, ("V" + juce::String ((int) i)).toRawUTF8(), -99));

    const XXMLUtility::XAttributeReadScope scope (&element);

    for (size_t i = 0; i < std::size (values); ++i)
    {
        // Converted in 64 bits and then clamped: 2147483648 gives INT_MAX and -2147483649 gives
        // INT_MIN, while the 20-digit value already stops at the 64-bit limit. "4.5" gives 4,
        // "1e3" gives 1 and "--1" gives 0.
        const auto expected = (int) juce::jlimit ((long long) INT_MIN, (long long) INT_MAX, std::strtoll (values[i], nullptr, 10));
        const auto name = "V" + juce::String ((int) i);
        // The attribute is present each time, so -99 may not appear, even for the empty text,
        // which reads as 0.
        EXPECT_EQ (XXMLUtility::XreadInt (&element, name.toRawUTF8(), -99), expected) << "\"" << values[i] << "\"";
        EXPECT_EQ (unscoped[i], expected) << "\"" << values[i] << "\"";
    }
}

TEST (XXMLReader, EachAttributeVisitedOnceInOrderInAndOutOfAReadScope)
{
    const std::string text = "<r><e A=\"1\" STR_2=\"two\" B=\"\" A=\"again\" STR_0=\"zero\"/><f/></r>";
    juce::String error;
    const auto root = XXMLUtility::XparseXMLData (text.data(), text.size(), error);
    ASSERT_NE (root, nullptr) << error;

    using Pairs = std::vector<std::pair<juce::String, juce::String>>;
    // Gathers the pairs in the order they are visited, copying both texts, so two walks can be
    // compared as a whole.
    const auto visited = [] (const juce::XmlElement& element)
    {
        Pairs pairs;
        XXMLUtility::XforEachAttribute (element, [&pairs] (const char* name, const juce::String& value) { pairs.emplace_back (name, value); });
        return pairs;
    };

    // The second A is left out, while B is listed although its value is empty.
    const Pairs expected { { "A", "1" }, { "STR_2", "two" }, { "B", "" }, { "STR_0", "zero" } };
    EXPECT_EQ (visited (*root->getChildElement (0)), expected);
    // An element without attributes leads to no call at all.
    EXPECT_TRUE (visited (*root->getChildElement (1)).empty());

    {
        XXMLUtility::XAttributeReadScope scope (root.get());
        EXPECT_EQ (visited (*root->getChildElement (0)), expected);
        EXPECT_EQ (XXMLUtility::XreadText (root->getChildElement (0), "STR_0"), "zero");   // the scope's reads go on as before
    }

    // The framework's reader keeps a repeated name: the walk still gives only its first.
    const auto theirs = juce::parseXML ("<e A=\"1\" STR_2=\"two\" B=\"\" A=\"again\" STR_0=\"zero\"/>");
    ASSERT_NE (theirs, nullptr);
    // Makes sure that the repeated A really is in this tree; otherwise the next check would prove
    // nothing about skipping it.
    ASSERT_EQ (theirs->getNumAttributes(), 5);
    EXPECT_EQ (visited (*theirs), expected);
}

TEST (XXMLUtilityAttributes, NumberedNamesAreReadOnlyAsNumbersAreWritten)
{
    // Each entry is name, prefix, highest number allowed and result, with -1 for no match. The
    // limit itself is included: STR_256 gives 256 and STR_257 gives -1. Leading zeros, signs,
    // blanks and trailing letters are refused, and the 20-digit number must not wrap into the
    // range. An empty prefix takes the whole name as the number.
    const std::tuple<const char*, const char*, int, int> cases[] = {
        { "STR_0", "STR_", 256, 0 }, { "STR_256", "STR_", 256, 256 }, { "STR_257", "STR_", 256, -1 },
        { "STR_01", "STR_", 256, -1 }, { "STR_00", "STR_", 256, -1 }, { "STR_", "STR_", 256, -1 }, { "STR_-1", "STR_", 256, -1 },
        { "STR_+1", "STR_", 256, -1 }, { "STR_1x", "STR_", 256, -1 }, { "STR_ 1", "STR_", 256, -1 }, { "str_1", "STR_", 256, -1 },
        { "STR", "STR_", 256, -1 }, { "STR_99999999999999999999", "STR_", 256, -1 }, { "17", "", 16, -1 }, { "16", "", 16, 16 },
        { "0", "", 0, 0 }, { "", "", 16, -1 },
    };

    for (const auto& [name, prefix, limit, number] : cases)
        EXPECT_EQ (XXMLUtility::XnumberAfterPrefix (name, prefix, limit), number) << name;
}

TEST (XXMLReader, AHandEditedFileReadsEachByteThatIsNoUTF8AsWindows1252AndTheStrictReaderStays)
{
    struct Case { const char* name; std::string bytes; const char* value; bool strictReads; };
    // Bytes that form valid UTF-8 stay as they are and the others are converted one by one, so C3
    // A9 E9 reads as two é. The undefined 81 and 9D become U+0081 and U+009D, and a lone C3
    // becomes Ã. strictReads tells whether XparseXMLData accepts the same bytes.
    const Case cases[] = {
        { "undeclared, a Latin-1 byte", "<a v=\"Caf\xe9\"/>", "Caf\xc3\xa9", false },
        { "declared UTF-8, UTF-8 and a Latin-1 byte", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a v=\"\xc3\xa9\xe9\"/>", "\xc3\xa9\xc3\xa9", false },
        { "windows-1252 marks and the bytes it leaves undefined", "<a v=\"\x80\x93\x81\x9d\x94\"/>", "\xe2\x82\xac\xe2\x80\x9c\xc2\x81\xc2\x9d\xe2\x80\x9d", false },
        { "a UTF-8 byte-order mark, then a Latin-1 byte", "\xef\xbb\xbf<a v=\"\xfc\"/>", "\xc3\xbc", false },
        { "a sequence cut short", "<a v=\"\xc3\"/>", "\xc3\x83", false },
        { "valid UTF-8", "<a v=\"H\xc3\xb6hen\"/>", "H\xc3\xb6hen", true },
        { "declared ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xe9\"/>", "\xc3\xa9", true },
        { "declared windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a v=\"\x80\"/>", "\xe2\x82\xac", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String reason, strictReason;
        const auto root = XXMLUtility::XreadHandEditedXMLData (c.bytes.data(), c.bytes.size(), "edited.xml", reason);
        ASSERT_NE (root, nullptr) << reason;
        // Compared as decoded characters, with the expected value given in UTF-8 whatever encoding
        // the document used.
        EXPECT_EQ (root->getStringAttribute ("v"), juce::String (juce::CharPointer_UTF8 (c.value)));
        // The tolerance must stay in XreadHandEditedXMLData: the strict reader still refuses the
        // cases that have stray bytes.
        EXPECT_EQ (XXMLUtility::XparseXMLData (c.bytes.data(), c.bytes.size(), strictReason) != nullptr, c.strictReads) << strictReason;
    }

    // What is no document after the retry either, and UTF-16 that is not, stay refused with the reason.
    for (const std::string& bytes : { std::string ("<a v=\"\xe9\""), std::string ("\xff\xfe<\0a\0 \0v\0=\0\"\0\x00\xd8\"\0/\0>\0", 22) })
    {
        // The first input lacks the end of its tag even after its E9 is converted. The second has
        // the unpaired surrogate D800 inside a UTF-16 value, which reading single bytes as
        // windows-1252 can't mend.
        juce::String reason;
        EXPECT_EQ (XXMLUtility::XreadHandEditedXMLData (bytes.data(), bytes.size(), "edited.xml", reason), nullptr);
        EXPECT_TRUE (reason.isNotEmpty());
    }
}
