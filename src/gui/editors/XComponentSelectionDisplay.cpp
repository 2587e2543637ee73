/*
 * Fills the palette's trees from the definition library and decides which of them the view shows.
 * A listing method filters a library and hands each definition left to xplaceLeaf, which turns its
 * two category keys into nested branches and hangs a leaf there, with a second leaf for the search
 * list when one is wanted. xsortTree then orders a filled tree, and the saved open state is
 * applied after it, since sorting also sets openness. Trees own their leaves, while search leaves
 * belong to the LeafList members and are lent to searchResult, so they must be detached before
 * deletion.
 */
#include "gui/editors/XComponentSelectionDisplay.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "gui/schematic/XGUIConstant.h"
#include "services/XLabelText.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"
#include "services/XTooltips.h"

namespace XPaletteRows
{
    constexpr int systemComponents = 39, dspModules = 61, controlModules = 716, panelControls = 71, webBrowser = 538,
                  projectPresets = 625, devices = 644, otherComponents = 645, searchResult = 584;
    constexpr int dragTooltip = 9;
}

namespace
{
    /** The name definitions list the running edition by: the branded build's own name when an
        edition is set, the maker's otherwise. */
    juce::String xeditionName()
    {
        return XOem::C_oemName[XOem::C_CurrentOEM != 0 ? 9 : 0];
    }

    /** The key of a tree item for the category sort: a branch's display order, a leaf's
        definition display order. */
    int categoryKey (juce::TreeViewItem* item, juce::String& name)
    {
        if (auto* branch = dynamic_cast<XTreeBranchItem*> (item))
        {
            name = branch->name;
            return branch->displayOrder;
        }

        if (auto* leaf = dynamic_cast<XTreeLeafItem*> (item))
        {
            name = leaf->name;
            // The payload is cast back to XObjectDefinition, the type xmakeLeaf stored, before the
            // checked cast narrows it. A leaf carrying anything else, such as a preset, must
            // therefore stay out of a tree while it is sorted.
            auto* definition = dynamic_cast<XDragableDefinition*> (static_cast<XObjectDefinition*> (leaf->payload));
            return definition != nullptr ? definition->displayOrder : 0;
        }

        name = {};
        return 0;
    }

    int leafOrder (juce::TreeViewItem* item)
    {
        auto* leaf = dynamic_cast<XTreeLeafItem*> (item);
        auto* definition = leaf != nullptr ? dynamic_cast<XDragableDefinition*> (static_cast<XObjectDefinition*> (leaf->payload)) : nullptr;
        return definition != nullptr ? definition->displayOrder : 0;
    }

    // Branches and leaves standing side by side are ordered on one scale, lowest first, with names
    // settling ties regardless of case. Order 10 goes before 11; two unknown categories, both at
    // 900, go alphabetically.
    struct XCategoryOrderComparator
    {
        static int compareElements (juce::TreeViewItem* a, juce::TreeViewItem* b)
        {
            juce::String nameA, nameB;
            const int keyA = categoryKey (a, nameA), keyB = categoryKey (b, nameB);

            if (keyA != keyB)
                return keyA < keyB ? -1 : 1;

            return juce::jlimit (-1, 1, nameA.compareIgnoreCase (nameB));
        }
    };

    // Names play no part here, and an item that is not a definition leaf counts as 0.
    struct XDefinitionDisplayOrderComparator
    {
        static int compareElements (juce::TreeViewItem* a, juce::TreeViewItem* b)
        {
            const int keyA = leafOrder (a), keyB = leafOrder (b);
            return keyA == keyB ? 0 : (keyA < keyB ? -1 : 1);
        }
    };

    std::unique_ptr<XTreeBranchItem> makeBranch (const juce::String& name, int level, int order = 0)
    {
        auto branch = std::make_unique<XTreeBranchItem>();
        branch->name = name;
        branch->level = level;
        branch->displayOrder = order;
        branch->acceptsDrops = false;
        return branch;
    }

    XTreeBranchItem* childBranch (XTreeBranchItem& parent, int index)
    {
        return dynamic_cast<XTreeBranchItem*> (parent.getSubItem (index));
    }

