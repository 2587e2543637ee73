/*
 * Checks how titled panels build their bars, take their places in a parent, drag, maximise, tile,
 * zoom and report to listeners. Tests make top-level panels in the fixture's host or child panels
 * in a parent, call the handlers directly instead of sending mouse events, and compare bounds,
 * flags and recorded events. Many run a table of cases with literal pixel values, so a change to a
 * bar height, margin or minimum size shows up in several of them. Close requests and slider
 * reports arrive through the message loop, so those tests pump it before they check.
 */
#include "gui/panels/TitledPanelFixtures.h"

using namespace TitledPanelFixtures;

// Adds nothing to the fixture; TEST_F takes the suite name from the class, so these tests get a
// suite of their own.
class XBaseTitleBarPanelTest : public TitledPanelTest
{
};

// Covers types with a bar (0, 1, 2) and without one (3, 7). The body must fill what bar and insets
// leave, and calls that need a bar must do no harm where there is none.
TEST_F (XBaseTitleBarPanelTest, EachTitleBarTypeBuildsItsBarAndLaysOutTheBodyBelowIt)
{
    struct Case
    {
        QueltoTitleBarTypes type;
        bool hasBar;
        int barHeight;
        int childTop;
    };

    // In each row the child top is the bar height plus 2, so a panel without a bar still starts
    // its children at 2.
    const Case cases[] = { { 0, true, 15, 17 }, { 1, true, 30, 32 }, { 2, true, 30, 32 }, { 3, false, 0, 2 }, { 7, false, 0, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        auto panel = topLevel (c.type, 500, 300);
        panel->contentTopInset = 25;
        panel->contentLeftInset = 140;
        // The insets are plain fields and setting them lays nothing out, so the layout is run by
        // hand.
        panel->resized();

        EXPECT_EQ (panel->XgetTitleBar() != nullptr, c.hasBar);
        EXPECT_EQ (XBaseTitleBarPanel::XtitleBarHeight (c.type), c.barHeight);
        EXPECT_EQ (XBaseTitleBarPanel::XchildTop (c.type), c.childTop);
        // The margins are 2 at the left, right and bottom. For type 1 the body starts at y = 30 +
        // 25 = 55 and is 300 - 55 - 2 = 243 high; its width is 500 - 140 - 4 = 356.
        EXPECT_EQ (panel->scrollWindow->getBounds(), juce::Rectangle<int> (142, c.barHeight + 25, 500 - 144, 300 - (c.barHeight + 25) - 2));
        EXPECT_EQ (panel->scrollWindow->getViewedComponent(), panel->contentComponent);
        EXPECT_EQ (panel->scrollWindow->backgroundColour, juce::Colour (0xFFCDCDCDu));

        if (c.hasBar)
        {
            EXPECT_EQ (panel->XgetTitleBar()->getBounds(), juce::Rectangle<int> (2, 2, 496, c.barHeight));
        }

        // Top-level panels have no border; a plain bar shows close only.
        EXPECT_EQ (panel->resizeBorder, nullptr);

        if (c.type == 0)
        {
            EXPECT_TRUE (panel->XgetTitleBar()->buttonShown[QUELTO_TITLE_BUTTON_CLOSE]);
            EXPECT_FALSE (panel->XgetTitleBar()->buttonShown[QUELTO_TITLE_BUTTON_MAXIMIZE]);
            EXPECT_EQ (panel->XgetTitleBar()->backgroundColour, juce::Colour (0xFF606060u));
        }

        // Without a bar, zoom requests and names are ignored.
        panel->XdisplayZoomChangeRequest (-0.5f);
        panel->XsetPanelName ("Hall");
        // XgetPanelName must answer an empty string without a bar, even though a name was just
        // given.
        EXPECT_EQ (panel->XgetPanelName(), c.hasBar ? "Hall" : "");
        host.removeChildComponent (panel.get());
    }

    // A Lua bar starts in its design state.
    auto lua = topLevel (2);
    // The cast is unchecked and relies on type 2 building the Lua bar.
    EXPECT_EQ (static_cast<XLuaEditorTitleBar*> (lua->XgetTitleBar())->online, false);
}

// A child asked to stand too far right is moved left, and one too wide is cut to the maximum
// first. The check reads normalBounds, the place a panel goes back to after being maximised.
TEST_F (XBaseTitleBarPanelTest, PlacingKeepsAChildInsideItsParent)
{
    struct Case
    {
        int parentWidth;        // 0: the parent is tiled 104 wide
        juce::Rectangle<int> asked, placed;
    };

    // Parent 400 wide: the child's maximum width is 396.
    const Case cases[] = {
        { 400, { 350, 10, 100, 100 }, { 296, 10, 100, 100 } },
        { 400, { 350, 10, 500, 100 }, { 0, 10, 396, 100 } },
        { 400, { 10, 20, 150, 120 }, { 10, 20, 150, 120 } },
        { 0, { 10, 20, 150, 120 }, { -20, 20, 120, 120 } },
    };

    // Row one: 350 + 100 passes 396, so x becomes 396 - 100 = 296. Row two: the width is cut to
    // 396, which leaves x = 0. In the tiled row the maximum is 104 - 4 = 100, but the width does
    // not go below 120, so x becomes 100 - 120 = -20.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked.toString());
        auto parent = topLevel (0, c.parentWidth > 0 ? c.parentWidth : 400, 400);

        if (c.parentWidth == 0)
        {
            // A tiled parent is measured by its tile size, not by its real width of 400; that is
            // why the maximum below comes out as 100.
            parent->tiled = true;
            parent->tileWidth = 104;
            parent->tileHeight = 400;
        }

        auto panel = child (*parent, c.asked);
        EXPECT_EQ (panel->maximumWidth, c.parentWidth > 0 ? c.parentWidth - 4 : 100);
        // The height loses the parent's bar of 15 as well as the margin of 4, giving 381.
        EXPECT_EQ (panel->maximumHeight, 400 - 15 - 4);
        EXPECT_EQ (panel->normalBounds, c.placed);
        ASSERT_NE (panel->resizeBorder, nullptr);
        EXPECT_TRUE (panel->XgetTitleBar()->buttonShown[QUELTO_TITLE_BUTTON_MAXIMIZE]);
        host.removeChildComponent (parent.get());
    }
}

