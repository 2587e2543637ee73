/*
 * Tests of physical device units: how they turn the short action texts of their proxies into
 * listener events, and what their getters, settings and image or vendor answers give with and
 * without a Dante device. The shared fixture owns one Dante proxy, one Pelorand proxy, three event
 * logs and the units built over them. Tests either hand a unit an action text directly and read
 * the logs at once, or act on a proxy and pump the message loop so that the real broadcast
 * delivers it. Units hold raw pointers to proxies and listeners, so they have to be cleared before
 * either goes.
 */
#include "net/units/PhysicalDeviceTestSupport.h"

#include "ids/XPelorandDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "model/devices/XDanteDevice.h"
#include "model/devices/XPelorandDevice.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XVarnelDeviceProxy.h"
#include "net/units/XIP232PhysicalDevice.h"
#include "net/units/XVarnelControlPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

#include <cstring>

namespace
{
    // The member order matters: C++ destroys members last to first, so the units go while the logs
    // they still notify and the proxies they still point to exist.
    class XPhysicalDeviceTest : public ProxyFixture
    {
    protected:
        // Units go before the base fixture is torn down, because a dying unit still tells its
        // listeners and lets go of its proxies.
        void TearDown() override
        {
            units.clear();
            ProxyFixture::TearDown();
        }

        // Starts the log counts from zero again. Besides the file being deleted, the logger has to
        // forget it, so that the next message starts a new one.
        void clearLog()
        {
            folder.child ("VarnelSystem.log").deleteFile();
            XLogger::XforgetLogFile();
        }

        /** A unit over a Pelorand proxy (no Dante of its own) with a Dante auxiliary when asked. */
        XPhysicalDevice& makeUnit (bool withAux)
        {
            // Assigning here destroys the proxy of the previous call, so a test that calls this
            // again clears the units first; otherwise an old unit would be left pointing at a
            // deleted proxy.
            pelorand = std::make_unique<XPelorandDeviceProxy> (new XPelorandDeviceID());
            // The array owns the unit, and the returned reference is valid only until the units
            // are cleared.
            auto* unit = units.add (new XPelorandPhysicalDevice (pelorand.get()));

            // The auxiliary is attached before the logs are added, so the component event that
            // attaching causes does not land in them.
            if (withAux)
                unit->XsetDanteAuxDeviceProxy (dante.get());

            unit->statusListeners.add (&status);
            unit->danteListeners.add (&danteList);
            unit->danteDetailListeners.add (&detail);
            return *unit;
        }

        /** Dante values the letters read back: channel 3's names and states, two interfaces. */
        void fillDante()
        {
            dante->XdeviceIdentityUpdate ("amp-1", "Maker", 0, "Amp", 7, "1.0");
            dante->XdeviceDanteTransmitChannelNameChanged (3, "Out 3", "Label 3");
            // The third argument is the enable state and the fourth the mute state: the transmit
            // letters later read back enable 1 and mute 0.
            dante->XdeviceDanteTransmitChannelInfoChanged (3, 48000, true, false);
            dante->XdeviceDanteReceiveChannelNameChanged (3, "In 3");
            dante->XdeviceDanteReceiveChannelConnectionChanged (3, "Out 1@desk");
            dante->XdeviceDanteReceiveChannelInfoChanged (3, 96000, true);
            const juce::uint8 mac0[6] { 0, 0x1C, 0x2A, 0, 0, 0x10 }, mac1[6] { 0, 0x1C, 0x2A, 0, 0, 0x11 };
            // The address is packed with its first byte lowest: 0x0A01A8C0 gives C0, A8, 01, 0A,
            // which is 192.168.1.10. The two interfaces differ only in the last byte of MAC and
            // address, and those bytes are what the interface event shows: 0x10 and 10 make "16
            // 10", 0x11 and 11 make "17 11".
            dante->XdeviceInterfaceUpdateHandler (2, 0, mac0, 0x0A01A8C0);
            dante->XdeviceInterfaceUpdateHandler (2, 1, mac1, 0x0B01A8C0);
            // Only interface 0 comes online, at speed 1000. Interface 1 stays down, which gives
            // the pair "link 0 1 1000" and "link 1 0 0".
            dante->XdeviceInterfaceOnlineStatusUpdateHandler (0, true, 1000);
            pumpMessages();   // the proxy's own announcements are not part of the table
        }

        std::unique_ptr<XDanteDeviceProxy> dante { newDanteProxy ("amp-1") };
        std::unique_ptr<XPelorandDeviceProxy> pelorand;
        UnitEventLog status { "status " }, danteList { "dante " }, detail { "detail " };
        juce::OwnedArray<XPhysicalDevice> units;   // go before the proxies
    };

    // Joins the three logs in a fixed order, not in order of time, so an event that went to the
    // wrong list still appears and spoils the comparison.
    juce::StringArray allLines (const UnitEventLog& a, const UnitEventLog& b, const UnitEventLog& c)
    {
        juce::StringArray all (a.lines);
        all.addArray (b.lines);
        all.addArray (c.lines);
        return all;
    }
}

// Runs a table of action texts through a fresh unit for each row. A text is one letter, followed
// for channel events by "@" and the channel number, as in "v@3". Letters such as v and E, or D and
// K, report the same value and differ in the first number of the event, 0 or 1.
TEST_F (XPhysicalDeviceTest, EachLetterReachesItsListWithTheProxysValues)
{
    // One row: the text handed in, whether the unit has the Dante auxiliary, and the full set of
    // lines expected over all three logs. An empty list means that nothing at all may be told.
    struct Case { const char* text; bool withAux; juce::StringArray expected; };

    const std::vector<Case> cases {
        { "b", false, {} },                                    // ready status unchanged
        { "c", false, {} },                                    // online flag unchanged
        { "e", false, { "status flags" } },
        { "f", false, { "status local-flags" } },
        { "g", false, { "status test-result" } },
        { "h", false, { "status test-result" } },
        { "i", false, {} },
        { "q", false, {} },                                    // no Dante proxy: ignored
        { "q", true, { "dante dante-online 1" } },   // an interface came online
        { "p", true, { "dante identity amp-1/Maker/Amp" } },
        { "r", true, { "dante interface 2 0 16 10", "dante interface 2 1 17 11" } },
        { "s", true, { "dante link 0 1 1000", "dante link 1 0 0" } },
        { "t", true, { "detail detail" } },
        { "L", true, { "detail detail" } },
        { "M", true, { "detail detail" } },
        { "N@1", true, { "detail detail" } },
        { "u", true, { "dante io 4 4" } },
        { "v@3", true, { "dante tx-name 0 3 Out 3" } },
        { "E@3", true, { "dante tx-name 1 3 Out 3" } },
        { "w@3", true, { "dante tx-label 0 3 Label 3" } },
        { "F@3", true, { "dante tx-label 1 3 Label 3" } },
        { "x@3", true, { "dante tx-rate 3 48000" } },
        { "y@3", true, { "dante tx-mute 0 3 0" } },
        { "G@3", true, { "dante tx-mute 1 3 0" } },
        { "z@3", true, { "dante tx-enable 0 3 1" } },
        { "H@3", true, { "dante tx-enable 1 3 1" } },
        { "A@3", true, { "dante rx-name 0 3 In 3" } },
        { "I@3", true, { "dante rx-name 1 3 In 3" } },
        { "B@3", true, { "dante rx-rate 3 96000" } },
        { "C@3", true, { "dante rx-mute 0 3 1" } },
        { "J@3", true, { "dante rx-mute 1 3 1" } },
        { "D@3", true, { "dante rx-connection 0 3 Out 1@desk" } },
        { "K@3", true, { "dante rx-connection 1 3 Out 1@desk" } },
    };

    // Filled once for all rows: the Dante proxy belongs to the fixture and outlives the unit of
    // each row.
    fillDante();

    for (auto& c : cases)
    {
        // The old unit must go before makeUnit replaces the Pelorand proxy under it. A new unit
        // also starts with its own stored online and ready values, so no row depends on the one
        // before.
        units.clear();
        auto& unit = makeUnit (c.withAux);
        // Clearing the units has just written a "destroyed" line to the status log, so the logs
        // are emptied only after the new unit is built.
        status.lines.clear();
        danteList.lines.clear();
        detail.lines.clear();

        // Called directly, without the broadcaster. The result is read with no message pumping in
        // between, so the unit has to tell its listeners within this call.
        unit.actionListenerCallback (c.text);

        // Joined text compares number, order and content of the lines in one go, and the streamed
        // text names the failing row.
        EXPECT_EQ (allLines (status, danteList, detail).joinIntoString (" | "), c.expected.joinIntoString (" | ")) << c.text;
    }
}

