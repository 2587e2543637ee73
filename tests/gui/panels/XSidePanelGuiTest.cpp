/*
 * Checks the two side panels, the component library and the object property sheet, mostly by
 * running the same steps over a table with one row per panel. The tests cover collapsing and
 * expanding, the notice shown online, the layout at several widths and resizing by dragging the
 * inner edge. Both panels are singletons, so a test must undo what it attaches to them, such as a
 * listener on its own stack or a parent window.
 */
#include "gui/editors/PaletteFixtures.h"

#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/sheet/XObjectPropertyDisplay.h"
#include "support/TestGui.h"

using PaletteFixtures::PaletteTest;

namespace
{
    // Keeps the reports in order, so a test can check both how many came and from which panel.
    struct ResizeReports : XTopLevelPanelResizeListener
    {
        void XtopLevelPanelResizedHandler (QueltoTopLevelPanelType panel) override { reports.add ((int) panel); }
        juce::Array<int> reports;
    };

    /** The two side panels as one table row each. */
    struct Side
    {
        const char* name;
        // A function, so that the panel is fetched when a row is used and not when the table is
        // built.
        std::function<XSidePanel*()> panel;
        QueltoTopLevelPanelType type;
        juce::String title;
        // Expected places within a panel of 200 x 600.
        juce::Rectangle<int> online, buttons, titleArea;
    };

    // The rows mirror each other: the button sits at the right of the library (180 + 20 = 200) and
    // at the left of the sheet. The notice starts below the 20 pixel title and leaves 3 pixels
    // free at the inner edge, where the panel is dragged.
    std::vector<Side> sides()
    {
        // A panel 200 x 600.
        return { { "component library", [] { return (XSidePanel*) XComponentSelectionPanel::XgetInstance(); }, QUELTO_TOP_LEVEL_PALETTE_PANEL,
                   "Component Library", { 0, 20, 197, 580 }, { 180, 0, 20, 20 }, { 0, 0, 180, 20 } },
                 { "object property", [] { return (XSidePanel*) XObjectPropertyPanel::XgetInstance(); }, QUELTO_TOP_LEVEL_PROPERTY_PANEL,
                   "Object Property", { 3, 20, 194, 580 }, { 0, 0, 20, 20 }, { 20, 0, 180, 20 } } };
    }

    // A part without a parent can still report itself visible, so both are asked. Unlike
    // isShowing, this needs no window on the screen.
    bool shows (juce::Component& part) { return part.isVisible() && part.getParentComponent() != nullptr; }
}

class XSidePanelTest : public PaletteTest
{
};

TEST_F (XSidePanelTest, EachPanelCollapsesToItsTitleStripAndExpandsFromTheStripOrItsButton)
{
    for (const auto& side : sides())
    {
        SCOPED_TRACE (side.name);
        auto& panel = *side.panel();
        ResizeReports listener;
        panel.XaddResizeListener (&listener);
        panel.setBounds (0, 0, 200, 600);

        // The listener was added before the bounds were set, so this first size is its first
        // report.
        EXPECT_EQ (listener.reports, juce::Array<int> ({ (int) side.type }));
        EXPECT_EQ (panel.titleLabel.getText(), side.title);
        EXPECT_EQ (panel.verticalTitle.text, side.title);
        EXPECT_EQ (panel.titleLabel.getBounds(), side.titleArea);
        EXPECT_EQ (panel.collapseButton.getBounds(), side.buttons);
        EXPECT_EQ (panel.expandArea.getBounds(), juce::Rectangle<int> (0, 20, 200, 580));
        EXPECT_EQ (panel.onlineLabel.getBounds(), side.online);
        EXPECT_TRUE (shows (panel.collapseButton));
        EXPECT_FALSE (panel.expandButton.isVisible() || panel.verticalTitle.isVisible() || panel.expandArea.isVisible());

        // The collapse button: the strip's parts show, the listener hears once.
        clickNow (panel.collapseButton);
        EXPECT_TRUE (panel.minimised);
        EXPECT_FALSE (panel.collapseButton.isVisible());
        EXPECT_TRUE (panel.expandButton.isVisible() && panel.verticalTitle.isVisible() && panel.expandArea.isVisible());
        EXPECT_EQ (listener.reports.size(), 2);
        // Collapsing a panel that is already collapsed must not be reported again.
        panel.xminimizePanel (true);
        EXPECT_EQ (listener.reports.size(), 2);

        // Turned upwards, the title covers the strip below the button.
        panel.setBounds (0, 0, 20, 600);
        // getBoundsInParent takes the rotation into account; getBounds would give the title's
        // place before it is turned.
        EXPECT_EQ (panel.verticalTitle.getBoundsInParent(), juce::Rectangle<int> (0, 20, 20, 580));

        // A click on the strip expands; so does the expand button after another collapse.
        panel.expandArea.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                     &panel.expandArea, &panel.expandArea, juce::Time::getCurrentTime(), {},
                                                     juce::Time::getCurrentTime(), 1, false));
        EXPECT_FALSE (panel.minimised);
        EXPECT_TRUE (panel.collapseButton.isVisible());
        panel.xminimizePanel (true);
        clickNow (panel.expandButton);
        EXPECT_FALSE (panel.minimised);
        // Six in all: the first size, the collapse, the width of 20, the click on the strip, the
        // second collapse and the expand button.
        EXPECT_EQ (listener.reports.size(), 6);
        // With the two types being 0 and 1, 1 - type is the other panel, which must not be
        // reported.
        EXPECT_TRUE (listener.reports.contains ((int) side.type) && ! listener.reports.contains (1 - (int) side.type));
        // The listener ends with this pass of the loop while the panel lives on, so it must be
        // removed here.
        panel.XremoveResizeListener (&listener);
    }
}

