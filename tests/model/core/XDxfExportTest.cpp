/*
 * Exports model documents to DXF and judges the result by its text and through ezdxf, an
 * independent reader that must accept the drawing. The first test builds a project, a document,
 * four modules and a link, saves them and looks for each in the reader's listing. The others make
 * the output stream or the target folder fail, and compare the exact text of single entity
 * writers.
 */
#include "model/ModelFixtures.h"

#include "model/core/XDxfDocWriter.h"

using namespace ModelFixtures;

class XDxfExportTest : public ModelTest {};

TEST_F (XDxfExportTest, DrawingHasFrameTitleBlockAndEveryChildEvenWithRepeatedOrders)
{
    auto project = make<TestProject> (projectID);
    project->companyName = "Acme & Sons";
    // The two escaped bytes are one UTF-8 character, so the text must be decoded with fromUTF8;
    // the plain constructor expects ASCII.
    project->author = juce::String::fromUTF8 ("Zo\xc3\xab");

    auto* schematic = dynamic_cast<TestDocument*> (XBaseObject::XcreateObject (documentID, project.get(), nullptr));
    schematic->title = "Main <DSP>";
    schematic->date = "today";
    project->XaddChild (schematic);

    juce::StringArray names { "Alpha", "Beta", "Gamma", "Delta" };
    juce::Array<TestModule*> modules;

    for (int i = 0; i < names.size(); ++i)
    {
        auto* m = dynamic_cast<TestModule*> (XBaseObject::XcreateObject (moduleID, schematic, nullptr));
        m->XreConstructIOPointsFromDefinition();
        m->XsetName (names[i]);
        // The modules stand at x 100, 300, 500 and 700 with a width of 120, so none overlap.
        m->x = 100 + 200 * i;
        m->y = 100;
        m->width = 120;
        m->height = 80;
        schematic->XaddChild (m);
        modules.add (m);
    }

    auto* link = modules[0]->outputPoints[0]->XcreateNewOutputLink (modules[0]->componentID, 0, modules[1]->componentID, 1);
    ASSERT_NE (link, nullptr);
    // The link runs from the right edge of the first module, 100 + 120 = 220, to the left edge of
    // the second at 300.
    link->startX = 220; link->startY = 147; link->endX = 300; link->endY = 157;

    // Gaps and repeated display orders must not hide a child from the drawing.
    modules[0]->displayOrder = 0;
    // With the orders 0, 2, 2 and 5, an export that looked up one child for each order from 0 to 3
    // would lose the last module and one of the two that share 2.
    modules[1]->displayOrder = 2;
    modules[2]->displayOrder = 2;
    modules[3]->displayOrder = 5;

    ScopedTestFolder out;
    auto target = out.child ("plan.dxf");
    juce::Array<XBaseContainer*> documents { schematic };
    ASSERT_TRUE (XDxfDocWriter::XsaveDXF (documents, target));

    auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018"));
    EXPECT_TRUE (text.endsWith ("\n0\nENDSEC\n0\nEOF"));

    // Starting at -1 keeps a reader that never ran from passing as a success.
    int exitCode = -1;
    auto listing = readWithEzdxf (target, exitCode);
    ASSERT_EQ (exitCode, 0) << listing;
    EXPECT_TRUE (listing.contains ("AUDIT 0")) << listing;

    // The closing " |" marks the end of the text, so a longer text that merely begins with the
    // name does not match.
    for (auto& name : names)
        EXPECT_TRUE (listing.contains ("MTEXT " + name + " |")) << name << "\n" << listing;

    for (auto caption : { "Title :", "Number :", "Author :", "Date :", "Acme & Sons", "Zoë", "Main <DSP>", "today" })
        EXPECT_TRUE (listing.contains ("MTEXT " + juce::String (juce::CharPointer_UTF8 (caption)) + " |")) << caption << "\n" << listing;

    // The frame at (50, 50) with the document's size; the link placed relative to the frame's top.
    const int w = schematic->containerWidth, h = schematic->containerHeight;
    EXPECT_TRUE (listing.contains ("LWPOLYLINE 4 50," + juce::String (50 + h) + " " + juce::String (50 + w) + "," + juce::String (50 + h))) << listing;
    EXPECT_TRUE (listing.contains ("LWPOLYLINE 2 270," + juce::String (50 + h - 147) + " 350," + juce::String (50 + h - 157))) << listing;
}

