/*
 * Gives the shared look its storage and its life cycle. The row lists from the header are expanded
 * once per step, each time with a different helper macro: to define the members empty, to fill
 * them and to clear them. XinitializeConstant releases whatever is held, then builds outlines,
 * colours, images and the cursor; images pass through XloadImageResource, which gets its bytes
 * from the replaceable C_resourceLoader. The paths and the cursor are heap objects owned by the
 * static pointers, so XreleaseConstant must run after their last user.
 */
#include "gui/schematic/XGUIConstant.h"

#include "resources/XResourceLibrary.h"

// The value column is ignored here: a default juce::Colour is transparent black, and the palette
// value arrives only in XinitializeConstant.
#define XGUICONSTANT_DEFINE_COLOUR(name, value) juce::Colour XGUIConstant::name;
XGUICONSTANT_COLOURS (XGUICONSTANT_DEFINE_COLOUR)
XGUICONSTANT_LATE_COLOURS (XGUICONSTANT_DEFINE_COLOUR)
#undef XGUICONSTANT_DEFINE_COLOUR

#define XGUICONSTANT_DEFINE_PATH(name) juce::Path* XGUIConstant::name = nullptr;
XGUICONSTANT_PATHS (XGUICONSTANT_DEFINE_PATH)
#undef XGUICONSTANT_DEFINE_PATH
juce::Path* XGUIConstant::C_danteOverviewIOPath = nullptr;

// One row yields three definitions, the image and its two sizes, with both sizes starting at 0.
#define XGUICONSTANT_DEFINE_SIZED_IMAGE(name, resource, widthName, heightName) \
    juce::Image XGUIConstant::name; int XGUIConstant::widthName = 0; int XGUIConstant::heightName = 0;
XGUICONSTANT_SIZED_IMAGES (XGUICONSTANT_DEFINE_SIZED_IMAGE)
#undef XGUICONSTANT_DEFINE_SIZED_IMAGE

#define XGUICONSTANT_DEFINE_PLAIN_IMAGE(name, resource) juce::Image XGUIConstant::name;
XGUICONSTANT_PLAIN_IMAGES (XGUICONSTANT_DEFINE_PLAIN_IMAGE)
#undef XGUICONSTANT_DEFINE_PLAIN_IMAGE

juce::Image XGUIConstant::C_customStopCursorImageData;
juce::MouseCursor* XGUIConstant::C_customStopCursorPtr = nullptr;

// Consulted at each load, so a replacement has to be in place before XinitializeConstant runs to
// affect the shared icons.
std::function<juce::MemoryBlock (const juce::String&)> XGUIConstant::C_resourceLoader =
    [] (const juce::String& name) { return XResourceLibrary::XgetNamedResource (name); };

namespace XGUIConstantOutlines
{
    using Point = juce::Point<float>;

    /** One closed outline through the points. */
    juce::Path* polygon (std::initializer_list<Point> points)
    {
        // The caller takes ownership of the new path; here it always ends up in a static pointer
        // that XreleaseConstant deletes.
        auto* path = new juce::Path();
        bool first = true;

        for (auto p : points)
        {
            // The first point has to open the sub-path, since a lineTo on an empty juce::Path
            // would start from (0, 0) and add a stray edge.
            if (first)
                path->startNewSubPath (p);
            else
                path->lineTo (p);

            first = false;
        }

        path->closeSubPath();
        return path;
    }

    // Each call makes a new path even for equal shapes, because every static pointer is deleted
    // separately; two pointers sharing one path would delete it twice.
    juce::Path* pinEllipse()
    {
        auto* path = new juce::Path();
        path->addEllipse (0.0f, 0.0f, 15.0f, 8.0f);
        path->closeSubPath();
        return path;
    }

    juce::Path* pinRectangle() { return polygon ({ { 0, 0 }, { 15, 0 }, { 15, 8 }, { 0, 8 } }); }
    // This one is 10 high with its middle at y = 5, while the ellipse and the rectangle are 8
    // high.
    juce::Path* pinDiamond10() { return polygon ({ { 7.5f, 0 }, { 0, 5 }, { 7.5f, 10 }, { 15, 5 } }); }
}

