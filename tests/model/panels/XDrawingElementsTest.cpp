/*
 * Checks the drawing elements of a panel: how they are built, saved, loaded, cloned, edited
 * through property rows and exported to DXF. Most tests make an element by its object ID on the
 * fixture's page and compare its fields, its XML text or its rows. The last test adds elements to
 * the project itself, writes the DXF file and has a Python script read it back with ezdxf, so it
 * needs /usr/bin/python3 with that package. The script prints one text line per entity, and the
 * checks work on those lines.
 */
#include "model/panels/PanelFixtures.h"

#include "model/core/XDxfDocWriter.h"
#include "model/panels/XDrawingComponents.h"
#include "resources/XResourceLibrary.h"
#include "services/XLiteral.h"

using namespace PanelFixtures;

class XDrawingElementsTest : public PanelTest
{
protected:
    // Makes an element and loads it from XML text. Text that does not parse gives a null document,
    // which is handed on to XloadXML. A failed load is reported but does not stop the test, so the
    // caller still gets the element.
    template <typename T>
    std::unique_ptr<T> loadElement (QueltoObjectID id, const juce::String& text)
    {
        auto xml = juce::parseXML (text);
        auto element = make<T> (id, page);
        EXPECT_TRUE (element->XloadXML (xml.get())) << text;
        return element;
    }
};

TEST_F (XDrawingElementsTest, ElementsAreBuiltWithTheirSizesAndPasteTargets)
{
    struct Case { QueltoObjectID id; int width, height; juce::uint32 mask; QueltoObjectID view; };
    // Different IDs can build the same kind of element: 70010 and 112100 are both labels with
    // equal expectations. The two masks differ in two bits, as 0x1DB is 0x0D9 plus 0x100 and
    // 0x002.
    const Case cases[] = {
        { 70010, 60, 20, 0x1DB, 501304 }, { 112100, 60, 20, 0x1DB, 501304 }, { 112102, 60, 60, 0x1DB, 501311 },
        { 112103, 60, 20, 0x1DB, 501314 }, { 70017, 60, 40, 0x1DB, 501315 }, { 112105, 300, 200, 0x0D9, 501316 },
        { 112101, 60, 60, 0x0D9, 501305 }, { 112016, 80, 40, 0x0D9, 501307 }, { 112022, 80, 40, 0x0D9, 501323 },
        { 112023, 80, 40, 0x0D9, 501324 },
    };

    for (auto& c : cases)
    {
        auto element = make<XDrawingComponent> (c.id, page);
        // Stops the whole test at the first ID that builds nothing, because the checks that follow
        // dereference the element.
        ASSERT_NE (element, nullptr) << c.id;
        EXPECT_EQ (element->width, c.width) << c.id;
        EXPECT_EQ (element->height, c.height) << c.id;
        EXPECT_EQ (element->pasteTargetMask, c.mask) << c.id;
        EXPECT_EQ (element->viewObjectID, c.view) << c.id;
    }
}

