#include "gui/editors/XComponentSelectionDisplay.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "services/XLabelText.h"
#include "services/XOem.h"
#include "services/XTooltips.h"

namespace XPaletteWidgetRows
{
    constexpr int search = 586, done = 219, byMaker = 642, byType = 643;
    constexpr int doneTip = 8, searchTip = 7, byMakerTip = 15, byTypeTip = 16;
    constexpr int presetButton = 626, noPreset = 316, loading = 744, notInstalled = 925;
    constexpr int presetButtonTip = 14, schedulerPresetTip = 33, noPresetTip = 13;
    constexpr int dragTip = 9, installingTip = 212, notInstalledTip = 211;
}

namespace
{
    /** The device definition of a leaf whose device a Lua driver controls, with its driver. */
    XVarnelDeviceDefinition* luaDriverDevice (void* payload, XLuaDeviceDriverDefinition*& driver)
    {
        driver = nullptr;
        auto* device = dynamic_cast<XVarnelDeviceDefinition*> (static_cast<XObjectDefinition*> (payload));

        if (device == nullptr || device->CTL_DRIVER_TYPE != 1 || device->CTL_PCOL == 0)
            return nullptr;

        driver = XDefinitionLibraryManager::XgetLuaDeviceDriverDefinition ((juce::uint32) device->CTL_PCOL);
        return driver != nullptr ? device : nullptr;
    }
}

void XComponentSelectionDisplay::xbuildWidgets()
{
    using namespace XPaletteWidgetRows;

    searchLabel.setFont (juce::Font (XLookAndFeel::C_fontSizeMedium));
    searchLabel.setColour (juce::Label::textColourId, juce::Colours::grey);
    searchLabel.setJustificationType (juce::Justification::centredRight);
    searchLabel.setText (XLabelText::XgetLabel (search), juce::dontSendNotification);
    addAndMakeVisible (searchLabel);

    doneButton.addListener (this);
    doneButton.setSize (30, 20);
    doneButton.setButtonText (XLabelText::XgetLabel (done));
    doneButton.setTooltip (XTooltips::XgetTooltip (doneTip));
    doneButton.setEnabled (false);
    addAndMakeVisible (doneButton);

    searchBox.setFont (juce::Font (XLookAndFeel::C_fontSizeMedium));
    searchBox.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    searchBox.setColour (juce::TextEditor::textColourId, XGUIConstant::C_objectSelectionTextColour);
    searchBox.setText ({}, juce::dontSendNotification);
    searchBox.addListener (this);
    searchBox.setTooltip (XTooltips::XgetTooltip (searchTip));
    addAndMakeVisible (searchBox);

    for (auto* button : { &byMakerButton, &byTypeButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    byMakerButton.setButtonText (XLabelText::XgetLabel (byMaker));
    byMakerButton.setTooltip (XTooltips::XgetTooltip (byMakerTip));
    byTypeButton.setButtonText (XLabelText::XgetLabel (byType));
    byTypeButton.setTooltip (XTooltips::XgetTooltip (byTypeTip));
}

//==============================================================================
void XComponentSelectionDisplay::xconstructSearchResult (const juce::String& text)
{
    if (currentSearchList == nullptr)
        return;

    for (int i = searchResult->getNumSubItems(); --i >= 0;)
        searchResult->removeSubItem (i, false);

    if (text.isEmpty())
        return;

    for (auto* leaf : *currentSearchList)
        if (leaf->name.containsIgnoreCase (text))
            searchResult->addSubItem (leaf);

    if (searchResult->getNumSubItems() > 1)
    {
        // The same order as the trees' leaves: by definition display order.
        struct ByOrder
        {
            static int order (juce::TreeViewItem* item)
            {
                auto* leaf = dynamic_cast<XTreeLeafItem*> (item);
                auto* definition = leaf != nullptr ? dynamic_cast<XDragableDefinition*> (static_cast<XObjectDefinition*> (leaf->payload)) : nullptr;
                return definition != nullptr ? definition->displayOrder : 0;
            }

            static int compareElements (juce::TreeViewItem* a, juce::TreeViewItem* b)
            {
                const int x = order (a), y = order (b);
                return x == y ? 0 : (x < y ? -1 : 1);
            }
        } byOrder;

        searchResult->sortSubItems (byOrder);
    }

    searchResult->setOpenness (juce::TreeViewItem::Openness::opennessOpen);
}

void XComponentSelectionDisplay::xenterSearch()
{
    searchActive = true;
    doneButton.setEnabled (true);
    searchLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    treeView.setRootItem (searchResult.get());
    xsetSortButtonEnableState();
}

void XComponentSelectionDisplay::xrestoreSelectionTree()
{
    searchActive = false;
    xshowTreeOfKind (currentKind);
    doneButton.setEnabled (searchActive);
    searchBox.setText ({}, juce::dontSendNotification);
    searchLabel.setColour (juce::Label::textColourId, juce::Colours::grey);
    xconstructSearchResult ({});
    xsetSortButtonEnableState();
    resized();
}

void XComponentSelectionDisplay::textEditorTextChanged (juce::TextEditor& editor)
{
    const auto text = editor.getText();

    if (text.isEmpty())
    {
        xrestoreSelectionTree();
        return;
    }

    xenterSearch();
    xconstructSearchResult (text);
}

void XComponentSelectionDisplay::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    xenterSearch();
    xconstructSearchResult (editor.getText());
}

void XComponentSelectionDisplay::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    xrestoreSelectionTree();
}

