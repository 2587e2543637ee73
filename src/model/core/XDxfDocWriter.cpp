/*
 * Writes drawings as DXF, a text of alternating group codes and values with one token to a line,
 * so the order of the tokens is the syntax. The entity writers stop at the first failed write and
 * count up the handle they are given, which keeps handles distinct within an export. Corners are
 * top left with y pointing up, so heights are subtracted. XsaveDXF writes the templates, then has
 * the documents print their entities, then adds the pictures that XaddImage noted in the shared
 * state. That state exists once, so two exports must not overlap.
 */
#include "model/core/XDxfDocWriter.h"

#include "model/core/XDocumentContainer.h"
#include "resources/XResourceLibrary.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"
#include "services/XStagedWrite.h"
#include "services/XUtility.h"

#include <charconv>
#include <cstring>

XDxfDocWriter::XDxfState XDxfDocWriter::C_SingletonDXF;

// Tokens go straight from the caller's bytes into the stream's buffer: one write of a line
// feed and the token, no string built per token.
namespace XDxfDocWriterDetail
{
    constexpr size_t shortToken = 62;

    // The line feed comes before the token, not after it, so whatever was written ahead must not
    // end in one: a reader would take the blank line for a token and pair the later codes and
    // values wrongly.
    bool writeLineAndBytes (juce::OutputStream* stream, const char* bytes, size_t length)
    {
        if (stream == nullptr)
            return false;

        if (length > shortToken)
            return stream->writeByte ('\n') && stream->write (bytes, length);

        char line[shortToken + 1];
        line[0] = '\n';
        std::memcpy (line + 1, bytes, length);
        return stream->write (line, length + 1);
    }

    /** Appends the MTEXT escape of one character ("\U+" and four hex digits) at out. */
    char* appendEscaped (char* out, juce::juce_wchar c)
    {
        static const char digits[] = "0123456789ABCDEF";
        const auto unit = (juce::uint32) c & 0xFFFFu;
        *out++ = '\\'; *out++ = 'U'; *out++ = '+';

        // Takes four bits at a time from the top: 0xE9 gives 0, 0, E and 9, and so \U+00E9.
        for (int shift = 12; shift >= 0; shift -= 4)
            *out++ = digits[(unit >> shift) & 0xF];

        return out;
    }
}

bool XDxfDocWriter::XwriteToken (juce::OutputStream* stream, const char* token)
{
    // The null test has to come first, as strlen must not be given null. An empty token still
    // writes its line feed, which keeps codes and values in step.
    return token != nullptr && XDxfDocWriterDetail::writeLineAndBytes (stream, token, std::strlen (token));
}

bool XDxfDocWriter::XwriteToken (juce::OutputStream* stream, const juce::String& token)
{
    return XDxfDocWriterDetail::writeLineAndBytes (stream, token.toRawUTF8(), token.getNumBytesAsUTF8());
}

bool XDxfDocWriter::XwriteInt (juce::OutputStream* stream, int value)
{
    // An int needs at most 11 characters, as in -2147483648, so to_chars cannot run out of room.
    // It writes no terminator, hence the length taken from the end pointer.
    char text[16];
    const auto end = std::to_chars (text, text + sizeof (text), value).ptr;
    return XDxfDocWriterDetail::writeLineAndBytes (stream, text, (size_t) (end - text));
}

bool XDxfDocWriter::XwriteFloat (juce::OutputStream* stream, float value)
{
    char buffer[64];
    const int length = XCLocale::Xprint (buffer, sizeof (buffer), "%g", (double) value);
    return length > 0 && XDxfDocWriterDetail::writeLineAndBytes (stream, buffer, (size_t) length);
}

