/*
 * Drives the network screen object directly, calling its button and callback handlers, and checks
 * both the widgets and the commands that arrive at a simulated unit. The fixture writes known
 * addresses and a zone rule into the unit's record before a test activates the screen, so the
 * expected field texts follow from that record. Sends to the simulated unit arrive through the
 * message loop: tests pump until a command shows up, and drain the queue before claiming that
 * nothing was sent. Message boxes are collected in a list that grows until a test clears it. The
 * last test swaps the simulated unit for a proxy that records commands as they are issued.
 */
#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/setup/SetupVarnelUnitFixture.h"
#include "dialogs/setup/XDeviceSetupNetworkScreen.h"
#include "model/devices/DeviceFixtures.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

#include <gtest/gtest.h>

// The Network tab on a simulated Varnel DSP unit, boxes answered in place of the user: the groups
// a unit gets, the addresses, time zone and tests reaching the unit, and refused input sending
// nothing. The DNS path of the Pelorand family's other units runs against a recording proxy.

namespace
{
using NetworkScreen = XDeviceSetupNetworkScreen;

// Shown for text that does not parse as an address. On Apply this refusal also closes the edit,
// whereas addresses that parse but do not fit together leave it open.
constexpr const char* invalidAddress = "Invalid IP address format. Please retry.";

class XDeviceSetupNetworkScreenTest : public SetupScreenFixture<XVarnelDSPDeviceProxy, XVarnelDSPPhysicalDevice, NetworkScreen>
{
protected:
    // The key and the two type names go to the simulated unit's fixture; only the network screen
    // is specific to this class.
    XDeviceSetupNetworkScreenTest() : SetupScreenFixture (0x001C2A0D0011ull, "GENERIC_VARNEL_DSP", "GENERIC_VARNEL_DSP") {}

    void SetUp() override
    {
        SetupScreenFixture::SetUp();
        // The record is filled before a test activates the screen, because activation is what
        // copies these values into the fields.
        setRecord ([] (XVarnelDeviceID& r)
        {
            // The address stays the simulated unit's own (loopback): the proxy talks to it there.
            const unsigned char mask[4] = { 255, 255, 255, 0 }, gw[4] = { 127, 0, 0, 254 }, dns[4] = { 127, 0, 0, 53 };
            std::memcpy (r.deviceSubnetMask, mask, 4);
            std::memcpy (r.deviceGateway, gw, 4);
            std::memcpy (r.dnsServer, dns, 4);
            r.timeZone = "AKST+09:00:00AKDT+08:00:00";
            r.ntpEnabled = true;
        });
        // The width matters to the layout checks: a button 150 wide is centred at x = (576 - 150)
        // / 2 = 213. The height is only a start value, since activation sets it from the groups
        // shown.
        screen.setSize (576, 10);
        // The interface list lives in a singleton shared by the whole process, so a test that
        // replaces it would otherwise change what later tests see.
        savedInterfaces = XSystemSetting::C_Singleton.localInterfaces;
    }

    void TearDown() override
    {
        XSystemSetting::C_Singleton.localInterfaces = savedInterfaces;
        SetupScreenFixture::TearDown();
    }

    // Gives the texts of the plain message boxes in the order they were asked for. Choice dialogs
    // are left out, so a test can compare the whole list even after a dialog was opened. Texts
    // from earlier steps stay in it until boxes.requests is cleared.
    juce::StringArray messages() const
    {
        juce::StringArray texts;

        for (auto& r : boxes.requests)
            if (r.kind != XMessageBoxRequest::Kind::dialog)
                texts.add (r.message);

        return texts;
    }

    /** Starts a network edit with these texts typed. */
    void typeNetwork (const char* ip, const char* mask, const char* gateway, const char* dns, bool dhcp = false)
    {
        // The edit has to be opened first: while it is closed the fields show the unit's values,
        // and a report of the unit may refill them.
        screen.buttonClicked (&screen.changeNetworkButton);
        screen.ipField.setText (ip);
        screen.maskField.setText (mask);
        screen.gatewayField.setText (gateway);
        screen.networkDNSField.setText (dns);
        // The synchronous notification lets the screen react to the switch before the caller
        // presses Apply.
        screen.dhcpSwitch.setToggleState (dhcp, juce::sendNotificationSync);
    }