void XGUIConstant::XinitializeConstant()
{
    // The statics are filled without a lock, so debug builds check that this is the message
    // thread.
    JUCE_ASSERT_MESSAGE_THREAD
    using namespace XGUIConstantOutlines;

    // Makes a repeated call start from empty members; otherwise the assignments below would
    // overwrite the pointers and leak the old paths and cursor. On the first call the pointers are
    // null and deleting them does nothing.
    XreleaseConstant();

    // 1. Pin outlines.
    C_audioInputPath = new juce::Path();
    C_audioInputPath->startNewSubPath (0.0f, 0.0f);
    C_audioInputPath->lineTo (11.25f, 0.0f);
    // The control point (15, 4) is not on the curve: halfway along, x is 0.25 * 11.25 + 0.5 * 15 +
    // 0.25 * 11.25 = 13.125, so the rounded end stops short of 15.
    C_audioInputPath->quadraticTo (15.0f, 4.0f, 11.25f, 8.0f);
    C_audioInputPath->lineTo (0.0f, 8.0f);
    C_audioInputPath->closeSubPath();

    C_audioOutputPath = new juce::Path();
    C_audioOutputPath->startNewSubPath (15.0f, 0.0f);
    C_audioOutputPath->lineTo (15.0f, 8.0f);
    C_audioOutputPath->lineTo (3.75f, 8.0f);
    C_audioOutputPath->quadraticTo (0.0f, 4.0f, 3.75f, 0.0f);
    C_audioOutputPath->closeSubPath();

    C_audioInputOutputPath = new juce::Path();
    // Starts in the middle of the top edge, so closing the sub-path draws the remaining piece from
    // (3.75, 0) back to (7.5, 0).
    C_audioInputOutputPath->startNewSubPath (7.5f, 0.0f);
    C_audioInputOutputPath->lineTo (11.25f, 0.0f);
    C_audioInputOutputPath->quadraticTo (15.0f, 4.0f, 11.25f, 8.0f);
    C_audioInputOutputPath->lineTo (3.75f, 8.0f);
    C_audioInputOutputPath->quadraticTo (0.0f, 4.0f, 3.75f, 0.0f);
    C_audioInputOutputPath->closeSubPath();

    C_logicInputPath = polygon ({ { 0, 0 }, { 15, 4 }, { 0, 8 } });
    C_logicOutputPath = polygon ({ { 0, 4 }, { 15, 0 }, { 15, 8 } });
    C_logicInputOutputPath = polygon ({ { 0, 4 }, { 7.5f, 0 }, { 15, 4 }, { 7.5f, 8 } });
    C_controlInputPath = pinEllipse();
    C_controlOutputPath = pinEllipse();
    C_controlInputOutputPath = pinDiamond10();
    C_numericInputPath = polygon ({ { 0, 0 }, { 15, 2 }, { 15, 7 }, { 0, 9 } });
    C_numericOutputPath = polygon ({ { 0, 2 }, { 15, 0 }, { 15, 9 }, { 0, 7 } });
    C_numericInputOutputPath = pinDiamond10();
    C_byteStreamInputPath = pinRectangle();
    C_byteStreamOutputPath = pinRectangle();
    C_byteStreamInputOutputPath = pinRectangle();
    // The straight sides run down two thirds of the height (40 / 3 of 20) before narrowing to the
    // tip at (6, 20). The receive outline is 20 wide and points left, with its tip taking the
    // first third of the width.
    C_danteDetailTransmitPath = polygon ({ { 12, 0 }, { 12, 40.0f / 3.0f }, { 6, 20 }, { 0, 40.0f / 3.0f }, { 0, 0 } });
    C_danteDetailReceivePath = polygon ({ { 20, 0 }, { 20, 12 }, { 20.0f / 3.0f, 12 }, { 0, 6 }, { 20.0f / 3.0f, 0 } });
    C_physicalInputPath = pinRectangle();
    C_physicalOutputPath = pinRectangle();

    // 2. The palette.
   #define XGUICONSTANT_ASSIGN_COLOUR(name, value) name = juce::Colour ((juce::uint32) value);
    XGUICONSTANT_COLOURS (XGUICONSTANT_ASSIGN_COLOUR)

    // 3. The Dante overview marker and the colours that come with it.
    C_danteOverviewIOPath = polygon ({ { 257, 50 }, { 267, 40 }, { 267, 60 } });
    XGUICONSTANT_LATE_COLOURS (XGUICONSTANT_ASSIGN_COLOUR)
   #undef XGUICONSTANT_ASSIGN_COLOUR

    // 4 and 5. Images; a missing one stays null and keeps its size members.
   #define XGUICONSTANT_LOAD_SIZED_IMAGE(name, resource, widthName, heightName) \
        name = XloadImageResource (resource); \
        if (name.isValid()) { widthName = name.getWidth(); heightName = name.getHeight(); }
    XGUICONSTANT_SIZED_IMAGES (XGUICONSTANT_LOAD_SIZED_IMAGE)
   #undef XGUICONSTANT_LOAD_SIZED_IMAGE

   #define XGUICONSTANT_LOAD_PLAIN_IMAGE(name, resource) name = XloadImageResource (resource);
    XGUICONSTANT_PLAIN_IMAGES (XGUICONSTANT_LOAD_PLAIN_IMAGE)
   #undef XGUICONSTANT_LOAD_PLAIN_IMAGE

    // 6. The cursor.
    C_customStopCursorImageData = XloadImageResource ("StopCursor_png");

    // Without a valid image the pointer stays null, which XgetStopCursor answers with the normal
    // cursor. The hotspot is the image pixel (10, 10).
    if (C_customStopCursorImageData.isValid())
        C_customStopCursorPtr = new juce::MouseCursor (C_customStopCursorImageData, 10, 10);
}

