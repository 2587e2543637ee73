/*
 * Checks how the views of the Dante detail grid turn mouse presses, drops and hovering into
 * subscription requests, pending squares, highlights and warnings. A test places detail devices in
 * a container, then opens an editor that builds a box per device through the object factory, so
 * devices have to be placed first. A press on a receive row asks the editor which transmit column
 * lies under the mouse, and the drop that follows ends in a call recorded by the receiving unit.
 * The pending marker and the highlight are kept in the channel models, while the squares belong to
 * the views, so the tests look at both sides. Recording units replace real devices, except where a
 * test needs a unit over a proxy.
 */
#include "model/devices/DeviceFixtures.h"

#include "gui/editors/XBaseEditor.h"
#include "gui/schematic/SchematicFixtures.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUISystemDanteConnectionDetail.h"
#include "gui/toolkit/XMouseMoveEventFilter.h"
#include "model/project/XDanteConnectionDetailContainer.h"
#include "model/project/XSystemIO.h"
#include "model/project/XSystemLink.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/dante/XDanteRefusals.h"
#include "net/XNetworkTimerManager.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "support/TestGui.h"

namespace DanteDetailViews
{
    /** The box of a device in the detail grid: receive rows down the left, transmit columns
        along the top, as the Dante view lays them out. */
    class GridBox : public XGUIConnectivityComponent
    {
    public:
        explicit GridBox (XComponent* model) : XGUIConnectivityComponent (model)
        {
            inputLayoutMode = outputLayoutMode = 5;
            // Read once, at construction: a later change of nextMode leaves existing boxes as they
            // are and shows only after the editor is opened again.
            pointSizeMode = nextMode;
            firstPointOffsetX = 20;
            firstPointOffsetY = 20;
            minimumWidth = maximumWidth = 200;
            minimumHeight = maximumHeight = 200;
        }

        /** The point size mode of boxes made next: the grid, or a label strip. */
        static inline int nextMode = XGUISystemDanteConnectionDetailIO::C_grid;
    };

    /** A canvas that answers the grid's look-ups with what the test says is under a position. */
    class LocatingEditor : public XBaseEditor
    {
    public:
        using XBaseEditor::XBaseEditor;

        // The position is noted before the answer is worked out, so a test can tell a look-up that
        // found nothing from one that was not made.
        void XguiComponentDanteLocateIOObjectRequestHandler (XBaseObject*, int x, int y, XBaseObject*& found) override
        {
            asked.add ({ x, y });
            // With no locate function set the answer is null, which stands for a press between two
            // columns.
            found = locate ? locate (x, y) : nullptr;
        }

        // Belongs to one editor, so it has to be set again after openEditor(), which starts with
        // an empty one.
        std::function<XBaseObject* (int, int)> locate;
        juce::Array<juce::Point<int>> asked;
    };

    using Unit = DeviceFixtures::RecordingDanteUnit<>;
}

using namespace DanteDetailViews;

