#include "gui/schematic/SchematicFixtures.h"

#include "gui/editors/XLinkDeletionPrefetch.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace SchematicFixtures;

struct XBaseEditorTestWitness : XSelectableDisplayListener
{
    void XdisplaySelectedRequest (XBaseContainer*) override { ++selected; }
    void XdisplayZoomChangeRequest (float step) override { zooms.add (step); }
    int selected = 0;
    juce::Array<float> zooms;
};

/** Listens to the views it is given to watch until it goes. */
struct XBaseEditorViewWatch : juce::ComponentListener
{
    void watch (juce::Component& view)
    {
        view.addComponentListener (this);
        watched.add (&view);
    }

    ~XBaseEditorViewWatch() override
    {
        for (auto& view : watched)
            if (view != nullptr)
                view->removeComponentListener (this);
    }

    juce::Array<juce::Component::SafePointer<juce::Component>> watched;
};

/** Counts the watched views deleted while still children of the canvas. */
struct XBaseEditorDeletionWitness : XBaseEditorViewWatch
{
    void componentBeingDeleted (juce::Component& view) override
    {
        ++deleted;
        onCanvas += view.getParentComponent() != nullptr ? 1 : 0;
    }

    int deleted = 0, onCanvas = 0;
};

class XBaseEditorTest : public SchematicTest
{
protected:
    void SetUp() override
    {
        SchematicTest::SetUp();
        openEditor();
        editor->XaddDisplayListener (&witness);
    }

    void TearDown() override
    {
        XSystemSetting::C_Singleton.editingSimplifyCount = 0;
        SchematicTest::TearDown();
    }

    /** One whole move gesture with its steps delivered in order. */
    void gesture (std::initializer_list<std::array<int, 4>> steps)
    {
        editor->XguiComponentStartMoveResizeRequestHandler();

        for (auto& s : steps)
        {
            editor->XguiComponentDragRequestHandler (s[0], s[1], s[2], s[3]);

            if (auto* filter = XMouseMoveEventFilter::C_Singleton; filter->XisEventPending())
                filter->timerCallback();
        }

        editor->XguiComponentEndMoveResizeRequestHandler();
    }

    /** Boxes across the canvas, every other one lower, each with as many inputs and outputs. */
    std::vector<GuiTestModule*> boxRow (int count, int spacing, int points)
    {
        std::vector<GuiTestModule*> row;

        for (int i = 0; i < count; ++i)
            row.push_back (addModule (40 + spacing * i, 60 + 90 * (i % 2), points, points));

        return row;
    }

    /** A row of boxes, each feeding the next (output and input 0) and the one after it (1),
        so that links between boxes that stay are stacked among those that go and above them;
        empty when a link cannot be made. */
    std::vector<GuiTestModule*> feedingRow (int count)
    {
        const auto row = boxRow (count, 150, 2);

        for (int k = 0; k < 2; ++k)
            for (size_t i = 0; i + 1 + (size_t) k < row.size(); ++i)
                if (connect (row[i], k, row[i + 1 + (size_t) k], k) == nullptr)
                    return {};

        return row;
    }

    /** The canvas's children but thumbs, from the back. */
    juce::Array<juce::Component*> childrenButThumbs() const
    {
        juce::Array<juce::Component*> children;

        for (auto* child : editor->getChildren())
            if (dynamic_cast<XGUIThumb*> (child) == nullptr)
                children.add (child);

        return children;
    }

    XBaseEditorTestWitness witness;
};

TEST_F (XBaseEditorTest, SelectionRequests)
{
    auto* a = viewOf (addModule (0, 0, 0, 0));
    auto* b = viewOf (addModule (200, 0, 0, 0));
    auto* c = viewOf (addModule (400, 0, 0, 0));

    editor->XguiComponentSingleSelectRequestHandler (a);
    editor->XguiComponentMultipleSelectRequestHandler (b);
    editor->XguiComponentMultipleSelectRequestHandler (c);
    EXPECT_EQ (witness.selected, 1);

    // A single select of a view already in the selection keeps it all and tells nobody.
    editor->XguiComponentSingleSelectRequestHandler (b);
    EXPECT_EQ (editor->selectedComponents.size(), 3);
    EXPECT_EQ (witness.selected, 1);

    // Toggling twice leaves the view selected again; each toggle tells the listeners.
    editor->XguiComponentToggleSelectRequestHandler (b);
    EXPECT_FALSE (b->selectState);
    editor->XguiComponentToggleSelectRequestHandler (b);
    EXPECT_TRUE (b->selectState);
    EXPECT_EQ (witness.selected, 3);
    EXPECT_EQ (editor->selectedComponents.getLast(), b);

    // Thumbs lie on the canvas while a box is selected.
    ASSERT_NE (a->thumbs[3], nullptr);
    EXPECT_EQ (a->thumbs[3]->getParentComponent(), editor.get());

    // Wrong kinds are refused with a logged error, or silently for a single select.
    clearLog();
    auto* point = editor->XgetChildComponent (a->XgetComponentID());
    editor->XguiLinkDeSelectRequestHandler (point);
    editor->XguiComponentSingleSelectRequestHandler (nullptr);
    EXPECT_EQ (countLog ("XBaseEditor::XguiLinkDeSelectRequestHandler: Trying to handle non-GUI object. Skipped!"), 1);
    EXPECT_EQ (logLines().size(), 1);

    // The parent request hands over the selected views not yet in the list, in order.
    juce::Array<XBaseObject*> dragged { c };
    editor->XguiComponentParentSelectedComponentRequestHandler (dragged);
    EXPECT_EQ (dragged, (juce::Array<XBaseObject*> { c, a, b }));

    editor->xdeSelectAll();
    EXPECT_TRUE (editor->selectedComponents.isEmpty());
    EXPECT_EQ (a->thumbs[0], nullptr);
}

TEST_F (XBaseEditorTest, TheRubberBandEnclosesDownwardsAndTouchesUpwards)
{
    auto* a = viewOf (addModule (100, 100, 0, 0));
    auto* b = viewOf (addModule (300, 100, 0, 0));

    auto band = [this] (juce::Point<int> from, juce::Point<int> to)
    {
        const auto down = from.toFloat();
        editor->mouseDown (mouseEvent (*editor, down, leftButton, down));
        editor->mouseDrag (mouseEvent (*editor, to.toFloat(), leftButton, down));
        XMouseMoveEventFilter::C_Singleton->timerCallback();
        EXPECT_EQ (editor->rubberBand.x, from.x);
        EXPECT_EQ (editor->rubberBand.width, to.x - from.x);
        editor->mouseUp (mouseEvent (*editor, to.toFloat(), leftButton, down));
        EXPECT_EQ (editor->rubberBand.getParentComponent(), nullptr);
    };

    // Downward: only what lies wholly inside (a), not what is half inside (b).
    band ({ 50, 50 }, { 350, 200 });
    EXPECT_EQ (editor->selectedComponents, (juce::Array<XGUISizableComponent*> { a }));

    // Upward: what the band touches.
    band ({ 50, 200 }, { 350, 50 });
    EXPECT_EQ (editor->selectedComponents, (juce::Array<XGUISizableComponent*> { a, b }));

    // Too small a band only clears the selection, and still makes the canvas the active one.
    const int before = witness.selected;
    band ({ 150, 0 }, { 159, 200 });
    EXPECT_TRUE (editor->selectedComponents.isEmpty());
    EXPECT_EQ (witness.selected, before + 1);
}