    /** The first direct child branch of that name, made (level, order) when there is none. */
    XTreeBranchItem* branchNamed (XTreeBranchItem& parent, const juce::String& name, int level, int order)
    {
        // The match is on the shown name, not the category key, and a branch found keeps the level
        // and order it was made with.
        for (int i = 0; i < parent.getNumSubItems(); ++i)
            if (auto* branch = childBranch (parent, i); branch != nullptr && branch->name == name)
                return branch;

        auto* branch = makeBranch (name, level, order).release();
        parent.addSubItem (branch);
        return branch;
    }

    bool explicitlyOpen (juce::TreeViewItem& item)
    {
        // A branch left at the default openness does not count, even if the view draws it open.
        return item.getOpenness() == juce::TreeViewItem::Openness::opennessOpen;
    }

    void setOpen (juce::TreeViewItem& item, bool open)
    {
        item.setOpenness (open ? juce::TreeViewItem::Openness::opennessOpen : juce::TreeViewItem::Openness::opennessClosed);
    }

    /** Calls visit for the branches of the first three levels under parent, each after the
        branches below it, with its path of names joined by "->": the order and form in which
        the open branches are remembered. */
    void visitBranchesDeepestFirst (XTreeBranchItem& parent, const juce::String& parentPath, int level,
                                    const std::function<void (XTreeBranchItem&, const juce::String&)>& visit)
    {
        // The callback may change openness but must not add, remove or reorder children, since the
        // walk goes by index. With Quelto under Devices it gets Devices->Quelto first, then
        // Devices.
        for (int i = 0; i < parent.getNumSubItems(); ++i)
        {
            auto* branch = childBranch (parent, i);

            if (branch == nullptr)
                continue;

            // The root's own name is left out, so a path starts at the first level below it.
            const auto path = level == 1 ? branch->name : parentPath + "->" + branch->name;

            // Branches below the third level are neither recorded nor restored.
            if (level < 3)
                visitBranchesDeepestFirst (*branch, path, level + 1, visit);

            visit (*branch, path);
        }
    }

    /** Takes every child off a branch without deleting it (the search results are borrowed). */
    void detachChildren (XTreeBranchItem& branch)
    {
        // Backwards, because each removal shifts the items after it down by one index.
        for (int i = branch.getNumSubItems(); --i >= 0;)
            branch.removeSubItem (i, false);
    }

    // The leaves must stand in no tree by now: a branch still holding one would delete it a second
    // time.
    void deleteLeaves (XComponentSelectionDisplay::LeafList& list)
    {
        for (auto* leaf : list)
            delete leaf;

        list.clear();
    }
}