// Owns the model tree and the editor over it, and swaps the factory's box class for GridBox while
// a test runs. The units are reached through plain pointers, so the list has to be emptied before
// the units are deleted and the fixture used again.
class XGUIDanteConnectionDetailTest : public DeviceFixtures::DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceFixtures::DeviceTest::SetUp();
        XGUIConstant::XinitializeConstant();
        // Registering returns the creator that was there before; it is kept so that TearDown can
        // put it back for other tests in the same process.
        previousBox = XObjectFactory::XregisterClass ("XDVDanteDetailGUIComponent", [] (const void* data) -> XBaseObject*
        {
            // The pointer is taken back to XBaseObject first, because a void pointer may only be
            // cast to the type it was made from; the checked cast to XComponent comes after.
            return new GridBox (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (const_cast<void*> (data))));
        });
    }

    // Undoes SetUp with the views going first, since they point at models that the container
    // holds. The factory entry and nextMode outlive a single test, so both are restored here.
    void TearDown() override
    {
        editor.reset();
        container.reset();
        XObjectFactory::XregisterClass ("XDVDanteDetailGUIComponent", previousBox);
        GridBox::nextMode = XGUISystemDanteConnectionDetailIO::C_grid;
        XMouseMoveEventFilter::XdeleteInstance();
        XGUIConstant::XreleaseConstant();
        DeviceFixtures::DeviceTest::TearDown();
    }

    /** A detail device with a live unit (or none) at a place on the grid. */
    XDanteConnectionDetailDevice* addDevice (juce::uint64 id, const juce::String& name, int x, juce::uint64 rate, bool withUnit = true)
    {
        // Stays null for a device without a unit. Nothing is then added to units, so
        // units.getLast() is the unit of a device added earlier.
        Unit* unit = nullptr;

        if (withUnit)
        {
            unit = addUnit<Unit> (id, true, name);
            // The transmit names are built from the device name, so the first column of "Amp" is
            // "Amp tx1", the text expected later in the recorded connect call.
            unit->report (2, 2, {}, { name + " tx1", name + " tx2" });
            unit->danteRecord().deviceName = name;
            // This is the rate that a drop compares between the two devices; 0 makes it skip the
            // comparison.
            unit->danteRecord().danteSRate = rate;
            // Kept in the order of adding: with Amp added first and Mixer second, units[1] is the
            // receiver.
            units.add (unit);
        }

        return placeDevice (unit, name, x);
    }

    /** A detail device over the unit (or none) at a place on the grid. */
    XDanteConnectionDetailDevice* placeDevice (XPhysicalDevice* unit, const juce::String& name, int x)
    {
        // Held by a unique_ptr until XaddChild takes the released pointer.
        auto device = std::make_unique<XDanteConnectionDetailDevice> (unit);
        device->objectID = 702000;
        device->parent = container->XgetContainerObject();
        device->XobjectInitialize();
        device->viewObjectID = 420001;
        device->XsetNumOfDanteInputOutput (-1, 2, 2);
        device->XsetName (name);
        // Only x differs between devices. At 100 and 500 with a width of 200 the boxes span 100 to
        // 300 and 500 to 700, so they do not overlap.
        device->x = x;
        device->y = 100;
        device->width = device->height = 200;
        // Copied before release() empties the unique_ptr, so the device can still be returned.
        auto* placed = device.get();
        container->XaddChild (device.release());
        return placed;
    }

    // Builds the views for the devices placed so far. Calling it again replaces the editor, so
    // view pointers taken from the earlier one must not be used afterwards.
    void openEditor()
    {
        container->containerWidth = 2000;
        container->containerHeight = 1000;
        editor = std::make_unique<LocatingEditor> (container.get());
        editor->setSize (2000, 1000);
        editor->XinstantiateContainerGUIComponent();
    }

    // Finds the view through the model's componentID, so it needs an open editor. The result is
    // null when the child is not a connectivity box.
    XGUIConnectivityComponent* boxOf (XBaseObject* device) { return dynamic_cast<XGUIConnectivityComponent*> (editor->XgetChildComponent (device->componentID)); }
    // The index counts from 0: row 1 is the channel that a message to the user calls "Input 2".
    // The box itself must exist, as it is dereferenced unchecked.
    XGUISystemDanteConnectionDetailIO* receiveBar (XBaseObject* device, int i)  { return dynamic_cast<XGUISystemDanteConnectionDetailIO*> (boxOf (device)->inputPoints[i]); }
    XGUISystemDanteConnectionDetailIO* transmitBar (XBaseObject* device, int i) { return dynamic_cast<XGUISystemDanteConnectionDetailIO*> (boxOf (device)->outputPoints[i]); }

    // Goes from a view to its channel model, where the pending marker and the highlight flag are
    // kept.
    static XSystemDanteConnectionDetailIO* channel (XGUIIO* view) { return dynamic_cast<XSystemDanteConnectionDetailIO*> (view->model); }

    /** A press on a view at a local position with the buttons. */
    static void press (juce::Component& view, juce::ModifierKeys mods = SchematicFixtures::leftButton)
    {
        // The fixed offset of 3 in both directions is what the first test adds when it works out
        // the canvas position.
        view.mouseDown (SchematicFixtures::mouseEvent (view, { 3.0f, 3.0f }, mods, { 3.0f, 3.0f }));
    }

    std::unique_ptr<XDanteConnectionDetailContainer> container { std::make_unique<XDanteConnectionDetailContainer>() };
    // Declared after the container, so it is also destroyed before it if TearDown has not reset
    // it.
    std::unique_ptr<LocatingEditor> editor;
    juce::Array<Unit*> units;
    XObjectFactory::XCreator previousBox;
};

