/*
 * Saves model trees as XML, parses them back and compares the result with what was put in, then
 * gives hand-written XML to the loaders to see what they take, skip or refuse. The fixture
 * registers its own creator for the project class during each test. buildProject fills a tree with
 * values that are easily lost, writeElement saves it and reload parses the file into a fresh
 * project. The later tests leave out the writing side and load string literals into a bare
 * document, checking the return value, the children and the log.
 */
#include "model/ModelFixtures.h"

#include "model/core/XEditingAttributes.h"
#include "services/XXMLUtility.h"

using namespace ModelFixtures;

namespace XmlRoundTripHelpers
{
    // Holds the five characters for which XML predefines entities. Attributes are written in
    // double quotes, so a raw ampersand, left angle bracket or double quote in the value would
    // give a file that parsers reject.
    const juce::String hostile = "A&B <C> \"D\" 'E'";
}

using namespace XmlRoundTripHelpers;

/** The project element is named PROJECT. */
class RoundTripProject : public TestProject
{
public:
    // The first text leaves the start tag open, so the base call between the two texts has to
    // continue it with the attributes and close it. A failed write stops the chain at once and
    // returns false, leaving the element incomplete in the stream.
    bool XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) override
    {
        return XXMLUtility::XappendText (stream, "\n<PROJECT")
            && XSizableComponent::XupdateXML (stream, a, b, c)
            && XXMLUtility::XappendText (stream, "\n</PROJECT>");
    }
};

class XmlRoundTripTest : public ModelTest
{
protected:
    // XregisterClass returns the creator it replaces, and that is kept here because TearDown needs
    // it to put the factory back.
    void SetUp() override
    {
        ModelTest::SetUp();
        previousProject = XObjectFactory::XregisterClass ("XProjectContainer", [] (const void*) -> XBaseObject* { return new RoundTripProject(); });
    }

    // The factory's registrations outlive a single test. Without this step, later tests in the
    // same process would go on getting RoundTripProject. It runs before the base TearDown, the
    // reverse of the order in SetUp.
    void TearDown() override
    {
        XObjectFactory::XregisterClass ("XProjectContainer", previousProject);
        ModelTest::TearDown();
    }

