#include "gui/schematic/SchematicFixtures.h"

using namespace SchematicFixtures;

namespace
{
    /** A grid box as the Dante detail view lays its channels out: stacked rows and columns. */
    class GridView : public XGUIConnectivityComponent
    {
    public:
        explicit GridView (XComponent* model) : XGUIConnectivityComponent (model)
        {
            inputLayoutMode = outputLayoutMode = 5;
            firstPointOffsetX = firstPointOffsetY = 10;
            pointSizeMode = 3;
        }
    };

    /** Renders into an image and counts the clip tests of areas that lie wholly outside the
        clip: each is a piece of drawing the repaint asked for and could not show. */
    struct CountingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
    {
        CountingRenderer (const juce::Image& image, juce::Rectangle<int> clip)
            : juce::LowLevelGraphicsSoftwareRenderer (image, {}, juce::RectangleList<int> (clip))
        {
        }

        bool clipRegionIntersects (const juce::Rectangle<int>& r) override
        {
            if (! r.intersects (getClipBounds()))
                ++outside;

            return juce::LowLevelGraphicsSoftwareRenderer::clipRegionIntersects (r);
        }

        int outside = 0;
    };

    juce::Image paintedImageOf (juce::Component& view)
    {
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g (image);
        view.paint (g);
        return image;
    }
}

class XGUIConnectivityLayoutTest : public SchematicTest
{
protected:
    /** The view of a 200 wide box with its labels, in an open editor. */
    XGUIConnectivityComponent* wideBoxView (int inputs, int outputs)
    {
        openEditor();
        auto* module = addModule (0, 0, inputs, outputs);
        module->width = 200;
        module->sendSynchronousChangeMessage();
        return viewOf (module);
    }

    /** Takes the first input point off the model (as a smaller channel count does). */
    static void dropFirstInput (GuiTestModule* module)
    {
        std::unique_ptr<RUZ> gone (module->inputPoints.removeAndReturn (0));
        --module->inputCount;

        for (int i = 0; i < module->inputPoints.size(); ++i)
        {
            module->inputPoints[i]->XsetPointIndex (i);

            if (auto* link = dynamic_cast<XLink*> (module->inputPoints[i]->inputLink))
                link->destinationIndex = i;
        }

        gone->XdisconnectComponent();
    }
};

TEST_F (XGUIConnectivityLayoutTest, PointsAreLaidOutAlongTheEdgesAndSizeTheBox)
{
    openEditor();
    auto* empty = addModule (0, 0, 0, 0);
    auto* a = addModule (0, 200, 3, 2);
    auto* view = viewOf (a);

    // An empty box still reserves one row: 10 + 35 + 9 = 54, cut to 50.
    EXPECT_EQ (viewOf (empty)->minimumHeight, 50);

    EXPECT_EQ (view->inputPoints[0]->getBounds(), juce::Rectangle<int> (3, 35, 15, 10));
    EXPECT_EQ (view->inputPoints[2]->getBounds(), juce::Rectangle<int> (3, 55, 15, 10));
    EXPECT_EQ (view->outputPoints[1]->getBounds(), juce::Rectangle<int> (100 - 3 - 15, 45, 15, 10));
    EXPECT_EQ (view->minimumHeight, 80);   // three inputs: 10 * 4 + 35 + 9 = 84, cut to 80
}

TEST_F (XGUIConnectivityLayoutTest, AChangedPointListKeepsTheViewsAndLinksOfThePointsThatStay)
{
    openEditor();
    auto* a = addModule (0, 100, 0, 1);
    auto* b = addModule (400, 300, 3, 0);
    connect (a, 0, b, 2);
    auto* view = viewOf (b);
    const auto before = view->inputPoints;
    auto* link = linkView (a, 0);
    ASSERT_EQ (link->endY, 360);   // 300 + 35 + 20 + 10, snapped down

    // A point added at the end: every existing view stays.
    b->addPoint (0, 0, "in 4");
    b->sendSynchronousChangeMessage();
    ASSERT_EQ (view->inputPoints.size(), 4);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (view->inputPoints[i], before[i]);

    // The first point removed: the others keep their views, move up a row and take their
    // links along.
    dropFirstInput (b);
    b->sendSynchronousChangeMessage();
    ASSERT_EQ (view->inputPoints.size(), 3);
    EXPECT_EQ (view->inputPoints[0], before[1]);
    EXPECT_EQ (view->inputPoints[1], before[2]);
    EXPECT_EQ (view->inputPoints[1]->getY(), 45);
    EXPECT_EQ (view->inputPoints[1]->inputLink, link);
    EXPECT_EQ (link->endY, 350);
    EXPECT_EQ (link->XgetModelLink()->endY, link->endY);
}