    /** What the unit received, for failure messages. */
    std::string received()
    {
        std::string all;

        for (auto& line : sent())
            all += line + "\n";

        return all;
    }

    juce::StringArray savedInterfaces;
};

// Checks the layout and contents for a Varnel unit, then the same screen object with the unit
// offline, and last with a device that gets no groups. Reusing one screen shows that activation
// also undoes what an earlier one set up.
TEST_F (XDeviceSetupNetworkScreenTest, AVarnelUnitGetsAllThreeGroupsWithItsDNSInTheNetworkGroup)
{
    screen.XactivateScreen (device.get());
    drainMessageQueue();

    EXPECT_TRUE (screen.networkGroupShown && screen.timeGroupShown && screen.testGroupShown);
    // The three numbers belong together: the time group takes 415 - 200 = 215 pixels and the test
    // group the remaining 665 - 415 = 250. A change to one group's height moves everything below
    // it.
    EXPECT_EQ (screen.getHeight(), 665);
    EXPECT_EQ (screen.timeGroupTop, 200);
    EXPECT_EQ (screen.testGroupTop, 415);
    EXPECT_EQ (screen.ipField.getText(), juce::String (unit->address));
    EXPECT_EQ (screen.maskField.getText(), "255.255.255.0");
    EXPECT_EQ (screen.networkDNSField.getText(), "127.0.0.53");
    // The screen owns two DNS fields and places one of them according to the kind of unit. A field
    // without a parent component is not on the screen, whatever text it holds.
    EXPECT_NE (screen.networkDNSField.getParentComponent(), nullptr);
    EXPECT_EQ (screen.timeDNSField.getParentComponent(), nullptr);
    EXPECT_FALSE (screen.ipField.isEnabled());
    EXPECT_TRUE (screen.changeNetworkButton.isEnabled());
    EXPECT_EQ (screen.changeNetworkButton.getBounds(), juce::Rectangle<int> (213, 155, 150, 25));

    // The unit's zone rule selects its row (daylight saving from the row); NTP as reported.
    EXPECT_EQ (screen.timeZoneBox.getSelectedId(), 5);
    // The rule has the POSIX TZ form, where a plus sign means west of Greenwich: standard time is
    // 9 hours behind UTC and daylight time 8 hours behind.
    EXPECT_EQ (screen.customTimeZoneField.getText(), "AKST+09:00:00AKDT+08:00:00");
    EXPECT_TRUE (screen.daylightSavingSwitch.getToggleState());
    EXPECT_TRUE (screen.ntpSwitch.getToggleState());
    EXPECT_TRUE (screen.isTimerRunning());

    // Offline: nothing can be changed; a unit of another kind gets no group at all.
    proxy->XsetProxyOnlineStatus (false);
    // Activating again makes the screen read the online state anew, so the test need not wait for
    // a report or the timer.
    screen.XactivateScreen (device.get());
    EXPECT_FALSE (screen.changeNetworkButton.isEnabled());
    EXPECT_FALSE (screen.changeTimeButton.isEnabled());
    EXPECT_FALSE (screen.tcpTestButton.isEnabled());

    // A plain device with no proxy behind it: activation has to cope with that and take away the
    // groups left from the Varnel unit.
    XPhysicalDevice other (nullptr);
    screen.XactivateScreen (&other);
    EXPECT_FALSE (screen.networkGroupShown || screen.timeGroupShown || screen.testGroupShown);
    EXPECT_EQ (screen.getHeight(), 10);
    EXPECT_EQ (screen.ipField.getParentComponent(), nullptr);
    // The screen is a fixture member and outlives the local device, so it is deactivated while
    // that device still exists. This also stops the timer.
    screen.XdeActivateScreen();
    EXPECT_FALSE (screen.isTimerRunning());
}

// Follows one accepted edit from the typed text to the bytes in the unit, including the lock on
// the test button while the edit is open.
TEST_F (XDeviceSetupNetworkScreenTest, NetworkApplySendsTheAddressesWithTheDNSServer)
{
    screen.XactivateScreen (device.get());
    unit->clearReceived();

    typeNetwork ("192.168.1.50", "255.255.255.0", "192.168.1.1", "1.1.1.1");
    EXPECT_TRUE (screen.networkEditing);
    EXPECT_FALSE (screen.tcpTestButton.isEnabled());

    // A report of the unit while editing does not overwrite what is typed.
    screen.changeListenerCallback (nullptr);
    // The callback is called by hand in place of a real change message. Had it refilled the
    // fields, the loopback address would stand here and be sent by the Apply below.
    EXPECT_EQ (screen.ipField.getText(), "192.168.1.50");

    screen.buttonClicked (&screen.networkApplyButton);
    ASSERT_TRUE (pumpUntil ([&] { return unit->blob ("/Sys/NetworkConfig").size() == 17; })) << received() << messages().joinIntoString ("|");

    const auto sent = unit->blob ("/Sys/NetworkConfig");
    // The order in the blob differs from the order on the screen: address in bytes 0 to 3, gateway
    // in 4 to 7, mask in 8 to 11, then one byte that is 0 here with DHCP off, and the DNS server
    // in 13 to 16.
    const unsigned char expected[17] = { 192, 168, 1, 50, 192, 168, 1, 1, 255, 255, 255, 0, 0, 1, 1, 1, 1 };
    EXPECT_EQ (sent, std::string ((const char*) expected, 17));
    EXPECT_EQ (messages(), juce::StringArray ("Device IP setup successful."));
    EXPECT_FALSE (screen.networkEditing);
    EXPECT_TRUE (screen.tcpTestButton.isEnabled());
    EXPECT_NE (screen.changeNetworkButton.getParentComponent(), nullptr);
}

// Covers the two ways Apply refuses. Text that does not parse ends the edit, while addresses that
// parse but cannot work together keep it open for correction.
TEST_F (XDeviceSetupNetworkScreenTest, RefusedAddressesSendNothing)
{
    screen.XactivateScreen (device.get());
    unit->clearReceived();

    const struct
    {
        const char *ip, *mask, *gateway, *dns;
        bool dhcp;
        const char* message;
        bool stillEditing;
    } cases[] = {
        { "192.168.1", "255.255.255.0", "192.168.1.1", "1.1.1.1", false, invalidAddress, false },
        { "192.168.1.50", "255.255.255.0", "192.168.1.1", "1.1.1", false, invalidAddress, false },
        { "192.168.1.50", "255.255.255.0", "0.0.0.0", "1.1.1.1", false,
          "IP or gateway or subnet mask address cannot be 0.0.0.0. Please fix the issue and try again.", true },
        { "192.168.1.50", "255.255.255.0", "192.168.2.1", "1.1.1.1", false,
          "IP and gateway need to be on the same network segment. Please fix the issue and try again.", true },
        // With DHCP on the fields must still parse.
        { "192.168.1.x", "255.255.255.0", "192.168.2.1", "1.1.1.1", true, invalidAddress, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ip) + " " + c.gateway + " " + c.dns);
        // Without this, messages() would also return the refusals of the earlier rows and the
        // comparison with a single text would fail.
        boxes.requests.clear();
        typeNetwork (c.ip, c.mask, c.gateway, c.dns, c.dhcp);
        screen.buttonClicked (&screen.networkApplyButton);
        EXPECT_EQ (messages(), juce::StringArray (c.message));
        EXPECT_EQ (screen.networkEditing, c.stillEditing);
        // The Apply button is on the screen only during an edit, so its parent has to agree with
        // the networkEditing flag.
        EXPECT_EQ (screen.networkApplyButton.getParentComponent() != nullptr, c.stillEditing);
        // Pressed in both situations. It ends an edit that is still open, does no harm after one
        // that Apply has closed, and in either case the fields show the unit's values afterwards.
        screen.buttonClicked (&screen.networkCancelButton);
        EXPECT_EQ (screen.ipField.getText(), juce::String (unit->address));
    }

