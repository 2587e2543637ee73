/*
 * Checks system components, the boxes in a project whose ports come from a definition, from
 * creation to the project file, the property rows, the bill of materials and the DXF drawing. A
 * component is created by ID, its ports are rebuilt from its definition, and it is then added to a
 * project or written by itself. The first fixture adds a set of definitions for this; the library
 * tests use a fixture without them, so a component there has a definition only after the built-in
 * library is loaded.
 */
#include "model/project/ProjectFixtures.h"

#include "model/core/XDxfDocWriter.h"
#include "services/XPropertyDataList.h"

using namespace ProjectFixtures;

class XSystemComponentTest : public ProjectTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the definitions are then added to the state it
        // prepared.
        ProjectTest::SetUp();
        addSystemComponentDefinitions();
    }

    /** A component as the project editor adds one: ports rebuilt from the definition. */
    std::unique_ptr<XSystemComponent> component (QueltoObjectID id)
    {
        auto c = make<XSystemComponent> (id);
        c->XreConstructIOPointsFromDefinition();
        return c;
    }
};

TEST_F (XSystemComponentTest, ComponentsTakeTheirPortsFromTheirDefinition)
{
    struct Case { QueltoObjectID id; juce::StringArray inputs, outputs; };
    // Ports are listed as element name and label, in the order of the definition. The two-way
    // SE_INOUT ports all go to the input side, so 78000 has four inputs and no output.
    const Case cases[] = {
        { 70000, {}, {} },
        { 70001, { "SA_IN:Input" }, {} },
        { 70002, { "SA_IN:Input" }, { "SA_OUT:Output" } },
        { 70013, {}, { "NA_OUT:Channel 1", "NA_OUT:Channel 2" } },
        { 78000, { "SE_INOUT:Ethernet 1", "SE_INOUT:Ethernet 2", "SE_INOUT:Ethernet 3", "SE_INOUT:Ethernet 4" }, {} },
    };

    for (const auto& c : cases)
    {
        auto system = component (c.id);
        ASSERT_NE (system, nullptr) << c.id;
        EXPECT_EQ (system->viewObjectID, 501000);

        juce::StringArray inputs, outputs;

        for (auto* p : system->inputPoints)
            inputs.add (p->XgetElementName() + ":" + p->baseLabel);

        for (auto* p : system->outputPoints)
            outputs.add (p->XgetElementName() + ":" + p->baseLabel);

        EXPECT_EQ (inputs, c.inputs) << c.id;
        EXPECT_EQ (outputs, c.outputs) << c.id;
    }

    // The Dante channels are numbered per side.
    auto transmitter = component (70013);
    // The index counts from 0, so the second output has 1.
    EXPECT_EQ (dynamic_cast<XSystemNetworkAudioIO*> (transmitter->outputPoints[1])->danteIndex, 1);

    // A component without ports writes an element without children.
    auto generic = component (70000);
    const auto text = elementText (*generic);
    EXPECT_TRUE (text.startsWith ("\n<COMPONENT DEF_ID=\"70000\""));
    EXPECT_TRUE (text.endsWith (">\n</COMPONENT>"));
    // The search starts at character 2 to pass the line break and bracket of the opening tag. If
    // the next tag found is the closing one, there is no child in between.
    EXPECT_EQ (text.indexOf (2, "\n<"), text.indexOf ("\n</COMPONENT>"));
}

