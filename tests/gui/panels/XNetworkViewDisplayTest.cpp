/*
 * Checks the network view in two layers: the display, which shows a tile per announced unit and
 * keeps the selection, and the panel around it with its row of buttons. Units are announced
 * through the message loop, so a test waits with pumpUntil for the tiles before it uses them.
 * Input comes from handlers called directly or from clicked buttons. The outcome is read from
 * listeners that write down what they are told, from the commands a unit's proxy recorded and from
 * the message boxes asked for. The panel's fixture extends the display's and hands its display
 * over to the panel.
 */
#include "services/XTextTables.h"
#include "model/devices/DeviceFixtures.h"
#include "support/LiveUnits.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "gui/panels/XViewPanels.h"
#include "gui/schematic/XGUIConstant.h"
#include "ids/XDeviceID.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "services/XLiteral.h"
#include "services/XUtility.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"
#include "support/TestTimeZone.h"

using namespace DeviceFixtures;

namespace
{
    // Writes the display's calls down instead of acting on them. A device is reduced to 1 or 0 for
    // present or null, so an open request reads "dsp 1 20,35" and can be compared as text.
    struct DisplayReports : XNetworkViewDisplayListener
    {
        void XupdateCreateButtonStateHandler (bool anySelected) override { states.add (anySelected); }
        void XopenDSPDeviceControlRequestHandler (XBaseObject* device, int x, int y) override { opened.add ("dsp " + juce::String (device != nullptr ? 1 : 0) + " " + juce::String (x) + "," + juce::String (y)); }
        void XopenSimpleDSPDeviceControlRequestHandler (XBaseObject*, int x, int y) override { opened.add ("simple " + juce::String (x) + "," + juce::String (y)); }
        // One entry per report in the order they came, so a test can check how often the display
        // reported as well as what.
        juce::Array<bool> states;
        juce::StringArray opened;
    };

    struct ProjectRequests : XNetworkViewPanelListener
    {
        // The list comes by reference, so a copy is stored that later changes to the caller's
        // array cannot reach.
        void XcreateNewProjectHandler (juce::Array<juce::int64>& deviceIDs) override { requests.add (deviceIDs); }
        juce::Array<juce::Array<juce::int64>> requests;
    };
}

class XNetworkViewDisplayTest : public RecordingUnitTest
{
protected:
    void SetUp() override
    {
        RecordingUnitTest::SetUp();
        // Set up before the first display is built and released after the last one is gone.
        XGUIConstant::XinitializeConstant();
        display = std::make_unique<XNetworkViewDisplay>();
        // The display is reset in TearDown, so reports, a member of the fixture, outlives its use
        // as a listener.
        display->XaddListener (&reports);
    }

    // The display goes first, while the constants and what the base fixture set up still exist.
    void TearDown() override
    {
        display.reset();
        XGUIConstant::XreleaseConstant();
        RecordingUnitTest::TearDown();
    }

    /** Waits until the manager has announced its units to the display. */
    bool showsTiles (int count) { return pumpUntil ([&] { return display->XgetTiles().size() == count; }); }

    // Finds a tile by the unit's address and gives null when the unit has none. The tile belongs
    // to the display.
    XNVDeviceGUIComponent* tileOf (XPhysicalDevice* unit)
    {
        for (auto* tile : display->XgetTiles())
            if (tile->XgetPhysicalDevice() == unit)
                return tile;

        return nullptr;
    }

    // Sets the space the display may use and runs the layout at once, without a panel around it.
    void layOut (int width, int height)
    {
        display->availableWidth = width;
        display->availableHeight = height;
        display->xlayoutChild();
    }

    // Follows the order of XgetTiles, so a comparison checks the order of the tiles as well as
    // their places.
    std::vector<juce::Point<int>> positions() const
    {
        std::vector<juce::Point<int>> placed;

        for (auto* tile : display->XgetTiles())
            placed.push_back (tile->getPosition());

        return placed;
    }

