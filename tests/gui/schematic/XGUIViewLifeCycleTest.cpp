#include "gui/schematic/SchematicFixtures.h"

using namespace SchematicFixtures;

class XGUIViewLifeCycleTest : public SchematicTest {};

TEST_F (XGUIViewLifeCycleTest, OpeningAnEditorBuildsBoxesPointsAndAttachedLinks)
{
    auto* a = addModule (0, 100, 1, 2);
    auto* b = addModule (400, 200, 2, 1);
    auto* link = connect (a, 0, b, 1);
    ASSERT_NE (link, nullptr);
    openEditor();

    auto* viewA = viewOf (a);
    auto* viewB = viewOf (b);
    ASSERT_NE (viewA, nullptr);
    ASSERT_NE (viewB, nullptr);
    EXPECT_EQ (viewA->inputPoints.size(), 1);
    EXPECT_EQ (viewA->outputPoints.size(), 2);
    EXPECT_EQ (viewB->inputPoints.size(), 2);
    EXPECT_EQ (viewA->getParentComponent(), editor.get());
    EXPECT_EQ (viewA->getBounds(), juce::Rectangle<int> (0, 100, 100, 70));   // two outputs need 70

    // The link view belongs to the start point, sits on the canvas and is tied to its end point.
    auto* linkViewA = linkView (a, 0);
    ASSERT_NE (linkViewA, nullptr);
    EXPECT_EQ (linkViewA->model, link);
    EXPECT_EQ (linkViewA->getParentComponent(), editor.get());
    EXPECT_EQ (linkViewA->sourceView, viewA);
    EXPECT_EQ (linkViewA->destinationView, viewB);
    EXPECT_EQ (viewB->inputPoints[1]->inputLink, linkViewA);
    EXPECT_EQ (linkViewA->routeKind, 2);
    EXPECT_TRUE (link->hasRoutePoints);
}

TEST_F (XGUIViewLifeCycleTest, OpeningStacksTheBoxesInDisplayOrderUnderTheLinksInTheOrderTheyWereMade)
{
    // Links run forward, backward and between the same boxes twice.
    auto* a = addModule (0, 100, 2, 2);
    auto* b = addModule (400, 100, 2, 2);
    auto* c = addModule (800, 100, 2, 2);
    c->displayOrder = 0;
    a->displayOrder = 1;
    b->displayOrder = 2;
    ASSERT_NE (connect (a, 0, b, 0), nullptr);
    ASSERT_NE (connect (a, 1, c, 0), nullptr);
    ASSERT_NE (connect (c, 1, a, 1), nullptr);
    ASSERT_NE (connect (b, 0, c, 1), nullptr);
    openEditor();

    std::vector<juce::Component*> expected { viewOf (c), viewOf (a), viewOf (b) };

    for (auto* box : { c, a, b })
        for (int output = 0; output < 2; ++output)
            for (auto* link : outputView (box, output)->outputLinks)
                expected.push_back (dynamic_cast<juce::Component*> (link));

    ASSERT_EQ (expected.size(), 7u);
    std::vector<juce::Component*> stacked;

    for (auto* child : editor->getChildren())
        stacked.push_back (child);

    EXPECT_EQ (stacked, expected);

    for (auto* child : stacked)
        EXPECT_TRUE (child->isVisible());

    // A box added afterwards goes over the boxes and under the links.
    auto* d = addModule (0, 400, 1, 1);
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (editor->getIndexOfChildComponent (viewOf (d)), 3);
}

TEST_F (XGUIViewLifeCycleTest, ViewsFollowModelChangesAdditionsAndRemovalsAndUndoBringsThemBack)
{
    openEditor();
    auto* a = addModule (0, 100, 1, 1);
    auto* b = addModule (400, 100, 1, 1);
    ASSERT_NE (viewOf (a), nullptr);
    ASSERT_NE (viewOf (b), nullptr);

    // A model change moves the box.
    a->x = 30;
    a->y = 50;
    a->sendChangeMessage();
    ASSERT_TRUE (pumpUntil ([&] { return viewOf (a)->getPosition() == juce::Point<int> (30, 50); }));

    auto* link = connect (a, 0, b, 0);
    ASSERT_NE (link, nullptr);
    ASSERT_NE (linkView (a, 0), nullptr);
    EXPECT_EQ (inputView (b, 0)->inputLink, linkView (a, 0));

    // Deleting the destination removes its box and the link view that ended there.
    const auto idB = b->componentID;
    editor->XguiComponentSingleSelectRequestHandler (viewOf (b));
    editor->XguiComponentDeleteRequestHandler();
    EXPECT_EQ (editor->XgetChildComponent (idB), nullptr);
    EXPECT_TRUE (outputView (a, 0)->outputLinks.isEmpty());

    // Undo brings the box and the link back, attached again.
    document->XperformUndoAction();
    auto* restored = editor->XgetChildComponent (idB);
    ASSERT_NE (restored, nullptr);
    auto* back = linkView (a, 0);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->destinationView, restored);
    EXPECT_EQ (dynamic_cast<XGUIConnectivityComponent*> (restored)->inputPoints[0]->inputLink, back);
}