TEST_F (XSystemComponentTest, PortElementsAreMatchedByTheSystemNamesExactly)
{
    auto system = make<XSystemComponent> (70000);
    // Of the seven port elements three become ports. SE_INOUT goes to the inputs even with IO 2.
    // LA_IN, the lower-case sa_in, the SL_IN with its unknown ID and the SC_IN without one are
    // passed over, and the load still succeeds.
    auto element = parse ("<COMPONENT DEF_ID=\"70000\" NAME=\"Rack\" CH_OFFSET_DONE=\"TRUE\">"
                          "<SA_IN DEF_ID=\"280004\"/><SE_INOUT DEF_ID=\"280009\" IO=\"2\"/><SA_OUT DEF_ID=\"280004\" IO=\"1\"/>"
                          "<LA_IN DEF_ID=\"280000\"/><sa_in DEF_ID=\"280004\"/><SL_IN DEF_ID=\"9999999\"/><SC_IN/></COMPONENT>");
    ASSERT_TRUE (system->XloadXML (element.get()));
    ASSERT_EQ (system->inputPoints.size(), 2);
    ASSERT_EQ (system->outputPoints.size(), 1);
    EXPECT_EQ (system->inputPoints[0]->objectID, 280004);
    EXPECT_EQ (system->inputPoints[1]->objectID, 280009);
    EXPECT_EQ (system->outputPoints[0]->XgetElementName(), "SA_OUT");

    // A port the factory does not build fails the component.
    auto broken = make<XSystemComponent> (70000);
    auto bad = parse ("<COMPONENT DEF_ID=\"70000\"><SA_IN DEF_ID=\"281234\"/></COMPONENT>");
    EXPECT_FALSE (broken->XloadXML (bad.get()));
}

TEST_F (XSystemComponentTest, SystemComponentsPasteOnlyIntoTheProject)
{
    auto system = make<XSystemComponent> (70001);
    auto project = make<XProjectContainer> (130001);
    auto presets = make<XProjectPresetContainer> (78100);
    auto schematic = make<XControlSchematicContainer> (130022);

    // The component brings a mask of allowed targets and the container decides with it, so the
    // same mask gets a different answer from each container.
    EXPECT_TRUE (project->XallowComponentPaste (system->pasteTargetMask));
    EXPECT_FALSE (presets->XallowComponentPaste (system->pasteTargetMask));
    EXPECT_FALSE (schematic->XallowComponentPaste (system->pasteTargetMask));
}

TEST_F (XSystemComponentTest, ManufacturerAndModelRowsReachTheFileAndTheBillOfMaterials)
{
    auto project = make<XProjectContainer> (130001);
    auto* speaker = dynamic_cast<XSystemComponent*> (XBaseObject::XcreateObject (70001, project.get(), nullptr));
    speaker->XreConstructIOPointsFromDefinition();
    speaker->XsetName ("Left");
    project->XaddChild (speaker);

    XPropertyDataList list;
    // Rows 20 and 42 hold manufacturer and model. With both flags false they are read-only; with
    // both true the manufacturer can be edited.
    speaker->XloadPropertyAttributes (list, false, false);
    EXPECT_TRUE (list.XgetPropertyData (20).readOnly);
    EXPECT_TRUE (list.XgetPropertyData (42).readOnly);

    // The list is filled again below, so the first set of rows is removed to keep the two results
    // apart.
    list.XclearAll();
    speaker->XloadPropertyAttributes (list, true, true);
    EXPECT_FALSE (list.XgetPropertyData (20).readOnly);

    juce::var maker ("Acme & Co"), model ("SP-12");
    // Building the project may already have marked it as changed, so the flag is cleared to show
    // that the edits set it.
    project->modified = false;
    EXPECT_TRUE (speaker->XupdatePropertyAttributes (20, maker));
    EXPECT_TRUE (speaker->XupdatePropertyAttributes (42, model));
    EXPECT_TRUE (project->modified);
    // The & is escaped in the XML, while the bill of materials below gets the plain text.
    EXPECT_TRUE (elementText (*speaker).contains (" O_MODEL=\"SP-12\" O_MANUFACTURER=\"Acme &amp; Co\""));

    XBOMData row;
    XBOMList rows;
    bool added = false;
    int item = 0, cable = 0;
    // The call fills the caller's row, adds one row to the list and raises the item counter from 0
    // to 1, which becomes the row's number. The speaker has an input but nothing connected to it,
    // so its connections read None.
    speaker->XfillBOMList (&row, true, added, rows, true, item, cable);
    ASSERT_EQ (rows.size(), 1);
    EXPECT_EQ (*row.manufacturer, "Acme & Co");
    EXPECT_EQ (*row.model, "SP-12");
    EXPECT_EQ (*row.deviceName, "Left");
    EXPECT_EQ (row.inputConnections, "None");
    EXPECT_EQ (row.itemNumber, 1);

    clearLog();
    // Without a row the call logs and stops before it counts, so item stays 1 and the numbering
    // has no gap.
    speaker->XfillBOMList (nullptr, true, added, rows, true, item, cable);
    EXPECT_EQ (countLog ("XSystemComponent::XfillBOMList: null bomData"), 1);
    EXPECT_EQ (item, 1);
}

