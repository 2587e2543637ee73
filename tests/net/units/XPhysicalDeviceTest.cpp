#include "net/units/PhysicalDeviceTestSupport.h"

#include "model/devices/XDanteDevice.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XIP232PhysicalDevice.h"
#include "net/units/XVarnelControlPhysicalDevices.h"

namespace
{
    class XPhysicalDeviceTest : public ProxyFixture
    {
    protected:
        void TearDown() override
        {
            units.clear();
            ProxyFixture::TearDown();
        }

        /** A unit over a Pelorand proxy (no Dante of its own) with a Dante auxiliary when asked. */
        XPhysicalDevice& makeUnit (bool withAux)
        {
            pelorand = std::make_unique<XPelorandDeviceProxy> (new XPelorandDeviceID());
            auto* unit = units.add (new XPelorandPhysicalDevice (pelorand.get()));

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
            dante->XdeviceDanteTransmitChannelInfoChanged (3, 48000, true, false);
            dante->XdeviceDanteReceiveChannelNameChanged (3, "In 3");
            dante->XdeviceDanteReceiveChannelConnectionChanged (3, "Out 1@desk");
            dante->XdeviceDanteReceiveChannelInfoChanged (3, 96000, true);
            const juce::uint8 mac0[6] { 0, 0x1C, 0x2A, 0, 0, 0x10 }, mac1[6] { 0, 0x1C, 0x2A, 0, 0, 0x11 };
            dante->XdeviceInterfaceUpdateHandler (2, 0, mac0, 0x0A01A8C0);
            dante->XdeviceInterfaceUpdateHandler (2, 1, mac1, 0x0B01A8C0);
            dante->XdeviceInterfaceOnlineStatusUpdateHandler (0, true, 1000);
            pumpMessages();   // the proxy's own announcements are not part of the table
        }

        std::unique_ptr<XDanteDeviceProxy> dante { newDanteProxy ("amp-1") };
        std::unique_ptr<XPelorandDeviceProxy> pelorand;
        UnitEventLog status { "status " }, danteList { "dante " }, detail { "detail " };
        juce::OwnedArray<XPhysicalDevice> units;   // go before the proxies
    };

    juce::StringArray allLines (const UnitEventLog& a, const UnitEventLog& b, const UnitEventLog& c)
    {
        juce::StringArray all (a.lines);
        all.addArray (b.lines);
        all.addArray (c.lines);
        return all;
    }
}

TEST_F (XPhysicalDeviceTest, EachLetterReachesItsListWithTheProxysValues)
{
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

    fillDante();

    for (auto& c : cases)
    {
        units.clear();
        auto& unit = makeUnit (c.withAux);
        status.lines.clear();
        danteList.lines.clear();
        detail.lines.clear();

        unit.actionListenerCallback (c.text);

        EXPECT_EQ (allLines (status, danteList, detail).joinIntoString (" | "), c.expected.joinIntoString (" | ")) << c.text;
    }
}

TEST_F (XPhysicalDeviceTest, ChangesAreToldOnceAndUnknownLettersAreLoggedOnlyWithDante)
{
    auto& unit = makeUnit (false);
    int changes = 0;

    struct Counter : juce::ChangeListener
    {
        explicit Counter (int& n) : count (n) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int& count;
    } counter (changes);

    unit.addChangeListener (&counter);

    // Online and ready status through the real broadcast path: told once per change.
    pelorand->XsetProxyOnlineStatus (true);
    pelorand->XsendAction (C_proxyActionOnlineStatus);
    pelorand->XsendAction (C_proxyActionOnlineStatus);
    pelorand->XsetProxyReadyStatus (2);
    pumpMessages();
    EXPECT_EQ (status.lines.joinIntoString ("|"), "status online 1|status ready 2");

    // The same name renames nothing but still tells the change listeners.
    unit.name = "old";
    pumpMessages();
    changes = 0;
    unit.actionListenerCallback ("d");
    EXPECT_EQ (unit.name, pelorand->XgetDeviceName());
    pumpMessages();
    unit.actionListenerCallback ("d");
    pumpMessages();
    EXPECT_EQ (changes, 2);

    // Zero Dante interfaces: no listener, but a change message.
    units.clear();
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
    units.clear();
    makeUnit (false).actionListenerCallback ("Z");
    EXPECT_EQ (logCount ("XComponent::actionListenerCallback: Unhandled Action:Z"), 1);
    units.clear();
}