TEST_F (XBaseEditorTest, MovesAreClampedCutToTheGridAndUndoneInOneStep)
{
    auto* a = addModule (30, 100, 0, 0);
    auto* b = addModule (200, 300, 0, 0);
    editor->XguiComponentSingleSelectRequestHandler (viewOf (a));
    editor->XguiComponentMultipleSelectRequestHandler (viewOf (b));

    // Left edge at 30 dragged by -50: the selection stops at the edge; 7 units are no step.
    gesture ({ { -7, 7, 0, 0 }, { -50, 19, 0, 0 } });
    EXPECT_EQ (a->x, 0);
    EXPECT_EQ (a->y, 110);
    EXPECT_EQ (b->x, 170);
    EXPECT_EQ (viewOf (b)->getPosition(), juce::Point<int> (170, 310));

    // Growing in place: by the step, as far as the selection (0 to 270) fits the container.
    const int W = document->containerWidth;
    ASSERT_LT (W, 770);
    gesture ({ { 0, 0, 500, 0 } });
    EXPECT_EQ (a->width, 100 + (W - 270) / 10 * 10);
    EXPECT_EQ (b->width, a->width);

    // One undo restores the positions before the gesture.
    document->XperformUndoAction();
    document->XperformUndoAction();
    ASSERT_TRUE (pumpUntil ([&] { return viewOf (a)->getPosition() == juce::Point<int> (30, 100); }));
    EXPECT_EQ (b->x, 200);
}

TEST_F (XBaseEditorTest, ASelectionAtTheRightEdgeDoesNotGrowPastIt)
{
    auto* a = addModule (500, 0, 0, 0);
    document->containerWidth = 600;
    editor->XguiComponentSingleSelectRequestHandler (viewOf (a));
    gesture ({ { 0, 0, 40, 0 } });
    EXPECT_EQ (a->width, 100);
    EXPECT_TRUE (document->XgetUndoBuffer().empty() || document->XgetUndoBuffer().back()->actionType != C_undoModified);
}

TEST_F (XBaseEditorTest, LargeSelectionsMoveAsOutlines)
{
    XSystemSetting::C_Singleton.editingSimplifyCount = 5;

    for (int i = 0; i < 6; ++i)
        editor->XguiComponentMultipleSelectRequestHandler (viewOf (addModule (i * 120, 0, 0, 0)));

    editor->XguiComponentStartMoveResizeRequestHandler();
    EXPECT_TRUE (editor->outlineMode);
    EXPECT_EQ (editor->moveOutlines.size(), 6);
    EXPECT_FALSE (editor->selectedComponents[0]->isVisible());
    editor->XmouseFilterEventHandler (QUELTO_MOUSE_EVENT_MOVE_RESIZE, 10, 20, 0, 0);
    EXPECT_EQ (editor->moveOutlines[1]->x, 130);
    EXPECT_EQ (editor->moveOutlines[1]->y, 20);
    editor->XguiComponentEndMoveResizeRequestHandler();
    EXPECT_TRUE (editor->moveOutlines.isEmpty());
    EXPECT_TRUE (editor->selectedComponents[0]->isVisible());
    EXPECT_EQ (editor->selectedComponents[1]->x, 130);

    // Five selected move themselves.
    editor->XguiComponentDeSelectRequestHandler (editor->selectedComponents[0]);
    editor->XguiComponentStartMoveResizeRequestHandler();
    EXPECT_FALSE (editor->outlineMode);
    editor->XguiComponentEndMoveResizeRequestHandler();
}

TEST_F (XBaseEditorTest, NonEditableModelsStayWhereTheyAre)
{
    auto* fixed = addModule (100, 100, 0, 0);
    fixed->nonEditable = true;
    auto* free = addModule (300, 100, 0, 0);
    editor->XguiComponentSingleSelectRequestHandler (viewOf (fixed));
    editor->XguiComponentMultipleSelectRequestHandler (viewOf (free));
    gesture ({ { 20, 20, 0, 0 } });
    EXPECT_EQ (fixed->x, 100);
    EXPECT_EQ (free->x, 320);

    // Deleting leaves it in place, deselected.
    editor->XguiComponentDeleteRequestHandler();
    EXPECT_EQ (document->children, (juce::Array<XBaseObject*> { fixed }));
    EXPECT_TRUE (editor->selectedComponents.isEmpty());
}

TEST_F (XBaseEditorTest, DeletingBoxesAndLinksIsOneUndoStep)
{
    auto* a = addModule (0, 100, 0, 1);
    auto* b = addModule (400, 100, 1, 1);
    auto* c = addModule (700, 100, 1, 0);
    connect (a, 0, b, 0);
    connect (b, 0, c, 0);

    // A selected link alone.
    editor->XguiLinkSingleSelectRequestHandler (linkView (b, 0));
    editor->XguiComponentDeleteRequestHandler();
    EXPECT_TRUE (b->outputPoints[0]->outputLinks.isEmpty());
    EXPECT_EQ (linkView (b, 0), nullptr);
    document->XperformUndoAction();
    ASSERT_NE (linkView (b, 0), nullptr);

    // Two boxes and the link between them.
    editor->XguiComponentSingleSelectRequestHandler (viewOf (a));
    editor->XguiComponentMultipleSelectRequestHandler (viewOf (b));
    editor->XguiLinkMultipleSelectRequestHandler (linkView (a, 0));
    editor->XguiComponentDeleteRequestHandler();
    EXPECT_EQ (document->children.size(), 1);
    EXPECT_TRUE (editor->selectedLinks.isEmpty());

    document->XperformUndoAction();
    ASSERT_EQ (document->children.size(), 3);
    ASSERT_NE (linkView (a, 0), nullptr);
    EXPECT_EQ (linkView (a, 0)->destinationView, viewOf (b));
    ASSERT_NE (linkView (b, 0), nullptr);
    EXPECT_EQ (linkView (b, 0)->destinationView, viewOf (c));
}

TEST_F (XBaseEditorTest, DeletingManySelectedLinksAndBoxesLeavesTheSelectionEmptyAndUndoesInOneStep)
{
    // A chain of boxes; every link and every other box selected, in the order a user picked them.
    constexpr int boxes = 60;
    std::vector<GuiTestModule*> chain;

    for (int i = 0; i < boxes; ++i)
        chain.push_back (addModule (20 + (i % 10) * 120, 20 + (i / 10) * 120, 1, 1));

    for (int i = 0; i + 1 < boxes; ++i)
        connect (chain[(size_t) i], 0, chain[(size_t) i + 1], 0);

    for (int i = 0; i + 1 < boxes; ++i)
        editor->XguiLinkMultipleSelectRequestHandler (linkView (chain[(size_t) i], 0));

    for (int i = 0; i < boxes; i += 2)
        editor->XguiComponentMultipleSelectRequestHandler (viewOf (chain[(size_t) i]));

    ASSERT_EQ (editor->selectedLinks.size(), boxes - 1);
    editor->XguiComponentDeleteRequestHandler();

    EXPECT_EQ (document->children.size(), boxes / 2);
    EXPECT_TRUE (editor->selectedLinks.isEmpty());
    EXPECT_TRUE (editor->selectedLinkEnds.isEmpty());
    EXPECT_TRUE (editor->selectedComponents.isEmpty());
    EXPECT_TRUE (editor->selectedLinks.views().isEmpty());

    for (int i = 1; i < boxes; i += 2)
        EXPECT_TRUE (chain[(size_t) i]->outputPoints[0]->outputLinks.isEmpty()) << i;

    document->XperformUndoAction();
    ASSERT_EQ (document->children.size(), boxes);

    for (int i = 0; i + 1 < boxes; ++i)
        ASSERT_NE (linkView (chain[(size_t) i], 0), nullptr) << i;
}

