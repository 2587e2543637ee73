#include "gui/schematic/SchematicFixtures.h"

using namespace SchematicFixtures;

class XGUILinkEditingTest : public SchematicTest
{
protected:
    /** A press, drag and release on the link at canvas positions. */
    void press (XGUILink* link, juce::Point<int> at, juce::ModifierKeys mods = leftButton)
    {
        pressedAt = (at - link->getPosition()).toFloat();
        link->mouseDown (mouseEvent (*link, pressedAt, mods, pressedAt));
    }

    void dragTo (XGUILink* link, juce::Point<int> at)
    {
        link->mouseDrag (mouseEvent (*link, (at - link->getPosition()).toFloat(), leftButton, pressedAt));
        deliverFilteredEvent();
    }

    void release (XGUILink* link)
    {
        link->mouseUp (mouseEvent (*link, pressedAt, leftButton, pressedAt));
    }

    bool hits (XGUILink* link, juce::Point<int> at)
    {
        const auto local = at - link->getPosition();
        return link->hitTest (local.x, local.y);
    }

    /** Delivers what the canvas handed to the mouse-move filter now, instead of after 40 ms. */
    static void deliverFilteredEvent()
    {
        if (auto* filter = XMouseMoveEventFilter::C_Singleton; filter != nullptr && filter->XisEventPending())
            filter->timerCallback();
    }

    juce::Point<float> pressedAt;
};

TEST_F (XGUILinkEditingTest, HitTestFollowsTheSegmentsWithTheirTolerances)
{
    openEditor();
    auto* a = addModule (0, 100, 0, 1);
    auto* b = addModule (400, 200, 1, 0);
    connect (a, 0, b, 0);
    auto* link = linkView (a, 0);
    ASSERT_EQ (cornersOf (link), "kind 2 (130,140) (130,240)");

    struct Case { juce::Point<int> at; bool hit; };
    const Case cases[] = {
        { { 115, 140 }, true },  { { 115, 143 }, true }, { { 115, 144 }, false },   // first segment, 3 units either side
        { { 133, 140 }, true },  { { 134, 140 }, false },                           // 3 units past the corner
        { { 130, 190 }, true },  { { 133, 190 }, true }, { { 134, 190 }, false },   // the vertical lane
        { { 300, 240 }, true },  { { 300, 236 }, false },                           // last segment
        { { 99, 140 }, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hits (link, c.at), c.hit) << c.at.toString();

    // Near a corner the four-way cursor shows.
    EXPECT_TRUE (hits (link, { 128, 142 }));
    EXPECT_EQ (link->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor));

    // A tagged wire is hit only on its stubs and labels.
    link->XgetModelLink()->isTag = true;
    link->XgetModelLink()->tagName = "BUS";
    link->XobtainDataFromModel();
    link->XupdatePathPosition();
    EXPECT_TRUE (hits (link, { 150, 143 }));
    EXPECT_TRUE (hits (link, { 345, 240 }));
    EXPECT_FALSE (hits (link, { 130, 190 }));
    ASSERT_NE (link->startLabel, nullptr);
    EXPECT_EQ (link->startLabel->getBounds(), juce::Rectangle<int> (110, 135, 50, 10));
    EXPECT_EQ (link->endLabel->getBounds(), juce::Rectangle<int> (340, 235, 50, 10));
    EXPECT_EQ (link->startLabel->getParentComponent(), editor.get());
}

TEST_F (XGUILinkEditingTest, APressOnACornerDragsThatCornerAndItsPartner)
{
    openEditor();
    auto* a = addModule (0, 100, 0, 1);
    auto* b = addModule (400, 300, 1, 0);
    connect (a, 0, b, 0);
    auto* link = linkView (a, 0);

    // A press away from the corners selects them all; a press on one selects it alone.
    press (link, { 200, 340 });
    EXPECT_TRUE (link->cornerSelected[0] && link->cornerSelected[1]);
    EXPECT_FALSE (XGUILink::C_splittingLink);
    release (link);

    press (link, { 132, 142 });
    EXPECT_TRUE (link->cornerSelected[0]);
    EXPECT_FALSE (link->cornerSelected[1]);
    EXPECT_TRUE (XGUILink::C_splittingLink);
    EXPECT_TRUE (XGUILink::C_movingSingleCorner);
    EXPECT_EQ (editor->moveState, 1);

    dragTo (link, { 172, 142 });
    EXPECT_EQ (cornersOf (link), "kind 2 (170,140) (170,340)");
    release (link);
    EXPECT_FALSE (XGUILink::C_splittingLink);
    EXPECT_FALSE (XGUILink::C_movingSingleCorner);
    EXPECT_EQ (link->XgetModelLink()->routeX[0], 170);

    // One undo puts the lane back.
    document->XperformUndoAction();
    ASSERT_TRUE (pumpUntil ([&] { return link->cornerX[0] == 130; }));
}

TEST_F (XGUILinkEditingTest, DraggingTheMiddleOfAStraightLinkSplitsItIntoAStep)
{
    openEditor();
    auto* a = addModule (0, 100, 0, 1);
    auto* b = addModule (400, 100, 1, 0);
    connect (a, 0, b, 0);
    auto* link = linkView (a, 0);
    ASSERT_EQ (cornersOf (link), "kind 1 ");

    press (link, { 250, 140 });
    ASSERT_EQ (editor->selectedLinks.size(), 1);
    dragTo (link, { 253, 142 });   // not yet 5 units
    EXPECT_EQ (cornersOf (link), "kind 1 ");
    dragTo (link, { 260, 150 });
    EXPECT_EQ (cornersOf (link), "kind 3 (250,140) (250,150) (260,150) (260,140)");
    EXPECT_TRUE (link->cornerSelected[2]);
    EXPECT_TRUE (XGUILink::C_splittingLink);

    // The following drags move the new corner (and its partners) with the canvas, by the
    // distance from the press.
    dragTo (link, { 290, 170 });
    EXPECT_EQ (cornersOf (link), "kind 3 (250,140) (250,180) (300,180) (300,140)");
    release (link);
    EXPECT_EQ (link->XgetModelLink()->linkType, 3);

    // Dragging the step back to the level straightens the wire again.
    press (link, { 300, 180 });
    dragTo (link, { 300, 140 });
    release (link);
    EXPECT_EQ (cornersOf (link), "kind 1 ");
}

