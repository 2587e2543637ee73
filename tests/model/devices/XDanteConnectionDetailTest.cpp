/*
 * Checks how a Dante detail device passes channel events on to its listeners, and how a container
 * of such devices turns subscription texts like "Mic@Stage" into cables between channels. The grid
 * tests add devices built on recording units, put changed texts into a unit, raise the matching
 * event on the device by hand, and then read the cables back as one sorted string. A device needs
 * its channels, names and texts before it joins the container, because joining already draws
 * cables. The container owns what is added to it, so the tests hold borrowed pointers.
 */
#include "model/devices/DeviceFixtures.h"
#include "model/devices/XDanteDevice.h"
#include "model/project/XDanteConnectionDetailContainer.h"

using namespace DeviceFixtures;

namespace XDanteConnectionDetailTestHelpers
{
    /** Hears the channel events of detail devices ("in 3 2" = input change 3, channel 2). */
    struct HeardEvents : public XDanteConnectionListener,
                         public XDanteDetailListener
    {
        // The change type is written as its plain number, so an event with the wrong type, side or
        // channel gives a different text. A transmit rename of channel 3 must read "out 7 3", for
        // example, and nothing else.
        void XdanteConnectionInputModifiedHandler (QueltoDanteConnectionChangeType t, XBaseDevice*, int c) override  { heard ("in", t, c); }
        void XdanteConnectionOutputModifiedHandler (QueltoDanteConnectionChangeType t, XBaseDevice*, int c) override { heard ("out", t, c); }
        void XdanteDeviceDetailUpdatedHandler() override { events.add ("detail"); }

        void heard (const char* side, int type, int channel)
        {
            events.add (juce::String (side) + " " + juce::String (type) + " " + juce::String (channel));

            // The callback runs after the event is stored. A listener that removes itself inside
            // onHeard therefore still has the event that made it leave.
            if (onHeard)
                onHeard();
        }

        juce::StringArray events;
        std::function<void()> onHeard;
    };

    /** Counts the change messages of a broadcaster. */
    struct ChangeCounter : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    /** Remembers what a point shows as its subscription text. */
    struct PointText : public RUZListener
    {
        void RUZNewInputAndOutputSourceLinkCreatedHandler (XBaseObject*, juce::uint16, int, juce::uint16, int) override {}
        void RUZNewOutputSourceLinkCreatedHandler (XBaseObject*, juce::uint16, int, juce::uint16, int) override {}
        void RUZInputAndOutputSourceLinkDeletedHandler (XBaseObject*) override {}
        void RUZOutputSourceLinkDeletedHandler (XBaseObject*) override { ++deleted; }
        void RUZClearDanteConnectionName() override { text.clear(); }
        // Texts are joined with a line break instead of replaced, so that a text added twice
        // without a clear in between shows up: "New@Stage" would become two lines and fail a
        // comparison with the single text.
        void RUZAddDanteConnectionName (const juce::String& t) override { text = text.isEmpty() ? t : text + "\n" + t; }

        juce::String text;
        int deleted = 0;
    };
}

using namespace XDanteConnectionDetailTestHelpers;

class XDanteConnectionDetailTest : public DeviceTest
{
protected:
    /** The unit of a detail device reports new channel texts. */
    static void reportTexts (XDanteConnectionDetailDevice* device, XDanteDeviceProxy::PerChannel<juce::String> XDanteDeviceProxy::*field,
                             const juce::StringArray& texts)
    {
        // The cast result is used unchecked, so the device must be one whose mapped unit is a
        // RecordingDanteUnit<>, as addDetailDevice makes them.
        auto* unit = dynamic_cast<RecordingDanteUnit<>*> (device->mappedUnit);
        // This fills the unit's side only. The tests call the matching XdeviceDante... handler on
        // the device themselves afterwards, which is what lets the container take up the new
        // texts.
        unit->copyInto ((*unit->dante).*field, texts);
    }