// The limit must be worked out from the window's size at each call. One kept from the first
// layout, in an empty window, would hold the panel at its minimum for good.
TEST_F (XBaseTitleBarPanelTest, ATopLevelPanelTakesEachSizeItsOwnerGivesWithinTheWindow)
{
    // Laid out first while the window is still empty, then as the window grows and shrinks.
    juce::Component window;
    XBaseTitleBarPanel panel (nullptr, 3);
    window.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 1000, 600);
    // The window is still 0 x 0, so the panel falls back to the minimum of 120 x 50.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 120, 50));

    struct Case
    {
        int windowWidth, windowHeight;
        juce::Rectangle<int> asked, given;
    };

    // The second row asks for less than the window allows and must get exactly that. In the third,
    // the width is cut to 804 - 4 = 800 and the height to the window's full 500.
    const Case cases[] = {
        { 1004, 700, { 0, 0, 1000, 600 }, { 0, 0, 1000, 600 } },
        { 1004, 700, { 0, 0, 700, 300 }, { 0, 0, 700, 300 } },
        { 804, 500, { 0, 0, 1000, 600 }, { 0, 0, 800, 500 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked.toString());
        // The window is resized before the panel is placed, because the panel is limited by the
        // window it finds at that moment.
        window.setSize (c.windowWidth, c.windowHeight);
        panel.setBounds (c.asked);
        EXPECT_EQ (panel.getBounds(), c.given);
        EXPECT_EQ (panel.normalBounds, c.given);
        EXPECT_EQ (panel.scrollWindow->getBounds(), juce::Rectangle<int> (2, 0, c.given.getWidth() - 4, c.given.getHeight() - 2));
    }

    window.removeChildComponent (&panel);
}