// Covers when a unit stays quiet: repeated online events, a change of name to the same name, a
// Dante device with no interfaces, and a letter that stands for no event.
TEST_F (XPhysicalDeviceTest, ChangesAreToldOnceAndUnknownLettersAreLoggedOnlyWithDante)
{
    auto& unit = makeUnit (false);
    int changes = 0;

    // Counts change messages into the test's own variable through a reference, so the test can set
    // the count back to 0 between steps.
    struct Counter : juce::ChangeListener
    {
        explicit Counter (int& n) : count (n) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int& count;
    } counter (changes);

    unit.addChangeListener (&counter);

    // Online and ready status through the real broadcast path: told once per change.
    pelorand->XsetProxyOnlineStatus (true);
    // Sent twice on purpose. The unit compares the proxy's value with the one it last stored, so
    // the second message finds nothing new and only one "online 1" line appears.
    pelorand->XsendAction (C_proxyActionOnlineStatus);
    pelorand->XsendAction (C_proxyActionOnlineStatus);
    // No action is sent by hand here: setting the ready status on the proxy announces it by
    // itself.
    pelorand->XsetProxyReadyStatus (2);
    pumpMessages();
    EXPECT_EQ (status.lines.joinIntoString ("|"), "status online 1|status ready 2");

    // The same name renames nothing but still tells the change listeners.
    unit.name = "old";
    // Change messages arrive asynchronously, so those still waiting from the steps above are
    // delivered before the count is set to 0.
    pumpMessages();
    changes = 0;
    unit.actionListenerCallback ("d");
    EXPECT_EQ (unit.name, pelorand->XgetDeviceName());
    // JUCE merges change messages that are still waiting into one callback. Without pumping
    // between the two calls, the count could end at 1 instead of 2.
    pumpMessages();
    unit.actionListenerCallback ("d");
    pumpMessages();
    EXPECT_EQ (changes, 2);

    // Zero Dante interfaces: no listener, but a change message.
    units.clear();
    // fillDante was not called in this test, so the Dante proxy reports no interfaces and "s" has
    // no link to tell about.
    auto& withAux = makeUnit (true);
    withAux.addChangeListener (&counter);
    changes = 0;
    danteList.lines.clear();
    withAux.actionListenerCallback ("s");
    pumpMessages();
    EXPECT_TRUE (danteList.lines.isEmpty());
    EXPECT_EQ (changes, 1);

    // "Z" is no event: logged with a Dante proxy, ignored without.
    withAux.actionListenerCallback ("Z");
    EXPECT_EQ (logCount ("XComponent::actionListenerCallback: Unhandled Action:Z"), 1);
    // The unit over the Dante auxiliary goes first, so the next "Z" meets a unit without one. The
    // count staying at 1 shows that this second call logged nothing.
    units.clear();
    makeUnit (false).actionListenerCallback ("Z");
    EXPECT_EQ (logCount ("XComponent::actionListenerCallback: Unhandled Action:Z"), 1);
    units.clear();
}

namespace
{
    /** A unit's proxy whose load ends within the call that queues it (its unit took the design
        or not), or that refuses the load. */
    class FastLoadProxy : public XPelorandDeviceProxy
    {
    public:
        using XPelorandDeviceProxy::XPelorandDeviceProxy;

        // Calls the completion function before returning, which is the earliest a load can end.
        // The caller must therefore have finished its own bookkeeping before it queues the
        // command. On refusal the function returns false and the completion function is not
        // called.
        bool XprocessRemoteCommandEnding (XProxyCommandType, const juce::Array<juce::var>&, std::function<void (bool)> ended) override
        {
            if (! accept)
                return false;

            ended (took);
            return true;
        }

        // accept decides whether the command is queued at all, took what the completion function
        // is told. A test changes them between pushes.
        bool accept = true, took = true;
    };

    // Reads the flags from a snapshot of the device record and returns them by value, so nothing
    // of the snapshot is needed after the call.
    juce::uint32 localStatusOf (const XDeviceProxy& proxy)
    {
        return proxy.XgetDeviceIDSnapshot()->localStatusFlags;
    }
}

