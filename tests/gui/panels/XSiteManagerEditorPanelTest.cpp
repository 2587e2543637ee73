#include "gui/panels/TitledPanelFixtures.h"

#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/editors/XSM3rdPartyControlEditor.h"
#include "gui/editors/XSchedulerEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XSiteManagerEditorPanel.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/project/XProjectSchedules.h"
#include "support/TestLanguage.h"

using namespace TitledPanelFixtures;

class XSiteManagerEditorPanelTest : public TitledPanelTest
{
protected:
    void SetUp() override
    {
        TitledPanelTest::SetUp();
        XLogger::C_CurrentLogLevel = XLOG_DEBUG;
        site = placeDevice<XPelorandSMDevice> (*project, 700070, "Site");
        ASSERT_NE (site, nullptr);
        panel = topLevel<XEditorPanel> (0, 1000, 800);
        panel->XsetEditor (new XBaseEditor (project.get()));
    }

    void TearDown() override
    {
        if (panel != nullptr)
            host.removeChildComponent (panel.get());

        panel.reset();
        XLogger::C_CurrentLogLevel = XLOG_INFO;
        TitledPanelTest::TearDown();
    }

    XSiteManagerEditorPanel* openSite()
    {
        panel->XeditContainerRequest (site->componentID, QUELTO_CONTAINER_COMPONENT_SELF, site, 0);
        const auto key = XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, site->componentID);
        return panel->childEditorPanels.contains (key) ? dynamic_cast<XSiteManagerEditorPanel*> (panel->childEditorPanels[key]) : nullptr;
    }

    static QueltoSelectionPanelTreeItems paletteTree()
    {
        auto* palette = XComponentSelectionPanel::XgetInstance();
        return palette->selectionDisplay != nullptr ? palette->selectionDisplay->currentKind : QUELTO_TREE_NONE;
    }

    XPelorandSMDevice* site = nullptr;
    std::unique_ptr<XEditorPanel> panel;
};

TEST_F (XSiteManagerEditorPanelTest, ItsTabsShowTheWebPagesTheSchedulerAndThe3rdPartyControlsAndThePaletteFollows)
{
    auto* sitePanel = openSite();
    ASSERT_NE (sitePanel, nullptr);
    ASSERT_NE (sitePanel->schedulerEditor, nullptr);
    ASSERT_NE (sitePanel->thirdPartyEditor, nullptr);
    ASSERT_NE (sitePanel->scheduleContainer, nullptr);
    EXPECT_EQ (sitePanel->XgetPanelName(), "Site");
    EXPECT_EQ (sitePanel->contentTopInset, 25);
    EXPECT_EQ (sitePanel->tabBar->getBounds(), juce::Rectangle<int> (2, 17, sitePanel->getWidth() - 4, 25));
    EXPECT_TRUE (sitePanel->pageList.isVisible());
    const auto firstPageEditor = sitePanel->editor;

    // The scheduler: no page list, its document as wide as its table, the presets in the palette.
    sitePanel->XtitleBarSelectionChanged (1, "System Scheduler Editor");
    EXPECT_EQ (sitePanel->selectedTab, 1);
    EXPECT_EQ (sitePanel->editor, static_cast<XBaseEditor*> (sitePanel->schedulerEditor.get()));
    EXPECT_FALSE (sitePanel->pageList.isVisible());
    EXPECT_EQ (sitePanel->contentLeftInset, 0);
    EXPECT_EQ (sitePanel->scheduleContainer->containerWidth, 1050);
    EXPECT_EQ (sitePanel->scheduleContainer->containerHeight, juce::jmax (sitePanel->getHeight() - 15 - 29, 110));
    EXPECT_EQ (paletteTree(), QUELTO_TREE_PRESET);

    sitePanel->XtitleBarSelectionChanged (2, "3rd Party Control Elements");
    EXPECT_EQ (sitePanel->editor, static_cast<XBaseEditor*> (sitePanel->thirdPartyEditor.get()));
    EXPECT_EQ (paletteTree(), QUELTO_TREE_NONE);

    // Back to the pages: the page that was shown, the page list and the page controls.
    sitePanel->XtitleBarSelectionChanged (0, "Web Server Page Editor");
    EXPECT_EQ (sitePanel->editor, firstPageEditor);
    EXPECT_TRUE (sitePanel->pageList.isVisible());
    EXPECT_EQ (sitePanel->contentLeftInset, sitePanel->pageListWidth);
    EXPECT_EQ (paletteTree(), QUELTO_TREE_CONTROL);

    // The tab already chosen only switches the palette again.
    XComponentSelectionPanel::XgetInstance()->selectionDisplay->XsetSelectionTree (QUELTO_TREE_DSP);
    sitePanel->XtitleBarSelectionChanged (0, "Web Server Page Editor");
    EXPECT_EQ (sitePanel->editor, firstPageEditor);
    EXPECT_EQ (paletteTree(), QUELTO_TREE_CONTROL);
}

