#include "gui/panels/TitledPanelFixtures.h"

#include "gui/editors/XProjectEditor.h"
#include "gui/panels/XProjectEditorPanel.h"

using namespace TitledPanelFixtures;

class XProjectEditorPanelTest : public TitledPanelTest
{
protected:
    void SetUp() override
    {
        TitledPanelTest::SetUp();
        XLogger::C_CurrentLogLevel = XLOG_DEBUG;
        presets = project->XgetPresetContainer();
        ASSERT_NE (presets, nullptr);
        ASSERT_TRUE (presets->XaddProjectPresetData (2, "Speech", false));
        panel = topLevel<XProjectEditorPanel> (1, 1000, 800);
        panel->XsetEditor (new XProjectEditor (project.get()));
        bar = panel->XgetProjectTitleBar();
        ASSERT_NE (bar, nullptr);
        project->XpropagateChildModifiedState (false);
    }

    void TearDown() override
    {
        if (panel != nullptr)
            host.removeChildComponent (panel.get());

        panel.reset();
        containers.clear();
        XLogger::C_CurrentLogLevel = XLOG_INFO;
        TitledPanelTest::TearDown();
    }

    /** Opens a child editor window for a new container at the place. */
    XEditorPanel* openChild (int id, juce::Point<int> at)
    {
        auto* made = containers.add (new SizedContainer (200, 150, 0));
        made->x = at.x;
        made->y = at.y;
        made->name = "Zone " + juce::String (id);
        panel->XeditContainerRequest ((juce::uint16) id, QUELTO_CONTAINER_COMPONENT_SELF, made, 0);
        const auto key = XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, (juce::uint16) id);
        return panel->childEditorPanels.contains (key) ? panel->childEditorPanels[key] : nullptr;
    }

    // The project title bar shows a button by holding it as its child.
    bool tileShown() const { return bar->tileButton != nullptr && bar->tileButton->getParentComponent() == bar; }
    bool resumeShown() const { return bar->tileResumeButton != nullptr && bar->tileResumeButton->getParentComponent() == bar; }

    std::unique_ptr<XProjectEditorPanel> panel;
    XProjectTitleBar* bar = nullptr;
    XProjectPresetContainer* presets = nullptr;
    juce::OwnedArray<SizedContainer> containers;
};

TEST_F (XProjectEditorPanelTest, TilingOrdersTheOpenWindowsTopToBottomThenLeftToRightAndResumeRestoresThem)
{
    // Opened in this order; equal places keep the order they were found in.
    auto* low = openChild (1, { 40, 300 });
    auto* right = openChild (2, { 400, 100 });
    auto* left = openChild (3, { 40, 100 });
    ASSERT_TRUE (low != nullptr && right != nullptr && left != nullptr);
    EXPECT_EQ (panel->openChildCount, 3);
    EXPECT_TRUE (tileShown());

    const auto places = std::array<juce::Rectangle<int>, 3> { low->getBounds(), right->getBounds(), left->getBounds() };
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_TILE);

    EXPECT_TRUE (panel->tileMode);
    EXPECT_EQ (left->tilePosition, 1);
    EXPECT_EQ (right->tilePosition, 2);
    EXPECT_EQ (low->tilePosition, 3);

    for (auto* child : { left, right, low })
    {
        EXPECT_TRUE (child->tiled);
        EXPECT_EQ (child->tileCount, 3);
        EXPECT_FALSE (child->XgetTitleBar()->buttonShown[QUELTO_TITLE_BUTTON_CLOSE]);
        EXPECT_FALSE (child->resizeBorder->isVisible());
    }

    // Three columns side by side below the project's title bar.
    EXPECT_EQ (left->getX(), 2);
    EXPECT_EQ (right->getX(), 2 + left->getWidth());
    EXPECT_EQ (left->getY(), XBaseTitleBarPanel::XchildTop (1));
    EXPECT_FALSE (tileShown());
    EXPECT_TRUE (resumeShown());

    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_TILE_RESUME);
    EXPECT_FALSE (panel->tileMode);
    EXPECT_EQ (low->getBounds(), places[0]);
    EXPECT_EQ (right->getBounds(), places[1]);
    EXPECT_EQ (left->getBounds(), places[2]);

    for (auto* child : { left, right, low })
    {
        EXPECT_FALSE (child->tiled);
        EXPECT_EQ (child->tilePosition, 0);
        EXPECT_TRUE (child->XgetTitleBar()->buttonShown[QUELTO_TITLE_BUTTON_CLOSE]);
        EXPECT_TRUE (child->resizeBorder->isVisible());
    }

    EXPECT_TRUE (tileShown());
    EXPECT_FALSE (resumeShown());
}

