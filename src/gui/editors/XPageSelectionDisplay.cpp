#include "gui/editors/XPageSelectionDisplay.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "model/core/QueltoContainer.h"
#include "model/core/XNamedComponent.h"
#include "resources/XResourceLibrary.h"
#include "services/XLabelText.h"

namespace XPageListRows
{
    constexpr int pages = 375, title = 372, addRow = 373, deleteRow = 89, renameRow = 374, resizeRow = 422;
    constexpr int reorderTip = 10;
}

namespace
{
    void setArrowImage (juce::ImageButton& button, const char* resourceName)
    {
        const auto bytes = XResourceLibrary::XgetNamedResource (resourceName);
        const auto image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        button.setImages (false, true, true, image, 1.0f, juce::Colours::transparentBlack, image, 0.8f,
                          juce::Colours::transparentBlack, image, 0.8f, juce::Colours::transparentBlack);
        button.setSize (20, 20);
    }
}

XPageSelectionDisplay::XPageSelectionDisplay()
{
    using namespace XPageListRows;

    XTreeBranchItem::C_textColour[0] = XGUIConstant::C_objectSelectionTopLevelTextColour;
    XTreeBranchItem::C_textColour[1] = XGUIConstant::C_objectSelectionCategoryTextColour;
    XTreeBranchItem::C_textColour[2] = XGUIConstant::C_objectSelectionCategoryTextColour;
    XTreeBranchItem::C_textColour[3] = XGUIConstant::C_objectSelectionTextColour;

    rootItem.name = XLabelText::XgetLabel (pages);
    rootItem.acceptsDrops = true;
    rootItem.listeners.add (this);
    treeView.setRootItemVisible (false);
    treeView.setIndentSize (0);
    treeView.setRootItem (&rootItem);
    addAndMakeVisible (treeView);

    // Only the right border resizes, and the list stays wholly inside its parent.
    constrainer.setMinimumWidth (100);
    constrainer.setMaximumWidth (250);
    constrainer.setMinimumOnscreenAmounts (268435455, 268435455, 268435455, 268435455);
    resizer.setBorderThickness (juce::BorderSize<int> (0, 0, 0, 3));
    addAndMakeVisible (resizer);

    setArrowImage (minimiseButton, "LeftArrowIcon_png");
    setArrowImage (restoreButton, "RightArrowIcon_png");
    addAndMakeVisible (minimiseButton);
    addChildComponent (restoreButton);

    titleLabel.text = XLabelText::XgetLabel (title);
    titleLabel.textColour = XGUIConstant::C_objectSelectionTitleTextColour;
    titleLabel.backgroundColour = XGUIConstant::C_objectSelectionTitleBackgroundColour;
    titleLabel.rotation = 1;
    addChildComponent (titleLabel);

    addButton.setButtonText (XLabelText::XgetLabel (addRow));
    deleteButton.setButtonText (XLabelText::XgetLabel (deleteRow));
    renameButton.setButtonText (XLabelText::XgetLabel (renameRow));
    resizeButton.setButtonText (XLabelText::XgetLabel (resizeRow));

    for (auto* button : { (juce::Button*) &minimiseButton, (juce::Button*) &restoreButton, (juce::Button*) &addButton,
                          (juce::Button*) &deleteButton, (juce::Button*) &renameButton, (juce::Button*) &resizeButton })
        button->addListener (this);

    for (auto* button : { &addButton, &deleteButton, &renameButton, &resizeButton })
        addAndMakeVisible (*button);
}

XPageSelectionDisplay::~XPageSelectionDisplay()
{
    treeView.setRootItem (nullptr);
    rootItem.listeners.remove (this);
    pageListeners.clear();
    resizeListeners.clear();
}

void XPageSelectionDisplay::XreConstructPageItems (XBaseContainer* pages)
{
    JUCE_ASSERT_MESSAGE_THREAD
    pageContainer = pages;
    rootItem.clearSubItems();

    // Pages by display order; a gap ends the list, a child that is no page is passed over.
    if (pages != nullptr)
    {
        for (int order = 0;; ++order)
        {
            XBaseObject* page = nullptr;

            for (auto* child : pages->children)
            {
                if (child != nullptr && child->displayOrder == order)
                {
                    page = child;
                    break;
                }
            }

            if (page == nullptr)
                break;

            auto* named = dynamic_cast<XNamedComponent*> (page);

            if (named == nullptr)
                continue;

            auto* item = new XTreeLeafItem();
            item->name = named->name;
            item->payload = page;
            item->draggable = true;
            item->dragKind = QUELTO_DRAG_PAGE;
            item->tooltipRow = XPageListRows::reorderTip;
            item->draggableColour = XGUIConstant::C_objectSelectionTextColour;
            item->notDraggableColour = XGUIConstant::C_objectSelectionTextDisabledColour;
            item->listeners.add (this);
            rootItem.addSubItem (item);
        }
    }

    rootItem.setOpen (true);
    const bool any = rootItem.getNumSubItems() > 0;
    renameButton.setEnabled (any);
    resizeButton.setEnabled (any);
    deleteButton.setEnabled (any);
}

