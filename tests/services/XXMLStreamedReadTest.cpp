/*
 * Checks a read that hands out the children of one chosen element while the rest of the document
 * is still being parsed. A test gives the read its bytes, a source name, a tag and a visitor,
 * waits for the element, opens an active scope, walks the children with XchildrenOf and then takes
 * the document. One whole read of the same bytes by XparseXMLData gives the expected tree, visits
 * or failure reason. The visits and the finished tree are compared after the document is taken,
 * since both may still grow before that.
 */
#include "services/XXMLStreamedRead.h"
#include "services/ServicesTestSupport.h"

#include <string>
#include <vector>

namespace XXMLStreamedReadTestSupport
{
    juce::String canonical (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().withoutHeader());
    }

    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        // The size leaves out the terminating zero, so the block holds the document's bytes alone;
        // a stray NUL at the end would count as content.
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    /** A document whose streamed element has many children sharing short values, so that the
        read is still running while its first children are taken. */
    juce::String largeDocument (int children)
    {
        // HEADER stands before the streamed PROJECT and AFTER behind it, so a test can tell what
        // the root held when the element appeared from what followed later.
        std::string text ("<?xml version=\"1.0\"?>\n<ROOT KIND=\"site\">\n  <HEADER V=\"1\"/>\n  <PROJECT NAME=\"big\">\n");

        // IDs are distinct while KIND and the text repeat: child 8 becomes <C ID="8" KIND="2"
        // FLAG="true"><P X="56"/>t3</C>, which has two children, the element P and a text.
        for (int i = 0; i < children; ++i)
            text += "    <C ID=\"" + std::to_string (i) + "\" KIND=\"" + std::to_string (i % 3) + "\" FLAG=\"true\"><P X=\""
                  + std::to_string (i * 7) + "\"/>t" + std::to_string (i % 5) + "</C>\n";

        return juce::String (text + "  </PROJECT>\n  <AFTER/>\n</ROOT>\n");
    }

    // Holds names instead of pointers, because the whole read and the streamed read build separate
    // trees whose addresses can't match. The root's visit has an empty parent name.
    struct Visit
    {
        juce::String parent, element;
        int depth;
        bool operator== (const Visit& o) const { return parent == o.parent && element == o.element && depth == o.depth; }
    };

    XXMLUtility::XElementVisitor recorder (std::vector<Visit>& visits)
    {
        // The vector is captured by reference and filled while the read runs, so it must outlive
        // the read.
        return [&visits] (const juce::XmlElement* parent, const juce::XmlElement& element, int depth)
        {
            visits.push_back ({ parent != nullptr ? parent->getTagName() : juce::String(), element.getTagName(), depth });
        };
    }
}

namespace streamed = XXMLStreamedReadTestSupport;
using XXMLStreamedReadTest = ServicesFixture;

