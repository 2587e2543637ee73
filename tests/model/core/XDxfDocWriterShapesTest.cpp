/*
 * Runs the entity writers of XDxfDocWriter into memory and checks the printed text as pairs, a
 * group code on one line and its value on the next. tokensOf turns a writer call into a list of
 * lines, and group finds the n-th value of a code in it, so the tests name codes and not
 * positions. The handle counter is passed by reference and moves on by one for an entity that is
 * written, which the tests follow from call to call. The save tests register pictures with
 * XaddImage, write a whole drawing into a temporary folder and read the drawing and its picture
 * files back.
 */
#include "model/core/QueltoContainer.h"
#include "model/core/XDxfDocWriter.h"
#include "resources/XResourceLibrary.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace XDxfDocWriterShapesHelpers
{
    /** The tokens a writer produced (the leading line feed of every token removed). */
    juce::StringArray tokensOf (const std::function<bool (juce::OutputStream&)>& write)
    {
        // A writer starts each token with a line feed, so "\n0\nHATCH" splits into "", "0",
        // "HATCH". Dropping the first entry puts codes at even and values at odd positions, which
        // group relies on. If nothing was written the list is empty and the removal does nothing.
        juce::MemoryOutputStream stream;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a list does not allow.
        EXPECT_TRUE (write (stream));
        auto tokens = juce::StringArray::fromLines (stream.toString());
        tokens.remove (0);
        return tokens;
    }

    /** The value after the n-th (0-based) occurrence of a group code at an even position. */
    juce::String group (const juce::StringArray& tokens, const juce::String& code, int occurrence = 0)
    {
        // Stepping by two keeps a value such as "10" from being taken for the code 10. The counter
        // drops only on a matching code, so occurrence 1 passes over the first match and returns
        // the second.
        for (int i = 0; i + 1 < tokens.size(); i += 2)
            if (tokens[i] == code && occurrence-- == 0)
                return tokens[i + 1];

        // The marker differs from an empty value, so a test can also expect that a group is
        // absent.
        return "<missing>";
    }

    // The pixels are cleared, as only the encoded size matters here. Both sides must be at least
    // 1.
    juce::MemoryBlock png (int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat format;
        format.writeImageToStream (image, out);
        return out.getMemoryBlock();
    }
}

using namespace XDxfDocWriterShapesHelpers;

TEST (XDxfDocWriterShapes, TrianglesPointLeftOrRightAndAlwaysCarryTheirColour)
{
    unsigned int handle = 1000;

    // The point is the top left corner and y grows upwards, so the box spans x 10 to 23 and y 20
    // down to 13. The apex lies on the left side at half height, 20 - 7 / 2 = 16.5.
    auto left = tokensOf ([&] (juce::OutputStream& s) { return XDxfDocWriter::XwriteFillTriangle (&s, handle, { 10, 20 }, 13, 7, true, 0xFF000000); });
    EXPECT_EQ (handle, 1001u);
    EXPECT_EQ (group (left, "0"), "HATCH");
    EXPECT_EQ (group (left, "5"), "1000");
    // The colour is printed as a signed 32-bit number, so 0xFF000000 reads -16777216.
    EXPECT_EQ (group (left, "420"), juce::String ((int) 0xFF000000));
    EXPECT_EQ (group (left, "93"), "3");

    // The apex of an odd height lies on a half unit; three line edges close the triangle.
    const juce::String expected[] = { "10", "16.5", "23", "13", "23", "13", "23", "20", "23", "20", "10", "16.5" };
    const juce::String codes[] = { "10", "20", "11", "21" };

    // Codes 10 and 20 open each edge, 11 and 21 end it. The hatch prints one 10/20 pair before its
    // edges, so edge starts are found one occurrence later than edge ends: the start of edge 1 is
    // occurrence 2 of code 10, its end occurrence 1 of code 11.
    for (int edge = 0; edge < 3; ++edge)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (group (left, codes[k], edge + (k < 2 ? 1 : 0)), expected[edge * 4 + k]) << edge << " " << codes[k];

    // The same counter goes on, so this hatch gets 1001. An even height puts the apex on a whole
    // unit: the first edge runs from the corner (0, 6) to (13, 6 - 3).
    auto right = tokensOf ([&] (juce::OutputStream& s) { return XDxfDocWriter::XwriteFillTriangle (&s, handle, { 0, 6 }, 13, 6, false, 0x202020); });
    EXPECT_EQ (group (right, "5"), "1001");
    EXPECT_EQ (group (right, "10", 1), "0");
    EXPECT_EQ (group (right, "20", 1), "6");
    EXPECT_EQ (group (right, "11", 0), "13");
    EXPECT_EQ (group (right, "21", 0), "3");
    EXPECT_EQ (group (right, "470"), "LINEAR");
}