    /** A project with a device with cards, a schematic with modules, a linked pair with route
        points and a tag, a control with expansion settings and names, editing attributes, and
        hostile text in every text attribute. */
    std::unique_ptr<RoundTripProject> buildProject()
    {
        auto project = make<RoundTripProject> (projectID);
        project->XsetName (hostile);
        project->title = hostile;
        project->number = "N" + hostile;
        project->date = "D" + hostile;
        project->overrideModel = hostile;
        project->overrideManufacturer = hostile;

        auto* device = dynamic_cast<TestDevice*> (XBaseObject::XcreateObject (deviceID, project.get(), nullptr));
        device->XsetName ("Dev " + hostile);
        device->objectColourName = "Col" + hostile;
        device->slotCardNames[0] = "ANALOG_8IN";
        device->slotCardNames[2] = "Unknown" + hostile;   // not a card: kept and written back
        // The cards are made from the slot names first and the points after them. Input 5 can be
        // labelled only once the points have been built.
        device->xreGenerateIOOptionCardObject();
        device->XreConstructIOPointsFromDefinition();
        device->channelOffsetsComputed = true; // as every loaded device has it
        device->inputPoints[5]->label = "Lbl" + hostile;
        project->XaddChild (device);

        auto* schematic = dynamic_cast<TestDocument*> (XBaseObject::XcreateObject (documentID, project.get(), nullptr));
        schematic->XsetName ("Sch");
        project->XaddChild (schematic);

        auto* a = dynamic_cast<TestModule*> (XBaseObject::XcreateObject (moduleID, schematic, nullptr));
        a->inputChannelCount = 2;
        a->outputChannelCount = 2;
        a->XreConstructIOPointsFromDefinition();
        a->XsetName ("Gain " + hostile);
        a->x = 100;
        a->y = -20;
        schematic->XaddChild (a);

        auto* b = dynamic_cast<TestModule*> (XBaseObject::XcreateObject (moduleID, schematic, nullptr));
        b->XreConstructIOPointsFromDefinition();
        schematic->XaddChild (b);

        // The link names its ends by component ID and point index, here output 1 of the first
        // module and input 1 of the second. That is why both modules have their points and are in
        // the schematic before it is made.
        auto* link = a->outputPoints[1]->XcreateNewOutputLink (a->componentID, 1, b->componentID, 1);
        EXPECT_NE (link, nullptr);
        link->linkType = 3;
        link->routePointCount = 4;
        link->startX = 10; link->startY = 20; link->endX = 300; link->endY = -40;
        // The route count is 4, yet index 5 is set as well. Its value 7 must come back, so a
        // writer that stopped at the counted points would fail the test.
        link->routeX[0] = 50; link->routeY[1] = 60; link->routeX[5] = 7;
        link->isTag = true;
        link->tagName = "Tag " + hostile;

        auto* control = dynamic_cast<TestControl*> (XBaseObject::XcreateObject (controlID, schematic, nullptr));
        control->perCard = true;
        control->verticalDirection = true;
        control->hasDynamicNames = true;
        control->dynamicNames.add ("Zero " + hostile);
        // An empty name in the middle must keep its place. If it were dropped on the way, "Two"
        // would come back at index 1 instead of 2.
        control->dynamicNames.add ({});
        control->dynamicNames.add ("Two");
        control->dynamicMaxOffset = -1;
        schematic->XaddChild (control);

        // Built by hand and not by the factory, so the object ID is set here before
        // XobjectInitialize runs. The schematic takes ownership at the end.
        auto attributes = std::make_unique<XContainerEditingAttributes>();
        attributes->objectID = 231001;
        attributes->XobjectInitialize();
        attributes->x = -1200;
        attributes->y = -30;
        attributes->width = 651;
        attributes->height = 526;
        attributes->scale = 0.7;
        schematic->XsetEditingAttributes (std::move (attributes));
        return project;
    }

    // Returns null when the file does not parse, which the caller has to check. The checks are
    // EXPECT and not ASSERT because the fatal kind can only be used in functions returning void. A
    // failed load is reported, but the project is still returned.
    std::unique_ptr<RoundTripProject> reload (const juce::File& file)
    {
        auto xml = juce::parseXML (file);
        EXPECT_NE (xml, nullptr);

        if (xml == nullptr)
            return {};

        auto project = make<RoundTripProject> (projectID);
        EXPECT_TRUE (project->XloadXML (xml.get()));
        return project;
    }

    XObjectFactory::XCreator previousProject;
};

