#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "gui/panels/DanteViewUnits.h"
#include "gui/panels/XDanteViewEditors.h"
#include "gui/panels/XViewPanels.h"
#include "gui/schematic/XGUISystemDanteConnectionDetail.h"
#include "services/XLabelText.h"
#include "support/RealPointer.h"
#include "support/TestGui.h"
#include "support/TestProcess.h"

using AppFixtures::Mouse;
using AppFixtures::StartedApplication;

namespace
{
    constexpr int danteViewLabel = 167;

    juce::StringArray shownOrder (XDanteDevicePositionEditor& editor)
    {
        juce::StringArray names;

        for (auto* view : editor.XgetViewsInDisplayOrder())
            names.add (view->XgetDetailDevice()->name);

        return names;
    }

    /** Starts the program offline and opens the Dante view from the menu bar. */
    void openDanteView (StartedApplication& started)
    {
        started.boxes.answer (1);
        started.start();
        ASSERT_TRUE (started.waitForStartup());
        auto& controller = started.controller();
        juce::String failure;
        ASSERT_TRUE (AppFixtures::chooseFromMenuBar (started.window(), 2, { XLabelText::XgetLabel (danteViewLabel) }, failure)) << failure;
        ASSERT_TRUE (pumpUntil ([&] { return controller.currentView == 1 && controller.danteViewPanel->isShowing(); }));
    }
}

// The program is started and ended for real.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevDanteViewGui);

TEST (ZudazevDanteViewGui, DanteUnitsShowAsTilesThatTheMouseReordersAndWhoseMenuOpensTheSetUp)
{
    // Declared first: the units the manager deletes at the program's end still use them.
    juce::OwnedArray<XDanteDeviceProxy> proxies;
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (openDanteView (started));
    auto& controller = started.controller();
    auto& panel = *controller.danteViewPanel;
    juce::String failure;
    EXPECT_EQ (panel.overviewHint.getText(), "No Dante Device Detected.");

    DanteViewUnits::addDanteUnit (proxies, "Stage", 0x71, 2, 2);
    DanteViewUnits::addDanteUnit (proxies, "Booth", 0x72, 16, 16);
    ASSERT_TRUE (pumpUntil ([&] { return shownOrder (*panel.overviewEditor) == juce::StringArray ({ "Stage", "Booth" }); }));
    EXPECT_EQ (shownOrder (*panel.gridEditor), juce::StringArray ({ "Stage", "Booth" }));
    auto tiles = panel.overviewEditor->XgetViewsInDisplayOrder();
    ASSERT_TRUE (pumpUntil ([&] { return tiles[1]->isShowing(); }));

    started.window().toFront (true);
    ASSERT_TRUE (settleWindowFocus (started.window()));

    // Booth's tile dragged onto the upper half of Stage's: Booth comes first everywhere. The
    // window system's own pointer drags it: the drag's image watches the server's buttons, which
    // made-up events never press (under load its timer ended the drag half-way).
    Mouse mouse;
    auto* boothTile = dynamic_cast<XDVDanteOverviewGUIComponent*> (tiles[1]);
    auto* stageTile = dynamic_cast<XDVDanteOverviewGUIComponent*> (tiles[0]);
    ASSERT_TRUE (boothTile != nullptr && stageTile != nullptr);
    {
        RealPointer pointer;
        const auto dragFailed = pointer.drag (boothTile->localPointToGlobal (juce::Point<int> (120, 60)),
                                              [&] { return stageTile->localPointToGlobal (juce::Point<int> (120, 20)); },
                                              [&] { return boothTile->isDragAndDropActive(); },
                                              [&] { return stageTile->dropAbove; });
        ASSERT_TRUE (dragFailed.isEmpty()) << dragFailed;
    }
    ASSERT_TRUE (pumpUntil ([&] { return shownOrder (*panel.overviewEditor) == juce::StringArray ({ "Booth", "Stage" }); }));
    auto booth0 = [&] { return panel.overviewEditor->XgetViewsInDisplayOrder()[0]; };
    EXPECT_EQ (shownOrder (*panel.gridEditor), juce::StringArray ({ "Booth", "Stage" }));
    EXPECT_EQ (shownOrder (*panel.transmitterEditor), juce::StringArray ({ "Booth", "Stage" }));
    EXPECT_EQ (shownOrder (*panel.receiverEditor), juce::StringArray ({ "Booth", "Stage" }));

    // What the user sees: the tiles in their fill, a device's own crosspoints covered in dark grey.
    const auto tile = booth0()->createComponentSnapshot (booth0()->getLocalBounds());
    EXPECT_EQ (tile.getPixelAt (150, 114), juce::Colour (0xFF57578Eu));
    const auto grid = panel.gridEditor->createComponentSnapshot ({ 0, 0, 300, 300 });
    EXPECT_EQ (grid.getPixelAt (10 + 240 + 1, 10 + 240 + 1), juce::Colour (0xFF555555u)) << "Stage's own block";

    // The tile's menu opens the unit's Dante set-up.
    const auto asked = started.boxes.requests.size();
    auto* booth = panel.overviewEditor->XgetViewsInDisplayOrder()[0];
    ASSERT_TRUE (AppFixtures::chooseFromPopupMenu (*booth, { 120, 60 }, { "Dante Device Setup" }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return started.boxes.requests.size() > asked; }));
    EXPECT_EQ (started.boxes.requests.back().kind, XMessageBoxRequest::Kind::dialog);
    EXPECT_EQ (started.boxes.requests.back().title, "Dante Device Setup");
}