TEST_F (XGUIConnectivityLayoutTest, EveryPointHasAViewAndNoneIsLostOnAStoppedRebuild)
{
    // Beyond 256 a side too (a Dante device has as many points as its unit has channels).
    openEditor();
    auto* a = addModule (0, 0, 300, 300);
    auto* view = viewOf (a);
    EXPECT_EQ (view->inputPoints.size(), 300);
    EXPECT_EQ (view->outputPoints.size(), 300);
    EXPECT_EQ (view->shownInputCount, 300);
    EXPECT_EQ (view->getNumChildComponents(), 600);
    ASSERT_NE (view->outputPoints[299], nullptr);
    EXPECT_EQ (view->outputPoints[299]->getParentComponent(), view);

    // A rebuild that meets a hole in the model's list stops, logs, and deletes the views it did
    // not reuse (the sanitizer run would report a lost one).
    auto* b = addModule (0, 400, 20, 0);
    auto* viewB = viewOf (b);
    delete b->inputPoints[5];
    b->inputPoints.set (5, nullptr);
    b->sendSynchronousChangeMessage();
    EXPECT_GE (countLog ("XGUIConnectivityComponent::xreConstructIOPoints: Datamodel array has nullpot"), 1);
    EXPECT_GE (countLog ("XGUIConnectivityComponent::XobtainDataFromModel: Error reconstructing input array"), 1);
    EXPECT_EQ (viewB->inputPoints.size(), 5);
    EXPECT_EQ (viewB->shownInputCount, 20);   // left as it was

    // With the hole filled the side is whole again.
    b->inputPoints.set (5, dynamic_cast<RUZ*> (XBaseObject::XcreateObject (80000, b, nullptr)));
    b->inputPoints[5]->XsetPointIndex (5);
    b->sendSynchronousChangeMessage();
    EXPECT_EQ (viewB->inputPoints.size(), 20);
}

TEST_F (XGUIConnectivityLayoutTest, APointWithoutAViewLeavesAGapInTheArrayButNotInTheLayout)
{
    auto* a = addModule (0, 0, 3, 0);
    a->inputPoints[1]->viewObjectID = C_noObjectID;
    openEditor();
    auto* view = viewOf (a);
    ASSERT_EQ (view->inputPoints.size(), 3);
    EXPECT_EQ (view->inputPoints[1], nullptr);
    EXPECT_EQ (view->inputPoints[2]->getY(), 45);
}

TEST_F (XGUIConnectivityLayoutTest, GridRowsAreFoundByPositionWithTheGapBelongingToNone)
{
    registrations.replace ("XGUIDSPModuleComponent", [] (const void* data) -> XBaseObject*
    {
        return new GridView (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (const_cast<void*> (data))));
    });
    auto* a = addModule (0, 0, 3, 2);
    openEditor();
    auto* view = viewOf (a);

    EXPECT_EQ (view->XgetInputPointAtPosition (9, 0), nullptr);
    EXPECT_EQ (view->XgetInputPointAtPosition (10, 0), view->inputPoints[0]);
    EXPECT_EQ (view->XgetInputPointAtPosition (22, 0), view->inputPoints[0]);
    EXPECT_EQ (view->XgetInputPointAtPosition (23, 0), view->inputPoints[1]);
    EXPECT_EQ (view->XgetInputPointAtPosition (49, 0), nullptr);   // past the last row
    EXPECT_EQ (view->XgetOutputPointAtPosition (23, 0), view->outputPoints[1]);

    // Stacked rows span the box; columns its height.
    EXPECT_EQ (view->inputPoints[1]->getBounds(), juce::Rectangle<int> (0, 23, view->getWidth() - 10, 12));
    EXPECT_EQ (view->outputPoints[1]->getBounds(), juce::Rectangle<int> (23, 0, 12, view->getHeight() - 10));
}