//==============================================================================
XComponentSelectionDisplay::XComponentSelectionDisplay()
{
    JUCE_ASSERT_MESSAGE_THREAD
    selfReference = this;
    loader = std::make_unique<XURLFileLoader>();

    // These lists are static and shared by all palettes, so they are emptied first; a second
    // palette would otherwise append the same four tokens again.
    C_excludeDeviceCategory.clear();
    C_excludeDeviceCategory.addTokens ("GENERIC DRAWING_ELEMENTS IMAGE_ELEMENTS USER_DEFINED", " \n\r\t", "\"");
    C_emptyCategory.clear();

    XTreeBranchItem::C_textColour[0] = XGUIConstant::C_objectSelectionTopLevelTextColour;
    XTreeBranchItem::C_textColour[1] = XGUIConstant::C_objectSelectionCategoryTextColour;
    XTreeBranchItem::C_textColour[2] = XGUIConstant::C_objectSelectionCategoryTextColour;
    XTreeBranchItem::C_textColour[3] = XGUIConstant::C_objectSelectionTextColour;

    treeView.setRootItemVisible (true);
    treeView.setIndentSize (10);
    addAndMakeVisible (treeView);

    using namespace XPaletteRows;
    // The member searchResult hides the constant of the same name, so the row must be qualified;
    // the local devices on the next line hides its constant likewise, being in scope in its own
    // initialiser.
    searchResult = makeBranch (XLabelText::XgetLabel (XPaletteRows::searchResult), 0);
    auto devices = makeBranch (XLabelText::XgetLabel (XPaletteRows::devices), 0);
    auto other = makeBranch (XLabelText::XgetLabel (otherComponents), 0);
    // Plain pointers are taken before ownership passes to systemTreeByMaker. Rebuilds empty these
    // two branches but keep them, so the pointers hold until that tree goes.
    devicesBranch = devices.get();
    otherBranch = other.get();
    systemTreeByMaker = makeBranch (XLabelText::XgetLabel (systemComponents), 0);
    systemTreeByMaker->addSubItem (other.release());
    systemTreeByMaker->addSubItem (devices.release());
    setOpen (*otherBranch, true);
    setOpen (*devicesBranch, true);
    systemTreeByType = makeBranch (XLabelText::XgetLabel (systemComponents), 0);

    // Nothing may be recorded here: dspTree, ctlTree and controlTree are still null, and recording
    // a null tree would overwrite its saved open state with empty text. The call needs
    // searchResult and both system trees to exist already.
    XreConstructDeviceTree (false);

    dspTree = makeBranch (XLabelText::XgetLabel (dspModules), 0);
    xcreateTopLevelDeviceItems (dspTree.get(), QUELTO_DEF_LIBRARY_DSP, QUELTO_DRAG_DSP_MODULE, true, C_emptyCategory, true, dspSearch);
    xcreateCategoryDeviceItems (dspTree.get(), QUELTO_DEF_LIBRARY_SYSTEM_COMPONENT, QUELTO_DRAG_SYSTEM_COMPONENT, "DRAWING_ELEMENTS", dspSearch);
    xsortTree (dspTree.get(), true);

    ctlTree = makeBranch (XLabelText::XgetLabel (controlModules), 0);
    xcreateTopLevelDeviceItems (ctlTree.get(), QUELTO_DEF_LIBRARY_CTL, QUELTO_DRAG_CTL_MODULE, true, C_emptyCategory, true, ctlSearch);
    xcreateCategoryDeviceItems (ctlTree.get(), QUELTO_DEF_LIBRARY_SYSTEM_COMPONENT, QUELTO_DRAG_SYSTEM_COMPONENT, "DRAWING_ELEMENTS", ctlSearch);
    xsortTree (ctlTree.get(), true);

    controlTree = makeBranch (XLabelText::XgetLabel (panelControls), 0);
    xcreateTopLevelDeviceItems (controlTree.get(), QUELTO_DEF_LIBRARY_CONTROL, QUELTO_DRAG_CONTROL, true, C_emptyCategory, true, controlSearch);
    xcreateTopLevelDeviceItems (controlTree.get(), QUELTO_DEF_LIBRARY_3RD_PARTY_CONTROL, QUELTO_DRAG_3RD_PARTY_CONTROL, true, C_emptyCategory, true,
                                controlSearch);
    xsortTree (controlTree.get(), true);

    webBrowserTree = makeBranch (XLabelText::XgetLabel (webBrowser), 0);
    xcreateTopLevelDeviceItems (webBrowserTree.get(), QUELTO_DEF_LIBRARY_CONTROL, QUELTO_DRAG_CONTROL, true, C_emptyCategory, true, webSearch);
    xcreateTopLevelDeviceItems (webBrowserTree.get(), QUELTO_DEF_LIBRARY_GENERIC_CONTROL, QUELTO_DRAG_LUA_GENERIC_CONTROL, true, C_emptyCategory,
                                true, webSearch);
    xsortTree (webBrowserTree.get(), true);

    // After the sort, so that the presets stay the last branch of the panel controls.
    auto panelPresets = makeBranch (XLabelText::XgetLabel (projectPresets), 0);
    panelPresetBranch = panelPresets.get();
    controlTree->addSubItem (panelPresets.release());

    presetTree = makeBranch (XLabelText::XgetLabel (projectPresets), 0);

    luaTree = makeBranch ("Lua UI Components", 0);
    xcreateTopLevelDeviceItems (luaTree.get(), QUELTO_DEF_LIBRARY_CONTROL, QUELTO_DRAG_CONTROL, true, C_emptyCategory, true, luaSearch);
    xcreateTopLevelDeviceItems (luaTree.get(), QUELTO_DEF_LIBRARY_GENERIC_CONTROL, QUELTO_DRAG_LUA_GENERIC_CONTROL, true, C_emptyCategory, true,
                                luaSearch);
    xsortTree (luaTree.get(), true);

    organiseByMaker = true;
    searchActive = false;
    currentSearchList = nullptr;
    xbuildWidgets();
    currentKind = QUELTO_TREE_NONE;

    // Open states come after the sorts, which set openness themselves. Empty saved text changes
    // nothing, so without it the DSP, control-logic and panel trees stay unfolded, while the maker
    // tree falls back to its default text.
    auto& settings = XSystemSetting::C_Singleton;
    xinitializeBranchOpenState (systemTreeByMaker.get(), settings.pelorandBrandTree.isNotEmpty() ? settings.pelorandBrandTree : C_defaultMakerTreeState);
    xinitializeBranchOpenState (systemTreeByType.get(), settings.pelorandTypeTree);
    xinitializeBranchOpenState (dspTree.get(), settings.dspTree);
    xinitializeBranchOpenState (controlTree.get(), settings.controlTree);
    xinitializeBranchOpenState (ctlTree.get(), settings.ctlTree);

    loader->XaddDownloadListener (this);
}