void XComponentSelectionDisplay::buttonClicked (juce::Button* button)
{
    if (button == &doneButton)
    {
        xrestoreSelectionTree();
        return;
    }

    const bool byMaker = button == &byMakerButton;

    if ((! byMaker && button != &byTypeButton) || XOem::C_CurrentOEM != 0 || organiseByMaker == byMaker)
        return;

    // Forgetting the kind makes the switch to the same kind happen.
    currentKind = QUELTO_TREE_NONE;
    organiseByMaker = byMaker;
    XsetSelectionTree (QUELTO_TREE_SYSTEM);
}

void XComponentSelectionDisplay::xsetSortButtonEnableState()
{
    if (currentKind != QUELTO_TREE_SYSTEM || XOem::C_CurrentOEM != 0)
    {
        byMakerButton.setVisible (false);
        byTypeButton.setVisible (false);
        return;
    }

    byMakerButton.setVisible (true);
    byTypeButton.setVisible (true);

    if (searchActive)
        return;

    auto& chosen = organiseByMaker ? byMakerButton : byTypeButton;
    auto& other = organiseByMaker ? byTypeButton : byMakerButton;

    chosen.setColour (juce::TextButton::buttonColourId, XGUIConstant::C_objectSelectionBackgroundColour);
    chosen.setColour (juce::TextButton::buttonOnColourId, XGUIConstant::C_objectSelectionBackgroundColour);
    chosen.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    chosen.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    other.setColour (juce::TextButton::buttonColourId, juce::Colours::lightgrey);
    other.setColour (juce::TextButton::buttonOnColourId, juce::Colours::lightgrey);
    other.setColour (juce::TextButton::textColourOffId, juce::Colours::darkgrey);
    other.setColour (juce::TextButton::textColourOnId, juce::Colours::darkgrey);
}

//==============================================================================
void XComponentSelectionDisplay::resized()
{
    const int w = getWidth(), h = getHeight();
    searchLabel.setBounds (0, 4, 37, 18);
    doneButton.setBounds (w - 33, 3, 30, 20);
    searchBox.setBounds (40, 3, w - 75, 18);

    if (currentKind == QUELTO_TREE_SYSTEM && XOem::C_CurrentOEM == 0)
    {
        byMakerButton.setBounds (0, 25, w / 2, 20);
        byTypeButton.setBounds (w / 2, 25, w / 2, 20);
        treeView.setBounds (0, 45, w, h - 45);
    }
    else
    {
        treeView.setBounds (0, 25, w, h - 25);
    }
}

