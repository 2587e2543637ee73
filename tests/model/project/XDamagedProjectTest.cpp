#include "model/project/ProjectFixtures.h"

#include "model/core/XDxfDocWriter.h"
#include "model/project/XProjectFile.h"
#include "support/LargeProjects.h"

using namespace ProjectFixtures;

// Crafted or damaged project files, opened as the program opens them. Each either is refused
// with a logged reason (the open path then shows its message), or opens and keeps what it
// holds: saved, reopened and saved again it writes the same, and it exports. A value is never
// changed or dropped without a word. The sanitizers stop the program on any overflow.
class XDamagedProjectTest : public SiteProjectTest
{
protected:
    /** The first element of the tag (any depth) whose attribute has the value (any, when the
        attribute is empty). */
    static juce::XmlElement* find (juce::XmlElement& root, const juce::String& tag, const juce::String& attribute = {}, const juce::String& value = {})
    {
        for (auto* child : root.getChildIterator())
        {
            if (child->getTagName() == tag && (attribute.isEmpty() || child->getStringAttribute (attribute) == value))
                return child;

            if (auto* found = find (*child, tag, attribute, value))
                return found;
        }

        return nullptr;
    }

    static void set (juce::XmlElement* element, const juce::String& attribute, const juce::String& value)
    {
        ASSERT_NE (element, nullptr) << attribute;
        element->setAttribute (attribute, value);
    }

    static void add (juce::XmlElement* parent, const juce::String& text)
    {
        ASSERT_NE (parent, nullptr) << text;
        auto child = juce::parseXML (text);
        ASSERT_NE (child, nullptr) << text;
        parent->addChildElement (child.release());
    }
};