TEST_F (XSidePanelTest, OnlineTheNoticeCoversTheExpandedContentAndThePaletteTreeIsHidden)
{
    for (const auto& side : sides())
    {
        SCOPED_TRACE (side.name);
        auto& panel = *side.panel();
        panel.setBounds (0, 0, 200, 600);

        // Never online: mode 0 changes nothing visible.
        panel.XsetOnlineMode (0);
        EXPECT_EQ (panel.onlineLabel.getParentComponent(), nullptr);

        panel.XsetOnlineMode (1);
        // The notice is a child of the panel just while online; collapsing below changes its
        // visibility.
        ASSERT_EQ (panel.onlineLabel.getParentComponent(), &panel);
        EXPECT_TRUE (panel.onlineLabel.isVisible());
        EXPECT_EQ (panel.onlineLabel.getText(), "Under ONLINE mode\nSelection Not Available");

        panel.xminimizePanel (true);
        EXPECT_FALSE (panel.onlineLabel.isVisible());
        panel.xminimizePanel (false);
        EXPECT_TRUE (panel.onlineLabel.isVisible());

        panel.XsetOnlineMode (0);
        EXPECT_EQ (panel.onlineLabel.getParentComponent(), nullptr);
    }

    auto& palette = *XComponentSelectionPanel::XgetInstance();
    // The tree belongs to the palette alone, so it is checked outside the table.
    palette.XsetOnlineMode (1);
    EXPECT_FALSE (palette.selectionDisplay->treeView.isVisible());
    palette.XsetOnlineMode (0);
    EXPECT_TRUE (palette.selectionDisplay->treeView.isVisible());
}

TEST_F (XSidePanelTest, TheSheetKeepsTwoHundredPixelsInANarrowPanelAndTheContentSitsBelowTheTitle)
{
    auto& properties = *XObjectPropertyPanel::XgetInstance();
    auto& palette = *XComponentSelectionPanel::XgetInstance();

    for (int width : { 120, 300 })
    {
        properties.setBounds (0, 0, width, 500);
        palette.setBounds (0, 0, width, 500);
        // At 120 the sheet stays 200 wide inside a 120 wide scroll window; at 300 both are 300.
        // The height is 500 less the 20 of the title.
        EXPECT_EQ (properties.propertyDisplay->sheetWidth, juce::jmax (width, 200));
        EXPECT_EQ (properties.scrollWindow.getBounds(), juce::Rectangle<int> (0, 20, width, 480));
        EXPECT_EQ (palette.selectionDisplay->getBounds(), juce::Rectangle<int> (0, 20, width, 480));
    }

    // The content lies behind the parts that cover it.
    EXPECT_EQ (palette.getIndexOfChildComponent (palette.selectionDisplay.get()), 0);
    EXPECT_EQ (properties.getIndexOfChildComponent (&properties.scrollWindow), 0);
}

TEST_F (XSidePanelTest, DraggingTheInnerEdgeKeepsTheWidthBetweenOneHundredAndThreeHundredFifty)
{
    // A window standing for the main window, the palette on its left, the sheet on its right.
    juce::Component window;
    auto& palette = *XComponentSelectionPanel::XgetInstance();
    auto& properties = *XObjectPropertyPanel::XgetInstance();
    window.setBounds (0, 0, 1000, 600);
    window.addAndMakeVisible (palette);
    window.addAndMakeVisible (properties);
    palette.setBounds (0, 0, 250, 600);
    properties.setBounds (750, 0, 250, 600);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    // The mouse events go through the window, so it must be on the screen before the first is
    // sent.
    ASSERT_TRUE (pumpUntil ([&] { return window.isShowing(); }));

    juce::int64 time = juce::Time::currentTimeMillis();
    // Hovers, presses, moves in five equal steps and releases; a drag of 60 passes 12, 24, 36, 48
    // and 60. The queue is drained after each step so that the panel can follow, and the time
    // rises by 20 per event across all the cases.
    auto dragEdge = [&] (juce::Point<float> from, float dx)
    {
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        sendMouseEvent (window, from, {}, time += 20);
        sendMouseEvent (window, from, left, time += 20);

        for (int step = 1; step <= 5; ++step)
        {
            sendMouseEvent (window, from + juce::Point<float> (dx * (float) step / 5.0f, 0.0f), left, time += 20);
            drainMessageQueue();
        }

        sendMouseEvent (window, from + juce::Point<float> (dx, 0.0f), {}, time += 20);
        drainMessageQueue();
    };

    struct Case
    {
        const char* what;
        XSidePanel& panel;
        float edgeX, dx;
        juce::Rectangle<int> bounds;
    };

    // The order matters, as each row starts from the width the one before it left. The palette
    // goes 250 + 60 = 310, then 510 held to 350, then -50 held to 100. The sheet keeps its right
    // edge at 1000: its left edge moves from 750 to 700, then stops at 900. The grab points lie
    // 1.5 pixels inside the edge.
    const Case cases[] = {
        { "palette wider", palette, 248.5f, 60.0f, { 0, 0, 310, 600 } },
        { "palette past the maximum", palette, 308.5f, 200.0f, { 0, 0, 350, 600 } },
        { "palette past the minimum", palette, 348.5f, -400.0f, { 0, 0, 100, 600 } },
        { "sheet wider", properties, 751.5f, -50.0f, { 700, 0, 300, 600 } },
        { "sheet past the minimum", properties, 701.5f, 400.0f, { 900, 0, 100, 600 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dragEdge ({ c.edgeX, 300.0f }, c.dx);
        EXPECT_EQ (c.panel.getBounds(), c.bounds);
    }

    // The panels outlive this local window, so they are taken out before it is destroyed.
    window.removeChildComponent (&palette);
    window.removeChildComponent (&properties);
}