TEST (XDxfDocWriterShapes, FilledRectanglesAreEightEdgesAndCarryAColourOnlyWhenGiven)
{
    unsigned int handle = 1000;

    auto plain = tokensOf ([&] (juce::OutputStream& s) { return XDxfDocWriter::XwriteFillRectangle (&s, handle, { 0, 100 }, 40, 30, 5, XDxfDocWriter::C_noColour); });
    auto coloured = tokensOf ([&] (juce::OutputStream& s) { return XDxfDocWriter::XwriteFillRectangle (&s, handle, { 0, 100 }, 40, 30, 5, 0x00FF8000); });
    EXPECT_EQ (handle, 1002u);

    // The list holds pointers, so the two string arrays are not copied into it.
    for (const auto* tokens : { &plain, &coloured })
    {
        EXPECT_EQ (group (*tokens, "0"), "HATCH");
        EXPECT_EQ (group (*tokens, "2"), "SOLID");
        EXPECT_EQ (group (*tokens, "93"), "8");

        // Four corner arcs (72 = 2) take turns with four straight sides (72 = 1).
        for (int edge = 0; edge < 8; ++edge)
            EXPECT_EQ (group (*tokens, "72", edge), edge % 2 == 0 ? "2" : "1") << edge;

        // Asking for a ninth edge type proves that there are exactly eight, not just at least
        // eight.
        EXPECT_EQ (group (*tokens, "72", 8), "<missing>");
        EXPECT_EQ (group (*tokens, "470"), "LINEAR");
    }

    EXPECT_EQ (group (plain, "5"), "1000");
    EXPECT_EQ (group (plain, "420"), "<missing>");
    EXPECT_EQ (group (coloured, "5"), "1001");
    EXPECT_EQ (group (coloured, "420"), juce::String (0x00FF8000));
    // The colour adds one code and one value and changes nothing else in the length.
    EXPECT_EQ (plain.size() + 2, coloured.size());
}

TEST (XDxfDocWriterShapes, ImagesShrinkToTheWidthAndHangFromTheTopEdge)
{
    struct Case { int pixelWidth, pixelHeight; juce::String scale, x, y; };
    // The box is 200 wide with its top left corner at (100, 500). 400 pixels shrink by 200 / 400 =
    // 0.5 to 200 x 50, so the lower left corner is (100, 450). 100 pixels fit and are not
    // enlarged: x = 100 + (200 - 100) / 2 = 150 and y = 500 - 400 = 100, as the box height of 50
    // sets no limit.
    const Case cases[] = {
        { 400, 100, "0.5", "100", "450" },
        { 100, 400, "1", "150", "100" },
        { 0, 0, "1", "200", "500" },    // no bytes: the middle of the top edge
    };

    for (const auto& c : cases)
    {
        // An image needs at least one pixel, so the empty case still encodes one here but is not
        // given the bytes.
        auto bytes = png (juce::jmax (1, c.pixelWidth), juce::jmax (1, c.pixelHeight));
        ImageInfo image;
        image.name = "picture";
        image.handle = 1007;
        image.data = c.pixelWidth > 0 ? &bytes : nullptr;
        image.name = c.pixelWidth > 0 ? "picture" : "no_such_picture_png";

        unsigned int handle = 1008;
        auto tokens = tokensOf ([&] (juce::OutputStream& s) { return XDxfDocWriter::XwriteImage (&s, handle, { 100, 500 }, 200, 50, image); });

        EXPECT_EQ (group (tokens, "0"), "IMAGE");
        EXPECT_EQ (group (tokens, "5"), "1008");
        EXPECT_EQ (group (tokens, "420"), "<missing>");
        EXPECT_EQ (group (tokens, "10"), c.x) << c.pixelWidth;
        EXPECT_EQ (group (tokens, "20"), c.y) << c.pixelWidth;
        // 11 and 22 give the drawing length of one pixel along x and along y. Equal values keep
        // the picture's proportions.
        EXPECT_EQ (group (tokens, "11"), c.scale);
        EXPECT_EQ (group (tokens, "22"), c.scale);
        EXPECT_EQ (group (tokens, "13"), juce::String (c.pixelWidth));
        EXPECT_EQ (group (tokens, "23"), juce::String (c.pixelHeight));
        // 340 refers to the picture's definition by its handle, while 5 is the handle of this
        // placement.
        EXPECT_EQ (group (tokens, "340"), "1007");
        EXPECT_EQ (group (tokens, "14", 1), juce::String (c.pixelWidth));
        EXPECT_EQ (handle, 1009u);
    }
}

