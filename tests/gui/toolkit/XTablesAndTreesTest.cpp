/*
 * Checks table cells, tree items and the scrolling windows by calling their JUCE callbacks
 * directly, with small listeners that record what comes out. A cell passes an edit to its screen,
 * and the screen's return value decides whether the new value stays or the old one comes back.
 * Tree items pass selections, drops and double clicks to their listeners, and a drag travels as an
 * XDragAndDropData description from a leaf to a branch. Listeners, tree items and viewed
 * components are plain pointers here, so the tests unhook them before they go out of scope.
 */
#include "gui/toolkit/XDragAndDropData.h"
#include "gui/toolkit/XScrollWindow.h"
#include "gui/toolkit/XTableComponents.h"
#include "gui/toolkit/XTreeItems.h"
#include "support/TestGui.h"

#include <gtest/gtest.h>

namespace
{
    // Stands in for the table's owner: logs each question and answers it from the two flags, so a
    // test can switch from accepting to refusing midway.
    struct CellScreen : XBaseTableScreen
    {
        bool XupdateStringValue (int row, int column, juce::String& text) override
        {
            asked.add ("text " + juce::String (row) + "," + juce::String (column) + " " + text);
            // The text is a reference, so trimming it rewrites the caller's copy, and the cell
            // takes over that version on acceptance. The log above keeps the text as it arrived.
            text = text.trim();
            return acceptText;
        }

        bool XupdateComboBoxValue (int row, int column, int id) override
        {
            asked.add ("combo " + juce::String (row) + "," + juce::String (column) + " " + juce::String (id));
            return acceptCombo;
        }

        bool XperformAction (int row, int column, QueltoTableAction action) override
        {
            asked.add ("action " + juce::String (row) + "," + juce::String (column) + " " + juce::String ((int) action));
            return true;
        }

        juce::StringArray asked;
        bool acceptText = true, acceptCombo = true;
    };
}

TEST (XTableComponentsTest, CellsAskTheirScreenAndRollBackARefusal)
{
    CellScreen screen;
    XComboBoxTableComponent combo (2, 3, &screen);
    juce::String texts[] = { "Mon", "", "Tue", "Never" };
    int ids[] = { 1, 2, 0, 9999 };
    // Of the four pairs "Mon"/1 and "Never"/9999 remain; the second has no text and the third has
    // ID 0.
    combo.XsetOptions (texts, ids, 4);
    ASSERT_EQ (combo.combo.getNumItems(), 2);   // pairs with ID 0 or an empty text are skipped

    combo.combo.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (combo.currentValue, 1);
    screen.acceptCombo = false;
    // The log below still holds just the question for ID 1, so the return to 1 comes from the cell
    // itself and not from acceptCombo being false.
    combo.combo.setSelectedId (9999, juce::sendNotificationSync);   // never reaches the screen
    drainMessageQueue();
    EXPECT_EQ (combo.combo.getSelectedId(), 1);
    EXPECT_EQ (screen.asked, juce::StringArray { "combo 2,3 1" });

    combo.setSize (100, 30);
    // Two pixels stay free on each side: 100 - 4 = 96 and 30 - 4 = 26.
    EXPECT_EQ (combo.combo.getBounds(), juce::Rectangle<int> (2, 2, 96, 26));

    XTextEditorTableComponent cell (1, 4, &screen);
    // Passing false keeps the editor from announcing the change; the callback called next is what
    // commits the text.
    cell.editor.setText ("  Hall ", false);
    cell.textEditorReturnKeyPressed (cell.editor);
    EXPECT_EQ (cell.currentValue, "Hall");   // the screen's rewritten text
    screen.acceptText = false;
    cell.editor.setText ("Foyer", false);
    cell.textEditorFocusLost (cell.editor);
    // The refused text is replaced by currentValue, the last accepted one, and not by the
    // untrimmed text first typed.
    EXPECT_EQ (cell.editor.getText(), "Hall");
    cell.editor.setText ("Typed", false);
    cell.textEditorEscapeKeyPressed (cell.editor);
    EXPECT_EQ (cell.editor.getText(), "Hall");

    XButtonTableComponent button (0, 1, &screen, "Delete", QUELTO_TABLE_DELETE);
    button.buttonClicked (&button.button);
    // With no screen to ask, the click has to pass without touching the null pointer.
    XButtonTableComponent orphan (0, 1, nullptr, "Delete", QUELTO_TABLE_DELETE);
    orphan.buttonClicked (&orphan.button);
    EXPECT_EQ (screen.asked[screen.asked.size() - 1], "action 0,1 0");
}

namespace
{
    // The payload pointer is logged as a number, so a drop can be compared with the address of the
    // object that was dragged.
    struct TreeEvents : XTreeItemListener
    {
        void XtreeItemDoubleClicked (void*, int row, void*) override { events.add ("double " + juce::String (row)); }
        void XtreeItemSelected (int row, void*) override { events.add ("selected " + juce::String (row)); }
        void XtreeDropped (int index, void* payload) override { events.add ("dropped " + juce::String (index) + " " + juce::String ((juce::pointer_sized_int) payload)); }
        juce::StringArray events;
    };
}

