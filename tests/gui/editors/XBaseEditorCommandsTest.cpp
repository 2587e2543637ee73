/*
 * Drives an editor through key presses, popup actions, a drag callback and container resizes, and
 * checks the outcome in the model, the selection, the undo buffer and the calls its host recorded.
 * The commands act on the current selection, so the tests select a view before pressing a key,
 * except where they undo. Copies go through a static buffer that outlasts a test, so it is cleared
 * where its being empty matters. Host calls and log lines are cleared just before the action whose
 * reports are checked.
 */
#include "gui/editors/EditorFixtures.h"

using namespace EditorFixtures;

class XBaseEditorCommandsTest : public EditorTest {};

TEST_F (XBaseEditorCommandsTest, KeysActOnlyWithExactlyTheCommandModifierAndOnlyWhileEditing)
{
    auto* a = addPastable (100, 100);
    auto* view = viewOf (a);

    struct Case { juce::KeyPress press; bool editing; const char* expect; };
    // The modifiers have to match exactly: an added shift, or a mouse button held down, stops the
    // copy, while the case of the letter makes no difference. Escape also works read-only, since
    // it changes the selection and not the document.
    const Case cases[] = {
        { key ('c', command), true, "copied" },
        { key ('C', command), true, "copied" },
        { key ('c', command | shift), true, "nothing" },
        { key ('c'), true, "nothing" },
        { key ('c', command | juce::ModifierKeys::leftButtonModifier), true, "nothing" },
        { key ('c', command), false, "nothing" },
        { key (juce::KeyPress::deleteKey), false, "nothing" },
        { key (juce::KeyPress::escapeKey), false, "deselected" },
        { key (juce::KeyPress::escapeKey), true, "deselected" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.press.getTextDescription() + (c.editing ? " editing" : " read-only"));
        XBaseEditor::C_globalCopyBuffer.clear();
        editor->XsetEditingState (c.editing);
        editor->XguiComponentSingleSelectRequestHandler (view);

        // JUCE offers a key to the parent component when this returns false, so keys that do
        // nothing are reported as used too.
        EXPECT_TRUE (editor->keyPressed (c.press)) << "no key reaches the parents";

        // The buffer is looked at first because a copy keeps the selection. A deletion would empty
        // the selection as well and read as "deselected", so the child count below rules it out.
        const juce::String outcome = ! XBaseEditor::C_globalCopyBuffer.isEmpty() ? "copied"
                                   : editor->selectedComponents.isEmpty() ? "deselected" : "nothing";
        EXPECT_EQ (outcome, c.expect);
        EXPECT_EQ (document->children.size(), 1);
    }
}

TEST_F (XBaseEditorCommandsTest, ArrowsMoveByTenWhereThereIsRoomEachPressOneUndoStep)
{
    auto* a = addPastable (100, 10);
    editor->XguiComponentSingleSelectRequestHandler (viewOf (a));
    const auto before = document->XgetUndoBuffer().size();

    struct Case { int code; int top; juce::Point<int> expect; };
    // A move that does not fit is dropped, not shortened: from top 10 the object reaches 0, but
    // from 9 it would reach -1 and stays at 9.
    const Case cases[] = {
        { juce::KeyPress::upKey, 10, { 100, 0 } },
        { juce::KeyPress::upKey, 9, { 100, 9 } },
        { juce::KeyPress::downKey, 100, { 100, 110 } },
        { juce::KeyPress::leftKey, 100, { 90, 100 } },
        { juce::KeyPress::rightKey, 100, { 110, 100 } },
    };

    for (auto& c : cases)
    {
        // Writing the model's fields directly records no undo step, so the count below holds the
        // key presses alone; the view then has to be told to read the new position.
        a->x = 100;
        a->y = c.top;
        viewOf (a)->XobtainDataFromModel();
        editor->keyPressed (key (c.code));
        EXPECT_EQ (juce::Point<int> (a->x, a->y), c.expect) << c.code << " from top " << c.top;
    }

    // Four presses moved; the one at 9 from the edge recorded nothing.
    int groups = 0;
    const auto& buffer = document->XgetUndoBuffer();

    // One group can hold several entries, so the steps are counted by their group starts and not
    // by how far the buffer grew.
    for (size_t i = before; i < buffer.size(); ++i)
        groups += buffer[i]->actionType == C_undoGroupStart ? 1 : 0;

    EXPECT_EQ (groups, 4);
}