/** Counts the chosen children a canvas loses, taken off or deleted on it, and those that were
    not its last child then (a child of the canvas at the start still on it after them): the
    canvas keeps its children in a list, and a child taken off anywhere else is searched for and
    every child after it shifted. */
struct XBaseEditorCanvasWitness : XBaseEditorViewWatch
{
    XBaseEditorCanvasWitness (juce::Component& c, const std::function<bool (juce::Component&)>& chosen)
        : canvas (c), before (c.getChildren())
    {
        for (auto* child : before)
            if (chosen (*child))
                watch (*child);
    }

    void leaves (juce::Component& child)
    {
        const int index = before.indexOf (&child);

        if (index < 0)
            return;

        ++left;
        bool last = true;

        for (int i = index + 1; i < before.size(); ++i)
            last = last && canvas.getIndexOfChildComponent (before.getUnchecked (i)) < 0;

        notLast += last ? 0 : 1;
        before.remove (index);
    }

    // Deleted while on the canvas, or taken off it.
    void componentBeingDeleted (juce::Component& child) override             { if (child.getParentComponent() == &canvas) leaves (child); }
    void componentParentHierarchyChanged (juce::Component& child) override   { if (child.getParentComponent() == nullptr) leaves (child); }

    juce::Component& canvas;
    juce::Array<juce::Component*> before;
    int left = 0, notLast = 0;
};

// Deselecting everything, and deleting the selection, take the thumbs off the canvas from its
// last child back (for thousands of selected boxes and links, a thumb taken off anywhere else
// made a time that grew with their square).
TEST_F (XBaseEditorTest, ThumbsLeaveTheCanvasFromItsLastChildBack)
{
    auto isThumb = [] (juce::Component& child) { return dynamic_cast<XGUIThumb*> (&child) != nullptr; };

    auto thumbsOnCanvas = [this]
    {
        int count = 0;

        for (auto* child : editor->getChildren())
            count += dynamic_cast<XGUIThumb*> (child) != nullptr ? 1 : 0;

        return count;
    };

    const auto row = boxRow (6, 160, 1);

    for (size_t i = 0; i + 1 < row.size(); ++i)
        ASSERT_NE (connect (row[i], 0, row[i + 1], 0), nullptr);

    struct Case { const char* name; bool boxes; bool links; bool del; };
    const Case cases[] = {
        { "boxes deselected", true, false, false },
        { "links deselected", false, true, false },
        { "boxes and links deselected", true, true, false },
        { "links deleted", false, true, true },
        { "boxes and links deleted", true, true, true },
    };

    for (const auto& c : cases)
    {
        editor->xdeSelectAll();

        for (size_t i = 0; i < row.size(); ++i)
        {
            if (c.links && i + 1 < row.size())
                editor->XguiLinkMultipleSelectRequestHandler (linkView (row[i], 0));

            if (c.boxes)
                editor->XguiComponentMultipleSelectRequestHandler (viewOf (row[i]));
        }

        const int thumbs = thumbsOnCanvas();
        ASSERT_GE (thumbs, c.boxes ? 4 * (int) row.size() : 1) << c.name;

        {
            XBaseEditorCanvasWitness witness (*editor, isThumb);

            if (c.del)
                editor->XguiComponentDeleteRequestHandler();
            else
                editor->xdeSelectAll();

            EXPECT_EQ (witness.left, thumbs) << c.name;
            EXPECT_EQ (witness.notLast, 0) << c.name << ": of " << thumbs << " thumbs";
        }

        EXPECT_EQ (thumbsOnCanvas(), 0) << c.name;
        EXPECT_TRUE (editor->selectedComponents.isEmpty() && editor->selectedLinks.isEmpty() && editor->selectedLinkEnds.isEmpty()) << c.name;

        if (c.del)
        {
            EXPECT_EQ (document->children.size(), c.boxes ? 0 : (int) row.size()) << c.name;
            document->XperformUndoAction();
            ASSERT_EQ (document->children.size(), (int) row.size()) << c.name;
            ASSERT_NE (linkView (row[0], 0), nullptr) << c.name;
        }
        else
        {
            for (auto* box : row)
                EXPECT_EQ (viewOf (box)->thumbs[0], nullptr) << c.name;
        }
    }
}

// Deleting boxes takes their views and those of their links off the canvas from its last child
// back before they are deleted (one by one, for thousands of boxes each searched the whole child
// list and shifted the children after it), and leaves the children that stay in their stacking
// order; the undo brings the boxes, links and views back.
TEST_F (XBaseEditorTest, DeletedBoxesAndTheirLinksLeaveTheCanvasFromItsLastChildBackAndTheRestKeepsItsStacking)
{
    const auto row = feedingRow (8);
    ASSERT_EQ (row.size(), 8u);

    auto stacking = [this] { return childrenButThumbs(); };

    struct Case { const char* name; std::vector<size_t> boxes; };
    const Case cases[] = { { "every other box", { 1, 3, 5, 7 } }, { "the first and last", { 7, 0 } }, { "every box", { 0, 1, 2, 3, 4, 5, 6, 7 } } };

    for (const auto& c : cases)
    {
        editor->xdeSelectAll();
        std::vector<juce::Component*> leaving;

        for (auto i : c.boxes)
        {
            auto* view = viewOf (row[i]);
            ASSERT_NE (view, nullptr) << c.name;
            editor->XguiComponentMultipleSelectRequestHandler (view);
            leaving.push_back (view);

            for (auto* points : { &view->inputPoints, &view->outputPoints })
                for (auto* point : *points)
                    for (auto* link : point->XgetLinkViews())
                        leaving.push_back (dynamic_cast<juce::Component*> (link));
        }

        std::vector<juce::Component::SafePointer<juce::Component>> before, goes;

        for (auto* child : stacking())
            (std::find (leaving.begin(), leaving.end(), child) != leaving.end() ? goes : before).emplace_back (child);

        {
            XBaseEditorCanvasWitness witness (*editor, [&leaving] (juce::Component& child) { return std::find (leaving.begin(), leaving.end(), &child) != leaving.end(); });
            editor->XguiComponentDeleteRequestHandler();

            EXPECT_EQ (witness.left, (int) goes.size()) << c.name;
            EXPECT_EQ (witness.notLast, 0) << c.name << ": of " << goes.size() << " views";
        }

        EXPECT_EQ (document->children.size(), (int) (row.size() - c.boxes.size())) << c.name;

        for (auto& view : goes)
            EXPECT_EQ (view, nullptr) << c.name;

        // What stays is what was there before, in the same order.
        juce::Array<juce::Component*> staying;

        for (auto& child : before)
        {
            EXPECT_NE (child, nullptr) << c.name;
            staying.add (child.getComponent());
        }

        EXPECT_EQ (stacking(), staying) << c.name;

        document->XperformUndoAction();
        ASSERT_EQ (document->children.size(), (int) row.size()) << c.name;

        for (size_t i = 0; i < row.size(); ++i)
        {
            auto* view = viewOf (row[i]);
            ASSERT_NE (view, nullptr) << c.name << " box " << i;
            EXPECT_EQ (view->getParentComponent(), editor.get()) << c.name << " box " << i;
        }

        for (size_t i = 0; i + 1 < row.size(); ++i)
            for (int k = 0; k < (i + 2 < row.size() ? 2 : 1); ++k)
                ASSERT_NE (linkView (row[i], k), nullptr) << c.name << " link " << i << "." << k;
    }
}