// Follows the ready status through a push in its three outcomes: the unit took the design, the
// unit did not take it, and the load was refused. The same proxy and unit serve all three, so the
// list of pushed units grows from one step to the next.
TEST_F (XPhysicalDeviceTest, TheStatusListenersHearEveryReadyStatusSetOnTheUnitAndAFastLoadIsNotUndone)
{
    // Set on the unit, the status reaches its listeners, once (it was stored before the proxy's
    // event came, which then found nothing changed, so they never heard it).
    auto& unit = makeUnit (false);
    // The second call with the same value must add no line, so the log holds a single "ready 3".
    // The value also has to arrive at the proxy.
    unit.XsetReadyStatus (3);
    unit.XsetReadyStatus (3);
    pumpMessages();
    EXPECT_EQ (status.lines.joinIntoString ("|"), "status ready 3");
    EXPECT_EQ (pelorand->XgetReadyStatus(), 3);

    // A push whose load ends well before the push step goes on: the unit ends ready, not 3.
    FastLoadProxy fast (new XPelorandDeviceID());
    auto* loading = units.add (new XPelorandPhysicalDevice (&fast));
    UnitEventLog heard;
    loading->statusListeners.add (&heard);
    juce::Array<XPhysicalDevice*> pushed;
    juce::String message;
    // The load ends inside this call, so the order is the point: status 3 has to be set before the
    // command is queued. Set afterwards, it would overwrite the 1 that the completion brings and
    // leave the unit loading for good.
    EXPECT_TRUE (XDevicePushStep::XstartCommand (&fast, loading, C_proxyCommandLoadDesign, {}, pushed, "failed ", "Stage", message));
    pumpMessages();
    EXPECT_EQ (fast.XgetReadyStatus(), 1);
    EXPECT_EQ (fast.XgetDesignLoad(), XDeviceProxy::XDesignLoad::took);
    // The whole sequence: 3 when the push starts, 1 when the load has been taken, then the change
    // of the local flags.
    EXPECT_EQ (heard.lines.joinIntoString ("|"), "ready 3|ready 1|local-flags");
    EXPECT_EQ (pushed, juce::Array<XPhysicalDevice*> ({ loading }));
    EXPECT_TRUE (message.isEmpty());

    // One whose unit did not take it stays loading, its download-failed bit set.
    fast.took = false;
    // Only the log is emptied. The list of pushed units and the message carry on from the first
    // push.
    heard.lines.clear();
    // Still true, because the result says that the load was started and not that the unit took it.
    EXPECT_TRUE (XDevicePushStep::XstartCommand (&fast, loading, C_proxyCommandLoadDesign, {}, pushed, "failed ", "Stage", message));
    pumpMessages();
    EXPECT_EQ (fast.XgetReadyStatus(), 3);
    EXPECT_EQ (fast.XgetDesignLoad(), XDeviceProxy::XDesignLoad::failed);
    // Masked, so that other local status bits may have any value; the cast gives both sides the
    // same type.
    EXPECT_EQ (localStatusOf (fast) & QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED, (juce::uint32) QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED);
    EXPECT_EQ (heard.lines.joinIntoString ("|"), "ready 3|local-flags");

    // A refused load leaves the status as it was, the unit off the list and no load running.
    fast.accept = false;
    // The status is set to 2, which is neither the 3 of a running load nor the 1 of a finished
    // one, so either of them left behind by the refused push would show.
    fast.XsetProxyReadyStatus (2);
    pumpMessages();
    // Drops the "ready 2" line of the preparation, so that what remains can only come from the
    // push.
    heard.lines.clear();
    EXPECT_FALSE (XDevicePushStep::XstartCommand (&fast, loading, C_proxyCommandLoadDesign, {}, pushed, "failed ", "Stage", message));
    pumpMessages();
    EXPECT_EQ (fast.XgetReadyStatus(), 2);
    EXPECT_EQ (fast.XgetDesignLoad(), XDeviceProxy::XDesignLoad::none);
    // Nothing may be heard at all: a 3 that is set and then taken back would fail here even though
    // the final status is right.
    EXPECT_TRUE (heard.lines.isEmpty()) << heard.lines.joinIntoString ("|");
    // One entry from the taken load and one from the failed load. The refused load adds none.
    EXPECT_EQ (pushed.size(), 2);
    // The text is the prefix, the name handed in and a line end: "failed " and "Stage" become one
    // line.
    EXPECT_EQ (message, "failed Stage\n");
    // Must come before the end of the test, since the unit points to the local proxy and still
    // tells the local log when it is destroyed.
    units.clear();
}

// Attaches and detaches the Dante auxiliary on a living unit, checking that its events arrive only
// in between, and then destroys the unit with a listener that removes itself during the
// notification.
TEST_F (XPhysicalDeviceTest, DanteAuxiliaryIsFollowedAndLeftAndListenersMayLeaveWhenTheUnitGoes)
{
    auto& unit = makeUnit (false);
    dante->XsetProxyOnlineStatus (true);

    unit.actionListenerCallback ("q");
    EXPECT_TRUE (danteList.lines.isEmpty());

    // The listeners are already in place here, unlike in makeUnit, so the status log hears the
    // attachment. The Dante log is emptied after pumping, so only the action sent next is
    // measured.
    unit.XsetDanteAuxDeviceProxy (dante.get());
    pumpMessages();
    danteList.lines.clear();
    dante->XsendAction (C_proxyActionDanteOnline);   // reaches the unit through the broadcaster now
    pumpMessages();
    EXPECT_EQ (danteList.lines.joinIntoString ("|"), "dante dante-online 1");
    EXPECT_EQ (dante->XgetUseCount(), 1);            // the unit holds it

    // Passing null detaches the auxiliary. The unit then stops listening to it and gives up its
    // use of it.
    unit.XsetDanteAuxDeviceProxy (nullptr);
    // One line from attaching and one from detaching. The second is read without pumping, so the
    // unit has to tell it within the call.
    EXPECT_EQ (status.lines.joinIntoString ("|"), "status dante-component|status dante-component");
    EXPECT_EQ (dante->XgetUseCount(), 0);
    danteList.lines.clear();
    // The same action that was heard a moment ago now reaches nobody, which shows that the unit
    // left the Dante proxy's broadcaster.
    dante->XsendAction (C_proxyActionDanteOnline);
    pumpMessages();
    EXPECT_TRUE (danteList.lines.isEmpty());

    // Self-removal while the unit goes does not keep the listener before it from being told.
    UnitEventLog first ("first "), leaving ("leaving ");
    unit.statusListeners.add (&first);
    unit.statusListeners.add (&leaving);
    // Runs while the unit is going through its status listeners, so the list shrinks during the
    // walk. Capturing the unit by reference works because its list still exists when the listeners
    // are told.
    leaving.onDestroyed = [&unit, &leaving] (XComponent*) { unit.statusListeners.removeAllInstancesOf (&leaving); };
    units.clear();
    EXPECT_EQ (leaving.lines.joinIntoString ("|"), "leaving destroyed");
    // Compared as a whole text, so being told twice would fail just like being skipped.
    EXPECT_EQ (first.lines.joinIntoString ("|"), "first destroyed");
    // This log holds the component lines from earlier too, so only its last line is compared.
    EXPECT_EQ (status.lines[status.lines.size() - 1], "status destroyed");
}