TEST_F (XPhysicalDeviceTest, DanteAuxiliaryIsFollowedAndLeftAndListenersMayLeaveWhenTheUnitGoes)
{
    auto& unit = makeUnit (false);
    dante->XsetProxyOnlineStatus (true);

    unit.actionListenerCallback ("q");
    EXPECT_TRUE (danteList.lines.isEmpty());

    unit.XsetDanteAuxDeviceProxy (dante.get());
    pumpMessages();
    danteList.lines.clear();
    dante->XsendAction (C_proxyActionDanteOnline);   // reaches the unit through the broadcaster now
    pumpMessages();
    EXPECT_EQ (danteList.lines.joinIntoString ("|"), "dante dante-online 1");
    EXPECT_EQ (dante->XgetUseCount(), 1);            // the unit holds it

    unit.XsetDanteAuxDeviceProxy (nullptr);
    EXPECT_EQ (status.lines.joinIntoString ("|"), "status dante-component|status dante-component");
    EXPECT_EQ (dante->XgetUseCount(), 0);
    danteList.lines.clear();
    dante->XsendAction (C_proxyActionDanteOnline);
    pumpMessages();
    EXPECT_TRUE (danteList.lines.isEmpty());

    // Self-removal while the unit goes does not keep the listener before it from being told.
    UnitEventLog first ("first "), leaving ("leaving ");
    unit.statusListeners.add (&first);
    unit.statusListeners.add (&leaving);
    leaving.onDestroyed = [&unit, &leaving] (XComponent*) { unit.statusListeners.removeAllInstancesOf (&leaving); };
    units.clear();
    EXPECT_EQ (leaving.lines.joinIntoString ("|"), "leaving destroyed");
    EXPECT_EQ (first.lines.joinIntoString ("|"), "first destroyed");
    EXPECT_EQ (status.lines[status.lines.size() - 1], "status destroyed");
}

TEST_F (XPhysicalDeviceTest, ClassesAnswerTheirTilesVendorsAndImages)
{
    XDeviceProxy plain (new XDeviceID());
    auto dantePlain = std::unique_ptr<XDanteDeviceProxy> (newDanteProxy ("x"));
    // The maker's own Dante manufacturer identifier: its name's bytes, first byte highest.
    const juce::uint64 makerID = 0x5175656C746F0000ull;   // "Quelto"

    struct Case { QueltoObjectID id; XDeviceProxy* proxy; int tile; juce::String vendor; };
    const std::vector<Case> cases {
        { 320000, nullptr, 410000, "Unknown" },  { 320000, &plain, 410000, "Unknown" },
        { 320001, nullptr, 410001, "Quelto" },   { 320002, nullptr, 410002, "Quelto" },
        { 320003, nullptr, 410003, "Quelto" },   { 320004, nullptr, 410004, "Quelto" },
        { 320005, nullptr, 410005, "Quelto" },   { 320006, nullptr, 410006, "Quelto" },
        { 320007, nullptr, 410007, "Unknown" },  { 320008, nullptr, 410008, "Quelto" },
        { 320009, nullptr, 410009, "Quelto" },   { 320010, nullptr, 410010, "Unknown" },
        { 320011, nullptr, 410009, "Quelto" },   { 320012, nullptr, 410011, "Quelto" },
        { 320013, nullptr, 410012, "Quelto" },   { 320014, nullptr, 410011, "Quelto" },
        { 320015, nullptr, 410013, "Unknown" },
    };

    for (auto& c : cases)
    {
        auto unit = XObjectFactory::XcreateOwned<XPhysicalDevice> (c.id, nullptr, c.proxy);
        ASSERT_NE (unit, nullptr) << c.id;
        EXPECT_EQ (unit->XgetNetworkViewGUIObjectID(), c.tile) << c.id;
        EXPECT_EQ (unit->XgetDeviceVendor(), c.vendor) << c.id;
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
        XDantePhysicalDevice unit (dantePlain.get());
        EXPECT_EQ (unit.XgetDeviceImageName(), "device_dante_png");
        dantePlain->XdeviceIdentityUpdate ("x", "Maker", makerID, "Amp", 1, "1");
        EXPECT_EQ (unit.XgetDeviceImageName(), "device_quelto_png");
    }

    // Live units are never copied.
    XPhysicalDevice source (&plain), target;
    source.XobjectClone (&target, true);
    EXPECT_EQ (logCount ("XPhysicalDevice::XobjectClone: Does NOT support object clone for Physical Device!"), 1);
}

TEST_F (XPhysicalDeviceTest, USBLettersOfTheMakersProxiesReachTheStatusList)
{
    auto& unit = makeUnit (false);

    for (auto* text : { "l", "m", "n" })
        unit.actionListenerCallback (text);

    EXPECT_EQ (status.lines.joinIntoString ("|"), "status usb 0 0|status usb 1 0|status usb 0 1");

    // Over a proxy of another family "l" is no event of the unit.
    XDeviceProxy plain (new XDeviceID());
    XPelorandPhysicalDevice other (&plain);
    other.statusListeners.add (&status);
    status.lines.clear();
    other.actionListenerCallback ("l");
    EXPECT_TRUE (status.lines.isEmpty());
    other.statusListeners.clear();
}