// Escapes every character, plain letters too, so that a backslash, brace or line break in the text
// reaches the reader as text and not as MTEXT formatting or a new token.
bool XDxfDocWriter::xwriteEscapedMText (juce::OutputStream* stream, const juce::String& text)
{
    if (stream == nullptr || ! stream->writeByte ('\n'))
        return false;

    char chunk[7 * 64];
    char* out = chunk;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        // The buffer holds 64 escapes of 7 bytes. It is emptied before the 65th, and the last line
        // of the method writes the remainder; an empty text leaves just the line feed.
        if (out + 7 > chunk + sizeof (chunk))
        {
            if (! stream->write (chunk, (size_t) (out - chunk)))
                return false;

            out = chunk;
        }

        out = XDxfDocWriterDetail::appendEscaped (out, *p);
    }

    return out == chunk || stream->write (chunk, (size_t) (out - chunk));
}

bool XDxfDocWriter::XwriteEndsec (juce::OutputStream* stream)
{
    return XwriteToken (stream, "0") && XwriteToken (stream, "ENDSEC");
}

bool XDxfDocWriter::xwriteHead (juce::OutputStream* stream, unsigned int& handle, const char* type, unsigned int colour,
                                bool colourGroup, const char* subclass)
{
    // The number is taken before anything is written, so a failed entity uses one up too. The
    // caller's geometry has to follow directly after the subclass name that ends this head.
    const auto entityHandle = handle++;

    if (! (XwriteToken (stream, "0") && XwriteToken (stream, type)
           && XwriteToken (stream, "5") && XwriteInt (stream, (int) entityHandle)
           && XwriteToken (stream, "100") && XwriteToken (stream, "AcDbEntity")))
        return false;

    // Without group 420 the entity states no colour of its own. With it the unsigned value is
    // written as a signed int, so 0xFF000000 goes out as -16777216.
    if (colourGroup && ! (XwriteToken (stream, "420") && XwriteInt (stream, (int) colour)))
        return false;

    return XwriteToken (stream, "100") && XwriteToken (stream, subclass);
}

bool XDxfDocWriter::XwriteLine (juce::OutputStream* stream, unsigned int& handle, juce::Point<int> start, juce::Point<int> end, unsigned int colour)
{
    return xwriteHead (stream, handle, "LINE", colour, colour != C_noColour, "AcDbLine")
        && XwriteToken (stream, "10") && XwriteInt (stream, start.x)
        && XwriteToken (stream, "20") && XwriteInt (stream, start.y)
        && XwriteToken (stream, "11") && XwriteInt (stream, end.x)
        && XwriteToken (stream, "21") && XwriteInt (stream, end.y);
}

bool XDxfDocWriter::XwriteRectangle (juce::OutputStream* stream, unsigned int& handle, juce::Point<int> corner, int width, int height,
                                     unsigned short cornerRadius, unsigned int colour)
{
    // Summed in 64 bits: a corner and a size from a crafted file may each be near the int limits.
    const juce::int64 x = corner.x, y = corner.y, w = width, h = height, r = cornerRadius;
    const auto at = [] (juce::int64 px, juce::int64 py) { return juce::Point<int> (XcoordinateOf (px), XcoordinateOf (py)); };

    // Both rings run clockwise from the top left, and the closed flag in group 70 joins the last
    // vertex to the first, so no vertex is repeated.
    const juce::Point<int> square[] = { at (x, y), at (x + w, y), at (x + w, y - h), at (x, y - h) };
    // Two vertices per corner: with corner (0, 100), size 200 by 100 and radius 10 the ring begins
    // (0, 90), (10, 100), (190, 100), (200, 90).
    const juce::Point<int> rounded[] = { at (x, y - r), at (x + r, y), at (x + w - r, y), at (x + w, y - r),
                                         at (x + w, y - h + r), at (x + w - r, y - h), at (x + r, y - h), at (x, y - h + r) };
    const auto* vertices = r == 0 ? square : rounded;
    const size_t vertexCount = r == 0 ? 4 : 8;

    if (! (xwriteHead (stream, handle, "LWPOLYLINE", colour, colour != C_noColour, "AcDbPolyline")
           && XwriteToken (stream, "90") && XwriteInt (stream, (int) vertexCount)
           && XwriteToken (stream, "70") && XwriteToken (stream, "1")
           && XwriteToken (stream, "43") && XwriteToken (stream, "0.0")))
        return false;

    // A bulge is the tangent of a quarter of the arc's angle, so 90 degrees gives 0.4142, negative
    // because the arc turns clockwise. It belongs to the vertex written just before it, so only
    // the even vertices carry one; the odd ones start the straight sides.
    for (size_t i = 0; i < vertexCount; ++i)
    {
        if (! (XwriteToken (stream, "10") && XwriteInt (stream, vertices[i].x)
               && XwriteToken (stream, "20") && XwriteInt (stream, vertices[i].y)))
            return false;

        // A quarter-circle bulge joins each corner's two vertices.
        if (r != 0 && (i % 2) == 0 && ! (XwriteToken (stream, "42") && XwriteToken (stream, "-0.4142135623730951")))
            return false;
    }

    return true;
}