XComponentSelectionDisplay::~XComponentSelectionDisplay()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The loader goes first: it finishes the download in progress and drops the rest, and no
    // completion reaches this palette any more.
    loader->XremoveDownloadListener (this);
    loader.reset();
    // Messages the loader already posted hold weak references, which read null from here on, so
    // they cannot reach the destroyed palette. The loader must be gone first, because its thread
    // copies selfReference.
    masterReference.clear();

    // The drivers whose downloads this palette queued and never saw end are finished here:
    // their pending mark goes and whatever file arrived decides whether they are installed.
    for (auto driverID : juce::Array<juce::uint32> (queuedDrivers))
        XDefinitionLibraryManager::XluaDriverDownloadCompleted (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (driverID), true);

    {
        const juce::ScopedLock sl (downloadLock);
        waitingLeaves.clear();
    }

    XattachPresetContainer (nullptr);
    // The view does not own its root and must let go of it before the trees are destroyed.
    treeView.setRootItem (nullptr);
    // Otherwise searchResult would delete the leaves that the lists delete next.
    detachChildren (*searchResult);

    for (auto* list : { &systemSearch, &dspSearch, &ctlSearch, &controlSearch, &webSearch, &presetSearch, &luaSearch })
        deleteLeaves (*list);

    searchResult.reset();
    luaTree.reset();
    presetTree.reset();
    webBrowserTree.reset();
    controlTree.reset();
    ctlTree.reset();
    dspTree.reset();
    systemTreeByType.reset();
    systemTreeByMaker.reset();
}

//==============================================================================
void XComponentSelectionDisplay::xlookUpCategories (const juce::String& primary, const juce::String& secondary, juce::String& label1,
                                                    int& order1, juce::String& label2, int& order2)
{
    // The results are cleared before the keys are read, so a caller must not pass one string as
    // both key and label. Two empty keys give empty labels and orders 0.
    label1 = {};
    label2 = {};
    order1 = order2 = 0;

    if (primary.isEmpty() && secondary.isEmpty())
        return;

    // Both keys are compared on every row while a label is missing, so a key standing twice
    // takes its later row unless the other key was found by then.
    for (int row = 0; row < C_categoryCount && (label1.isEmpty() || label2.isEmpty()); ++row)
    {
        // CONFERENCING stands at rows 23 and 34, counted from 0. With SPEAKER (row 18) as the
        // other key and labels that are not empty, the scan ends at row 23 and gives order 121;
        // with an empty other key, which matches no row, it runs on and row 34 replaces that with
        // order 210.
        if (primary == C_categories[row])
        {
            label1 = XLabelText::XgetLabel (C_categoriesLabels[row]);
            order1 = C_categoriesDisplayOrder[row];
        }

        if (secondary == C_categories[row])
        {
            label2 = XLabelText::XgetLabel (C_categoriesLabels[row]);
            order2 = C_categoriesDisplayOrder[row];
        }
    }

    // A key outside the table becomes its own label at order 900. An empty key also ends here,
    // with an empty label, which xplaceLeaf takes as no branch at that level.
    if (label1.isEmpty())
    {
        label1 = primary;
        order1 = 900;
    }

    if (label2.isEmpty())
    {
        label2 = secondary;
        order2 = 900;
    }
}