    /** A detail device for a live Dante unit, as the Dante view makes it. */
    XDanteConnectionDetailDevice* addDetailDevice (XDanteConnectionDetailContainer& container, juce::uint64 id, const juce::String& danteName,
                                                   int receive, int transmit, juce::StringArray transmitNames,
                                                   juce::StringArray transmitLabels, juce::StringArray subscriptions, bool online = true)
    {
        // The unit gets its channel counts, names, labels and subscriptions before a device is
        // built on it, because XupdateDanteIONamesFromPhysicalDevice further down takes the
        // device's channels from the unit.
        auto* unit = addUnit<RecordingDanteUnit<>> (id, online, danteName);
        unit->report (receive, transmit, {}, transmitNames, transmitLabels);
        unit->danteRecord().deviceName = danteName;
        unit->copyInto (unit->dante->receiveConnectionNames, subscriptions);

        auto device = std::make_unique<XDanteConnectionDetailDevice> (unit);
        device->objectID = 702000;
        device->parent = container.XgetContainerObject();
        device->XobjectInitialize();
        device->viewObjectID = 420001;
        // The counts come back from the unit through the two reference arguments and go straight
        // into the device's points. A unit reported with 16 receive and 8 transmit channels gives
        // 16 inputs and 8 outputs.
        int inputs = 0, outputs = 0;
        device->XupdateDanteIONamesFromPhysicalDevice (inputs, outputs);
        device->XsetNumOfDanteInputOutput (-1, inputs, outputs);
        // Both names are set before the device joins the container. The container writes the name
        // into its log when adding, and subscriptions such as "Mic@Stage" have to find the device
        // by its Dante name at that moment.
        device->XsetName (danteName);
        device->danteName = danteName;
        // The raw pointer is kept because release() empties the unique_ptr. From XaddChild on the
        // container owns the device, and the returned pointer is valid only as long as the device
        // stays alive there.
        auto* placed = device.get();
        container.XaddChild (device.release());
        return placed;
    }

    static juce::StringArray linksOf (XDanteConnectionDetailContainer& container)
    {
        // The walk goes over the output side only, where one output can hold several links. A
        // cable reads as "Stage:0->Desk:2", from output 0 of Stage to input 2 of Desk. A link held
        // twice would be listed twice, so comparing the whole string also catches doubled cables.
        juce::StringArray links;

        for (auto* child : container.children)
            if (auto* device = dynamic_cast<XDanteConnectionDetailDevice*> (child))
                for (int j = 0; j < device->outputPoints.size(); ++j)
                    for (auto* item : device->outputPoints[j]->outputLinks)
                        if (auto* link = dynamic_cast<XLink*> (item))
                        {
                            // The destination pointer may be null or of another type. Such a link
                            // is still listed, as "(no destination)", so that a cable leading
                            // nowhere fails the comparison instead of vanishing from it.
                            auto* destination = dynamic_cast<XNamedComponent*> (link->destinationComponent);
                            links.add (device->name + ":" + juce::String (j) + "->" + (destination != nullptr ? destination->name : juce::String ("(no destination)"))
                                       + ":" + juce::String (link->destinationIndex));
                        }

        // Sorting, here without regard to case, makes the expected strings independent of the
        // order in which devices were added or cables drawn.
        links.sort (true);
        return links;
    }
};