TEST_F (XDrawingElementsTest, AttributesAreWrittenOnlyWhenTheyHoldSomething)
{
    // Holds a quote, an ampersand and angle brackets, which have to be escaped in an XML
    // attribute. It comes back unchanged only if saving and loading agree on the escaping.
    const juce::String hostile ("a\"b & <c>");

    auto ellipse = make<XDrawingEllipseComponent> (112104, page);
    auto text = elementText (*ellipse);
    EXPECT_EQ (elementAttribute (text, "LINE_THICKNESS"), "1");
    EXPECT_EQ (elementAttribute (text, "FILL_AREA"), "<absent>");
    // The word "true" does not count as set for this attribute, so the area stays unfilled.
    EXPECT_FALSE (loadElement<XDrawingEllipseComponent> (112104, "<COMPONENT FILL_AREA=\"true\"/>")->fillArea);

    // Text without a number is read as thickness 0 and is not refused. The line type, missing from
    // the text, comes out as 1.
    auto line = loadElement<XDrawingLineComponent> (112103, "<COMPONENT LINE_THICKNESS=\"abc\"/>");
    EXPECT_EQ (line->lineThickness, 0);
    EXPECT_EQ (line->lineType, 1);

    // With no LABEL_TEXT present, the label takes its text from NAME. Saving then writes it as
    // LABEL_TEXT.
    auto label = loadElement<XDrawingLabelComponent> (112100, "<COMPONENT NAME=\"Room\"/>");
    EXPECT_EQ (label->labelText, "Room");
    EXPECT_EQ (elementAttribute (elementText (*label), "LABEL_TEXT"), "Room");
    label->labelText = hostile;
    label->dynamicLabelText = "Output #o";
    auto reloaded = loadElement<XDrawingLabelComponent> (112100, elementText (*label));
    EXPECT_EQ (reloaded->labelText, hostile);
    EXPECT_EQ (reloaded->dynamicLabelText, "Output #o");

    auto browser = make<XDrawingWebBrowserComponent> (112105, page);
    browser->homeURL = "http://unit/?a=1&b=\"2\"";
    browser->showMenuBar = browser->showBackButton = true;
    auto browserBack = loadElement<XDrawingWebBrowserComponent> (112105, elementText (*browser));
    EXPECT_EQ (browserBack->homeURL, browser->homeURL);
    EXPECT_TRUE (browserBack->showMenuBar && browserBack->showBackButton);
    EXPECT_FALSE (browserBack->showReloadButton);

    // Pictures: the bytes travel in the document unless the name is an embedded resource.
    auto image = make<XDrawingImageComponent> (112101, page);
    image->imageName = "photo.png";
    // The block is 1881 zero bytes. JUCE's text form of a memory block starts with the byte count
    // and a dot, so checking for "1881." shows that the whole block was written.
    image->imageData.setSize (1881, true);
    EXPECT_TRUE (elementAttribute (elementText (*image), "IMAGE_DATA").startsWith ("1881."));
    // Only the name changes here. The 1881 bytes are still in the element, yet they are left out
    // because this name is an embedded resource.
    image->imageName = "StopCursor.png";
    EXPECT_EQ (elementAttribute (elementText (*image), "IMAGE_DATA"), "<absent>");
    auto noSys = loadElement<XDrawingImageComponent> (112101, "<COMPONENT IMAGE=\"x.png\"/>");
    EXPECT_FALSE (noSys->systemImage);
    EXPECT_EQ (elementAttribute (elementText (*noSys), "SYS"), "<absent>");

    auto pageButton = make<XDrawingPageButtonComponent> (112016, page);
    pageButton->buttonType = 2;
    pageButton->pageName = "Page 2";
    pageButton->buttonLabel = hostile;
    pageButton->imageName = "go.png";
    pageButton->imageData.append ("png", 3);
    auto buttonBack = loadElement<XDrawingPageButtonComponent> (112016, elementText (*pageButton));
    EXPECT_EQ (buttonBack->buttonType, 2);
    EXPECT_EQ (buttonBack->buttonLabel, hostile);
    EXPECT_EQ (buttonBack->imageData.getSize(), 3u);

    // A copy of a picture button is the same picture button, its bytes with it; a picture
    // that is no longer there empties the copy's.
    auto copy = make<XDrawingPageButtonComponent> (112016, page);
    // The object called on is the source and the argument receives the copy. Comparing the XML of
    // both at the end covers every attribute that is saved, beyond the fields checked one by one.
    pageButton->XobjectClone (copy.get(), true);
    EXPECT_EQ (copy->buttonType, 2);
    EXPECT_EQ (copy->pageName, "Page 2");
    EXPECT_EQ (copy->imageName, "go.png");
    EXPECT_EQ (copy->imageData, pageButton->imageData);
    EXPECT_EQ (elementText (*copy), elementText (*pageButton));
    // The copy still holds the three bytes from the first clone, so this shows that cloning an
    // empty picture clears old data instead of leaving it.
    buttonBack->imageData.reset();
    buttonBack->XobjectClone (copy.get(), true);
    EXPECT_TRUE (copy->imageData.isEmpty());

    // A copied web browser has the source's bar and buttons.
    auto browserCopy = make<XDrawingWebBrowserComponent> (112105, page);
    browser->XobjectClone (browserCopy.get(), true);
    EXPECT_EQ (browserCopy->homeURL, browser->homeURL);
    EXPECT_TRUE (browserCopy->showMenuBar && browserCopy->showBackButton);
    EXPECT_FALSE (browserCopy->showReloadButton || browserCopy->showForwardButton);
}