TEST (ZudazevDanteViewGui, AGridCrossingClickedOrATransmitNameDraggedOntoAReceiveNameSubscribesTheReceiverAndItsSquareRemovesIt)
{
    // Declared first: the units the manager deletes at the program's end still use them.
    juce::OwnedArray<XDanteDeviceProxy> proxies;
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (openDanteView (started));
    auto& panel = *started.controller().danteViewPanel;

    auto& stage = DanteViewUnits::addDanteUnit (proxies, "Stage", 0x73, 2, 2);
    DanteViewUnits::addDanteUnit (proxies, "Booth", 0x74, 16, 16);
    ASSERT_TRUE (pumpUntil ([&] { return shownOrder (*panel.gridEditor) == juce::StringArray ({ "Stage", "Booth" }); }));
    auto& grid = *panel.gridEditor;
    ASSERT_TRUE (pumpUntil ([&] { return grid.isShowing() && grid.getWidth() == 50 + 240; }));
    started.window().toFront (true);
    ASSERT_TRUE (settleWindowFocus (started.window()));

    // Stage's blocks start at 10, Booth's at 60; a bar is 12 wide at a pitch of 13. The
    // crossing of Stage's first receive row with Booth's third transmit column:
    const juce::Point<int> crossing (60 + 2 * 13 + 6, 10 + 6);
    const auto squareAt = [&] { return dynamic_cast<XGUISystemDanteConnectionDetailLink*> (grid.getComponentAt (crossing)); };
    Mouse mouse;
    mouse.click (grid, crossing);
    ASSERT_TRUE (pumpUntil ([&] { return ! stage.subscriptions.isEmpty(); }));
    EXPECT_EQ (stage.subscriptions, juce::StringArray ({ "0 <- Out 3@Booth" }));

    // Once the unit reports it, the crossing shows its square and Stage's name strip the source.
    ASSERT_TRUE (pumpUntil ([&] { return squareAt() != nullptr; }));
    auto* stageNames = panel.receiverEditor->XgetViewsInDisplayOrder()[0];
    auto* firstInput = dynamic_cast<XGUISystemDanteConnectionDetailIO*> (stageNames->inputPoints[0]);
    ASSERT_NE (firstInput, nullptr);
    EXPECT_EQ (firstInput->connectionNames, "Out 3@Booth");

    // A click on the square asks Stage to drop the subscription; the square goes with its report.
    mouse.click (grid, crossing);
    ASSERT_TRUE (pumpUntil ([&] { return stage.subscriptions.size() == 2; }));
    EXPECT_EQ (stage.subscriptions[1], "0 <- none");
    ASSERT_TRUE (pumpUntil ([&] { return squareAt() == nullptr; }));
    EXPECT_TRUE (firstInput->connectionNames.isEmpty());

    // The same subscription made the other way: Booth's third transmit name dragged onto
    // Stage's first receive name.
    auto* boothNames = panel.transmitterEditor->XgetViewsInDisplayOrder()[1];
    ASSERT_TRUE (pumpUntil ([&] { return boothNames->isShowing() && stageNames->isShowing(); }));
    auto* from = boothNames->outputPoints[2];
    auto* onto = stageNames->inputPoints[0];
    ASSERT_NE (from, nullptr);
    ASSERT_NE (onto, nullptr);
    auto* top = panel.getTopLevelComponent();
    mouse.drag (top, top->getLocalPoint (from, from->getLocalBounds().getCentre()).toFloat(),
                top->getLocalPoint (onto, onto->getLocalBounds().getCentre()).toFloat(), 12);
    ASSERT_TRUE (pumpUntil ([&] { return stage.subscriptions.size() == 3; }));
    EXPECT_EQ (stage.subscriptions[2], "0 <- Out 3@Booth");
    EXPECT_TRUE (pumpUntil ([&] { return squareAt() != nullptr; }));
}
