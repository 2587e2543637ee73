/*
 * Builds projects with LargeProjects, saves them, in some tests edits the saved file, and opens it
 * again to compare the result with exact expected values. Two tests look at size: the counts,
 * names and bytes of a large project, and the numbering of 2000 components that share a name. The
 * other two put positions at or near the ends of the 32-bit range and check which are clamped to
 * XDocumentContainer::C_largestExtent and which stay. Clamping is read from the log as well as
 * from the values, so these two clear the log right before opening.
 */
#include "model/project/ProjectFixtures.h"

#include "model/project/XProjectFile.h"
#include "model/project/XProjectPresets.h"
#include "model/project/XProjectSchedules.h"
#include "model/core/XDxfDocWriter.h"
#include "support/LargeProjects.h"

using namespace ProjectFixtures;

// Sites of the size installers reach, opened as the program opens them. These check what
// comes back, never how long it takes (the benchmarks under bench/ measure that).
class XLargeProjectTest : public SiteProjectTest
{
};

TEST_F (XLargeProjectTest, TwentyThousandComponentsComeBackWithEveryCablePresetAndSchedule)
{
    auto built = LargeProjects::build (20000);
    ASSERT_NE (built, nullptr);
    const auto first = save (*built, "Site.pjxml");

    auto loaded = XProjectFile::XopenProjectFile (first);
    ASSERT_NE (loaded, nullptr);
    // Opening asked for no message box, so nothing was refused or warned about on the way.
    EXPECT_TRUE (boxes.requests.empty());
    EXPECT_EQ (loaded->children.size(), 20000);
    // Half of the components are speakers, one for each amplifier, so 20000 components give 10000.
    EXPECT_EQ (LargeProjects::countConnectedSpeakers (*loaded), 10000);
    EXPECT_EQ (loaded->XgetScheduler()->children.size(), 2000);
    EXPECT_EQ (loaded->XgetPresetContainer()->XgetSlotName (199), "Preset 199");
    EXPECT_EQ (loaded->containerWidth, built->containerWidth);
    EXPECT_EQ (loaded->containerHeight, built->containerHeight);

    // Component IDs and names as they were written.
    EXPECT_EQ (loaded->XgetChildComponentName (19999), "Amp 10000");
    EXPECT_EQ (loaded->XgetChildComponentName (20000), "Speaker 10000");

    // A folder of its own keeps the first file in place for the byte-for-byte comparison, which
    // would catch any order, number or name that the load changed.
    const auto again = folder.child ("again").getChildFile ("Site.pjxml");
    ASSERT_TRUE (again.getParentDirectory().createDirectory());
    ASSERT_TRUE (loaded->XsaveProjectXML (again));
    EXPECT_TRUE (again.hasIdenticalContentTo (first));
}

TEST_F (XLargeProjectTest, ComponentsThatShareOneNameGetTheNamesOfTheProbeInFileOrder)
{
    auto built = LargeProjects::build (2000);
    ASSERT_NE (built, nullptr);
    LargeProjects::shareOneName (*built, "Amp");
    const auto file = save (*built, "Shared.pjxml");

    auto loaded = XProjectFile::XopenProjectFile (file);
    ASSERT_NE (loaded, nullptr);
    ASSERT_EQ (loaded->children.size(), 2000);

    // Index 0 keeps the plain name and index i gets the suffix i, up to "Amp-1999". The place in
    // the file decides the number, so a load that handed out names in another order fails here.
    for (int i = 0; i < loaded->children.size(); ++i)
        ASSERT_EQ (dynamic_cast<XSystemComponent*> (loaded->children[i])->name, i == 0 ? juce::String ("Amp") : "Amp-" + juce::String (i)) << i;

    // A name freed in the middle of the chain is the next one handed out.
    loaded->XremoveChild (loaded->children[500]);
    // Index 500 held "Amp-500". The lowest free suffix is expected, not "Amp-2000" after the end
    // of the chain.
    EXPECT_EQ (loaded->XobtainAvailableName ("Amp"), "Amp-500");
}

TEST_F (XLargeProjectTest, AFileWithPositionsNearTheIntegerLimitOpensClampedAndExports)
{
    auto built = LargeProjects::build (4);
    ASSERT_NE (built, nullptr);
    const auto file = save (*built, "Far.pjxml");
    const auto text = file.loadFileAsString();
    // Without this check the replacement below could find nothing, and the test would open an
    // unchanged file.
    ASSERT_TRUE (text.contains (" X=\"200\""));
    ASSERT_TRUE (file.replaceWithText (text.replace (" X=\"200\"", " X=\"2147483640\" Y=\"2147483000\""), false, false, nullptr));

    clearLog();
    auto loaded = XProjectFile::XopenProjectFile (file);
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (countLog ("out of range, moved to X=16776796 Y=16776926"), 1) << logLines().joinIntoString ("\n");

    auto* speaker = dynamic_cast<XSystemComponent*> (loaded->children[1]);
    // The extent is 16777216, so the corner goes to 16777216 - 300 - 120 = 16776796, the X of the
    // log line. It stops short of the edge, and the canvas width then comes out as exactly the
    // extent.
    EXPECT_EQ (speaker->x, XDocumentContainer::C_largestExtent - 300 - 120);
    EXPECT_EQ (loaded->containerWidth, XDocumentContainer::C_largestExtent);

    juce::Array<XBaseContainer*> documents { loaded.get() };
    EXPECT_TRUE (XDxfDocWriter::XsaveDXF (documents, folder.child ("Far.dxf")));
}