// Creates each class through the object factory by its number and checks the fixed answers of the
// class. Further steps cover the class relations, the logo of a Dante unit and the refusal to
// clone.
TEST_F (XPhysicalDeviceTest, ClassesAnswerTheirTilesVendorsAndImages)
{
    XDeviceProxy plain (new XDeviceID());
    auto dantePlain = std::unique_ptr<XDanteDeviceProxy> (newDanteProxy ("x"));
    // The maker's own Dante manufacturer identifier: its name's letters, the first one lowest.
    const juce::uint64 makerID = 0x00006F746C657551ull;

    struct Case { QueltoObjectID id; XDeviceProxy* proxy; int tile; juce::String vendor; };
    // The tile cannot be worked out from the class number. Up to 320010 the two differ by 90000,
    // but 320011 shares tile 410009 with 320009, and 320014 shares 410011 with 320012. A new class
    // therefore needs its own row.
    const std::vector<Case> cases {
        { 320000, nullptr, 410000, "Unknown" },  { 320000, &plain, 410000, "Unknown" },
        { 320001, nullptr, 410001, "Quelto" },   { 320002, nullptr, 410002, "Quelto" },
        { 320003, nullptr, 410003, "Quelto" },   { 320004, nullptr, 410004, "Quelto" },
        { 320005, nullptr, 410005, "Quelto" },   { 320006, nullptr, 410006, "Quelto" },
        { 320007, nullptr, 410007, "Unknown" },  { 320008, nullptr, 410008, "Quelto" },
        { 320009, nullptr, 410009, "Quelto" },   { 320010, nullptr, 410010, "Quelto" },
        { 320011, nullptr, 410009, "Quelto" },   { 320012, nullptr, 410011, "Quelto" },
        { 320013, nullptr, 410012, "Quelto" },   { 320014, nullptr, 410011, "Quelto" },
        { 320015, nullptr, 410013, "Unknown" },
    };

    for (auto& c : cases)
    {
        auto unit = XObjectFactory::XcreateOwned<XPhysicalDevice> (c.id, nullptr, c.proxy);
        // An assertion and not an expectation, because the lines below use the unit and could not
        // run on null.
        ASSERT_NE (unit, nullptr) << c.id;
        EXPECT_EQ (unit->XgetNetworkViewGUIObjectID(), c.tile) << c.id;
        EXPECT_EQ (unit->XgetDeviceVendor(), c.vendor) << c.id;
        // With a proxy the unit passes on the proxy's image; without one it falls back to the
        // default image.
        EXPECT_EQ (unit->XgetDeviceImageName(), c.proxy != nullptr ? c.proxy->XgetDeviceImageName() : "device_default_png") << c.id;
    }

    // The Varnel family sits under the Pelorand family; the control unit directly.
    auto varnel = XObjectFactory::XcreateOwned<XPhysicalDevice> (320011, nullptr, nullptr);
    EXPECT_NE (dynamic_cast<XVarnelPhysicalDevice*> (varnel.get()), nullptr);
    auto control = XObjectFactory::XcreateOwned<XPhysicalDevice> (320009, nullptr, nullptr);
    EXPECT_NE (dynamic_cast<XPelorandPhysicalDevice*> (control.get()), nullptr);
    EXPECT_EQ (dynamic_cast<XVarnelPhysicalDevice*> (control.get()), nullptr);

    // A Dante unit of a maker the program knows shows that maker's logo.
    {
        // The image is asked for twice on the same unit, before and after the identity arrives.
        // The logo has to follow the proxy's current manufacturer and must not be fixed when the
        // unit is built.
        XDantePhysicalDevice unit (dantePlain.get());
        EXPECT_EQ (unit.XgetDeviceImageName(), "device_dante_png");
        dantePlain->XdeviceIdentityUpdate ("x", "Maker", makerID, "Amp", 1, "1");
        EXPECT_EQ (unit.XgetDeviceImageName(), "device_quelto_png");
    }

    // Live units are never copied.
    XPhysicalDevice source (&plain), target;
    // Cloning is refused with a log message, and the logged line is what shows the refusal.
    source.XobjectClone (&target, true);
    EXPECT_EQ (logCount ("XPhysicalDevice::XobjectClone: Does NOT support object clone for Physical Device!"), 1);
}

// The three USB letters produce one kind of event with two numbers: "l" gives 0 0, "m" sets the
// first and "n" the second.
TEST_F (XPhysicalDeviceTest, USBLettersOfTheMakersProxiesReachTheStatusList)
{
    auto& unit = makeUnit (false);

    for (auto* text : { "l", "m", "n" })
        unit.actionListenerCallback (text);

    EXPECT_EQ (status.lines.joinIntoString ("|"), "status usb 0 0|status usb 1 0|status usb 0 1");

    // Over a proxy of another family "l" is no event of the unit.
    XDeviceProxy plain (new XDeviceID());
    // The unit is of the same class as before, so it is the type of the proxy that decides whether
    // the letter counts.
    XPelorandPhysicalDevice other (&plain);
    other.statusListeners.add (&status);
    status.lines.clear();
    other.actionListenerCallback ("l");
    EXPECT_TRUE (status.lines.isEmpty());
    // Taken off the list so that the end of this local unit does not write a "destroyed" line to
    // the fixture's log.
    other.statusListeners.clear();
}

namespace
{
    // A missing address becomes "none", which keeps it apart from an address that is present but
    // all zero.
    juce::String bytesText (const std::optional<XIPv4AddressBytes>& b) { return b ? juce::String::formatted ("%d.%d.%d.%d", (*b)[0], (*b)[1], (*b)[2], (*b)[3]) : "none"; }
    // Group size 0 leaves out the spaces between bytes, so a MAC address reads as twelve
    // lower-case digits, such as 001c2a000011.
    juce::String bytesText (const std::optional<XMacAddressBytes>& b)  { return b ? juce::String::toHexString (b->data(), 6, 0) : "none"; }

    // Writes a channel list as its size and one entry, so one text checks both: "6:Out 3" means
    // six entries with "Out 3" at index 3. A missing list gives "none".
    template <typename T>
    juce::String listText (const std::optional<T>& list, int index)
    {
        if (! list)
            return "none";

        const auto value = (*list)[index];

        // A bool goes through int and is written as 0 or 1. The choice is made at compile time, so
        // for each element type only the matching branch has to compile.
        if constexpr (std::is_same_v<std::decay_t<decltype (value)>, bool>)
            return juce::String (list->size()) + ":" + juce::String ((int) value);
        else
            return juce::String (list->size()) + ":" + juce::String (value);
    }

    // Writes the list in brackets, so an empty list reads "[]" and not as an empty text. The
    // values pass through a signed type, which is exact for the small numbers used here.
    juce::String numbersText (const juce::Array<juce::uint64>& list)
    {
        juce::StringArray texts;

        for (auto v : list)
            texts.add (juce::String ((juce::int64) v));

        return "[" + texts.joinIntoString (",") + "]";
    }
}