// Four checks build on each other: xmllint accepts the file, xmllint reads the expected texts, the
// reloaded objects hold the expected values, and a second save gives the same text. The outside
// parser matters because a writer and a reader that share one escaping mistake would still agree
// with each other.
TEST_F (XmlRoundTripTest, DocumentSurvivesWriteParseAndReloadFieldByField)
{
    auto project = buildProject();
    auto file = writeElement (*project, "project.xml");

    ASSERT_TRUE (xmllintAccepts (file)) << file.loadFileAsString();

    // The independent parser reads the texts back unchanged.
    auto xpath = [&] (const juce::String& expression) { return xmllintXPath (file, expression); };

    EXPECT_EQ (xpath ("string(/PROJECT/@NAME)"), hostile);
    EXPECT_EQ (xpath ("string(/PROJECT/@DOC_TITLE)"), hostile);
    EXPECT_EQ (xpath ("string(/PROJECT/DEVICE/@COMP_COLOR)"), "Col" + hostile);
    EXPECT_EQ (xpath ("string(/PROJECT/DEVICE/@CARD_NAME_2)"), "Unknown" + hostile);
    EXPECT_EQ (xpath ("string(/PROJECT/SCHEMATIC/COMPONENT/LA_OUT/TLNK/@TAG_N)"), "Tag " + hostile);
    EXPECT_EQ (xpath ("string(/PROJECT/SCHEMATIC/COMPONENT/@DYN_NAME_0)"), "Zero " + hostile);
    EXPECT_EQ (xpath ("string(/PROJECT/SCHEMATIC/EDIT_ATTR/@X)"), "-1200");

    auto reloaded = reload (file);
    ASSERT_NE (reloaded, nullptr);

    EXPECT_EQ (reloaded->name, hostile);
    EXPECT_EQ (reloaded->title, hostile);
    EXPECT_EQ (reloaded->number, "N" + hostile);
    EXPECT_EQ (reloaded->overrideModel, hostile);
    ASSERT_EQ (reloaded->children.size(), 2);

    auto* device = dynamic_cast<TestDevice*> (reloaded->children[0]);
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->name, "Dev " + hostile);
    EXPECT_EQ (device->objectColourName, "Col" + hostile);
    EXPECT_EQ (device->slotCardNames[0], "ANALOG_8IN");
    EXPECT_EQ (device->slotCardNames[2], "Unknown" + hostile);
    EXPECT_EQ (device->inputCount, 12);
    // The label has to land on the same point as before, which works only if the points are
    // rebuilt in the same order. The neighbouring checks on inputs 4 and 5 pin that order.
    EXPECT_EQ (device->inputPoints[5]->label, "Lbl" + hostile);
    EXPECT_EQ (device->inputPoints[5]->cardSlot, 1);
    EXPECT_EQ (device->inputPoints[4]->baseLabel, "Mic 1");

    auto* schematic = dynamic_cast<TestDocument*> (reloaded->children[1]);
    ASSERT_NE (schematic, nullptr);
    ASSERT_EQ (schematic->children.size(), 3);
    auto* a = dynamic_cast<TestModule*> (schematic->children[0]);
    auto* b = dynamic_cast<TestModule*> (schematic->children[1]);
    ASSERT_TRUE (a != nullptr && b != nullptr);
    EXPECT_EQ (a->name, "Gain " + hostile);
    EXPECT_EQ (a->y, -20);
    EXPECT_EQ (a->inputChannelCount, 2);
    // Two input channels give three input points, so the point count is not the channel count.
    EXPECT_EQ (a->inputCount, 3);

    ASSERT_EQ (a->outputPoints[1]->outputLinks.size(), 1);
    auto* link = dynamic_cast<XLink*> (a->outputPoints[1]->outputLinks[0]);
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (b->inputPoints[1]->inputLink, link) << "the link is attached at its destination again";
    EXPECT_EQ (link->destinationComponent, b);
    EXPECT_EQ (link->linkType, 3);
    EXPECT_EQ (link->routePointCount, 4);
    EXPECT_EQ (link->routeX[0], 50);
    EXPECT_EQ (link->routeY[1], 60);
    EXPECT_EQ (link->routeX[5], 7);
    EXPECT_EQ (link->endY, -40);
    EXPECT_TRUE (link->isTag);
    EXPECT_EQ (link->tagName, "Tag " + hostile);

    auto* control = dynamic_cast<TestControl*> (schematic->children[2]);
    ASSERT_NE (control, nullptr);
    EXPECT_TRUE (control->perCard);
    EXPECT_TRUE (control->verticalDirection) << "per-card elements keep their direction";
    EXPECT_EQ (control->dynamicMaxOffset, -1);
    // Three names were set, but the reloaded list has 257 entries. The extra ones must not reach
    // the file, or the second save below would differ from the first.
    ASSERT_EQ (control->dynamicNames.size(), 257);
    EXPECT_EQ (control->dynamicNames[0], "Zero " + hostile);
    EXPECT_EQ (control->dynamicNames[2], "Two");

    auto* attributes = schematic->XgetEditingAttributes();
    ASSERT_NE (attributes, nullptr);
    EXPECT_EQ (attributes->x, -1200) << "windows left of the main screen keep their place";
    EXPECT_EQ (attributes->y, -30);
    EXPECT_EQ (attributes->width, 651);
    // 0.7 has no exact binary form and passes through text, so the comparison allows a tiny
    // difference.
    EXPECT_NEAR (attributes->scale, 0.7, 1e-9);

    // Everything else: the reloaded project writes the same bytes.
    auto second = writeElement (*reloaded, "second.xml");
    // Catches changes in fields that are not compared above. A field that is never written leaves
    // both files equal, so a new field needs its own check on the reloaded object.
    EXPECT_EQ (second.loadFileAsString(), file.loadFileAsString());
}

