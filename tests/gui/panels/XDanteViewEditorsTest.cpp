/*
 * Checks the editors of the Dante view against each other: the overview tiles, the grid of
 * crossing channel bars and the two label strips. The tests announce units with known channel
 * counts, fetch the views in display order and compare them with positions worked out from those
 * counts. A bar is 12 wide at a pitch of 13, and a block's first bar starts 10 inside it; the grid
 * coordinates follow from that. Clicks go to the component on top at a grid point, and the message
 * queue is drained before their results are read.
 */
#include "gui/panels/DanteViewFixtures.h"

#include "gui/schematic/SchematicFixtures.h"
#include "gui/schematic/XGUIIO.h"
#include "gui/schematic/XGUISystemDanteConnectionDetail.h"
#include "model/core/XObjectFactory.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/dante/XDanteRefusals.h"

using namespace DanteViewFixtures;

class XDanteViewEditorsTest : public DanteViewPanelTest
{
protected:
    // A view that is not of the asked type is added as null rather than left out, so index n still
    // means the nth device in display order.
    template <typename View>
    juce::Array<View*> views (XDanteDevicePositionEditor& editor)
    {
        juce::Array<View*> found;

        for (auto* view : editor.XgetViewsInDisplayOrder())
            found.add (dynamic_cast<View*> (view));

        return found;
    }

};

TEST_F (XDanteViewEditorsTest, GridBlocksAndStripsLineUpFromTheChannelCounts)
{
    // The expected extents agree with 13 per channel plus 24, rounded up to a multiple of ten and
    // not below 50: 3 channels give 39 + 24 = 63, so 70; 8 give 104 + 24 = 128, so 130.
    EXPECT_EQ (XDanteViewGeometry::XblockExtent (0), 50);
    EXPECT_EQ (XDanteViewGeometry::XblockExtent (2), 50);
    EXPECT_EQ (XDanteViewGeometry::XblockExtent (3), 70);
    EXPECT_EQ (XDanteViewGeometry::XblockExtent (8), 130);

    // The two counts are receive, then transmit: C has 8 rows and 64 columns, which is why the
    // grid comes out wider than it is high.
    danteUnit ("A", 0xC1, 2, 2);
    danteUnit ("B", 0xC2, 16, 16);
    danteUnit ("C", 0xC3, 8, 64);

    auto layers = views<XDVDanteDetailGUIComponent> (*panel->gridEditor);
    ASSERT_EQ (layers.size(), 3);
    // B's block starts after A's 50 and its first bar 10 further in, at 60. C's block starts at 50
    // + 240 = 290, so its first bar is at 300.
    EXPECT_EQ (layers[1]->firstPointOffsetX, 60);
    EXPECT_EQ (layers[2]->firstPointOffsetX, 300);
    EXPECT_EQ (layers[1]->firstPointOffsetY, 60);
    EXPECT_EQ (layers[2]->firstPointOffsetY, 300);
    // Width adds the transmit extents for 2, 16 and 64 channels, height the receive extents for 2,
    // 16 and 8.
    EXPECT_EQ (panel->gridEditor->getWidth(), 50 + 240 + 860);
    EXPECT_EQ (panel->gridEditor->getHeight(), 50 + 240 + 130);

    // The layers all cover the whole grid and lie on top of one another; what tells the devices
    // apart is where their bars are.
    for (auto* layer : layers)
        EXPECT_EQ (layer->getBounds(), juce::Rectangle<int> (0, 0, 1150, 420));

    // A device's strips are exactly as long as its blocks.
    auto transmitters = views<XDVDanteHorTransmitterGUIComponent> (*panel->transmitterEditor);
    auto receivers = views<XDVDanteVerReceiverGUIComponent> (*panel->receiverEditor);
    ASSERT_EQ (transmitters.size(), 3);
    ASSERT_EQ (receivers.size(), 3);
    EXPECT_EQ (transmitters[0]->getWidth(), 50);
    EXPECT_EQ (transmitters[1]->getWidth(), 240);
    // Strips begin at the block's edge, without the 10 that sets the first bar in: 50 and 290 here
    // against 60 and 300 in the grid.
    EXPECT_EQ (transmitters[1]->getX(), 50);
    EXPECT_EQ (transmitters[2]->getX(), 290);
    EXPECT_EQ (receivers[1]->getHeight(), 240);
    EXPECT_EQ (receivers[2]->getY(), 290);

    // The device's own block is covered: it cannot subscribe to itself.
    ASSERT_NE (layers[1]->sameDeviceLabel, nullptr);
    // The label's bounds are read after a paint. The 4 by 4 image is only something to draw on,
    // and no pixel is examined.
    layers[1]->paint (*std::make_unique<juce::Graphics> (juce::Image (juce::Image::ARGB, 4, 4, true)));
    // The cover spans the bars and not the whole block: from the first bar at 60, 16 channels of
    // 13 make 208, less than the block's 240.
    EXPECT_EQ (layers[1]->sameDeviceLabel->getBounds(), juce::Rectangle<int> (60, 60, 208, 208));
}