    // Return checks one field and puts the unit's value back.
    boxes.requests.clear();
    screen.buttonClicked (&screen.changeNetworkButton);
    screen.gatewayField.setText ("127.0.0");
    // Unlike Apply, a refused Return resets just the field and leaves the edit open. The value
    // that comes back is the gateway the fixture wrote into the record.
    screen.textEditorReturnKeyPressed (screen.gatewayField);
    EXPECT_EQ (messages(), juce::StringArray (invalidAddress));
    EXPECT_EQ (screen.gatewayField.getText(), "127.0.0.254");
    EXPECT_TRUE (screen.networkEditing);
    screen.buttonClicked (&screen.networkCancelButton);

    // A send could still be waiting in the message queue, so it is emptied before the checks that
    // nothing arrived.
    drainMessageQueue();
    EXPECT_TRUE (unit->blob ("/Sys/NetworkConfig").empty());
    EXPECT_TRUE (nothingSentOf ("Upload"));
}

// Checks the rules that depend on the mask, on both sides of the limit: refused rows keep the
// typed text, accepted rows must arrive byte for byte.
TEST_F (XDeviceSetupNetworkScreenTest, AddressesNoHostCanUseAreRefusedAndTheEditStaysOpen)
{
    screen.XactivateScreen (device.get());

    const struct
    {
        const char *ip, *mask, *gateway;
        const char* refusal; // nullptr: sent
    } cases[] = {
        { "192.168.1.255", "255.255.255.0", "192.168.1.1",
          "192.168.1.255 is the broadcast address of the subnet 192.168.1.0/24: no device can use it. Please fix the issue and try again." },
        { "192.168.1.0", "255.255.255.0", "192.168.1.1",
          "192.168.1.0 is the network address of the subnet 192.168.1.0/24: no device can use it. Please fix the issue and try again." },
        { "192.168.1.50", "255.0.255.0", "192.168.1.1",
          "The subnet mask 255.0.255.0 is not valid: its 1 bits must all come first, with no gap (for example 255.255.255.0). Please fix the issue and try again." },
        { "192.168.1.50", "255.255.255.0", "192.168.1.0",
          "192.168.1.0 is the network address of the subnet 192.168.1.0/24: no device can use it. Please fix the issue and try again." },
        { "192.168.1.50", "255.255.255.254", "192.168.1.51", nullptr },
        { "192.168.1.51", "255.255.255.255", "192.168.1.51", nullptr },
        { "192.168.1.52", "255.255.255.0", "192.168.1.1", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ip) + " " + c.mask + " " + c.gateway);
        boxes.requests.clear();
        unit->clearReceived();
        typeNetwork (c.ip, c.mask, c.gateway, "1.1.1.1");
        screen.buttonClicked (&screen.networkApplyButton);

        if (c.refusal != nullptr)
        {
            // Told why, nothing sent, and what was typed stays for the user to mend.
            EXPECT_EQ (messages(), juce::StringArray (c.refusal));
            EXPECT_TRUE (screen.networkEditing);
            EXPECT_NE (screen.networkApplyButton.getParentComponent(), nullptr);
            EXPECT_EQ (screen.ipField.getText(), c.ip);
            EXPECT_EQ (screen.maskField.getText(), c.mask);
            drainMessageQueue();
            EXPECT_TRUE (nothingSentOf ("Upload")) << received();
            // Closes the edit that the refusal left open, so that the next row starts from the
            // unit's values like the first one.
            screen.buttonClicked (&screen.networkCancelButton);
            continue;
        }

        unsigned char expected[17] = {};
        // Fills the expected blob in the unit's order, with the gateway at offset 4 and the mask
        // at 8. Byte 12 keeps its initial 0.
        ASSERT_TRUE (XUtility::XconvertStringToIPAddress (c.ip, expected) && XUtility::XconvertStringToIPAddress (c.gateway, expected + 4)
                     && XUtility::XconvertStringToIPAddress (c.mask, expected + 8));
        expected[13] = expected[14] = expected[15] = expected[16] = 1;
        // Compares the whole blob and not just its size: the accepted rows all differ in their
        // address, so a blob from an earlier row cannot end the wait.
        EXPECT_TRUE (pumpUntil ([&] { return unit->blob ("/Sys/NetworkConfig") == std::string ((const char*) expected, 17); }))
            << received() << messages().joinIntoString ("|");
        EXPECT_EQ (messages(), juce::StringArray ("Device IP setup successful."));
        EXPECT_FALSE (screen.networkEditing);
    }
}