TEST_F (XGUIDanteConnectionDetailTest, APressInTheGridSubscribesAfterTheSamplingRateCheck)
{
    // pendingAfter is a code and not the marker itself, because the column's x is known only once
    // the views are built.
    struct Case { juce::uint64 transmitRate, receiveRate; bool receiverHasUnit; bool sent; int pendingAfter; };
    const Case cases[] = {
        { 48000, 48000, true,  true,  -2 },   // -2: the transmit column's x
        { 0,     96000, true,  true,  -2 },   // a rate of 0 skips the check
        { 48000, 96000, true,  false, -1 },   // mismatch: nothing sent, square removed
        { 48000, 48000, false, false, -2 },   // no receiving unit: the square stays
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.transmitRate) + " " + juce::String (c.receiveRate) + (c.receiverHasUnit ? "" : " no unit"));
        // Each round starts from nothing: views before models, and the unit list before the
        // manager that is deleted next. IDs 1 and 2 are used again in each round, and the log and
        // message counts expect a clean start.
        editor.reset();
        container = std::make_unique<XDanteConnectionDetailContainer>();
        units.clear();
        XPhysicalDeviceManager::XdeleteInstance();
        clearLog();
        boxes.requests.clear();

        auto* amp = addDevice (1, "Amp", 100, c.transmitRate);
        auto* mixer = addDevice (2, "Mixer", 500, c.receiveRate, c.receiverHasUnit);
        openEditor();

        auto* row = receiveBar (mixer, 1);
        auto* column = transmitBar (amp, 0);
        ASSERT_NE (row, nullptr);
        ASSERT_NE (column, nullptr);
        EXPECT_EQ (row->layoutOrientation, XGUISystemDanteConnectionDetailIO::C_grid);
        // The answer ignores the position, so the test does not depend on where the column is laid
        // out; the position asked for is checked separately.
        editor->locate = [column] (int, int) { return column; };
        press (*row);

        // The canvas is asked at the press position on the canvas.
        ASSERT_EQ (editor->asked.size(), 1);
        // Box position plus row position plus the press offset of 3 gives canvas coordinates.
        EXPECT_EQ (editor->asked[0], juce::Point<int> (boxOf (mixer)->x + row->x + 3, boxOf (mixer)->y + row->y + 3));

        const int expectedPending = c.pendingAfter == -2 ? column->x : -1;
        // The marker holds the x of the transmit column, which together with the row gives the
        // crossing where the square is shown.
        EXPECT_EQ (channel (row)->pendingSubscriptionMarker, expectedPending);
        EXPECT_EQ (row->pendingSquare != nullptr, expectedPending >= 1);

        // Without a receiving unit the last entry in units would be Amp's, so the check would look
        // at the wrong device.
        if (c.receiverHasUnit)
        {
            // The call names the receive channel by its index, 1, but the transmitter by device
            // name and channel name: "Amp" and "Amp tx1".
            EXPECT_EQ (units.getLast()->calls, c.sent ? juce::StringArray { "connect 1 Amp Amp tx1" } : juce::StringArray());
        }

        if (c.sent || ! c.receiverHasUnit)
            EXPECT_TRUE (boxes.requests.empty());
        else
        {
            EXPECT_EQ (countLog ("XGUISystemDanteConnectionDetailIO::XhandleDropItem: mismatch on sampling rate :48000->96000"), 1);
            ASSERT_EQ (boxes.requests.size(), 1u);
            EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
            // Only the end is compared, with the transmit rate before the receive rate; the
            // wording in front may change freely.
            EXPECT_TRUE (boxes.requests[0].message.endsWith ("48000 -- 96000")) << boxes.requests[0].message;
            EXPECT_EQ (channel (column)->pendingSubscriptionMarker, -1);
        }
    }
}