TEST_F (XDanteViewEditorsTest, AChannelBarHitsFromItsFirstUnitToItsGapAndAClickFindsTheOtherDevicesChannel)
{
    auto& a = danteUnit ("A", 0xD1, 4, 4);
    danteUnit ("B", 0xD2, 4, 4);
    auto layers = views<XDVDanteDetailGUIComponent> (*panel->gridEditor);
    ASSERT_EQ (layers.size(), 2);
    auto& first = *layers[0];
    const int y0 = first.firstPointOffsetY;

    struct Case
    {
        int position;
        int pin;   // -1: none
    };

    // The gap after a bar belongs to it, so there is no dead spot between channels. Offset 12 is
    // the gap of pin 0, 13 starts pin 1, 39 + 12 = 51 is the gap of pin 3, and 52 lies beyond the
    // fourth and last channel.
    const Case rows[] = { { y0 - 1, -1 }, { y0, 0 }, { y0 + 12, 0 }, { y0 + 13, 1 }, { y0 + 13 * 3 + 12, 3 }, { y0 + 13 * 4, -1 } };

    for (const auto& c : rows)
    {
        SCOPED_TRACE (c.position);
        auto* hit = first.XgetInputPointAtPosition (c.position, 0);
        EXPECT_EQ (hit, c.pin < 0 ? nullptr : first.inputPoints[c.pin]);
    }

    // A receive bar of A asks for the transmit column of B under the pointer, never its own.
    auto* receiveBar = first.inputPoints[1];
    ASSERT_NE (receiveBar, nullptr);
    // B's first column is at 90, so this is 90 + 26 + 5 = 121, inside the bar of pin 2, which
    // covers 116 to 127.
    const int bColumn = layers[1]->firstPointOffsetX + 13 * 2 + 5;
    XBaseObject* partner = nullptr;
    panel->gridEditor->XguiComponentDanteLocateIOObjectRequestHandler (receiveBar, bColumn, y0 + 13 + 5, partner);
    EXPECT_EQ (partner, layers[1]->outputPoints[2]);

    // The partner still holds B's column from the call above, so the null shows that the handler
    // clears its out parameter when it finds nothing.
    panel->gridEditor->XguiComponentDanteLocateIOObjectRequestHandler (receiveBar, first.firstPointOffsetX + 5, y0 + 13 + 5, partner);
    EXPECT_EQ (partner, nullptr);

    // Anything but a channel bar is refused in the log.
    panel->gridEditor->XguiComponentDanteLocateIOObjectRequestHandler (&first, 0, 0, partner);
    EXPECT_EQ (partner, nullptr);
    EXPECT_EQ (countLog ("XDanteDetailConnectionEditor::XguiComponentDanteLocateIOObjectRequestHandler: invalid IO object. Skipped!"), 1);
    juce::ignoreUnused (a);
}