// The new leaf belongs to whoever receives it, a branch or a search list. With searchName a
// definition Limiter from maker M reads "M - Limiter"; without a maker the description stands
// alone.
XTreeLeafItem* XComponentSelectionDisplay::xmakeLeaf (XObjectDefinition* definition, int dragKind, bool searchName)
{
    auto* leaf = new XTreeLeafItem();
    auto* maker = dynamic_cast<XManufacturerDefinition*> (definition);
    leaf->name = searchName && maker != nullptr && maker->manufacturer.isNotEmpty() ? maker->manufacturer + " - " + definition->description
                                                                                   : definition->description;
    leaf->payload = definition;
    leaf->draggableColour = XGUIConstant::C_objectSelectionTextColour;
    leaf->notDraggableColour = juce::Colours::red;
    leaf->tooltipRow = XPaletteRows::dragTooltip;
    leaf->draggable = true;
    leaf->doubleClickEnabled = false;
    leaf->dragKind = dragKind;
    return leaf;
}

// Appends to the branch and the list without emptying them, so several libraries can share a tree
// and a rebuild has to clear both first.
void XComponentSelectionDisplay::xcreateTopLevelDeviceItems (XTreeBranchItem* branch, int library, int dragKind, bool categoryOneFirst,
                                                             const juce::StringArray& excluded, bool searchLeaves, LeafList& searchList)
{
    if (branch == nullptr)
        return;

    auto& settings = XSystemSetting::C_Singleton;
    const int region = settings.region;
    // A region number outside the table gives an empty name. Every string contains the empty
    // string, so the region test then rejects nothing.
    const auto regionName = juce::isPositiveAndBelow (region, XSystemSetting::C_regionCount) ? XSystemSetting::C_regionName[region] : juce::String();
    const auto editionName = xeditionName();

    for (auto id : XDefinitionLibraryManager::XgetDefinitionIDList ((QueltoDefintionLibraryType) library))
    {
        auto* definition = XDefinitionLibraryManager::XgetDefinition (id);

        if (definition == nullptr || definition->hidden || definition->removedMark)
            continue;

        // With categoryOneFirst false the two keys swap places, which is how the by-type tree gets
        // CAT2 as its outer branch and CAT1 inside it.
        const auto& primary = categoryOneFirst ? definition->category1 : definition->category2;
        const auto& secondary = categoryOneFirst ? definition->category2 : definition->category1;

        if (primary == "HIDDEN" || secondary == "HIDDEN")
            continue;

        if ((primary == "SUPER_USER" || secondary == "SUPER_USER") && ! settings.superUser)
            continue;

        if (library == QUELTO_DEF_LIBRARY_DSP)
            if (auto* module = dynamic_cast<XDSPModuleDefinition*> (definition); module != nullptr && module->obsolete)
                continue;

        if (auto* maker = dynamic_cast<XManufacturerDefinition*> (definition); maker != nullptr && ! settings.superUser)
        {
            // Region 0, an empty region text and "All" each switch the test off. Otherwise the
            // text is searched for the region's name, so one definition can name several regions.
            if (region != 0 && maker->region.isNotEmpty() && maker->region != "All" && ! maker->region.contains (regionName))
                continue;

            if (maker->OEM.isNotEmpty() && maker->OEM != "OEM_ALL" && ! maker->OEM.contains (editionName))
                continue;
        }

        // Exclusion looks at the outer key alone: with CAT1 first, LEGACY with USER_DEFINED as
        // CAT2 is still listed.
        if (! excluded.contains (primary))
            xplaceLeaf (*branch, definition, dragKind, primary, secondary, searchLeaves ? &searchList : nullptr);
    }
}

