#pragma once

// The palette and a project editor side by side in a window on the desktop, and a definition
// dragged from the palette onto the editor with the mouse, as a hand does it.

#include "gui/editors/XProjectEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "support/TestGui.h"

class PaletteDragWindow
{
public:
    ~PaletteDragWindow() { close(); }

    /** The palette on the left, the editor (seen through a frame) on the right; the window in
        front with the keyboard focus and the editor's tree in the palette. False when the
        window did not come up or take the focus. */
    bool open (XProjectEditor& projectEditor)
    {
        editor = &projectEditor;
        auto* palettePanel = XComponentSelectionPanel::XgetInstance();
        window = std::make_unique<juce::Component>();
        window->setSize (1200, 800);
        frame = std::make_unique<juce::Component>();
        frame->setBounds (300, 0, 900, 800);
        frame->addAndMakeVisible (*editor);
        editor->setTopLeftPosition (0, 0);
        palettePanel->setBounds (0, 0, 300, 800);
        window->addAndMakeVisible (*palettePanel);
        window->addAndMakeVisible (*frame);
        window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window->setVisible (true);
        window->toFront (true);

        if (! pumpUntil ([this] { return window->getPeer() != nullptr && window->isShowing(); }) || ! settleWindowFocus (*window))
            return false;

        editor->xupdatePropertyEditor (true);
        return true;
    }

    /** Drags the palette's leaf of a definition to a point of the editor as a hand does, going on
        at each step only once the program shows it: the leaf where it is pressed, the drag
        running, the editor hearing the drag at the drop point; then the release. On a loaded
        machine the steps take longer, never a different path. False, with the step that failed
        in `failure`, when the palette does not list the definition or the program never showed
        a step. */
    bool drag (QueltoObjectID id, juce::Point<int> onEditor)
    {
        auto& palette = *XComponentSelectionPanel::XgetInstance()->selectionDisplay;
        XTreeLeafItem* leaf = nullptr;
        juce::Rectangle<int> leafArea;

        // The palette may still be filling its tree: the leaf is taken once it stays put.
        const bool settled = pumpUntil ([&]
        {
            auto* found = palette.treeView.getRootItem() != nullptr ? leafOf (*palette.treeView.getRootItem(), id) : nullptr;

            if (found == nullptr)
                return false;

            palette.treeView.scrollToKeepItemVisible (found);
            drainMessageQueue();
            const auto area = found->getItemPosition (true);
            const bool same = found == leaf && area == leafArea;
            leaf = found;
            leafArea = area;
            return same;
        });

        if (! settled)
            return fail (leaf == nullptr ? "the palette does not list the definition" : "the palette's leaf kept moving");

        const auto from = window->getLocalPoint (&palette.treeView, leafArea.getCentre());
        const auto to = window->getLocalPoint (editor, onEditor);
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

        DropPointWatch watch (*editor, onEditor);
        mouse (from, {});
        mouse (from, left);

        for (int step = 1; step <= 12; ++step)
        {
            mouse (from + (to - from) * step / 12, left);
            drainMessageQueue();

            if (step == 3 && ! pumpUntil ([&] { return palette.isDragAndDropActive(); }, 10000))
            {
                mouse (from + (to - from) * step / 12, {});
                return fail ("the drag never started");
            }
        }

        // The drag image follows the pointer as events arrive: moved again at the drop point
        // until the editor hears the drag there.
        if (! pumpUntil ([&] { mouse (to, left); drainMessageQueue(); return watch.heard; }, 10000))
        {
            mouse (to, {});
            return fail ("the editor never heard the drag at the drop point");
        }

        mouse (to, {});
        drainMessageQueue();
        return true;
    }

    juce::String failure;

    /** A mouse event at a point of the window. */
    void mouse (juce::Point<int> at, juce::ModifierKeys mods)
    {
        time = juce::jmax (time + 20, juce::Time::currentTimeMillis());
        sendMouseEvent (*window, at.toFloat(), mods, time);
    }

    /** Takes the window off the desktop; the palette and the editor stay with their owners. */
    void close()
    {
        if (window == nullptr)
            return;

        window->removeAllChildren();
        window.reset();
        frame.reset();
    }

    /** The palette leaf of a definition, its branches opened so that it shows. */
    static XTreeLeafItem* leafOf (juce::TreeViewItem& item, QueltoObjectID id)
    {
        if (auto* leaf = dynamic_cast<XTreeLeafItem*> (&item))
            if (auto* definition = static_cast<XObjectDefinition*> (leaf->payload); definition != nullptr && definition->ID == (juce::uint32) id)
                return leaf;

        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            if (auto* found = leafOf (*item.getSubItem (i), id))
            {
                item.setOpen (true);
                return found;
            }
        }

        return nullptr;
    }

    std::unique_ptr<juce::Component> window;

    /** Hears the editor report the drag at the drop point. */
    struct DropPointWatch : XEditorListener
    {
        DropPointWatch (XBaseEditor& e, juce::Point<int> p) : editor (e), point (p) { editor.XaddEditorListener (this); }
        ~DropPointWatch() override { editor.XremoveEditorListener (this); }

        void XeditorDragAndDropMousePosition (int x, int y) override { heard = heard || juce::Point<int> (x, y).getDistanceFrom (point) <= 1; }

        XBaseEditor& editor;
        juce::Point<int> point;
        bool heard = false;
    };

private:
    bool fail (const juce::String& why)
    {
        failure = why;
        return false;
    }

    std::unique_ptr<juce::Component> frame;
    XProjectEditor* editor = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};
