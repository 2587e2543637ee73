#pragma once

#include "gui/editors/XEditorListener.h"
#include "gui/schematic/XGUIComponentListener.h"
#include "gui/toolkit/XLabels.h"
#include "gui/toolkit/XTreeItems.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XBaseContainer;

/** The host of a page list: page picks, reorders and the page requests of its buttons. */
class XPageSelectionDisplayListener
{
public:
    virtual ~XPageSelectionDisplayListener() = default;
    virtual void XpageSelected (int row, void* page) = 0;
    virtual void XpageAddRequest() = 0;
    virtual void XpageRenameRequest() = 0;
    virtual void XpageDeleteRequest() = 0;
    virtual void XpageResizeRequest() = 0;
    virtual void XpageReorder (int insertIndex, void* page) = 0;
};

/** The page list beside the editor of a multi-page panel: its pages in display order, picked
    and reordered by dragging within the list, with Add, Delete, Rename and Resize Panel
    buttons. It changes nothing itself: every request goes to its host, which changes the
    document and rebuilds the list. It shrinks to a strip with a vertical title. */
class XPageSelectionDisplay : public XTreeItemListener,
                              public juce::Component,
                              public juce::Button::Listener,
                              public juce::DragAndDropContainer
{
public:
    XPageSelectionDisplay();
    ~XPageSelectionDisplay() override;

    /** Lists the named children of the container in display order (a gap ends the list). */
    void XreConstructPageItems (XBaseContainer* pages);

    /** Selects the page item at the index (notifying the listeners); nothing outside the list. */
    void XselectPageItem (int index);

    void XsetGUIContainerMode (QueltoGUIOperatingMode mode);
    void XsetSpecialNonDeletePage (bool special);

    /** Shrinks the list to its strip (true) or restores it; resize listeners hear of a change. */
    void xminimizePanel (bool minimise);

    void XtreeItemDoubleClicked (void*, int, void*) override {}
    void XtreeItemSelected (int row, void* page) override;
    void XtreeDropped (int insertIndex, void* page) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    void XaddPageListener (XPageSelectionDisplayListener* listener) { pageListeners.addIfNotAlreadyThere (listener); }
    void XremovePageListener (XPageSelectionDisplayListener* listener) { pageListeners.removeFirstMatchingValue (listener); }
    void XaddResizeListener (XTopLevelPanelResizeListener* listener) { resizeListeners.addIfNotAlreadyThere (listener); }
    void XremoveResizeListener (XTopLevelPanelResizeListener* listener) { resizeListeners.removeFirstMatchingValue (listener); }

    XBaseContainer* pageContainer = nullptr;
    QueltoGUIOperatingMode operatingMode = QUELTO_GUI_DESIGN_MODE;
    juce::TreeView treeView;
    XTreeBranchItem rootItem;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ResizableBorderComponent resizer { this, &constrainer };
    juce::ImageButton minimiseButton, restoreButton;
    XRotatableLabel titleLabel;
    juce::TextButton addButton, deleteButton, renameButton, resizeButton;
    bool minimised = false;
    bool showTitleBar = true;
    bool specialNonDeletePage = false;
    int minimumPageCount = 0;
    juce::Array<XPageSelectionDisplayListener*> pageListeners;
    juce::Array<XTopLevelPanelResizeListener*> resizeListeners;

private:
    void xupdateButtonStates();
    void xtellPageListeners (const std::function<void (XPageSelectionDisplayListener&)>& f);
    void xtellResizeListeners();
};