// Sends a rule taken from the table and then one typed by hand. Both travel as a string command,
// with NTP in a separate one, and never as an upload.
TEST_F (XDeviceSetupNetworkScreenTest, TheTimeZoneChosenOrTypedReachesTheUnit)
{
    screen.XactivateScreen (device.get());
    drainMessageQueue();
    unit->clearReceived();

    // A row of the table: its rule, NTP as switched.
    screen.buttonClicked (&screen.changeTimeButton);
    EXPECT_TRUE (screen.timeZoneBox.isEnabled());
    // With a table row selected the rule field stays locked even during the edit, since the row
    // determines the rule.
    EXPECT_FALSE (screen.customTimeZoneField.isEnabled());
    // The notification is synchronous because the next lines already expect the handler to have
    // filled in the row's rule and reset the daylight saving switch.
    screen.timeZoneBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (screen.customTimeZoneField.getText(), "SST+11:00:00");
    EXPECT_FALSE (screen.daylightSavingSwitch.getToggleState());
    screen.ntpSwitch.setToggleState (false, juce::sendNotificationSync);
    screen.buttonClicked (&screen.timeApplyButton);
    ASSERT_TRUE (waitForSent ("SetStr /Sys/TimeZone:SST+11:00:00")) << received() << messages().joinIntoString ("|");
    ASSERT_TRUE (waitForSent ("Set /Sys/NTPEnable:0"));
    EXPECT_EQ (messages(), juce::StringArray ("Timezone setup successful."));
    EXPECT_FALSE (screen.timeEditing);

    // "Custom TimeZone": the typed rule, daylight saving off.
    unit->clearReceived();
    screen.buttonClicked (&screen.changeTimeButton);
    // Row 1 is the custom entry, the one that unlocks the rule field. The rule typed below uses a
    // minus sign, which in POSIX TZ form means 3 hours 30 minutes ahead of UTC.
    screen.timeZoneBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (screen.customTimeZoneField.isEnabled());
    EXPECT_FALSE (screen.daylightSavingSwitch.getToggleState());
    screen.customTimeZoneField.setText ("XYZ-03:30:00");
    screen.buttonClicked (&screen.timeApplyButton);
    ASSERT_TRUE (waitForSent ("SetStr /Sys/TimeZone:XYZ-03:30:00"));

    EXPECT_TRUE (nothingSentOf ("Upload"));
}

