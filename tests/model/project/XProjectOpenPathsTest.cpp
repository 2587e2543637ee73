#include "model/project/ProjectFixtures.h"

#include "model/project/XProjectFile.h"
#include "services/XLiteral.h"
#include "support/LargeProjects.h"

#include <functional>

using namespace ProjectFixtures;

// A file of this version and the same file of an older version (which the open backs up) must
// end alike for the user whatever the damage: the same project or none, the same
// boxes, the same log, the same files left. What a check refuses loads nothing, so nothing of a
// load is logged for it.
class XProjectOpenPathsTest : public SiteProjectTest
{
protected:
    struct Outcome
    {
        bool opened = false;
        juce::StringArray messages, log;
        bool stagingLeft = false;

        bool operator== (const Outcome& other) const
        {
            return opened == other.opened && messages == other.messages && log == other.log && stagingLeft == other.stagingLeft;
        }
    };

    /** Opens the file beside a file named like a staging file (a user's note, or what a save of
        an earlier version left), and tells what came of it (the log lines without their times). */
    Outcome open (const juce::File& file)
    {
        const auto staging = folder.child ("temp_" + file.getFileName());
        EXPECT_TRUE (staging.replaceWithText ("<QUELTO><PROJECT NAME=\"half"));
        boxes.requests.clear();
        clearLog();

        Outcome outcome;
        outcome.opened = XProjectFile::XopenProjectFile (file) != nullptr;

        for (const auto& request : boxes.requests)
            outcome.messages.add (request.message);

        for (const auto& line : logLines())
            outcome.log.add (line.fromFirstOccurrenceOf (" *", false, false).trimEnd());

        outcome.stagingLeft = staging.existsAsFile();
        staging.deleteFile();
        return outcome;
    }

    /** The text with the header of an older version, which has the open back the file up. */
    static juce::String olderVersion (const juce::String& text)
    {
        const auto older = text.replace ("XML_APP_VERSION=\"" + XSystemSetting::C_Singleton.softwareVersion + "\"", "XML_APP_VERSION=\"0.0.1\"");
        EXPECT_NE (older, text);
        return older;
    }

    static juce::String outcomeText (const Outcome& o)
    {
        return juce::String (o.opened ? "opened" : "refused") + (o.stagingLeft ? ", staging left" : "") + "\nboxes: "
             + o.messages.joinIntoString (" | ") + "\nlog:\n" + o.log.joinIntoString ("\n");
    }
};

TEST_F (XProjectOpenPathsTest, AFileDamagedAnywhereEndsAsTheSameFileOfAnOlderVersionDoes)
{
    auto built = LargeProjects::build (600);
    ASSERT_NE (built, nullptr);
    const auto file = save (*built, "Site.pjxml");
    const auto sound = file.loadFileAsString();
    const auto end = sound.lastIndexOf ("</PROJECT>");
    ASSERT_GT (end, 0);

    const auto cutNearTheEnd = [end] (const juce::String& t) { return t.substring (0, end - 30); };
    const auto beforeTheEnd = [] (const juce::String& t, const juce::String& inserted) { return t.replace ("</PROJECT>", inserted + "</PROJECT>"); };
    const auto failingComponent = [] (const juce::String& t) { return t.replaceFirstOccurrenceOf (" COMP_ID=\"3\"", " COMP_ID=\"70000\""); };
    const auto warnedSize = [] (const juce::String& t) { return t.replaceFirstOccurrenceOf (" WIDTH=\"", " WIDTH=\"-"); };
    const auto invalid = XLiteral::XgetLiteral (2);

    struct Case
    {
        const char* name;
        std::function<juce::String (const juce::String&)> damage;
        bool opens;
        juce::String message;   // the box, when the file is refused
        juce::String logged;    // a line the log must hold
    };

    const Case cases[] = {
        { "sound", [] (const juce::String& t) { return t; }, true, {}, {} },
        { "cut off near the end", cutNearTheEnd, false, invalid, "is not readable XML" },
        { "a wrong end tag at the end", [] (const juce::String& t) { return t.replace ("</PROJECT>", "</PROJEKT>"); },
          false, invalid, "is not readable XML: end tag </PROJEKT> does not close <PROJECT>" },
        { "content after the root", [] (const juce::String& t) { return t + "<X/>"; }, false, invalid, "is not readable XML: content after the root element" },
        { "an early component that does not load", failingComponent, false, invalid + "\n\n", "Component ID out of range:70000" },
        { "an early component that does not load, the file cut off late", [=] (const juce::String& t) { return cutNearTheEnd (failingComponent (t)); },
          false, invalid, "is not readable XML" },
        { "an early size warned of", warnedSize, true, {}, "out of range" },
        { "a warned size, then a project inside the project", [=] (const juce::String& t) { return beforeTheEnd (warnedSize (t), "<PROJECT/>"); },
          false, invalid + "\n\n", "PROJECT element under PROJECT" },
        { "a warned size, then a second preset list", [=] (const juce::String& t) { return beforeTheEnd (warnedSize (t), "<PROJECT_PRESET_LIST/>"); },
          false, invalid + "\n\n", "2 preset lists and 0 presets outside them" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto damaged = c.damage (sound);
        ASSERT_TRUE (file.replaceWithText (damaged, false, false, nullptr));
        const auto current = open (file);

        ASSERT_TRUE (file.replaceWithText (olderVersion (damaged), false, false, nullptr));
        const auto older = open (file);
        folder.child ("Site.pjxml_0.0.1").deleteFile();

        EXPECT_TRUE (current == older) << "this version:\n" << outcomeText (current) << "\n\nan older version:\n" << outcomeText (older);
        EXPECT_EQ (current.opened, c.opens) << outcomeText (current);
        EXPECT_EQ (current.messages, c.opens ? juce::StringArray() : juce::StringArray (c.message)) << outcomeText (current);
        EXPECT_TRUE (current.stagingLeft) << "a file the program did not make is never deleted";

        if (c.logged.isNotEmpty())
        {
            EXPECT_TRUE (current.log.joinIntoString ("\n").contains (c.logged)) << outcomeText (current);
        }
    }

    // A file the reader refuses is told with the line every outside XML read logs, naming the
    // file and the reader's reason; and the file named like a staging file stays beside it.
    const auto cut = cutNearTheEnd (sound);
    juce::String reason;
    ASSERT_EQ (XXMLUtility::XparseXMLData (cut.toRawUTF8(), cut.getNumBytesAsUTF8(), reason), nullptr);
    ASSERT_TRUE (file.replaceWithText (cut, false, false, nullptr));
    const auto refused = open (file);
    EXPECT_EQ (refused.log, juce::StringArray ("ERROR  * XXMLUtility->XreadXMLData: " + file.getFullPathName() + " is not readable XML: " + reason));
    EXPECT_TRUE (refused.stagingLeft);
}
