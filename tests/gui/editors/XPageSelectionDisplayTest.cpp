/*
 * Checks the page list: which pages it shows and in what order, which buttons it enables and what
 * it asks of its host. The list passes requests on and leaves the document alone, so a recording
 * host turns them into lines of text that a test compares as a sequence. Pages are made in the
 * document first, and the list takes them over at an explicit rebuild. Mode, page count and
 * protected page then decide the state of the buttons.
 */
#include "gui/editors/EditorFixtures.h"
#include "gui/editors/XPageSelectionDisplay.h"

using namespace EditorFixtures;

namespace
{
    /** A host of the page list that writes down every request. */
    struct RecordingPageHost : XPageSelectionDisplayListener, XTopLevelPanelResizeListener
    {
        void XpageSelected (int row, void*) override { calls.add ("selected " + juce::String (row)); }
        void XpageAddRequest() override { calls.add ("add"); }
        void XpageRenameRequest() override { calls.add ("rename"); }
        void XpageDeleteRequest() override { calls.add ("delete"); }
        void XpageResizeRequest() override { calls.add ("resize"); }
        // The text holds just the target index, so the page pointer is kept beside it to tell
        // which page was dropped.
        void XpageReorder (int insertIndex, void* page) override { calls.add ("reorder " + juce::String (insertIndex)); lastPage = page; }
        void XtopLevelPanelResizedHandler (QueltoTopLevelPanelType panel) override { calls.add ("panel " + juce::String ((int) panel)); }

        juce::StringArray calls;
        void* lastPage = nullptr;
    };
}

class XPageSelectionDisplayTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // One host takes both listener roles, so page requests and panel changes land in one list
        // in their true order.
        pages.XaddPageListener (&pageHost);
        pages.XaddResizeListener (&pageHost);
    }

    /** Pages of the document with the display orders given. */
    void makePages (std::initializer_list<int> orders)
    {
        // Ordinary modules serve as pages, as the list goes by their display order. They are named
        // in the order they are made, M1 first.
        for (auto order : orders)
            addModule (10, 10, 0, 0)->displayOrder = order;
    }

    juce::StringArray listed()
    {
        juce::StringArray names;

        for (int i = 0; i < pages.rootItem.getNumSubItems(); ++i)
            names.add (dynamic_cast<XTreeLeafItem*> (pages.rootItem.getSubItem (i))->name);

        return names;
    }

    /** Rename, Resize Panel and Delete: "r", "s", "d" when enabled, "-" otherwise. */
    juce::String pageButtons() const
    {
        juce::String s;
        s << (pages.renameButton.isEnabled() ? "r" : "-") << (pages.resizeButton.isEnabled() ? "s" : "-") << (pages.deleteButton.isEnabled() ? "d" : "-");
        return s;
    }

    XPageSelectionDisplay pages;
    RecordingPageHost pageHost;
};

TEST_F (XPageSelectionDisplayTest, PagesAreListedByDisplayOrderUntilTheFirstGap)
{
    pages.XreConstructPageItems (document.get());
    EXPECT_TRUE (listed().isEmpty());
    EXPECT_EQ (pageButtons(), "---");

    // M1 gets order 1, M2 order 0 and M3 order 3. The list looks for 0 (M2), then 1 (M1), finds no
    // 2 and stops, so M3 is left out though it is in the document.
    makePages ({ 1, 0, 3 });
    pages.XreConstructPageItems (document.get());
    EXPECT_EQ (listed(), juce::StringArray ({ "M2", "M1" }));
    EXPECT_EQ (pageButtons(), "rsd");

    // A pick is passed on with its row; a drop asks the host to reorder and changes nothing here.
    pages.XselectPageItem (1);
    // There are two rows, so row 7 does not exist and no request goes out.
    pages.XselectPageItem (7);
    EXPECT_EQ (pageHost.calls, juce::StringArray ({ "selected 1" }));
    pages.XtreeDropped (0, document->children[0]);
    EXPECT_EQ (pageHost.calls[1], "reorder 0");
    EXPECT_EQ (pageHost.lastPage, document->children[0]);
    EXPECT_EQ (listed(), juce::StringArray ({ "M2", "M1" }));
}

TEST_F (XPageSelectionDisplayTest, ButtonsFollowTheModeThePageCountAndTheProtectedPage)
{
    struct Case { const char* name; int pageCount, minimum; bool special; QueltoGUIOperatingMode mode; const char* buttons; bool add; };
    // The three page buttons switch together: at the minimum page count or with a protected page,
    // Rename and Resize go off along with Delete. Add follows the mode in these rows.
    const Case cases[] = {
        { "one page, one at least", 1, 1, false, QUELTO_GUI_DESIGN_MODE, "---", true },
        { "two pages, one at least", 2, 1, false, QUELTO_GUI_DESIGN_MODE, "rsd", true },
        { "two pages, a protected page", 2, 1, true, QUELTO_GUI_DESIGN_MODE, "---", true },
        { "operating", 2, 1, false, QUELTO_GUI_CONTROL_MODE, "---", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Pages stay from one case to the next and are added up to the count asked for. The
        // current size as display order gives 0, then 1, so no gap cuts the list short.
        while (document->children.size() < c.pageCount)
            makePages ({ document->children.size() });

        pages.XreConstructPageItems (document.get());
        pages.minimumPageCount = c.minimum;
        pages.XsetSpecialNonDeletePage (c.special);
        // Set after the rebuild, because a rebuild alone enables the buttons without regard to the
        // mode, as shown below.
        pages.XsetGUIContainerMode (c.mode);
        EXPECT_EQ (pageButtons(), c.buttons);
        EXPECT_EQ (pages.addButton.isEnabled(), c.add);
    }

    // Rebuilt while operating, the buttons look enabled, yet pressing them asks nothing.
    pages.XreConstructPageItems (document.get());
    EXPECT_EQ (pageButtons(), "rsd");
    pageHost.calls.clear();

    // The handler is called directly, past the enabled state, so the refusal must come from the
    // handler's own look at the mode.
    for (auto* button : { &pages.addButton, &pages.renameButton, &pages.deleteButton, &pages.resizeButton })
        pages.buttonClicked (button);

    EXPECT_TRUE (pageHost.calls.isEmpty());

    pages.XsetGUIContainerMode (QUELTO_GUI_DESIGN_MODE);

    for (auto* button : { &pages.addButton, &pages.renameButton, &pages.deleteButton, &pages.resizeButton })
        pages.buttonClicked (button);

    EXPECT_EQ (pageHost.calls, juce::StringArray ({ "add", "rename", "delete", "resize" }));
}

TEST_F (XPageSelectionDisplayTest, MinimisingTellsTheHostOncePerChange)
{
    pages.xminimizePanel (true);
    // The panel is already minimised, so this second call must send nothing.
    pages.xminimizePanel (true);
    EXPECT_EQ (pageHost.calls.size(), 1);
    EXPECT_TRUE (pages.minimised);
    EXPECT_FALSE (pages.addButton.isVisible());

    pages.buttonClicked (&pages.restoreButton);
    EXPECT_EQ (pageHost.calls.size(), 2);
    EXPECT_FALSE (pages.minimised);
    // Minimising and restoring send the same text: the host learns which panel changed, not in
    // which direction.
    EXPECT_EQ (pageHost.calls[0], pageHost.calls[1]);
}