void XComponentSelectionDisplay::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_objectSelectionBackgroundColour);
    g.setColour (juce::Colours::grey);
    g.drawLine (0.0f, 25.0f, (float) (getWidth() - 2), 25.0f);
}

//==============================================================================
void XComponentSelectionDisplay::XattachPresetContainer (XProjectPresetContainer* presets)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (presetContainer != nullptr)
        presetContainer->XremoveListener (this);

    presetContainer = presets;
    XpresetModified (presets);

    if (presets != nullptr)
        presets->XaddListener (this);
}

void XComponentSelectionDisplay::xfillPresetPlace (XTreeBranchItem& place, bool panelBranch, XProjectPresetContainer* presets)
{
    using namespace XPaletteWidgetRows;
    bool any = false;

    if (presets != nullptr)
    {
        for (juce::uint16 id = 0; id < XProjectPreset::C_slotCount; ++id)
        {
            const auto& name = presets->XgetSlotName (id);

            if (name.isEmpty())
                continue;

            any = true;
            auto* leaf = new XTreeLeafItem();
            leaf->name = panelBranch ? XLabelText::XgetLabel (presetButton) + name : name;
            leaf->payload = presets->XgetProjectPreset (id);
            leaf->dragKind = QUELTO_DRAG_PRESET;
            leaf->draggable = true;
            leaf->doubleClickEnabled = false;
            leaf->draggableColour = XGUIConstant::C_objectSelectionTextColour;
            leaf->notDraggableColour = XGUIConstant::C_objectSelectionTextDisabledColour;
            leaf->tooltipRow = panelBranch ? presetButtonTip : schedulerPresetTip;
            place.addSubItem (leaf);
        }
    }

    if (any)
        return;

    // A placeholder that nothing takes: red when the project has no preset, plain without a list.
    auto* leaf = new XTreeLeafItem();
    leaf->name = XLabelText::XgetLabel (noPreset);
    leaf->tooltipRow = noPresetTip;
    leaf->dragKind = QUELTO_DRAG_NONE;
    leaf->draggable = true;
    leaf->draggableColour = presets != nullptr ? juce::Colours::red : XGUIConstant::C_objectSelectionTextColour;
    leaf->notDraggableColour = XGUIConstant::C_objectSelectionTextDisabledColour;
    place.addSubItem (leaf);
}

void XComponentSelectionDisplay::XpresetModified (XBaseObject* presetList)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (panelPresetBranch == nullptr || presetTree == nullptr)
        return;

    panelPresetBranch->clearSubItems();
    presetTree->clearSubItems();

    auto* presets = dynamic_cast<XProjectPresetContainer*> (presetList);
    xfillPresetPlace (*panelPresetBranch, true, presets);
    xfillPresetPlace (*presetTree, false, presets);

    panelPresetBranch->setOpenness (juce::TreeViewItem::Openness::opennessOpen);
    presetTree->setOpenness (juce::TreeViewItem::Openness::opennessOpen);
}

//==============================================================================
void XComponentSelectionDisplay::xcheckTreeLeafLuaProtocolStatus (XTreeLeafItem* leaf)
{
    if (leaf == nullptr)
        return;

    XLuaDeviceDriverDefinition* driver = nullptr;
    auto* device = luaDriverDevice (leaf->payload, driver);

    if (device == nullptr)
        return;

    using namespace XPaletteWidgetRows;
    leaf->draggableColour = XGUIConstant::C_objectSelectionTextColour;
    leaf->notDraggableColour = juce::Colours::grey;

    if (driver->cached)
    {
        const bool pending = driver->downloadRequested;
        leaf->name = pending ? device->description + " - " + XLabelText::XgetLabel (loading) : device->description;
        leaf->draggable = ! pending;
        leaf->tooltipRow = pending ? installingTip : dragTip;
        leaf->doubleClickEnabled = false;
        leaf->listeners.remove (this);
        return;
    }

    leaf->name = device->description + XLabelText::XgetLabel (notInstalled);
    leaf->draggable = false;
    leaf->tooltipRow = notInstalledTip;
    leaf->doubleClickEnabled = true;
    leaf->listeners.add (this);
}