// Asks one table of getters three ways: a maker's unit without an auxiliary, the same unit after
// one is attached, and a Dante unit over the same proxy. The last two must agree in every row.
TEST_F (XPhysicalDeviceTest, DanteValuesComeFromTheAuxiliaryOrTheDanteUnitsOwnProxy)
{
    fillDante();
    {
        // The record is shared state, so it is changed under the proxy's lock. The block ends
        // before the getters run, so the lock is held only for the edits.
        const juce::ScopedLock lock (dante->XgetStateLock());
        auto& r = *dynamic_cast<XDanteDeviceID*> (dante->XgetDeviceIDObject());
        r.danteVendor = "Vendor";
        r.danteProductType = "Type";
        r.danteProductVersion = "PV 2";
        r.danteModelName = "Model";
        r.danteSWVersion = "SW 3";
        r.danteFWVersion = "FW 4";
        r.danteSRate = 48000;
        r.danteAvailableSRate = { 44100, 48000 };
        r.danteEnc = 24;
        r.danteAvailableEnc = { 16, 24, 32 };
        // Read back in decimal: 0x31 is 49.
        r.danteCapability = 0x31;
        r.danteClockPreferredMaster = true;
        // Inputs size the receive lists and outputs the transmit lists. The counts differ, 8 and
        // 6, so lists that were mixed up would show in their size.
        r.danteNumOfInput = 8;
        r.danteNumOfOutput = 6;
        // These addresses go to interface 1 only, while the address of interface 0 was set by
        // fillDante. The rows for mask, gateway and DNS therefore ask interface 1 and the IP row
        // asks interface 0.
        const unsigned char mask[4] { 255, 255, 0, 0 }, gateway[4] { 10, 1, 0, 254 }, dns[4] { 10, 1, 0, 53 };
        std::memcpy (r.danteSubnet[1], mask, 4);
        std::memcpy (r.danteGatewayAddress[1], gateway, 4);
        std::memcpy (r.danteDnsServer[1], dns, 4);
        r.danteDhcp[1] = true;
    }
    // From here on the values live in the proxy itself and not in its device record, so they are
    // set on it directly.
    dante->deviceUnicastLatency = 1000;
    dante->deviceLatencyFPP = 16;
    dante->deviceLatencyMin = 250;
    dante->deviceClockServoState = 2;
    dante->deviceClockServoStateName = "Locked";
    dante->deviceClockDrift = -5;
    dante->deviceClockMaxDrift = 9;
    dante->deviceClockCapabilityFlag = 7;
    dante->deviceClockStates[1] = 3;
    dante->deviceClockStateNames[1] = "Follower";
    dante->interfaceOnline[1] = true;
    dante->interfaceSpeed[1] = 100;
    // Neighbouring numbers, 11 to 15, so that a getter reading the wrong counter gives a wrong
    // answer instead of a matching one.
    dante->interfaceTxUtil[1] = 11;
    dante->interfaceTxError[1] = 12;
    dante->interfaceRxUtil[1] = 13;
    dante->interfaceRxError[1] = 14;
    dante->interfaceFlags[1] = 15;

    using Get = std::function<juce::String (XPhysicalDevice&)>;
    // makerWithout: what a unit of the maker answers without a Dante device, from Dante port 1
    // of its own record whatever the interface asked.
    struct Case { const char* name; Get get; juce::String without, with; const char* makerWithout = nullptr; };
    // Without a Dante device, texts are empty, numbers are 0, and addresses and channel lists are
    // absent. Two answers differ: the servo state is 6, and a channel's mute state reads as muted.
    // Code that shows these values has to expect both.
    const std::vector<Case> cases {
        { "name",          [] (XPhysicalDevice& u) { return u.XgetDanteDeviceName(); },            "", "amp-1" },
        { "vendor",        [] (XPhysicalDevice& u) { return u.XgetDanteDeviceVendor(); },          "", "Vendor" },
        { "type",          [] (XPhysicalDevice& u) { return u.XgetDanteDeviceProductType(); },     "", "Type" },
        { "product",       [] (XPhysicalDevice& u) { return u.XgetDanteDeviceProductVersion(); },  "", "PV 2" },
        { "model",         [] (XPhysicalDevice& u) { return u.XgetDanteDeviceModelName(); },       "", "Model" },
        { "software",      [] (XPhysicalDevice& u) { return u.XgetDanteDeviceSWVersion(); },       "", "SW 3" },
        { "firmware",      [] (XPhysicalDevice& u) { return u.XgetDanteDeviceFWVersion(); },       "", "FW 4" },
        { "rate",          [] (XPhysicalDevice& u) { return juce::String ((juce::int64) u.XgetDanteDeviceSRate()); }, "0", "48000" },
        { "rates",         [] (XPhysicalDevice& u) { return numbersText (u.XgetDanteDeviceAvailableSRate()); }, "[]", "[44100,48000]" },
        { "encoding",      [] (XPhysicalDevice& u) { return juce::String ((juce::int64) u.XgetDanteDeviceEnc()); }, "0", "24" },
        { "encodings",     [] (XPhysicalDevice& u) { return numbersText (u.XgetDanteDeviceAvailabeEnc()); }, "[]", "[16,24,32]" },
        { "capability",    [] (XPhysicalDevice& u) { return juce::String ((int) u.XgetDanteDeviceCapability()); }, "0", "49" },
        { "preferred",     [] (XPhysicalDevice& u) { return juce::String ((int) u.XgetDanteDeviceClockPreferredMaster()); }, "0", "1" },
        { "interfaces",    [] (XPhysicalDevice& u) { return juce::String (u.XgetDanteNumOfInterface()); }, "0", "2" },
        { "inputs",        [] (XPhysicalDevice& u) { return juce::String (u.XgetDanteNumOfInput()); },     "0", "8" },
        { "outputs",       [] (XPhysicalDevice& u) { return juce::String (u.XgetDanteNumOfOutput()); },    "0", "6" },
        { "latency",       [] (XPhysicalDevice& u) { return juce::String ((juce::int64) u.XgetDanteDeviceUnicastLatency()); }, "0", "1000" },
        { "fpp",           [] (XPhysicalDevice& u) { return juce::String ((juce::int64) u.XgetDanteDeviceLatencyFPP()); },     "0", "16" },
        { "minimum",       [] (XPhysicalDevice& u) { return juce::String ((juce::int64) u.XgetDanteDeviceLatencyMin()); },     "0", "250" },
        { "servo",         [] (XPhysicalDevice& u) { return juce::String (u.XgetDanteDeviceClockServoState()); },  "6", "2" },
        { "servo name",    [] (XPhysicalDevice& u) { return u.XgetDanteDeviceClockServoStateName(); },              "", "Locked" },
        { "drift",         [] (XPhysicalDevice& u) { return juce::String (u.XgetDanteDeviceClockDrift()); },       "0", "-5" },
        { "max drift",     [] (XPhysicalDevice& u) { return juce::String (u.XgetDanteDeviceClockMaxDrift()); },    "0", "9" },
        { "clock flags",   [] (XPhysicalDevice& u) { return juce::String (u.XgetDanteDeviceClockCapabilityFlag()); }, "0", "7" },
        { "clock 1",       [] (XPhysicalDevice& u) { return juce::String (u.XgetDanteDeviceClockState (1)); },     "0", "3" },
        { "clock name 1",  [] (XPhysicalDevice& u) { return u.XgetDanteDeviceClockStateName (1); },                "", "Follower" },
        { "online 1",      [] (XPhysicalDevice& u) { return juce::String ((int) u.XgetDanteInterfaceOnline (1)); }, "0", "1" },
        { "ip 0",          [] (XPhysicalDevice& u) { return bytesText (u.XgetDanteDeviceIp (0)); },         "none", "192.168.1.10", "192.168.9.9" },
        { "mask 1",        [] (XPhysicalDevice& u) { return bytesText (u.XgetDanteDeviceSubnetMask (1)); }, "none", "255.255.0.0", "255.255.255.0" },
        { "gateway 1",     [] (XPhysicalDevice& u) { return bytesText (u.XgetDanteDeviceGateway (1)); },    "none", "10.1.0.254", "192.168.9.1" },
        { "dns 1",         [] (XPhysicalDevice& u) { return bytesText (u.XgetDanteDeviceDNS (1)); },        "none", "10.1.0.53" },
        { "dhcp 1",        [] (XPhysicalDevice& u) { return juce::String ((int) u.XgetDanteDeviceDHCP (1)); }, "0", "1", "0" },
        { "mac 1",         [] (XPhysicalDevice& u) { return bytesText (u.XgetDanteDeviceMac (1)); },        "none", "001c2a000011" },
        { "speed 1",       [] (XPhysicalDevice& u) { return juce::String (u.XgetDanteInterfaceSpeed (1)); },  "0", "100" },
        { "tx util 1",     [] (XPhysicalDevice& u) { return juce::String ((int) u.XgetDanteInterfaceTxUtil (1)); },  "0", "11" },
        { "tx error 1",    [] (XPhysicalDevice& u) { return juce::String ((int) u.XgetDanteInterfaceTxError (1)); }, "0", "12" },
        { "rx util 1",     [] (XPhysicalDevice& u) { return juce::String ((int) u.XgetDanteInterfaceRxUtil (1)); },  "0", "13" },
        { "rx error 1",    [] (XPhysicalDevice& u) { return juce::String ((int) u.XgetDanteInterfaceRxError (1)); }, "0", "14" },
        { "if flags 1",    [] (XPhysicalDevice& u) { return juce::String ((int) u.XgetDanteInterfaceFlags (1)); },   "0", "15" },
        // The channel lists hold one entry per channel the device reports: 6 transmit, 8 receive.
        { "tx names",      [] (XPhysicalDevice& u) { return listText (u.XgetDanteTransmitChannelNames(), 3); },         "none", "6:Out 3" },
        { "tx labels",     [] (XPhysicalDevice& u) { return listText (u.XgetDanteTransmitChannelLabels(), 3); },        "none", "6:Label 3" },
        { "tx mutes",      [] (XPhysicalDevice& u) { return listText (u.XgetDanteTransmitChannelMuteStates(), 3); },    "none", "6:0" },
        { "tx enables",    [] (XPhysicalDevice& u) { return listText (u.XgetDanteTransmitChannelEnableStates(), 3); },  "none", "6:1" },
        { "tx rates",      [] (XPhysicalDevice& u) { return listText (u.XgetDanteTransmitChannelSamplingRates(), 3); }, "none", "6:48000" },
        { "rx names",      [] (XPhysicalDevice& u) { return listText (u.XgetDanteReceiveChannelNames(), 3); },          "none", "8:In 3" },
        { "rx links",      [] (XPhysicalDevice& u) { return listText (u.XgetDanteReceiveConnectionNames(), 3); },       "none", "8:Out 1@desk" },
        { "rx mutes",      [] (XPhysicalDevice& u) { return listText (u.XgetDanteReceiveChannelMuteStates(), 3); },     "none", "8:1" },
        { "rx rates",      [] (XPhysicalDevice& u) { return listText (u.XgetDanteReceiveChannelSamplingRates(), 3); },  "none", "8:96000" },
        { "tx name 3",     [] (XPhysicalDevice& u) { return u.XgetDanteTransmitChannelName (3); },                      "", "Out 3" },
        { "tx label 3",    [] (XPhysicalDevice& u) { return u.XgetDanteTransmitChannelLabel (3); },                     "", "Label 3" },
        { "tx mute 5",     [] (XPhysicalDevice& u) { return juce::String ((int) u.XgetDanteTransmitChannelMuteState (3)); },   "1", "0" },
        { "tx enable 3",   [] (XPhysicalDevice& u) { return juce::String ((int) u.XgetDanteTransmitChannelEnableState (3)); }, "0", "1" },
        { "tx rate 3",     [] (XPhysicalDevice& u) { return juce::String (u.XgetDanteTransmitChannelSamplingRate (3)); },      "0", "48000" },
        { "rx name 3",     [] (XPhysicalDevice& u) { return u.XgetDanteReceiveChannelName (3); },                       "", "In 3" },
        { "rx link 3",     [] (XPhysicalDevice& u) { return u.XgetDanteReceiveConnectionName (3); },                    "", "Out 1@desk" },
        { "rx mute 3",     [] (XPhysicalDevice& u) { return juce::String ((int) u.XgetDanteReceiveChannelMuteState (3)); },    "1", "1" },
        { "rx rate 3",     [] (XPhysicalDevice& u) { return juce::String (u.XgetDanteReceiveChannelSamplingRate (3)); },       "0", "96000" },
    };

    // A unit of the maker before and after its auxiliary is attached, and a Dante unit over
    // the same Dante proxy.
    auto& maker = makeUnit (false);
    XDantePhysicalDevice danteUnit (dante.get());
    {
        auto& own = *dynamic_cast<XPelorandDeviceID*> (pelorand->XgetDeviceIDObject());
        const unsigned char ip[4] { 192, 168, 9, 9 }, mask[4] { 255, 255, 255, 0 }, gateway[4] { 192, 168, 9, 1 };
        std::memcpy (own.danteIP[0], ip, 4);
        std::memcpy (own.danteSubnet[0], mask, 4);
        std::memcpy (own.danteGatewayAddress[0], gateway, 4);
        own.danteDhcp[0] = 0;
    }

    // Must run before the auxiliary is attached. A row without a special maker value falls back to
    // the common one.
    for (auto& c : cases)
        EXPECT_EQ (c.get (maker), c.makerWithout != nullptr ? juce::String (c.makerWithout) : c.without) << c.name;

    maker.XsetDanteAuxDeviceProxy (dante.get());

    for (auto& c : cases)
    {
        EXPECT_EQ (c.get (maker), c.with) << c.name;
        EXPECT_EQ (c.get (danteUnit), c.with) << c.name;
    }

    // The rows ask for interfaces 0 and 1 only, so no getter may have logged a bad interface
    // number.
    EXPECT_EQ (logCount ("Invalid"), 0);

    // The Dante unit's own answers: vendor and versions from the Dante record.
    EXPECT_EQ (danteUnit.XgetDeviceVendor(), "Vendor");
    EXPECT_EQ (danteUnit.XgetDeviceVersionString(), "PV 2");
    EXPECT_EQ (danteUnit.XgetDeviceFullVersionString(), "PV 2");
}