TEST_F (XGUIDanteConnectionDetailTest, PressesAndDropsThatFindNoChannelDoNothing)
{
    auto* amp = addDevice (1, "Amp", 100, 48000);
    auto* mixer = addDevice (2, "Mixer", 500, 48000);
    openEditor();
    auto* row = receiveBar (mixer, 0);

    // Between two columns: the canvas finds nothing.
    press (*row);
    // One look-up was made, so the press did reach the canvas and it was the empty answer that
    // stopped it.
    EXPECT_EQ (editor->asked.size(), 1);
    EXPECT_EQ (channel (row)->pendingSubscriptionMarker, -1);
    EXPECT_TRUE (units[1]->calls.isEmpty());

    // A point that is not a channel view.
    XGUIIO stranger (nullptr);
    // Handed straight to the drop handler, since the canvas look-up is not what is tested here.
    row->XhandleDropItem (&stranger);
    EXPECT_EQ (countLog ("XGUISystemDanteConnectionDetailIO::XhandleDropItem: Invalid IO point"), 1);

    // A channel that belongs to no device.
    XSystemDanteConnectionDetailIO loose;
    loose.direction = 1;
    // Unlike the stranger, this is a channel view, so it gets past the type check and fails later,
    // when its device is needed. That is why a different log line is expected.
    XGUISystemDanteConnectionDetailIO looseView (&loose);
    row->XhandleDropItem (&looseView);
    EXPECT_EQ (countLog ("Error obtaining IO information. Dante Config Abort!"), 1);
    EXPECT_TRUE (units[1]->calls.isEmpty());
    juce::ignoreUnused (amp);
}

TEST_F (XGUIDanteConnectionDetailTest, LabelsAcceptOneSubscriptionShowItAndLeaveLinksToTheGrid)
{
    auto* amp = addDevice (1, "Amp", 100, 48000);
    auto* mixer = addDevice (2, "Mixer", 500, 48000);

    // Makes a label view through the factory with no editor or box around it, and the caller owns
    // it. The orientation is set before the data is read from the model.
    auto label = [] (RUZ* point, int orientation)
    {
        auto view = std::unique_ptr<XGUISystemDanteConnectionDetailIO> (dynamic_cast<XGUISystemDanteConnectionDetailIO*> (
            XBaseObject::XcreateObject (501112, nullptr, point)));
        view->layoutOrientation = orientation;
        view->XobtainDataFromModel();
        return view;
    };

    auto transmit = label (amp->outputPoints[0], XGUISystemDanteConnectionDetailIO::C_transmitLabel);
    auto receive = label (mixer->inputPoints[0], XGUISystemDanteConnectionDetailIO::C_receiveLabel);
    ASSERT_NE (transmit, nullptr);
    ASSERT_NE (receive, nullptr);

    EXPECT_TRUE (receive->XisDropOkay (amp->outputPoints[0]));
    receive->RUZAddDanteConnectionName ("Amp tx1@Amp");
    receive->RUZAddDanteConnectionName ("Amp tx2@Amp");
    EXPECT_EQ (receive->getTooltip(), "Amp tx1@Amp\nAmp tx2@Amp");
    EXPECT_EQ (transmit->getTooltip(), "");
    // A receive label that already shows a source refuses another, although the same drop was
    // accepted before the names were added.
    EXPECT_FALSE (receive->XisDropOkay (amp->outputPoints[0]));
    EXPECT_TRUE (transmit->XisDropOkay (mixer->inputPoints[0]));

    // A subscribed receive label carries the grey arrow; hovered in the grid, labels turn red.
    receive->setSize (20, 12);
    // The view has its own width and height besides the component's size, so both are set before
    // painting.
    receive->width = 20;
    receive->height = 12;
    EXPECT_TRUE (TestImages::hasColour (TestImages::paintInto (20, 12, [&] (juce::Graphics& g) { receive->paint (g); }), juce::Colours::lightgrey));
    receive->RUZClearDanteConnectionName();
    EXPECT_EQ (receive->getTooltip(), "");
    EXPECT_TRUE (receive->XisDropOkay (amp->outputPoints[0]));

    // Paints afresh on each call, so the same lambda shows the label before and during hovering.
    const auto image = [&transmit] { return TestImages::paintInto (transmit->width, transmit->height, [&] (juce::Graphics& g) { transmit->paint (g); }); };
    EXPECT_FALSE (TestImages::hasColour (image(), juce::Colours::red));
    // Takes the channel model and not a view; the label picks the state up from the model when it
    // paints.
    XGUISystemDanteConnectionDetailIO::XsetHover (amp->outputPoints[0], true);
    EXPECT_TRUE (TestImages::hasColour (image(), juce::Colours::red));
    XGUISystemDanteConnectionDetailIO::XsetHover (amp->outputPoints[0], false);

    // Labels build no subscription views, neither for a new subscription nor for those that
    // existed when the strip was opened: those live in the grid.
    XSystemDanteConnectionDetailLink link;
    transmit->RUZNewOutputSourceLinkCreatedHandler (&link, amp->componentID, 0, mixer->componentID, 0);
    EXPECT_TRUE (transmit->outputLinks.isEmpty());

    // Made in the model while no editor is open, so the next two openings show what is built for a
    // subscription that already exists.
    ASSERT_NE (amp->outputPoints[1]->XcreateNewOutputLink (amp->componentID, 1, mixer->componentID, 1), nullptr);
    // Has to be set before openEditor(), as the boxes read it while they are constructed.
    GridBox::nextMode = XGUISystemDanteConnectionDetailIO::C_transmitLabel;
    openEditor();
    auto* strip = transmitBar (amp, 1);
    ASSERT_NE (strip, nullptr);
    EXPECT_EQ (strip->layoutOrientation, XGUISystemDanteConnectionDetailIO::C_transmitLabel);
    EXPECT_TRUE (strip->outputLinks.isEmpty());

    GridBox::nextMode = XGUISystemDanteConnectionDetailIO::C_grid;
    openEditor();
    // The same link that gave the strip no view gives the grid exactly one, so the orientation
    // decides and not the model. The strip pointer from the earlier editor is no longer valid
    // here.
    EXPECT_EQ (transmitBar (amp, 1)->outputLinks.size(), 1);
}

