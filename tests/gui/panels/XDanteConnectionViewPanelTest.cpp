/*
 * Checks the Dante connection view as a whole: the placement of its scrolled parts, the limits of
 * the label columns, the list of device entries, the network interface box and the panel's
 * listener registrations. Announced units become entries under panel->devices, and the four
 * editors show those entries in one display order. Some notices arrive through the message queue,
 * so a test drains or pumps it before reading the result. Others are given by calling the panel's
 * handler directly.
 */
#include "gui/panels/DanteViewFixtures.h"

#include <algorithm>

using namespace DanteViewFixtures;

class XDanteConnectionViewPanelTest : public DanteViewPanelTest
{
protected:
    // Reads the names in display order, so one comparison covers both which devices are shown and
    // where.
    juce::StringArray entryNames() const
    {
        juce::StringArray names;

        for (auto* child : panel->devices->XgetChildrenInDisplayOrder())
            if (auto* entry = dynamic_cast<XDanteConnectionDetailDevice*> (child))
                names.add (entry->name);

        return names;
    }

};

TEST_F (XDanteConnectionViewPanelTest, TheFourPartsAreLaidOutAroundTheGridAndMoveWhenTheOverviewCollapses)
{
    using R = juce::Rectangle<int>;
    // The parts share edges: the receiver labels span x 335 to 485, where the grid starts, and the
    // transmitter labels span y 35 to 185, where it starts too. The grid then reaches x 1200 (485
    // + 715) and y 820 (185 + 635).
    EXPECT_EQ (panel->overviewScroll->getBounds(), R (0, 30, 320, 780));
    EXPECT_EQ (panel->receiverScroll->getBounds(), R (335, 185, 150, 635));
    EXPECT_EQ (panel->transmitterScroll->getBounds(), R (485, 35, 715, 150));
    EXPECT_EQ (panel->gridScroll->getBounds(), R (485, 185, 715, 635));
    EXPECT_EQ (panel->interfaceBox.getBounds(), R (1047, 0, 150, 18));
    EXPECT_TRUE (panel->minimiseButton.isVisible());
    EXPECT_FALSE (panel->overviewTitle.isVisible());

    // The handler is called directly with the button as its argument, so no mouse event or message
    // loop is involved.
    panel->buttonClicked (&panel->minimiseButton);
    EXPECT_TRUE (panel->collapsed);
    // Collapsing moves the parts left by 300: the receiver labels from 335 to 35, the transmitter
    // labels and the grid from 485 to 185. The grid gains the same 300 in width, 715 to 1015, and
    // keeps its right edge at 1200.
    EXPECT_EQ (panel->receiverScroll->getX(), 35);
    EXPECT_EQ (panel->transmitterScroll->getX(), 185);
    EXPECT_EQ (panel->gridScroll->getBounds(), R (185, 185, 1015, 635));
    EXPECT_TRUE (panel->resumeButton.isVisible());
    EXPECT_FALSE (panel->minimiseButton.isVisible());
    EXPECT_TRUE (panel->overviewTitle.isVisible());
    EXPECT_FALSE (panel->overviewHint.isVisible());

    // A press that changes nothing does nothing; resume brings the column back.
    panel->buttonClicked (&panel->minimiseButton);
    EXPECT_TRUE (panel->collapsed);
    panel->buttonClicked (&panel->resumeButton);
    EXPECT_FALSE (panel->collapsed);
    EXPECT_EQ (panel->gridScroll->getX(), 485);
}

