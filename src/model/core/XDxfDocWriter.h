#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <limits>

class XBaseContainer;

/** MTEXT attachment points used by the drawings. */
enum QueltoDXFStringAlignment
{
    C_dxfMiddleLeft = 4,
    C_dxfMiddleCentre = 5,
    C_dxfMiddleRight = 6
};

/** An image registered for the drawing being exported. */
struct ImageInfo
{
    juce::String name;
    unsigned int handle = 0;
    const juce::MemoryBlock* data = nullptr; // null: the embedded resource of that name
};

/** Writes documents as one DXF drawing (AutoCAD 2004 text form). Every token is written as a
    line feed followed by the token. The entity writers take DXF coordinates (y upwards) and
    the running entity handle, and report whether the stream took every byte. */
class XDxfDocWriter
{
public:
    struct XDxfState
    {
        juce::String outputFolder;
        juce::String drawingName;
        int xOffset = 50;
        juce::Point<int> containerOrigin;
        juce::OwnedArray<ImageInfo> images;
    };

    static XDxfState C_SingletonDXF;

    /** Exports the document containers among the containers into the target file (written to
        a temporary file beside it and renamed over it). False when nothing could be written. */
    static bool XsaveDXF (juce::Array<XBaseContainer*>& containers, juce::File target);

    /** Registers an image for the current export; it takes the next handle. */
    static ImageInfo* XaddImage (const juce::String& name, unsigned int& handle);

    static bool XwriteInt (juce::OutputStream* stream, int value);

    /** A drawing coordinate summed in 64 bits (a position plus an origin), held within
        +-2^30 so that the few units a writer adds to it stay within int. */
    static int XcoordinateOf (juce::int64 value) noexcept
    {
        return (int) juce::jlimit<juce::int64> (-C_coordinateLimit, C_coordinateLimit, value);
    }

    static constexpr juce::int64 C_coordinateLimit = juce::int64 (1) << 30;
    static bool XwriteFloat (juce::OutputStream* stream, float value);
    static bool XwriteEndsec (juce::OutputStream* stream);

    /** One token: a line feed and the text, written straight into the stream. */
    static bool XwriteToken (juce::OutputStream* stream, const char* token);
    static bool XwriteToken (juce::OutputStream* stream, const juce::String& token);

    static bool XwriteLine (juce::OutputStream* stream, unsigned int& handle, juce::Point<int> start, juce::Point<int> end, unsigned int colour);
    static bool XwriteRectangle (juce::OutputStream* stream, unsigned int& handle, juce::Point<int> corner, int width, int height,
                                 unsigned short cornerRadius, unsigned int colour);
    static bool XwriteString (juce::OutputStream* stream, unsigned int& handle, const juce::String& text, juce::Point<int> corner,
                              int width, int height, float textHeight, QueltoDXFStringAlignment alignment, unsigned int colour);
    static bool XwriteFillRectangle (juce::OutputStream* stream, unsigned int& handle, juce::Point<int> corner, int width, int height,
                                     unsigned short cornerRadius, unsigned int colour);

    /** A solid isosceles triangle in the box, its apex at the middle of the left side when
        pointLeft is set, else at the middle of the right side. The colour group is always written. */
    static bool XwriteFillTriangle (juce::OutputStream* stream, unsigned int& handle, juce::Point<int> corner, int width, int height,
                                    bool pointLeft, unsigned int colour);

    /** The outline of the ellipse inscribed in the box, as an ELLIPSE entity under the current
        handle; the major axis lies along the longer side (along y for a circle). A box without
        width or height writes nothing and takes no handle (true). */
    static bool XwriteEllipse (juce::OutputStream* stream, unsigned int& handle, juce::Point<int> corner, int width, int height,
                               unsigned int colour);

    /** The solid fill of the ellipse inscribed in the box, as a HATCH under the current handle
        whose one elliptic edge names the ELLIPSE outlining it (boundaryHandle) as its source. A box
        without width or height writes nothing and takes no handle (true). */
    static bool XwriteFillEllipse (juce::OutputStream* stream, unsigned int& handle, unsigned int boundaryHandle, juce::Point<int> corner,
                                   int width, int height, unsigned int colour);

    /** A registered image placed in the box: shrunk to fit the width (never enlarged), centred
        across it and hanging from the top edge. The height is not used. */
    static bool XwriteImage (juce::OutputStream* stream, unsigned int& handle, juce::Point<int> corner, int width, int height,
                             ImageInfo image);

    /** The text in MTEXT's escaped form: every character as \U+ and four hex digits. */
    static juce::String XescapeMText (const juce::String& text);

    static constexpr unsigned int C_noColour = 0xFF000000;

private:
    /** A token of the text in MTEXT's escaped form, written without building it first. */
    static bool xwriteEscapedMText (juce::OutputStream* stream, const juce::String& text);

    static bool xwriteHead (juce::OutputStream* stream, unsigned int& handle, const char* type, unsigned int colour,
                            bool colourGroup, const char* subclass);
    static bool xwriteTemplate (juce::OutputStream* stream, const juce::String& resourceName);

    /** The groups that begin every solid fill, up to its count of boundary edges. */
    static bool xwriteHatchHead (juce::OutputStream* stream, unsigned int& handle, unsigned int colour,
                                 bool colourGroup, int edgeCount);

    static bool xhasEllipseArea (int width, int height);

    /** Centre, major-axis end (relative to the centre) and axis ratio of the ellipse in a box. */
    static bool xwriteEllipseGeometry (juce::OutputStream* stream, juce::Point<int> corner, int width, int height);

    /** The groups that end every solid fill. */
    static bool xwriteHatchTail (juce::OutputStream* stream);
};