TEST_F (XDanteViewEditorsTest, AClickWhereTwoBarsCrossSubscribesTheReceiverAndAClickOnItsSquareRemovesIt)
{
    auto& a = danteUnit ("A", 0xD5, 4, 4);
    auto& b = danteUnit ("B", 0xD6, 4, 4);
    auto& grid = *panel->gridEditor;

    // A press and release at a point of the grid, delivered to what lies on top there.
    const auto clickAt = [&grid] (juce::Point<int> at) -> juce::Component*
    {
        auto* target = grid.getComponentAt (at);

        // Where no child takes the point, getComponentAt gives the grid itself. No event is sent
        // then, and the caller's cast to a bar yields null.
        if (target == nullptr || target == &grid)
            return target;

        // The event is given in the target's own coordinates, and press and release share one
        // point, so nothing is dragged between them.
        const auto local = target->getLocalPoint (&grid, at).toFloat();
        const auto event = SchematicFixtures::mouseEvent (*target, local, SchematicFixtures::leftButton, local);
        target->mouseDown (event);
        target->mouseUp (event);
        drainMessageQueue();   // the unit's report arrives from the message loop
        return target;
    };

    // A's block starts at 10, B's at 10 + 80 = 90; a bar is 12 wide at a pitch of 13.
    struct Case
    {
        const char* where;
        juce::Point<int> at;
        juce::StringArray heardByA, heardByB;
    };

    // The first point is x 122, y 29: column 3 starts at 90 + 26, row 2 at 10 + 13, and 6 is the
    // middle of a bar. A hears "1 <- Out 3@B": receive channels count from 0, while the transmit
    // side goes by channel and device name. At both crossings only the receiving unit is told.
    const Case cases[] = {
        { "A's row 2 under B's column 3", { 90 + 26 + 6, 10 + 13 + 6 }, { "1 <- Out 3@B" }, {} },
        { "B's row 1 over A's column 4", { 10 + 39 + 6, 90 + 6 }, {}, { "0 <- Out 4@A" } },
        { "A's own block", { 10 + 6, 10 + 6 }, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        // The units collect what they hear, so the lists are emptied to hold the outcome of this
        // click alone.
        a.subscriptions.clear();
        b.subscriptions.clear();
        auto* bar = dynamic_cast<XGUISystemDanteConnectionDetailIO*> (clickAt (c.at));
        ASSERT_NE (bar, nullptr) << "a press in the grid lands on a channel bar";
        EXPECT_EQ (bar->layoutOrientation, XGUISystemDanteConnectionDetailIO::C_grid);
        EXPECT_EQ (a.subscriptions, c.heardByA);
        EXPECT_EQ (b.subscriptions, c.heardByB);
    }

    // The reported subscription shows as a square at the crossing; a click on it asks A to drop it.
    const juce::Point<int> subscribed (90 + 26 + 6, 10 + 13 + 6);
    ASSERT_NE (dynamic_cast<XGUISystemDanteConnectionDetailLink*> (grid.getComponentAt (subscribed)), nullptr);
    a.subscriptions.clear();
    clickAt (subscribed);
    EXPECT_EQ (a.subscriptions, juce::StringArray ({ "1 <- none" }));
    EXPECT_EQ (dynamic_cast<XGUISystemDanteConnectionDetailLink*> (grid.getComponentAt (subscribed)), nullptr);

    // The name strips' pins are made as pins of their side.
    for (auto* strip : panel->transmitterEditor->XgetViewsInDisplayOrder())
        EXPECT_EQ (strip->outputPoints[0]->layoutOrientation, XGUISystemDanteConnectionDetailIO::C_transmitLabel);

    for (auto* strip : panel->receiverEditor->XgetViewsInDisplayOrder())
        EXPECT_EQ (strip->inputPoints[0]->layoutOrientation, XGUISystemDanteConnectionDetailIO::C_receiveLabel);
}

TEST_F (XDanteViewEditorsTest, ASubscriptionTheDanteStackRefusesShowsNoLinkAndIsToldOnce)
{
    // Two Dante units whose proxies the proxy manager made from the Dante reports, as in the
    // program; the Dante integration has no record of A, so what A is asked is refused before
    // it leaves.
    auto& manager = XDanteDeviceProxyManager::XgetInstance();
    XDanteBase::XgetInstance().XaddNetworkListener (&manager);

    const auto managedUnit = [&] (const juce::String& name, juce::uint64 id) -> XPhysicalDevice&
    {
        // The proxy is built up from reports alone: identity, channel counts, online state, then
        // four names each way. The unit is made last because it is given the proxy found by that
        // name.
        manager.XdeviceIdentityUpdateHandler (name, "Maker", 1, "Box", 2, "1.0");
        manager.XdeviceNumberOfDanteIOUpdateHandler (name, 4, 4);
        manager.XdeviceOnlineStatusUpdateHandler (name, true);

        for (int n = 0; n < 4; ++n)
        {
            manager.XdeviceDanteReceiveChannelNameChangedHandler (name, n, "In " + juce::String (n + 1));
            manager.XdeviceDanteTransmitChannelNameChangedHandler (name, n, "Out " + juce::String (n + 1), {});
        }

        auto* unit = new XDantePhysicalDevice (manager.XgetProxyByName (name));
        unit->XobjectInitialize();
        XPhysicalDeviceManagerTestAccess::XadoptUnit (id, unit);
        drainMessageQueue();
        return *unit;
    };

    auto& a = managedUnit ("A", 0xD5);
    managedUnit ("B", 0xD6);
    auto& grid = *panel->gridEditor;

    // A click where A's row 2 crosses B's column 3 (as in the test of subscriptions above).
    const juce::Point<int> crossing (90 + 26 + 6, 10 + 13 + 6);
    auto* bar = grid.getComponentAt (crossing);
    ASSERT_NE (dynamic_cast<XGUISystemDanteConnectionDetailIO*> (bar), nullptr);
    const auto local = bar->getLocalPoint (&grid, crossing).toFloat();
    const auto event = SchematicFixtures::mouseEvent (*bar, local, SchematicFixtures::leftButton, local);
    bar->mouseDown (event);
    bar->mouseUp (event);
    // Drained before the checks, so that a report of the subscription, had one been sent, would
    // already have been delivered.
    drainMessageQueue();

    // Refused: A keeps no subscription, so the grid shows no square there and the overview
    // brackets A to nobody; the user is told once, A and its channel named.
    EXPECT_EQ (a.XgetDanteReceiveConnectionName (1), "");
    EXPECT_EQ (dynamic_cast<XGUISystemDanteConnectionDetailLink*> (grid.getComponentAt (crossing)), nullptr);
    auto tiles = views<XDVDanteOverviewGUIComponent> (*panel->overviewEditor);
    ASSERT_EQ (tiles.size(), 2);
    // Selecting A's tile makes the overview work out its brackets. No line and no mark on B mean
    // that it found no connection either way.
    panel->overviewEditor->XguiComponentSingleSelectRequestHandler (tiles[0]);
    EXPECT_TRUE (panel->overviewEditor->linkLines.isEmpty());
    EXPECT_FALSE (tiles[1]->linkHighlight);
    // Comparing the whole list shows that exactly one box came up, its heading followed by one
    // line for the refused channel.
    EXPECT_EQ (boxes.messages(), juce::StringArray (XDanteRefusals::XheadingText() + "\n\"A\" Input 2, subscription: refused before it was sent"));
}

TEST_F (XDanteViewEditorsTest, TransmitterStripsShowLabelsOverNamesAndKeepTheirDepthWithinLimits)
{
    auto& unit = danteUnit ("Mixer", 0xE1, 2, 3);
    // The label is written straight into the proxy, so the strip is made to read the model again
    // before its texts are compared.
    danteOf (unit).transmitChannelLabels[1] = "Main L";
    auto strips = views<XDVDanteHorTransmitterGUIComponent> (*panel->transmitterEditor);
    ASSERT_EQ (strips.size(), 1);
    strips[0]->XobtainDataFromModel();
    EXPECT_EQ (strips[0]->XgetChannelText (0), "Out 1");
    EXPECT_EQ (strips[0]->XgetChannelText (1), "Main L");
    EXPECT_EQ (strips[0]->channelCount, 3);
    EXPECT_EQ (strips[0]->outputPoints.size(), 3);

    // The editor is given the asked height, while the strip inside it is held to 50 to 600 by the
    // layout: 30 becomes 50 and 900 becomes 600.
    for (auto [asked, kept] : { std::pair (30, 50), std::pair (900, 600), std::pair (200, 200) })
    {
        panel->transmitterEditor->setSize (panel->transmitterEditor->getWidth(), asked);
        panel->transmitterEditor->xlayoutPanelChild();
        EXPECT_EQ (strips[0]->getHeight(), kept) << asked;
    }
}

TEST_F (XDanteViewEditorsTest, DroppingATileReordersEveryEditorOfTheView)
{
    danteUnit ("A", 0xF1, 2, 2);
    danteUnit ("B", 0xF2, 3, 3);
    danteUnit ("C", 0xF3, 16, 16);
    auto tiles = views<XDVDanteOverviewGUIComponent> (*panel->overviewEditor);
    ASSERT_EQ (tiles.size(), 3);
    // Tiles start at y 10 with a pitch of 140, so three of them need 10 + 420 = 430.
    EXPECT_EQ (tiles[0]->getPosition(), juce::Point<int> (5, 10));
    EXPECT_EQ (tiles[1]->getPosition(), juce::Point<int> (5, 150));
    EXPECT_EQ (panel->overviewEditor->getHeight(), 10 + 3 * 140);

    // C dropped on the upper half of A goes first; the orders stay 0 .. n - 1.
    auto& a = *tiles[0];
    auto& c = *tiles[2];
    // The last argument picks the side of the target tile: false puts the dragged tile before it,
    // true after it.
    panel->overviewEditor->xreorder (c, a, false);
    auto names = [&] (XDanteDevicePositionEditor& editor)
    {
        juce::StringArray found;

        for (auto* view : editor.XgetViewsInDisplayOrder())
            found.add (view->XgetDetailDevice()->name);

        return found;
    };

    const juce::StringArray expected { "C", "A", "B" };
    EXPECT_EQ (names (*panel->overviewEditor), expected);
    EXPECT_EQ (names (*panel->gridEditor), expected);
    EXPECT_EQ (names (*panel->transmitterEditor), expected);
    EXPECT_EQ (names (*panel->receiverEditor), expected);
    EXPECT_EQ (c.getPosition(), juce::Point<int> (5, 10));

    // The grid's blocks follow: C's columns come first.
    auto layers = views<XDVDanteDetailGUIComponent> (*panel->gridEditor);
    // C has 16 channels, an extent of 240, so A's first column moves from 10 to 250.
    EXPECT_EQ (layers[0]->firstPointOffsetX, 10);
    EXPECT_EQ (layers[1]->firstPointOffsetX, 10 + 240);

    // A dropped on the lower half of B goes after it.
    panel->overviewEditor->xreorder (a, *tiles[1], true);
    EXPECT_EQ (names (*panel->overviewEditor), juce::StringArray ({ "C", "B", "A" }));
}

TEST_F (XDanteViewEditorsTest, ASelectedTileIsBracketedToTheDevicesItReceivesFromAndThatReceiveFromIt)
{
    auto& a = danteUnit ("A", 0x11, 4, 4);
    auto& b = danteUnit ("B", 0x12, 4, 4);
    auto& c = danteUnit ("C", 0x13, 4, 4);
    danteUnit ("D", 0x14, 4, 4);

    // A takes two channels from B; C takes one of A's.
    danteOf (a).receiveConnectionNames[0] = "Out 1@B";
    danteOf (a).receiveConnectionNames[1] = "Out 2@B";
    danteOf (c).receiveConnectionNames[3] = "Out 4@A";
    juce::ignoreUnused (b);

    auto tiles = views<XDVDanteOverviewGUIComponent> (*panel->overviewEditor);
    ASSERT_EQ (tiles.size(), 4);
    panel->overviewEditor->XguiComponentSingleSelectRequestHandler (tiles[0]);
    EXPECT_EQ (panel->overviewEditor->selectedTile, tiles[0]);
    // Two lines for three connections: A's two channels from B share one, and C's from A, which
    // runs the other way, makes the second.
    EXPECT_EQ (panel->overviewEditor->linkLines.size(), 2);
    EXPECT_TRUE (tiles[0]->linkHighlight && tiles[1]->linkHighlight && tiles[2]->linkHighlight);
    EXPECT_FALSE (tiles[3]->linkHighlight);

    // Nobody around D: only its own marker.
    panel->overviewEditor->XguiComponentSingleSelectRequestHandler (tiles[3]);
    // The new selection replaces the old one: A's lines and mark go without a deselect in between.
    EXPECT_TRUE (panel->overviewEditor->linkLines.isEmpty());
    EXPECT_TRUE (tiles[3]->linkHighlight);
    EXPECT_FALSE (tiles[0]->linkHighlight);

    // Deselecting another tile is logged; the selected one clears everything.
    panel->overviewEditor->XguiComponentDeSelectRequestHandler (tiles[1]);
    EXPECT_EQ (countLog ("XDanteOverviewEditor::XguiComponentDeSelectRequestHandler: Trying to handle non selected object. Skipped!"), 1);
    panel->overviewEditor->XguiComponentDeSelectRequestHandler (tiles[3]);
    EXPECT_EQ (panel->overviewEditor->selectedTile, nullptr);
    EXPECT_FALSE (tiles[3]->linkHighlight);
}

TEST_F (XDanteViewEditorsTest, ARouterCardOf512ChannelsShowsEveryChannelInTheGridAndTheStrips)
{
    auto& big = danteUnit ("Big", 0x91, 512, 512);
    danteUnit ("Small", 0x92, 2, 2);
    // The last channel's receive name is written into the proxy directly, its transmit name goes
    // through the proxy's handler. Index 511 is channel 512.
    danteOf (big).receiveChannelNames[511] = "In 512";
    danteOf (big).XdeviceDanteTransmitChannelNameChanged (511, "512", "Out 512");
    drainMessageQueue();

    auto layers = views<XDVDanteDetailGUIComponent> (*panel->gridEditor);
    ASSERT_EQ (layers.size(), 2);
    EXPECT_EQ (layers[0]->inputPoints.size(), 512);
    EXPECT_EQ (layers[0]->outputPoints.size(), 512);
    // The bars take 13 * 512 = 6656, and with 24 more the sum is already a multiple of ten, so
    // nothing is rounded up.
    EXPECT_EQ (XDanteViewGeometry::XblockExtent (512), 6680);
    EXPECT_EQ (layers[1]->firstPointOffsetY, 10 + 6680);
    // The small device adds the minimum extent of 50 both ways.
    EXPECT_EQ (panel->gridEditor->getHeight(), 6680 + 50);
    EXPECT_EQ (panel->gridEditor->getWidth(), 6680 + 50);

    // Channel 512 of each side has its bar inside the grid, where a click finds it.
    auto* lastRow = layers[0]->inputPoints[511];
    auto* lastColumn = layers[0]->outputPoints[511];
    ASSERT_NE (lastRow, nullptr);
    ASSERT_NE (lastColumn, nullptr);
    // The last bar starts at 10 + 6643 = 6653, and a point 5 further in must lead back to it
    // below.
    EXPECT_EQ (lastRow->getY(), 10 + 13 * 511);
    EXPECT_EQ (lastColumn->getX(), 10 + 13 * 511);
    EXPECT_LE (lastRow->getBottom(), panel->gridEditor->getHeight());
    EXPECT_EQ (layers[0]->XgetInputPointAtPosition (10 + 13 * 511 + 5, 0), lastRow);
    EXPECT_EQ (layers[0]->XgetOutputPointAtPosition (10 + 13 * 511 + 5, 0), lastColumn);

    // The strips name every channel beside its row and column; the next device's follow.
    auto receivers = views<XDVDanteVerReceiverGUIComponent> (*panel->receiverEditor);
    auto transmitters = views<XDVDanteHorTransmitterGUIComponent> (*panel->transmitterEditor);
    ASSERT_EQ (receivers.size(), 2);
    ASSERT_EQ (transmitters.size(), 2);
    EXPECT_EQ (receivers[0]->getHeight(), 6680);
    EXPECT_EQ (receivers[1]->getY(), 6680);
    EXPECT_EQ (receivers[0]->channelCount, 512);
    EXPECT_EQ (receivers[0]->XgetChannelText (511), "In 512");
    EXPECT_EQ (transmitters[0]->XgetChannelText (511), "Out 512");
}

TEST_F (XDanteViewEditorsTest, TheFactoryBuildsEachDanteViewFromItsIDOnTheDevicesRecord)
{
    // One record serves all four views and is declared outside the loop, so it outlives them.
    auto record = XObjectFactory::XcreateOwned<XDanteConnectionDetailDevice> (702000, nullptr);
    ASSERT_NE (record, nullptr);

    // All four views are built through their common base type, so the test for the concrete class
    // is kept beside the ID it belongs to.
    struct Case { QueltoObjectID id; std::function<bool (XBaseObject*)> isView; };
    const Case cases[] = {
        { 420000, [] (XBaseObject* v) { return dynamic_cast<XDVDanteOverviewGUIComponent*> (v) != nullptr; } },
        { 420001, [] (XBaseObject* v) { return dynamic_cast<XDVDanteDetailGUIComponent*> (v) != nullptr; } },
        { 420002, [] (XBaseObject* v) { return dynamic_cast<XDVDanteHorTransmitterGUIComponent*> (v) != nullptr; } },
        { 420003, [] (XBaseObject* v) { return dynamic_cast<XDVDanteVerReceiverGUIComponent*> (v) != nullptr; } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto view = XObjectFactory::XcreateOwned<XDanteViewDeviceComponent> (c.id, nullptr, static_cast<XBaseObject*> (record.get()));
        ASSERT_NE (view, nullptr);
        EXPECT_TRUE (c.isView (view.get()));
        EXPECT_EQ (view->objectID, c.id);
        EXPECT_EQ (view->XgetDetailDevice(), record.get());
    }
}