juce::String XDxfDocWriter::XescapeMText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    xwriteEscapedMText (&out, text);
    return out.toString().substring (1);
}

bool XDxfDocWriter::XwriteString (juce::OutputStream* stream, unsigned int& handle, const juce::String& text, juce::Point<int> corner,
                                  int width, int height, float textHeight, QueltoDXFStringAlignment alignment, unsigned int colour)
{
    // The insertion point has to sit where the alignment says: at the left edge, half the width
    // further or the whole width further. A centred box that starts at r - 295 and is 290 wide
    // gets its point at r - 150.
    juce::int64 insertionX = corner.x;

    if (alignment == C_dxfMiddleCentre)
        insertionX = (juce::int64) corner.x + width / 2;
    else if (alignment == C_dxfMiddleRight)
        insertionX = (juce::int64) corner.x + width;

    // Half the height comes off because the text is anchored at its middle. Group 71 gets the
    // enum's number as it stands, so the enum values have to be the DXF attachment codes.
    return xwriteHead (stream, handle, "MTEXT", colour, colour != C_noColour, "AcDbMText")
        && XwriteToken (stream, "10") && XwriteInt (stream, XcoordinateOf (insertionX))
        && XwriteToken (stream, "20") && XwriteInt (stream, XcoordinateOf ((juce::int64) corner.y - height / 2))
        && XwriteToken (stream, "40") && XwriteFloat (stream, textHeight)
        && XwriteToken (stream, "41") && XwriteInt (stream, width)
        && XwriteToken (stream, "71") && XwriteInt (stream, (int) alignment)
        && XwriteToken (stream, "72") && XwriteToken (stream, "1")
        && XwriteToken (stream, "1") && xwriteEscapedMText (stream, text)
        && XwriteToken (stream, "73") && XwriteToken (stream, "1")
        && XwriteToken (stream, "44") && XwriteToken (stream, "1.0");
}

bool XDxfDocWriter::XwriteFillRectangle (juce::OutputStream* stream, unsigned int& handle, juce::Point<int> corner, int width, int height,
                                         unsigned short cornerRadius, unsigned int colour)
{
    const juce::int64 x = corner.x, y = corner.y, w = width, h = height, r = cornerRadius;
    const auto at = [] (juce::int64 px, juce::int64 py) { return juce::Point<int> (XcoordinateOf (px), XcoordinateOf (py)); };

    // Four groups of three, one per corner clockwise from the top left: the arc's centre at index
    // 0, 3, 6 or 9, then the two ends of the straight side that follows it. That makes four arcs
    // and four sides, the eight edges announced in the head.
    const juce::Point<int> p[12] = {
        at (x + r, y - r),         at (x + r, y),             at (x + w - r, y),
        at (x + w - r, y - r),     at (x + w, y - r),         at (x + w, y - h + r),
        at (x + w - r, y - h + r), at (x + w - r, y - h),     at (x + r, y - h),
        at (x + r, y - h + r),     at (x, y - h + r),         at (x, y - r)
    };

    auto token = [stream] (const char* text) { return XwriteToken (stream, text); };

    if (! xwriteHatchHead (stream, handle, colour, colour != C_noColour, 8))
        return false;

    // With group 73 at 0 an arc runs clockwise and its angles count clockwise from the x axis, so
    // 180 to 270 leads from the left to the top.
    int angle = 180;

    for (int i = 0; i < 12;)
    {
        if (i % 3 == 0)
        {
            if (! (token ("72") && token ("2")
                   && token ("10") && XwriteInt (stream, p[i].x) && token ("20") && XwriteInt (stream, p[i].y)
                   && token ("40") && XwriteInt (stream, r)
                   && token ("50") && XwriteInt (stream, angle) && token ("51") && XwriteInt (stream, angle + 90)
                   && token ("73") && token ("0")))
                return false;

            // The start angles run 180, 270, 360 and then 90: the last step would give 450, a full
            // turn more than 90.
            angle = (angle + 90 == 450) ? 90 : angle + 90;
            i += 1;
        }
        else
        {
            if (! (token ("72") && token ("1")
                   && token ("10") && XwriteInt (stream, p[i].x) && token ("20") && XwriteInt (stream, p[i].y)
                   && token ("11") && XwriteInt (stream, p[i + 1].x) && token ("21") && XwriteInt (stream, p[i + 1].y)))
                return false;

            i += 2;
        }
    }

    return xwriteHatchTail (stream);
}