// Compares the whole text, so the order of the attributes, the line breaks and the absence of
// defaults are all fixed by it. A new attribute that is written at its default value breaks this
// test.
TEST_F (XmlRoundTripTest, ElementFrameStartsWithDefIDAndLeavesDefaultsOut)
{
    auto module = make<TestModule> (moduleID);
    // With the name empty, no NAME attribute may appear in the text below.
    module->XsetName ({});
    auto file = writeElement (*module);
    EXPECT_EQ (file.loadFileAsString(), "\n<COMPONENT DEF_ID=\"1\" WIDTH=\"10\" HEIGHT=\"10\" COMP_COLOR=\"black\" "
                                        "BORDER_COLOR=\"darkslategrey\" TEXT_COLOR=\"white\" NUM_IN=\"1\" NUM_OUT=\"1\">\n</COMPONENT>");

    auto point = make<RUZ> (80000);
    point->pointType = 14;
    point->groupType = 1;
    point->groupIndex = 1;
    point->pointNumber = 1;
    point->baseLabel = " 2";
    // The leading blank of the label " 2" must be kept. The direction was not set, and no IO
    // attribute is written.
    EXPECT_EQ (writeElement (*point).loadFileAsString(), "\n<PA_IN DEF_ID=\"80000\" BLBL=\" 2\" GT=\"1\" GI=\"1\" PT=\"14\" NU=\"1\">\n</PA_IN>");
}

// On Linux /dev/full opens normally but fails each write as if the disk were full. Where it does
// not exist, the test is skipped.
TEST_F (XmlRoundTripTest, AStreamThatRefusesWritesFailsTheElement)
{
    juce::File full ("/dev/full");

    if (! full.exists())
        GTEST_SKIP() << "no /dev/full";

    auto module = make<TestModule> (moduleID);
    // A buffer size of 0 sends each write straight to the device. With a normal buffer, this short
    // element would stay in memory and the writes would seem to succeed.
    juce::FileOutputStream stream (full, 0);
    ASSERT_TRUE (stream.openedOk());
    EXPECT_FALSE (module->XupdateXML (&stream, true, false, false));
}