//==============================================================================
TEST_F (XDanteConnectionDetailTest, ChannelEventsReachTheListenersWithTheirChangeTypes)
{
    XDanteConnectionDetailContainer container;
    auto* device = addDetailDevice (container, 1, "Amp", 16, 8, {}, {}, {});
    EXPECT_EQ (device->XgetNumIOPoints (13, 0), 16);
    EXPECT_EQ (device->XgetNumIOPoints (13, 1), 8);
    EXPECT_EQ (device->XgetNumIOPoints (9, 0), 0);
    EXPECT_EQ (device->XgetNetworkViewGUIObjectID(), 410007);

    HeardEvents heard;
    ChangeCounter changes;
    device->XaddConnectionListener (&heard);
    device->XaddDetailListener (&heard);
    device->addChangeListener (&changes);

    // Each row raises one event and names the one text it must give. Types 0 to 6 belong to the
    // input side and 7 to 15 to the output side. The leading bool of a handler selects a second
    // type for the same kind of change: a transmit name gives 7 with false and 12 with true. The
    // last number tells whether a change message must go out as well, which is so for names,
    // labels and transmit mutes but not for enabled states, sampling rates, receive mutes or
    // connections.
    struct Case { std::function<void()> event; const char* expected; int changeMessages; };
    const Case cases[] = {
        { [&] { device->XdeviceDanteTransmitNameChanged (false, 3, "x"); }, "out 7 3", 1 },
        { [&] { device->XdeviceDanteTransmitNameChanged (true, 3, "x"); }, "out 12 3", 1 },
        { [&] { device->XdeviceDanteTransmitLabelChanged (false, 1, "x"); }, "out 8 1", 1 },
        { [&] { device->XdeviceDanteTransmitLabelChanged (true, 1, "x"); }, "out 13 1", 1 },
        { [&] { device->XdeviceDanteTransmitEnabledChanged (false, 2, true); }, "out 11 2", 0 },
        { [&] { device->XdeviceDanteTransmitEnabledChanged (true, 2, true); }, "out 15 2", 0 },
        { [&] { device->XdeviceDanteTransmitMuteChanged (false, 0, true); }, "out 9 0", 1 },
        { [&] { device->XdeviceDanteTransmitMuteChanged (true, 0, true); }, "out 14 0", 1 },
        { [&] { device->XdeviceDanteTransmitSamplingChanged (4, 48000); }, "out 10 4", 0 },
        { [&] { device->XdeviceDanteReceiveNameChanged (false, 5, "x"); }, "in 0 5", 1 },
        { [&] { device->XdeviceDanteReceiveNameChanged (true, 5, "x"); }, "in 4 5", 1 },
        { [&] { device->XdeviceDanteReceiveMuteChanged (false, 6, true); }, "in 1 6", 0 },
        { [&] { device->XdeviceDanteReceiveMuteChanged (true, 6, true); }, "in 5 6", 0 },
        { [&] { device->XdeviceDanteReceiveConnectionChanged (false, 7, ""); }, "in 3 7", 0 },
        { [&] { device->XdeviceDanteReceiveConnectionChanged (true, 7, ""); }, "in 6 7", 0 },
        { [&] { device->XdeviceDanteReceiveSamplingChanged (8, 96000); }, "in 2 8", 0 },
        { [&] { device->XdeviceDanteDeviceDetailChangedHandler(); }, "detail", 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        heard.events.clear();
        changes.count = 0;
        c.event();
        // A JUCE change message is normally delivered later through the message loop. Dispatching
        // it here makes the count final before it is compared.
        device->dispatchPendingMessages();
        // Joining all heard events means that a second, unexpected event would fail the row too,
        // since the text would then contain a "|".
        EXPECT_EQ (heard.events.joinIntoString ("|"), c.expected);
        EXPECT_EQ (changes.count, c.changeMessages);
    }

    // A new identity renames the device.
    device->XdeviceDanteIdentityChangedHandler ("Amp 2", "a", "b");
    EXPECT_EQ (device->name, "Amp 2");

    // The counter is declared after the container and is therefore destroyed before it, so the
    // device must let go of it first.
    device->removeChangeListener (&changes);
    device->XremoveConnectionListener (&heard);
}

TEST_F (XDanteConnectionDetailTest, AListenerThatLeavesDuringTheCallSkipsNobody)
{
    XDanteConnectionDetailContainer container;
    auto* device = addDetailDevice (container, 2, "Box", 2, 2, {}, {}, {});
    HeardEvents first, second, third;
    device->XaddConnectionListener (&first);
    device->XaddConnectionListener (&second);
    device->XaddConnectionListener (&third);
    // Two kinds of change to the list happen inside a running call: one listener removes itself,
    // and another takes a neighbour out and puts it back. Each of the three must still hear this
    // event exactly once, whatever its place in the list.
    third.onHeard = [&] { device->XremoveConnectionListener (&third); };
    second.onHeard = [&] { device->XremoveConnectionListener (&first); device->XaddConnectionListener (&first); };

    device->XdeviceDanteTransmitNameChanged (false, 0, "x");
    EXPECT_EQ (third.events.size(), 1);
    EXPECT_EQ (second.events.size(), 1);
    EXPECT_EQ (first.events.size(), 1);

    device->XdeviceDanteTransmitNameChanged (false, 1, "y");
    // The third has left and stays at one event. The first was removed and added again during the
    // previous call, so its count of two shows that it is registered, and registered only once.
    EXPECT_EQ (third.events.size(), 1);
    EXPECT_EQ (second.events.size(), 2);
    EXPECT_EQ (first.events.size(), 2);
}

TEST_F (XDanteConnectionDetailTest, CloningFromAPlainDanteDeviceKeepsTheDanteName)
{
    XDanteDevice plain;
    plain.objectID = 700057;
    plain.XobjectInitialize();
    XDanteConnectionDetailDevice copy;
    copy.objectID = 702000;
    copy.XobjectInitialize();
    copy.danteName = "Kept";

    clearLog();
    // The call copies from the object it is made on into its argument. A plain Dante device has no
    // danteName to give, so the target keeps its own, and this direction must not count as a type
    // error.
    plain.XobjectClone (&copy, true);
    EXPECT_EQ (copy.danteName, "Kept");
    EXPECT_EQ (countLog ("XDanteConnectionDetailDevice::XobjectClone: Invalid object type!"), 0);

    XDanteConnectionDetailDevice source;
    source.objectID = 702000;
    source.XobjectInitialize();
    source.danteName = "Source";
    source.XobjectClone (&copy, true);
    EXPECT_EQ (copy.danteName, "Source");

    // The reverse direction does fail: a detail device cannot write its Dante name into a plain
    // device, and that is logged. The log was last cleared before the first clone and held no such
    // line then, so the one line comes from this call.
    source.XobjectClone (&plain, true);
    EXPECT_EQ (countLog ("XDanteConnectionDetailDevice::XobjectClone: Invalid object type!"), 1);
}

//==============================================================================
TEST_F (XDanteConnectionDetailTest, TheGridLinksSubscriptionsByNameOrLabel)
{
    XDanteConnectionDetailContainer container;

    // The first device's receive channel 2 subscribes to the second by the label of its channel 0.
    auto* first = addDetailDevice (container, 10, "Desk", 3, 1, { "Tx" }, { "" }, { "", "", "Mic@Stage" });
    auto* second = addDetailDevice (container, 11, "Stage", 0, 2, { "Ch1", "Ch2" }, { "Mic", "" }, {});
    EXPECT_EQ (linksOf (container).joinIntoString ("|"), "Stage:0->Desk:2");
    EXPECT_EQ (countLog ("Adding Device :Stage numIn:0 numOut:2"), 1);

    // A transmit rename links receivers that already name the new name.
    auto* third = addDetailDevice (container, 12, "Rec", 1, 0, {}, {}, { "New@Stage" });
    EXPECT_EQ (linksOf (container).size(), 1);
    reportTexts (second, &XDanteDeviceProxy::transmitChannelNames, { "Ch1", "New" });
    second->XdeviceDanteTransmitNameChanged (false, 1, "New");
    EXPECT_EQ (linksOf (container).joinIntoString ("|"), "Stage:0->Desk:2|Stage:1->Rec:0");

    // A subscription that goes away deletes the link and clears the input's text.
    PointText text;
    first->inputPoints[2]->XaddListener (&text);
    reportTexts (first, &XDanteDeviceProxy::receiveConnectionNames, { "", "", "" });
    first->XdeviceDanteReceiveConnectionChanged (false, 2, "");
    EXPECT_EQ (linksOf (container).joinIntoString ("|"), "Stage:1->Rec:0");
    EXPECT_TRUE (text.text.isEmpty());

    // A subscription to a device outside the grid only sets the text.
    reportTexts (first, &XDanteDeviceProxy::receiveConnectionNames, { "", "", "X@Elsewhere" });
    first->XdeviceDanteReceiveConnectionChanged (false, 2, "X@Elsewhere");
    EXPECT_EQ (text.text, "X@Elsewhere");
    EXPECT_EQ (linksOf (container).size(), 1);

    // Back to the stage's channel: one link, also when told twice.
    reportTexts (first, &XDanteDeviceProxy::receiveConnectionNames, { "", "", "New@Stage" });
    first->XdeviceDanteReceiveConnectionChanged (true, 2, "New@Stage");
    // The repeated event must neither add a second cable nor append the text again. PointText
    // would then show "New@Stage" on two lines. Stage's channel 1 now feeds Desk and Rec at once,
    // which one output may do.
    first->XdeviceDanteReceiveConnectionChanged (true, 2, "New@Stage");
    EXPECT_EQ (linksOf (container).joinIntoString ("|"), "Stage:1->Desk:2|Stage:1->Rec:0");
    EXPECT_EQ (text.text, "New@Stage");

    // Event types beyond each side's range are logged and change nothing.
    clearLog();
    // The handlers are called on the container directly, since a device would only send types that
    // exist. 20 lies outside both ranges, while 3 is a valid input change and is wrong only for
    // the output handler.
    container.XdanteConnectionInputModifiedHandler ((QueltoDanteConnectionChangeType) 20, first, 0);
    container.XdanteConnectionOutputModifiedHandler ((QueltoDanteConnectionChangeType) 3, first, 0);
    EXPECT_EQ (countLog ("XDanteConnectionDetailContainer::XdanteConnectionInputModifiedHandler: Invalid event type:20"), 1);
    EXPECT_EQ (countLog ("XDanteConnectionDetailContainer::XdanteConnectionOutputModifiedHandler: Invalid event type:3"), 1);
    EXPECT_EQ (linksOf (container).size(), 2);

    // Removing a device stops the container from following it.
    third->undoHold = true;
    container.XremoveChild (third);
    std::unique_ptr<XDanteConnectionDetailDevice> removed (third);
    EXPECT_FALSE (third->connectionListeners.contains (&container));
    EXPECT_TRUE (first->connectionListeners.contains (&container));
    // The text listener is destroyed before the container that owns this point, so it is taken off
    // the point first.
    first->inputPoints[2]->XremoveListener (&text);
}

TEST_F (XDanteConnectionDetailTest, ADeviceSubscribedToItselfIsLinkedWhenAddedAndUnlinkedAsAnyOther)
{
    XDanteConnectionDetailContainer container;
    // Receive channel 0 names the device's own transmit channel "Out". The cable must be there
    // right after the add, when the device is both the new source and the new receiver.
    auto* loop = addDetailDevice (container, 20, "Loop", 2, 2, { "Out", "Aux" }, { "", "" }, { "Out@Loop", "" });
    auto* other = addDetailDevice (container, 21, "Desk", 0, 1, { "Main" }, { "" }, {});
    EXPECT_EQ (linksOf (container).joinIntoString ("|"), "Loop:0->Loop:0");

    // Told again, the loop-back is drawn once.
    loop->XdeviceDanteReceiveConnectionChanged (false, 0, "Out@Loop");
    EXPECT_EQ (linksOf (container).joinIntoString ("|"), "Loop:0->Loop:0");
    loop->XdeviceDanteReceiveConnectionChanged (true, 0, "Out@Loop");
    EXPECT_EQ (linksOf (container).joinIntoString ("|"), "Loop:0->Loop:0");

    // Moved to the device's other channel: the old cable goes, the new one comes.
    reportTexts (loop, &XDanteDeviceProxy::receiveConnectionNames, { "Aux@Loop", "" });
    loop->XdeviceDanteReceiveConnectionChanged (false, 0, "Aux@Loop");
    EXPECT_EQ (linksOf (container).joinIntoString ("|"), "Loop:1->Loop:0");

    // Moved to another device, and then unsubscribed: no cable of the device's own is left.
    reportTexts (loop, &XDanteDeviceProxy::receiveConnectionNames, { "Main@Desk", "" });
    loop->XdeviceDanteReceiveConnectionChanged (false, 0, "Main@Desk");
    EXPECT_EQ (linksOf (container).joinIntoString ("|"), "Desk:0->Loop:0");
    // The subscription returns to the device's own channel first, so that the unsubscribing that
    // follows has to remove a loop-back and not a cable from Desk.
    reportTexts (loop, &XDanteDeviceProxy::receiveConnectionNames, { "Out@Loop", "" });
    loop->XdeviceDanteReceiveConnectionChanged (false, 0, "Out@Loop");
    EXPECT_EQ (linksOf (container).joinIntoString ("|"), "Loop:0->Loop:0");
    reportTexts (loop, &XDanteDeviceProxy::receiveConnectionNames, { "", "" });
    loop->XdeviceDanteReceiveConnectionChanged (false, 0, "");
    EXPECT_TRUE (linksOf (container).isEmpty()) << linksOf (container).joinIntoString ("|");
    juce::ignoreUnused (other);
}

TEST_F (XDanteConnectionDetailTest, AddingADeviceDrawsItsLoopBacksAndItsCablesToOthersEachOnce)
{
    // As the Dante view opening adds them: the second device has a loop-back by label, a
    // subscription to the first and one the first holds to it.
    XDanteConnectionDetailContainer container;
    addDetailDevice (container, 30, "Desk", 1, 1, { "Main" }, { "" }, { "Mix@Rack" });
    // Rack's three receive channels resolve in three ways: "Back@Rack" by the label of its own
    // channel 1, "Main@Desk" by the name of Desk's channel 0, and "Ch1@Rack" by the name of its
    // own channel 0. Desk's "Mix@Rack" finds that same channel 0 by label. That makes four cables,
    // two of them leaving Rack's channel 0.
    addDetailDevice (container, 31, "Rack", 3, 2, { "Ch1", "Ch2" }, { "Mix", "Back" }, { "Back@Rack", "Main@Desk", "Ch1@Rack" });
    EXPECT_EQ (linksOf (container).joinIntoString ("|"), "Desk:0->Rack:1|Rack:0->Desk:0|Rack:0->Rack:2|Rack:1->Rack:0");
}

TEST_F (XDanteConnectionDetailTest, ARenameOrALabelChangedElsewhereMatchesTheReceiveChannelsAgain)
{
    // Desk's channel 0 takes Stage's channel 0 by its name, channel 1 Stage's channel 1 by its label.
    struct Case
    {
        const char* what;
        std::function<void (XDanteConnectionDetailDevice& stage)> change;
        const char* links;
    };

    const auto texts = [this] (XDanteConnectionDetailDevice& device, XDanteDeviceProxy::PerChannel<juce::String> XDanteDeviceProxy::*field,
                               const juce::StringArray& values) { reportTexts (&device, field, values); };

    const std::vector<Case> cases {
        { "its channel 0 renamed",
          [&] (XDanteConnectionDetailDevice& stage)
          {
              texts (stage, &XDanteDeviceProxy::transmitChannelNames, { "Vox", "Ch2" });
              stage.XdeviceDanteTransmitNameChanged (false, 0, "Vox");
          },
          "Stage:1->Desk:1" },
        { "its label removed",
          [&] (XDanteConnectionDetailDevice& stage)
          {
              texts (stage, &XDanteDeviceProxy::transmitChannelLabels, { "", "" });
              stage.XdeviceDanteTransmitLabelChanged (false, 1, "");
          },
          "Stage:0->Desk:0" },
        { "its label moved to channel 0",
          [&] (XDanteConnectionDetailDevice& stage)
          {
              // With "Mic" on channel 0, "Ch1@Stage" and "Mic@Stage" both mean that channel, one
              // by name and one by label, so it feeds both of Desk's inputs. Both channels changed
              // their label, hence the two events.
              texts (stage, &XDanteDeviceProxy::transmitChannelLabels, { "Mic", "" });
              stage.XdeviceDanteTransmitLabelChanged (false, 0, "Mic");
              stage.XdeviceDanteTransmitLabelChanged (false, 1, "");
          },
          "Stage:0->Desk:0|Stage:0->Desk:1" },
        { "the device renamed",
          [&] (XDanteConnectionDetailDevice& stage)
          {
              // Neither subscription text changes, but both still ask for "Stage". Once the device
              // is called "Stage2" nothing matches, and both cables have to go.
              dynamic_cast<RecordingDanteUnit<>*> (stage.mappedUnit)->danteRecord().deviceName = "Stage2";
              stage.XdeviceDanteIdentityChangedHandler ("Stage2", "Maker", "Box");
          },
          "" },
    };

    juce::uint64 id = 40;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        XDanteConnectionDetailContainer container;
        auto* desk = addDetailDevice (container, id++, "Desk", 2, 0, {}, {}, { "Ch1@Stage", "Mic@Stage" });
        auto* stage = addDetailDevice (container, id++, "Stage", 0, 2, { "Ch1", "Ch2" }, { "", "Mic" }, {});
        // The starting cables are asserted for every row, so that an expected result can only come
        // from the change and not from a grid that was never linked.
        ASSERT_EQ (linksOf (container).joinIntoString ("|"), "Stage:0->Desk:0|Stage:1->Desk:1");

        c.change (*stage);
        EXPECT_EQ (linksOf (container).joinIntoString ("|"), c.links);

        // The subscriptions themselves are the devices': nothing is asked of them.
        EXPECT_TRUE (dynamic_cast<RecordingDanteUnit<>*> (desk->mappedUnit)->calls.isEmpty());
        EXPECT_TRUE (dynamic_cast<RecordingDanteUnit<>*> (stage->mappedUnit)->calls.isEmpty());
    }
}