bool XDxfDocWriter::xwriteHatchHead (juce::OutputStream* stream, unsigned int& handle, unsigned int colour,
                                     bool colourGroup, int edgeCount)
{
    auto token = [stream] (const char* text) { return XwriteToken (stream, text); };

    // Announces one boundary path of edgeCount edges; the caller writes those edges next and then
    // the tail. If the count differed from the edges written, a reader would take the groups after
    // them for the wrong thing.
    return xwriteHead (stream, handle, "HATCH", colour, colourGroup, "AcDbHatch")
        && token ("10") && token ("0.0") && token ("20") && token ("0.0") && token ("30") && token ("0.0")
        && token ("210") && token ("0.0") && token ("220") && token ("0.0") && token ("230") && token ("1.0")
        && token ("2") && token ("SOLID") && token ("70") && token ("1") && token ("71") && token ("1")
        && token ("91") && token ("1") && token ("92") && token ("1") && token ("93") && XwriteInt (stream, edgeCount);
}

bool XDxfDocWriter::xwriteHatchTail (juce::OutputStream* stream)
{
    auto token = [stream] (const char* text) { return XwriteToken (stream, text); };

    // Group 450 at 0 marks a plain solid fill, so the gradient groups after it have no effect in
    // spite of LINEAR.
    return token ("97") && token ("0") && token ("75") && token ("0") && token ("76") && token ("1")
        && token ("98") && token ("1") && token ("10") && token ("0.0") && token ("20") && token ("0.0")
        && token ("450") && token ("0") && token ("451") && token ("0") && token ("460") && token ("0.0")
        && token ("461") && token ("0.0") && token ("452") && token ("1") && token ("462") && token ("1.0")
        && token ("453") && token ("2") && token ("463") && token ("0.0") && token ("463") && token ("1.0")
        && token ("470") && token ("LINEAR");
}

bool XDxfDocWriter::XwriteFillTriangle (juce::OutputStream* stream, unsigned int& handle, juce::Point<int> corner, int width, int height,
                                        bool pointLeft, unsigned int colour)
{
    const float x = (float) corner.x, y = (float) corner.y;
    const float right = (float) ((double) corner.x + width), bottom = (float) ((double) corner.y - height);
    const float apexY = (float) ((double) corner.y + (double) height * -0.5);

    // The first point is repeated at the end so that edge i can run from v[i] to v[i + 1] without
    // a wrap. A height of 25 below y = 100 puts the apex at 87.5, which whole numbers could not
    // hold.
    const juce::Point<float> v[4] = {
        pointLeft ? juce::Point<float> (x, apexY) : juce::Point<float> (x, y),
        pointLeft ? juce::Point<float> (right, bottom) : juce::Point<float> (right, apexY),
        pointLeft ? juce::Point<float> (right, y) : juce::Point<float> (x, bottom),
        pointLeft ? juce::Point<float> (x, apexY) : juce::Point<float> (x, y)
    };

    auto token = [stream] (const char* text) { return XwriteToken (stream, text); };

    if (! xwriteHatchHead (stream, handle, colour, true, 3))
        return false;

    for (int i = 0; i < 3; ++i)
        if (! (token ("72") && token ("1")
               && token ("10") && XwriteFloat (stream, v[i].x) && token ("20") && XwriteFloat (stream, v[i].y)
               && token ("11") && XwriteFloat (stream, v[i + 1].x) && token ("21") && XwriteFloat (stream, v[i + 1].y)))
            return false;

    return xwriteHatchTail (stream);
}

