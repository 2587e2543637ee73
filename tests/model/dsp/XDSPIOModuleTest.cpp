/*
 * Checks the modules that stand for a device's physical inputs and outputs, and the typed points
 * they carry. The fixture registers four small definitions as XML text and puts a recording
 * schematic in the place of the normal document, so label changes that a module hands on can be
 * read back from the recorder. Tests then build modules or single points, act on them and compare
 * fields, written elements, drawing text or property rows with literal expectations. Drawings are
 * judged by writing the same figure again from its parts, so both runs need the same starting
 * handle.
 */
#include "model/dsp/DSPFixtures.h"

#include "model/core/XDxfDocWriter.h"
#include "model/dsp/QueltoDSP.h"
#include "services/XLiteral.h"
#include "services/XPropertyDataList.h"

using namespace DSPFixtures;

class XDSPIOModuleTest : public SchematicTest
{
protected:
    void SetUp() override
    {
        SchematicTest::SetUp();
        // The class entry has to be swapped before make builds the document; otherwise the cast
        // below finds no RecordingSchematic and recorder stays null.
        classes.replace ("XSchematicContainer", [] (const void*) -> XBaseObject* { return new RecordingSchematic(); });
        document = make<TestDocument> (ModelFixtures::documentID);
        recorder = dynamic_cast<RecordingSchematic*> (document.get());

        const juce::String counts = " IN_1_TO_64=\"TRUE\"";
        addDSPDefinition ("<DEFINITION ID=\"3\" NAME=\"InAnlg\" IS_SIGNAL_SOURCE=\"TRUE\" IS_PHYSICAL_IO=\"TRUE\"><IO G_1_T_0_OUT=\"1\"" + counts + "/></DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"4\" NAME=\"OutAnlg\" IS_SIGNAL_OUTPUT=\"TRUE\" IS_PHYSICAL_IO=\"TRUE\"><IO G_1_T_0_IN=\"1\"" + counts + "/></DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"64\" NAME=\"OutNet\" IS_SIGNAL_OUTPUT=\"TRUE\" IS_PHYSICAL_IO=\"TRUE\" IS_NETWORK_IO=\"TRUE\"><IO G_1_T_0_IN=\"1\""
                          + counts + " G_1_T_0_IN_0=\"Dante\"/></DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"116\" NAME=\"InAVrn\" IS_SIGNAL_SOURCE=\"TRUE\" IS_PHYSICAL_IO=\"TRUE\"><IO G_1_T_14_IN=\"1\" G_1_T_0_OUT=\"1\""
                          + counts + "/></DEFINITION>");
    }

    template <typename T = XDSPIOModuleComponent>
    T* add (QueltoObjectID id, int channels)
    {
        // The channel count goes in as the input count even for definition 3, which has outputs
        // only: add (3, 4) still gives output points 0 to 3.
        return addModule<T> (id, channels, 0);
    }

    // Views the object that document holds; it must not be deleted through this pointer and is of
    // use only after SetUp.
    RecordingSchematic* recorder = nullptr;
};

TEST_F (XDSPIOModuleTest, PhysicalPointKindsFixTheirTypeLinksAndElements)
{
    // names is indexed by direction: 0 in, 1 out, 2 in-out.
    struct Case { QueltoObjectID id; int type; QueltoObjectID link; const char* names[3]; const char* linkName; };
    const Case cases[] = {
        { 280014, 14, 290000, { "PA_IN", "PA_OUT", "PA_INOUT" }, "LA_LNK" },
        { 280015, 15, 290001, { "PL_IN", "PL_OUT", "PL_INOUT" }, "LL_LNK" },
        { 280016, 16, 290006, { "PC_IN", "PC_OUT", "PC_INOUT" }, "LC_LNK" },
    };

    for (auto& c : cases)
    {
        for (int direction = 0; direction < 3; ++direction)
        {
            auto point = XObjectFactory::XcreateOwned<XDSPPhysicalIO> (c.id, nullptr);
            ASSERT_NE (point, nullptr);
            point->direction = direction;
            EXPECT_EQ (point->pointType, c.type);
            EXPECT_EQ (point->XgetLinkObjectID(), c.link);
            EXPECT_EQ (point->XgetElementName(), c.names[direction]);

            // Links are read from the local link element of the kind, on output and in-out points.
            auto element = juce::parseXML (juce::String ("<X IO=\"") + juce::String (direction) + "\"><" + c.linkName + " DEF_ID=\""
                                           + juce::String (c.link) + "\"/><" + c.linkName + "/></X>");
            ASSERT_TRUE (point->XloadXML (element.get()));
            // The element offers two link elements, the second without a DEF_ID. Output and in-out
            // points end up with one link between the two lists, an input point with none.
            EXPECT_EQ (point->outputLinks.size() + point->inOutSourceLinks.size(), direction == 0 ? 0 : 1) << c.id << "/" << direction;
        }
    }

    // A card's point written with its link, the end tag right after the link.
    auto* module = add (116, 1);
    auto* physical = module->inputPoints[0];
    ASSERT_EQ (physical->pointType, 14);
    auto text = writeElement (*physical, "physical.xml").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("\n<PA_IN DEF_ID=\"280014\"")) << text;
    EXPECT_TRUE (text.endsWith ("></PA_IN>")) << text;
}