TEST_F (XGUIConnectivityLayoutTest, PhysicalChannelsGetABandAndLimeLabels)
{
    auto* view = wideBoxView (6, 0);
    view->physicalInputCount = 4;
    ASSERT_EQ (view->getHeight(), 110);

    auto image = paintedImageOf (*view);
    // The band: from x 18, from y 34, 10 x 4 + 2 = 42 high (the box would allow 72).
    EXPECT_EQ (image.getPixelAt (150, 40), image.getPixelAt (150, 74));
    EXPECT_NE (image.getPixelAt (150, 78), image.getPixelAt (150, 40));

    using TestImages::hasColour;
    EXPECT_TRUE (hasColour (image, juce::Colours::lime, { 18, 34, 60, 10 }));     // label 1, physical
    EXPECT_FALSE (hasColour (image, juce::Colours::lime, { 18, 74, 60, 10 }));    // label 5, not physical
    EXPECT_TRUE (hasColour (image, juce::Colours::white, { 18, 74, 60, 10 }));
}

TEST_F (XGUIConnectivityLayoutTest, SelectingABoxSelectsItsPointsAndTheRubberBandReachesPointsAndLinks)
{
    openEditor();
    auto* a = addModule (0, 100, 1, 2);
    auto* b = addModule (400, 100, 1, 0);
    connect (a, 0, b, 0);

    editor->XguiComponentSingleSelectRequestHandler (viewOf (a));
    EXPECT_EQ (editor->selectedIOs.size(), 3);
    EXPECT_TRUE (editor->selectedLinkEnds.contains (linkView (a, 0)));

    editor->xdeSelectAll();
    EXPECT_TRUE (editor->selectedIOs.isEmpty());
    EXPECT_FALSE (outputView (a, 0)->selectState);

    // A band that wholly holds b's input point but not the box catches the point alone.
    auto* input = inputView (b, 0);
    const int left = 400 + input->x - 2, top = 100 + input->y - 2;
    EXPECT_TRUE (viewOf (b)->XcheckMultipleSelect (left, top, left + 20, top + 14, true));
    EXPECT_TRUE (editor->selectedIOs.contains (input));
    EXPECT_FALSE (editor->selectedComponents.contains (viewOf (b)));
}

TEST_F (XGUIConnectivityLayoutTest, ARepaintOfPartOfALargeBlockDrawsOnlyTheRowsItReachesAndTheSamePixels)
{
    auto* view = wideBoxView (1024, 1024);
    ASSERT_GT (view->getHeight(), 10000);

    const juce::Rectangle<int> band (0, 5000, view->getWidth(), 100);
    const auto whole = paintedImageOf (*view);
    juce::Image part (juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
    CountingRenderer renderer (part, band);

    {
        juce::Graphics g (renderer);
        view->paint (g);
    }

    // Before, each of the 2,048 labels reached the renderer; now only a few pieces of the box's
    // frame lie outside the band.
    EXPECT_LT (renderer.outside, 16);

    // The rows inside the box's frame (whose smoothed outer edge the renderer shades one step
    // apart under another clip) come out as in a whole repaint.
    int differing = 0, inked = 0;

    for (int y = band.getY(); y < band.getBottom(); ++y)
        for (int x = 2; x < band.getRight() - 2; ++x)
        {
            differing += whole.getPixelAt (x, y) != part.getPixelAt (x, y) ? 1 : 0;
            inked += part.getPixelAt (x, y) != juce::Colours::transparentBlack ? 1 : 0;
        }

    EXPECT_EQ (differing, 0);
    EXPECT_GT (inked, 0) << "the band shows its labels";
}