// Views taken off the canvas before a deletion go back, when they still stand and are kept,
// above the same children that stayed as before and below those always on top; the others
// stay off.
TEST_F (XBaseEditorTest, ViewsTakenOffTheCanvasGoBackToTheirPlaces)
{
    struct Canvas : XSelectableDisplay { using XSelectableDisplay::XViewsOffCanvas; };

    const juce::String names ("ABCDEFGH");
    std::vector<std::unique_ptr<juce::Component>> views;

    for (auto name : names)
    {
        views.push_back (std::make_unique<juce::Component> (juce::String::charToString (name)));
        editor->addChildComponent (*views.back());
    }

    juce::Component onTop ("top");
    onTop.setAlwaysOnTop (true);
    editor->addChildComponent (onTop);

    auto stacking = [this]
    {
        juce::String order;

        for (auto* child : editor->getChildren())
            order << child->getName();

        return order;
    };

    auto view = [&views, &names] (juce::juce_wchar name) { return views[(size_t) names.indexOfChar (name)].get(); };

    struct Case { const char* off; const char* deleted; const char* kept; const char* taken; const char* after; };
    const Case cases[] = {
        { "BDEH", "", "BDEH", "ACFGtop", "ABCDEFGHtop" },
        { "BDEH", "D", "BDEH", "ACFGtop", "ABCEFGHtop" },
        { "BDEH", "", "H", "ACFGtop", "ACFGHtop" },
        { "A", "", "A", "BCDEFGHtop", "ABCDEFGHtop" },
        { "ABCDEFGH", "", "AH", "top", "AHtop" },
    };

    for (const auto& c : cases)
    {
        std::vector<juce::Component*> off;

        for (auto name : juce::String (c.off))
            off.push_back (view (name));

        Canvas::XViewsOffCanvas taken (*editor, off);
        EXPECT_EQ (stacking(), c.taken) << c.off;

        for (auto name : juce::String (c.deleted))
            views[(size_t) names.indexOfChar (name)].reset();

        taken.putBack ([&c] (juce::Component& child) { return juce::String (c.kept).contains (child.getName()); });
        EXPECT_EQ (stacking(), c.after) << c.off << " less " << c.deleted << " keeping " << c.kept;

        // The canvas as it was, for the next case.
        for (auto name : names)
        {
            auto& v = views[(size_t) names.indexOfChar (name)];

            if (v == nullptr)
                v = std::make_unique<juce::Component> (juce::String::charToString (name));

            editor->removeChildComponent (v.get());
        }

        editor->removeChildComponent (&onTop);

        for (auto& v : views)
            editor->addChildComponent (*v);

        editor->addChildComponent (onTop);
    }
}

// Deleting selected links takes their views off the canvas in one pass before they are deleted
// (each deleted on the canvas searched its whole child list), and leaves every other child of
// the canvas in its stacking order; the undo brings the links and their views back.
TEST_F (XBaseEditorTest, DeletedLinksLeaveTheCanvasBeforeTheirViewsAreDeletedAndTheRestKeepsItsStacking)
{
    const auto row = boxRow (8, 150, 1);

    for (size_t i = 0; i + 1 < row.size(); ++i)
        ASSERT_NE (connect (row[i], 0, row[i + 1], 0), nullptr);

    auto stacking = [this] { return childrenButThumbs(); };

    struct Case { const char* name; std::vector<size_t> links; };
    const Case cases[] = { { "every other link", { 0, 2, 4, 6 } }, { "the first and last", { 0, 6 } }, { "every link", { 0, 1, 2, 3, 4, 5, 6 } } };

    for (const auto& c : cases)
    {
        editor->xdeSelectAll();
        auto kept = stacking();
        XBaseEditorDeletionWitness witness;

        for (auto i : c.links)
        {
            auto* link = linkView (row[i], 0);
            ASSERT_NE (link, nullptr) << c.name;
            editor->XguiLinkMultipleSelectRequestHandler (link);
            witness.watch (*link);
            kept.removeFirstMatchingValue (link);
        }

        editor->XguiComponentDeleteRequestHandler();

        EXPECT_EQ (witness.deleted, (int) c.links.size()) << c.name;
        EXPECT_EQ (witness.onCanvas, 0) << c.name;
        EXPECT_EQ (stacking(), kept) << c.name;

        for (auto i : c.links)
            EXPECT_TRUE (row[i]->outputPoints[0]->outputLinks.isEmpty()) << c.name << " link " << i;

        document->XperformUndoAction();

        for (size_t i = 0; i + 1 < row.size(); ++i)
        {
            auto* link = linkView (row[i], 0);
            ASSERT_NE (link, nullptr) << c.name << " link " << i;
            EXPECT_EQ (link->getParentComponent(), editor.get()) << c.name << " link " << i;
        }
    }
}

/** Watches every child of a canvas but its thumbs through a deletion of links: counts the calls
    telling a child that stays of a change of its parent (it was taken off or put back), and the
    views that left when the canvas's children were not those that stay, in their order, under
    the leaving ones not yet gone, in theirs (a view taken off from anywhere but the top, or the
    children restacked around it). */
struct XBaseEditorRestackWitness : XBaseEditorViewWatch
{
    XBaseEditorRestackWitness (juce::Component& c, const std::vector<juce::Component*>& leavingViews)
        : canvas (c)
    {
        for (auto* child : canvas.getChildren())
        {
            if (dynamic_cast<XGUIThumb*> (child) != nullptr)
                continue;

            (std::find (leavingViews.begin(), leavingViews.end(), child) != leavingViews.end() ? leaving : staying).add (child);
            watch (*child);
        }
    }

    void componentParentHierarchyChanged (juce::Component& child) override
    {
        if (! leaving.contains (&child))
        {
            ++stayingCalls;
            return;
        }

        // Off the top: what is left is the staying children and the leaving ones below it.
        leaving.removeFirstMatchingValue (&child);
        auto expected = staying;
        expected.addArray (leaving);
        juce::Array<juce::Component*> now;

        for (auto* c : canvas.getChildren())
            if (dynamic_cast<XGUIThumb*> (c) == nullptr)
                now.add (c);

        ++left;
        notFromTheTop += now == expected && child.getParentComponent() == nullptr ? 0 : 1;
    }

    juce::Component& canvas;
    juce::Array<juce::Component*> staying, leaving;
    int stayingCalls = 0, left = 0, notFromTheTop = 0;
};

