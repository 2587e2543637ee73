#include "gui/schematic/SchematicFixtures.h"

using namespace SchematicFixtures;

class XGUILinkRoutingTest : public SchematicTest
{
protected:
    /** Moves the selected boxes by a whole gesture, the way the editor applies a drag. */
    void moveSelection (int dx, int dy)
    {
        editor->XguiComponentStartMoveResizeRequestHandler();
        editor->XmouseFilterEventHandler (QUELTO_MOUSE_EVENT_MOVE_RESIZE, dx, dy, 0, 0);
        editor->XguiComponentEndMoveResizeRequestHandler();
    }

    /** An opened canvas with two boxes, the first linked to the second: the link's view. */
    XGUILink* openWithALink()
    {
        auto* a = addModule (0, 100, 0, 1);
        auto* b = addModule (400, 300, 1, 0);
        connect (a, 0, b, 0);
        openEditor();
        return linkView (a, 0);
    }

    /** A drawable whose origin is not at its top left: a rectangle far from its corner in it. */
    struct OffsetDrawable
    {
        OffsetDrawable() { corner.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (500.0f, 600.0f, 20.0f, 20.0f))); composite.addAndMakeVisible (corner); }
        juce::DrawableComposite composite;
        juce::DrawableRectangle corner;
    };
};

TEST_F (XGUILinkRoutingTest, ForwardLinksTakeTheFirstFreeLaneAndLevelOnesGoStraight)
{
    openEditor();
    auto* a = addModule (0, 100, 0, 2);      // outputs attach at x 100, y 140 and 150
    auto* b = addModule (400, 200, 2, 0);    // inputs attach at x 400, y 240 and 250
    auto* c = addModule (400, 100, 1, 0);    // input level with a's first output

    connect (a, 0, b, 0);
    connect (a, 1, b, 1);
    EXPECT_EQ (cornersOf (linkView (a, 0)), "kind 2 (130,140) (130,240)");
    EXPECT_EQ (cornersOf (linkView (a, 1)), "kind 2 (140,150) (140,250)");

    connect (a, 0, c, 0);
    EXPECT_EQ (cornersOf (linkView (a, 0, 1)), "kind 1 ");
    EXPECT_EQ (linkView (a, 0, 1)->startX, 100);
    EXPECT_EQ (linkView (a, 0, 1)->endX, 400);

    // The route is written into the model link at once.
    auto* model = linkView (a, 0)->XgetModelLink();
    EXPECT_EQ (model->linkType, 2);
    EXPECT_EQ (model->routePointCount, 2);
    EXPECT_EQ (model->routeX[0], 130);
    EXPECT_EQ (model->routeY[1], 240);
}

TEST_F (XGUILinkRoutingTest, AMovedEndStraightensALevelLinkAndRestoresItsLaneAfterwards)
{
    openEditor();
    auto* a = addModule (0, 100, 0, 1);
    auto* b = addModule (400, 200, 1, 0);
    connect (a, 0, b, 0);
    auto* link = linkView (a, 0);
    ASSERT_EQ (cornersOf (link), "kind 2 (130,140) (130,240)");

    editor->XguiComponentSingleSelectRequestHandler (viewOf (b));
    ASSERT_TRUE (editor->selectedLinkEnds.contains (link));

    moveSelection (0, -100);
    EXPECT_EQ (b->y, 100);
    EXPECT_EQ (cornersOf (link), "kind 1 ");

    moveSelection (0, 60);
    EXPECT_EQ (b->y, 160);
    EXPECT_EQ (cornersOf (link), "kind 2 (130,140) (130,200)");
    EXPECT_EQ (link->XgetModelLink()->routeY[1], 200);
}

TEST_F (XGUILinkRoutingTest, BackwardAndInOutLinksAreRoutedAroundTheBoxes)
{
    openEditor();
    auto* a = addModule (400, 100, 0, 1);    // output at 500, 140
    auto* b = addModule (100, 300, 1, 0);    // input at 100, 340
    connect (a, 0, b, 0);
    EXPECT_EQ (cornersOf (linkView (a, 0)), "kind 3 (530,140) (530,170) (90,170) (90,340)");

    // Above: the lane over the source's top, and the destination lane left of its inputs.
    auto* high = addModule (100, 0, 1, 0);   // input at 100, 40
    connect (a, 0, high, 0);
    EXPECT_EQ (cornersOf (linkView (a, 0, 1)), "kind 3 (530,140) (530,90) (90,90) (90,40)");

    // From an input-and-output point: one lane on the left side, also towards the right.
    auto* io = addModule (100, 500, 0, 0);
    io->addPoint (2, 0, "io");
    io->sendSynchronousChangeMessage();
    auto* right = addModule (400, 600, 1, 0);
    ASSERT_NE (io->inputPoints[0]->XcreateNewInputAndOutputSourceLink (io->componentID, 0, right->componentID, 0), nullptr);
    auto* inOut = dynamic_cast<XGUILink*> (inputView (io, 0)->inOutSourceLinks[0]);
    ASSERT_NE (inOut, nullptr);
    EXPECT_EQ (inOut->startKind, 1);
    EXPECT_EQ (cornersOf (inOut), "kind 2 (60,540) (60,640)");
}

