/*
 * Runs a table of crafted edits against one generated project. The project is built and saved
 * once; for each row its XML tree is copied, changed through small lookup and edit helpers,
 * written to disk and opened with XProjectFile::XopenProjectFile. A row with a refusal ends there,
 * once the open has returned null and logged its reason. The other rows go on through the log, the
 * speaker count, the DXF export and two rounds of save and open. Expected outcomes are read from
 * the log, so it is cleared right before each open.
 */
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
        // Walks depth-first in document order, so an element is found before its own descendants,
        // and those before its later siblings. The root itself is not tested: a row that edits the
        // PROJECT element takes &p instead.
        for (auto* child : root.getChildIterator())
        {
            // getStringAttribute gives an empty string for an absent attribute, so an empty value
            // together with an attribute name would also match elements that lack the attribute.
            // Numbers are compared as text: COMP_ID "3" matches neither "03" nor "30".
            if (child->getTagName() == tag && (attribute.isEmpty() || child->getStringAttribute (attribute) == value))
                return child;

            if (auto* found = find (*child, tag, attribute, value))
                return found;
        }

        return nullptr;
    }

    // Sets the attribute as text, so a row can write values an int could not hold, such as
    // "4294967296". An existing value is replaced and a new attribute added; on a null element the
    // failure names the attribute.
    static void set (juce::XmlElement* element, const juce::String& attribute, const juce::String& value)
    {
        // ASSERT leaves only this helper, which is why it returns void; the row's edit goes on,
        // with the test already marked as failed.
        ASSERT_NE (element, nullptr) << attribute;
        element->setAttribute (attribute, value);
    }

    /** The component as a file written before its offsets were computed holds it. */
    static juce::XmlElement* withoutOffsets (juce::XmlElement* component)
    {
        // This helper returns a value, and an ASSERT would need a void function. So a null element
        // is reported here, skipped by the check below and handed back to the caller.
        EXPECT_NE (component, nullptr);

        // With these three attributes gone, the load computes the offsets from the component's
        // definition and compares the points held with those the definition gives, which is the
        // path that the rows using this helper test.
        if (component != nullptr)
            for (auto* attribute : { "CH_OFFSET_DONE", "IN_OFFSET", "OUT_OFFSET" })
                component->removeAttribute (attribute);

        return component;
    }

    // Parses the text as one element and appends it after the parent's present children. That
    // place matters for points: an SA_OUT added to a component with one output becomes output 1.
    static void add (juce::XmlElement* parent, const juce::String& text)
    {
        ASSERT_NE (parent, nullptr) << text;
        auto child = juce::parseXML (text);
        ASSERT_NE (child, nullptr) << text;
        // The parent deletes its children, so ownership moves from the unique_ptr to it.
        parent->addChildElement (child.release());
    }
};