// Takes definitions by CAT1, so one category can be drawn from a library without the rest. CAT1 is
// the outer key here, and each leaf placed gets a search leaf too.
void XComponentSelectionDisplay::xcreateCategoryDeviceItems (XTreeBranchItem* branch, int library, int dragKind, const juce::String& category,
                                                             LeafList& searchList)
{
    if (branch == nullptr)
        return;

    const int region = XSystemSetting::C_Singleton.region;
    const auto regionName = juce::isPositiveAndBelow (region, XSystemSetting::C_regionCount) ? XSystemSetting::C_regionName[region] : juce::String();
    const auto editionName = xeditionName();

    for (auto id : XDefinitionLibraryManager::XgetDefinitionIDList ((QueltoDefintionLibraryType) library))
    {
        auto* definition = XDefinitionLibraryManager::XgetDefinition (id);

        if (definition == nullptr || definition->hidden || definition->removedMark || definition->category1 != category)
            continue;

        if (definition->category1 == "HIDDEN" || definition->category2 == "HIDDEN")
            continue;

        if (auto* maker = dynamic_cast<XManufacturerDefinition*> (definition); maker != nullptr && ! XSystemSetting::C_Singleton.superUser)
        {
            if (region != 0 && maker->region.isNotEmpty() && maker->region != "All" && ! maker->region.contains (regionName))
                continue;

            // Here the edition must be named alone, where a library listing takes a list.
            if (maker->OEM.isNotEmpty() && maker->OEM != "OEM_ALL" && maker->OEM != editionName)
                continue;
        }

        xplaceLeaf (*branch, definition, dragKind, definition->category1, definition->category2, &searchList);
    }
}

void XComponentSelectionDisplay::xplaceLeaf (XTreeBranchItem& branch, XObjectDefinition* definition, int dragKind,
                                             const juce::String& primary, const juce::String& secondary, LeafList* searchList)
{
    // FILTERS with an empty second key gives one branch at order 206 with the leaf directly in it;
    // LEGACY as second key adds a branch at order 201 inside that one. With both keys empty the
    // leaf hangs on the branch passed in.
    juce::String label1, label2;
    int order1 = 0, order2 = 0;
    xlookUpCategories (primary, secondary, label1, order1, label2, order2);
    auto* parentBranch = &branch;

    if (label1.isNotEmpty())
        parentBranch = branchNamed (*parentBranch, label1, 1, order1);

    if (label2.isNotEmpty())
        parentBranch = branchNamed (*parentBranch, label2, 2, order2);

    auto* leaf = xmakeLeaf (definition, dragKind, false);
    parentBranch->addSubItem (leaf);
    xcheckTreeLeafLuaProtocolStatus (leaf);

    if (searchList != nullptr)
    {
        // A tree item can have one parent, so the search gets a leaf of its own, with the maker in
        // its name. Both leaves share the definition and both have their driver status checked.
        auto* searchLeaf = xmakeLeaf (definition, dragKind, true);
        searchList->add (searchLeaf);
        xcheckTreeLeafLuaProtocolStatus (searchLeaf);
    }
}

void XComponentSelectionDisplay::xsortTree (XTreeBranchItem* root, bool open)
{
    if (root == nullptr)
        return;

    XCategoryOrderComparator byCategory;
    XDefinitionDisplayOrderComparator byOrder;

    // Sets the openness of two levels of branches and, at the end, opens the root whatever open
    // says. Children being looped over are sorted after their loop has ended, since sorting
    // earlier would move items under the running index.
    for (int i = 0; i < root->getNumSubItems(); ++i)
    {
        auto* q = childBranch (*root, i);

        if (q == nullptr)
            continue;

        for (int j = 0; j < q->getNumSubItems(); ++j)
        {
            if (auto* r = childBranch (*q, j))
            {
                if (r->getNumSubItems() > 1)
                    r->sortSubItems (byOrder);

                setOpen (*r, open);
            }
        }

        if (q->getNumSubItems() > 1)
            q->sortSubItems (byCategory);

        setOpen (*q, open);
    }

    if (root->getNumSubItems() > 1)
        root->sortSubItems (byCategory);

    setOpen (*root, true);
}