bool XDxfDocWriter::xhasEllipseArea (int width, int height)
{
    // An ELLIPSE needs an axis ratio above 0: readers refuse a whole drawing over one that has none.
    return width > 0 && height > 0;
}

bool XDxfDocWriter::xwriteEllipseGeometry (juce::OutputStream* stream, juce::Point<int> corner, int width, int height)
{
    const float centreX = (float) ((double) corner.x + (double) width * 0.5);
    const float centreY = (float) ((double) corner.y - (double) height * 0.5);
    // Dividing the smaller side by the larger keeps the ratio at 1 or below; equal sides count as
    // not wide and give a vertical axis and a ratio of 1. Both callers rule out sizes of 0 first,
    // which the division needs.
    const bool wide = width > height;
    const float ratio = (float) ((wide ? (double) height : (double) width) / (wide ? (double) width : (double) height));

    auto token = [stream] (const char* text) { return XwriteToken (stream, text); };

    // Groups 11 and 21 hold the end of the longer half-axis measured from the centre, not a
    // position: 200 by 100 at corner (0, 100) gives centre (100, 50), axis (100, 0) and ratio 0.5.
    return token ("10") && XwriteFloat (stream, centreX) && token ("20") && XwriteFloat (stream, centreY)
        && (wide ? (token ("11") && XwriteFloat (stream, centreX - (float) corner.x) && token ("21") && token ("0.0"))
                 : (token ("11") && token ("0.0") && token ("21") && XwriteFloat (stream, (float) corner.y - centreY)))
        && token ("40") && XwriteFloat (stream, ratio);
}

bool XDxfDocWriter::XwriteEllipse (juce::OutputStream* stream, unsigned int& handle, juce::Point<int> corner, int width, int height,
                                   unsigned int colour)
{
    // An empty ellipse counts as written, so the export goes on, and it takes no handle.
    // XwriteFillEllipse applies the same test, so a skipped outline has no fill referring to it.
    if (! xhasEllipseArea (width, height))
        return true;

    return xwriteHead (stream, handle, "ELLIPSE", colour, true, "AcDbEllipse")
        && xwriteEllipseGeometry (stream, corner, width, height)
        && XwriteToken (stream, "41") && XwriteToken (stream, "0")
        && XwriteToken (stream, "42") && XwriteToken (stream, "6.283185307179586");
}

bool XDxfDocWriter::XwriteFillEllipse (juce::OutputStream* stream, unsigned int& handle, unsigned int boundaryHandle, juce::Point<int> corner,
                                       int width, int height, unsigned int colour)
{
    if (! xhasEllipseArea (width, height))
        return true;

    auto token = [stream] (const char* text) { return XwriteToken (stream, text); };

    // Writes its own tail because xwriteHatchTail declares no source objects, while this fill
    // names one in group 330: boundaryHandle has to be the handle the outline was written under.
    return xwriteHatchHead (stream, handle, colour, true, 1)
        && token ("72") && token ("3")
        && xwriteEllipseGeometry (stream, corner, width, height)
        && token ("50") && token ("0.0") && token ("51") && token ("360") && token ("73") && token ("1")
        && token ("97") && token ("1") && token ("330") && XwriteInt (stream, (int) boundaryHandle)
        && token ("75") && token ("1") && token ("76") && token ("1")
        && token ("98") && token ("1") && token ("10") && token ("0.0") && token ("20") && token ("0.0")
        && token ("450") && token ("0") && token ("451") && token ("0") && token ("460") && token ("0.0")
        && token ("461") && token ("0.0") && token ("452") && token ("0") && token ("462") && token ("1.0")
        && token ("453") && token ("2") && token ("463") && token ("0.0") && token ("463") && token ("1.0")
        && token ("470") && token ("LINEAR");
}