    std::unique_ptr<XNetworkViewDisplay> display;
    DisplayReports reports;
    // Keeps the requests for message boxes and gives back the answers a test queued with answer,
    // so no box waits for a user.
    TestMessageBoxes boxes;
};

TEST_F (XNetworkViewDisplayTest, TilesFillRowsOfTheAvailableWidthAndTheDisplayLeavesRoomForTheScrollBar)
{
    using Points = std::vector<juce::Point<int>>;
    using Size = std::pair<int, int>;

    struct Case
    {
        // Width and height are the space offered, while size is what the display makes of itself.
        // Tiles of 320 x 160 stand 335 apart across and 170 down, so columns start at 20, 355 and
        // 690 and rows at 35, 205 and 375.
        int tiles, width, height;
        Points placed;
        Size size;
    };

    // Tiles that need more height than offered make the display 25 narrower than the space,
    // otherwise it is 5 less both ways. In the first case the second row ends at 205 + 160 = 365,
    // and 10 more gives 375, which is over 300, so the size is 975 x 375. With a height of 600 the
    // same tiles fit and it is 995 x 595.
    const Case cases[] = {
        { 3, 1000, 300, { { 20, 35 }, { 355, 35 }, { 20, 205 } }, { 975, 375 } },
        { 3, 1000, 600, { { 20, 35 }, { 355, 35 }, { 20, 205 } }, { 995, 595 } },
        { 5, 1000, 2000, { { 20, 35 }, { 355, 35 }, { 20, 205 }, { 355, 205 }, { 20, 375 } }, { 995, 1995 } },
        // Three fit while 335 k + 385 <= W: 1055 holds three, 1054 two.
        { 3, 1055, 600, { { 20, 35 }, { 355, 35 }, { 690, 35 } }, { 1050, 595 } },
        { 3, 1054, 600, { { 20, 35 }, { 355, 35 }, { 20, 205 } }, { 1049, 595 } },
        // Narrower than one tile: each one starts a row, the first at the top.
        { 3, 384, 300, { { 20, 20 }, { 20, 190 }, { 20, 360 } }, { 359, 530 } },
        { 0, 1000, 300, {}, { 995, 295 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.tiles) + " tiles in " + juce::String (c.width) + " x " + juce::String (c.height));
        // Built before the case's units are added, so that it hears of each of them.
        display = std::make_unique<XNetworkViewDisplay>();

        for (int i = 0; i < c.tiles; ++i)
            addUnit<XPhysicalDevice> ((juce::uint64) (0x100 + i));

        ASSERT_TRUE (showsTiles (c.tiles));
        layOut (c.width, c.height);
        EXPECT_EQ (positions(), c.placed);
        EXPECT_EQ (Size (display->getWidth(), display->getHeight()), c.size);

        // Packs both sides into one number: 320 * 1000 + 160 = 320160.
        for (auto* tile : display->XgetTiles())
            EXPECT_EQ (tile->getBounds().getWidth() * 1000 + tile->getBounds().getHeight(), 320160);

        // The display goes before the manager that announces units to it. With the manager
        // deleted, the next case can count its tiles from zero and use the IDs from 0x100 again.
        display.reset();
        XPhysicalDeviceManager::XdeleteInstance();
    }

    // The header spans the display less its right margin.
    display = std::make_unique<XNetworkViewDisplay>();
    layOut (1000, 600);
    // The display is 995 wide here: 20 to the left of the label and 875 for it leave a margin of
    // 100.
    EXPECT_EQ (display->headerLabel->getBounds(), juce::Rectangle<int> (20, 2, 875, 15));
    EXPECT_EQ (display->headerLabel->getText(), XNetworkViewDisplay::XinterfaceLine (XSystemSetting::C_Singleton.localInterfaces));
    // Only what follows the last colon is compared, so the words that lead the line may differ.
    EXPECT_EQ (XNetworkViewDisplay::XinterfaceLine ({}).fromLastOccurrenceOf (": ", false, false), "No interface detected.");
    EXPECT_TRUE (XNetworkViewDisplay::XinterfaceLine ({ "eth0", "wlan0" }).endsWith (":   [eth0]  [wlan0]"));
}