TEST (XTreeItemsTest, LeavesReportSelectionAndBranchesAcceptOnlyLeafDrags)
{
    juce::TreeView tree;
    auto* root = new XTreeBranchItem();
    root->name = "Palette";
    root->acceptsDrops = true;
    tree.setRootItem (root);
    // A closed root would hide its children. Open, the root is row 0 and the leaf row 1, the row
    // expected in the events.
    root->setOpen (true);

    int object = 0;
    auto* leaf = new XTreeLeafItem();
    leaf->name = "Gain";
    leaf->payload = &object;
    leaf->draggable = true;
    leaf->dragKind = XDragAndDropData::C_kindTreeLeaf;
    leaf->tooltipRow = 237;
    root->addSubItem (leaf);
    auto* fixed = new XTreeLeafItem();
    fixed->tooltipRow = 236;
    root->addSubItem (fixed);

    TreeEvents events;
    leaf->listeners.add (&events);
    root->listeners.add (&events);

    leaf->setSelected (true, true);
    leaf->setSelected (false, true);
    // Deselecting calls the same JUCE hook as selecting, so a single entry shows that only the
    // change to selected is passed on.
    EXPECT_EQ (events.events, juce::StringArray { "selected 1" });

    // Row 237 has no message and gives the fallback text, while row 236 still has one of its own.
    EXPECT_EQ (leaf->getTooltip(), "*** Unknown Message ***");
    EXPECT_NE (fixed->getTooltip(), "*** Unknown Message ***");

    // A draggable leaf describes itself with its kind; one that is not uses kind 0.
    auto leafDrag = leaf->getDragSourceDescription();
    auto fixedDrag = fixed->getDragSourceDescription();
    EXPECT_EQ (XDragAndDropData::XfromDescription (leafDrag)->dragKind, 10);
    EXPECT_EQ (XDragAndDropData::XfromDescription (fixedDrag)->dragKind, 0);

    const juce::DragAndDropTarget::SourceDetails fromLeaf (leafDrag, &tree, {});
    const juce::DragAndDropTarget::SourceDetails fromFixed (fixedDrag, &tree, {});
    // Has the accepted kind 10 but a null payload, to show that itemDropped checks the payload as
    // well as the kind.
    const juce::DragAndDropTarget::SourceDetails empty (juce::var (new XDragAndDropData (10, nullptr)), &tree, {});
    EXPECT_TRUE (root->isInterestedInDragSource (fromLeaf));
    EXPECT_FALSE (root->isInterestedInDragSource (fromFixed));
    root->itemDropped (fromLeaf, 1);
    root->itemDropped (empty, 0);
    EXPECT_EQ (events.events[events.events.size() - 1], "dropped 1 " + juce::String ((juce::pointer_sized_int) &object));
    // One selection and one drop: the empty drop added nothing.
    EXPECT_EQ (events.events.size(), 2);

    root->acceptsDrops = false;
    EXPECT_FALSE (root->isInterestedInDragSource (fromLeaf));

    // Double clicks are reported only when enabled.
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &tree, &tree, now, {}, now, 2, false);
    leaf->itemDoubleClicked (click);
    leaf->doubleClickEnabled = true;
    leaf->itemDoubleClicked (click);
    EXPECT_EQ (events.events[events.events.size() - 1], "double 1");
    // Selection, drop and one double click; the click made before doubleClickEnabled was set is
    // not among them.
    EXPECT_EQ (events.events.size(), 3);

    // TreeView does not own its root, so the root is detached before it is deleted. Deleting it
    // also deletes both leaves, which belong to it since addSubItem, so they must not be deleted
    // separately.
    leaf->listeners.remove (&events);
    root->listeners.remove (&events);
    tree.setRootItem (nullptr);
    delete root;
}

TEST (XScrollWindowTest, PaintsOnlyWhenAskedAndTellsListenersOfScrollsAndSizes)
{
    struct Scrolls : XScrollWindowListener
    {
        void XscrollWindowResizedHandler (juce::Viewport*) override { ++resized; }
        void XscrollPositionChangedHandler (juce::Viewport*, int x, int y) override { last = { x, y }; }
        int resized = 0;
        juce::Point<int> last;
    } scrolls;

    XScrollWindow window;
    EXPECT_EQ (window.getScrollBarThickness(), 12);
    // Hooked up before the first setSize, or that resize would go uncounted. The check asks for at
    // least one call because the exact number is not part of the rule.
    window.listeners.add (&scrolls);
    juce::Component content;
    // Far larger than the 200 by 100 window, so the position (30, 40) can be reached without being
    // limited.
    content.setSize (1000, 1000);
    window.setViewedComponent (&content, false);
    window.setSize (200, 100);
    EXPECT_GE (scrolls.resized, 1);
    window.setViewPosition (30, 40);
    EXPECT_EQ (scrolls.last, juce::Point<int> (30, 40));

    // Starts fully transparent, so alpha 0 after painting proves that nothing was drawn. The block
    // ends the Graphics object before the pixel is read.
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (image);
        window.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);
    window.paintBackground = true;
    window.backgroundColour = juce::Colours::green;
    {
        juce::Graphics g (image);
        window.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::green);
    window.listeners.remove (&scrolls);
    // The content was handed over with false, so the window never deletes it; it is taken out
    // before both go out of scope.
    window.setViewedComponent (nullptr, false);

    struct Presses : XWorkAreaWindowListener
    {
        void XworkAreaMouseDownHandler() override { ++count; }
        int count = 0;
    } presses;

    XWorkAreaWindow area;
    area.listeners.add (&presses);
    const auto now = juce::Time::getCurrentTime();
    auto press = [&] (juce::ModifierKeys mods)
    {
        area.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                          &area, &area, now, {}, now, 1, false));
    };
    press (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    press (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    // The right press is ignored, the left one counts.
    EXPECT_EQ (presses.count, 1);
}