TEST_F (XDSPIOModuleTest, PhysicalCountsMarkActiveChannelsInTheDrawing)
{
    auto* input = add (3, 4);
    auto* plain = addModule<XDSPCompilableComponent> (gainID);
    // A physical module without connections answers 0, a module that has no physical side answers
    // -1, so the two cases stay distinct.
    EXPECT_EQ (input->XgetPhysicalInputConnection(), 0);
    EXPECT_EQ (input->XgetPhysicalOutputConnection(), 0);
    EXPECT_EQ (plain->XgetPhysicalInputConnection(), -1);
    EXPECT_EQ (plain->XgetPhysicalOutputConnection(), -1);
    EXPECT_FALSE (input->XallowDelete());
    EXPECT_FALSE (input->XallowCopy());

    input->x = 100;
    input->y = 50;
    input->width = 120;
    juce::Point<int> origin (50, 1000), second (0, 0);

    // Runs one drawing function against a new file and returns the text it wrote. Every run starts
    // at handle 100, so two runs that write the same entities give equal text.
    const auto drawn = [&] (const std::function<bool (juce::FileOutputStream*, unsigned int&)>& draw)
    {
        auto file = folder.child ("drawn.txt");
        // A JUCE file stream appends to an existing file, so the text of the run before has to go
        // first.
        file.deleteFile();
        unsigned int handle = 100;
        {
            juce::FileOutputStream stream (file);
            EXPECT_TRUE (draw (&stream, handle));
        }
        return file.loadFileAsString();
    };

    // Without physical channels: the named component's figure and nothing more.
    EXPECT_EQ (drawn ([&] (auto* s, auto& h) { return input->XprintDXFAttribute (s, &origin, &second, h, 0); }),
               drawn ([&] (auto* s, auto& h) { return input->XNamedComponent::XprintDXFAttribute (s, &origin, &second, h, 0); }));

    input->physicalOutputCount = 6;
    const auto marked = drawn ([&] (auto* s, auto& h) { return input->XprintDXFAttribute (s, &origin, &second, h, 0); });
    // The order matters, since h runs on from one writer to the next: figure, text, then
    // rectangle. The text position follows from the origin and the module: x is 50 + 100 = 150,
    // and y lies 25 below 1000 - 50 = 950, at 925. The rectangle starts 16 further right and 10
    // lower.
    const auto expected = drawn ([&] (auto* s, auto& h)
    {
        return input->XNamedComponent::XprintDXFAttribute (s, &origin, &second, h, 0)
            && XDxfDocWriter::XwriteString (s, h, "Active Physical IO", { 150, 925 }, 120, 6, 5.0f, C_dxfMiddleCentre, 0x00EE33)
            && XDxfDocWriter::XwriteFillRectangle (s, h, { 166, 915 }, 88, 59, 3, 0x6F6F6F);
    });
    EXPECT_EQ (marked, expected);

    // Each point's label takes the text's 0x00EE33, here with a full alpha byte in front.
    for (auto* point : input->outputPoints)
        EXPECT_EQ (point->labelColour, 0xFF00EE33u);

    // The whole drawing reads back clean.
    juce::Array<XBaseContainer*> documents { document.get() };
    auto target = folder.child ("io.dxf");
    ASSERT_TRUE (XDxfDocWriter::XsaveDXF (documents, target));
    // Starts at -1 so that a reader that never ran cannot pass for a clean exit of 0.
    int exitCode = -1;
    auto listing = ModelFixtures::readWithEzdxf (target, exitCode);
    ASSERT_EQ (exitCode, 0) << listing;
    EXPECT_TRUE (listing.contains ("AUDIT 0")) << listing;
    EXPECT_TRUE (listing.contains ("MTEXT Active Physical IO |")) << listing;
}