TEST_F (XNetworkViewDisplayTest, SelectionFollowsClicksAndEachChangeIsReported)
{
    auto* a = addUnit<XPhysicalDevice> (0x11);
    auto* b = addUnit<XPhysicalDevice> (0x12);
    auto* c = addUnit<XPhysicalDevice> (0x13);
    ASSERT_TRUE (showsTiles (3));
    auto* tileA = tileOf (a);
    auto* tileB = tileOf (b);
    auto* tileC = tileOf (c);

    using Tiles = juce::Array<XNVDeviceGUIComponent*>;
    using Reports = juce::Array<bool>;

    // Holds the selection expected after the step, in the order of choosing, and the reports sent
    // during that step alone.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        Tiles selected;
        Reports reported;
    };

    // The steps build on one another, so their order matters. A single select of a tile outside
    // the selection clears first and then adds, hence false followed by true. Toggle and deselect
    // report once whether anything is still selected. A null tile makes a single select just
    // clear, while toggle and deselect report nothing and write to the log.
    const Step steps[] = {
        { "single A", [&] { display->XguiComponentSingleSelectRequestHandler (tileA); }, { tileA }, { false, true } },
        { "toggle C", [&] { display->XguiComponentToggleSelectRequestHandler (tileC); }, { tileA, tileC }, { true } },
        // Single on a tile of the selection keeps the whole selection.
        { "single C again", [&] { display->XguiComponentSingleSelectRequestHandler (tileC); }, { tileA, tileC }, { true } },
        { "toggle A off", [&] { display->XguiComponentToggleSelectRequestHandler (tileA); }, { tileC }, { true } },
        { "deselect B (not selected)", [&] { display->XguiComponentDeSelectRequestHandler (tileB); }, { tileC }, { true } },
        { "single B", [&] { display->XguiComponentSingleSelectRequestHandler (tileB); }, { tileB }, { false, true } },
        { "deselect B", [&] { display->XguiComponentDeSelectRequestHandler (tileB); }, {}, { false } },
        { "single null", [&] { display->XguiComponentSingleSelectRequestHandler (nullptr); }, {}, { false } },
        { "toggle null", [&] { display->XguiComponentToggleSelectRequestHandler (nullptr); }, {}, {} },
        { "deselect null", [&] { display->XguiComponentDeSelectRequestHandler (nullptr); }, {}, {} },
        { "toggle B, A", [&] { display->XguiComponentToggleSelectRequestHandler (tileB); display->XguiComponentToggleSelectRequestHandler (tileA); }, { tileB, tileA }, { true, true } },
        // Asked by a tile to clear, the display only reports.
        { "clear request", [&] { display->XguiComponentClearSelectionHandler (tileA); }, { tileB, tileA }, { true } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // Emptied before the act, so that reports of earlier steps do not count.
        reports.states.clear();
        step.act();
        EXPECT_EQ (display->selection, step.selected);
        EXPECT_EQ (reports.states, step.reported);

        // The flag on each tile has to agree with the display's list, in both directions.
        for (auto* tile : { tileA, tileB, tileC })
            EXPECT_EQ (tile->selectState, step.selected.contains (tile));
    }

    // One entry each from the two steps with a null tile. The text is repeated here, so new
    // wording in the display needs the same change in these lines.
    EXPECT_EQ (countLog ("XNetworkViewDisplay::XguiComponentToggleSelectRequestHandler: Trying to handle non-GUI object. Skipped!"), 1);
    EXPECT_EQ (countLog ("XNetworkViewDisplay::XguiComponentDeSelectRequestHandler: Trying to handle non-GUI object. Skipped!"), 1);

    // A removed unit's tile leaves the selection without a report; the rest move up.
    reports.states.clear();
    // The steps ended with B and A selected; 0x12 is B, so A alone remains.
    XPhysicalDeviceManagerTestAccess::XreportProxyRemoved (0x12);
    ASSERT_EQ (display->XgetTiles(), Tiles ({ tileA, tileC }));
    EXPECT_EQ (display->selection, Tiles ({ tileA }));
    EXPECT_TRUE (reports.states.isEmpty());
    // Laid out again, C moves from the third place to the second at (355, 35).
    layOut (1000, 600);
    EXPECT_EQ (positions(), (std::vector<juce::Point<int>> { { 20, 35 }, { 355, 35 } }));
}

