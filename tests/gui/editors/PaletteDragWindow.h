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

    /** Drags the palette's leaf of a definition to a point of the editor: press, twelve moves
        with the button held, release. False when the palette does not list the definition. */
    bool drag (QueltoObjectID id, juce::Point<int> onEditor)
    {
        auto& palette = *XComponentSelectionPanel::XgetInstance()->selectionDisplay;
        auto* leaf = palette.treeView.getRootItem() != nullptr ? leafOf (*palette.treeView.getRootItem(), id) : nullptr;

        if (leaf == nullptr)
            return false;

        palette.treeView.scrollToKeepItemVisible (leaf);
        drainMessageQueue();

        const auto from = window->getLocalPoint (&palette.treeView, leaf->getItemPosition (true).getCentre());
        const auto to = window->getLocalPoint (editor, onEditor);
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

        mouse (from, {});
        mouse (from, left);

        for (int step = 1; step <= 12; ++step)
        {
            mouse (from + (to - from) * step / 12, left);
            drainMessageQueue();
        }

        mouse (to, {});
        return true;
    }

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

private:
    std::unique_ptr<juce::Component> frame;
    XProjectEditor* editor = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};
