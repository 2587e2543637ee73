#pragma once

// The palette and a project editor side by side in a window on the desktop, and a definition
// dragged from the palette onto the editor with the mouse, as a hand does it.

#include "definitions/XObjectDefinition.h"
#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/toolkit/XTreeItems.h"
#include "support/RealPointer.h"
#include "support/TestGui.h"

class PaletteDragWindow
{
public:
    ~PaletteDragWindow() { close(); }

    /** The palette (or another side panel) on the left, the editor (seen through a frame) on
        the right; the window in front with the keyboard focus and the editor's tree in the
        palette. False when the window did not come up or take the focus. */
    bool open (XProjectEditor& projectEditor, juce::Component* sidePanel = nullptr)
    {
        editor = &projectEditor;
        auto* side = sidePanel != nullptr ? sidePanel : XComponentSelectionPanel::XgetInstance();
        window = std::make_unique<juce::Component>();
        window->setSize (1200, 800);
        frame = std::make_unique<juce::Component>();
        frame->setBounds (300, 0, 900, 800);
        frame->addAndMakeVisible (*editor);
        editor->setTopLeftPosition (0, 0);
        side->setBounds (0, 0, 300, 800);
        window->addAndMakeVisible (*side);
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
        const auto failed = dragDefinitionOnto (*XComponentSelectionPanel::XgetInstance()->selectionDisplay, id, *editor, onEditor);
        return failed.isEmpty() || fail (failed);
    }

    /** Drags a palette's leaf of a definition to a point of an editor, once the leaf shows and
        stays put (the palette may still be filling its tree). Returns the step that failed, or
        nothing. */
    static juce::String dragDefinitionOnto (XComponentSelectionDisplay& palette, QueltoObjectID id,
                                            XBaseEditor& editor, juce::Point<int> onEditor)
    {
        return dragSettledLeafOnto (palette, [&palette, id]
        {
            return palette.treeView.getRootItem() != nullptr ? leafOf (*palette.treeView.getRootItem(), id) : nullptr;
        }, editor, onEditor);
    }

    /** Drags the leaf that findLeaf gives once it shows and stays put (the tree lays out its
        opened branches late under load). Returns the step that failed, or nothing.

        A press that lands while the tree is laid out again meets no leaf, and the tree then
        starts no drag until the button is released: nothing was dropped, so the drag is made
        again from where the leaf now is, as a hand would (seen on a loaded machine, once in a
        full run). So is a press the program never heard (seen once in a full run on a loaded
        machine): the button is let go and the hand presses again; and a drag the target never
        heard at the drop point (seen once in a full run on a loaded machine): the item is taken
        back to the palette, let go there, and dragged again once that drag has ended. Any other
        failure is final. */
    static juce::String dragSettledLeafOnto (XComponentSelectionDisplay& palette, const std::function<XTreeLeafItem*()>& findLeaf,
                                             XBaseEditor& editor, juce::Point<int> onEditor)
    {
        juce::String failed;

        for (int attempt = 0; attempt < 3; ++attempt)
        {
            failed = dragSettledLeafOnceOnto (palette, findLeaf, editor, onEditor);

            if (! failed.startsWith (RealPointer::neverStarted) && ! failed.startsWith (RealPointer::pressNotHeard)
                && ! failed.startsWith (RealPointer::neverHeardAtDrop))
                return failed;

            // A drag taken back ends, and lets its image go, before the next can start.
            pumpUntil ([&palette] { return ! palette.isDragAndDropActive()
                                           && ! juce::Desktop::getInstance().getAnimator().isAnimating(); });
        }

        return failed;
    }

    static juce::String dragSettledLeafOnceOnto (XComponentSelectionDisplay& palette, const std::function<XTreeLeafItem*()>& findLeaf,
                                                 XBaseEditor& editor, juce::Point<int> onEditor)
    {
        XTreeLeafItem* leaf = nullptr;
        juce::Rectangle<int> leafArea;

        const bool settled = pumpUntil ([&]
        {
            auto* found = findLeaf();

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
            return leaf == nullptr ? "the palette does not list the leaf" : "the palette's leaf kept moving";

        return dragLeafOnto (palette, leafArea.getCentre(), editor, onEditor);
    }

    /** Drags from a point of the palette's tree to a point of an editor with the window system's
        own pointer, as a hand does (RealPointer::drag). Returns the step that failed, or
        nothing. */
    static juce::String dragLeafOnto (XComponentSelectionDisplay& palette, juce::Point<int> onTree,
                                      XBaseEditor& editor, juce::Point<int> onEditor)
    {
        RealPointer pointer;
        DropPointWatch watch (editor, onEditor);
        const auto failed = pointer.drag (palette.treeView.localPointToGlobal (onTree),
                                          [&] { return editor.localPointToGlobal (onEditor); },
                                          [&] { return palette.isDragAndDropActive(); },
                                          [&] { return watch.holds(); });

        if (failed.isEmpty())
            return {};

        return failed + " (the drag " + (palette.isDragAndDropActive() ? "running" : "ended") + ", the editor's last drag point "
             + watch.last.toString() + ", the drop point " + onEditor.toString() + ", now at "
             + editor.localPointToGlobal (onEditor).toString() + " on the screen)";
    }

    juce::String failure;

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

        void XeditorDragAndDropMousePosition (int x, int y) override
        {
            last = { x, y };
            heard = last.getDistanceFrom (point) <= 1;
        }

        /** The drag was last heard at the drop point (not only some time before), and the
            editor is what its window shows there now. */
        bool holds() const
        {
            auto* top = editor.getTopLevelComponent();
            auto* shown = top->getComponentAt (top->getLocalPoint (&editor, point));
            return heard && shown != nullptr && (shown == &editor || editor.isParentOf (shown));
        }

        XBaseEditor& editor;
        juce::Point<int> point, last { -1, -1 };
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
};