// Deleting selected links takes only their views off the canvas, each from its top: the boxes
// and links that stay are neither taken off nor put back (for thousands of links, restacking
// every child above the first deleted link cost each of them two hierarchy calls, a refit and a
// repaint) and keep their stacking; the undo brings the links back.
TEST_F (XBaseEditorTest, DeletedLinksLeaveTheCanvasAloneFromItsTopAndTheRestIsNotRestacked)
{
    const auto row = feedingRow (7);
    ASSERT_EQ (row.size(), 7u);

    struct Case { const char* name; std::vector<std::pair<size_t, int>> links; };
    const Case cases[] = {
        { "every other first link", { { 0, 0 }, { 2, 0 }, { 4, 0 } } },
        { "the lowest link alone", { { 0, 0 } } },
        { "the topmost link alone", { { 4, 1 } } },
        { "links of both kinds", { { 5, 0 }, { 1, 1 }, { 3, 0 }, { 0, 1 } } },
        { "every link", { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 0 }, { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 } } },
    };

    for (const auto& c : cases)
    {
        editor->xdeSelectAll();
        std::vector<juce::Component*> leaving;

        for (auto [box, output] : c.links)
        {
            auto* link = linkView (row[box], output);
            ASSERT_NE (link, nullptr) << c.name;
            editor->XguiLinkMultipleSelectRequestHandler (link);
            leaving.push_back (link);
        }

        {
            XBaseEditorRestackWitness restack (*editor, leaving);
            const auto staying = restack.staying;
            ASSERT_EQ (restack.leaving.size(), (int) leaving.size()) << c.name;

            editor->XguiComponentDeleteRequestHandler();

            EXPECT_EQ (restack.left, (int) leaving.size()) << c.name;
            EXPECT_EQ (restack.notFromTheTop, 0) << c.name;
            EXPECT_EQ (restack.stayingCalls, 0) << c.name;
            EXPECT_EQ (childrenButThumbs(), staying) << c.name;
        }

        for (auto [box, output] : c.links)
            EXPECT_TRUE (row[box]->outputPoints[output]->outputLinks.isEmpty()) << c.name;

        document->XperformUndoAction();

        for (size_t i = 0; i + 1 < row.size(); ++i)
            for (int k = 0; k < (i + 2 < row.size() ? 2 : 1); ++k)
            {
                auto* link = linkView (row[i], k);
                ASSERT_NE (link, nullptr) << c.name << " link " << i << "." << k;
                EXPECT_EQ (link->getParentComponent(), editor.get()) << c.name << " link " << i << "." << k;
            }
    }
}

// The fetch ahead of a deletion of links reads only the links still standing and changes
// nothing: with every link listed and a part of them gone (deleted on the canvas, their views
// freed), going through the whole list leaves the canvas, the selection and the model as they
// were (the sanitized build fails a read of a freed view), and the links still there are then
// deleted and undone as usual.
TEST_F (XBaseEditorTest, FetchingAheadOfALinkDeletionReadsOnlyStandingLinksAndChangesNothing)
{
    const auto row = feedingRow (12);
    ASSERT_EQ (row.size(), 12u);

    // Links of both outputs, in an order that is not the stacking's.
    juce::Array<XGUILink*> links;

    for (int k = 1; k >= 0; --k)
        for (size_t i = 0; i + 1 + (size_t) k < row.size(); ++i)
            links.add (linkView (row[i], k));

    ASSERT_EQ (links.size(), 21);
    ASSERT_FALSE (links.contains (nullptr));

    struct Gone { const char* name; std::function<bool (int)> goes; };
    const Gone cases[] = {
        { "none gone", [] (int) { return false; } },
        { "every third gone", [] (int i) { return i % 3 == 1; } },
        { "all but the last gone", [&links] (int i) { return i + 1 < links.size(); } },
    };

    for (const auto& c : cases)
    {
        editor->xdeSelectAll();
        XSelectionList<XGUILink> standing;
        int gone = 0;

        for (int i = 0; i < links.size(); ++i)
        {
            if (c.goes (i))
            {
                editor->XguiLinkMultipleSelectRequestHandler (links[i]);
                ++gone;
            }
            else
            {
                standing.add (links[i]);
            }
        }

        if (gone > 0)
            editor->XguiComponentDeleteRequestHandler();

        const auto children = editor->getChildren();
        std::vector<juce::Rectangle<int>> bounds;

        for (auto* link : standing.views())
            bounds.push_back (link->getBounds());

        XLinkDeletionPrefetch fetch (links, standing);

        for (int i = 0; i < links.size(); ++i)
            fetch.before ((size_t) i);

        EXPECT_EQ (editor->getChildren(), children) << c.name;
        EXPECT_TRUE (editor->selectedLinks.isEmpty()) << c.name;

        for (int i = 0; i < standing.views().size(); ++i)
            EXPECT_EQ (standing.views()[i]->getBounds(), bounds[(size_t) i]) << c.name;

        // The links still there go as usual, and one undo per deletion brings all back.
        for (auto* link : standing.views())
            editor->XguiLinkMultipleSelectRequestHandler (link);

        editor->XguiComponentDeleteRequestHandler();

        for (size_t i = 0; i + 1 < row.size(); ++i)
            EXPECT_TRUE (row[i]->outputPoints[0]->outputLinks.isEmpty() && row[i]->outputPoints[1]->outputLinks.isEmpty()) << c.name << " " << i;

        document->XperformUndoAction();

        if (gone > 0)
            document->XperformUndoAction();

        links.clearQuick();

        for (int k = 1; k >= 0; --k)
            for (size_t i = 0; i + 1 + (size_t) k < row.size(); ++i)
                links.add (linkView (row[i], k));

        ASSERT_FALSE (links.contains (nullptr)) << c.name;
    }
}

// Deleting only links leaves the boxes' places as they are (the deletion renumbered every box
// and view of the canvas, which a deletion of boxes still does); the undo brings the links back.
TEST_F (XBaseEditorTest, DeletingOnlyLinksLeavesTheBoxesPlaces)
{
    const auto row = feedingRow (4);
    ASSERT_EQ (row.size(), 4u);

    // Places with gaps, as a renumbering would close them.
    const int places[] = { 0, 3, 7, 12 };

    for (size_t i = 0; i < row.size(); ++i)
        row[i]->displayOrder = places[i];

    auto placesNow = [&row]
    {
        std::vector<int> now;

        for (auto* box : row)
            now.push_back (box->displayOrder);

        return now;
    };

    const std::vector<int> before (std::begin (places), std::end (places));

    editor->xdeSelectAll();
    editor->XguiLinkMultipleSelectRequestHandler (linkView (row[0], 0));
    editor->XguiLinkMultipleSelectRequestHandler (linkView (row[1], 1));
    editor->XguiComponentDeleteRequestHandler();
    EXPECT_TRUE (row[0]->outputPoints[0]->outputLinks.isEmpty() && row[1]->outputPoints[1]->outputLinks.isEmpty());
    EXPECT_EQ (placesNow(), before);

    document->XperformUndoAction();
    ASSERT_NE (linkView (row[0], 0), nullptr);
    ASSERT_NE (linkView (row[1], 1), nullptr);

    // A deleted box closes the gaps of those that stay.
    editor->xdeSelectAll();
    editor->XguiComponentMultipleSelectRequestHandler (viewOf (row[3]));
    editor->XguiComponentDeleteRequestHandler();
    ASSERT_EQ (document->children.size(), 3);
    EXPECT_EQ (row[0]->displayOrder, 0);
    EXPECT_EQ (row[1]->displayOrder, 1);
    EXPECT_EQ (row[2]->displayOrder, 2);
}