TEST (XDxfDocWriterSave, ReplacesTheOldDrawingWholeAndWritesItsPicturesBesideIt)
{
    ScopedTestFolder folder;
    const auto target = folder.child ("plan.dxf");
    // The folder takes the drawing's name without its extension, and ".png" is added to the
    // picture's name even if it already ends so.
    const auto picture = folder.child ("plan_images/TemplateNotLoaded.png.png");
    target.replaceWithText ("old drawing");
    picture.create();
    picture.replaceWithText ("old picture");

    // A container that is no document prints nothing; the registered picture is still defined.
    XBaseContainer notADocument;
    juce::Array<XBaseContainer*> containers { &notADocument };
    unsigned int handle = 2000;
    // Registering must come before the save, which defines the pictures collected so far. The
    // picture takes handle 2000.
    XDxfDocWriter::XaddImage ("TemplateNotLoaded.png", handle);
    ASSERT_TRUE (XDxfDocWriter::XsaveDXF (containers, target));

    const auto text = target.loadFileAsString();
    // The file itself starts without the line feed that the single entity writers put first.
    EXPECT_TRUE (text.startsWith ("0\nSECTION"));
    EXPECT_TRUE (text.contains ("\nIMAGEDEF\n5\n2000\n"));
    // The path is relative to the drawing and uses backslashes on every platform.
    EXPECT_TRUE (text.contains ("\n.\\plan_images\\TemplateNotLoaded.png.png\n"));
    EXPECT_TRUE (text.endsWith ("\nEOF"));
    EXPECT_FALSE (folder.child (".plan.dxf.tmp").exists());

    juce::MemoryBlock written;
    ASSERT_TRUE (picture.loadFileAsData (written));
    // No bytes were set on the registered picture, so they come from the resource library under
    // its name and replace the old file completely.
    EXPECT_EQ (written, XResourceLibrary::XgetResource ("TemplateNotLoaded.png"));

    // The pictures belong to that one drawing: the next starts without them.
    ASSERT_TRUE (XDxfDocWriter::XsaveDXF (containers, target));
    EXPECT_FALSE (target.loadFileAsString().contains ("IMAGEDEF"));
}

TEST (XDxfDocWriterSave, EachPictureIsDefinedWithItsOwnSize)
{
    ScopedTestFolder folder;
    const auto target = folder.child ("plan.dxf");
    XBaseContainer notADocument;
    juce::Array<XBaseContainer*> containers { &notADocument };

    // The writer decodes each picture from a copy of its bytes; the second copy may take the
    // address the first one freed, which must not give it the first one's size.
    const auto wide = png (400, 100);
    const auto tall = png (100, 400);
    unsigned int handle = 3000;
    // The entry stores only a pointer, so wide and tall must live until the save is done. The two
    // calls take handles 3000 and 3001.
    XDxfDocWriter::XaddImage ("wide", handle)->data = &wide;
    XDxfDocWriter::XaddImage ("tall", handle)->data = &tall;
    ASSERT_TRUE (XDxfDocWriter::XsaveDXF (containers, target));

    const auto tokens = juce::StringArray::fromLines (target.loadFileAsString());
    const auto sizeOf = [&] (int imageHandle) -> juce::String
    {
        // A definition begins with "0", "IMAGEDEF", "5" and its handle, hence the look three lines
        // ahead.
        for (int i = 0; i + 3 < tokens.size(); i += 2)
        {
            if (tokens[i + 1] != "IMAGEDEF" || tokens[i + 3] != juce::String (imageHandle))
                continue;

            juce::StringArray definition;
            // The slice starts at a code, so group's even positions still hold, and its eight
            // pairs keep the lookup close to this definition.
            definition.addArray (tokens, i, 16);
            return group (definition, "10") + "x" + group (definition, "20");
        }

        return "<missing>";
    };

    EXPECT_EQ (sizeOf (3000), "400x100");
    EXPECT_EQ (sizeOf (3001), "100x400");

    juce::MemoryBlock written;
    ASSERT_TRUE (folder.child ("plan_images/tall.png").loadFileAsData (written));
    EXPECT_EQ (written, tall);
}