// The drag distance is cut to whole tens towards zero, then the place is limited to the parent's
// space. The final position must also reach the editing attributes.
TEST_F (XBaseTitleBarPanelTest, DragsSnapToTenPixelsAndStopAtTheParentsEdges)
{
    struct Case
    {
        QueltoTitleBarTypes parentType;
        int dx, dy;
        juce::Point<int> expected;
    };

    // The child starts at (100, 100), 120 x 100, in a 400 x 400 parent (maximum 396 x 400 - bar - 4).
    const Case cases[] = {
        { 0, 19, 25, { 110, 120 } },
        { 0, -19, -19, { 90, 90 } },
        { 0, 0, -500, { 100, 17 } },
        { 1, 0, -500, { 100, 32 } },
        { 2, 0, -500, { 100, 32 } },
        { 0, 900, 0, { 396 + 2 - 120, 100 } },
        { 0, -900, 900, { 0, 17 + 381 - 100 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parentType) + " " + juce::String (c.dx) + "," + juce::String (c.dy));
        auto parent = topLevel (c.parentType);
        auto panel = child (*parent, { 100, 100, 120, 100 });
        auto attributes = std::make_unique<XContainerEditingAttributes>();
        attributes->x = 100;
        attributes->y = 100;
        panel->editingAttributes = attributes.get();

        // Start, event and end must come in this order: the start sets the dragging flag and hides
        // the body, and the end brings it back.
        panel->XtitleDragStartHandler();
        EXPECT_TRUE (panel->dragging);
        EXPECT_FALSE (panel->scrollWindow->isVisible());
        panel->XtitleDragEventHandler (c.dx, c.dy);
        panel->XtitleDragEndHandler();

        EXPECT_FALSE (panel->dragging);
        EXPECT_TRUE (panel->scrollWindow->isVisible());
        EXPECT_EQ (panel->getPosition(), c.expected);
        EXPECT_EQ (juce::Point<int> (attributes->x, attributes->y), c.expected);
        host.removeChildComponent (parent.get());
    }

    // Top-level, maximised and tiled panels do not move and keep their attributes.
    auto parent = topLevel (0);
    auto top = topLevel (0, 300, 300);
    auto maximised = child (*parent, { 50, 50, 150, 150 });
    auto tiled = child (*parent, { 60, 60, 150, 150 });
    maximised->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_MAXIMIZE);
    tiled->tiled = true;

    for (auto* panel : { top.get(), maximised.get(), tiled.get() })
    {
        XContainerEditingAttributes attributes;
        panel->editingAttributes = &attributes;
        const auto before = panel->getBounds();
        panel->XtitleDragStartHandler();
        panel->XtitleDragEventHandler (50, 50);
        panel->XtitleDragEndHandler();
        EXPECT_FALSE (panel->dragging);
        EXPECT_EQ (panel->getBounds(), before);
        // x still has its initial 0, so the refused drag wrote nothing into the attributes.
        EXPECT_EQ (attributes.x, 0);
        // The attributes are local to this pass while the panels live on, so the pointer is
        // cleared before they go.
        panel->editingAttributes = nullptr;
    }
}