// Guards the unit's own rule: it must survive display, an unrelated change and a cancelled edit,
// and an empty rule must never replace it.
TEST_F (XDeviceSetupNetworkScreenTest, AUnitsOwnRuleIsShownKeptAndNeverSentEmpty)
{
    // A rule that is in no row shows as "Custom TimeZone" with the unit's rule in the field.
    setRecord ([] (XVarnelDeviceID& r) { r.timeZone = "NOWHERE+01:00:00"; });
    screen.XactivateScreen (device.get());
    drainMessageQueue();
    EXPECT_EQ (screen.timeZoneBox.getSelectedId(), 1);
    EXPECT_EQ (screen.customTimeZoneField.getText(), "NOWHERE+01:00:00");
    EXPECT_FALSE (screen.daylightSavingSwitch.getToggleState());

    // An Apply that changes only NTP sends the unit's rule back as it was.
    unit->clearReceived();
    screen.buttonClicked (&screen.changeTimeButton);
    // The custom row is already selected from the unit's report, so opening the edit unlocks the
    // field without a new choice in the box.
    EXPECT_TRUE (screen.customTimeZoneField.isEnabled());
    screen.ntpSwitch.setToggleState (false, juce::sendNotificationSync);
    screen.buttonClicked (&screen.timeApplyButton);
    // Apply sends the zone rule along with the NTP state even if only NTP was switched, so a rule
    // lost from the field would overwrite the one in the unit.
    ASSERT_TRUE (waitForSent ("SetStr /Sys/TimeZone:NOWHERE+01:00:00")) << received() << messages().joinIntoString ("|");
    ASSERT_TRUE (waitForSent ("Set /Sys/NTPEnable:0"));
    EXPECT_EQ (messages(), juce::StringArray ("Timezone setup successful."));

    // A later report of the unit keeps showing it.
    screen.changeListenerCallback (nullptr);
    drainMessageQueue();
    EXPECT_EQ (screen.customTimeZoneField.getText(), "NOWHERE+01:00:00");

    // An emptied rule is refused, saying so; nothing is sent and the edit stays open to mend.
    for (const char* typed : { "", "   " })
    {
        SCOPED_TRACE (std::string ("typed \"") + typed + "\"");
        boxes.requests.clear();
        unit->clearReceived();
        screen.buttonClicked (&screen.changeTimeButton);
        screen.customTimeZoneField.setText (typed);
        screen.buttonClicked (&screen.timeApplyButton);
        EXPECT_EQ (messages(), juce::StringArray ("No time zone to send: choose a time zone from the list, or type its rule in Custom Time Zone. "
                                                  "Nothing was sent."));
        EXPECT_TRUE (screen.timeEditing);
        EXPECT_NE (screen.timeApplyButton.getParentComponent(), nullptr);
        drainMessageQueue();
        EXPECT_TRUE (nothingSentOf ("SetStr")) << received();
        // The NTP state travels as a Set command, so this shows that a refused rule holds back the
        // whole Apply and not only the zone.
        EXPECT_TRUE (nothingSentOf ("Set")) << received();
        screen.buttonClicked (&screen.timeCancelButton);
        EXPECT_EQ (screen.customTimeZoneField.getText(), "NOWHERE+01:00:00");
    }

    // A unit that reports no zone at all shows an empty rule: an Apply refuses it the same way.
    setRecord ([] (XVarnelDeviceID& r) { r.timeZone = ""; });
    // The edit was cancelled at the end of the loop, so this report may refill the field; during
    // an open edit it would be ignored.
    screen.changeListenerCallback (nullptr);
    drainMessageQueue();
    EXPECT_EQ (screen.customTimeZoneField.getText(), "");
    boxes.requests.clear();
    unit->clearReceived();
    screen.buttonClicked (&screen.changeTimeButton);
    screen.buttonClicked (&screen.timeApplyButton);
    EXPECT_EQ (messages().size(), 1);
    EXPECT_TRUE (screen.timeEditing);
    drainMessageQueue();
    EXPECT_TRUE (nothingSentOf ("SetStr")) << received();
}