void XPageSelectionDisplay::XselectPageItem (int index)
{
    if (juce::isPositiveAndBelow (index, rootItem.getNumSubItems()))
        rootItem.getSubItem (index)->setSelected (true, true, juce::sendNotification);
}

void XPageSelectionDisplay::XsetGUIContainerMode (QueltoGUIOperatingMode mode)
{
    operatingMode = mode;
    xupdateButtonStates();
}

void XPageSelectionDisplay::XsetSpecialNonDeletePage (bool special)
{
    specialNonDeletePage = special;
    xupdateButtonStates();
}

void XPageSelectionDisplay::xupdateButtonStates()
{
    const bool design = operatingMode == QUELTO_GUI_DESIGN_MODE;
    const bool pagesEditable = pageContainer != nullptr && pageContainer->children.size() > minimumPageCount && ! specialNonDeletePage && design;
    renameButton.setEnabled (pagesEditable);
    resizeButton.setEnabled (pagesEditable);
    deleteButton.setEnabled (pagesEditable);
    addButton.setEnabled (design);
}

void XPageSelectionDisplay::xtellPageListeners (const std::function<void (XPageSelectionDisplayListener&)>& f)
{
    for (int i = pageListeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, pageListeners.size() - 1);

        if (i < 0)
            break;

        if (auto* listener = pageListeners[i])
            f (*listener);
    }
}

void XPageSelectionDisplay::xtellResizeListeners()
{
    for (int i = resizeListeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, resizeListeners.size() - 1);

        if (i < 0)
            break;

        if (auto* listener = resizeListeners[i])
            listener->XtopLevelPanelResizedHandler (QUELTO_TOP_LEVEL_PAGE_LIST);
    }
}

void XPageSelectionDisplay::XtreeItemSelected (int row, void* page)
{
    xtellPageListeners ([row, page] (XPageSelectionDisplayListener& l) { l.XpageSelected (row, page); });
}

void XPageSelectionDisplay::XtreeDropped (int insertIndex, void* page)
{
    xtellPageListeners ([insertIndex, page] (XPageSelectionDisplayListener& l) { l.XpageReorder (insertIndex, page); });
}

void XPageSelectionDisplay::buttonClicked (juce::Button* button)
{
    if (button == &minimiseButton)
    {
        xminimizePanel (true);
        return;
    }

    if (button == &restoreButton)
    {
        xminimizePanel (false);
        return;
    }

    // Requests made outside design are dropped, even from a button that still looks enabled.
    if (operatingMode != QUELTO_GUI_DESIGN_MODE)
        return;

    if (button == &addButton)
        xtellPageListeners ([] (XPageSelectionDisplayListener& l) { l.XpageAddRequest(); });
    else if (button == &renameButton)
        xtellPageListeners ([] (XPageSelectionDisplayListener& l) { l.XpageRenameRequest(); });
    else if (button == &deleteButton)
        xtellPageListeners ([] (XPageSelectionDisplayListener& l) { l.XpageDeleteRequest(); });
    else if (button == &resizeButton)
        xtellPageListeners ([] (XPageSelectionDisplayListener& l) { l.XpageResizeRequest(); });
}

void XPageSelectionDisplay::paint (juce::Graphics& g)
{
    g.setColour (XGUIConstant::C_objectSelectionBackgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.0f);
}

void XPageSelectionDisplay::resized()
{
    const int W = getWidth(), H = getHeight(), T = W / 3;
    resizer.setBounds (0, 0, W, H);
    treeView.setBounds (0, 40, W - 3, H - 40);

    if (showTitleBar)
    {
        minimiseButton.setBounds (W - 20, 0, 20, 20);
        restoreButton.setBounds (W - 20, 0, 20, 20);
        titleLabel.setBounds (-20, 0, H - 20, W);
        resizeButton.setBounds (0, 0, W - 20, 20);
        addButton.setBounds (0, 20, T, 20);
        deleteButton.setBounds (T, 20, T, 20);
        renameButton.setBounds (2 * T, 20, T, 20);
    }
    else
    {
        addButton.setBounds (0, 0, T, 40);
        deleteButton.setBounds (T, 0, T, 40);
        renameButton.setBounds (2 * T, 0, T, 40);
    }

    xtellResizeListeners();
}

void XPageSelectionDisplay::xminimizePanel (bool minimise)
{
    if (minimised == minimise)
        return;

    minimised = minimise;
    minimiseButton.setVisible (! minimise);
    restoreButton.setVisible (minimise);
    titleLabel.setVisible (minimise);

    for (auto* button : { &addButton, &renameButton, &resizeButton, &deleteButton })
        button->setVisible (! minimise);

    xtellResizeListeners();
}