// Maximising and tiling change only the actual bounds; normalBounds keeps (40, 50, 200, 150)
// throughout, which is what makes restoring possible.
TEST_F (XBaseTitleBarPanelTest, MaximiseRestoreHideAndTilesFollowTheParentsSpace)
{
    auto parent = topLevel (1, 600, 500);
    auto panel = child (*parent, { 40, 50, 200, 150 });
    auto* bar = panel->XgetTitleBar();

    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_MAXIMIZE);
    EXPECT_TRUE (panel->maximized);
    // Under a type 1 bar the child fills the parent from (2, 32): 600 - 4 = 596 wide and 500 - 30
    // - 4 = 466 high.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (2, 32, 596, 500 - 30 - 4));
    EXPECT_FALSE (bar->buttonShown[QUELTO_TITLE_BUTTON_MAXIMIZE]);
    EXPECT_TRUE (bar->buttonShown[QUELTO_TITLE_BUTTON_RESUME]);
    EXPECT_FALSE (panel->resizeBorder->isVisible());
    EXPECT_EQ (panel->normalBounds, juce::Rectangle<int> (40, 50, 200, 150));

    // Hiding restores: shown again, it stands at its normal place with the maximise button.
    panel->XhidePanel();
    EXPECT_FALSE (panel->isVisible());
    EXPECT_FALSE (panel->maximized);
    panel->XshowPanel();
    EXPECT_TRUE (panel->isVisible());
    EXPECT_TRUE (panel->selected);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (40, 50, 200, 150));
    EXPECT_TRUE (bar->buttonShown[QUELTO_TITLE_BUTTON_MAXIMIZE]);
    EXPECT_FALSE (bar->buttonShown[QUELTO_TITLE_BUTTON_RESUME]);
    EXPECT_TRUE (panel->resizeBorder->isVisible());

    struct Tile
    {
        int count, position;
        juce::Rectangle<int> bounds;
    };

    // Maximum 596 x 466, children start at 32 under a project bar.
    const Tile tiles[] = {
        { 4, 1, { 2, 32, 298, 233 } }, { 4, 2, { 300, 32, 298, 233 } }, { 4, 3, { 2, 265, 298, 233 } }, { 4, 4, { 300, 265, 298, 233 } },
        { 3, 3, { 2 + 2 * 198, 32, 198, 466 } }, { 2, 2, { 300, 32, 298, 466 } }, { 2, 3, { 2, 32, 298, 466 } },
    };

    panel->tiled = true;

    for (const auto& t : tiles)
    {
        panel->tileCount = t.count;
        panel->tilePosition = t.position;
        panel->XrepositionTilePanel();
        EXPECT_EQ (panel->getBounds(), t.bounds) << t.count << " " << t.position;
    }

    // Tiled panels keep their normal bounds; a count of 5 or position 5 changes nothing.
    EXPECT_EQ (panel->normalBounds, juce::Rectangle<int> (40, 50, 200, 150));
    const auto before = panel->getBounds();
    panel->tileCount = 5;
    panel->XrepositionTilePanel();
    // The count goes back to a valid 2, so that only the position can be the reason nothing moves.
    panel->tileCount = 2;
    panel->tilePosition = 5;
    panel->XrepositionTilePanel();
    EXPECT_EQ (panel->getBounds(), before);
}

// Listeners are called from the last added to the first, and the list may change during a call.
// The test also separates requests that arrive at once from close, which is posted.
TEST_F (XBaseTitleBarPanelTest, ListenersHearRequestsLastFirstAndUnknownButtonsAreLogged)
{
    auto panel = topLevel (0);
    panel->XsetPanelName ("Hall");
    RecordingPanelListener first, second;
    panel->XaddPanelListener (&first);
    panel->XaddPanelListener (&second);
    panel->XaddPanelListener (&second);
    panel->XaddPanelListener (nullptr);
    // Adding second again and adding null both leave the list as it was.
    EXPECT_EQ (panel->panelListeners.size(), 2);

    // The second listener takes the first off during its call: the first is not called.
    struct Remover : RecordingPanelListener
    {
        void XpanelSaveHandler (juce::Component* p) override
        {
            RecordingPanelListener::XpanelSaveHandler (p);
            panel->XremovePanelListener (other);
        }

        XBaseTitleBarPanel* panel = nullptr;
        XPanelListener* other = nullptr;
    } remover;

    remover.panel = panel.get();
    // The remover is added last and hears the save first. It takes second off during its own call,
    // so second gets nothing, while first is still reached.
    remover.other = &second;
    panel->XaddPanelListener (&remover);

    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SAVE);
    EXPECT_EQ (remover.events, juce::StringArray { "save Hall" });
    EXPECT_TRUE (second.events.isEmpty());
    EXPECT_EQ (first.events, juce::StringArray { "save Hall" });

    // Close arrives once the click has returned; selection and presets from the editor.
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_CLOSE);
    // The count is still 1 straight after the click: the close waits in the message queue until
    // the loop is pumped.
    EXPECT_EQ (first.events.size(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return first.events.size() == 2; }));
    EXPECT_EQ (first.events[1], "close Hall");
    panel->XdisplaySelectedRequest (nullptr);
    panel->XdisplayPresetModifiedRequest (7);
    EXPECT_EQ (first.events, (juce::StringArray { "save Hall", "close Hall", "selected Hall", "preset 7" }));

    for (int button : { 2, 3, 9, 4, 13 })
        panel->XtitleButtonActionHandler (button);

    // Each unknown button logs one line that ends in its ID, and none of them reaches a listener.
    EXPECT_EQ (countLog ("XBaseTitleBarPanel::XtitleButtonActionHandler: Unexpected title bar button ID:"), 5);
    EXPECT_EQ (countLog ("Unexpected title bar button ID:13"), 1);

    // A panel deleted before its close is delivered is not reported.
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_CLOSE);
    host.removeChildComponent (panel.get());
    panel.reset();
    // The queue must run here; otherwise the check would pass simply because the pending close had
    // not come up yet.
    drainMessageQueue();
    EXPECT_EQ (first.events.size(), 4);
}