// Crafted files whose component corners or cable points sit at the integer extremes open, save,
// reopen and export without an overflow anywhere (the sanitizers stop the program on one).
// Cable points, corners past the far edges and sizes are brought within the largest extent (a
// warning each); a corner far to the left or top stays where it is.
TEST_F (XLargeProjectTest, PositionsAtTheIntegerExtremesOpenSaveAndExportInRange)
{
    auto built = LargeProjects::build (4);
    ASSERT_NE (built, nullptr);
    const auto original = save (*built, "Extreme.pjxml");
    const auto document = juce::parseXML (original);
    ASSERT_NE (document, nullptr);

    const juce::String lowest ("-2147483648"), highest ("2147483647");
    const juce::StringArray routeTags { "P0X", "P0Y", "P1X", "P1Y", "P2X", "P2Y", "P3X", "P3Y", "P4X", "P4Y", "P5X", "P5Y" };

    struct Case
    {
        const char* what;
        const char* element;   // "component" or "cable"
        // Whether the open must log an "out of range" line; false requires that there is none.
        bool broughtIn;
        std::vector<std::pair<juce::String, juce::String>> attributes;
    };

    std::vector<Case> cases {
        { "component at the lowest corner", "component", false, { { "X", lowest }, { "Y", lowest } } },
        { "component Y lowest only", "component", false, { { "Y", lowest } } },
        { "component at the highest corner", "component", true, { { "X", highest }, { "Y", highest } } },
        { "component of the largest size at the lowest corner", "component", true, { { "X", lowest }, { "Y", lowest }, { "WIDTH", highest }, { "HEIGHT", highest } } },
        { "component of the lowest size", "component", true, { { "WIDTH", lowest }, { "HEIGHT", lowest } } },
        { "cable ends at the extremes", "cable", true, { { "SX", lowest }, { "SY", highest }, { "EX", highest }, { "EY", lowest } } },
        { "cable ends at the other extremes", "cable", true, { { "SX", highest }, { "SY", lowest }, { "EX", lowest }, { "EY", highest } } },
    };

    Case routed { "six route points at the extremes", "cable", true, { { "T", "4" } } };

    // Every third tag gets the lowest value, and as the tags alternate between X and Y it falls on
    // both axes: P0X, P1Y, P3X and P4Y. Points such as P0X and P1X then lie a full 32-bit range
    // apart, where a plain int difference would overflow.
    for (int k = 0; k < routeTags.size(); ++k)
        routed.attributes.push_back ({ routeTags[k], k % 3 == 0 ? lowest : highest });

    cases.push_back (routed);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto crafted = std::make_unique<juce::XmlElement> (*document);
        juce::XmlElement* target = nullptr;

        // A std::function rather than auto, because the lambda calls itself by name.
        std::function<void (juce::XmlElement&)> find = [&] (juce::XmlElement& e)
        {
            for (auto* child : e.getChildIterator())
            {
                const bool fits = juce::String (c.element) == "cable" ? child->getTagName().endsWith ("_LNK") : child->getStringAttribute ("X") == "200";

                // The walk goes on after a hit, and this test keeps the first one in document
                // order.
                if (target == nullptr && fits)
                    target = child;

                find (*child);
            }
        };

        find (*crafted);
        ASSERT_NE (target, nullptr) << crafted->toString().substring (0, 2000);

        for (const auto& [name, value] : c.attributes)
            target->setAttribute (name, value);

        const auto file = folder.child ("Crafted.pjxml");
        ASSERT_TRUE (crafted->writeTo (file));

        clearLog();
        auto loaded = XProjectFile::XopenProjectFile (file);
        ASSERT_NE (loaded, nullptr);
        EXPECT_EQ (countLog ("out of range") >= 1, c.broughtIn) << logLines().joinIntoString ("\n");

        juce::Array<XBaseContainer*> documents { loaded.get() };
        EXPECT_TRUE (XDxfDocWriter::XsaveDXF (documents, folder.child ("Crafted.dxf")));

        const auto again = folder.child ("Again.pjxml");
        ASSERT_TRUE (loaded->XsaveProjectXML (again));
        auto reopened = XProjectFile::XopenProjectFile (again);
        ASSERT_NE (reopened, nullptr);
        documents = { reopened.get() };
        EXPECT_TRUE (XDxfDocWriter::XsaveDXF (documents, folder.child ("Again.dxf")));

        // What was brought in is saved as such; a corner far to the left or top stays.
        if (c.broughtIn)
        {
            const auto saved = again.loadFileAsString();

            for (const auto& [name, value] : c.attributes)
                if (value == lowest || value == highest)
                {
                    // The value must be gone from the saved text unless it is X or Y at the
                    // lowest: in the row of the largest size at the lowest corner, X="-2147483648"
                    // stays and WIDTH="2147483647" does not. The leading space keeps " X=" from
                    // matching SX or P0X.
                    EXPECT_EQ (saved.contains (" " + name + "=\"" + value + "\""), (name == "X" || name == "Y") && value == lowest) << name << "=" << value;
                }
        }
    }
}