TEST_F (XDSPIOModuleTest, DanteOutputChannelsNeedLabelsOfTheirOwn)
{
    auto* network = add (64, 3);
    auto* audio = add (4, 3);
    network->inputPoints[0]->label = "Stage";
    audio->inputPoints[0]->label = "Stage";
    ASSERT_EQ (network->inputPoints[2]->baseLabel, "Dante 3");

    struct Case { XDSPIOModuleComponent* module; int point; const char* label; bool ok; juce::String message; };
    // Point 0 holds "Stage" as its label and point 2 has "Dante 3" as its base label, so both are
    // taken for point 1. An empty text is refused with a message of its own, while two blanks
    // pass.
    const Case cases[] = {
        { network, 1, "", false, XLiteral::XgetLiteral (224) },
        { network, 1, "Stage", false, XLiteral::XgetLiteral (225) + "Stage" },
        { network, 1, "Dante 3", false, XLiteral::XgetLiteral (225) + "Dante 3" },
        { network, 1, "  ", true, "" },
        { network, 0, "Stage", true, "" },          // its own label
        { audio, 1, "Stage", true, "" },            // only the network module keeps them apart
        { audio, 1, "", true, "" },
    };

    for (auto& c : cases)
    {
        juce::String label (c.label), message;
        EXPECT_EQ (c.module->XtriggerConnectivityComponentCheckLabelName (false, c.module->inputPoints[c.point], nullptr, label, message), c.ok)
            << c.label;
        EXPECT_EQ (message, c.message) << c.label;
    }
}

TEST_F (XDSPIOModuleTest, LabelsAreStoredTrimmedToEmptyAndHandedToTheDeviceOnPelorandOnly)
{
    auto* input = add (3, 4);
    // Only a label made of nothing but blanks is stored empty; " a " keeps its outer spaces.
    input->XsetOutputPointLabel (0, "  ");
    EXPECT_TRUE (input->outputPoints[0]->label.isEmpty());
    input->XsetOutputPointLabel (1, " a ");
    EXPECT_EQ (input->outputPoints[1]->label, " a ");
    input->XsetOutputPointLabel (-1, "x");
    input->XsetOutputPointLabel (4, "x");

    for (auto* p : input->outputPoints)
        EXPECT_NE (p->label, "x");

    juce::String label ("Mic");
    EXPECT_TRUE (input->XtriggerConnectivityComponentPostLabelChangeProcessing (false, input->outputPoints[2], nullptr, label));
    EXPECT_EQ (recorder->handed, juce::StringArray { "pos 0/4/2=Mic" });

    // A card-based device's module hands nothing on: its cards carry the labels.
    auto* varnel = add (116, 2);
    EXPECT_TRUE (varnel->XtriggerConnectivityComponentPostLabelChangeProcessing (false, varnel->outputPoints[0], nullptr, label));
    EXPECT_EQ (recorder->handed.size(), 1);

    // On Pelorand schematics the channel counts follow the device.
    XPropertyDataList rows;
    input->XloadPropertyAttributes (rows, false, false);
    EXPECT_FALSE (rows.XgetPropertyData (10).present);
    EXPECT_FALSE (rows.XgetPropertyData (11).present);
    // With dspType 1 the module offers row 10; a list of its own keeps the rows of the first
    // module out of the check.
    varnel->dspType = 1;
    XPropertyDataList varnelRows;
    varnel->XloadPropertyAttributes (varnelRows, false, false);
    EXPECT_TRUE (varnelRows.XgetPropertyData (10).present);
}

TEST_F (XDSPIOModuleTest, PhysicalPointsDrawTheirSymbolsInTheirOwnColours)
{
    juce::Point<int> anchor (10, 20), frame (40, 20);

    struct Case { QueltoObjectID id; int direction; bool connected; bool symbol; unsigned int colour; };
    // A connected point is drawn in 0x2020A0 and an unconnected one in 0x0C0C40. In-out points,
    // direction 2, have no symbol, so their colour of 0 is never used.
    const Case cases[] = {
        { 280014, 0, true, true, 0x2020A0 }, { 280014, 1, false, true, 0x0C0C40 },
        { 280015, 1, true, true, 0x2020A0 }, { 280015, 2, true, false, 0 },
        { 280016, 0, false, true, 0x0C0C40 }, { 280016, 2, false, false, 0 },
    };

    for (auto& c : cases)
    {
        auto point = XObjectFactory::XcreateOwned<XDSPPhysicalIO> (c.id, nullptr);
        point->direction = c.direction;
        point->connected = c.connected;
        // With own set, the point draws itself; otherwise the base class part, called by its
        // qualified name past the override, is followed by the marker at the anchor. Both start at
        // handle 5, so the texts can be equal.
        const auto text = [&] (bool own)
        {
            auto file = folder.child ("symbol.txt");
            file.deleteFile();
            unsigned int handle = 5;
            {
                juce::FileOutputStream stream (file);
                own ? point->XprintDXFAttribute (&stream, &anchor, &frame, handle, 0)
                    : (point->RUZ::XprintDXFAttribute (&stream, &anchor, &frame, handle, 0)
                       && (! c.symbol || XCompilableIO::XwritePointMarker (&stream, handle, anchor, point->pointType, c.direction, c.colour)));
            }
            return file.loadFileAsString();
        };

        EXPECT_EQ (text (true), text (false)) << c.id << "/" << c.direction;
    }
}