// Deleting some or all boxes of a canvas whose stacking differs from the order they were added
// in, then undoing, brings back the same stacking, links and link views; the deleted boxes'
// points leave the selection and a kept box's point is deselected.
TEST_F (XBaseEditorTest, DeletingPartOrAllOfTheBoxesAndUndoingKeepsStackingAndLinks)
{
    std::map<juce::String, GuiTestModule*> boxes;
    const juce::StringArray names { "A", "B", "C", "D", "E", "F" };

    for (int i = 0; i < names.size(); ++i)
    {
        boxes[names[i]] = addModule (50 + 200 * i, 100 + 40 * (i % 2), 2, 2);
        boxes[names[i]]->XsetName (names[i]);
    }

    for (int i = 0; i < names.size(); ++i)
    {
        ASSERT_NE (connect (boxes[names[i]], 0, boxes[names[(i + 1) % 6]], 0), nullptr);
        ASSERT_NE (connect (boxes[names[i]], 1, boxes[names[(i + 2) % 6]], 1), nullptr);
    }

    // B on top, E at the back: E A C D F B.
    editor->XguiComponentSingleSelectRequestHandler (viewOf (boxes["B"]));
    editor->XguiComponentMoveToTopRequestHandler();
    editor->XguiComponentSingleSelectRequestHandler (viewOf (boxes["E"]));
    editor->XguiComponentMoveToBackRequestHandler();
    editor->xdeSelectAll();

    const auto stacking = [this]
    {
        juce::StringArray order;

        for (auto* child : document->XgetChildrenInDisplayOrder())
            order.add (dynamic_cast<XNamedComponent*> (child)->name);

        return order.joinIntoString (" ");
    };

    // Model links and link views, as "A0>B0" each, sorted.
    const auto links = [this]
    {
        juce::StringArray found;

        for (auto* child : document->children)
        {
            auto* from = dynamic_cast<GuiTestModule*> (child);

            for (int k = 0; from != nullptr && k < from->outputPoints.size(); ++k)
            {
                for (auto* held : from->outputPoints[k]->outputLinks)
                    if (auto* link = dynamic_cast<XLink*> (held))
                        found.add ("model " + from->name + juce::String (k) + ">"
                                   + document->XgetChildComponentName (link->destinationComponentID) + juce::String (link->destinationIndex));

                for (auto* held : outputView (from, k)->outputLinks)
                    if (auto* view = dynamic_cast<XGUILink*> (held))
                        found.add ("view " + from->name + juce::String (k) + ">"
                                   + (view->destinationView != nullptr ? dynamic_cast<XNamedComponent*> (view->destinationView->model)->name : "?"));
            }
        }

        found.sort (false);
        return found.joinIntoString (" ");
    };

    ASSERT_EQ (stacking(), "E A C D F B");
    const auto linksBefore = links();
    ASSERT_TRUE (linksBefore.contains ("model F1>B1")) << linksBefore;
    ASSERT_TRUE (linksBefore.contains ("view F1>B")) << linksBefore;

    struct Case { juce::StringArray deleted; const char* left; };
    const Case cases[] = { { { "A", "D" }, "E C F B" },
                           { { "B", "E", "C" }, "A D F" },
                           { { "F", "A", "C", "E" }, "D B" },
                           { { "C" }, "E A D F B" },
                           { names, "" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.deleted.joinIntoString (","));
        GuiTestModule* kept = nullptr;

        for (const auto& name : names)
            if (kept == nullptr && ! c.deleted.contains (name))
                kept = boxes[name];

        auto* keptPoint = kept != nullptr ? inputView (kept, 0) : nullptr;
        editor->xdeSelectAll();

        for (const auto& name : c.deleted)
            editor->XguiComponentMultipleSelectRequestHandler (viewOf (boxes[name]));

        editor->XguiLinkMultipleSelectRequestHandler (linkView (boxes[c.deleted[0]], 1));

        for (const auto& name : c.deleted)
            editor->XguiIOMultipleSelectRequestHandler (inputView (boxes[name], 1));

        if (keptPoint != nullptr)
            editor->XguiIOMultipleSelectRequestHandler (keptPoint);

        editor->XguiComponentDeleteRequestHandler();
        EXPECT_EQ (stacking(), c.left);
        EXPECT_EQ (document->children.size(), names.size() - c.deleted.size());
        EXPECT_EQ (document->highestDisplayOrder, document->children.size() - 1);
        EXPECT_EQ (editor->children.size(), document->children.size()) << "one view per box";
        EXPECT_TRUE (editor->selectedComponents.isEmpty() && editor->selectedIOs.isEmpty() && editor->selectedLinks.isEmpty()
                     && editor->selectedLinkEnds.isEmpty());

        if (keptPoint != nullptr)
        {
            EXPECT_FALSE (keptPoint->selectState);
        }

        document->XperformUndoAction();
        EXPECT_EQ (stacking(), "E A C D F B");
        EXPECT_EQ (links(), linksBefore);
        EXPECT_EQ (editor->children.size(), names.size());
    }
}

