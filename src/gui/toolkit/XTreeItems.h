#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Told of selections, double clicks and drops in a selection tree. */
class XTreeItemListener
{
public:
    virtual ~XTreeItemListener() = default;
    virtual void XtreeItemDoubleClicked (void* leaf, int row, void* payload) = 0;
    virtual void XtreeItemSelected (int row, void* payload) = 0;
    virtual void XtreeDropped (int insertIndex, void* payload) = 0;
};

/** A group of leaves; it may accept leaves dropped on it. */
class XTreeBranchItem : public juce::TreeViewItem
{
public:
    XTreeBranchItem() = default;
    ~XTreeBranchItem() override = default;

    bool mightContainSubItems() override { return true; }
    int getItemWidth() const override { return -1; }
    int getItemHeight() const override { return 18; }
    void paintItem (juce::Graphics& g, int width, int height) override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex) override;

    juce::String name;
    /** The sort key of the branch among its siblings. */
    int displayOrder = 0;
    int level = 0;
    bool acceptsDrops = false;
    juce::ListenerList<XTreeItemListener> listeners;

    /** Text colours by level; the palette and the page list set them to the selection colours. */
    static juce::Colour C_textColour[4];
    static const float C_textHeight[4];
};

/** A named, possibly draggable entry of a selection tree with a tooltip and the owner's object. */
class XTreeLeafItem : public juce::TreeViewItem
{
public:
    XTreeLeafItem() = default;
    ~XTreeLeafItem() override = default;

    void XsetItemName (const juce::String& newName) { name = newName; }

    bool mightContainSubItems() override { return false; }
    int getItemWidth() const override { return -1; }
    int getItemHeight() const override { return 16; }
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemSelectionChanged (bool isNowSelected) override;
    void itemDoubleClicked (const juce::MouseEvent& e) override;
    juce::String getTooltip() override;
    juce::var getDragSourceDescription() override;

    juce::String name;
    juce::Colour draggableColour { juce::Colours::black };
    juce::Colour notDraggableColour { juce::Colours::grey };
    int tooltipRow = 0;
    void* payload = nullptr;
    bool draggable = false;
    bool doubleClickEnabled = false;
    int dragKind = 0;
    juce::ListenerList<XTreeItemListener> listeners;
};
