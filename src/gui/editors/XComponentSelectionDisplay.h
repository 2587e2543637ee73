#pragma once

#include "gui/toolkit/XDragAndDropData.h"
#include "gui/toolkit/XTreeItems.h"
#include "model/project/XProjectPresets.h"
#include "services/XURLFileLoader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class XObjectDefinition;

/** The palette tree kind an editor's container carries (the container's containerType). */
enum QueltoSelectionPanelTreeItems : juce::int32
{
    QUELTO_TREE_NONE = 0,
    QUELTO_TREE_SYSTEM = 1,
    QUELTO_TREE_DSP = 2,
    QUELTO_TREE_CTL = 3,
    QUELTO_TREE_CONTROL = 4,
    QUELTO_TREE_PRESET = 5,
    QUELTO_TREE_LUA_UI = 6,
    QUELTO_TREE_WEB_BROWSER = 8
};

/** The component palette beside the editors: one tree per kind of editor (devices and system
    components by maker or by type, DSP modules, control-logic blocks, panel controls, web
    browser and Lua interface controls, project presets), shown one at a time by the tree kind
    the open editor's container carries. Leaves carry their definition (or preset) and start
    drags of their kind. Above the tree: a search row and the two sort buttons of the system
    tree. Leaves of devices driven by a Lua driver that is not installed download it on a
    double click, on the palette's own loader thread. Message thread only, except the loader's
    completion, which only posts to it. */
class XComponentSelectionDisplay : public XProjectPresetContainerListener,
                                   public XTreeItemListener,
                                   public XURLFileLoaderListener,
                                   public juce::Component,
                                   public juce::DragAndDropContainer,
                                   public juce::Button::Listener,
                                   public juce::TextEditor::Listener
{
public:
    XComponentSelectionDisplay();
    ~XComponentSelectionDisplay() override;

    /** Shows the tree of a kind (nothing for the kind already shown); leaves search. */
    void XsetSelectionTree (QueltoSelectionPanelTreeItems kind);

    /** Rebuilds the two system trees (after Lua drivers came or went); with true the open
        state of the five kept trees is first recorded in the settings. */
    void XreConstructDeviceTree (bool keepOpenState);

    /** Records the open state of the five kept trees in the settings (also at shut-down). */
    void XrecordBranchOpenStates();

    /** Follows a project's preset list (null: none), leaving the former one. */
    void XattachPresetContainer (XProjectPresetContainer* presets);

    void XpresetModified (XBaseObject* presetList) override;
    void XtreeItemDoubleClicked (void* item, int row, void* payload) override;
    void XtreeItemSelected (int, void*) override {}
    void XtreeDropped (int, void*) override {}
    void XfileDownloadCompleted (juce::String localFileName, bool succeeded) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    /** A list of leaves that stand in no tree (owned by the list's owner). */
    using LeafList = juce::Array<XTreeLeafItem*, juce::DummyCriticalSection, 0>;

    /** Lists one library into a branch. */
    void xcreateTopLevelDeviceItems (XTreeBranchItem* branch, int library, int dragKind, bool categoryOneFirst,
                                     const juce::StringArray& excluded, bool searchLeaves, LeafList& searchList);

    /** Lists the definitions of a library whose CAT1 is the category. */
    void xcreateCategoryDeviceItems (XTreeBranchItem* branch, int library, int dragKind, const juce::String& category,
                                     LeafList& searchList);

    /** Sorts a tree by category and display order and opens its branches as asked. */
    static void xsortTree (XTreeBranchItem* root, bool open);

    /** The open branches of a tree as "(a)(a->b)(a->b->c)" paths, and back. */
    static void xobtainBranchOpenState (XTreeBranchItem* root, juce::String& text);
    static void xinitializeBranchOpenState (XTreeBranchItem* root, const juce::String& text);

    /** The look of a leaf of a device driven by a Lua driver, by the driver's state; other
        leaves are left alone. */
    void xcheckTreeLeafLuaProtocolStatus (XTreeLeafItem* leaf);

    /** The category table: keys, label rows and display orders (57 rows). */
    static constexpr int C_categoryCount = 57;
    static const juce::String C_categories[C_categoryCount];
    static const int C_categoriesLabels[C_categoryCount];
    static const int C_categoriesDisplayOrder[C_categoryCount];
    static juce::StringArray C_excludeDeviceCategory;
    static juce::StringArray C_emptyCategory;

    /** The shown name and order of a primary and a secondary key. */
    static void xlookUpCategories (const juce::String& primary, const juce::String& secondary, juce::String& label1, int& order1,
                                   juce::String& label2, int& order2);

    // The trees and the widgets (public for the hosting panel and for tests).
    XProjectPresetContainer* presetContainer = nullptr;
    juce::TreeView treeView;
    std::unique_ptr<XTreeBranchItem> systemTreeByMaker, systemTreeByType, dspTree, ctlTree, controlTree, webBrowserTree,
        presetTree, luaTree, searchResult;
    XTreeBranchItem* panelPresetBranch = nullptr;
    XTreeBranchItem* devicesBranch = nullptr;
    XTreeBranchItem* otherBranch = nullptr;
    bool organiseByMaker = true;
    bool searchActive = false;
    QueltoSelectionPanelTreeItems currentKind = QUELTO_TREE_NONE;
    LeafList* currentSearchList = nullptr;
    LeafList systemSearch, dspSearch, ctlSearch, controlSearch, webSearch, presetSearch, luaSearch;

    juce::Label searchLabel;
    juce::TextButton doneButton;
    juce::TextEditor searchBox;
    juce::TextButton byMakerButton, byTypeButton;

    /** Leaves whose driver download this palette queued (guarded by downloadLock). */
    juce::CriticalSection downloadLock;
    LeafList waitingLeaves;
    std::unique_ptr<XURLFileLoader> loader;

    /** The drivers whose downloads this palette queued and has not seen end (message thread). */
    juce::Array<juce::uint32> queuedDrivers;

    /** The default open state of the system tree by maker. */
    static const juce::String C_defaultMakerTreeState;

private:
    void xbuildWidgets();
    void xshowTreeOfKind (QueltoSelectionPanelTreeItems kind);
    void xconstructSearchResult (const juce::String& text);
    void xenterSearch();
    void xrestoreSelectionTree();
    void xsetSortButtonEnableState();
    void xclearDeviceTreeSearchItems();
    void xaddDownloadList (XTreeLeafItem* leaf);
    void xupdateLeafNodeState (XTreeLeafItem* leaf);
    void xdriverDownloadEnded (juce::uint32 driverID);
    void xfillPresetPlace (XTreeBranchItem& place, bool panelBranch, XProjectPresetContainer* presets);
    XTreeLeafItem* xmakeLeaf (XObjectDefinition* definition, int dragKind, bool searchName);

    /** Hangs the definition's leaf under the branches its two categories name (made as needed)
        and, given a search list, its search leaf there. */
    void xplaceLeaf (XTreeBranchItem& branch, XObjectDefinition* definition, int dragKind,
                     const juce::String& primary, const juce::String& secondary, LeafList* searchList);

    JUCE_DECLARE_WEAK_REFERENCEABLE (XComponentSelectionDisplay)
    /** Made on the message thread; the loader thread copies it to post completions. */
    juce::WeakReference<XComponentSelectionDisplay> selfReference;
};
