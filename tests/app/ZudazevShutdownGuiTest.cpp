#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "support/TestProcess.h"

using AppFixtures::StartedApplication;

namespace
{
    XComponentSelectionDisplay& palette()
    {
        return *XComponentSelectionPanel::C_Singleton->selectionDisplay;
    }
}

// The program is started and ended for real, twice in one home folder.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevShutdownGui);

TEST (ZudazevShutdownGui, PaletteBranchesOpenAtTheEndAreOpenAtTheNextStart)
{
    StartedApplication started;
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());

    // The user opens the DSP tree's last branch and closes its first.
    auto* dsp = palette().dspTree.get();
    ASSERT_NE (dsp, nullptr);
    ASSERT_GE (dsp->getNumSubItems(), 2);
    auto* first = dsp->getSubItem (0);
    auto* last = dsp->getSubItem (dsp->getNumSubItems() - 1);
    ASSERT_TRUE (first->mightContainSubItems() && last->mightContainSubItems());
    const auto count = dsp->getNumSubItems();
    first->setOpen (false);
    last->setOpen (true);

    // The program ends (the message loop goes on for the next start).
    started.stop();

    const auto settings = started.settingsFile().loadFileAsString();
    EXPECT_TRUE (settings.contains ("DSP_TREE=\"(")) << settings;

    // The next start in the same home folder.
    started.boxes.answer (1);
    started.start();
    ASSERT_TRUE (started.waitForStartup());
    dsp = palette().dspTree.get();

    ASSERT_EQ (dsp->getNumSubItems(), count);
    EXPECT_TRUE (dsp->getSubItem (count - 1)->isOpen());
    EXPECT_FALSE (dsp->getSubItem (0)->isOpen());
}
