/*
 * Drives a control panel window, its display pages and the editor panel above them through their
 * own calls, then reads their state directly. The fixture class opens panels as a request would:
 * it asks the editor panel, then looks up the created panel by ID. The tests cover replacing a
 * display, zoom, preset marks, value subscription, page changes and the title bar's resource
 * button. Subscription depends on both operating mode and visibility, so the order in which a test
 * sets the two decides what it proves.
 */
#include "gui/panels/ControlPanelFixtures.h"

#include "dialogs/support/DialogWindowDriver.h"
#include "gui/editors/XSchematicEditor.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "model/dsp/XSchematicContainer.h"
#include "gui/widgets/XGUIControlComponent.h"
#include "model/core/XEditingAttributes.h"
#include "model/dsp/XModulePreset.h"
#include "model/panels/XControlBaseComponent.h"

using namespace ControlPanelFixtures;

class XControlPanelGuiTest : public ControlPanelTest
{
protected:
    /** The level module's panel, opened by the editor panel. */
    XControlPanel& levelPanel()
    {
        // The opened panel is found again under the module's component ID, so request and lookup
        // must use the same one. The check is an EXPECT because GoogleTest's ASSERT macros only
        // work in functions returning void.
        panel->XeditDSPParameterRequest (level->componentID, level);
        auto* opened = controlPanel (level->componentID);
        EXPECT_NE (opened, nullptr);
        return *opened;
    }

    // Keeps the page's child order and drops children of other types, so index 0 is the first
    // control, not necessarily the first child. The pointers are borrowed from the page.
    static juce::Array<XGUIControlComponent*> controlViews (XControlDisplay& page)
    {
        juce::Array<XGUIControlComponent*> views;

        for (auto* child : page.children)
            if (auto* view = dynamic_cast<XGUIControlComponent*> (child))
                views.add (view);

        return views;
    }

    /** A multi-page panel of the device's pages, as the editor panel opens it. */
    XMultiPageControlPanel& pagedPanel()
    {
        // The sizes matter to the caller: its zoom check expects the second page to stay 200 by
        // 100. The ID 950 is the key under which the panel is looked up afterwards.
        auto& paged = pagedDevice ("Paged");
        paged.addPage ("MAIN", 300, 200);
        paged.addPage ("Second", 200, 100);
        panel->XeditDeviceControlContainerRequest (950, &paged);
        EXPECT_TRUE (panel->deviceControlPanels.contains (950));
        return *panel->deviceControlPanels[950];
    }
};

TEST_F (XControlPanelGuiTest, ReplacingTheDisplayOfAPanelThatOwnsItDeletesItAndItsElements)
{
    auto& opened = levelPanel();
    // A SafePointer turns null when its component is deleted, which a raw pointer could not show.
    juce::Component::SafePointer<XControlDisplay> old (opened.display);
    auto* page = document (level->componentID);
    // Both counts must start above zero, or the zeros expected after the replacement would prove
    // nothing.
    ASSERT_GT (page->children.size(), 0);
    ASSERT_GT (opened.contentComponent->getNumChildComponents(), 0);

    opened.XsetDisplay (nullptr);
    EXPECT_EQ (old.getComponent(), nullptr);
    EXPECT_EQ (opened.display, nullptr);
    EXPECT_EQ (opened.contentComponent->getNumChildComponents(), 0);
    EXPECT_EQ (page->children.size(), 0);

    // The editor panel still removes the panel and its now empty document.
    EXPECT_TRUE (panel->XdeleteChildControlPanel (level->componentID));
}