// The selection lists answer "is it selected" from a set kept beside their order. Through
// selects, toggles, deselects, a rubber band, partial and whole deletes and their undos, every
// view on the canvas is listed exactly when its list says it holds it and when the view shows
// itself selected (a link's ends: when either end is marked), nothing is listed twice or after
// its view went, and the order is the order of selection.
TEST_F (XBaseEditorTest, SelectionListsStayInStepWithTheViewsThroughEditsAndUndos)
{
    std::map<juce::String, GuiTestModule*> boxes;
    const juce::StringArray names { "A", "B", "C", "D" };

    for (int i = 0; i < names.size(); ++i)
    {
        boxes[names[i]] = addModule (50 + 250 * i, 100, 2, 2);
        boxes[names[i]]->XsetName (names[i]);
    }

    ASSERT_NE (connect (boxes["A"], 0, boxes["B"], 0), nullptr);
    ASSERT_NE (connect (boxes["B"], 1, boxes["C"], 1), nullptr);
    ASSERT_NE (connect (boxes["C"], 0, boxes["D"], 0), nullptr);
    ASSERT_NE (connect (boxes["D"], 1, boxes["A"], 1), nullptr);

    const auto nameOf = [] (XGUIComponent* view)
    {
        auto* named = view != nullptr ? dynamic_cast<XNamedComponent*> (view->model) : nullptr;
        return named != nullptr ? named->name : juce::String ("?");
    };

    const auto pointName = [nameOf] (XGUIIO* point)
    {
        auto* box = dynamic_cast<XGUIConnectivityComponent*> (point->getParentComponent());
        const bool input = box != nullptr && box->inputPoints.contains (point);
        const int index = box == nullptr ? -1 : input ? box->inputPoints.indexOf (point) : box->outputPoints.indexOf (point);
        return nameOf (box) + (input ? ".i" : ".o") + juce::String (index);
    };

    const auto linkName = [nameOf] (XGUILink* link) { return nameOf (link->sourceView) + ">" + nameOf (link->destinationView); };

    // The four lists in their order, as "boxes A B | points A.i0 | links A>B | ends A>B".
    const auto selection = [&]
    {
        const auto listed = [] (const auto& list, const auto& name)
        {
            juce::StringArray items;

            for (auto* view : list)
                items.add (name (view));

            return items.joinIntoString (" ");
        };

        return "boxes " + listed (editor->selectedComponents, nameOf) + " | points " + listed (editor->selectedIOs, pointName)
             + " | links " + listed (editor->selectedLinks, linkName) + " | ends " + listed (editor->selectedLinkEnds, linkName);
    };

    // Every fault found between the lists and the views on the canvas; empty when in step.
    const auto faults = [&]
    {
        juce::StringArray found;
        std::set<void*> onCanvas;

        const auto check = [&found, &onCanvas] (const auto& list, auto* view, bool shown, const juce::String& what)
        {
            onCanvas.insert (view);
            const bool held = list.contains (view), listed = list.views().contains (view);

            if (held != listed || held != shown)
                found.add (what + (held ? " held" : " not held") + (listed ? " listed" : " not listed") + (shown ? " shown" : " not shown"));
        };

        for (auto* child : editor->getChildren())
        {
            if (auto* box = dynamic_cast<XGUIConnectivityComponent*> (child))
            {
                check (editor->selectedComponents, static_cast<XGUISizableComponent*> (box), box->selectState, "box " + nameOf (box));

                for (auto* points : { &box->inputPoints, &box->outputPoints })
                    for (auto* point : *points)
                        if (point != nullptr)
                            check (editor->selectedIOs, point, point->selectState, "point " + pointName (point));
            }
            else if (auto* link = dynamic_cast<XGUILink*> (child))
            {
                check (editor->selectedLinks, link, link->selectState, "link " + linkName (link));
                check (editor->selectedLinkEnds, link, link->startSelected || link->endSelected, "link end " + linkName (link));
            }
        }

        const auto noneGoneOrTwice = [&found, &onCanvas] (const auto& list, const char* what)
        {
            std::set<void*> seen;

            for (auto* view : list)
                if (! seen.insert (view).second || onCanvas.count (view) == 0)
                    found.add (juce::String (what) + " listed twice or after its view went");
        };

        noneGoneOrTwice (editor->selectedComponents, "box");
        noneGoneOrTwice (editor->selectedIOs, "point");
        noneGoneOrTwice (editor->selectedLinks, "link");
        noneGoneOrTwice (editor->selectedLinkEnds, "link end");
        return found.joinIntoString ("; ");
    };

    const auto box = [&] (const char* name) { return viewOf (boxes[name]); };
    const auto band = [this] (juce::Point<int> from, juce::Point<int> to)
    {
        const auto down = from.toFloat();
        editor->mouseDown (mouseEvent (*editor, down, leftButton, down));
        editor->mouseUp (mouseEvent (*editor, to.toFloat(), leftButton, down));
    };

    struct Step { const char* what; std::function<void()> run; juce::String expected; };
    const Step steps[] = {
        { "single A, multiple B",
          [&] { editor->XguiComponentSingleSelectRequestHandler (box ("A"));
                editor->XguiComponentMultipleSelectRequestHandler (box ("B")); },
          "boxes A B | points A.i0 A.i1 A.o0 A.o1 B.i0 B.i1 B.o0 B.o1 | links  | ends D>A A>B B>C" },
        { "A toggled off and on again goes to the end",
          [&] { editor->XguiComponentToggleSelectRequestHandler (box ("A"));
                editor->XguiComponentToggleSelectRequestHandler (box ("A")); },
          "boxes B A | points B.i0 B.i1 B.o0 B.o1 A.i0 A.i1 A.o0 A.o1 | links  | ends A>B B>C D>A" },
        { "B deselected, a point of C toggled on, a link added",
          [&] { editor->XguiComponentDeSelectRequestHandler (box ("B"));
                editor->XguiIOToggleSelectRequestHandler (inputView (boxes["C"], 0));
                editor->XguiLinkMultipleSelectRequestHandler (linkView (boxes["C"], 0)); },
          "boxes A | points A.i0 A.i1 A.o0 A.o1 C.i0 | links C>D | ends A>B D>A" },
        { "the point toggled off, the link deselected, A deselected twice",
          [&] { editor->XguiIOToggleSelectRequestHandler (inputView (boxes["C"], 0));
                editor->XguiLinkDeSelectRequestHandler (linkView (boxes["C"], 0));
                editor->XguiComponentDeSelectRequestHandler (box ("A"));
                editor->XguiComponentDeSelectRequestHandler (box ("A")); },
          "boxes  | points  | links  | ends " },
        { "a downward band round C and D (and the corners of D>A by D)",
          [&] { band ({ 540, 60 }, { 1000, 220 }); },
          "boxes C D | points C.i0 C.i1 C.o0 C.o1 D.i0 D.i1 D.o0 D.o1 | links C>D D>A | ends B>C C>D D>A" },
        { "B and C with a link and a point of D deleted",
          [&] { editor->xdeSelectAll();
                editor->XguiComponentMultipleSelectRequestHandler (box ("B"));
                editor->XguiComponentMultipleSelectRequestHandler (box ("C"));
                editor->XguiLinkMultipleSelectRequestHandler (linkView (boxes["A"], 0));
                editor->XguiIOMultipleSelectRequestHandler (outputView (boxes["D"], 1));
                editor->XguiComponentDeleteRequestHandler(); },
          "boxes  | points  | links  | ends " },
        { "undone: B and C come back selected with their points and links, in the order they are made again",
          [&] { document->XperformUndoAction(); },
          "boxes B C | points B.i0 B.i1 B.o0 B.o1 C.i0 C.i1 C.o0 C.o1 | links C>D B>C A>B | ends C>D B>C A>B" },
        { "everything selected and deleted",
          [&] { for (const auto& name : names)
                    editor->XguiComponentMultipleSelectRequestHandler (box (name.toRawUTF8()));
                editor->XguiComponentDeleteRequestHandler(); },
          "boxes  | points  | links  | ends " },
        { "undone: everything comes back selected",
          [&] { document->XperformUndoAction(); },
          "boxes A B C D | points A.i0 A.i1 A.o0 A.o1 B.i0 B.i1 B.o0 B.o1 C.i0 C.i1 C.o0 C.o1 D.i0 D.i1 D.o0 D.o1"
          " | links D>A A>B B>C C>D | ends D>A A>B B>C C>D" },
        { "a click on the empty canvas",
          [&] { band ({ 20, 400 }, { 22, 402 }); },
          "boxes  | points  | links  | ends " },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.run();
        EXPECT_EQ (selection(), step.expected);
        EXPECT_EQ (faults(), "");
    }
}

TEST_F (XBaseEditorTest, StackingOrderAndCopyBuffer)
{
    auto* a = addModule (0, 0, 0, 0);
    auto* b = addModule (100, 0, 0, 0);
    auto* c = addModule (200, 0, 0, 0);
    ASSERT_EQ (a->displayOrder, 0);

    editor->XguiComponentSingleSelectRequestHandler (viewOf (a));
    editor->XguiComponentMoveToTopRequestHandler();
    EXPECT_EQ (a->displayOrder, 2);
    EXPECT_EQ (b->displayOrder, 0);
    EXPECT_EQ (c->displayOrder, 1);

    editor->XguiComponentSingleSelectRequestHandler (viewOf (c));
    editor->XguiComponentMoveToBackRequestHandler();
    EXPECT_EQ (c->displayOrder, 0);
    EXPECT_EQ (b->displayOrder, 1);
    EXPECT_EQ (a->displayOrder, 2);

    editor->XguiComponentMultipleSelectRequestHandler (viewOf (a));
    editor->XguiComponentCopyRequestHandler();
    ASSERT_EQ (XBaseEditor::C_globalCopyBuffer.size(), 2);
    EXPECT_EQ (XBaseEditor::C_globalCopyBuffer[1]->x, 0);
    EXPECT_EQ (XBaseEditor::C_globalCopyBuffer[1]->parent, nullptr);
    XBaseEditor::C_globalCopyBuffer.clear();
}