TEST_F (XDamagedProjectTest, CraftedFilesAreRefusedWithAReasonOrKeepWhatTheyHoldThroughSaveAndReopen)
{
    // Twenty components numbered from 1, where odd numbers are amplifiers and even ones speakers:
    // component 3 is "Amp 2", and component 9 feeds component 10. The IDs in the rows and the
    // count of 10 connected speakers rest on this layout, so another size changes the expected
    // numbers.
    auto built = LargeProjects::build (20);
    ASSERT_NE (built, nullptr);
    // Parsed back from a real save, so a row starts from what the program writes itself and
    // differs from it by its edit alone.
    const auto original = juce::parseXML (save (*built, "Site.pjxml"));
    ASSERT_NE (original, nullptr);

    using Craft = std::function<void (juce::XmlElement& project)>;

    // refusal decides which fields count. When it is set, logged and kept are not read; when it is
    // null, logged must be set, as it is searched for in each such row, and kept may stay null.
    struct Case
    {
        const char* what;
        Craft craft;
        const char* refusal;   // the reason logged when the file is refused; null: it opens
        const char* logged;    // a line logged when the file opens (a value brought in or kept)
        // Compared as literal text with the first save, line breaks and attribute order included.
        // It follows the order of the writer, not that of the crafted element: in the saved cable
        // DSTID comes before SRCIDX, although the row writes SRCIDX first.
        const char* kept;      // text the saved file holds
    };

    const juce::String lowest ("-2147483648"), highest ("2147483647");
    const auto component = [] (juce::XmlElement& p, const char* id) { return find (p, "COMPONENT", "COMP_ID", id); };
    const auto speakerInput = [] (juce::XmlElement& p) { return find (*find (p, "COMPONENT", "COMP_ID", "2"), "SA_IN"); };

    // Cut to 16 bits, several of these IDs would turn into plausible numbers: 65538 - 65536 = 2 is
    // an existing speaker, 70002 becomes 4466 and 65536 becomes 0. The expected lines quote the
    // full value, so the range has to be tested before any narrowing. Sizes are clamped instead,
    // 2147483647 to 16777216 (2^24), and 4294967296 (2^32) is read as 2147483647. LAST_ONLINE,
    // LAST_OFFLINE and POWERON_PRESET fall back to 200 with a log line, while a bad ID on a preset
    // itself or in a schedule entry refuses the file.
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
        { "a route point beyond the sixth written with a leading zero, after other names",
          [&] (auto& p) { auto* cable = find (p, "SA_LNK"); set (cable, "PX", "1"); set (cable, "P2", "1"); set (cable, "P012Y", "40"); },
          "XLink::XloadXMLAttribute: route point P012Y of link ID", nullptr, nullptr },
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
        // Written before the offsets were computed, a component gets them from its definition
        // on load; the points it holds stay with their cables where the definition differs.
        { "an amplifier of two outputs without offsets, its second output cabled",
          [&] (auto& p) {
              // Without offsets the load rebuilds the points from the definition, which gives this
              // amplifier one output; the row checks that output 1 and its cable outlive that.
              auto* amplifier = withoutOffsets (component (p, "3"));
              set (amplifier, "NUM_OUT_IO", "2");
              // Appended after the present SA_OUT, so it is output 1, and the SRCIDX="1" of its
              // cable names that same point. The cable ends at component 1, an amplifier, and so
              // leaves the count of connected speakers at 10.
              add (amplifier, "<SA_OUT DEF_ID=\"280004\" BLBL=\"Output\" PT=\"4\" IO=\"1\"><SA_LNK DEF_ID=\"290004\" SRCID=\"3\" SRCIDX=\"1\" DSTID=\"1\" CABLE=\"Spare\"/></SA_OUT>");
          },
          nullptr, "XModuleConnectivityComponent::XreConstructIOPointsFromDefinition: component ID 3 keeps output points 1 to 1, which its definition does not give, as the file holds them",
          "<SA_LNK DEF_ID=\"290004\" SRCID=\"3\" DSTID=\"1\" SRCIDX=\"1\" CABLE=\"Spare\">" },
        { "an amplifier of two inputs without offsets, its second input cabled",
          [&] (auto& p) {
              // Two components change here, because a cable is stored under the output it leaves:
              // component 5 gets the input, component 3 the cable.
              auto* amplifier = withoutOffsets (component (p, "5"));
              set (amplifier, "NUM_IN_IO", "2");
              // This becomes input 1 of component 5. It holds no cable element, since one under an
              // input connects nothing.
              add (amplifier, "<SA_IN DEF_ID=\"280004\" BLBL=\"Input\" PT=\"4\"/>");
              // The cable reaches the new input by DSTID="5" and DSTIDX="1". It is one more cable
              // on output 0 of component 3, and as it ends at an amplifier it adds no connected
              // speaker.
              add (find (*component (p, "3"), "SA_OUT"), "<SA_LNK DEF_ID=\"290004\" SRCID=\"3\" DSTID=\"5\" DSTIDX=\"1\" CABLE=\"Second input\"/>");
          },
          nullptr, "XModuleConnectivityComponent::XreConstructIOPointsFromDefinition: component ID 5 keeps input points 1 to 1, which its definition does not give, as the file holds them",
          "<SA_LNK DEF_ID=\"290004\" SRCID=\"3\" DSTID=\"5\" DSTIDX=\"1\" CABLE=\"Second input\">" },
        { "an amplifier output of another type than its definition's, without offsets",
          [&] (auto& p) { set (find (*withoutOffsets (component (p, "9")), "SA_OUT"), "PT", "2"); },
          nullptr, "XModuleConnectivityComponent::XreConstructIOPointsFromDefinition: component ID 9 keeps output point 0 of type 2 as the file holds it; its definition gives type 4",
          "PT=\"2\" IO=\"1\">\n<SA_LNK DEF_ID=\"290004\" SRCID=\"9\" DSTID=\"10\"" },
        { "an input label other than its definition's, without offsets",
          [&] (auto& p) { set (find (*withoutOffsets (component (p, "7")), "SA_IN"), "BLBL", "Line"); },
          nullptr, "XModuleConnectivityComponent::XreConstructIOPointsFromDefinition: component ID 7 input point 0 BLBL \"Line\" becomes \"Input\" of its definition",
          nullptr },
        { "offsets the file did not compute",
          [&] (auto& p) { withoutOffsets (component (p, "11")); },
          nullptr, "XConnectivityComponent::XloadXML: COMPONENT ID 11 CH_OFFSET_DONE absent becomes TRUE (the offsets computed from its definition)",
          nullptr },
        { "an input count other than the points held",
          [&] (auto& p) { set (component (p, "13"), "NUM_IN_IO", "5"); },
          nullptr, "XConnectivityComponent::XloadXML: COMPONENT ID 13 NUM_IN_IO=\"5\" becomes 1 (the points it holds)", nullptr },
        { "an output offset other than its definition's, without offsets",
          [&] (auto& p) { set (withoutOffsets (component (p, "15")), "OUT_OFFSET", "4"); },
          nullptr, "XConnectivityComponent::XloadXML: COMPONENT ID 15 OUT_OFFSET=\"4\" becomes 1 (computed from its definition)", nullptr },
        { "a canvas wider than its components",
          [&] (auto& p) { set (&p, "CONTAINER_WIDTH", "9000"); },
          nullptr, "XSizableComponent::XloadXML: PROJECT CONTAINER_WIDTH=\"9000\"", nullptr },
        { "a last online preset beyond 16 bits",
          [&] (auto& p) { set (find (p, "PROJECT_PRESET_LIST"), "LAST_ONLINE", "70000"); },
          nullptr, "XProjectPreset::XreadPresetID: PROJECT_PRESET_LIST LAST_ONLINE=\"70000\" is no preset ID, read as 200", "LAST_ONLINE=\"200\"" },
        { "a negative last offline preset",
          [&] (auto& p) { set (find (p, "PROJECT_PRESET_LIST"), "LAST_OFFLINE", "-1"); },
          nullptr, "XProjectPreset::XreadPresetID: PROJECT_PRESET_LIST LAST_OFFLINE=\"-1\" is no preset ID, read as 200", "LAST_OFFLINE=\"200\"" },
        { "a power-on preset beyond 16 bits",
          [&] (auto& p) { set (&p, "POWERON_PRESET", "65536"); },
          nullptr, "XProjectPreset::XreadPresetID: PROJECT POWERON_PRESET=\"65536\" is no preset ID, read as 200", "POWERON_PRESET=\"200\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A deep copy, so an edit never reaches the tree the next row starts from.
        auto crafted = std::make_unique<juce::XmlElement> (*original);
        auto* project = crafted->getChildByName ("PROJECT");
        ASSERT_NE (project, nullptr);
        c.craft (*project);

        // The name matters: the opened project is called "Crafted" after it, which the last
        // comparison counts on.
        const auto file = folder.child ("Crafted.pjxml");
        ASSERT_TRUE (crafted->writeTo (file));

        // Lines logged by the build or by the row before would otherwise be counted as well.
        clearLog();
        auto loaded = XProjectFile::XopenProjectFile (file);

        if (c.refusal != nullptr)
        {
            EXPECT_EQ (loaded, nullptr);
            EXPECT_EQ (countLog (c.refusal), 1) << logLines().joinIntoString ("\n");
            continue;
        }

        // A row refused here does not hide the rows after it.
        if (loaded == nullptr)
        {
            ADD_FAILURE() << "refused:\n" << logLines().joinIntoString ("\n");
            continue;
        }

        // Exactly once: a change made without a word fails, and so does one that is reported twice
        // in the same open.
        EXPECT_EQ (countLog (c.logged), 1) << logLines().joinIntoString ("\n");
        // Ten amplifiers feed ten speakers. The number is the same for each row that opens, so no
        // edit may cost a speaker its cable, whichever component was changed.
        EXPECT_EQ (LargeProjects::countConnectedSpeakers (*loaded), 10);

        juce::Array<XBaseContainer*> documents { loaded.get() };
        EXPECT_TRUE (XDxfDocWriter::XsaveDXF (documents, folder.child ("Crafted.dxf")));

        // First.pjxml holds what the load kept, Second.pjxml what is left after one more pass. A
        // value lost or altered only on the second load shows up as a difference between the two.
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