bool XDxfDocWriter::XwriteImage (juce::OutputStream* stream, unsigned int& handle, juce::Point<int> corner, int width, int,
                                 ImageInfo image)
{
    juce::MemoryBlock bytes = image.data != nullptr ? *image.data : XResourceLibrary::XgetResource (image.name);
    int pixelWidth = 0, pixelHeight = 0;

    if (bytes.getSize() > 0)
    {
        // Decoded afresh, not through the framework's image cache: that cache is keyed by the
        // data's address, and these bytes are a copy whose address a later image may reuse.
        auto picture = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        pixelWidth = picture.getWidth();
        pixelHeight = picture.getHeight();
    }

    // Shrinks to the width but never enlarges: 400 pixels in a width of 100 give 0.25, while 60
    // pixels give 1 and a shift of 20 to centre them. The test keeps a picture that is empty or
    // can't be decoded from causing a division by 0.
    const float scale = pixelWidth > 0 ? juce::jmin (1.0f, (float) width / (float) pixelWidth) : 1.0f;
    const float insertX = (float) corner.x + ((float) width - (float) pixelWidth * scale) * 0.5f;
    // An image is placed by its bottom left corner, so its scaled height comes off the top.
    const float insertY = (float) corner.y - (float) pixelHeight * scale;

    auto token = [stream] (const char* text) { return XwriteToken (stream, text); };

    // Groups 11 to 32 give the width and height vectors of one pixel, so both carry the scale.
    // Group 340 ties the entity to the IMAGEDEF that XsaveDXF writes later under the same number,
    // so the handle has to be one from XaddImage.
    return xwriteHead (stream, handle, "IMAGE", C_noColour, false, "AcDbRasterImage")
        && token ("10") && XwriteFloat (stream, insertX) && token ("20") && XwriteFloat (stream, insertY)
        && token ("11") && XwriteFloat (stream, scale) && token ("21") && token ("0.0") && token ("31") && token ("0.0")
        && token ("12") && token ("0.0") && token ("22") && XwriteFloat (stream, scale) && token ("32") && token ("0.0")
        && token ("13") && XwriteInt (stream, pixelWidth) && token ("23") && XwriteInt (stream, pixelHeight)
        && token ("340") && XwriteInt (stream, (int) image.handle)
        && token ("71") && token ("1")
        && token ("14") && token ("0") && token ("24") && token ("0")
        && token ("14") && XwriteInt (stream, pixelWidth) && token ("24") && XwriteInt (stream, pixelHeight);
}

ImageInfo* XDxfDocWriter::XaddImage (const juce::String& name, unsigned int& handle)
{
    // Names are not compared, so adding one twice makes two definitions. The entry stays listed
    // until XsaveDXF clears the list, and its handle comes from the same counter as those of the
    // entities.
    auto* image = new ImageInfo();
    image->name = name;
    image->handle = handle++;
    C_SingletonDXF.images.add (image);
    return image;
}

bool XDxfDocWriter::xwriteTemplate (juce::OutputStream* stream, const juce::String& resourceName)
{
    auto block = XResourceLibrary::XgetResource (resourceName);

    if (block.getSize() == 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XDxfDocWriter::XsaveDXF: missing section template " + resourceName);
        return false;
    }

    // No line feed is added on either side; the template's own bytes have to provide the breaks.
    return stream->write (block.getData(), block.getSize());
}