TEST_F (XGUIDanteConnectionDetailTest, ASubscriptionIsASquareAtTheCrossingThatAClickAsksToDrop)
{
    using C = XGUIConstant;
    auto* amp = addDevice (1, "Amp", 100, 48000);
    auto* mixer = addDevice (2, "Mixer", 500, 48000);
    openEditor();

    // A pending subscription, then the units report it and the container makes the link.
    auto* row = receiveBar (mixer, 1);
    auto* column = transmitBar (amp, 0);
    editor->locate = [column] (int, int) { return column; };
    press (*row);
    ASSERT_NE (row->pendingSquare, nullptr);

    // The recording unit only notes the connect call, so the test makes the link itself, as a
    // report from the units would.
    ASSERT_NE (amp->outputPoints[0]->XcreateNewOutputLink (amp->componentID, 0, mixer->componentID, 1), nullptr);
    ASSERT_EQ (column->outputLinks.size(), 1);
    auto* square = dynamic_cast<XGUISystemDanteConnectionDetailLink*> (column->outputLinks[0]);
    ASSERT_NE (square, nullptr);
    // The new link takes over from the pending square: the view is gone and the marker is back at
    // -1, so the crossing is not drawn twice.
    EXPECT_EQ (row->pendingSquare, nullptr);
    EXPECT_EQ (channel (row)->pendingSubscriptionMarker, -1);

    const auto bounds = square->getPath().getBounds().toNearestInt();
    // The left edge comes from the transmit column and the top edge from the receive row, each
    // offset by its own box; the square is 12 by 12.
    EXPECT_EQ (bounds, juce::Rectangle<int> (boxOf (amp)->x + column->x, boxOf (mixer)->y + row->y, 12, 12));
    EXPECT_EQ (square->getFill().colour, C::C_danteConnectionLinkColour);
    EXPECT_TRUE (square->hitTest (0, 0));

    // Hovering the square lights both channels.
    square->mouseEnter (SchematicFixtures::mouseEvent (*square, {}, {}, {}));
    EXPECT_TRUE (channel (column)->highlighted);
    EXPECT_TRUE (channel (row)->highlighted);
    square->mouseExit (SchematicFixtures::mouseEvent (*square, {}, {}, {}));
    EXPECT_FALSE (channel (column)->highlighted);
    EXPECT_FALSE (channel (row)->highlighted);

    // A right click does nothing; a left click asks the receiving unit and shows it pending.
    units[1]->calls.clear();
    // The request is sent on the release of the button. The earlier connect call was cleared, so
    // what is recorded from here on comes from these clicks.
    auto release = [square] (juce::ModifierKeys mods) { square->mouseUp (SchematicFixtures::mouseEvent (*square, { 2.0f, 2.0f }, mods, { 2.0f, 2.0f })); };
    release (SchematicFixtures::rightButton);
    EXPECT_TRUE (units[1]->calls.isEmpty());
    release (SchematicFixtures::leftButton);
    EXPECT_EQ (units[1]->calls, (juce::StringArray { "clear 1" }));
    // The link stays in the model and is only flagged; the click asks for the removal and does not
    // carry it out.
    EXPECT_EQ (dynamic_cast<XSystemDanteConnectionDetailLink*> (square->model)->removalPending, 1);
    EXPECT_EQ (square->getFill().colour, C::C_danteConnectionLinkInProgressColour);

    // Selecting the whole square shows the selection colour.
    for (int i = 0; i < square->cornerCount; ++i)
        square->cornerSelected[i] = true;

    square->XsetSelectState (true);
    EXPECT_EQ (square->getFill().colour, C::C_highlightedLinkColour);
    EXPECT_EQ (square->getStrokeType().getStrokeThickness(), 4.0f);
    square->XsetSelectState (false);
    EXPECT_EQ (square->getFill().colour, C::C_networkLinkColour);
    EXPECT_EQ (square->getStrokeType().getStrokeThickness(), 1.0f);
}

