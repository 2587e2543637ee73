#include "app/AppFixtures.h"
#include "gui/editors/DocumentEditorFixtures.h"
#include "gui/editors/PaletteDragWindow.h"

#include "model/project/XProjectContainer.h"
#include "model/project/XProjectFile.h"

// Editing a project in a real window as a hand does it: a system component dragged from the
// palette onto the project editor with the mouse, copied and pasted with the keys, a paste
// taken back through the canvas menu and the drop through Ctrl+Z; the project is then saved
// and read back.

using namespace DocumentEditorFixtures;

namespace
{
    constexpr QueltoObjectID switchID = 78000;   // "Ethernet Switch", a system component the palette lists
}

class XEditingWindowGuiTest : public DocumentEditorTest
{
protected:
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        palette.close();
        drainMessageQueue();
        DocumentEditorTest::TearDown();
    }

    /** A key as the window hands it to the component holding the keyboard focus. */
    void press (int code, int modifiers)
    {
        palette.window->getPeer()->handleKeyPress (juce::KeyPress (code, juce::ModifierKeys (modifiers), 0));
        drainMessageQueue();
    }

    PaletteDragWindow palette;
    TestMessageBoxes boxes;
};

TEST_F (XEditingWindowGuiTest, DragFromThePaletteCopyPasteUndoByMenuAndKeysThenSaveAndReload)
{
    auto* editor = openProject();
    ASSERT_NE (editor, nullptr);

    // The palette on the left shows the project tree; a real drag from its leaf onto the canvas.
    ASSERT_TRUE (palette.open (*editor));
    const int before = project->children.size();
    ASSERT_TRUE (palette.drag (switchID, { 347, 254 })) << palette.failure;
    ASSERT_TRUE (pumpUntil ([&] { return project->children.size() == before + 1; })) << "the drop made nothing";
    auto* dropped = dynamic_cast<XSizableComponent*> (project->children.getLast());
    ASSERT_NE (dropped, nullptr);
    EXPECT_EQ (dropped->objectID, switchID);
    EXPECT_EQ (dropped->x % 10, 0);
    EXPECT_EQ (dropped->y % 10, 0);
    ASSERT_EQ (editor->selectedComponents.size(), 1);
    const juce::Point<int> droppedAt (dropped->x, dropped->y);

    // Ctrl+C, then Ctrl+V twice: two copies beside the original.
    press ('c', EditorFixtures::command);
    press ('v', EditorFixtures::command);
    EXPECT_EQ (project->children.size(), before + 2);
    press ('v', EditorFixtures::command);
    EXPECT_EQ (project->children.size(), before + 3);

    // Right-click on the empty canvas, "Undo": the last paste goes. A pop-up menu closes
    // itself while the program holds no focus: the window system's news of the drag's own
    // window, handled late on a loaded machine, is settled first.
    ASSERT_TRUE (settleWindowFocus (*palette.window));
    AppFixtures::Mouse hand;
    // A quick right-click: a menu that sees the button held takes a late release for its first item.
    hand.clickWith (*editor, { editor->getWidth() - 30, editor->getHeight() - 30 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), false);
    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromOpenMenu ({ "Undo" }, failure)) << failure;
    EXPECT_EQ (project->children.size(), before + 2);

    // Ctrl+Z takes back the first paste; the dropped component stays.
    editor->grabKeyboardFocus();
    press ('z', EditorFixtures::command);
    ASSERT_EQ (project->children.size(), before + 1);
    EXPECT_EQ (project->children.getLast()->objectID, switchID);

    // Saved and read back: the dropped component where it was put.
    const auto file = folder.child ("edited.pjxml");
    ASSERT_TRUE (project->XsaveProjectXML (file));
    auto reloaded = XProjectFile::XopenProjectFile (file);
    ASSERT_NE (reloaded, nullptr);
    ASSERT_EQ (reloaded->children.size(), before + 1);
    auto* read = dynamic_cast<XSizableComponent*> (reloaded->children.getLast());
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->objectID, switchID);
    EXPECT_EQ (juce::Point<int> (read->x, read->y), droppedAt);
}
