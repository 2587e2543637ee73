/*
 * Runs a site manager's editor behind three tabs: web server pages, schedule and third-party
 * controls. XsetSiteManagerEditors() sorts the supplied editors, passing the pages to the
 * multi-page base and keeping the two list editors here, and finds the matching containers in the
 * device. A tab change swaps the shown editor, shows or hides the page list, and sets the tree of
 * the component selection panel to match. resized() then fits the table of whichever list editor
 * is showing, so it has to run after the swap.
 */
#include "gui/panels/XSiteManagerEditorPanel.h"

#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/editors/XSM3rdPartyControlEditor.h"
#include "gui/editors/XSchedulerEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/schematic/XGUIConstant.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/project/XProjectSchedules.h"
#include "model/project/XProjectThirdPartyControl.h"
#include "model/project/XProjectWebServer.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"

namespace
{
    // Looks at direct children only, in their order, and returns null when none is of the wanted
    // kind.
    template <typename Kind>
    Kind* firstChildOf (XBaseContainer& container)
    {
        for (auto* child : container.children)
            if (auto* found = dynamic_cast<Kind*> (child))
                return found;

        return nullptr;
    }
}

XSiteManagerEditorPanel::XSiteManagerEditorPanel (XBaseTitleBarPanel* parent, QueltoTitleBarTypes type)
    : XMultiPageEditorPanel (parent, type)
{
    contentTopInset = C_tabRowHeight;

    tabBackground.setColour (juce::Label::backgroundColourId, XGUIConstant::C_editorColour);
    // Added before the tab bar so that it lies behind it; resized() gives both the same bounds.
    addAndMakeVisible (tabBackground);

    // In the language in use; the tabs switch by index.
    juce::Array<juce::String> tabs { XLabelText::XgetLabel (XProjectWebServerContainer::C_editorLabelRow),
                                     XLabelText::XgetLabel (XProjectScheduleContainer::C_editorLabelRow),
                                     XLabelText::XgetLabel (XProjectThirdPartyControlContainer::C_editorLabelRow) };
    tabBar = std::make_unique<XTabSelectionTitleBar> (tabs, C_tabRowHeight, XGUIConstant::C_editorColour);
    tabBar->tabListeners.add (this);
    addAndMakeVisible (*tabBar);
}

XSiteManagerEditorPanel::~XSiteManagerEditorPanel()
{
    // The shown editor is let go before the list editors go.
    XclearEditor();
    tabBar->tabListeners.remove (this);
    schedulerEditor.reset();
    thirdPartyEditor.reset();
    tabBar.reset();
    // The containers are children of the device and not owned here, so the pointers are only
    // dropped.
    scheduleContainer = nullptr;
    thirdPartyContainer = nullptr;
}