void XComponentSelectionDisplay::xaddDownloadList (XTreeLeafItem* leaf)
{
    const juce::ScopedLock sl (downloadLock);
    waitingLeaves.addIfNotAlreadyThere (leaf);
}

void XComponentSelectionDisplay::xupdateLeafNodeState (XTreeLeafItem* leaf)
{
    if (leaf == nullptr || leaf->getOwnerView() == nullptr)
        return;

    for (auto* parentItem = leaf->getParentItem(); parentItem != nullptr; parentItem = parentItem->getParentItem())
        if (! parentItem->isOpen())
            return;

    leaf->repaintItem();
}

void XComponentSelectionDisplay::XtreeItemDoubleClicked (void* item, int, void* payload)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* leaf = static_cast<XTreeLeafItem*> (item);
    XLuaDeviceDriverDefinition* driver = nullptr;

    if (leaf == nullptr || luaDriverDevice (payload, driver) == nullptr || driver->downloadRequested || driver->DL_URL.isEmpty()
        || XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileName (driver->ID).isEmpty())
        return;

    xaddDownloadList (leaf);

    // The same rule as the official drivers' downloads: HTTPS only, unpacked inside the cache.
    if (! XDefinitionLibraryManager::XqueueLuaDriverDownload (*loader, *driver))
    {
        const juce::ScopedLock sl (downloadLock);
        waitingLeaves.removeAllInstancesOf (leaf);
        return;
    }

    queuedDrivers.addIfNotAlreadyThere (driver->ID);
    xcheckTreeLeafLuaProtocolStatus (leaf);
    loader->XstartLoader();
    xupdateLeafNodeState (leaf);
}

void XComponentSelectionDisplay::XfileDownloadCompleted (juce::String localFileName, bool succeeded)
{
    // The loader's thread: only post. The message thread finishes the driver whatever became
    // of this palette, and updates its leaf only while the palette and the leaf are there.
    const auto driverID = (juce::uint32) XLuaDeviceDriverDefinition::XgetLuaDriverIDFromFileName (juce::File (localFileName).getFileName());
    auto palette = selfReference;

    juce::MessageManager::callAsync ([palette, localFileName, succeeded, driverID]
    {
        XDefinitionLibraryManager::XluaDriverDownloadCompleted (localFileName, succeeded);

        if (auto* display = palette.get())
            display->xdriverDownloadEnded (driverID);
    });
}

void XComponentSelectionDisplay::xdriverDownloadEnded (juce::uint32 driverID)
{
    JUCE_ASSERT_MESSAGE_THREAD
    queuedDrivers.removeAllInstancesOf (driverID);
    XTreeLeafItem* leaf = nullptr;

    {
        // A rebuild of the system trees empties this list before it deletes a leaf in it.
        const juce::ScopedLock sl (downloadLock);

        for (auto* waiting : waitingLeaves)
        {
            auto* device = dynamic_cast<XVarnelDeviceDefinition*> (static_cast<XObjectDefinition*> (waiting->payload));

            if (device != nullptr && (juce::uint32) device->CTL_PCOL == driverID)
            {
                leaf = waiting;
                break;
            }
        }

        waitingLeaves.removeAllInstancesOf (leaf);
    }

    if (leaf == nullptr)
        return;

    xcheckTreeLeafLuaProtocolStatus (leaf);
    xupdateLeafNodeState (leaf);
}