TEST_F (XDanteConnectionViewPanelTest, TheLabelColumnsAreDraggedWithinTheirLimits)
{
    struct Case
    {
        bool receiver;
        int asked, kept;
    };

    // Both columns keep to 50 to 600: 20 is raised to 50, 900 is cut to 600, and 200 or 120 lies
    // within and passes unchanged.
    const Case cases[] = { { true, 20, 50 }, { true, 700, 600 }, { true, 200, 200 }, { false, 10, 50 }, { false, 900, 600 }, { false, 120, 120 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked);
        auto& window = c.receiver ? *panel->receiverScroll : *panel->transmitterScroll;
        auto& limits = c.receiver ? panel->receiverConstrainer : panel->transmitterConstrainer;
        // Starting from the current bounds leaves the position and the other dimension as they
        // are; receiver labels vary in width, transmitter labels in height.
        auto wanted = window.getBounds();

        if (c.receiver)
            wanted.setWidth (c.asked);
        else
            wanted.setHeight (c.asked);

        // As the border drag does: the limits decide, the window tells the panel.
        limits.setBoundsForComponent (&window, wanted, false, false, false, true);
        // Checks the size the panel remembers, then the size the window really has; a missed
        // notification would leave the two apart.
        EXPECT_EQ (c.receiver ? panel->receiverWidth : panel->transmitterHeight, c.kept);
        EXPECT_EQ (c.receiver ? panel->receiverScroll->getWidth() : panel->transmitterScroll->getHeight(), c.kept);
    }
}

TEST_F (XDanteConnectionViewPanelTest, DevicesComeAndGoWithTheirUnitsAndTheHintsFollow)
{
    EXPECT_EQ (panel->overviewHint.getText(), "No Dante Device Detected.");

    auto& stage = danteUnit ("Stage", 0xA1, 2, 4);
    ASSERT_EQ (entryNames(), juce::StringArray ({ "Stage" }));
    EXPECT_TRUE (panel->overviewHint.getText().startsWith ("Drag & Move Device"));
    EXPECT_TRUE (panel->cornerHint.getText().startsWith ("You can Drag & Drop"));

    // An offline unit is followed but not shown until it comes online.
    auto& lobby = danteUnit ("Lobby", 0xA2, 2, 2, false);
    EXPECT_EQ (entryNames(), juce::StringArray ({ "Stage" }));
    danteUnit ("Booth", 0xA3, 8, 8);
    // The proxy's state is changed before the panel is told. Lobby lands after Booth although it
    // was announced earlier: the order follows when a unit is first shown.
    danteOf (lobby).XsetProxyOnlineStatus (true);
    panel->XdeviceDanteDeviceOnlineStatusChangedHandler (&lobby, true);
    EXPECT_EQ (entryNames(), juce::StringArray ({ "Stage", "Booth", "Lobby" }));

    // Offline: gone from the view, back at the end when online again; the hints stay.
    panel->XdeviceDanteDeviceOnlineStatusChangedHandler (&stage, false);
    EXPECT_EQ (entryNames(), juce::StringArray ({ "Booth", "Lobby" }));
    panel->XdeviceDanteDeviceOnlineStatusChangedHandler (&stage, true);
    EXPECT_EQ (entryNames(), juce::StringArray ({ "Booth", "Lobby", "Stage" }));

    // Each editor shows one view per entry, in the same order.
    EXPECT_EQ (panel->overviewEditor->XgetViewsInDisplayOrder().size(), 3);
    EXPECT_EQ (panel->gridEditor->XgetViewsInDisplayOrder().size(), 3);
    EXPECT_EQ (panel->transmitterEditor->XgetViewsInDisplayOrder().size(), 3);
    EXPECT_EQ (panel->receiverEditor->XgetViewsInDisplayOrder().size(), 3);

    // The last one going offline leaves the hints; the last one removed brings "none" back.
    for (juce::uint64 id : { 0xA1, 0xA2 })
        XPhysicalDeviceManagerTestAccess::XreportProxyRemoved (id);

    EXPECT_EQ (entryNames(), juce::StringArray ({ "Booth" }));
    // Booth's entry still exists, so this shows that asking with null finds nothing rather than
    // some entry.
    auto* booth = panel->XfindEntry (nullptr);
    EXPECT_EQ (booth, nullptr);
    XPhysicalDeviceManagerTestAccess::XreportProxyRemoved (0xA3);
    EXPECT_TRUE (entryNames().isEmpty());
    EXPECT_EQ (panel->overviewHint.getText(), "No Dante Device Detected.");
    EXPECT_EQ (panel->cornerHint.getText(), "No Dante Device Detected.");
}