TEST_F (XNetworkViewDisplayTest, RemoveRequestsLeaveOnlineUnitsAndWarnWhenTheManagerRefuses)
{
    auto* online = addUnit<XPhysicalDevice> (0x21, true, "Stage rack");
    auto* offline = addUnit<XPhysicalDevice> (0x22, false, "Lobby amp");
    ASSERT_TRUE (showsTiles (2));

    // Online: nothing removed, nothing shown, the selection reported again.
    display->XnvComponentDeleteRequestHandler (tileOf (online));
    EXPECT_TRUE (boxes.requests.empty());
    // Nothing is selected, so the repeated report says false.
    EXPECT_EQ (reports.states, juce::Array<bool> ({ false }));

    // Offline, but no proxy manager holds its proxy: the manager refuses and the user is told.
    auto* tile = tileOf (offline);
    display->XnvComponentDeleteRequestHandler (tile);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
    // The warning is a literal followed by the name on the tile. The next check pins the English
    // text as well, which a comparison with the literal table alone would not.
    EXPECT_EQ (boxes.requests[0].message, XLiteral::XgetLiteral (30) + tile->XgetComponentName());
    EXPECT_TRUE (boxes.requests[0].message.startsWith ("Error removing device : "));
    EXPECT_EQ (display->XgetTiles().size(), 2);
    // The reports were not cleared since the online unit's request, so the refused removal added
    // the second one.
    EXPECT_EQ (reports.states.size(), 2);

    // The tile's own popup item goes the same way.
    tile->XperformPopupAction (XNVDeviceGUIComponent::C_removeDeviceItem);
    EXPECT_EQ (boxes.requests.size(), 2u);

    // In the user's language.
    XTextTables::XsetCurrentLanguage (3);
    display->XnvComponentDeleteRequestHandler (tile);
    // The language is a global setting. It is put back before the next assertion, which could
    // leave the test early and carry German into others.
    XTextTables::XsetCurrentLanguage (0);
    ASSERT_EQ (boxes.requests.size(), 3u);
    // The umlaut is written as its two UTF-8 bytes and decoded, so the check does not depend on
    // how the source file is encoded.
    EXPECT_EQ (boxes.requests[2].message, juce::String::fromUTF8 ("Fehler beim Entfernen des Ger\xc3\xa4ts: ") + tile->XgetComponentName());
}