TEST_F (XProjectEditorPanelTest, TheTileButtonFollowsTheNumberOfOpenWindows)
{
    struct Case
    {
        int open;
        bool tileButton;
    };

    // Closing a window while others stay open counts down; the button shows for 2 to 4.
    const Case cases[] = { { 1, false }, { 2, true }, { 4, true }, { 5, false } };
    int opened = 0;

    for (const auto& c : cases)
    {
        while (opened < c.open)
        {
            openChild (100 + opened, { 30 + 40 * opened, 60 });
            ++opened;
        }

        EXPECT_EQ (tileShown(), c.tileButton) << c.open;
    }

    panel->XpanelCloseHandler (panel->childEditorPanels[XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, 100)]);
    panel->XpanelCloseHandler (panel->childEditorPanels[XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, 101)]);
    EXPECT_EQ (panel->openChildCount, 3);
    EXPECT_TRUE (tileShown());
}

TEST_F (XProjectEditorPanelTest, WindowsThatCannotBeTiledAreLoggedAndTheRestStillTiled)
{
    // One open window: its position does not fit a tile of one.
    auto* only = openChild (1, { 40, 100 });
    ASSERT_NE (only, nullptr);
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_TILE);
    EXPECT_EQ (countLog ("XBaseTitleBarPanel::XtilePanel: Invalid tile position"), 1);
    EXPECT_FALSE (only->tiled);
    EXPECT_TRUE (panel->tileMode);
    EXPECT_TRUE (resumeShown());
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_TILE_RESUME);

    // A maximised window stays as it is; the other one is tiled.
    auto* other = openChild (2, { 300, 100 });
    ASSERT_NE (other, nullptr);
    only->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_MAXIMIZE);
    ASSERT_TRUE (only->maximized);
    const auto maximised = only->getBounds();
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_TILE);
    EXPECT_EQ (countLog ("XBaseTitleBarPanel::XtilePanel: Cannot go to tile mode when in maximized state"), 1);
    EXPECT_FALSE (only->tiled);
    EXPECT_EQ (only->getBounds(), maximised);
    EXPECT_TRUE (other->tiled);
    EXPECT_EQ (other->tilePosition, 2);
}

TEST_F (XProjectEditorPanelTest, APickedPresetIsRecalledOnTheDesignOrOnTheUnits)
{
    // The picker lists the named presets under "Select Preset".
    ASSERT_GE (bar->presetPicker.getNumItems(), 2);
    EXPECT_EQ (bar->presetPicker.getItemText (0), "Select Preset");
    EXPECT_EQ (bar->presetPicker.getItemText (1), "(3) - Speech");

    // Design mode: stored as the design's preset, the project modified, the user told.
    panel->XtitleComboBoxActionHandler (3);
    EXPECT_EQ (presets->lastOfflinePreset, 2);
    EXPECT_TRUE (project->modified);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, "Successfully applied Preset to Design");

    // "Select Preset" is stored as 200 and recalls nothing, silently.
    boxes.requests.clear();
    panel->XtitleComboBoxActionHandler (201);
    EXPECT_EQ (presets->lastOfflinePreset, 200);
    EXPECT_TRUE (boxes.requests.empty());

    // Online: the units' preset follows; the design's and the modified state do not.
    project->XpropagateChildModifiedState (false);
    panel->online = true;
    panel->XtitleComboBoxActionHandler (3);
    EXPECT_EQ (presets->lastOnlinePreset, 2);
    EXPECT_EQ (presets->lastOfflinePreset, 200);
    EXPECT_FALSE (project->modified);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, "Successfully applied Preset to Online Device");
    panel->online = false;

    // Past "Select Preset": refused in the log, nothing else.
    boxes.requests.clear();
    panel->XtitleComboBoxActionHandler (202);
    panel->XtitleComboBoxActionHandler (0);
    EXPECT_EQ (countLog ("XProjectEditorPanel::XtitleComboBoxActionHandler: Invalid presetID :201"), 1);
    EXPECT_TRUE (boxes.requests.empty());
    EXPECT_EQ (presets->lastOfflinePreset, 200);
}