TEST_F (XGUILinkEditingTest, SplitsAreRefusedOnSixCornersAndWithSeveralSelectedLinks)
{
    openEditor();
    auto* a = addModule (0, 100, 0, 2);
    auto* b = addModule (400, 100, 2, 0);
    connect (a, 0, b, 0);
    connect (a, 1, b, 1);
    auto* link = linkView (a, 0);

    // Kind 4 (six corners) refuses.
    link->routeKind = 4;
    link->cornerCount = 6;
    EXPECT_FALSE (link->xsplitLink (200, 140, 240, 180));

    // Two selected links: the drag does not split.
    link->routeKind = 1;
    link->cornerCount = 0;
    editor->XguiLinkMultipleSelectRequestHandler (link);
    editor->XguiLinkMultipleSelectRequestHandler (linkView (a, 1));
    press (link, { 250, 140 }, leftWithCommand);
    release (link);
    editor->XguiLinkMultipleSelectRequestHandler (link);
    link->mouseDrag (mouseEvent (*link, (juce::Point<int> (290, 170) - link->getPosition()).toFloat(), leftButton, pressedAt));
    EXPECT_EQ (cornersOf (link), "kind 1 ");
}

TEST_F (XGUILinkEditingTest, CornersThatLineUpAreMergedWhenTheDragEnds)
{
    openEditor();
    auto* a = addModule (0, 100, 0, 1);
    auto* b = addModule (400, 300, 1, 0);
    connect (a, 0, b, 0);
    auto* link = linkView (a, 0);
    setCorners (link, 3, { { 200, 140 }, { 200, 200 }, { 200, 200 }, { 200, 340 } });

    link->XstartMoveResize();
    link->XendMoveResize();
    EXPECT_EQ (cornersOf (link), "kind 2 (200,140) (200,340)");
}

TEST_F (XGUILinkEditingTest, WireTagsShareTheNameOfTheirOutputAndMustBeUnique)
{
    openEditor();
    auto* a = addModule (0, 100, 0, 2);
    auto* b = addModule (400, 100, 3, 0);
    connect (a, 0, b, 0);
    connect (a, 1, b, 1);
    auto* first = linkView (a, 0);

    // The menu offers the tag only for the one selected output-to-input wire.
    juce::PopupMenu menu;
    editor->XguiLinkSingleSelectRequestHandler (first);
    first->XpreparePopup (&menu);
    juce::StringArray items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);

    EXPECT_EQ (items, (juce::StringArray { "110 Break wire into wire tag", "40 Delete" }));

    boxes.answer (1, "BUS");
    first->XperformPopupAction (110);
    ASSERT_TRUE (pumpUntil ([&] { return first->tagMode; }));
    EXPECT_EQ (first->tagText, "BUS");
    EXPECT_EQ (boxes.requests.back().title, "Wire Tag Name");
    EXPECT_EQ (boxes.requests.back().message, "Enter a unique name for the wire tag");

    // A second wire from the same output takes the name without asking.
    connect (a, 0, b, 2);
    auto* sibling = linkView (a, 0, 1);
    const auto asked = boxes.requests.size();
    sibling->XperformPopupAction (110);
    ASSERT_TRUE (pumpUntil ([&] { return sibling->tagMode; }));
    EXPECT_EQ (sibling->tagText, "BUS");
    EXPECT_EQ (boxes.requests.size(), asked);

    // Another output may not use the name: the warning quotes it and the wire stays plain.
    auto* other = linkView (a, 1);
    boxes.answer (1, "BUS");
    other->XperformPopupAction (110);
    EXPECT_EQ (boxes.requests.back().kind, XMessageBoxRequest::Kind::warning);
    EXPECT_EQ (boxes.requests.back().message, "\"BUS\" has already been used by another wire.\n\nPlease choose a different name.");
    pumpUntil ([] { return false; }, 50);
    EXPECT_FALSE (other->tagMode);

    // Renaming through the property renames every tagged wire of the output.
    juce::var name ("MAIN");
    EXPECT_TRUE (first->XupdatePropertyAttributes (199, name));
    ASSERT_TRUE (pumpUntil ([&] { return first->tagText == "MAIN" && sibling->tagText == "MAIN"; }));

    // Resuming makes the wire plain again.
    first->XperformPopupAction (111);
    ASSERT_TRUE (pumpUntil ([&] { return ! first->tagMode; }));
    EXPECT_EQ (first->startLabel, nullptr);
}

TEST_F (XGUILinkEditingTest, ALinkDeletedInTheMiddleOfACornerDragEndsTheDrag)
{
    openEditor();
    auto* a = addModule (0, 100, 0, 1);
    auto* b = addModule (400, 300, 1, 0);
    connect (a, 0, b, 0);
    auto* link = linkView (a, 0);
    press (link, { 130, 140 });
    ASSERT_TRUE (XGUILink::C_splittingLink);

    document->XremoveChild (b);
    EXPECT_EQ (linkView (a, 0), nullptr);
    EXPECT_FALSE (XGUILink::C_splittingLink);
    EXPECT_FALSE (XGUILink::C_movingSingleCorner);
    EXPECT_TRUE (editor->selectedLinks.isEmpty());
}