TEST_F (XmlRoundTripTest, CraftedFilesWithForeignObjectsAreRefusedWithoutBuildingThem)
{
    // Static because the constructor of a local class cannot use an automatic variable of the
    // enclosing function.
    static bool constructed = false;

    // A view that would need its model object: it must never be built from a file.
    struct ExplodingView : public XBaseObject
    {
        ExplodingView() { constructed = true; }
    };

    // The creators replaced here are kept and registered again at the end of the test, since the
    // factory is shared with the tests that follow.
    auto previousView = XObjectFactory::XregisterClass ("XGUIDSPModuleComponent", [] (const void*) -> XBaseObject* { return new ExplodingView(); });
    auto previousProxy = XObjectFactory::XregisterClass ("XDeviceProxy", [] (const void*) -> XBaseObject* { return new ExplodingView(); });
    auto previousEditor = XObjectFactory::XregisterClass ("XSchematicEditor", [] (const void*) -> XBaseObject* { return new ExplodingView(); });

    // The misplaced DEF_ID sits at three depths: as a component, as a point inside a component,
    // and as a link inside an output point. IDs that are valid elsewhere are refused too: 80000
    // makes a point in the frame test but is no component, and 1 is a component but no point. So
    // the place of an element counts, not only whether its ID is known.
    const char* files[] = {
        "<SCHEMATIC DEF_ID=\"130005\"><COMPONENT DEF_ID=\"500000\" COMP_ID=\"1\"/></SCHEMATIC>",
        "<SCHEMATIC DEF_ID=\"130005\"><COMPONENT DEF_ID=\"300000\"/></SCHEMATIC>",
        "<SCHEMATIC DEF_ID=\"130005\"><COMPONENT DEF_ID=\"220001\"/></SCHEMATIC>",
        "<SCHEMATIC DEF_ID=\"130005\"><COMPONENT DEF_ID=\"80000\"/></SCHEMATIC>",
        "<SCHEMATIC DEF_ID=\"130005\"><COMPONENT DEF_ID=\"600002\"/></SCHEMATIC>",
        "<SCHEMATIC DEF_ID=\"130005\"><COMPONENT DEF_ID=\"1\"><LA_IN DEF_ID=\"500000\"/></COMPONENT></SCHEMATIC>",
        "<SCHEMATIC DEF_ID=\"130005\"><COMPONENT DEF_ID=\"1\"><LA_IN DEF_ID=\"1\"/></COMPONENT></SCHEMATIC>",
        "<SCHEMATIC DEF_ID=\"130005\"><COMPONENT DEF_ID=\"1\"><LA_OUT DEF_ID=\"280000\" IO=\"1\"><TLNK DEF_ID=\"300000\"/></LA_OUT></COMPONENT></SCHEMATIC>",
        "<SCHEMATIC DEF_ID=\"130005\"><COMPONENT DEF_ID=\"1\"><LA_OUT DEF_ID=\"280000\" IO=\"1\"><TLNK DEF_ID=\"500000\"/></LA_OUT></COMPONENT></SCHEMATIC>",
    };

    for (auto* text : files)
    {
        // Cleared for each file, so that a construction is charged to the text that caused it.
        constructed = false;
        auto xml = juce::parseXML (juce::String (text));
        ASSERT_NE (xml, nullptr);
        auto document = make<TestDocument> (documentID);
        EXPECT_FALSE (document->XloadXML (xml.get())) << text;
        // A loader that built the object and then rejected its type would still return false
        // above. This check tells the two apart.
        EXPECT_FALSE (constructed) << text;
    }

    XObjectFactory::XregisterClass ("XGUIDSPModuleComponent", previousView);
    XObjectFactory::XregisterClass ("XDeviceProxy", previousProxy);
    XObjectFactory::XregisterClass ("XSchematicEditor", previousEditor);
}