TEST_F (XDrawingElementsTest, PropertyRowsEditTheirFieldsAndMarkTheDocument)
{
    auto browser = make<XDrawingWebBrowserComponent> (112105, page);
    auto rows = rowsOf (*browser);
    // The button row 151 can be edited only while the menu bar, switched by row 148, is on. That
    // is why 148 is set first, and why switching it off again clears all three button flags.
    EXPECT_TRUE (rowReadOnly (rows, 151)) << "no bar, no buttons";

    juce::var on (true), off (false);
    EXPECT_TRUE (browser->XupdatePropertyAttributes (148, on));
    EXPECT_TRUE (browser->XupdatePropertyAttributes (151, on));
    EXPECT_TRUE (browser->XupdatePropertyAttributes (149, on));
    EXPECT_FALSE (browser->XupdatePropertyAttributes (149, on)) << "the value it has";
    EXPECT_FALSE (rowReadOnly (rowsOf (*browser), 151));
    EXPECT_TRUE (browser->XupdatePropertyAttributes (148, off));
    EXPECT_FALSE (browser->showReloadButton || browser->showBackButton || browser->showForwardButton);

    auto image = make<XDrawingImageComponent> (112101, page);
    image->imageData.append ("x", 1);
    juce::var name ("b.png"), none ("");
    // A new name only marks the picture for reloading. An empty name drops the bytes at once and
    // cancels the pending reload, as there is nothing left to load.
    image->XupdatePropertyAttributes (31, name);
    EXPECT_TRUE (image->imageReloadPending);
    image->XupdatePropertyAttributes (31, none);
    EXPECT_TRUE (image->imageData.isEmpty());
    EXPECT_FALSE (image->imageReloadPending);

    auto pageButton = make<XDrawingPageButtonComponent> (112016, page);
    pageButton->imageData.append ("x", 1);
    // Unlike the image element above, the page button answers an empty name by asking for a reload
    // and keeps its old byte until then.
    pageButton->XupdatePropertyAttributes (84, none);
    EXPECT_TRUE (pageButton->imageReloadPending);
    EXPECT_EQ (pageButton->imageData.getSize(), 1u) << "kept until the view reloads";
    EXPECT_TRUE (hasRow (rowsOf (*pageButton), 83));
    // The kind decides which row is offered: row 83 is there before the change, and row 84 takes
    // its place after it.
    juce::var pictureKind (2);
    EXPECT_TRUE (pageButton->XupdatePropertyAttributes (85, pictureKind));
    EXPECT_TRUE (hasRow (rowsOf (*pageButton), 84));
    EXPECT_FALSE (hasRow (rowsOf (*pageButton), 83));

    // These two buttons offer no page row, but a page name they already hold is still written when
    // they are saved.
    for (QueltoObjectID logout : { 112022, 112023 })
    {
        auto button = make<XDrawingPageButtonComponent> (logout, page);
        button->pageName = "Home";
        EXPECT_FALSE (hasRow (rowsOf (*button), 21)) << logout;
        EXPECT_EQ (elementAttribute (elementText (*button), "PAGE_NAME"), "Home");
    }

    // A non-editable element offers its rows read-only.
    auto label = make<XDrawingLabelComponent> (112100, page);
    EXPECT_FALSE (rowReadOnly (rowsOf (*label), 33));
    label->nonEditable = true;
    EXPECT_TRUE (rowReadOnly (rowsOf (*label), 33));
}

