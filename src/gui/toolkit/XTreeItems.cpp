#include "gui/toolkit/XTreeItems.h"

#include "gui/toolkit/XDragAndDropData.h"
#include "gui/toolkit/XListenerCall.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "services/XTooltips.h"

juce::Colour XTreeBranchItem::C_textColour[4] = { juce::Colours::black, juce::Colours::black, juce::Colours::black, juce::Colours::black };
const float XTreeBranchItem::C_textHeight[4] = { 0.9f, 0.8f, 0.8f, 0.7f };

namespace XTreeItemDetail
{
    void drawName (juce::Graphics& g, const juce::String& name, int width, int height, float factor)
    {
        g.setFont ((float) height * factor * XLookAndFeel::C_fontScaleFactor);
        g.drawText (name, 4, 0, width - 4, height, juce::Justification::centredLeft, true);
    }
}

void XTreeBranchItem::paintItem (juce::Graphics& g, int width, int height)
{
    const int l = juce::jlimit (0, 3, level);
    g.setColour (C_textColour[l]);
    XTreeItemDetail::drawName (g, name, width, height, C_textHeight[l]);
}

bool XTreeBranchItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);
    return acceptsDrops && data != nullptr && data->dragKind == XDragAndDropData::C_kindTreeLeaf;
}

void XTreeBranchItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);

    if (! isInterestedInDragSource (details) || data->payload == nullptr)
        return;

    auto* payload = data->payload;
    XcallListeners (listeners, [insertIndex, payload] (XTreeItemListener& l) { l.XtreeDropped (insertIndex, payload); });
}

void XTreeLeafItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (isSelected())
        g.fillAll (juce::Colours::blue.withAlpha ((juce::uint8) 0x4c));

    g.setColour (draggable ? draggableColour : notDraggableColour);
    XTreeItemDetail::drawName (g, name, width, height, 0.7f);
}

void XTreeLeafItem::itemSelectionChanged (bool isNowSelected)
{
    if (! isNowSelected)
        return;

    const int row = getRowNumberInTree();
    auto* data = payload;
    XcallListeners (listeners, [row, data] (XTreeItemListener& l) { l.XtreeItemSelected (row, data); });
}

void XTreeLeafItem::itemDoubleClicked (const juce::MouseEvent&)
{
    if (! doubleClickEnabled)
        return;

    const int row = getRowNumberInTree();
    auto* data = payload;
    XcallListeners (listeners, [this, row, data] (XTreeItemListener& l) { l.XtreeItemDoubleClicked (this, row, data); });
}

juce::String XTreeLeafItem::getTooltip()
{
    return XTooltips::XgetTooltip (tooltipRow);
}

juce::var XTreeLeafItem::getDragSourceDescription()
{
    // The tree scrolls while a drag rests near its edge.
    if (auto* tree = getOwnerView())
        tree->beginDragAutoRepeat (50);

    return juce::var (new XDragAndDropData (draggable ? dragKind : 0, payload));
}