TEST_F (XDxfExportTest, AWriterFailureIsReportedAndTheTargetIsLeftAlone)
{
    auto document = make<TestDocument> (documentID);
    juce::File full ("/dev/full");

    if (full.exists())
    {
        // /dev/full opens normally but fails each write for lack of space. A buffer size of 0
        // makes the failure appear at the write itself and not at a later flush.
        juce::FileOutputStream stream (full, 0);
        ASSERT_TRUE (stream.openedOk());
        juce::Point<int> origin (50, 50), size (700, 700);
        unsigned int handle = 1000;
        EXPECT_FALSE (document->XprintDXF (&stream, &origin, &size, handle));
    }

    // A target in a folder that cannot be written: nothing is reported as written.
    ScopedTestFolder out;
    auto locked = out.child ("locked");
    locked.createDirectory();
    auto target = locked.getChildFile ("plan.dxf");
    target.replaceWithText ("old");
    locked.setReadOnly (true, false);
    juce::Array<XBaseContainer*> documents { document.get() };

    // A user with full rights can write despite the read-only flag, so the check runs only where
    // the lock really holds.
    if (! locked.hasWriteAccess())
    {
        EXPECT_FALSE (XDxfDocWriter::XsaveDXF (documents, target));
        EXPECT_EQ (target.loadFileAsString(), "old");
    }

    // Write access must come back, or the folder's contents could not be deleted.
    locked.setReadOnly (false, false);
}

TEST_F (XDxfExportTest, EntityWritersFollowTheGroupForm)
{
    ScopedTestFolder out;
    auto file = out.child ("e.dxf");
    {
        // The inner scope closes the stream, so all text is on disk before the file is read.
        juce::FileOutputStream stream (file);
        unsigned int handle = 1000;
        ASSERT_TRUE (XDxfDocWriter::XwriteLine (&stream, handle, { 10, 20 }, { 30, 40 }, 0xFF000000));
        EXPECT_EQ (handle, 1001u);
        ASSERT_TRUE (XDxfDocWriter::XwriteRectangle (&stream, handle, { 100, 500 }, 300, 200, 10, 0x00FF8000));
        ASSERT_TRUE (XDxfDocWriter::XwriteString (&stream, handle, "Ab", { 100, 500 }, 50, 20, 7.0f, C_dxfMiddleCentre, 0xFF000000));
        ASSERT_TRUE (XDxfDocWriter::XwriteInt (&stream, (int) 0xFF6060FFu));
        ASSERT_TRUE (XDxfDocWriter::XwriteFloat (&stream, 1000000.0f));
    }

    auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("\n0\nLINE\n5\n1000\n100\nAcDbEntity\n100\nAcDbLine\n10\n10\n20\n20\n11\n30\n21\n40\n"));
    // A corner radius of 10 gives eight vertices. The first lies 10 below the corner at (100,
    // 490), and its bulge of -tan(90 / 4 degrees) rounds the corner clockwise to (110, 500).
    EXPECT_TRUE (text.contains ("\n420\n16744448\n100\nAcDbPolyline\n90\n8\n70\n1\n43\n0.0\n10\n100\n20\n490\n42\n-0.4142135623730951\n10\n110\n20\n500\n"));
    // The text is placed by its centre, (100 + 50 / 2, 500 - 20 / 2) = (125, 490), and its letters
    // are written as Unicode escapes.
    EXPECT_TRUE (text.contains ("\n10\n125\n20\n490\n40\n7\n41\n50\n71\n5\n72\n1\n1\n\\U+0041\\U+0062\n"));
    EXPECT_TRUE (text.endsWith ("\n-10460929\n1e+06"));
}