TEST_F (XGUIDanteConnectionDetailTest, ThePendingSquareGoesWithAnyReportOrRefusalOfItsChannelsSubscription)
{
    // The Dante integration and its proxies, as in the program (until the test ends).
    struct Integration
    {
        // Joins the proxy manager to the Dante hub. The object is local to the test body, so its
        // destructor runs before TearDown, while the editor and container still exist.
        Integration() { XDanteBase::XgetInstance().XaddNetworkListener (&XDanteDeviceProxyManager::XgetInstance()); }

        ~Integration()
        {
            // The units go first because one of them works on a proxy that is deleted further
            // down.
            XPhysicalDeviceManager::XdeleteInstance();

            // Asks for an existing hub so as not to create one just for leaving it. The listener
            // has to be removed before the proxy manager is deleted, or the hub would keep a
            // dangling pointer.
            if (auto* hub = XDanteBase::XgetInstanceIfExists())
                hub->XremoveNetworkListener (XDanteDeviceProxyManager::XgetInstanceIfExists());

            XDanteBase::XstopDanteProcessing();
            XDanteDeviceProxyManager::XdeleteInstance();
            drainMessageQueue();
        }
    } integration;

    struct Case
    {
        const char* what;
        bool refused;   // the receiver's own proxy, refused (the integration has no record of it); else a foreign clear
    };

    // Counts on across the rounds instead of resetting the manager: the first round uses 10 and
    // 11, the second 12 and 13.
    juce::uint64 id = 10;

    // The message boxes are not cleared between rounds, so the single message expected at the end
    // covers both: one for the refusal and none for the foreign clear.
    for (const auto& c : { Case { "drop, then refusal", true }, Case { "drop, then a foreign clear", false } })
    {
        SCOPED_TRACE (c.what);
        editor.reset();
        container = std::make_unique<XDanteConnectionDetailContainer>();
        units.clear();
        auto* amp = addDevice (id++, "Amp", 100, 48000);
        XDanteConnectionDetailDevice* mixer = nullptr;

        if (c.refused)
        {
            // A Dante unit over its proxy, as the manager makes it for a reported device.
            auto& manager = XDanteDeviceProxyManager::XgetInstance();
            // The ID makes the name unique; in this round it is "Mixer-11".
            const juce::String name = "Mixer-" + juce::String ((juce::int64) id);
            manager.XdeviceIdentityUpdateHandler (name, "Maker", 1, "Box", 2, "1.0");
            manager.XdeviceNumberOfDanteIOUpdateHandler (name, 2, 2);
            auto* proxy = manager.XgetProxyByName (name);
            ASSERT_NE (proxy, nullptr);
            auto* unit = new XDantePhysicalDevice (proxy);
            unit->XobjectInitialize();
            XPhysicalDeviceManagerTestAccess::XadoptUnit (id, unit);
            // placeDevice is used because this unit is not a recording one; units then holds only
            // Amp's.
            mixer = placeDevice (unit, name, 500);
            ++id;
        }
        else
        {
            mixer = addDevice (id++, "Mixer", 500, 48000);
        }

        openEditor();
        auto* row = receiveBar (mixer, 1);
        auto* column = transmitBar (amp, 0);
        ASSERT_NE (row, nullptr);
        ASSERT_NE (column, nullptr);
        editor->locate = [column] (int, int) { return column; };
        press (*row);
        ASSERT_NE (row->pendingSquare, nullptr) << "the drop shows its square";

        if (! c.refused)
        {
            // Another program clears the channel: the unit reports it as it is.
            EXPECT_EQ (units.getLast()->calls, juce::StringArray { "connect 1 Amp Amp tx1" });
            mixer->XdeviceDanteReceiveConnectionChanged (false, 1, {});
        }

        // The refusal arrives through the message queue, which is why the square could still be
        // seen right after the press. Without draining, the checks below would come too early.
        drainMessageQueue();
        EXPECT_EQ (row->pendingSquare, nullptr);
        EXPECT_EQ (channel (row)->pendingSubscriptionMarker, -1);
        EXPECT_TRUE (column->outputLinks.isEmpty()) << "no subscription to draw";
    }

    // The refusal was told to the user.
    EXPECT_EQ (boxes.requests.size(), 1u) << boxes.messages().joinIntoString ("\n");
}