TEST_F (XDanteConnectionViewPanelTest, TheLabelStripsScrollWithTheGridOnly)
{
    danteUnit ("Wide", 0xB1, 64, 64);
    danteUnit ("Wider", 0xB2, 64, 64);
    // A viewport cannot scroll past its content, so the grid must be larger than the view for the
    // position below to be taken up. Two devices of 64 channels, 860 each, make it 1720 by 1720.
    ASSERT_GT (panel->gridEditor->getWidth(), panel->gridScroll->getViewWidth());
    ASSERT_GT (panel->gridEditor->getHeight(), panel->gridScroll->getViewHeight());

    panel->gridScroll->setViewPosition (100, 60);
    // The transmitter strip follows the horizontal position only, the receiver strip the vertical
    // one. Content moves against the scroll, hence the minus signs.
    EXPECT_EQ (panel->transmitterEditor->getX(), -100);
    EXPECT_EQ (panel->transmitterEditor->getY(), 0);
    EXPECT_EQ (panel->receiverEditor->getY(), -60);
    EXPECT_EQ (panel->receiverEditor->getX(), 0);

    // The strips' own windows report no scrolling of theirs.
    panel->XscrollPositionChangedHandler (panel->transmitterScroll.get(), 300, 0);
    EXPECT_EQ (panel->transmitterEditor->getX(), -100);
}

TEST_F (XDanteConnectionViewPanelTest, TheInterfaceListFollowsTheDanteServiceAndAChoiceIsConfirmedFirst)
{
    panel->XdanteCMMAvailableNetworkInterfaceUpdated ({ "eth0", "eth1" });
    ASSERT_EQ (panel->interfaceBox.getNumItems(), 2);
    // Item IDs are the index plus one, as a JUCE ComboBox keeps 0 for no selection.
    EXPECT_EQ (panel->interfaceBox.getItemId (1), 2);
    panel->XdanteCMMCurrentPrimaryInterfaceUpdated ("eth1");
    EXPECT_EQ (panel->interfaceBox.getText(), "eth1");
    // A name that is not in the list leaves the shown choice alone.
    panel->XdanteCMMCurrentPrimaryInterfaceUpdated ("wlan9");
    EXPECT_EQ (panel->interfaceBox.getText(), "eth1");

    // "No": the box goes back to the service's interface (none known here).
    boxes.answer (0);
    // The synchronous notification runs the box's handler inside this call, so the answer has to
    // be set beforehand and the question can be checked on the next line.
    panel->interfaceBox.setSelectedItemIndex (0, juce::sendNotificationSync);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, "Trying to switch Dante network interface to \"eth0\"\n\nSwitching interface will require application to "
                                          "resetart to take effect.\n\nDo you want to proceed?");

    // "Yes": the choice goes to the Dante service; without a service to take it the user is
    // warned instead of told that it is done, and the box goes back.
    boxes.requests.clear();
    boxes.answer (1);
    panel->interfaceBox.setSelectedItemIndex (1, juce::sendNotificationSync);
    // The question and the warning make two requests. The second is waited for through the message
    // loop, with no assumption that it is there when the selection call returns.
    ASSERT_TRUE (pumpUntil ([&] { return boxes.requests.size() == 2u; }));
    EXPECT_EQ (boxes.requests[1].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_EQ (boxes.requests[1].message, XLiteral::XgetLiteral (XMessageRow::danteInterfaceNotSwitched));
    // The log entry shows that the choice was really passed on and turned down there, not dropped
    // by the panel.
    EXPECT_EQ (countLog ("XDanteConmonProcessor::XsetConmonManagerInterface: cmm not initialize yet. Aborted!"), 1);
}