// Checks the range rule for interface numbers: outside 0 and 1 a getter returns its empty value
// and logs one line naming the class that answered. The class name in that line is part of what is
// checked.
TEST_F (XPhysicalDeviceTest, DanteInterfaceNumbersOutsideZeroAndOneAreLoggedByClass)
{
    auto& maker = makeUnit (true);
    XDantePhysicalDevice danteUnit (dante.get());
    // Built without a proxy, so its getters have no Dante device whose interfaces could be out of
    // range.
    XDantePhysicalDevice noSource;

    using Ask = std::function<void (XPhysicalDevice&, int)>;
    // sameTextOnBoth marks getters whose log line names XPhysicalDevice for the Dante unit too.
    // For the others the Dante unit logs under XDanteDevice.
    struct Case { const char* getter; Ask ask; bool sameTextOnBoth; };
    const std::vector<Case> cases {
        { "XgetDanteDeviceClockState",     [] (XPhysicalDevice& u, int n) { EXPECT_EQ (u.XgetDanteDeviceClockState (n), 0); }, true },
        { "XgetDanteDeviceClockStateName", [] (XPhysicalDevice& u, int n) { EXPECT_TRUE (u.XgetDanteDeviceClockStateName (n).isEmpty()); }, true },
        { "XgetDanteInterfaceOnline",      [] (XPhysicalDevice& u, int n) { EXPECT_FALSE (u.XgetDanteInterfaceOnline (n)); }, false },
        { "XgetDanteDeviceIp",             [] (XPhysicalDevice& u, int n) { EXPECT_FALSE (u.XgetDanteDeviceIp (n).has_value()); }, false },
        { "XgetDanteDeviceSubnetMask",     [] (XPhysicalDevice& u, int n) { EXPECT_FALSE (u.XgetDanteDeviceSubnetMask (n).has_value()); }, false },
        { "XgetDanteDeviceGateway",        [] (XPhysicalDevice& u, int n) { EXPECT_FALSE (u.XgetDanteDeviceGateway (n).has_value()); }, false },
        { "XgetDanteDeviceDNS",            [] (XPhysicalDevice& u, int n) { EXPECT_FALSE (u.XgetDanteDeviceDNS (n).has_value()); }, false },
        { "XgetDanteDeviceDHCP",           [] (XPhysicalDevice& u, int n) { EXPECT_FALSE (u.XgetDanteDeviceDHCP (n)); }, false },
        { "XgetDanteDeviceMac",            [] (XPhysicalDevice& u, int n) { EXPECT_FALSE (u.XgetDanteDeviceMac (n).has_value()); }, false },
        { "XgetDanteInterfaceSpeed",       [] (XPhysicalDevice& u, int n) { EXPECT_EQ (u.XgetDanteInterfaceSpeed (n), 0); }, false },
        { "XgetDanteInterfaceTxUtil",      [] (XPhysicalDevice& u, int n) { EXPECT_EQ (u.XgetDanteInterfaceTxUtil (n), 0u); }, false },
        { "XgetDanteInterfaceTxError",     [] (XPhysicalDevice& u, int n) { EXPECT_EQ (u.XgetDanteInterfaceTxError (n), 0u); }, false },
        { "XgetDanteInterfaceRxUtil",      [] (XPhysicalDevice& u, int n) { EXPECT_EQ (u.XgetDanteInterfaceRxUtil (n), 0u); }, false },
        { "XgetDanteInterfaceRxError",     [] (XPhysicalDevice& u, int n) { EXPECT_EQ (u.XgetDanteInterfaceRxError (n), 0u); }, false },
        { "XgetDanteInterfaceFlags",       [] (XPhysicalDevice& u, int n) { EXPECT_EQ (u.XgetDanteInterfaceFlags (n), 0); }, false },
    };

    for (auto& c : cases)
    {
        // The expectations inside the table's functions do not name the getter, so the trace adds
        // it to their failure messages.
        SCOPED_TRACE (c.getter);
        // Emptied for each getter, so the counts below belong to this row alone.
        clearLog();

        // The nearest numbers outside the range on either side.
        for (int n : { 2, -1 })
        {
            c.ask (maker, n);
            c.ask (danteUnit, n);
            c.ask (noSource, n);   // no Dante device: nothing to log
        }

        const juce::String text = juce::String ("->") + c.getter + ": Invalid interface Number ";
        // With a shared text both units log the same line, so it is found twice and the
        // XDanteDevice form not at all. Otherwise each form is found once per number.
        EXPECT_EQ (logCount ("XPhysicalDevice" + text + "2"), c.sameTextOnBoth ? 2 : 1);
        EXPECT_EQ (logCount ("XPhysicalDevice" + text + "-1"), c.sameTextOnBoth ? 2 : 1);
        EXPECT_EQ (logCount ("XDanteDevice" + text + "2"), c.sameTextOnBoth ? 0 : 1);
        // Two numbers times two units with a Dante device make 4. A fifth line would mean that the
        // unit without a source had logged as well.
        EXPECT_EQ (logCount ("Invalid interface Number"), 4);
    }
}