// Runs the TCP test, then the loop statistic with no, one and two local interfaces. The number of
// interfaces decides whether a press does nothing, starts at once or asks first.
TEST_F (XDeviceSetupNetworkScreenTest, TestsAndTheLoopStatisticGoToTheUnit)
{
    screen.XactivateScreen (device.get());
    unit->clearReceived();

    screen.buttonClicked (&screen.tcpTestButton);
    ASSERT_TRUE (waitForSent ("Run /Int/TcpTest:1")) << received();

    // No interface: the statistic button does nothing; one: it starts at once.
    XSystemSetting::C_Singleton.localInterfaces.clear();
    screen.buttonClicked (&screen.statisticButton);
    EXPECT_FALSE (screen.statisticRunning);
    EXPECT_TRUE (boxes.requests.empty());

    XSystemSetting::C_Singleton.localInterfaces = { "127.0.0.1" };
    screen.buttonClicked (&screen.statisticButton);
    EXPECT_TRUE (screen.statisticRunning);
    EXPECT_TRUE (screen.statisticButton.getButtonText().startsWith ("Stop"));
    // The screen's flag changes with the click, but the proxy starts its loop test later, so that
    // state has to be waited for.
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XisLoopTestRunning(); }));
    screen.repaint();
    (void) screen.createComponentSnapshot (screen.getLocalBounds()); // the statistic paints before any reply

    screen.buttonClicked (&screen.statisticButton);
    EXPECT_FALSE (screen.statisticRunning);
    ASSERT_TRUE (pumpUntil ([&] { return ! proxy->XisLoopTestRunning(); }));

    // Several interfaces: the choice dialog; no valid choice starts nothing.
    XSystemSetting::C_Singleton.localInterfaces = { "127.0.0.1", "127.0.0.2" };
    screen.buttonClicked (&screen.statisticButton);
    // A count of one also shows that neither the TCP test nor the runs with no or one interface
    // opened a box.
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::dialog);
    EXPECT_EQ (boxes.requests[0].title, "Network Interface Selection");
    EXPECT_FALSE (screen.statisticRunning);
    // The result is handed over as if the dialog had closed. 0 stands for no choice; further down,
    // 2 is accepted because two interfaces are listed.
    screen.XmodalDialogResultCallback (NetworkScreen::C_interfaceDialogID, 0);
    EXPECT_EQ (messages(), juce::StringArray ("No Network Interface Selected."));
    EXPECT_FALSE (screen.statisticRunning);

    screen.buttonClicked (&screen.statisticButton);
    screen.XmodalDialogResultCallback (NetworkScreen::C_interfaceDialogID, 2);
    EXPECT_TRUE (screen.statisticRunning);
    ASSERT_TRUE (pumpUntil ([&] { return proxy->XisLoopTestRunning(); }));
    screen.buttonClicked (&screen.statisticButton);
    // Waits for the loop test to end, so that it is not still running when the fixture is taken
    // down.
    ASSERT_TRUE (pumpUntil ([&] { return ! proxy->XisLoopTestRunning(); }));
}