TEST_F (XControlPanelGuiTest, OnlyZoomStepsOfOnePercentOrMoreInDesignModeAreKept)
{
    auto& opened = levelPanel();
    auto* attributes = level->editingAttributes.get();
    ASSERT_NE (attributes, nullptr);

    struct Case
    {
        QueltoGUIOperatingMode mode;
        double stored;
        float zoom;
        double kept;
        bool modified;
    };

    // The difference between stored and requested zoom decides. From 0.995 to 1.0 is 0.005, under
    // the 0.01 step, so 0.995 stays; 0.98 differs by 0.02 and is replaced; 0.99 sits on the limit
    // and counts as a full step. In control mode even 0.5 against 1.0 changes nothing.
    const Case cases[] = {
        { QUELTO_GUI_DESIGN_MODE, 0.995, 1.0f, 0.995, false },
        { QUELTO_GUI_DESIGN_MODE, 0.98, 1.0f, 1.0, true },
        { QUELTO_GUI_DESIGN_MODE, 0.99, 1.0f, 1.0, true },
        { QUELTO_GUI_CONTROL_MODE, 0.5, 1.0f, 0.5, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        opened.XsetPanelOperatingMode (c.mode, 0, nullptr);
        attributes->scale = c.stored;
        // Cleared last before the zoom, so a modified flag seen afterwards comes from the zoom
        // call and not from the previous case or the mode change.
        project->XpropagateChildModifiedState (false);
        opened.XsetContentZoomScale (c.zoom);
        EXPECT_DOUBLE_EQ (attributes->scale, c.kept);
        EXPECT_EQ (project->modified, c.modified);

        // The page is scaled all the same, and the scroll area follows it.
        EXPECT_EQ (opened.contentComponent->getWidth(), (int) ((float) opened.display->modelContainer->containerWidth * c.zoom));
    }
}

TEST_F (XControlPanelGuiTest, PresetMarksFollowTheModulesStoredPresetsAndNeverMarkBroadcastValues)
{
    auto& opened = levelPanel();
    auto views = controlViews (*opened.display);
    ASSERT_GE (views.size(), 1);

    auto* control = views[0]->XgetControlModel();
    ASSERT_NE (control, nullptr);
    ASSERT_NE (control->XgetFirstParameter(), nullptr);
    level->xcreateEmptyPreset (5);
    ASSERT_NE (level->XgetPreset (5), nullptr);
    // The preset stores its value under the control's parameter key, which ties the mark on the
    // view to the preset. The value 3 itself is not checked.
    ASSERT_TRUE (level->XgetPreset (5)->XsetValue ((juce::int32) control->XgetFirstParameter()->XgenerateParamKey(), juce::var (3)));

    opened.XsetPanelComponentPresetHighlightState (5);
    EXPECT_TRUE (views[0]->presetHighlight);

    // None of these presets is created here. Preset 5 left the mark on, so 6 also shows that a
    // mark is taken away again.
    for (const unsigned short other : { 6, 200, 250 })
    {
        opened.XsetPanelComponentPresetHighlightState (other);
        EXPECT_FALSE (views[0]->presetHighlight) << other;
    }

    // A value the network broadcasts (a meter's) is never part of a preset.
    control->periodicBroadcast = true;
    // The loop left the mark off, and preset 5 still holds the value that set it the first time,
    // so the broadcast flag is what keeps it off now.
    opened.XsetPanelComponentPresetHighlightState (5);
    EXPECT_FALSE (views[0]->presetHighlight);
}

TEST_F (XControlPanelGuiTest, ValuesAreSubscribedOnlyWhileThePanelIsOnlineAndSeen)
{
    auto& opened = levelPanel();
    auto& page = *opened.display;
    EXPECT_FALSE (page.varnelSubscribed);

    // The call goes to the parent panel; the child is expected to receive both the mode and the
    // device ID.
    panel->XsetPanelOperatingMode (QUELTO_GUI_CONTROL_MODE, 1234, nullptr);
    EXPECT_TRUE (page.varnelSubscribed);
    EXPECT_EQ (opened.mappedDeviceID, 1234);

    // A hidden parent hides the child: showing the child alone does not subscribe it.
    panel->XhidePanel();
    EXPECT_FALSE (page.varnelSubscribed);
    opened.XshowPanel();
    EXPECT_FALSE (page.varnelSubscribed);
    panel->XshowPanel();
    EXPECT_TRUE (page.varnelSubscribed);

    // The parent is visible again, so the child's own hiding and showing decide alone.
    opened.XhidePanel();
    EXPECT_FALSE (page.varnelSubscribed);
    opened.XshowPanel();
    EXPECT_TRUE (page.varnelSubscribed);

    // Both panels are still shown here, so the mode change by itself has to end the subscription.
    panel->XsetPanelOperatingMode (QUELTO_GUI_DESIGN_MODE, 0, nullptr);
    EXPECT_FALSE (page.varnelSubscribed);
}

TEST_F (XControlPanelGuiTest, PagesChangeByNameOrIndexAndOnlyTheShownPageSubscribes)
{
    auto& pages = pagedPanel();
    ASSERT_EQ (pages.pages.size(), 2);
    auto* first = dynamic_cast<XControlDisplay*> (pages.pages[0]);
    auto* second = dynamic_cast<XControlDisplay*> (pages.pages[1]);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (pages.display, first);

    // One past the last page, or a name no page has: logged or ignored, the page stays.
    pages.xchangePage (2);
    EXPECT_EQ (countLog ("XMultiPageControlPanel->xchangePage: Invalid Page Number2"), 1);
    pages.XpageChangeRequestHandler ("Third");
    pages.XpageLogoutRequestHandler();
    pages.XpanelLogoutRequestHandler();
    EXPECT_EQ (pages.currentPage, 0);
    EXPECT_EQ (pages.display, first);

    pages.XsetPanelOperatingMode (QUELTO_GUI_CONTROL_MODE, 99, nullptr);
    EXPECT_TRUE (first->varnelSubscribed);
    EXPECT_FALSE (second->varnelSubscribed);

    // The page was added as "Second" and is asked for in lower case: names match without regard to
    // case, as "main" for "MAIN" shows below.
    pages.XpageChangeRequestHandler ("second");
    EXPECT_EQ (pages.currentPage, 1);
    EXPECT_EQ (pages.display, second);
    EXPECT_FALSE (first->varnelSubscribed);
    EXPECT_TRUE (second->varnelSubscribed);

    pages.XpageChangeRequestHandler ("main");
    EXPECT_EQ (pages.display, first);
    // One child means that the page left behind was taken out of the content component, not just
    // covered.
    EXPECT_EQ (pages.contentComponent->getNumChildComponents(), 1);

    // Zoom reaches every page, shown or not.
    pages.XsetContentZoomScale (0.5f);
    // The first page is on show, so this reads the hidden one. JUCE's getBounds leaves the
    // transform out, hence the unscaled 200 by 100.
    EXPECT_EQ (second->getTransform(), juce::AffineTransform::scale (0.5f));
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
}

TEST_F (XControlPanelGuiTest, TheResourceButtonClickedInAnOnlineSchematicWindowShowsTheUnitsResourcePanel)
{
    panel->XsetEditor (new XSchematicEditor (schematic));
    auto made = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (DocumentEditorFixtures::gainModuleID, nullptr);
    made->dspType = QUELTO_DSP_VARNEL;
    schematic->XsetSystemComponent (XSchematicContainer::C_sysSlot, std::move (made));
    // The object was moved into the schematic, so its ID is read back from there and not through
    // made.
    const auto id = schematic->XgetSystemComponent (XSchematicContainer::C_sysSlot)->componentID;

    // The button is there online only.
    auto* titleBar = panel->XgetTitleBar();
    ASSERT_NE (titleBar, nullptr);
    EXPECT_FALSE (titleBar->buttonShown[QUELTO_TITLE_BUTTON_RESOURCE]);
    panel->XsetPanelOperatingMode (QUELTO_GUI_CONTROL_MODE, 1, nullptr);
    ASSERT_TRUE (titleBar->buttonShown[QUELTO_TITLE_BUTTON_RESOURCE]);
    auto& button = *titleBar->buttons[QUELTO_TITLE_BUTTON_RESOURCE];

    DialogWindowDriver driver;
    // The click needs a showing, focused window, so the host becomes a real desktop window and
    // focus is settled before the button is used.
    host.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    host.setVisible (true);
    host.toFront (true);
    ASSERT_TRUE (settleWindowFocus (host));
    ASSERT_TRUE (button.isShowing());

    driver.click (button);
    auto* opened = controlPanel (id);
    ASSERT_NE (opened, nullptr);
    EXPECT_TRUE (opened->isShowing());
    EXPECT_EQ (opened->XgetPanelName(), "Device Resource");
    EXPECT_EQ (document (id)->name, "Varnel Device Resource");
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);   // no warning box

    // Clicked again: the same panel.
    driver.click (button);
    EXPECT_EQ (controlPanel (id), opened);
    EXPECT_EQ (panel->childControlPanels.size(), 1);
    // The host is not local to this test, so it is taken off the desktop again at the end.
    host.removeFromDesktop();
}