TEST_F (XProjectEditorPanelTest, TheWindowFollowsThePresetListWhileItShowsTheProjectAndLeavesItWhenItGoes)
{
    EXPECT_TRUE (presets->listeners.contains (panel.get()));

    ASSERT_TRUE (presets->XaddProjectPresetData (6, "Music", false));
    presets->XnotifyPresetModified();
    EXPECT_EQ (bar->presetPicker.getItemText (2), "(7) - Music");

    // Closing the window leaves the lists; a later change of the project reaches nobody.
    const XProjectPresetContainerListener* window = panel.get();
    host.removeChildComponent (panel.get());
    panel.reset();
    EXPECT_FALSE (presets->listeners.contains (const_cast<XProjectPresetContainerListener*> (window)));
    presets->XnotifyPresetModified();
    project->XpropagateParentModifiedState (true);
}

TEST_F (XProjectEditorPanelTest, LeavingOnlineModeWhileUnitsStillLoadAsksFirst)
{
    XDeviceProxy proxy (new XDeviceID());
    XPhysicalDevice unit (&proxy);
    const juce::ScopeGuard unwatched { [this]
    {
        panel->monitoring = false;
        panel->deviceMonitorList.clear();
    } };
    const auto watch = [&]
    {
        panel->online = true;
        panel->monitoring = true;
        panel->deviceMonitorList.add (&unit);
        bar->XsetOnlineState (true);
    };

    // The watched unit's load still runs: asked; No stays online, Yes leaves.
    const auto load = proxy.XbeginDesignLoad();
    watch();
    boxes.answer (0);
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_TRUE (boxes.requests[0].message.startsWith ("You are trying to switch back to OFFLINE mode"));
    EXPECT_TRUE (panel->online);

    boxes.answer (1);
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
    EXPECT_FALSE (panel->online);

    // Still watched, but its load has ended: nothing goes on loading, so nothing is asked.
    proxy.XendDesignLoad (load, false);
    watch();
    boxes.requests.clear();
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
    EXPECT_TRUE (boxes.requests.empty()) << boxes.requests[0].message;
    EXPECT_FALSE (panel->online);
}

// A load waiting on a unit for another one still running is dropped when its project leaves
// online: it never starts, and the load running counts as the unit's again.
TEST_F (XProjectEditorPanelTest, LeavingOnlineDropsALoadWaitingForAnotherOnItsUnit)
{
    XDeviceProxy proxy (new XDeviceID());
    XPhysicalDevice unit (&proxy);
    const juce::ScopeGuard unwatched { [this]
    {
        panel->monitoring = false;
        panel->deviceMonitorList.clear();
    } };

    // A load whose command runs, then this project's load of the unit, which waits for it.
    const auto running = proxy.XbeginDesignLoad();
    proxy.XloadCommandQueued (running);
    ASSERT_TRUE (unit.XstartLoadCommand (proxy, C_proxyCommandForceLoadDesign, {}));
    ASSERT_TRUE (unit.XhasWaitingLoad());
    EXPECT_EQ (unit.readyStatus, 3);

    panel->online = true;
    panel->monitoring = true;
    panel->deviceMonitorList.add (&unit);
    bar->XsetOnlineState (true);
    EXPECT_TRUE (panel->XisLoadRunning()) << "the waiting load counts as loading";

    boxes.answer (1);
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_SWITCH);
    EXPECT_FALSE (panel->online);
    EXPECT_FALSE (unit.XhasWaitingLoad());
    EXPECT_TRUE (proxy.XisDesignLoadRunning()) << "the load running goes on in the background";

    // The running load's end is the unit's again.
    proxy.XendDesignLoad (running, true);
    EXPECT_EQ (proxy.XgetDesignLoad(), XDeviceProxy::XDesignLoad::took);
    EXPECT_EQ (proxy.XgetReadyStatus(), 1);
}