TEST_F (XNetworkViewDisplayTest, LocateFlashesTheRequestedUnitStopsTheFlashingOneAndSkipsOfflineUnits)
{
    // Lives on this test's stack, so the proxies must let go of it before the test returns.
    XVarnelDeviceDefinition flashing;
    flashing.FLASH = true;
    auto* a = addRecordingUnit<XPelorandPhysicalDevice, XPelorandDeviceProxy> (0x31);
    auto* b = addRecordingUnit<XPelorandPhysicalDevice, XPelorandDeviceProxy> (0x32);
    auto* c = addRecordingUnit<XPelorandPhysicalDevice, XPelorandDeviceProxy> (0x33);
    ASSERT_TRUE (showsTiles (3));

    for (auto* unit : { a, b, c })
    {
        auto* proxy = dynamic_cast<XPelorandDeviceProxy*> (unit->XgetDeviceProxy());
        proxy->XsetDeviceDefinitionCache (&flashing);
        const juce::ScopedLock lock (proxy->XgetStateLock());
        // B and C start with bit 0x2 set, which stands for a unit already flashing, and A without
        // it. The lock ends with each pass of the loop.
        proxy->XgetDeviceIDObject()->statusFlags = unit == a ? 0 : 0x2;
    }

    c->XgetDeviceProxy()->XsetProxyOnlineStatus (false);

    // The state was written straight into the proxies, so the tiles are told to read it before the
    // click.
    for (auto* tile : display->XgetTiles())
        tile->XobtainDataFromModel();

    // Pressed on A's tile, the Identify button reaches the display, which tells the online tiles.
    tileOf (a)->identifyButton.triggerClick();
    // triggerClick posts the click instead of running it, so the command arrives only once
    // messages are handled.
    ASSERT_TRUE (pumpUntil ([&] { return ! commandsOf (a->XgetDeviceProxy()).isEmpty(); }));
    EXPECT_EQ (commandsOf (a->XgetDeviceProxy()), juce::StringArray { "2 mode0 1" });
    // B was flashing and is online, so it is told to stop. C was flashing too, but being offline
    // it gets no command.
    EXPECT_EQ (commandsOf (b->XgetDeviceProxy()), juce::StringArray { "2 mode0 0" });
    EXPECT_TRUE (commandsOf (c->XgetDeviceProxy()).isEmpty());

    // Clears the pointers to the local definition while it still exists.
    for (auto* unit : { a, b, c })
        dynamic_cast<XPelorandDeviceProxy*> (unit->XgetDeviceProxy())->XsetDeviceDefinitionCache (nullptr);
}

TEST_F (XNetworkViewDisplayTest, OpenRequestsReachTheListenersAndDanteNewsRefreshesEveryTileOnce)
{
    auto* unit = addUnit<XPhysicalDevice> (0x41);
    ASSERT_TRUE (showsTiles (1));
    auto* tile = tileOf (unit);

    display->XnvComponentOpenControlRequestHandler (unit, 20, 35);
    display->XnvComponentSimpleDeviceOpenControlRequestHandler (unit, 355, 35);
    EXPECT_EQ (reports.opened, juce::StringArray ({ "dsp 1 20,35", "simple 355,35" }));

    // Both variables start as the opposite of the expected answer, so a handler that left them
    // alone would fail the checks.
    bool opened = true;
    XBaseObject* found = tile;
    display->XguiComponentCheckChildEditorOpenedHandler (tile, opened);
    display->XguiComponentDanteLocateIOObjectRequestHandler (tile, 1, 1, found);
    EXPECT_FALSE (opened);
    EXPECT_EQ (found, nullptr);

    // The Dante news only starts the timer; its one shot redraws the tiles and stops.
    display->XdeviceDanteAddedHandler (unit);
    // Nothing is redrawn within the call itself, so the test first sees the timer running and then
    // waits for it to stop.
    EXPECT_TRUE (display->isTimerRunning());
    ASSERT_TRUE (pumpUntil ([&] { return ! display->isTimerRunning(); }));
}

TEST_F (XNetworkViewDisplayTest, AGoneDisplayHearsNoMoreUnitsAndAnotherStillDoes)
{
    addUnit<XPhysicalDevice> (0x51);
    ASSERT_TRUE (showsTiles (1));
    display.reset();

    // Units come and go after the display went (an address sanitizer run sees any use).
    auto later = std::make_unique<XNetworkViewDisplay>();
    addUnit<XPhysicalDevice> (0x52);
    // Two units are registered by now but one tile is waited for, as 0x51 was announced before
    // this display was built.
    ASSERT_TRUE (pumpUntil ([&] { return later->XgetTiles().size() == 1; }));
    // This display has to take the removal of a unit it does not show without harm, and then still
    // drop the tile of 0x52.
    XPhysicalDeviceManagerTestAccess::XreportProxyRemoved (0x51);
    XPhysicalDeviceManagerTestAccess::XreportProxyRemoved (0x52);
    EXPECT_TRUE (later->XgetTiles().isEmpty());
}