TEST_F (XBaseEditorCommandsTest, CutCopiesAndThenDeletesWhatMayGoAndTheHostHearsEachRemoval)
{
    auto* a = addPastable (100, 100);
    auto* fixed = addPastable (300, 100);
    fixed->nonEditable = true;
    const auto id = a->componentID;
    editor->XguiComponentSingleSelectRequestHandler (viewOf (a));
    editor->XguiComponentMultipleSelectRequestHandler (viewOf (fixed));
    // The host's calls are compared as a whole below, so those made while setting up have to go
    // first.
    host.calls.clear();

    editor->keyPressed (key ('x', command));
    // The object that may not be edited is copied but not deleted: two in the buffer, one left on
    // the page, and one removal reported.
    EXPECT_EQ (XBaseEditor::C_globalCopyBuffer.size(), 2);
    EXPECT_EQ (document->children, (juce::Array<XBaseObject*> { fixed }));
    EXPECT_EQ (host.calls.joinIntoString ("|"), "remove " + juce::String (id));
    EXPECT_TRUE (editor->selectedComponents.isEmpty());

    editor->keyPressed (key ('z', command));
    EXPECT_EQ (document->children.size(), 2);
}

// Whatever takes a component away, the host hears of it while the component still stands, so
// that its windows close before it may be freed: an undone placement or paste frees it at once.
TEST_F (XBaseEditorCommandsTest, TheHostHearsEveryRemovalBeforeTheComponentIsFreed)
{
    enum class Way { deleteKey, cut, undoPlacement, undoPaste };
    const std::pair<Way, const char*> ways[] = {
        { Way::deleteKey, "Delete" }, { Way::cut, "cut" }, { Way::undoPlacement, "undone placement" }, { Way::undoPaste, "undone paste" },
    };

    for (auto [way, description] : ways)
    {
        SCOPED_TRACE (description);
        auto* placed = addPastable (100, 100);
        auto* removed = placed;

        // An undo takes back the latest step. For the placement that is addPastable's own; for the
        // paste a copy is made first, and the object to watch becomes that copy, the last child.
        if (way == Way::undoPaste)
        {
            editor->XguiComponentSingleSelectRequestHandler (viewOf (placed));
            editor->keyPressed (key ('c', command));
            editor->keyPressed (key ('v', command));
            ASSERT_EQ (document->children.size(), 2);
            removed = dynamic_cast<GuiTestModule*> (document->children.getLast());
        }

        // Read before the removal, because an undo frees the object and the checks afterwards may
        // use nothing but its id.
        const auto id = removed->componentID;
        bool heardWhileStanding = false;
        host.calls.clear();
        // Runs in the middle of the removal: finding a view for the object at that moment shows
        // that the host was told in time.
        host.onCall = [&] (const juce::String& line)
        {
            if (line == "remove " + juce::String (id))
                heardWhileStanding = viewOf (removed) != nullptr;
        };

        if (way == Way::deleteKey || way == Way::cut)
        {
            editor->XguiComponentSingleSelectRequestHandler (viewOf (removed));
            editor->keyPressed (way == Way::cut ? key ('x', command) : key (juce::KeyPress::deleteKey));
        }
        else
        {
            editor->keyPressed (key ('z', command));
        }

        // The callback refers to locals of this round, so it has to go before they do and before
        // the container is emptied below.
        host.onCall = nullptr;
        EXPECT_TRUE (host.calls.contains ("remove " + juce::String (id))) << host.calls.joinIntoString ("|");
        EXPECT_TRUE (heardWhileStanding);
        // A cut or an undone paste can leave objects or nothing behind; each way starts from an
        // empty page.
        document->XclearContainer();
    }
}