TEST_F (XGUILinkRoutingTest, RoutingEdgeCases)
{
    openEditor();
    auto* a = addModule (0, 100, 0, 1);
    auto* b = addModule (400, 200, 1, 0);
    connect (a, 0, b, 0);
    auto* link = linkView (a, 0);

    // Corners off the grid are rounded to the nearest grid line on the next routing pass.
    setCorners (link, 3, { { 133, 140 }, { 137, 175 }, { 262, 175 }, { 268, 240 } });

    link->xautoRouteLink();
    EXPECT_EQ (cornersOf (link), "kind 3 (130,140) (140,180) (260,180) (270,240)");

    // An end index the destination no longer has: no routing, the shape stays, the error is logged.
    clearLog();
    link->XgetModelLink()->destinationIndex = 7;
    link->xautoRouteLink();
    EXPECT_EQ (cornersOf (link), "kind 3 (130,140) (140,180) (260,180) (270,240)");
    EXPECT_EQ (countLog ("XGUIConnectivityComponent::XgetInputPointContainerPosition: Error getting input Point index:7"), 1);
}

TEST_F (XGUILinkRoutingTest, RoutesSurviveSavingAndReloading)
{
    auto* a = addModule (0, 100, 0, 2);
    auto* b = addModule (400, 200, 2, 0);
    auto* back = addModule (0, 400, 1, 0);
    openEditor();
    connect (a, 0, b, 0);
    connect (a, 1, back, 0);
    const auto forward = cornersOf (linkView (a, 0));
    const auto backward = cornersOf (linkView (a, 1));
    ASSERT_EQ (linkView (a, 1)->routeKind, 3);

    auto xml = juce::parseXML (writeElement (*document));
    ASSERT_NE (xml, nullptr);
    editor.reset();
    document = std::make_unique<GuiTestDocument>();
    ASSERT_TRUE (document->XloadXML (xml.get()));
    openEditor();

    auto* reloadedA = document->children[0];
    EXPECT_EQ (cornersOf (linkView (reloadedA, 0)), forward);
    EXPECT_EQ (cornersOf (linkView (reloadedA, 1)), backward);
    EXPECT_NE (linkView (reloadedA, 0)->XgetModelLink()->linkType, 0);
}

namespace
{
    /** A software renderer that notes the size of the clip each filled shape is rasterised in. */
    class ClipRecordingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

        void fillPath (const juce::Path& path, const juce::AffineTransform& transform) override
        {
            tallestClip = juce::jmax (tallestClip, getClipBounds().getHeight());
            widestClip = juce::jmax (widestClip, getClipBounds().getWidth());
            ++fills;
            juce::LowLevelGraphicsSoftwareRenderer::fillPath (path, transform);
        }

        int tallestClip = 0, widestClip = 0, fills = 0;
    };
}

TEST_F (XGUILinkRoutingTest, ALinkAndItsThumbsArePaintedWithinTheirRoutesNotOverTheWholeCanvas)
{
    // Two small boxes near the top left corner of a 3000 x 2000 canvas, linked forwards and
    // backwards, the links selected so that their corner thumbs show.
    openEditor();
    auto* a = addModule (0, 100, 1, 1);
    auto* b = addModule (400, 200, 1, 1);
    connect (a, 0, b, 0);
    connect (b, 0, a, 0);
    auto* forward = linkView (a, 0);
    auto* backward = linkView (b, 0);
    ASSERT_NE (forward, nullptr);
    ASSERT_NE (backward, nullptr);
    editor->XguiLinkMultipleSelectRequestHandler (forward);
    editor->XguiLinkMultipleSelectRequestHandler (backward);

    // Each link view covers its route, not the canvas.
    for (auto* link : { forward, backward })
    {
        const auto route = link->getDrawableBounds().getSmallestIntegerContainer();
        EXPECT_EQ (link->getBounds(), route);
        EXPECT_LT (route.getWidth(), 700);
        EXPECT_LT (route.getHeight(), 300);
    }

    ASSERT_NE (forward->cornerThumbs[0], nullptr);
    ASSERT_EQ (forward->cornerThumbs[0]->getParentComponent(), editor.get());

    // One paint of the whole canvas: every shape is filled inside the bounds of the view that
    // paints it (a drawable left unclipped rasterised its fill and its stroke over the region
    // being repainted, for every link and every thumb).
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    ClipRecordingRenderer renderer (image);
    juce::Graphics g (renderer);
    editor->paintEntireComponent (g, true);

    EXPECT_GT (renderer.fills, 4);
    EXPECT_LT (renderer.tallestClip, 300);
    EXPECT_LT (renderer.widestClip, 700);

    // What is drawn stays: the forward link's first leg is drawn black on the canvas.
    const auto onLeg = image.getPixelAt (forward->startX + 10, forward->startY);
    EXPECT_GT (onLeg.getAlpha(), 0);
    EXPECT_LT (onLeg.getBrightness(), 0.5f);
}