//==============================================================================
class XNetworkViewPanelTest : public XNetworkViewDisplayTest
{
protected:
    // The panel is built on top of the display fixture, which already has a display with the
    // reports listener attached.
    void SetUp() override
    {
        XNetworkViewDisplayTest::SetUp();
        // In a window wider than the panel, as the main window holds it.
        window.setBounds (0, 0, 1004, 600);
        panel = std::make_unique<XNetworkViewPanel>();
        window.addAndMakeVisible (*panel);
        // The display moves to the panel and the fixture's own pointer is null from here on.
        // Helpers that use that pointer, such as showsTiles, tileOf and layOut, must not be called
        // in the panel's tests.
        panel->XsetDisplay (display.release());
        panel->XaddListener (&projects);
        // Set once the display is in place, so that the first layout includes it.
        panel->setBounds (0, 0, 1000, 600);
    }

    void TearDown() override
    {
        // The panel goes before the base fixture releases the constants. The base's own reset then
        // meets a null pointer and does nothing.
        panel.reset();
        XNetworkViewDisplayTest::TearDown();
    }

    // The way to the display for these tests, valid as long as the panel exists.
    XNetworkViewDisplay& shown() { return *panel->display; }

    juce::Component window;
    std::unique_ptr<XNetworkViewPanel> panel;
    ProjectRequests projects;
};

TEST_F (XNetworkViewPanelTest, TheCreateButtonFollowsTheSelectionAndPassesTheUnitsInTheOrderChosen)
{
    // The buttons stand side by side and end 2 short of the panel's right edge: 538 + 130 = 668,
    // then 768, 868 and 968, and 968 + 30 = 998.
    EXPECT_EQ (panel->createButton.getBounds(), juce::Rectangle<int> (538, 2, 130, 30));
    EXPECT_EQ (panel->syncClockButton.getBounds(), juce::Rectangle<int> (668, 2, 100, 30));
    EXPECT_EQ (panel->searchRemoteButton.getBounds(), juce::Rectangle<int> (768, 2, 100, 30));
    EXPECT_EQ (panel->removeOfflineButton.getBounds(), juce::Rectangle<int> (868, 2, 100, 30));
    EXPECT_EQ (panel->refreshButton.getBounds(), juce::Rectangle<int> (968, 2, 30, 30));
    EXPECT_TRUE (panel->refreshButton.isVisible());
    EXPECT_EQ (panel->scrollWindow->getViewedComponent(), panel->display);
    EXPECT_FALSE (panel->createButton.isEnabled());

    auto* a = addUnit<XPhysicalDevice> (0x61);
    auto* b = addUnit<XPhysicalDevice> (0x62);
    auto* c = addUnit<XPhysicalDevice> (0x63);
    ASSERT_TRUE (pumpUntil ([&] { return shown().XgetTiles().size() == 3; }));
    // Runs the layout by hand now that the tiles are there. Two rows need a height of 375, which
    // fits, so the display takes 5 less than the panel both ways.
    panel->resized();
    EXPECT_EQ (shown().getBounds(), juce::Rectangle<int> (0, 0, 995, 595));

    auto tile = [&] (XPhysicalDevice* unit)
    {
        for (auto* t : shown().XgetTiles())
            if (t->XgetPhysicalDevice() == unit)
                return t;

        // The cast gives both returns the same type, as a lambda without a stated return type
        // needs.
        return (XNVDeviceGUIComponent*) nullptr;
    };

    shown().XguiComponentSingleSelectRequestHandler (tile (c));
    EXPECT_TRUE (panel->createButton.isEnabled());
    shown().XguiComponentToggleSelectRequestHandler (tile (a));
    shown().XguiComponentToggleSelectRequestHandler (tile (b));
    clickNow (panel->createButton);
    ASSERT_EQ (projects.requests.size(), 1);
    // C was chosen first, then A and B. That is neither the order of the IDs nor of the tiles, so
    // a sorted list would fail here.
    EXPECT_EQ (projects.requests[0], juce::Array<juce::int64> ({ 0x63, 0x61, 0x62 }));

    // A click on the display's background clears the selection and disables the button.
    shown().mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                         0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &shown(), &shown(), juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false));
    EXPECT_FALSE (panel->createButton.isEnabled());
    EXPECT_TRUE (shown().selection.isEmpty());
    // Clicked while disabled, the button must not add a second request.
    clickNow (panel->createButton);
    EXPECT_EQ (projects.requests.size(), 1);
}