TEST_F (XDanteConnectionViewPanelTest, AMakersUnitWithADanteModuleIsShownOnceWithBothNames)
{
    auto* identity = new XDanteDeviceID();
    identity->deviceName = "Rack";
    identity->deviceID = 0x31;
    auto* own = proxies.add (new XDanteDeviceProxy (identity));
    own->XsetProxyOnlineStatus (true);
    // A second proxy for the Dante module of the same unit: the unit's own is "Rack", the module's
    // is "Rack-Dante" with 4 inputs and 2 outputs.
    auto* moduleIdentity = new XDanteDeviceID();
    moduleIdentity->deviceName = "Rack-Dante";
    moduleIdentity->danteNumOfInput = 4;
    moduleIdentity->danteNumOfOutput = 2;
    auto* module = proxies.add (new XDanteDeviceProxy (moduleIdentity));

    // Announced before its module was found: not a Dante device yet.
    auto* unit = new XPhysicalDevice (own);
    unit->XobjectInitialize();
    XPhysicalDeviceManagerTestAccess::XadoptUnit (0x31, unit);
    // The empty list proves something only once the waiting announcements have been delivered.
    drainMessageQueue();
    EXPECT_TRUE (entryNames().isEmpty());

    // The module found, told twice: one entry.
    unit->XsetDanteAuxDeviceProxy (module);
    panel->XdeviceDanteAddedHandler (unit);
    panel->XdeviceDanteAddedHandler (unit);
    ASSERT_EQ (entryNames(), juce::StringArray ({ "Rack-Dante" }));
    auto* entry = panel->XfindEntry (unit);
    ASSERT_NE (entry, nullptr);
    // The entry's name is the module's alone, while danteName puts the unit's name first and the
    // module's in brackets on a second line.
    EXPECT_EQ (entry->danteName, "Rack\n(Rack-Dante)");
    // A count of one shows that the repeated announcement did not register the panel twice, which
    // contains alone could not tell.
    EXPECT_EQ (std::count (unit->statusListeners.begin(), unit->statusListeners.end(), panel.get()), 1);
    EXPECT_TRUE (unit->statusListeners.contains (panel.get()));

    // Offline and back: shown again, once.
    panel->XdeviceOnlineStatusChangedHandler (unit, false);
    // This handler takes the unit's own status, not the Dante status used in the test of units
    // coming and going; both must remove and restore the entry.
    EXPECT_TRUE (entryNames().isEmpty());
    panel->XdeviceOnlineStatusChangedHandler (unit, true);
    EXPECT_EQ (entryNames(), juce::StringArray ({ "Rack-Dante" }));
}

TEST_F (XDanteConnectionViewPanelTest, APanelGoneHearsNothingMoreFromTheManagerItsUnitsOrTheDanteHub)
{
    auto& stage = danteUnit ("Stage", 0x41, 2, 2);
    EXPECT_TRUE (stage.danteListeners.contains (panel.get()));
    // Kept only as an address to search the listener lists for. The object is deleted two lines
    // on, so it must not be dereferenced.
    auto* gone = panel.get();
    host.removeChildComponent (panel.get());
    panel.reset();

    EXPECT_FALSE (stage.danteListeners.contains (gone) || stage.statusListeners.contains (gone));
    // No result is compared from here on: the test passes if none of these notices calls the
    // deleted panel. They cover a new unit, a status change, a removal and two interface reports,
    // and the drains deliver whatever was queued.
    danteUnit ("Booth", 0x42, 2, 2);
    danteOf (stage).XsetProxyOnlineStatus (false);
    drainMessageQueue();
    XPhysicalDeviceManagerTestAccess::XreportProxyRemoved (0x41);
    XDanteBase::XgetInstance().XdanteCMMAvailableNetworkInterfaceUpdated ({ "eth0" });
    XDanteBase::XgetInstance().XdanteCMMCurrentPrimaryInterfaceUpdated ("eth0");
    drainMessageQueue();
}