TEST_F (XDanteConnectionDetailTest, AReceiveChannelIsDrawnFromOneSourceOnly)
{
    // Desk's channel 0 takes "Ch1@Stage". Where two transmit channels could be meant, the cable
    // comes from the online device first, a channel's name before another's label, the first
    // match; a cable that reaches no channel is not kept.
    struct Row
    {
        const char* what;
        std::function<void (XDanteConnectionDetailContainer&, juce::uint64)> stages;
        const char* links;
    };

    const std::vector<Row> rows {
        { "the old record of a reset device, offline, and the device itself",
          [this] (XDanteConnectionDetailContainer& grid, juce::uint64 id)
          {
              // Only the shown name is altered, and only after the add. The Dante name stays
              // "Stage", so both records match "Ch1@Stage", and linksOf can still tell them apart:
              // a cable left on the offline one would read "Stage(old):0->Desk:0".
              addDetailDevice (grid, id, "Stage", 0, 2, { "Ch1", "Ch2" }, { "", "" }, {}, false)->name = "Stage(old)";
              addDetailDevice (grid, id + 1, "Stage", 0, 2, { "Ch1", "Ch2" }, { "", "" }, {});
          },
          "Stage:0->Desk:0" },
        { "the device itself, then its old record",
          [this] (XDanteConnectionDetailContainer& grid, juce::uint64 id)
          {
              addDetailDevice (grid, id, "Stage", 0, 2, { "Ch1", "Ch2" }, { "", "" }, {});
              addDetailDevice (grid, id + 1, "Stage", 0, 2, { "Ch1", "Ch2" }, { "", "" }, {}, false)->name = "Stage(old)";
          },
          "Stage:0->Desk:0" },
        { "a label that is another channel's name",
          [this] (XDanteConnectionDetailContainer& grid, juce::uint64 id)
          { addDetailDevice (grid, id, "Stage", 0, 2, { "Ch1", "Ch2" }, { "", "Ch1" }, {}); },
          "Stage:0->Desk:0" },
    };

    juce::uint64 id = 60;

    for (const auto& row : rows)
    {
        // Both orders are run because they resolve differently: a receiver added first may be
        // matched again with each stage that arrives, while one added last has to choose among all
        // of them at once.
        for (const bool deskFirst : { true, false })
        {
            SCOPED_TRACE (std::string (row.what) + (deskFirst ? ", the receiver added first" : ", the receiver added last"));
            XDanteConnectionDetailContainer container;
            XDanteConnectionDetailDevice* desk = nullptr;
            const auto addDesk = [&] { desk = addDetailDevice (container, id++, "Desk", 1, 0, {}, {}, { "Ch1@Stage" }); };

            if (deskFirst)
                addDesk();

            row.stages (container, id);
            // Two IDs are set aside even for the row that adds one device, so every pass gets unit
            // IDs of its own. The first pass uses 60 for Desk and 61 and 62 for the stages, and
            // the next begins at 63.
            id += 2;

            if (! deskFirst)
                addDesk();

            EXPECT_EQ (linksOf (container).joinIntoString (" | "), row.links);

            // The subscription reported again: still the one cable.
            desk->XdeviceDanteReceiveConnectionChanged (false, 0, "Ch1@Stage");
            EXPECT_EQ (linksOf (container).joinIntoString (" | "), row.links);
        }
    }
}
