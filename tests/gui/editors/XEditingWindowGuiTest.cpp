#include "app/AppFixtures.h"
#include "gui/editors/DocumentEditorFixtures.h"

#include "gui/panels/XComponentSelectionPanel.h"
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

    /** The palette leaf of a definition, its branches opened so that it shows. */
    XTreeLeafItem* findLeaf (juce::TreeViewItem& item, QueltoObjectID id)
    {
        if (auto* leaf = dynamic_cast<XTreeLeafItem*> (&item))
            if (auto* definition = static_cast<XObjectDefinition*> (leaf->payload); definition != nullptr && definition->ID == (juce::uint32) id)
                return leaf;

        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            if (auto* found = findLeaf (*item.getSubItem (i), id))
            {
                item.setOpen (true);
                return found;
            }
        }

        return nullptr;
    }
}

class XEditingWindowGuiTest : public DocumentEditorTest
{
protected:
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();

        if (window != nullptr)
        {
            window->removeAllChildren();
            window.reset();
        }

        drainMessageQueue();
        DocumentEditorTest::TearDown();
    }

    void mouse (juce::Point<int> at, juce::ModifierKeys mods)
    {
        time = juce::jmax (time + 20, juce::Time::currentTimeMillis());
        sendMouseEvent (*window, at.toFloat(), mods, time);
    }

    /** A key as the window hands it to the component holding the keyboard focus. */
    void press (int code, int modifiers)
    {
        window->getPeer()->handleKeyPress (juce::KeyPress (code, juce::ModifierKeys (modifiers), 0));
        drainMessageQueue();
    }

    std::unique_ptr<juce::Component> window;
    juce::int64 time = juce::Time::currentTimeMillis();
    TestMessageBoxes boxes;
};

TEST_F (XEditingWindowGuiTest, DragFromThePaletteCopyPasteUndoByMenuAndKeysThenSaveAndReload)
{
    auto* editor = openProject();
    ASSERT_NE (editor, nullptr);
    auto* palettePanel = XComponentSelectionPanel::XgetInstance();
    auto& palette = *palettePanel->selectionDisplay;

    // The palette on the left, the project editor (seen through a frame) on the right.
    window = std::make_unique<juce::Component>();
    window->setSize (1200, 800);
    auto frame = std::make_unique<juce::Component>();
    frame->setBounds (300, 0, 900, 800);
    frame->addAndMakeVisible (*editor);
    editor->setTopLeftPosition (0, 0);
    palettePanel->setBounds (0, 0, 300, 800);
    window->addAndMakeVisible (*palettePanel);
    window->addAndMakeVisible (*frame);
    window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window->setVisible (true);
    window->toFront (true);
    ASSERT_TRUE (pumpUntil ([this] { return window->getPeer() != nullptr && window->isShowing(); }));
    ASSERT_TRUE (settleWindowFocus (*window));

    // The editor shows the project tree in the palette.
    editor->xupdatePropertyEditor (true);
    auto* root = palette.treeView.getRootItem();
    ASSERT_NE (root, nullptr);
    auto* leaf = findLeaf (*root, switchID);
    ASSERT_NE (leaf, nullptr);
    palette.treeView.scrollToKeepItemVisible (leaf);
    drainMessageQueue();

    const auto from = window->getLocalPoint (&palette.treeView, leaf->getItemPosition (true).getCentre());
    const auto to = window->getLocalPoint (editor, juce::Point<int> (347, 254));
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const int before = project->children.size();

    // A real drag from the leaf onto the canvas.
    mouse (from, {});
    mouse (from, left);

    for (int step = 1; step <= 12; ++step)
    {
        mouse (from + (to - from) * step / 12, left);
        drainMessageQueue();
    }

    mouse (to, {});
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
    ASSERT_TRUE (settleWindowFocus (*window));
    AppFixtures::Mouse hand;
    hand.clickWith (*editor, { editor->getWidth() - 30, editor->getHeight() - 30 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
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