TEST (XDxfDocWriterShapes, EllipsesLieAlongTheLongerSideAndTheirFillNamesTheOutline)
{
    struct Case { int x, y, width, height; const char* centreX; const char* centreY; const char* majorX; const char* majorY; const char* ratio; };
    // The centre is x + width / 2 and y - height / 2, and the major axis is half the longer side.
    // The first case gives 100 + 150 = 250, 500 - 100 = 400, 150 along x and the ratio 200 / 300.
    const Case cases[] = {
        { 100, 500, 300, 200, "250", "400", "150", "0.0", "0.666667" },  // wide: the major axis along x
        { 100, 500, 200, 300, "200", "350", "0.0", "150", "0.666667" },  // tall: along y
        { 100, 500, 100, 100, "150", "450", "0.0", "50", "1" },          // a circle counts as tall
        { 0, 0, 7, 3, "3.5", "-1.5", "3.5", "0.0", "0.428571" },         // odd sizes: half units
    };

    for (auto& c : cases)
    {
        unsigned int handle = 70;
        auto outline = tokensOf ([&] (juce::OutputStream& s) { return XDxfDocWriter::XwriteEllipse (&s, handle, { c.x, c.y }, c.width, c.height, XDxfDocWriter::C_noColour); });
        EXPECT_EQ (handle, 71u);
        EXPECT_EQ (group (outline, "0"), "ELLIPSE");
        EXPECT_EQ (group (outline, "5"), "70");
        EXPECT_EQ (group (outline, "420"), "-16777216") << "the colour group is always written";
        EXPECT_EQ (group (outline, "10"), c.centreX) << c.width << "x" << c.height;
        EXPECT_EQ (group (outline, "20"), c.centreY) << c.width << "x" << c.height;
        EXPECT_EQ (group (outline, "11"), c.majorX) << c.width << "x" << c.height;
        EXPECT_EQ (group (outline, "21"), c.majorY) << c.width << "x" << c.height;
        EXPECT_EQ (group (outline, "40"), c.ratio) << c.width << "x" << c.height;
        EXPECT_EQ (group (outline, "41"), "0");
        EXPECT_EQ (group (outline, "42"), "6.283185307179586");

        // The outline is written first because the fill needs its handle: 70 names the outline,
        // while the fill takes 71 from the counter.
        auto fill = tokensOf ([&] (juce::OutputStream& s) { return XDxfDocWriter::XwriteFillEllipse (&s, handle, 70, { c.x, c.y }, c.width, c.height, 0x00FF0000); });
        EXPECT_EQ (handle, 72u);
        EXPECT_EQ (group (fill, "0"), "HATCH");
        EXPECT_EQ (group (fill, "5"), "71");
        EXPECT_EQ (group (fill, "420"), juce::String (0x00FF0000));
        EXPECT_EQ (group (fill, "93"), "1");
        EXPECT_EQ (group (fill, "72"), "3");
        EXPECT_EQ (group (fill, "10", 1), c.centreX) << "after the elevation point";
        EXPECT_EQ (group (fill, "20", 1), c.centreY);
        EXPECT_EQ (group (fill, "11"), c.majorX);
        EXPECT_EQ (group (fill, "21"), c.majorY);
        EXPECT_EQ (group (fill, "40"), c.ratio);
        // The hatch edge measures its full turn in degrees, the outline above in radians.
        EXPECT_EQ (group (fill, "51"), "360");
        EXPECT_EQ (group (fill, "97"), "1");
        EXPECT_EQ (group (fill, "330"), "70");
        EXPECT_EQ (group (fill, "470"), "LINEAR");
    }
}

TEST (XDxfDocWriterShapes, AnEllipseWithoutAreaWritesNothing)
{
    // A DXF ellipse needs an axis ratio above 0: a box without width or height (or turned
    // inside out) has none, and a reader would refuse the whole drawing for it.
    const juce::Point<int> sizes[] = { { 0, 0 }, { 0, 50 }, { 40, 0 }, { -10, 20 }, { 20, -10 } };

    for (auto size : sizes)
    {
        unsigned int handle = 70;
        // Writing nothing counts as success: tokensOf expects true from the writer, and the list
        // must be empty.
        EXPECT_TRUE (tokensOf ([&] (juce::OutputStream& s) { return XDxfDocWriter::XwriteEllipse (&s, handle, { 10, 100 }, size.x, size.y, 0); }).isEmpty()) << size.toString();
        EXPECT_TRUE (tokensOf ([&] (juce::OutputStream& s) { return XDxfDocWriter::XwriteFillEllipse (&s, handle, 69, { 10, 100 }, size.x, size.y, 0); }).isEmpty()) << size.toString();
        EXPECT_EQ (handle, 70u) << "no handle taken for " << size.toString();
    }
}