//==============================================================================
void XComponentSelectionDisplay::xobtainBranchOpenState (XTreeBranchItem* root, juce::String& text)
{
    // Cleared first, so a null root yields empty text. With Devices and its Quelto branch open the
    // result is "(Devices->Quelto)(Devices)".
    text = {};

    if (root != nullptr)
        visitBranchesDeepestFirst (*root, {}, 1, [&text] (XTreeBranchItem& branch, const juce::String& path)
        {
            if (explicitlyOpen (branch))
                text << "(" << path << ")";
        });
}

void XComponentSelectionDisplay::xinitializeBranchOpenState (XTreeBranchItem* root, const juce::String& text)
{
    // Empty text means no saved state and leaves the tree as it stands; any other text closes the
    // visited branches it does not name.
    if (root != nullptr && text.isNotEmpty())
        visitBranchesDeepestFirst (*root, {}, 1, [&text] (XTreeBranchItem& branch, const juce::String& path)
        {
            // The brackets make the match whole: "(Devices)" is not found inside
            // "(Devices->Quelto)", so a child recorded open under a closed parent does not open
            // the parent.
            setOpen (branch, text.contains ("(" + path + ")"));
        });
}

void XComponentSelectionDisplay::XrecordBranchOpenStates()
{
    // The browser, Lua and preset trees are not kept. Call this with the trees built, as a null
    // tree blanks its setting.
    auto& settings = XSystemSetting::C_Singleton;
    xobtainBranchOpenState (systemTreeByMaker.get(), settings.pelorandBrandTree);
    xobtainBranchOpenState (systemTreeByType.get(), settings.pelorandTypeTree);
    xobtainBranchOpenState (dspTree.get(), settings.dspTree);
    xobtainBranchOpenState (controlTree.get(), settings.controlTree);
    xobtainBranchOpenState (ctlTree.get(), settings.ctlTree);
}

void XComponentSelectionDisplay::XreConstructDeviceTree (bool keepOpenState)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (keepOpenState)
        XrecordBranchOpenStates();

    if (devicesBranch != nullptr && systemTreeByMaker != nullptr && systemTreeByType != nullptr)
    {
        // Nothing may refer to a leaf about to go: the search results borrow them and the
        // waiting list names those whose driver download runs.
        detachChildren (*searchResult);

        {
            const juce::ScopedLock sl (downloadLock);
            waitingLeaves.clear();
        }

        // The listings append to systemSearch, so the old search leaves must go or definitions
        // would be found twice.
        xclearDeviceTreeSearchItems();
        // clearSubItems deletes the children, not the branch itself, so devicesBranch and
        // otherBranch stay valid.
        devicesBranch->clearSubItems();
        otherBranch->clearSubItems();
        systemTreeByType->clearSubItems();

        xcreateTopLevelDeviceItems (devicesBranch, QUELTO_DEF_LIBRARY_VARNEL_DEVICE, QUELTO_DRAG_DEVICE, true, C_excludeDeviceCategory, true, systemSearch);
        xcreateTopLevelDeviceItems (devicesBranch, QUELTO_DEF_LIBRARY_SYSTEM_COMPONENT, QUELTO_DRAG_SYSTEM_COMPONENT, true, C_excludeDeviceCategory, true,
                                    systemSearch);

        for (const auto library : { (int) QUELTO_DEF_LIBRARY_VARNEL_DEVICE, (int) QUELTO_DEF_LIBRARY_SYSTEM_COMPONENT })
            for (const auto* category : { "DRAWING_ELEMENTS", "IMAGE_ELEMENTS", "USER_DEFINED" })
                xcreateCategoryDeviceItems (otherBranch, library,
                                            library == QUELTO_DEF_LIBRARY_VARNEL_DEVICE ? QUELTO_DRAG_DEVICE : QUELTO_DRAG_SYSTEM_COMPONENT,
                                            category, systemSearch);

        xsortTree (devicesBranch, false);
        xsortTree (otherBranch, false);
        // Closes the two branches that the sorts just above opened as their roots; the saved or
        // default open state then decides.
        xsortTree (systemTreeByMaker.get(), false);

        // A required argument that stays empty: the by-type tree lists the same two libraries
        // under swapped keys, and search leaves from both trees would double the results.
        LeafList noSearch;
        xcreateTopLevelDeviceItems (systemTreeByType.get(), QUELTO_DEF_LIBRARY_VARNEL_DEVICE, QUELTO_DRAG_DEVICE, false, C_emptyCategory, false, noSearch);
        xcreateTopLevelDeviceItems (systemTreeByType.get(), QUELTO_DEF_LIBRARY_SYSTEM_COMPONENT, QUELTO_DRAG_SYSTEM_COMPONENT, false, C_emptyCategory,
                                    false, noSearch);
        xsortTree (systemTreeByType.get(), false);
    }

    const auto& settings = XSystemSetting::C_Singleton;
    xinitializeBranchOpenState (systemTreeByMaker.get(), settings.pelorandBrandTree.isNotEmpty() ? settings.pelorandBrandTree : C_defaultMakerTreeState);
    xinitializeBranchOpenState (systemTreeByType.get(), settings.pelorandTypeTree);
}

