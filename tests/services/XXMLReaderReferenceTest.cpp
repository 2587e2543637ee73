#include "services/XXMLUtility.h"
#include "support/TestFolders.h"
#include "support/TestPrograms.h"

#include <gtest/gtest.h>

// The reader against a reference reader: for each input, xmllint's verdict and the values it
// reads are what the reader must give on the same bytes.
namespace XXMLReaderReferenceCases
{
    std::string utf16 (const juce::String& text, bool bigEndian)
    {
        std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
        const auto* units = text.toUTF16().getAddress();

        for (size_t i = 0; units[i] != 0; ++i)
        {
            const char high = (char) (units[i] >> 8), low = (char) (units[i] & 0xff);
            bytes += bigEndian ? std::string { high, low } : std::string { low, high };
        }

        return bytes;
    }

    /** A UTF-16 (little-endian) document with one raw code unit inside the root's text. */
    std::string utf16WithUnit (juce::uint16 unit)
    {
        auto bytes = utf16 ("<r>", false);
        bytes += std::string { (char) (unit & 0xff), (char) (unit >> 8) };
        return bytes + utf16 ("</r>", false).substr (2);
    }

    const juce::String music = juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5");   // U+1F3B5, a surrogate pair in UTF-16
    const juce::String writtenValue = juce::String::fromUTF8 ("tab\there, line\nthere\r\nand \xc3\xa9");

    struct Case
    {
        const char* name;
        std::string bytes;
        bool readsAttribute = false;   // compare the root's attribute a
        bool readsText = false;        // compare the root's text
    };

    std::vector<Case> cases()
    {
        return {
            // Written by the program: tab, line feed and carriage return survive any reader.
            { "attribute written with control whitespace", ("<r a=\"" + XXMLUtility::XconvertTextForXML (writtenValue) + "\"/>").toStdString(), true },

            // UTF-16 beyond U+FFFF, and surrogates that pair with nothing.
            { "UTF-16LE with a surrogate pair", utf16 ("<r a=\"x" + music + "y\">" + music + " text</r>", false), true, true },
            { "UTF-16BE with a surrogate pair", utf16 ("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"" + music + "!\">t</r>", true), true, true },
            { "UTF-16 lone high surrogate", utf16WithUnit (0xd83c) },
            { "UTF-16 lone low surrogate", utf16WithUnit (0xdfb5) },

            // Declared single-byte encodings are honoured; others are refused.
            { "ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"caf\xe9 \xff!\">\xc3\xa9t\xe9</r>", true, true },
            { "latin1 in single quotes", "<?xml version='1.0' encoding='latin1'?><r a=\"\xe0 \xb5\">\xd6l</r>", true, true },
            { "windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r a=\"\x80 \x91q\x92 \x9f!\">\x85 \xe9</r>", true, true },
            { "windows-1252 undefined byte", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r a=\"\x81\"/>" },
            { "encoding nobody knows", "<?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?><r/>" },
            { "encoding name of malformed bytes", "<?xml version=\"1.0\" encoding=\"UTF-8\xc3\"?><r/>" },
            { "encoding name cut by its lead byte", "<?xml version=\"1.0\" encoding=\"\xe2\x82\"?><r/>" },
            { "UTF-16 declared on single bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>" },
            { "US-ASCII declared, other bytes", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><r>\xc3\xa9</r>" },

            // After the root: blanks, comments and processing instructions only.
            { "second root", "<r>x</r><s/>" },
            { "text after the root", "<r>x</r>tail" },
            { "stray end tag", "<r>x</r></r>" },
            { "declaration after the root", "<r>x</r><!DOCTYPE r>" },
            { "comment, instruction and blanks after the root", "<r>x</r>\n<!-- end -->\n<?done yes?>\n\n", false, true },

            // Line ends inside CDATA read as in text.
            { "CDATA line ends", "<r><![CDATA[a\r\nb\rc]]> and\r\nd</r>", false, true },

            // Character references name XML characters only.
            { "reference to a control character", "<r>&#3;</r>" },
            { "reference to U+FFFE", "<r>&#xFFFE;</r>" },
            { "reference to U+FFFF", "<r a=\"&#xffff;\"/>" },
            { "reference to U+001F in an attribute", "<r a=\"&#x1F;\"/>" },
            { "references to tab, carriage return and a pair", "<r a=\"x&#9;y&#xD;z\">&#x1F3B5;&#10;w</r>", true, true },
        };
    }
}

TEST (XXMLReaderReference, VerdictsAndValuesAreThoseOfXmllint)
{
    using namespace XXMLReaderReferenceCases;
    ScopedTestFolder folder;
    int index = 0;

    for (const auto& c : cases())
    {
        const auto file = folder.child ("case" + juce::String (index++) + ".xml");
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

        juce::String error;
        const auto root = XXMLUtility::XparseXMLData (c.bytes.data(), c.bytes.size(), error);
        const bool reference = xmllintAccepts (file);
        ASSERT_EQ (root != nullptr, reference) << c.name << (root == nullptr ? ": refused: " + error : juce::String (": accepted"));

        if (root == nullptr)
        {
            EXPECT_TRUE (error.isNotEmpty()) << c.name;
            continue;
        }

        if (c.readsAttribute)
        {
            EXPECT_EQ (root->getStringAttribute ("a").trimEnd(), xmllintXPath (file, "string(/*/@a)")) << c.name;
        }

        if (c.readsText)
        {
            EXPECT_EQ (root->getAllSubText().trimEnd(), xmllintXPath (file, "string(/*)")) << c.name;
        }
    }
}

TEST (XXMLReaderReference, WrittenControlWhitespaceComesBackAsItWas)
{
    using namespace XXMLReaderReferenceCases;
    const auto text = "<r a=\"" + XXMLUtility::XconvertTextForXML (writtenValue) + "\"/>";
    const auto root = XXMLUtility::XreadXMLText (text, "test");
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("a"), writtenValue);

    // Files of older versions carry them raw; they still read as they always did.
    const auto raw = XXMLUtility::XreadXMLText ("<r a=\"" + writtenValue + "\"/>", "test");
    ASSERT_NE (raw, nullptr);
    EXPECT_EQ (raw->getStringAttribute ("a"), writtenValue);
}

TEST (XXMLReaderReference, EncodingsItCannotDecodeAreRefusedByName)
{
    // The reference reader borrows a converter for these; this reader names them and stops.
    const std::string koi = "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><r>\xc1</r>";
    juce::String error;
    EXPECT_EQ (XXMLUtility::XparseXMLData (koi.data(), koi.size(), error), nullptr);
    EXPECT_EQ (error, "unsupported encoding \"KOI8-R\"");

    const std::string contradiction = XXMLReaderReferenceCases::utf16 ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>", false);
    EXPECT_EQ (XXMLUtility::XparseXMLData (contradiction.data(), contradiction.size(), error), nullptr);
    EXPECT_EQ (error, "encoding \"ISO-8859-1\" declared in a UTF-16 document");
}