TEST_F (XGUIDanteConnectionDetailTest, ADropFromADeviceWhoseNameAnotherDeviceCarriesNowSendsNothingAndIsTold)
{
    // The proxies, and the network tick an online one joins, until the test ends.
    struct Proxies
    {
        // Same order as above, units before proxies, but with no hub to leave. The network tick is
        // shut down last, after the queued messages have been handled.
        ~Proxies()
        {
            XPhysicalDeviceManager::XdeleteInstance();
            XDanteDeviceProxyManager::XdeleteInstance();
            drainMessageQueue();
            XNetworkTimerManager::XshutdownInstance();
        }
    } proxies;

    // "Amp", ID 7, a Dante unit over its proxy as the manager makes it for a reported device.
    auto& manager = XDanteDeviceProxyManager::XgetInstance();
    const juce::uint8 mac7[6] { 0, 0x1d, 0xc1, 0, 0, 7 }, mac9[6] { 0, 0x1d, 0xc1, 0, 0, 9 };
    manager.XdeviceIdentityUpdateHandler ("Amp", "Maker", 1, "Box", 2, "1.0");
    manager.XdeviceNumberOfDanteIOUpdateHandler ("Amp", 2, 2);
    manager.XdeviceInterfaceUpdateHandler ("Amp", 7, 1, 0, mac7, 0x0a000007);
    manager.XdeviceInterfaceOnlineStatusUpdateHandler ("Amp", 7, 0, true, 1000);
    // A unit over a proxy gets no names from addDevice, so the channel name expected in the
    // connect call is reported here.
    manager.XdeviceDanteTransmitChannelNameChangedHandler ("Amp", 0, "Amp tx1", "");
    auto* proxy = manager.XgetProxyByDeviceID (7);
    ASSERT_NE (proxy, nullptr);
    auto* unit = new XDantePhysicalDevice (proxy);
    unit->XobjectInitialize();
    XPhysicalDeviceManagerTestAccess::XadoptUnit (7, unit);
    auto* amp = placeDevice (unit, "Amp", 100);
    auto* mixer = addDevice (2, "Mixer", 500, 48000);
    openEditor();
    auto* row = receiveBar (mixer, 1);
    auto* column = transmitBar (amp, 0);
    ASSERT_TRUE (row != nullptr && column != nullptr);
    editor->locate = [column] (int, int) { return column; };

    // While the name is its own: subscribed.
    press (*row);
    EXPECT_EQ (units.getLast()->calls, juce::StringArray { "connect 1 Amp Amp tx1" });
    units.getLast()->calls.clear();
    // Removes the marker of the first drop, so that the -1 checked after the second one says
    // something about that drop.
    channel (row)->XclearPendingSubscription();

    // "Amp" goes; ID 9 reports under its name: a drop sends nothing, and the user hears why.
    manager.XdeviceOnlineStatusUpdateHandler ("Amp", false);
    manager.XdeviceInterfaceUpdateHandler ("Amp", 9, 1, 0, mac9, 0x0a000009);
    manager.XdeviceInterfaceOnlineStatusUpdateHandler ("Amp", 9, 0, true, 1000);
    // Messages caused by the change of devices are handled and then thrown away, leaving only what
    // the second press reports.
    drainMessageQueue();
    boxes.requests.clear();
    press (*row);
    // The column still belongs to device 7, but a subscription names its source by device name,
    // and "Amp" now belongs to device 9.
    EXPECT_TRUE (units.getLast()->calls.isEmpty()) << units.getLast()->calls.joinIntoString ("|");
    EXPECT_EQ (channel (row)->pendingSubscriptionMarker, -1) << "no square for what was not sent";
    drainMessageQueue();
    // Receive index 1 reads as "Input 2". The arguments are the name, the ID that carries it now,
    // 9, and the ID of the device dropped from, 7.
    EXPECT_EQ (boxes.messages(), juce::StringArray (XDanteRefusals::XheadingText() + "\n\"Mixer\" Input 2, subscription: "
                                                    + XLiteral::XformatLiteral (XMessageRow::danteSourceNameElsewhere, { "Amp", "9", "7" })));
}