bool XDxfDocWriter::XsaveDXF (juce::Array<XBaseContainer*>& containers, juce::File target)
{
    if (containers.isEmpty())
        return false;

    // Written beside the real file and renamed over it, so a failed export leaves the old file
    // whole; its pictures go beside the real file too, where the drawing names them.
    XStagedWrite staged (target);
    const auto real = staged.Xoutcome() ? staged.XgetRealTarget() : target;
    auto& state = C_SingletonDXF;
    state.outputFolder = real.getParentDirectory().getFullPathName() + juce::File::getSeparatorString();
    state.drawingName = target.getFileNameWithoutExtension();
    bool ok = true;

    {
        auto* out = staged.Xstream();

        if (out == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XDxfDocWriter::XsaveDXF: Error creating temp file (" + staged.Xoutcome().XlogText() + ")");
            return false;
        }

        auto& stream = *out;

        ok = xwriteTemplate (&stream, "HEADER_dxf") && xwriteTemplate (&stream, "CLASSES_dxf")
          && xwriteTemplate (&stream, "TABLES_dxf") && xwriteTemplate (&stream, "BLOCKS_dxf")
          && XwriteToken (&stream, "0") && XwriteToken (&stream, "SECTION")
          && XwriteToken (&stream, "2") && XwriteToken (&stream, "ENTITIES");

        unsigned int handle = 1000;

        for (auto* container : containers)
        {
            auto* document = dynamic_cast<XDocumentContainer*> (container);

            if (document == nullptr || ! ok)
                continue;

            juce::Point<int> origin (state.xOffset, 50);
            juce::Point<int> size (document->containerWidth, document->containerHeight);

            if (! document->XprintDXF (&stream, &origin, &size, handle))
            {
                XLogger::Xlog (XLOG_ERROR, "XDxfDocWriter::XsaveDXF: Error printing document " + document->name);
                ok = false;
            }

            // Pages stand side by side, 50 apart: a width of 700 at x = 50 puts the next page at
            // 800, as long as printing leaves origin.x alone.
            state.xOffset = document->containerWidth + origin.x + 50;
        }

        // The definitions come after the documents because printing is what fills the image list.
        // The template has to leave its section open, as the definitions go into it and the
        // XwriteEndsec after the loop closes it.
        ok = ok && XwriteEndsec (&stream) && xwriteTemplate (&stream, "OBJECTS_dxf");

        for (auto* image : state.images)
        {
            if (! ok)
                break;

            juce::MemoryBlock bytes = image->data != nullptr ? *image->data : XResourceLibrary::XgetResource (image->name);

            if (bytes.getSize() == 0)
                continue;

            auto picture = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());

            // The picture's path is relative to the drawing, so the two can be moved together.
            ok = XwriteToken (&stream, "0") && XwriteToken (&stream, "IMAGEDEF")
              && XwriteToken (&stream, "5") && XwriteInt (&stream, (int) image->handle)
              && XwriteToken (&stream, "100") && XwriteToken (&stream, "AcDbRasterImageDef")
              && XwriteToken (&stream, "1") && XwriteToken (&stream, ".\\" + state.drawingName + "_images\\" + image->name + ".png")
              && XwriteToken (&stream, "10") && XwriteInt (&stream, picture.getWidth())
              && XwriteToken (&stream, "20") && XwriteInt (&stream, picture.getHeight())
              && XwriteToken (&stream, "280") && XwriteToken (&stream, "1");

            auto pngFile = juce::File (state.outputFolder + state.drawingName + "_images").getChildFile (image->name + ".png");

            // A picture that can't be written is logged but does not fail the export.
            if (pngFile.getParentDirectory().createDirectory() && ! XUtility::XreplaceFileWithData (pngFile, bytes.getData(), bytes.getSize()))
                XLogger::Xlog (XLOG_ERROR, "XDxfDocWriter::XsaveDXF: Error writing image file " + pngFile.getFullPathName());
        }

        ok = ok && XwriteEndsec (&stream) && XwriteToken (&stream, "0") && XwriteToken (&stream, "EOF");
        state.images.clear();
    }

    // Reached after success and failure alike; otherwise the next export would begin where the
    // pages of this one ended.
    state.xOffset = 50;

    if (! ok)
    {
        XLogger::Xlog (XLOG_ERROR, "XDxfDocWriter::XsaveDXF: Error writing " + target.getFullPathName());
        return false;
    }

    // Synced, then a rename that replaces the real file in one step: the old drawing stays
    // until the new one is in place.
    if (const auto written = staged.Xcommit(); ! written)
    {
        XLogger::Xlog (XLOG_ERROR, "XDxfDocWriter::XsaveDXF: Error copying temp file (" + written.XlogText() + ")");
        return false;
    }

    return true;
}