// Sends settings through a unit with no Dante device, with a complete one, and with one that has
// no identity. The return value tells whether a Dante device was there to take the command, not
// whether anything was sent.
TEST_F (XPhysicalDeviceTest, DanteCommandsReachTheDanteDeviceOrSendNothing)
{
    fillDante();
    auto& maker = makeUnit (false);

    // Without a Dante device nothing is handed on.
    EXPECT_FALSE (maker.XconfigSetDeviceTransmitChannelLabel (3, "Front"));
    EXPECT_FALSE (maker.XconfigSetDeviceReceiveChannelMute (3, false));
    EXPECT_FALSE (maker.XenableDanteIfstatPeriodicQuery (true));
    EXPECT_FALSE (maker.XcleanupAndDisconnectDevice());

    // Channel settings go to the Dante proxy, which holds them as requested.
    maker.XsetDanteAuxDeviceProxy (dante.get());
    // The new values differ from those of fillDante: mute goes from off to on, enable from on to
    // off, and the receive mute from on to off. A setting that was dropped would therefore leave
    // the old value behind.
    EXPECT_TRUE (maker.XconfigSetDeviceTransmitChannelLabel (3, "Front"));
    EXPECT_TRUE (maker.XconfigSetDeviceTransmitChannelMute (3, true));
    EXPECT_TRUE (maker.XconfigSetDeviceTransmitChannelEnable (3, false));
    EXPECT_TRUE (maker.XconfigSetDeviceReceiveChannelName (3, "Vocal"));
    EXPECT_TRUE (maker.XconfigSetDeviceReceiveChannelMute (3, false));
    // The arguments are the receive channel, the sending device and its channel. The proxy keeps
    // them in the other order, as "Out 2@desk".
    EXPECT_TRUE (maker.XconfigConnectDeviceReceiveChannel (3, "desk", "Out 2"));
    EXPECT_TRUE (maker.XenableDanteIfstatPeriodicQuery (true));

    EXPECT_EQ (dante->transmitChannelLabels[3], "Front");
    EXPECT_TRUE (dante->transmitChannelMuteStates[3]);
    EXPECT_FALSE (dante->transmitChannelEnableStates[3]);
    EXPECT_EQ (dante->receiveChannelNames[3], "Vocal");
    EXPECT_FALSE (dante->receiveChannelMuteStates[3]);
    EXPECT_EQ (dante->receiveConnectionNames[3], "Out 2@desk");
    EXPECT_TRUE (dante->ifstatPeriodicQuery);
    const auto pending = XDanteDeviceProxy::PENDING_TX_LABEL | XDanteDeviceProxy::PENDING_TX_MUTE | XDanteDeviceProxy::PENDING_TX_ENABLE
                       | XDanteDeviceProxy::PENDING_RX_NAME | XDanteDeviceProxy::PENDING_RX_MUTE | XDanteDeviceProxy::PENDING_RX_CONNECTION;
    // Compared for equality, so all six bits must be set and no other. Each setting made above
    // leaves its own bit on channel 3.
    EXPECT_EQ (dante->channelPendingChanges[3], pending);

    // A Dante device without a Dante identity cannot be named: logged, nothing sent.
    auto nameless = std::make_unique<XDanteDeviceProxy> (new XDeviceID());
    XDantePhysicalDevice unit (nameless.get());
    // True although nothing goes out: the command reached a Dante proxy, which then stops at the
    // missing name and logs it.
    EXPECT_TRUE (unit.XcleanupAndDisconnectDevice());
    EXPECT_TRUE (unit.XsendDeviceIfstatQuery());
    EXPECT_EQ (logCount ("XDanteDeviceProxy->XcleanupAndDisconnectDevice: Error getting Dante Device name."), 1);
    EXPECT_EQ (logCount ("XDanteDeviceProxy->XsendDeviceIfstatQuery: Error getting Dante Device name."), 1);
    // The two empty cases differ: a Dante proxy without a Dante record gives an empty vendor,
    // while no proxy at all gives "Unknown".
    EXPECT_EQ (unit.XgetDeviceVendor(), "");
    EXPECT_EQ (XDantePhysicalDevice().XgetDeviceVendor(), "Unknown");
}