TEST_F (XGUIDanteConnectionDetailTest, HoveringTheGridFollowsTheMouseThroughTheFilterAndEndsOnExit)
{
    auto* amp = addDevice (1, "Amp", 100, 48000);
    auto* mixer = addDevice (2, "Mixer", 500, 48000);
    openEditor();
    auto* row = receiveBar (mixer, 0);
    auto* first = transmitBar (amp, 0);
    auto* second = transmitBar (amp, 1);
    XBaseObject* under = first;
    // Captured by reference, so assigning to under changes the answer without setting the function
    // again.
    editor->locate = [&under] (int, int) { return under; };

    row->mouseEnter (SchematicFixtures::mouseEvent (*row, { 5.0f, 5.0f }, {}, { 5.0f, 5.0f }));
    EXPECT_TRUE (channel (row)->highlighted);
    EXPECT_TRUE (channel (first)->highlighted);
    // Entering looks the column up at once; only moves wait in the filter.
    EXPECT_EQ (row->hoveredPoint.getComponent(), first);

    // Moves are posted to the filter, which delivers the last one.
    row->mouseMove (SchematicFixtures::mouseEvent (*row, { 30.0f, 5.0f }, {}, { 30.0f, 5.0f }));
    EXPECT_TRUE (XMouseMoveEventFilter::XgetInstance()->XisEventPending());
    // Changed after the move was posted but before it is delivered, so the highlight below shows
    // that the look-up is made at delivery.
    under = second;
    // Called by hand, so the test does not wait for the timer.
    XMouseMoveEventFilter::XgetInstance()->timerCallback();
    EXPECT_FALSE (channel (first)->highlighted);
    EXPECT_TRUE (channel (second)->highlighted);

    under = nullptr;
    // Goes past the filter straight to the handler; an empty answer drops the old highlight and
    // the remembered point.
    row->XmouseFilterEventHandler (QUELTO_MOUSE_EVENT_MOVE_RESIZE, 1, 1, 0, 0);
    EXPECT_FALSE (channel (second)->highlighted);
    EXPECT_EQ (row->hoveredPoint.getComponent(), nullptr);

    // Leaving cancels the pending move and clears every flag.
    under = first;
    row->XmouseFilterEventHandler (QUELTO_MOUSE_EVENT_MOVE_RESIZE, 1, 1, 0, 0);
    // Leaves a move waiting, so that the exit has something to cancel. Delivered after the exit,
    // it would light the channels again.
    row->mouseMove (SchematicFixtures::mouseEvent (*row, { 30.0f, 5.0f }, {}, { 30.0f, 5.0f }));
    row->mouseExit (SchematicFixtures::mouseEvent (*row, { 30.0f, 5.0f }, {}, { 30.0f, 5.0f }));
    EXPECT_FALSE (XMouseMoveEventFilter::XgetInstance()->XisEventPending());
    EXPECT_FALSE (channel (row)->highlighted);
    EXPECT_FALSE (channel (first)->highlighted);

    // A hovered channel whose view goes away is forgotten, not called.
    row->mouseEnter (SchematicFixtures::mouseEvent (*row, { 5.0f, 5.0f }, {}, { 5.0f, 5.0f }));
    // The views go while the hover is still active. The later reset in TearDown then finds no
    // editor and does nothing.
    editor.reset();
}