TEST_F (XDrawingElementsTest, TheDrawingOfEveryElementReadsBackClean)
{
    // The output format is what the checks below rely on: "AUDIT" with the error count first, then
    // "ELLIPSE handle ratio", "HATCH handle edges kind boundary", "MTEXT text height", or just the
    // type name for other entities. Hatch paths without edges give 0 and "-". Escapes such as
    // \U+0026 in a text are turned back into their characters before printing.
    const char* script = R"PY(
import sys, re, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("AUDIT", len(auditor.errors))
for e in doc.modelspace():
    t = e.dxftype()
    if t == "ELLIPSE":
        print("ELLIPSE", e.dxf.handle, round(e.dxf.ratio, 3))
    elif t == "HATCH":
        paths = e.paths
        kinds = [type(edge).__name__ for p in paths for edge in getattr(p, "edges", [])]
        print("HATCH", e.dxf.handle, len(kinds), kinds[0] if kinds else "-", " ".join(e.paths[0].source_boundary_objects) if paths else "")
    elif t == "MTEXT":
        text = re.sub(r"\\U\+([0-9A-F]{4})", lambda m: chr(int(m.group(1), 16)), e.text)
        print("MTEXT", text, e.dxf.char_height)
    else:
        print(t)
)PY";

    // The drawing of the project as it stands, read back by the DXF reader.
    auto readBack = [this, script] (const juce::String& fileName)
    {
        juce::Array<XBaseContainer*> documents { project.get() };
        auto drawing = folder.child (fileName);
        EXPECT_TRUE (XDxfDocWriter::XsaveDXF (documents, drawing));
        // Starts at -1 so that the check for 0 also fails if runProgram never sets it.
        int exitCode = -1;
        const auto output = runProgram ({ "/usr/bin/python3", "-c", script, drawing.getFullPathName() }, exitCode);
        EXPECT_EQ (exitCode, 0) << output;
        return juce::StringArray::fromLines (output.trim());
    };

    // Compares whole lines, so it works for entities printed by type name alone, such as LINE and
    // IMAGE. ELLIPSE, HATCH and MTEXT lines carry more text and would not be counted.
    auto count = [] (const juce::StringArray& lines, const juce::String& entity)
    {
        int n = 0;

        for (auto& line : lines)
            n += line == entity ? 1 : 0;

        return n;
    };

    // Taken before any element is added. The project's drawing may hold lines and images of its
    // own, so these counts are subtracted from the later ones.
    const auto frame = readBack ("frame.dxf");

    auto addTo = [this] (QueltoObjectID id, int x, int y, int w, int h) -> XDrawingComponent*
    {
        auto element = XObjectFactory::XcreateOwned<XDrawingComponent> (id, project.get());
        element->x = x;
        element->y = y;
        element->width = w;
        element->height = h;
        // The plain pointer is kept before release() gives the element up to the project, and
        // callers use it to set further fields.
        auto* raw = element.get();
        project->XaddChild (element.release());
        return raw;
    };

    auto* filled = dynamic_cast<XDrawingEllipseComponent*> (addTo (70017, 0, 0, 60, 40));
    filled->fillArea = true;
    filled->objectColourName = "RED";
    // Not filled, and of another ratio: 30 by 50 gives 0.6, while 40 by 60 gives 0.667. The search
    // for the filled ellipse's outline can therefore not pick this one.
    addTo (70017, 100, 0, 30, 50);
    auto* box = dynamic_cast<XDrawingRectangleComponent*> (addTo (70011, 200, 0, 40, 40));
    box->fillArea = true;
    auto* label = dynamic_cast<XDrawingLabelComponent*> (addTo (70010, 300, 0, 80, 20));
    label->labelText = "Stage & <Left>";
    auto* arrows = dynamic_cast<XDrawingLineComponent*> (addTo (70016, 0, 100, 100, 20));
    arrows->lineType = 4;
    dynamic_cast<XDrawingLineComponent*> (addTo (70016, 200, 100, 100, 20))->lineType = 8;
    auto* picture = dynamic_cast<XDrawingImageComponent*> (addTo (70015, 300, 100, 40, 40));
    picture->imageName = "Mini_K1_png";
    picture->imageData = XResourceLibrary::XgetResource ("Mini_K1_png");

    const auto lines = readBack ("panel.dxf");
    ASSERT_FALSE (lines.isEmpty());
    EXPECT_EQ (lines[0], "AUDIT 0") << lines.joinIntoString ("\n");

    // The filled ellipse: its outline under the first handle, the fill naming it as boundary.
    juce::String outlineHandle;

    // Takes the handle between the first and second space, so "ELLIPSE 2F 0.667" gives "2F". The
    // isEmpty test keeps the first match.
    for (auto& line : lines)
        if (line.startsWith ("ELLIPSE") && line.endsWith ("0.667") && outlineHandle.isEmpty())
            outlineHandle = line.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);

    ASSERT_TRUE (outlineHandle.isNotEmpty()) << lines.joinIntoString ("\n");
    int ellipseFills = 0, triangleFills = 0, ellipses = 0;

    for (auto& line : lines)
    {
        if (line.startsWith ("HATCH") && line.contains ("EllipseEdge"))
        {
            ++ellipseFills;
            EXPECT_TRUE (line.endsWith (outlineHandle)) << line << " / " << outlineHandle;
            // Handles are hexadecimal, so they are compared as numbers. The fill must have the
            // higher one, which puts the outline it refers to before it.
            EXPECT_GT (line.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false).getHexValue32(), outlineHandle.getHexValue32());
        }

        // The space before the 3 keeps a hatch with 13 edges from being counted as a triangle.
        triangleFills += (line.startsWith ("HATCH") && line.contains (" 3 LineEdge")) ? 1 : 0;
        ellipses += line.startsWith ("ELLIPSE") ? 1 : 0;
    }

    EXPECT_EQ (ellipses, 2);
    EXPECT_EQ (ellipseFills, 1);
    EXPECT_EQ (triangleFills, 2) << "two arrow heads of type 4, none of type 8";
    // Each of the two line elements adds exactly one LINE; the arrow heads are counted as hatches
    // instead.
    EXPECT_EQ (count (lines, "LINE") - count (frame, "LINE"), 2);
    EXPECT_EQ (count (lines, "IMAGE") - count (frame, "IMAGE"), 1);
    EXPECT_TRUE (lines.contains ("MTEXT Stage & <Left> 7.0") || lines.contains ("MTEXT Stage & <Left> 7")) << lines.joinIntoString ("\n");
}