// In mode 0 a changed zoom or place is written to the attributes and marks the content modified
// once; in mode 1 the panel follows the request but stores nothing.
TEST_F (XBaseTitleBarPanelTest, ZoomAndPlacesAreKeptInDesignModeOnly)
{
    auto parent = topLevel (0);

    struct Marked : XBaseTitleBarPanel
    {
        using XBaseTitleBarPanel::XBaseTitleBarPanel;
        // Counts the marks and does not call the base method, so nothing is passed on from here.
        void XsetContentModified() override { ++marks; }
        int marks = 0;
    };

    Marked marked (parent.get(), 0);
    parent->addAndMakeVisible (marked);
    XContainerEditingAttributes attributes;
    attributes.scale = 1.0;
    marked.editingAttributes = &attributes;

    struct Step
    {
        QueltoGUIOperatingMode mode;
        float scale;
        double stored;
        // A running total over the steps, not the marks of one step.
        int marks;
    };

    // The steps build on each other. 0.995 is too close to the stored 1.0 to be written, as 0.505
    // is to 0.5. The 0.8 asked for in mode 1 leaves 0.5 stored, and the same 0.8 in mode 0 is then
    // written.
    const Step steps[] = { { 0, 0.995f, 1.0, 0 }, { 0, 0.5f, 0.5, 1 }, { 0, 0.505f, 0.5, 1 }, { 1, 0.8f, 0.5, 1 }, { 0, 0.8f, 0.8, 2 } };

    for (const auto& s : steps)
    {
        marked.XsetPanelOperatingMode (s.mode, 0, nullptr);
        marked.XsetContentZoomScale (s.scale);
        EXPECT_FLOAT_EQ ((float) attributes.scale, (float) s.stored) << s.scale;
        EXPECT_EQ (marked.marks, s.marks) << s.scale;
        // The bar shows the requested zoom at each step, including those that store nothing.
        EXPECT_NEAR (marked.XgetTitleBarZoom(), s.scale, 1e-6);
    }

    // Online panels wear the online colour and do not store places either.
    marked.XsetPanelOperatingMode (1, 42, nullptr);
    EXPECT_EQ (marked.XgetTitleBar()->backgroundColour, juce::Colour (0xFFD06060u));
    marked.XsetSizeAndPosition (30, 40, 200, 100);
    EXPECT_EQ (attributes.x, 0);
    EXPECT_EQ (marked.marks, 2);

    marked.XsetPanelOperatingMode (0, 0, nullptr);
    EXPECT_EQ (marked.XgetTitleBar()->backgroundColour, juce::Colour (0xFF606060u));
    // The same place as was asked for online: in design mode it is now stored and marked, and
    // repeating it below adds no mark.
    marked.XsetSizeAndPosition (30, 40, 200, 100);
    EXPECT_EQ (juce::Rectangle<int> (attributes.x, attributes.y, attributes.width, attributes.height), juce::Rectangle<int> (30, 40, 200, 100));
    EXPECT_EQ (marked.marks, 3);
    marked.XsetSizeAndPosition (30, 40, 200, 100);
    EXPECT_EQ (marked.marks, 3);

    // The editor's zoom steps move the slider; its report comes back as the panel's zoom.
    marked.XgetTitleBar()->XshowSlider();
    // Showing the slider makes it report 1.0 through the message loop, which replaces the stored
    // 0.8 and counts as a change.
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (attributes.scale - 1.0) < 1e-6; }));
    EXPECT_EQ (marked.marks, 4);
    // The request is a step from the current zoom, not a target: 1.0 - 0.3 = 0.7.
    marked.XdisplayZoomChangeRequest (-0.3f);
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (attributes.scale - 0.7) < 1e-6; }));
    EXPECT_EQ (marked.marks, 5);
    parent->removeChildComponent (&marked);
}