TEST_F (XSiteManagerEditorPanelTest, AScheduleOfFortyEntriesMakesItsDocumentTallerThanThePanel)
{
    auto* sitePanel = openSite();
    ASSERT_NE (sitePanel, nullptr);
    auto* schedule = sitePanel->scheduleContainer;
    ASSERT_NE (schedule, nullptr);

    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE (schedule->XaddChild (XObjectFactory::XcreateOwned (78103, schedule).release()));

    sitePanel->XsetSizeAndPosition (20, 20, 600, 500);
    ASSERT_EQ (sitePanel->getHeight(), 500);
    sitePanel->XtitleBarSelectionChanged (1, "System Scheduler Editor");
    EXPECT_EQ (schedule->containerWidth, 1050);
    EXPECT_EQ (schedule->containerHeight, 22 * 40 + 110);
    EXPECT_EQ (sitePanel->schedulerEditor->table.getBounds(), juce::Rectangle<int> (0, 0, 1050, 990));
}

TEST_F (XSiteManagerEditorPanelTest, AnotherDeviceIsRefusedInTheLogAndKeepsNothing)
{
    XSiteManagerEditorPanel lone (nullptr, 0);
    juce::Array<XBaseObject*> none;
    lone.XsetSiteManagerEditors (nullptr, none, project.get());
    EXPECT_EQ (countLog ("XSiteManagerEditorPanel::XsetSiteManagerEditors. Invalid container object! Abort."), 1);
    EXPECT_EQ (lone.schedulerEditor, nullptr);
    EXPECT_EQ (lone.document, nullptr);
}

TEST_F (XSiteManagerEditorPanelTest, ItsTabsSpeakTheLanguageInUseAndStillSwitchTheEditors)
{
    ScopedLanguage language;

    struct Case { int language; const char* tabs; };
    const Case cases[] = {
        { ScopedLanguage::simplifiedChinese, "Web 服务器页面编辑器|系统调度编辑器|第三方控制元素" },
        { ScopedLanguage::english, "Web Server Page Editor|System Scheduler Editor|3rd Party Control Elements" },
        // The table holds no Italian text for them: English.
        { ScopedLanguage::italian, "Web Server Page Editor|System Scheduler Editor|3rd Party Control Elements" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        language.set (c.language);
        panel->XdestroyContainerEditorRequest (site->componentID, site);
        auto* sitePanel = openSite();
        ASSERT_NE (sitePanel, nullptr);
        EXPECT_EQ (sitePanel->tabBar->getTabNames().joinIntoString ("|"), juce::String (juce::CharPointer_UTF8 (c.tabs)));

        // A tab picked shows its editor, whatever its text.
        const auto firstPageEditor = sitePanel->editor;
        sitePanel->tabBar->setCurrentTabIndex (1);
        EXPECT_EQ (sitePanel->editor, static_cast<XBaseEditor*> (sitePanel->schedulerEditor.get()));
        sitePanel->tabBar->setCurrentTabIndex (2);
        EXPECT_EQ (sitePanel->editor, static_cast<XBaseEditor*> (sitePanel->thirdPartyEditor.get()));
        sitePanel->tabBar->setCurrentTabIndex (0);
        EXPECT_EQ (sitePanel->editor, firstPageEditor);
    }
}