// Every thumb a selection shows (a box's four corners, a link's corners) lies 8 x 8 at its corner,
// follows a move of the box, paints exactly the pixels a filled rectangle drawable of its colour
// paints there, and takes presses over its whole square.
TEST_F (XGUILinkRoutingTest, ThumbsLieAtTheirCornersAndPaintAsFilledRectanglesOfTheirColour)
{
    // A large selection makes, moves and deletes tens of thousands of thumbs: a thumb holds no
    // path to build, stroke and fit again at each of those.
    static_assert (! std::is_base_of_v<juce::Drawable, XGUIThumb>);

    openEditor();
    auto* a = addModule (100, 100, 0, 1);
    auto* b = addModule (500, 300, 1, 0);
    connect (a, 0, b, 0);
    auto* box = viewOf (b);
    auto* link = linkView (a, 0);
    ASSERT_NE (box, nullptr);
    ASSERT_NE (link, nullptr);
    editor->XguiComponentMultipleSelectRequestHandler (box);
    editor->XguiLinkMultipleSelectRequestHandler (link);
    ASSERT_EQ (cornersOf (link), "kind 2 (230,140) (230,340)");
    editor->setVisible (true);   // so that the canvas finds what lies under a point

    auto paintedPixels = [] (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, XGUIThumb::C_size, XGUIThumb::C_size, true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
        juce::String pixels;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                pixels << image.getPixelAt (x, y).toDisplayString (true) << " ";

        return pixels;
    };

    auto check = [&] (XGUIThumb* thumb, juce::Point<int> corner, bool shown, const char* which)
    {
        SCOPED_TRACE (which);
        ASSERT_NE (thumb, nullptr);
        EXPECT_EQ (thumb->getParentComponent(), editor.get());
        EXPECT_EQ (thumb->isVisible(), shown);
        EXPECT_EQ (thumb->getBounds(), juce::Rectangle<int> (corner.x, corner.y, XGUIThumb::C_size, XGUIThumb::C_size));

        juce::DrawableRectangle reference;
        reference.setFill (juce::FillType (thumb->fillColour));
        reference.setStrokeThickness (0.0f);
        reference.setRectangle (juce::Parallelogram<float> (thumb->getBounds().toFloat()));
        juce::Component parent;
        parent.addChildComponent (reference);
        EXPECT_EQ (reference.getBounds(), thumb->getBounds());
        EXPECT_EQ (paintedPixels (*thumb), paintedPixels (reference));

        for (auto inside : { juce::Point<int> (0, 0), juce::Point<int> (7, 0), juce::Point<int> (0, 7), juce::Point<int> (7, 7), juce::Point<int> (3, 4) })
            EXPECT_TRUE (thumb->hitTest (inside.x, inside.y)) << inside.toString();

        if (shown)
            EXPECT_EQ (editor->getComponentAt (corner + juce::Point<int> (4, 4)), thumb);
    };

    auto checkBox = [&] (const char* when)
    {
        SCOPED_TRACE (when);
        const auto area = box->getBounds();
        const int s = XGUIThumb::C_size;
        check (box->thumbs[0].get(), area.getTopLeft(), true, "top left");
        check (box->thumbs[1].get(), { area.getRight() - s, area.getY() }, true, "top right");
        check (box->thumbs[2].get(), { area.getX(), area.getBottom() - s }, true, "bottom left");
        check (box->thumbs[3].get(), { area.getRight() - s, area.getBottom() - s }, true, "bottom right");
    };

    checkBox ("selected");
    EXPECT_EQ (box->getPosition(), juce::Point<int> (500, 300));
    check (link->cornerThumbs[0].get(), { 226, 136 }, link->cornerSelected[0], "link corner 1");
    check (link->cornerThumbs[1].get(), { 226, 336 }, link->cornerSelected[1], "link corner 2");
    EXPECT_EQ (link->cornerThumbs[2], nullptr);

    // The box moved by a drag: its thumbs go with it.
    editor->xdeSelectAll();
    editor->XguiComponentMultipleSelectRequestHandler (box);
    moveSelection (40, 20);
    ASSERT_EQ (box->getPosition(), juce::Point<int> (540, 320));
    checkBox ("moved");
}