TEST_F (XGUIViewLifeCycleTest, AViewOutlivesItsModelAndAModelOutlivesItsView)
{
    openEditor();
    auto* model = addModule (10, 10, 1, 1, testModuleID, false);
    std::unique_ptr<GuiTestModule> owned (model);

    // Model freed first: the view forgets it and keeps working without it.
    {
        std::unique_ptr<XBaseObject> object (XBaseObject::XcreateObject (500000, editor.get(), model));
        auto* view = dynamic_cast<XGUIConnectivityComponent*> (object.get());
        ASSERT_NE (view, nullptr);
        auto* pointView = view->inputPoints[0];
        owned.reset();
        EXPECT_EQ (view->model, nullptr);
        EXPECT_EQ (pointView->model, nullptr);

        juce::Image image (juce::Image::ARGB, 120, 80, true);
        juce::Graphics g (image);
        view->paint (g);
        EXPECT_EQ (image.getPixelAt (50, 40).getAlpha(), 0);   // nothing drawn

        view->XstartMoveResize();
        view->XdragMoveResize (10, 10, 0, 0, true);
        EXPECT_EQ (countLog ("XGUISizableComponent->XsetComponentSizeAndPosition : Null data model"), 1);
    }

    // View freed first: the model no longer lists it.
    auto second = std::unique_ptr<GuiTestModule> (addModule (10, 10, 1, 0, testModuleID, false));
    {
        std::unique_ptr<XBaseObject> view (XBaseObject::XcreateObject (500000, editor.get(), second.get()));
        ASSERT_EQ (second->destroyedListeners.size(), 1);
        EXPECT_EQ (second->inputPoints[0]->listeners.size(), 1);
    }
    EXPECT_TRUE (second->destroyedListeners.isEmpty());
    EXPECT_TRUE (second->inputPoints[0]->listeners.isEmpty());
}

TEST_F (XGUIViewLifeCycleTest, BoxesPaintTheirFillBorderAndSelectionHighlights)
{
    openEditor();
    auto* a = addModule (0, 0, 0, 0);
    auto* view = viewOf (a);
    ASSERT_NE (view, nullptr);

    auto snapshot = [view]
    {
        juce::Image image (juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
        juce::Graphics g (image);
        view->paint (g);
        return image;
    };

    // Plain: the module fill inside, the border line on the edge.
    auto plain = snapshot();
    EXPECT_EQ (plain.getPixelAt (50, 40), XGUIConstant::C_dspModuleDefaultBaseColour);
    EXPECT_NE (plain.getPixelAt (50, 1), XGUIConstant::C_dspModuleDefaultBaseColour);

    // Selected: an orange frame; preset-highlighted only: a red one.
    editor->XguiComponentSingleSelectRequestHandler (view);
    EXPECT_EQ (snapshot().getPixelAt (50, 1), juce::Colours::orange);
    view->XsetPresetHighlightState (true);
    EXPECT_EQ (snapshot().getPixelAt (50, 1), juce::Colours::orange);
    editor->xdeSelectAll();
    EXPECT_EQ (snapshot().getPixelAt (50, 1), juce::Colours::red);

    // "Transparent" in any case: no fill and no border, whatever the defaults say.
    view->XsetPresetHighlightState (false);
    view->baseColour = juce::Colours::transparentBlack;
    a->borderColourName = "TRANSPARENT";
    view->XobtainDataFromModel();
    auto clear = snapshot();
    EXPECT_EQ (clear.getPixelAt (50, 40).getAlpha(), 0);
    EXPECT_EQ (clear.getPixelAt (50, 1).getAlpha(), 0);

    // An unknown colour name falls back to the default.
    a->borderColourName = "NoSuchColour";
    view->XobtainDataFromModel();
    EXPECT_EQ (view->borderColour, XGUIConstant::C_componentDefaultBorderColour);
}

TEST_F (XGUIViewLifeCycleTest, SizesBelowTheMinimumAreRaisedAndWrittenBack)
{
    auto* a = addModule (0, 0, 8, 2);
    a->width = 5;
    a->height = 5;
    openEditor();
    auto* view = viewOf (a);

    // 8 inputs on the left at pitch 10 from offset 35: 10 * 9 + 35 + 9 = 134, cut to 130.
    EXPECT_EQ (view->minimumHeight, 130);
    EXPECT_EQ (view->minimumWidth, 80);
    EXPECT_EQ (a->width, 80);
    EXPECT_EQ (a->height, 130);
}