void XComponentSelectionDisplay::xclearDeviceTreeSearchItems()
{
    // The caller must first have detached searchResult and emptied waitingLeaves, which borrow
    // these leaves. currentSearchList may keep pointing at the list, which itself stays.
    deleteLeaves (systemSearch);
}

//==============================================================================
void XComponentSelectionDisplay::XsetSelectionTree (QueltoSelectionPanelTreeItems kind)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (kind == currentKind)
        return;

    // Past this point the kind has really changed. Switching between maker and type order leaves
    // the kind as it is, so it cannot go through this method.
    currentKind = kind;
    searchActive = false;
    xshowTreeOfKind (kind);
    doneButton.setEnabled (false);
    searchBox.setText ({}, juce::dontSendNotification);
    searchLabel.setColour (juce::Label::textColourId, juce::Colours::grey);
    xconstructSearchResult ({});
    xsetSortButtonEnableState();
    resized();
}

void XComponentSelectionDisplay::xshowTreeOfKind (QueltoSelectionPanelTreeItems kind)
{
    XTreeBranchItem* root = nullptr;
    LeafList* list = nullptr;

    switch (kind)
    {
        case QUELTO_TREE_NONE:
            treeView.setRootItem (nullptr);
            currentSearchList = nullptr;
            return;

        case QUELTO_TREE_SYSTEM:
            // By maker the root is hidden, which brings Devices and the other components to the
            // top level. Both arrangements search systemSearch, filled from the maker listing.
            treeView.setRootItemVisible (! organiseByMaker);
            treeView.setRootItem (organiseByMaker ? systemTreeByMaker.get() : systemTreeByType.get());
            currentSearchList = &systemSearch;
            return;

        case QUELTO_TREE_DSP:         root = dspTree.get();        list = &dspSearch;     break;
        case QUELTO_TREE_CTL:         root = ctlTree.get();        list = &ctlSearch;     break;
        case QUELTO_TREE_CONTROL:     root = controlTree.get();    list = &controlSearch; break;
        case QUELTO_TREE_PRESET:      root = presetTree.get();     list = &presetSearch;  break;
        case QUELTO_TREE_LUA_UI:      root = luaTree.get();        list = &luaSearch;     break;
        case QUELTO_TREE_WEB_BROWSER: root = webBrowserTree.get(); list = &webSearch;     break;
        // An unknown kind leaves the tree and the list shown before in place.
        default:
            return;
    }

    treeView.setRootItemVisible (true);
    treeView.setRootItem (root);
    currentSearchList = list;
}