TEST_F (XBaseEditorTest, NewBoxesLieOverTheOtherBoxesAndUnderLinksAndThumbs)
{
    auto* a = addModule (0, 100, 0, 2);
    auto* b = addModule (400, 100, 1, 1);
    auto* c = addModule (700, 100, 2, 0);
    connect (a, 0, b, 0);
    connect (b, 0, c, 0);
    connect (a, 1, c, 1);

    // The canvas's children from the back: each box by its model's name, links and thumbs by kind.
    auto stacking = [this]
    {
        juce::StringArray out;

        for (auto* child : editor->getChildren())
        {
            if (auto* view = dynamic_cast<XGUISizableComponent*> (child))
                out.add (dynamic_cast<XNamedComponent*> (document->XgetChildComponent (view->XgetComponentID()))->name);
            else if (dynamic_cast<XGUILink*> (child) != nullptr)
                out.add ("link");
            else if (dynamic_cast<XGUIThumb*> (child) != nullptr)
                out.add ("thumb");
            else
                out.add ("other");
        }

        return out.joinIntoString (" ");
    };

    // Opened on a document with links (the fixture's editor was opened on an empty one).
    openEditor();
    EXPECT_EQ (stacking(), "M1 M2 M3 link link link");

    // A selected box shows its thumbs on top; boxes added later go over the boxes, under those.
    editor->XguiComponentSingleSelectRequestHandler (viewOf (b));
    addModule (100, 400, 0, 0);
    EXPECT_EQ (stacking(), "M1 M2 M3 M4 link link link thumb thumb thumb thumb");

    // Brought to the top, a box still stays under the links; one added after it goes over it.
    editor->XguiComponentMoveToTopRequestHandler();
    addModule (300, 400, 0, 0);
    EXPECT_EQ (stacking(), "M1 M3 M4 M2 M5 link link link thumb thumb thumb thumb");

    // A box deleted and brought back by undo takes the top of the boxes again; its thumbs (it
    // comes back selected) and its links go on top in the order they came, shown.
    editor->XguiComponentDeleteRequestHandler();
    EXPECT_EQ (stacking(), "M1 M3 M4 M5 link");
    document->XperformUndoAction();
    EXPECT_EQ (stacking(), "M1 M3 M4 M5 M2 link thumb thumb thumb thumb link link");

    for (auto* child : editor->getChildren())
        EXPECT_TRUE (child->isVisible()) << stacking();

    EXPECT_EQ (editor->selectedComponents.size(), 1);
    EXPECT_EQ (editor->selectedLinkEnds.size(), 2);
}

TEST_F (XBaseEditorTest, ControlWheelAsksForZoomSteps)
{
    juce::MouseWheelDetails up { 0.0f, 0.5f, false, false, false };
    const auto at = juce::Point<float> (10.0f, 10.0f);
    editor->mouseWheelMove (mouseEvent (*editor, at, juce::ModifierKeys (juce::ModifierKeys::commandModifier), at), up);
    up.deltaY = -0.5f;
    editor->mouseWheelMove (mouseEvent (*editor, at, juce::ModifierKeys (juce::ModifierKeys::commandModifier), at), up);
    EXPECT_EQ (witness.zooms, (juce::Array<float> { 0.01f, -0.01f }));
}

TEST_F (XBaseEditorTest, AnEditorDeletedInTheMiddleOfAGestureIsNeverCalledByTheFilter)
{
    editor->XguiComponentSingleSelectRequestHandler (viewOf (addModule (0, 0, 0, 0)));
    editor->XguiComponentStartMoveResizeRequestHandler();
    editor->XguiComponentDragRequestHandler (20, 20, 0, 0);
    ASSERT_TRUE (XMouseMoveEventFilter::C_Singleton->XisEventPending());

    editor->XremoveDisplayListener (&witness);
    editor.reset();
    XMouseMoveEventFilter::C_Singleton->timerCallback();   // would reach freed memory if still listed
    EXPECT_TRUE (XMouseMoveEventFilter::C_Singleton->listeners.isEmpty());
}

// Closing a canvas takes every box, link and thumb off it before deleting them: one deleted on
// the canvas searched its whole child list for itself and shifted the children after it.
TEST_F (XBaseEditorTest, ClosingTheCanvasTakesEveryChildOffItBeforeDeletingIt)
{
    const auto row = boxRow (6, 150, 1);

    for (size_t i = 0; i + 1 < row.size(); ++i)
        ASSERT_NE (connect (row[i], 0, row[i + 1], 0), nullptr);

    // Selected boxes and links bring their thumbs onto the canvas too.
    editor->XguiComponentMultipleSelectRequestHandler (viewOf (row[0]));
    editor->XguiComponentMultipleSelectRequestHandler (viewOf (row[3]));
    editor->XguiLinkMultipleSelectRequestHandler (linkView (row[1], 0));
    XBaseEditorDeletionWitness witness;

    for (auto* child : editor->getChildren())
        if (child != &editor->rubberBand)
            witness.watch (*child);

    ASSERT_GT (witness.watched.size(), (int) row.size() * 2 - 1);
    editor.reset();

    EXPECT_EQ (witness.deleted, witness.watched.size());
    EXPECT_EQ (witness.onCanvas, 0);
}

// Undoing many boxes added in one step (as a paste adds them) renumbers the canvas once, at the
// end: every view leaves while the canvas's renumbering is held. By the first removal the views
// are all out of the canvas's child list and off the canvas (each one removed alone searched
// both and shifted every child above it). The rest keeps its stacking and the views their
// orders one after another.
TEST_F (XBaseEditorTest, UndoingManyAddedBoxesRenumbersTheCanvasOnceAndKeepsItsStacking)
{
    struct RemovalWitness : XContainerListener
    {
        explicit RemovalWitness (XBaseEditor& c) : canvas (c) { canvas.XaddContainerRemovalListener (this); }
        ~RemovalWitness() override { canvas.XremoveContainerRemovalListener (this); }
        void XchildAddedHandler (XBaseObject*) override {}

        void XchildRemovedHandler (XBaseObject*) override
        {
            batches.push_back (canvas.XgetRemovalBatch());
            listed.push_back (canvas.children.size());
            onCanvas.push_back (canvas.getNumChildComponents());
        }

        void XcontainerSizeChangedHandler (int, int) override {}

        XBaseEditor& canvas;
        std::vector<juce::uint32> batches;
        std::vector<int> listed, onCanvas;
    };

    const auto row = boxRow (4, 150, 1);

    for (size_t i = 0; i + 1 < row.size(); ++i)
        ASSERT_NE (connect (row[i], 0, row[i + 1], 0), nullptr);

    const auto stacking = childrenButThumbs();

    document->XpushUndoBufferStart();
    document->grouping = true;
    std::vector<GuiTestModule*> added;

    for (int i = 0; i < 6; ++i)
        added.push_back (addModule (40 + 150 * i, 400, 1, 1));

    for (size_t i = 0; i + 1 < added.size(); ++i)
        ASSERT_NE (connect (added[i], 0, added[i + 1], 0), nullptr);

    ASSERT_NE (connect (added.back(), 0, row.front(), 0), nullptr);
    document->grouping = false;
    ASSERT_EQ (editor->children.size(), 10);

    {
        RemovalWitness witness (*editor);
        document->XperformUndoAction();

        ASSERT_EQ (witness.batches.size(), added.size());
        EXPECT_NE (witness.batches.front(), 0u);
        EXPECT_EQ (std::count (witness.batches.begin(), witness.batches.end(), witness.batches.front()), (long) added.size());
        EXPECT_EQ (witness.listed, std::vector<int> (added.size(), (int) row.size()));
        EXPECT_EQ (witness.onCanvas, std::vector<int> (added.size(), editor->getNumChildComponents()));
    }

    EXPECT_EQ (document->children.size(), (int) row.size());
    EXPECT_EQ (childrenButThumbs(), stacking);
    EXPECT_EQ (editor->XgetRemovalBatch(), 0u);
    std::set<int> orders;

    for (auto* view : editor->children)
        orders.insert (view->displayOrder);

    EXPECT_EQ (orders, (std::set<int> { 0, 1, 2, 3 }));
}