TEST_F (XBaseEditorCommandsTest, ThePopupOffersPasteOnceAnythingWasCopiedAndUndoWhenThereIsSomethingToUndo)
{
    // Writes the menu as item ids, each with + when enabled and - when disabled, leaving
    // separators out. Read-only, the editor still returns true but adds no items, which gives an
    // empty text.
    auto items = [this]
    {
        juce::PopupMenu menu;
        EXPECT_TRUE (editor->XprepareDisplayPopup (&menu));
        juce::StringArray out;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                out.add (juce::String (it.getItem().itemID) + (it.getItem().isEnabled ? "+" : "-"));

        return out.joinIntoString (" ");
    };

    XBaseEditor::C_globalCopyBuffer.clear();
    document->XclearUndoBuffer();
    EXPECT_EQ (items(), "44- 45-");

    // A group opened and left empty is dropped when the menu asks.
    document->XpushUndoBufferStart();
    EXPECT_EQ (items(), "44- 45-");
    EXPECT_TRUE (document->XgetUndoBuffer().empty());

    auto* a = addPastable (100, 100);
    editor->XguiComponentSingleSelectRequestHandler (viewOf (a));
    editor->XcopySelectedDataModelComponents();
    // Undo is enabled because placing the object was itself a recorded step.
    EXPECT_EQ (items(), "44+ 45+");

    // Another editor on another document offers the same copy.
    PasteDocument other;
    XBaseEditor second (&other);
    juce::PopupMenu menu;
    second.XprepareDisplayPopup (&menu);
    EXPECT_TRUE (juce::PopupMenu::MenuItemIterator (menu).next());

    editor->XsetEditingState (false);
    EXPECT_EQ (items(), "");

    // Choosing the items: 45 undoes, 44 pastes, 0 is a dismissed menu, others are logged.
    editor->XsetEditingState (true);
    editor->XperformDisplayPopupAction (44);
    EXPECT_EQ (document->children.size(), 2);
    editor->XperformDisplayPopupAction (45);
    EXPECT_EQ (document->children.size(), 1);
    // With the log emptied first, one matching line and one line in total show that 0 logged
    // nothing and 7 logged once.
    clearLog();
    editor->XperformDisplayPopupAction (0);
    editor->XperformDisplayPopupAction (7);
    EXPECT_EQ (countLog ("XGUIComponent->XperformDisplayPopupAction : Invalid Popup menu action ID=7"), 1);
    EXPECT_EQ (logLines().size(), 1);
}

TEST_F (XBaseEditorCommandsTest, TheHostHearsSizeAndDragPositionsAndThePaletteFollowsTheContainersTreeKind)
{
    host.calls.clear();
    document->XsetContainerSize (4000, 3000);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 4000, 3000));
    EXPECT_TRUE (host.calls.contains ("resized 4000 3000"));

    // The drag details carry an empty description and no source component, so the report rests on
    // the position alone.
    editor->itemDragMove ({ juce::var(), nullptr, { 37, 45 } });
    EXPECT_TRUE (host.calls.contains ("drag at 37 45"));

    // The first refresh makes the side panels; the palette shows this container's tree kind.
    auto* palette = XComponentSelectionPanel::C_Singleton->selectionDisplay.get();
    ASSERT_NE (palette, nullptr);
    EXPECT_EQ ((int) palette->currentKind, 2);
    // Writing the field tells nobody; the palette takes the new kind when the end of a selection
    // makes the editor refresh it.
    document->containerType = 5;
    editor->XguiEndSelectRequestHandler();
    EXPECT_EQ ((int) palette->currentKind, 5);

    // An editor asks nothing while its listener is gone, even in the middle of a walk.
    struct Leaving : XEditorListener
    {
        XBaseEditor* owner = nullptr;
        int heard = 0;
        void XeditorResized (int, int) override { ++heard; owner->XremoveEditorListener (this); }
    } leaving;

    leaving.owner = editor.get();
    // The listener removes itself inside its first callback, so the editor's walk over its
    // listeners has to survive that. The second resize no longer reaches it, which leaves the
    // count at 1.
    editor->XaddEditorListener (&leaving);
    document->XsetContainerSize (4100, 3000);
    document->XsetContainerSize (4200, 3000);
    EXPECT_EQ (leaving.heard, 1);
}

TEST_F (XBaseEditorCommandsTest, TheNamedModelContainerAnswersForTheEditorsOwnProperties)
{
    XPropertyDataList list, direct;
    document->title = "Page";
    EXPECT_TRUE (editor->XloadPropertyAttributes (list, true, true));
    // The model fills a second list directly, as the reference for what the editor passed on.
    static_cast<XNamedComponent*> (document.get())->XloadPropertyAttributes (direct, true, true);
    int rows = 0;

    for (QueltoPropertyID id = 0; id < 213; ++id)
    {
        EXPECT_EQ (list.XgetPropertyData (id).present, direct.XgetPropertyData (id).present) << id;
        EXPECT_EQ (list.XgetPropertyData (id).value, direct.XgetPropertyData (id).value) << id;
        // Two empty lists would also compare equal, so the rows present are counted and at least
        // one is required.
        rows += list.XgetPropertyData (id).present ? 1 : 0;
    }

    EXPECT_GT (rows, 0);

    // Without a model, loading still succeeds, while an update is turned down because there is
    // nothing to write to.
    XBaseEditor bare (nullptr);
    XPropertyDataList none;
    EXPECT_TRUE (bare.XloadPropertyAttributes (none, true, true));
    juce::var value ("x");
    EXPECT_FALSE (bare.XupdatePropertyAttributes ((QueltoPropertyID) 0, value));
}