TEST_F (XDamagedProjectTest, CraftedFilesAreRefusedWithAReasonOrKeepWhatTheyHoldThroughSaveAndReopen)
{
    auto built = LargeProjects::build (20);
    ASSERT_NE (built, nullptr);
    const auto original = juce::parseXML (save (*built, "Site.pjxml"));
    ASSERT_NE (original, nullptr);

    using Craft = std::function<void (juce::XmlElement& project)>;

    struct Case
    {
        const char* what;
        Craft craft;
        const char* refusal;   // the reason logged when the file is refused; null: it opens
        const char* logged;    // a line logged when the file opens (a value brought in or kept)
        const char* kept;      // text the saved file holds
    };

    const juce::String lowest ("-2147483648"), highest ("2147483647");
    const auto component = [] (juce::XmlElement& p, const char* id) { return find (p, "COMPONENT", "COMP_ID", id); };
    const auto speakerInput = [] (juce::XmlElement& p) { return find (*find (p, "COMPONENT", "COMP_ID", "2"), "SA_IN"); };

    const Case cases[] = {
        { "component number beyond 16 bits",
          [&] (auto& p) { set (component (p, "3"), "COMP_ID", "70002"); },
          "XBaseContainer->XloadContainerXML: Component ID out of range:70002", nullptr, nullptr },
        { "negative component number",
          [&] (auto& p) { set (component (p, "3"), "COMP_ID", lowest); },
          "XBaseContainer->XloadContainerXML: Component ID out of range:-2147483648", nullptr, nullptr },
        { "output point of direction 3",
          [&] (auto& p) { set (find (p, "SA_OUT"), "IO", "3"); },
          "RUZ::XloadXMLAttribute: Invalid direction IO=3", nullptr, nullptr },
        { "network-audio point of direction 5",
          [&] (auto& p) { add (component (p, "3"), "<NA_IN DEF_ID=\"280002\" BLBL=\"b\" PT=\"2\" IO=\"5\"/>"); },
          "RUZ::XloadXMLAttribute: Invalid direction IO=5", nullptr, nullptr },
        { "a project that names another object",
          [&] (auto& p) { set (&p, "DEF_ID", "70001"); },
          "XProjectContainer::XloadProjectXML: Project Node of object ID 70001, not 130001", nullptr, nullptr },
        { "a seventh route point",
          [&] (auto& p) { set (find (p, "SA_LNK"), "P6X", "40"); },
          "XLink::XloadXMLAttribute: route point P6X of link ID", nullptr, nullptr },
        { "schedule entry of preset 70000",
          [&] (auto& p) { set (find (p, "SCHEDULE_OBJECT"), "PRESET_ID", "70000"); },
          "XProjectScheduleComponent::XloadXMLAttribute: Invalid preset ID:70000", nullptr, nullptr },
        { "the project among its own components",
          [&] (auto& p) { add (&p, "<COMPONENT DEF_ID=\"130001\" COMP_ID=\"40\" NAME=\"Inner\"/>"); },
          "XBaseContainer->XloadContainerXML: Object ID not allowed in this container:130001", nullptr, nullptr },
        { "the scheduler among the components",
          [&] (auto& p) { add (&p, "<COMPONENT DEF_ID=\"130017\" COMP_ID=\"41\" NAME=\"Lost\"/>"); },
          "XBaseContainer->XloadContainerXML: Object ID not allowed in this container:130017", nullptr, nullptr },
        { "a second preset list",
          [&] (auto& p) { add (&p, "<PROJECT_PRESET_LIST DEF_ID=\"78100\"><PROJECT_PRESET DEF_ID=\"78101\" ID=\"3\" NAME=\"Other\"/></PROJECT_PRESET_LIST>"); },
          "XProjectContainer::XloadXML: 2 preset lists and 0 presets outside them; one list is read", nullptr, nullptr },
        { "a preset beside the list",
          [&] (auto& p) { add (&p, "<PROJECT_PRESET DEF_ID=\"78101\" ID=\"3\" NAME=\"Loose\"/>"); },
          "XProjectContainer::XloadXML: 1 preset lists and 1 presets outside them; one list is read", nullptr, nullptr },
        { "a preset inside the scheduler",
          [&] (auto& p) { add (find (p, "SCHEDULER"), "<PROJECT_PRESET DEF_ID=\"78101\" ID=\"7\" NAME=\"Lost\"/>"); },
          "XProjectScheduleContainer::XloadXML: A preset inside the scheduler:PROJECT_PRESET", nullptr, nullptr },
        { "a preset as a schedule entry",
          [&] (auto& p) { add (find (p, "SCHEDULER"), "<SCHEDULE_OBJECT DEF_ID=\"78101\" COMP_ID=\"9\" ID=\"7\" NAME=\"Lost\"/>"); },
          "XBaseContainer->XloadContainerXML: Object ID not allowed in this container:78101", nullptr, nullptr },
        { "a schedule entry in the preset list",
          [&] (auto& p) { add (find (p, "PROJECT_PRESET_LIST"), "<PROJECT_PRESET DEF_ID=\"78103\" COMP_ID=\"900\" NAME=\"Lost\" PRESET_ID=\"1\"/>"); },
          "XBaseContainer->XloadContainerXML: Object ID not allowed in this container:78103", nullptr, nullptr },
        { "cable source of -2^31",
          [&] (auto& p) { set (find (p, "SA_LNK"), "SRCID", lowest); },
          "XLink::XloadXMLAttribute: Component ID out of range:SRCID=-2147483648", nullptr, nullptr },
        { "cable destination beyond 16 bits",
          [&] (auto& p) { set (find (p, "SA_LNK"), "DSTID", "65538"); },
          "XLink::XloadXMLAttribute: Component ID out of range:DSTID=65538", nullptr, nullptr },
        { "preset ID beyond 16 bits",
          [&] (auto& p) { set (find (p, "PROJECT_PRESET", "ID", "5"), "ID", "70005"); },
          "XProjectPreset::XloadXMLAttribute: Invalid preset ID:70005 of preset Preset 5", nullptr, nullptr },
        { "negative preset ID",
          [&] (auto& p) { set (find (p, "PROJECT_PRESET", "ID", "5"), "ID", "-1"); },
          "XProjectPreset::XloadXMLAttribute: Invalid preset ID:-1 of preset Preset 5", nullptr, nullptr },
        { "a cable under an input point",
          [&] (auto& p) { add (speakerInput (p), "<SA_LNK DEF_ID=\"290004\" SRCID=\"1\" DSTID=\"2\" SX=\"121\" SY=\"46\" CABLE=\"Copy\"/>"); },
          nullptr, "RUZ::XloadXML: a link from component 1 output 0 to component 2 input 0 under an input point is kept as the file holds it; it connects nothing",
          "<SA_IN DEF_ID=\"280004\" BLBL=\"Input\" PT=\"4\">\n<SA_LNK DEF_ID=\"290004\" SRCID=\"1\" DSTID=\"2\" SX=\"121\" SY=\"46\" CABLE=\"Copy\">" },
        { "an older link element under an input point",
          [&] (auto& p) { add (speakerInput (p), "<LNK SRCID=\"1\" DSTID=\"2\" SX=\"77\"/>"); },
          nullptr, "RUZ::XloadXML: a link from component 1 output 0 to component 2 input 0 under an input point is kept as the file holds it; it connects nothing",
          "<SA_IN DEF_ID=\"280004\" BLBL=\"Input\" PT=\"4\">\n<SA_LNK DEF_ID=\"290004\" SRCID=\"1\" DSTID=\"2\" SX=\"77\">" },
        { "component of the lowest size",
          [&] (auto& p) { set (component (p, "3"), "WIDTH", lowest); set (component (p, "3"), "HEIGHT", lowest); },
          nullptr, "XSizableComponent::XloadXMLAttribute: size of component ID 3 out of range (-2147483648 x -2147483648), brought within 0..16777216",
          "NAME=\"Amp 2\"" },
        { "component of the largest size",
          [&] (auto& p) { set (component (p, "4"), "WIDTH", highest); set (component (p, "4"), "HEIGHT", highest); },
          nullptr, "XSizableComponent::XloadXMLAttribute: size of component ID 4 out of range (2147483647 x 2147483647), brought within 0..16777216",
          "WIDTH=\"16777216\" HEIGHT=\"16777216\"" },
        { "a number beyond 32 bits",
          [&] (auto& p) { set (find (p, "SA_LNK"), "B", "4294967296"); },
          nullptr, "XXMLUtility::XreadInt: SA_LNK B=\"4294967296\" is beyond 32 bits, read as 2147483647", nullptr },
        { "a project inside the project",
          [&] (auto& p) { add (&p, "<PROJECT DEF_ID=\"130001\" NAME=\"Inner\"/>"); },
          "XProjectContainer::XloadProjectXML: PROJECT element under PROJECT would be lost on the next save", nullptr, nullptr },
        { "a project inside a component",
          [&] (auto& p) { add (component (p, "3"), "<PROJECT DEF_ID=\"130001\" NAME=\"Inner\"/>"); },
          "XProjectContainer::XloadProjectXML: PROJECT element under COMPONENT ID 3 would be lost on the next save", nullptr, nullptr },
        { "a link under a component",
          [&] (auto& p) { add (component (p, "3"), "<SA_LNK DEF_ID=\"290004\" SRCID=\"1\" DSTID=\"2\" SX=\"121\" SY=\"46\"/>"); },
          "XProjectContainer::XloadProjectXML: SA_LNK element under COMPONENT ID 3 would be lost on the next save", nullptr, nullptr },
        { "an older link directly under the project",
          [&] (auto& p) { add (&p, "<LNK SRCID=\"1\" DSTID=\"2\" SX=\"77\"/>"); },
          "XProjectContainer::XloadProjectXML: LNK element under PROJECT would be lost on the next save", nullptr, nullptr },
        { "a preset without an ID (written back without its name, logged)",
          [&] (auto& p) { find (p, "PROJECT_PRESET", "ID", "5")->removeAttribute ("ID"); },
          nullptr, "XProjectPresetContainer::XaddChild: Invalid preset ID or name", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto crafted = std::make_unique<juce::XmlElement> (*original);
        auto* project = crafted->getChildByName ("PROJECT");
        ASSERT_NE (project, nullptr);
        c.craft (*project);

        const auto file = folder.child ("Crafted.pjxml");
        ASSERT_TRUE (crafted->writeTo (file));

        clearLog();
        auto loaded = XProjectFile::XopenProjectFile (file);

        if (c.refusal != nullptr)
        {
            EXPECT_EQ (loaded, nullptr);
            EXPECT_EQ (countLog (c.refusal), 1) << logLines().joinIntoString ("\n");
            continue;
        }

        ASSERT_NE (loaded, nullptr) << logLines().joinIntoString ("\n");
        EXPECT_EQ (countLog (c.logged), 1) << logLines().joinIntoString ("\n");
        EXPECT_EQ (LargeProjects::countConnectedSpeakers (*loaded), 10);

        juce::Array<XBaseContainer*> documents { loaded.get() };
        EXPECT_TRUE (XDxfDocWriter::XsaveDXF (documents, folder.child ("Crafted.dxf")));

        const auto first = save (*loaded, "First.pjxml");
        auto reopened = XProjectFile::XopenProjectFile (first);
        ASSERT_NE (reopened, nullptr);
        const auto second = save (*reopened, "Second.pjxml");
        const auto text = first.loadFileAsString();

        if (c.kept != nullptr)
        {
            EXPECT_TRUE (text.contains (c.kept)) << text.substring (0, 3000);
        }

        // A project opened takes the name of its file.
        EXPECT_EQ (second.loadFileAsString().replace (" NAME=\"First\"", " NAME=\"Crafted\""), text);
        documents = { reopened.get() };
        EXPECT_TRUE (XDxfDocWriter::XsaveDXF (documents, folder.child ("Second.dxf")));
    }
}