TEST_F (XNetworkViewPanelTest, RemovingOfflineUnitsAsksOnceAndWarnsForEachRefusal)
{
    addUnit<XPhysicalDevice> (0x71, true);
    ASSERT_TRUE (pumpUntil ([&] { return shown().XgetTiles().size() == 1; }));

    // Cancelled: nothing more is asked.
    clickNow (panel->removeOfflineButton);
    // No answer had been queued, and the box then counts as cancelled.
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::yesCancel);
    EXPECT_EQ (boxes.requests[0].message, XLiteral::XgetLiteral (115));

    // Only online units: asked once, nothing removed.
    boxes.answer (1);
    clickNow (panel->removeOfflineButton);
    // The count includes the cancelled box, so this click added one question and no warning.
    EXPECT_EQ (boxes.requests.size(), 2u);
    EXPECT_EQ (shown().XgetTiles().size(), 1);

    // Two offline units no proxy manager holds: one warning each, naming the tile; the walk goes on.
    addUnit<XPhysicalDevice> (0x72, false, "Foyer");
    addUnit<XPhysicalDevice> (0x73, false, "Bar");
    ASSERT_TRUE (pumpUntil ([&] { return shown().XgetTiles().size() == 3; }));
    boxes.answer (1);
    clickNow (panel->removeOfflineButton);
    // The two boxes from before, one more question and two warnings. The question is at index 2,
    // so the warnings are at 3 and 4, in the order the units were added.
    ASSERT_EQ (boxes.requests.size(), 5u);
    EXPECT_EQ (boxes.requests[3].message, XLiteral::XgetLiteral (30) + "Foyer");
    EXPECT_EQ (boxes.requests[4].message, XLiteral::XgetLiteral (30) + "Bar");
}