//==============================================================================
/** A Pelorand-family unit that is not a Varnel one: its DNS server sits in the time group and
    goes to the unit (command 26) before the time zone (27). */
TEST (XDeviceSetupNetworkScreenPelorandTest, TheDNSServerGoesBeforeTheTimeZone)
{
    using namespace DeviceFixtures;
    // Set up before the screen is built and released only after the inner block has destroyed it.
    XGUIConstant::XinitializeConstant();
    TestMessageBoxes boxes;
    // Declared outside the inner block because the proxy is given its address, so it has to
    // outlive the proxy.
    XVarnelDeviceDefinition definition;
    definition.CHECK_CLOCK = true;
    definition.SET_NET = true;

    {
        // Proxy, unit and screen are declared in order of dependence. C++ destroys them in
        // reverse, so the screen goes before the unit it shows, and the unit before its proxy.
        RecordingProxy<XPelorandDeviceProxy> proxy (0x0010A0000001ull);
        proxy.XsetDeviceDefinitionCache (&definition);
        XPelorandPhysicalDevice unit (&proxy);
        NetworkScreen screen;
        screen.XactivateScreen (&unit);

        EXPECT_TRUE (screen.timeGroupShown);
        EXPECT_FALSE (screen.testGroupShown);
        EXPECT_NE (screen.timeDNSField.getParentComponent(), nullptr);
        EXPECT_EQ (screen.networkDNSField.getParentComponent(), nullptr);

        screen.buttonClicked (&screen.changeTimeButton);
        screen.timeDNSField.setText ("9.9.9.9");
        screen.timeZoneBox.setSelectedId (4, juce::sendNotificationSync);
        screen.buttonClicked (&screen.timeApplyButton);
        ASSERT_EQ (proxy.commands.size(), 2);
        EXPECT_EQ (proxy.commands[0], "26 mode0 " + juce::String ((juce::int64) 0x09090909));
        EXPECT_EQ (proxy.commands[1], "27 mode0 0 HAST+10:00:00");

        // The unit's own rule, in no row, goes back with a DNS change; emptied, nothing goes.
        proxy.commands.clear();
        {
            // The record is changed under the proxy's state lock, and the inner scope releases it
            // before the screen is told to read the record again.
            const juce::ScopedLock lock (proxy.XgetStateLock());
            dynamic_cast<XPelorandDeviceID&> (*proxy.XgetDeviceIDObject()).timeZone = "LOCAL-02:00:00";
        }

        screen.changeListenerCallback (nullptr);
        drainMessageQueue();
        EXPECT_EQ (screen.customTimeZoneField.getText(), "LOCAL-02:00:00");
        screen.buttonClicked (&screen.changeTimeButton);
        screen.timeDNSField.setText ("8.8.8.8");
        screen.buttonClicked (&screen.timeApplyButton);
        ASSERT_EQ (proxy.commands.size(), 2);
        EXPECT_EQ (proxy.commands[1], "27 mode0 0 LOCAL-02:00:00");

        proxy.commands.clear();
        boxes.requests.clear();
        screen.buttonClicked (&screen.changeTimeButton);
        screen.timeDNSField.setText ("8.8.4.4");
        // The DNS text is valid and would be sent first, so an empty command list shows that the
        // rule is checked before anything goes out.
        screen.customTimeZoneField.setText ({});
        screen.buttonClicked (&screen.timeApplyButton);
        EXPECT_TRUE (proxy.commands.isEmpty());
        EXPECT_TRUE (screen.timeEditing);
        screen.buttonClicked (&screen.timeCancelButton);

        // A refused DNS text sends nothing and shows the unit's address again.
        proxy.commands.clear();
        screen.buttonClicked (&screen.changeTimeButton);
        screen.timeDNSField.setText ("9.9.9");
        screen.buttonClicked (&screen.timeApplyButton);
        // The zone rule is valid here, so the bad DNS text alone has to stop both commands.
        EXPECT_TRUE (proxy.commands.isEmpty());
        EXPECT_EQ (screen.timeDNSField.getText(), "0.0.0.0");
        // Done while unit and proxy still exist, before the end of the block destroys them.
        screen.XdeActivateScreen();
    }

    XGUIConstant::XreleaseConstant();
}
}