// The children handed out as they are read are the streamed element's children in the end; the
// root shows only what came before the element until the end; the document, the visits and
// what comes after are those of one whole read of the same bytes.
TEST (XXMLStreamedRead, HandsOutEachChildCompleteAndEndsWithTheTreeOfAWholeRead)
{
    struct Case { const char* name; juce::String text; bool streams; };
    // The tag matches in any letter case, but only on a direct child of the root.
    // <PROJECT></PROJECT> streams although it is empty, whereas <PROJECT/> gives null even when a
    // later PROJECT has children.
    const Case cases[] = {
        { "texts, CDATA and an empty child", "<r><h a=\"1\"/><PROJECT x=\"1\"><c i=\"0\"><d/></c>text<c i=\"1\"/><![CDATA[z]]><e></e></PROJECT><after/>tail</r>", true },
        { "text and elements before, text after", "<r>t0<h><x y=\"2\"/></h><PROJECT a=\"b\">  <c/>  </PROJECT>t1</r>", true },
        { "an empty element", "<r><PROJECT></PROJECT><PROJECT><c/></PROJECT></r>", true },
        { "the tag in another case", "<r><project><c/></project></r>", true },
        { "the element closes at once", "<r><PROJECT/><PROJECT><c/></PROJECT></r>", false },
        { "no such element", "<r><a><c/></a></r>", false },
        { "deeper than the root's children", "<r><a><PROJECT><c/></PROJECT></a></r>", false },
        { "the root itself", "<PROJECT><c/></PROJECT>", false },
        { "many children", streamed::largeDocument (5000), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<streamed::Visit> wholeVisits, streamedVisits;
        juce::String error;
        const auto whole = XXMLUtility::XparseXMLData (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8(), error, streamed::recorder (wholeVisits));
        ASSERT_NE (whole, nullptr) << error;

        // Declared after streamedVisits, so it is destroyed before the vector its visitor writes
        // to.
        XXMLStreamedRead read (streamed::bytesOf (c.text), "a test", "PROJECT", streamed::recorder (streamedVisits));
        auto* element = read.XwaitForStreamedElement();
        ASSERT_EQ (element != nullptr, c.streams);
        juce::StringArray handedOut, rootBefore;

        if (element != nullptr)
        {
            // Must run before the children are walked and the document taken, while the root ends
            // with what preceded the element. In the second case that is the text t0 and <h>.
            for (auto* child : read.XgetRoot()->getChildIterator())
                rootBefore.add (streamed::canonical (*child));

            // Without an active scope XchildrenOf would walk just the children present at that
            // moment and could miss later ones.
            const XXMLStreamedRead::ActiveScope scope (read);

            for (auto* child : XXMLUtility::XchildrenOf (element))
                handedOut.add (streamed::canonical (*child));
        }

        const auto document = read.XtakeDocument();
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (streamed::canonical (*document), streamed::canonical (*whole));
        EXPECT_TRUE (streamedVisits == wholeVisits);

        if (element != nullptr)
        {
            juce::StringArray children, before;

            for (auto* child : element->getChildIterator())
                children.add (streamed::canonical (*child));

            for (auto* child : document->getChildIterator())
            {
                // Compared by address: the element handed out early is the same object in the
                // finished tree, so the pointer stays usable while document is held.
                if (child == element)
                    break;

                before.add (streamed::canonical (*child));
            }

            EXPECT_EQ (handedOut, children);
            EXPECT_EQ (rootBefore, before);
        }
    }
}

// Outside an active scope, and for any other element, the walk is the element's own.
TEST (XXMLStreamedRead, OnlyTheActiveReadsElementIsWaitedFor)
{
    const auto text = streamed::largeDocument (300);
    XXMLStreamedRead read (streamed::bytesOf (text), "a test", "PROJECT", {});
    auto* element = read.XwaitForStreamedElement();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (XXMLStreamedRead::XactiveFor (element), nullptr);

    {
        const XXMLStreamedRead::ActiveScope scope (read);
        EXPECT_EQ (XXMLStreamedRead::XactiveFor (element), &read);
        // The root belongs to the same read but is not its streamed element, so nothing is waited
        // for.
        EXPECT_EQ (XXMLStreamedRead::XactiveFor (read.XgetRoot()), nullptr);

        int count = 0;

        for (auto* child : XXMLUtility::XchildrenOf (element))
        {
            // A child's own children are complete: the plain walk gives them.
            int inner = 0;

            for (auto* grandChild : XXMLUtility::XchildrenOf (child))
                inner += grandChild != nullptr ? 1 : 0;

            // The two are the element P and the text after it.
            EXPECT_EQ (inner, 2);
            ++count;
        }

        EXPECT_EQ (count, 300);
    }

    EXPECT_EQ (XXMLStreamedRead::XactiveFor (element), nullptr);
    const auto document = read.XtakeDocument();
    ASSERT_NE (document, nullptr);

    int count = 0;

    // With the scope closed and the document taken, the plain walk has to find the same 300
    // children.
    for (auto* child : XXMLUtility::XchildrenOf (element))
        count += child != nullptr ? 1 : 0;

    EXPECT_EQ (count, 300);
}

// A read that fails hands out no more children and tells why as a whole read of the bytes does.
TEST_F (XXMLStreamedReadTest, AFailedReadHandsOutNoMoreAndIsLoggedAsAWholeReadIs)
{
    const auto sound = streamed::largeDocument (4000).toStdString();
    struct Case { const char* name; std::string text; bool streams; };
    // The first three fail after PROJECT has started, so an element is handed out first. Invalid
    // UTF-8 gives no element, although the start tag comes before the bad byte.
    const Case cases[] = {
        { "cut off among the children", sound.substr (0, sound.size() / 2), true },
        { "a wrong end tag late", juce::String (sound).replace ("</PROJECT>", "</PROJEKT>").toStdString(), true },
        { "content after the root", sound + "<X/>", true },
        { "not UTF-8", "<r><PROJECT>\xff</PROJECT></r>", false },
        { "empty", {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        enableLog();
        XLogger::XforgetLogFile();
        const juce::MemoryBlock bytes (c.text.data(), c.text.size());
        juce::String reason;
        // The whole read supplies the reason that the streamed read must log word for word.
        EXPECT_EQ (XXMLUtility::XparseXMLData (bytes.getData(), bytes.getSize(), reason), nullptr);

        XXMLStreamedRead read (bytes, "the source", "PROJECT", {});
        auto* element = read.XwaitForStreamedElement();
        ASSERT_EQ (element != nullptr, c.streams);
        int handedOut = 0;

        if (element != nullptr)
        {
            const XXMLStreamedRead::ActiveScope scope (read);

            for (auto* child : XXMLUtility::XchildrenOf (element))
                handedOut += child != nullptr ? 1 : 0;
        }

        // How many children come out before the failure is not fixed, so the count has just an
        // upper bound. With <X/> after the root, the children themselves are sound.
        EXPECT_LE (handedOut, 4000);
        EXPECT_EQ (read.XtakeDocument(), nullptr);
        EXPECT_TRUE (logText().contains ("*ERROR  * XXMLUtility->XreadXMLData: the source is not readable XML: " + reason)) << logText();
    }
}

// A read given up early, or never waited for, stops its thread and frees what it read.
TEST (XXMLStreamedRead, FreedBeforeItsEndStopsAndFreesEverything)
{
    const auto text = streamed::largeDocument (20000);

    // -1 never waits for the element; 0 leaves the walk at the first child, and 1 and 100 leave it
    // after that many.
    for (int taken : { -1, 0, 1, 100 })
    {
        SCOPED_TRACE (taken);
        XXMLStreamedRead read (streamed::bytesOf (text), "a test", "PROJECT", {});

        if (taken < 0)
            continue;

        auto* element = read.XwaitForStreamedElement();
        ASSERT_NE (element, nullptr);
        // Declared after the read, so on leaving the loop body the scope closes first and the read
        // is destroyed second.
        const XXMLStreamedRead::ActiveScope scope (read);
        int count = 0;

        for (auto* child : XXMLUtility::XchildrenOf (element))
        {
            // Tested before counting, so the child that ends the walk is not included and count
            // equals taken.
            if (count == taken)
                break;

            count += child != nullptr ? 1 : 0;
        }

        EXPECT_EQ (count, taken);
    }
}