// Adds no definitions of its own, so each test decides what the library holds.
class XSystemComponentLibraryTest : public ProjectTest {};

TEST_F (XSystemComponentLibraryTest, EveryComponentOfTheBuiltInLibraryPlacesWritesAndReadsBack)
{
    auto& library = XDefinitionLibraryManager::C_Singleton.systemComponentLibrary;
    ASSERT_TRUE (library.XloadLibraryXML ("QueltoSystemComponentConf_xml"));

    auto project = make<XProjectContainer> (130001);
    int placed = 0;

    for (auto id : library.XgetDefinitionIDList())
    {
        QueltoObjectFamily family;

        // The order of the two conditions matters: the row is dereferenced only after the family
        // lookup has accepted the ID. IDs of other classes are skipped, not failed.
        if (! XObjectFactory::XgetObjectFamily ((QueltoObjectID) id, family)
            || XObjectIDTable::XfindRow ((QueltoObjectID) id)->className != juce::String ("XSystemComponent"))
            continue;

        auto* component = dynamic_cast<XSystemComponent*> (XBaseObject::XcreateObject ((QueltoObjectID) id, project.get(), nullptr));
        ASSERT_NE (component, nullptr) << id;
        ASSERT_NE (dynamic_cast<XSystemComponentDefinition*> (component->definition), nullptr) << id;
        // The ports are rebuilt before the component joins the project, so the text written below
        // includes them.
        EXPECT_TRUE (component->XreConstructIOPointsFromDefinition()) << id;
        project->XaddChild (component);
        ++placed;
    }

    // Without a lower bound the test would pass with an empty library, since the loop would then
    // check nothing.
    EXPECT_GE (placed, 17);

    const auto text = elementText (*project);
    auto reloaded = make<XProjectContainer> (130001);
    auto element = parse (text);
    ASSERT_TRUE (reloaded->XloadXML (element.get()));
    // The count shows that no component was dropped on reading, and the text comparison covers
    // their attributes and ports.
    EXPECT_EQ (reloaded->children.size(), placed);
    EXPECT_EQ (elementText (*reloaded), text);
}

TEST_F (XSystemComponentLibraryTest, AComponentWithoutDefinitionStillPrintsItsBoxAndAnEmptyPicture)
{
    auto project = make<XProjectContainer> (130001);
    auto* orphan = dynamic_cast<XSystemComponent*> (XBaseObject::XcreateObject (70001, project.get(), nullptr));
    // The rest depends on this: with a definition for 70001 present, the case without one would
    // not be reached.
    ASSERT_EQ (orphan->definition, nullptr);
    orphan->XsetName ("Orphan");
    orphan->x = 100;
    orphan->y = 100;
    orphan->width = 80;
    orphan->height = 60;
    project->XaddChild (orphan);
    EXPECT_TRUE (orphan->XgetPictureName().isEmpty());

    juce::Array<XBaseContainer*> documents { project.get() };
    auto drawing = folder.child ("orphan.dxf");
    ASSERT_TRUE (XDxfDocWriter::XsaveDXF (documents, drawing));

    const auto lines = juce::StringArray::fromLines (drawing.loadFileAsString());
    int images = 0;

    // A DXF file is made of pairs of lines, a group code and its value, and code 0 starts an
    // entity. Counting IMAGE only after a 0 leaves out the same word used as a plain value. The
    // loop starts at 1 because it looks at the line before.
    for (int i = 1; i < lines.size(); ++i)
        images += (lines[i - 1] == "0" && lines[i] == "IMAGE") ? 1 : 0;

    EXPECT_EQ (images, 1);
    // The name is compared in the form the writer gives it, so the check holds whatever escaping
    // the text needs.
    EXPECT_TRUE (lines.contains (XDxfDocWriter::XescapeMText ("Orphan")));
}