void XSiteManagerEditorPanel::XsetSiteManagerEditors (XBaseObject* documentOwner, juce::Array<XBaseObject*>& editors, XBaseContainer* device)
{
    // A null device fails the cast too. On this path the supplied editors are neither adopted nor
    // deleted.
    if (dynamic_cast<XPelorandSMDevice*> (device) == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSiteManagerEditorPanel::XsetSiteManagerEditors. Invalid container object! Abort.");
        return;
    }

    juce::Array<XBaseObject*> pages;

    // Takes over the objects in the array, so the caller must not delete them afterwards. With two
    // control panel editors, two schedulers and one third-party editor, both control panels become
    // pages, the first scheduler and the third-party editor are kept, and the second scheduler is
    // deleted. A list editor kept from an earlier call also counts as the first.
    for (auto* made : editors)
    {
        if (dynamic_cast<XControlPanelEditor*> (made) != nullptr)
            pages.add (made);
        else if (auto* scheduler = dynamic_cast<XSchedulerEditor*> (made); scheduler != nullptr && schedulerEditor == nullptr)
            schedulerEditor.reset (scheduler);
        else if (auto* controls = dynamic_cast<XSM3rdPartyControlEditor*> (made); controls != nullptr && thirdPartyEditor == nullptr)
            thirdPartyEditor.reset (controls);
        else
            delete made;
    }

    XsetMultiPageEditors (documentOwner, pages, firstChildOf<XProjectWebServerContainer> (*device));
    xswitchEditor (0);
    scheduleContainer = firstChildOf<XProjectScheduleContainer> (*device);
    thirdPartyContainer = firstChildOf<XProjectThirdPartyControlContainer> (*device);

    // Only logs; the pages and containers set above stay in place.
    if (schedulerEditor == nullptr || thirdPartyEditor == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XSiteManagerEditorPanel::XsetSiteManagerEditors. Not all editors are available! Abort.");
}

// Choosing the tab already selected skips the swap and the layout but still sets the palette's
// tree again.
void XSiteManagerEditorPanel::XtitleBarSelectionChanged (int tab, const juce::String&)
{
    if ((tab == 1 || tab == 2) && tab != selectedTab)
    {
        selectedTab = tab;
        showPageList = false;
        contentLeftInset = 0;
        pageList.setVisible (false);

        // The casts give both branches one common type, since the two editors are of different
        // classes.
        if (auto* shown = tab == 1 ? static_cast<XBaseEditor*> (schedulerEditor.get()) : static_cast<XBaseEditor*> (thirdPartyEditor.get()))
            xenableEditor (shown);

        resized();
    }
    else if (tab == 0 && selectedTab != 0)
    {
        selectedTab = 0;
        showPageList = true;
        // Returns to the page that was current before the list tabs were used.
        xswitchEditor (currentPage);
        // Restores the room for the page list, which the list tabs set to 0: 20 pixels when
        // minimised, otherwise its full width.
        contentLeftInset = pageListMinimised ? 20 : pageListWidth;
        pageList.setVisible (true);
        resized();
    }

    // The palette offers what the tab edits: page controls, presets for the schedule, nothing.
    static constexpr QueltoSelectionPanelTreeItems trees[] = { QUELTO_TREE_CONTROL, QUELTO_TREE_PRESET, QUELTO_TREE_NONE };

    // Guards the array index. XgetInstance() creates the palette if there is none yet.
    if (juce::isPositiveAndBelow (tab, 3))
        if (auto* palette = XComponentSelectionPanel::XgetInstance(); palette != nullptr && palette->selectionDisplay != nullptr)
            palette->selectionDisplay->XsetSelectionTree (trees[tab]);
}

// Makes the list container at least as tall as the visible area, while the table takes just the
// height of its rows. With 580 available, rows needing 300 give a container of 580 and a table of
// 300; rows needing 900 give 900 for both.
template <typename Editor, typename List>
void XSiteManagerEditorPanel::xfitList (Editor& listEditor, List* list, int width)
{
    const int available = getHeight() - XtitleBarHeight (titleBarType) - 29;
    listEditor.minimumHeight = available;

    // Without a container there are no rows to measure, so only the minimum height is set.
    if (list == nullptr)
        return;

    const int rows = XListEditorTable::xtableHeight (list->children.size());
    list->XsetContainerSize (width, juce::jmax (available, rows));
    listEditor.table.setBounds (0, 0, width, rows);
}

void XSiteManagerEditorPanel::resized()
{
    XMultiPageEditorPanel::resized();
    const int t = XtitleBarHeight (titleBarType);

    if (tabBar != nullptr)
    {
        tabBar->setBounds (2, t + 2, getWidth() - 4, C_tabRowHeight);
        tabBackground.setBounds (tabBar->getBounds());
    }

    // Only the editor now showing is fitted, so a hidden list gets its size when its tab is
    // chosen. The widths are fixed and do not follow the panel.
    if (schedulerEditor != nullptr && editor == schedulerEditor.get())
        xfitList (*schedulerEditor, scheduleContainer, 1050);
    else if (thirdPartyEditor != nullptr && editor == thirdPartyEditor.get())
        xfitList (*thirdPartyEditor, thirdPartyContainer, 950);
}