TEST_F (XNetworkViewPanelTest, ClockSyncAsksForEachPelorandUnitWhoseClockDiffersAndThenResetsIt)
{
    // The two definitions differ in CHECK_CLOCK alone. Both are locals, so the proxies are made to
    // drop them at the end of the test.
    XVarnelDeviceDefinition clocked;
    clocked.CHECK_CLOCK = true;
    XVarnelDeviceDefinition unclocked;

    // One row per reason to set or skip a unit, with the commands its proxy should have recorded
    // by the end.
    struct Unit
    {
        juce::uint64 id;
        XVarnelDeviceDefinition* definition;
        juce::uint32 localFlags;
        bool online;
        juce::StringArray expected;
    };

    // The order is part of the check: the sync has to come before the reset.
    const juce::StringArray syncAndReset { "25 mode0", "0 mode0" };
    const Unit units[] = {
        { 0x81, &clocked, 0x2, true, syncAndReset },  // the one to set
        { 0x82, &clocked, 0x0, true, {} },            // its clock agrees
        { 0x83, &unclocked, 0x2, true, {} },          // no clock to set
        { 0x84, &clocked, 0x2, false, {} },           // offline
        { 0x85, &clocked, 0x2, true, {} },            // the user declines this one
    };

    // Filled in the order of the table, so the same index finds the unit and its row.
    juce::Array<XPhysicalDevice*> added;

    for (const auto& u : units)
    {
        auto* unit = addRecordingUnit<XPelorandPhysicalDevice, XPelorandDeviceProxy> (u.id, "Unit " + juce::String ((int) u.id));
        auto* proxy = dynamic_cast<XPelorandDeviceProxy*> (unit->XgetDeviceProxy());
        proxy->XsetDeviceDefinitionCache (u.definition);
        proxy->XsetProxyOnlineStatus (u.online);
        const juce::ScopedLock lock (proxy->XgetStateLock());
        // Bit 0x2 marks a unit whose clock differs from the computer's; 0x82 has it clear and is
        // passed over.
        proxy->XgetDeviceIDObject()->localStatusFlags = u.localFlags;
        added.add (unit);
    }

    ASSERT_TRUE (pumpUntil ([&] { return shown().XgetTiles().size() == 5; }));

    // Declined at first: nothing at all. The time it names is the computer's in its zone as it
    // is now, changed from UTC+2 to UTC-5 while the program runs and not read again since.
    ScopedTimeZone zone ("Etc/GMT-2");
    // The Etc zones carry the reversed sign, so GMT-2 is two hours ahead of UTC and time 0 reads
    // 02:00. Formatting a time here also makes the program read this zone before it is changed.
    ASSERT_EQ (juce::Time (0).formatted (XUtility::C_timeFormat), "1970-01-01 02:00:00");
    zone.changeUnread ("Etc/GMT+5");
    // The clock is read on both sides of the click, since the time in the message can be any
    // moment between the two.
    const auto before = juce::Time::currentTimeMillis();
    clickNow (panel->syncClockButton);
    const auto after = juce::Time::currentTimeMillis();
    ASSERT_EQ (boxes.requests.size(), 1u);
    const auto prefix = XLiteral::XgetLiteral (259) + "All Devices -> ";
    EXPECT_TRUE (boxes.requests[0].message.startsWith (prefix));
    EXPECT_TRUE (boxes.requests[0].message.endsWith (XLiteral::XgetLiteral (36)));
    // A time in this format is 19 characters long, as "1970-01-01 02:00:00" is.
    const auto named = boxes.requests[0].message.substring (prefix.length(), prefix.length() + 19);
    // The offset is given in seconds, so five hours behind UTC is -18000.
    EXPECT_TRUE (TestTimeZone::textBetween (named, before, after, -5 * 3600)) << named;

    boxes.answer (1);   // all devices
    boxes.answer (1);   // 0x81
    boxes.answer (0);   // 0x85
    clickNow (panel->syncClockButton);
    // One declined box from before, the question for all devices, and one each for 0x81 and 0x85.
    // The other three units are never asked about.
    ASSERT_EQ (boxes.requests.size(), 4u);
    // The names use decimal numbers: 0x81 is 129 and 0x85 is 133.
    EXPECT_TRUE (boxes.requests[2].message.startsWith (XLiteral::XgetLiteral (397) + "Unit 129 -> "));
    EXPECT_TRUE (boxes.requests[2].message.endsWith (XLiteral::XgetLiteral (398)));
    EXPECT_TRUE (boxes.requests[3].message.startsWith (XLiteral::XgetLiteral (397) + "Unit 133 -> "));

    for (int i = 0; i < added.size(); ++i)
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) units[i].id));
        // The unit at 0x85 was asked about and declined, so like the skipped ones it must have
        // recorded nothing.
        EXPECT_EQ (commandsOf (added[i]->XgetDeviceProxy()), units[i].expected);
        dynamic_cast<XPelorandDeviceProxy*> (added[i]->XgetDeviceProxy())->XsetDeviceDefinitionCache (nullptr);
    }
}