// Checks how the manufacturer number selects the image. An unlisted number or 0 falls back to the
// proxy's own image.
TEST_F (XPhysicalDeviceTest, DanteUnitsShowTheLogoOfAKnownManufacturer)
{
    struct Case { juce::uint64 manufacturer; const char* image; };
    // One logo belongs to two numbers, and each of these is the other with its eight bytes in
    // reverse order. Both have to be matched.
    const Case cases[] {
        { 0x00006168616D6159ull, "device_yamaha_png" },
        { 0x7466737265776F50ull, "device_powersoft_png" },
        { 0x4173686C79000000ull, "device_ashley_png" },
        { 0x000000796C687341ull, "device_ashley_png" },
        { 0x1234ull, "device_dante_png" },   // not known: the proxy's image
        { 0, "device_dante_png" },
    };

    for (auto& c : cases)
    {
        // The same proxy takes on a new identity in each round, so a logo left over from the round
        // before would be noticed.
        dante->XdeviceIdentityUpdate ("x", "Maker", c.manufacturer, "Amp", 1, "1");
        XDantePhysicalDevice unit (dante.get());
        EXPECT_EQ (unit.XgetDeviceImageName(), c.image) << juce::String::toHexString ((juce::int64) c.manufacturer);
    }

    // A Dante unit over a proxy that is not a Dante proxy has no manufacturer to look up: it shows
    // that proxy's image and an unknown vendor.
    XDeviceProxy plain (new XDeviceID());
    EXPECT_EQ (XDantePhysicalDevice (&plain).XgetDeviceImageName(), plain.XgetDeviceImageName());
    EXPECT_EQ (XDantePhysicalDevice (&plain).XgetDeviceVendor(), "Unknown");
}

// Compares two levels: the proxies tell their first and second Dante interface apart, while a unit
// without a Dante device gives the first one for either number.
TEST_F (XPhysicalDeviceTest, BothFamiliesRecordsAnswerTheirFirstAndSecondDanteInterface)
{
    // Each record holds two different Dante interfaces; a unit without a Dante device answers
    // every interface number from its first one.
    const unsigned char ip[2][4] { { 10, 0, 0, 1 }, { 10, 1, 0, 2 } }, mask[2][4] { { 255, 0, 0, 0 }, { 255, 255, 0, 0 } },
                        gateway[2][4] { { 10, 0, 0, 254 }, { 10, 1, 0, 254 } }, mac[2][6] { { 0, 0x1C, 0x2A, 0, 0, 0x20 }, { 0, 0x1C, 0x2A, 0, 0, 0x21 } };
    // The first interface has DHCP off and the second on, so the flag also shows which of the two
    // was read.
    const juce::uint8 dhcp[2] { 0, 1 };

    // A generic lambda, because it fills two record types through fields of the same names,
    // without relying on a common base that declares them.
    auto fill = [&] (auto& r)
    {
        for (int i = 0; i < 2; ++i)
        {
            std::memcpy (r.danteIP[i], ip[i], 4);
            std::memcpy (r.danteSubnet[i], mask[i], 4);
            std::memcpy (r.danteGatewayAddress[i], gateway[i], 4);
            r.danteDhcp[i] = dhcp[i];
        }
    };

    auto* pelorandRecord = new XPelorandDeviceID();
    fill (*pelorandRecord);
    auto* varnelRecord = new XVarnelDeviceID();
    fill (*varnelRecord);
    // Copies both addresses at once, 2 times 6 bytes. This relies on the record keeping them one
    // after the other in a field of at least 12 bytes.
    std::memcpy (varnelRecord->danteMac, mac, sizeof (mac));

    XPelorandDeviceProxy pelorandProxy (pelorandRecord);
    XVarnelDeviceProxy varnelProxy (varnelRecord);
    XPelorandDeviceProxy foreignRecord (new XVarnelDeviceID());   // a record of the other family
    XPelorandPhysicalDevice pelorandUnit (&pelorandProxy);
    XVarnelPhysicalDevice varnelUnit (&varnelProxy);

    // Holds the proxy by the Pelorand type for both families, so the Varnel proxy is asked through
    // its base class, as a caller that knows only that class would do.
    struct Family { const char* name; XPelorandDeviceProxy* proxy; XPhysicalDevice* unit; const char* mac1; const char* mac2; };
    const Family families[] {
        { "pelorand", &pelorandProxy, &pelorandUnit, "none", "none" },   // the record keeps no Dante MAC
        { "varnel", &varnelProxy, &varnelUnit, "001c2a000020", "001c2a000021" },
    };

    for (auto& f : families)
    {
        auto& p = *f.proxy;
        // Dante1 in a getter's name is index 0 of the record and Dante2 is index 1.
        EXPECT_EQ (bytesText (p.XgetDeviceDante1IPAddress()), "10.0.0.1") << f.name;
        EXPECT_EQ (bytesText (p.XgetDeviceDante1SubnetMaskAddress()), "255.0.0.0") << f.name;
        EXPECT_EQ (bytesText (p.XgetDeviceDante1GatewayAddress()), "10.0.0.254") << f.name;
        EXPECT_FALSE (p.XgetDeviceDante1DHCPEnableFlag()) << f.name;
        EXPECT_EQ (bytesText (p.XgetDeviceDante1MacAddress()), f.mac1) << f.name;
        EXPECT_EQ (bytesText (p.XgetDeviceDante2IPAddress()), "10.1.0.2") << f.name;
        EXPECT_EQ (bytesText (p.XgetDeviceDante2SubnetMaskAddress()), "255.255.0.0") << f.name;
        EXPECT_EQ (bytesText (p.XgetDeviceDante2GatewayAddress()), "10.1.0.254") << f.name;
        EXPECT_TRUE (p.XgetDeviceDante2DHCPEnableFlag()) << f.name;
        EXPECT_EQ (bytesText (p.XgetDeviceDante2MacAddress()), f.mac2) << f.name;

        for (int n : { 0, 1 })
        {
            EXPECT_EQ (bytesText (f.unit->XgetDanteDeviceIp (n)), "10.0.0.1") << f.name << " " << n;
            EXPECT_EQ (bytesText (f.unit->XgetDanteDeviceSubnetMask (n)), "255.0.0.0") << f.name << " " << n;
            EXPECT_EQ (bytesText (f.unit->XgetDanteDeviceGateway (n)), "10.0.0.254") << f.name << " " << n;
            EXPECT_FALSE (f.unit->XgetDanteDeviceDHCP (n)) << f.name << " " << n;
        }
    }

    // The proxy has to check the type of its record: with one of the other family it answers
    // "none" or false and does not read the fields under the wrong layout.
    EXPECT_EQ (bytesText (foreignRecord.XgetDeviceDante1IPAddress()), "none");
    EXPECT_EQ (bytesText (foreignRecord.XgetDeviceDante2MacAddress()), "none");
    EXPECT_FALSE (foreignRecord.XgetDeviceDante2DHCPEnableFlag());
}