// A link taken off the canvas and put back (as a deletion of links below it does) and one in a
// drawable parent have the bounds the framework's own path gives for the same route and stroke;
// a route changed meanwhile is followed.
TEST_F (XGUILinkRoutingTest, ALinkTakenOffAndPutBackEnclosesItsRouteAsTheFrameworksPathDoes)
{
    auto* link = openWithALink();
    ASSERT_NE (link, nullptr);

    juce::Component plain;
    juce::DrawablePath reference;

    auto referenceBounds = [&] (juce::Component& parent)
    {
        reference.setFill (link->getFill());
        reference.setStrokeFill (link->getStrokeFill());
        reference.setStrokeType (link->getStrokeType());
        reference.setPath (link->getPath());
        parent.addChildComponent (reference);
        return reference.getBounds();
    };

    const auto onCanvas = referenceBounds (plain);
    EXPECT_EQ (link->getBounds(), onCanvas);

    editor->removeChildComponent (link);
    EXPECT_EQ (link->getBounds(), onCanvas);
    editor->addChildComponent (link);
    EXPECT_EQ (link->getBounds(), onCanvas);

    // A route changed while off the canvas.
    editor->removeChildComponent (link);
    juce::Path moved (link->getPath());
    moved.applyTransform (juce::AffineTransform::translation (30.0f, 40.0f));
    link->setPath (moved);
    editor->addChildComponent (link);
    EXPECT_EQ (link->getBounds(), referenceBounds (plain));
    EXPECT_EQ (link->getBounds(), onCanvas + juce::Point<int> (30, 40));

    // In a drawable whose origin is not at its top left (the reference in one of its own made
    // the same way), then back on the canvas.
    OffsetDrawable forLink, forReference;

    forLink.composite.addChildComponent (link);
    const auto inDrawable = referenceBounds (forReference.composite);
    EXPECT_NE (inDrawable, onCanvas + juce::Point<int> (30, 40));
    EXPECT_EQ (link->getBounds(), inDrawable);

    editor->addChildComponent (link);
    EXPECT_EQ (link->getBounds(), referenceBounds (plain));
    plain.removeChildComponent (&reference);
}

// A route drawn anew (its end box dragged, its stroke thickened, an end moved) is
// stroked and enclosed as the framework's own path does for the same route and stroke: on the
// canvas, in a drawable whose origin is not at its top left, and back on the canvas.
TEST_F (XGUILinkRoutingTest, ARouteDrawnAnewIsStrokedAndEnclosedAsTheFrameworksPathDoes)
{
    auto* link = openWithALink();
    ASSERT_NE (link, nullptr);
    auto* b = dynamic_cast<GuiTestModule*> (document->children.getLast());
    ASSERT_NE (b, nullptr);
    OffsetDrawable forLink, forReference;
    juce::Component plain;
    juce::DrawablePath reference;

    auto expectAsFrameworkPath = [&] (juce::Component& referenceParent, const char* where)
    {
        SCOPED_TRACE (where);
        reference.setFill (link->getFill());
        reference.setStrokeFill (link->getStrokeFill());
        reference.setStrokeType (link->getStrokeType());
        referenceParent.addChildComponent (reference);
        reference.setPath (link->getPath());
        EXPECT_TRUE (link->getStrokePath() == reference.getStrokePath());
        EXPECT_EQ (link->getBounds(), reference.getBounds());
        EXPECT_EQ (link->getDrawableBounds(), reference.getDrawableBounds());
        EXPECT_FALSE (link->getStrokePath().isEmpty());
    };

    const auto before = link->getBounds();
    expectAsFrameworkPath (plain, "opened");

    editor->XguiComponentSingleSelectRequestHandler (viewOf (b));
    moveSelection (60, 40);
    ASSERT_EQ (b->x, 460);
    EXPECT_NE (link->getBounds(), before);
    expectAsFrameworkPath (plain, "end dragged");

    link->setStrokeThickness (4.0f);
    link->XupdatePathPosition();
    expectAsFrameworkPath (plain, "thickened");

    forLink.composite.addChildComponent (link);
    link->startY += 20;
    link->XupdatePathPosition();
    expectAsFrameworkPath (forReference.composite, "in a drawable");
    EXPECT_NE (link->getBounds(), link->getDrawableBounds().getSmallestIntegerContainer());

    editor->addChildComponent (link);
    link->startY -= 20;
    link->XupdatePathPosition();
    expectAsFrameworkPath (plain, "back on the canvas");
    plain.removeChildComponent (&reference);
}