void XGUIConstant::XreleaseConstant()
{
    // Afterwards everything is as it was before start-up.
   #define XGUICONSTANT_CLEAR_COLOUR(name, value) name = juce::Colour();
    XGUICONSTANT_COLOURS (XGUICONSTANT_CLEAR_COLOUR)
    XGUICONSTANT_LATE_COLOURS (XGUICONSTANT_CLEAR_COLOUR)
   #undef XGUICONSTANT_CLEAR_COLOUR

   #define XGUICONSTANT_DELETE_PATH(name) delete name; name = nullptr;
    XGUICONSTANT_PATHS (XGUICONSTANT_DELETE_PATH)
   #undef XGUICONSTANT_DELETE_PATH
    delete C_danteOverviewIOPath;
    // The null matters because XinitializeConstant releases first: a stale pointer would be
    // deleted a second time there. This path is not a row of XGUICONSTANT_PATHS, so it is handled
    // by hand.
    C_danteOverviewIOPath = nullptr;

    delete C_customStopCursorPtr;
    C_customStopCursorPtr = nullptr;
    C_customStopCursorImageData = {};

   #define XGUICONSTANT_DROP_SIZED_IMAGE(name, resource, widthName, heightName) name = {};
    XGUICONSTANT_SIZED_IMAGES (XGUICONSTANT_DROP_SIZED_IMAGE)
   #undef XGUICONSTANT_DROP_SIZED_IMAGE

   #define XGUICONSTANT_DROP_PLAIN_IMAGE(name, resource) name = {};
    XGUICONSTANT_PLAIN_IMAGES (XGUICONSTANT_DROP_PLAIN_IMAGE)
   #undef XGUICONSTANT_DROP_PLAIN_IMAGE
}

juce::Image XGUIConstant::XloadImageResource (const juce::String& resourceName)
{
    // Calling an empty std::function would throw, so a cleared loader is treated like a missing
    // resource.
    if (resourceName.isEmpty() || ! C_resourceLoader)
        return {};

    // The block has to outlive the decoding below, which reads straight from its memory.
    const auto bytes = C_resourceLoader (resourceName);

    if (bytes.getSize() == 0)
        return {};

    // Decoded from the bytes themselves: the cache keys on the data address, which a copied
    // block does not keep.
    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}

juce::MouseCursor XGUIConstant::XgetStopCursor()
{
    if (C_customStopCursorPtr != nullptr)
        return *C_customStopCursorPtr;

    return juce::MouseCursor (juce::MouseCursor::NormalCursor);
}