// Values a document cannot keep refuse the file with a logged reason instead of changing on
// the next save: a component number outside 16 bits (it would be cut and its cables lost) and a
// point direction other than in, out or in/out (written back as in/out, its cables lost).
TEST_F (XmlRoundTripTest, ComponentNumbersAndPointDirectionsADocumentCannotKeepAreRefused)
{
    // An empty refusal means that neither of the two log texts may appear.
    struct Case { const char* component; bool loads; const char* refusal; };
    const char* number = "XBaseContainer->XloadContainerXML: Component ID out of range:";
    const char* direction = "RUZ::XloadXMLAttribute: Invalid direction IO=";
    // The component numbers probe both ends of the 16-bit range: 0 and 65535 load, -1 and 65536 do
    // not. Cut to 16 bits, 70002 would become 4466 and 65536 would become 0, which could collide
    // with another component. For IO, 2 and 99 load while 3 is refused, so the rule is a set of
    // values and not a range.
    const Case cases[] = {
        { "<COMPONENT DEF_ID=\"1\" COMP_ID=\"65535\"/>", true, "" },
        { "<COMPONENT DEF_ID=\"1\" COMP_ID=\"0\"/>", true, "" },
        { "<COMPONENT DEF_ID=\"1\" COMP_ID=\"70002\"/>", false, number },
        { "<COMPONENT DEF_ID=\"1\" COMP_ID=\"65536\"/>", false, number },
        { "<COMPONENT DEF_ID=\"1\" COMP_ID=\"-1\"/>", false, number },
        { "<COMPONENT DEF_ID=\"1\" COMP_ID=\"-2147483648\"/>", false, number },
        { "<COMPONENT DEF_ID=\"1\"><LA_OUT DEF_ID=\"280000\" IO=\"2\"/></COMPONENT>", true, "" },
        { "<COMPONENT DEF_ID=\"1\"><LA_OUT DEF_ID=\"280000\" IO=\"99\"/></COMPONENT>", true, "" },
        { "<COMPONENT DEF_ID=\"1\"><LA_OUT DEF_ID=\"280000\" IO=\"3\"/></COMPONENT>", false, direction },
        { "<COMPONENT DEF_ID=\"1\"><LA_OUT DEF_ID=\"280000\" IO=\"-1\"/></COMPONENT>", false, direction },
    };

    for (const auto& c : cases)
    {
        auto xml = juce::parseXML ("<SCHEMATIC DEF_ID=\"130005\">" + juce::String (c.component) + "</SCHEMATIC>");
        ASSERT_NE (xml, nullptr);
        auto document = make<TestDocument> (documentID);
        // Emptied before each load, so the counts below belong to this case alone.
        clearLog();
        EXPECT_EQ (document->XloadXML (xml.get()), c.loads) << c.component;

        // Both texts are counted in each case. For COMP_ID 70002 the number text must appear
        // exactly once and the direction text not at all; for a case that loads, both counts must
        // be 0.
        for (const auto* refusal : { number, direction })
            EXPECT_EQ (countLog (refusal), juce::String (refusal) == c.refusal ? 1 : 0) << c.component << "\n" << logLines().joinIntoString ("\n");
    }
}

// An unknown element name, a component without DEF_ID and the unknown ID 9999999 are passed over
// without failing the load, which leaves two children. The first keeps its COMP_ID 7 and the
// second, which has none, gets 8. The lower-case edit_attr is read like the upper-case one and,
// coming last, sets X to 9.
TEST_F (XmlRoundTripTest, SkippedElementsAndLegacyIDsAreHandledAsFilesExpect)
{
    auto xml = juce::parseXML (juce::String (
        "<SCHEMATIC DEF_ID=\"130005\">"
        "<OTHER DEF_ID=\"1\"/><COMPONENT/><COMPONENT DEF_ID=\"9999999\"/>"
        "<COMPONENT DEF_ID=\"1\" COMP_ID=\"7\" NAME=\"Gain\"/>"
        "<COMPONENT DEF_ID=\"1\" NAME=\"gain\"/>"
        "<EDIT_ATTR DEF_ID=\"231001\" X=\"5\"/><edit_attr DEF_ID=\"231001\" X=\"9\" SCALE=\"0.5\"/>"
        "</SCHEMATIC>"));
    auto document = make<TestDocument> (documentID);
    ASSERT_TRUE (document->XloadXML (xml.get()));
    ASSERT_EQ (document->children.size(), 2);
    EXPECT_EQ (document->children[0]->componentID, 7);
    EXPECT_EQ (document->children[1]->componentID, 8);
    EXPECT_EQ (dynamic_cast<XNamedComponent*> (document->children[1])->name, "gain-1") << "names are unique without regard to case";
    ASSERT_NE (document->XgetEditingAttributes(), nullptr);
    EXPECT_EQ (document->XgetEditingAttributes()->x, 9) << "the last EDIT_ATTR wins";
    EXPECT_EQ (document->XgetUndoBuffer().size(), 0u) << "loading records nothing";
}
