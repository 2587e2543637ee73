#include "dialogs/setup/DanteSetupFixture.h"
#include "dialogs/setup/PelorandSetupFixture.h"
#include "dialogs/setup/XDanteDeviceSetupNetworkScreen.h"
#include "net/dante/DanteRunningFixture.h"

// The Dante network tabs: the interfaces' addresses shown read-only and followed, an edit that
// is checked before anything leaves, and what reaches the unit: the Dante interface settings
// through the Dante integration, or, for a unit of the maker, its own network command.

namespace
{
const juce::String setAddressQuestion = "Setting IP address for Dante Device :Stage-Rack\nDo you want to proceed?";
const juce::String refusedAddressNote = "Invalid IP address format. Please retry.";
const juce::String setAddressFailedNote = "Fail to set device IP to physical device. Please retry.";

bool isAddressChangedNote (const juce::String& text) { return text.startsWith ("Dante Network configuration successful."); }

juce::StringArray shownAddresses (XDanteInterfaceFields& fields)
{
    return { fields.ipField.getText(), fields.maskField.getText(), fields.gatewayField.getText() };
}

using DanteSetupFixtures::DanteUnitForNetwork;

class XDanteDeviceSetupNetworkScreenTest : public DanteScreenFixture<DanteUnitForNetwork, XDanteDeviceSetupNetworkScreen>
{
protected:
    juce::TextEditor& field (int n, int kind)
    {
        auto& f = screen.interfaces[(size_t) n];
        return kind == 0 ? f.ipField : kind == 1 ? f.maskField : f.gatewayField;
    }

    void reportDetails() { device->XdeviceDanteDeviceDetailChangedHandler(); }
    bool statisticsAsked() const { return unit.dante->ifstatPeriodicQuery; }
    static bool isChild (const juce::Component& c) { return c.getParentComponent() != nullptr; }
};

TEST_F (XDanteDeviceSetupNetworkScreenTest, TheInterfacesAreShownReadOnlyAndFollowTheUnitUntilAnEdit)
{
    screen.XactivateScreen (device.get(), true);
    EXPECT_EQ (screen.getHeight(), 340);
    EXPECT_EQ (shownAddresses (screen.interfaces[0]), juce::StringArray ({ "192.168.1.20", "255.255.255.0", "192.168.1.1" }));
    EXPECT_EQ (shownAddresses (screen.interfaces[1]), juce::StringArray ({ "172.16.0.20", "255.255.0.0", "172.16.0.1" }));
    EXPECT_FALSE (field (0, 0).isEnabled());
    EXPECT_FALSE (screen.interfaces[1].dhcpToggle.isEnabled());
    EXPECT_TRUE (isChild (screen.changeButton));
    EXPECT_FALSE (isChild (screen.applyButton));
    EXPECT_TRUE (statisticsAsked());

    // A report of the unit refreshes the fields, except while they are edited.
    DanteSetupFixtures::reportInterface (*unit.dante, 2, 0, "192.168.1.30", "255.255.255.0", "192.168.1.1", false);
    reportDetails();
    EXPECT_EQ (field (0, 0).getText(), "192.168.1.30");

    screen.buttonClicked (&screen.changeButton);
    EXPECT_TRUE (field (1, 2).isEnabled());
    field (0, 0).setText ("10.0.0.9");
    DanteSetupFixtures::reportInterface (*unit.dante, 2, 0, "192.168.1.40", "255.255.255.0", "192.168.1.1", false);
    reportDetails();
    EXPECT_EQ (field (0, 0).getText(), "10.0.0.9");

    // DHCP on disables that interface's fields only; Cancel puts the unit's values back.
    screen.interfaces[0].dhcpToggle.setToggleState (true, juce::dontSendNotification);
    screen.buttonClicked (&screen.interfaces[0].dhcpToggle);
    EXPECT_FALSE (field (0, 1).isEnabled());
    EXPECT_TRUE (field (1, 1).isEnabled());
    screen.buttonClicked (&screen.cancelButton);
    EXPECT_EQ (field (0, 0).getText(), "192.168.1.40");
    EXPECT_FALSE (screen.interfaces[0].dhcpToggle.getToggleState());
    EXPECT_FALSE (screen.editing);
    EXPECT_TRUE (isChild (screen.changeButton));

    // Leaving the tab stops the statistics; a unit with one interface gets one column.
    screen.XdeActivateScreen();
    EXPECT_FALSE (statisticsAsked());
    DanteSetupFixtures::reportInterface (*unit.dante, 1, 0, "192.168.1.40", "255.255.255.0", "192.168.1.1", false);
    screen.XactivateScreen (device.get(), true);
    EXPECT_TRUE (isChild (field (0, 0)));
    EXPECT_FALSE (isChild (field (1, 0)));

    // The reset button clears the unit's error counts.
    screen.buttonClicked (&screen.resetErrorsButton);
    EXPECT_EQ (unit.calls, juce::StringArray ("clear errors"));

    const struct { juce::uint32 kbps; const char* shown; } utilisation[] = {
        { 0, "0Kbps" }, { 999, "999Kbps" }, { 1000, "1Mbps" }, { 1500, "1Mbps" }, { 250000, "250Mbps" }
    };

    for (const auto& u : utilisation)
        EXPECT_EQ (XDanteDeviceSetupNetworkScreen::XutilisationText (u.kbps), u.shown);
}

TEST_F (XDanteDeviceSetupNetworkScreenTest, ApplySendsWhatDiffersAndARefusedAddressSendsNothing)
{
    struct Case
    {
        const char* what;
        int answer;
        std::function<void()> edit;
        juce::StringArray calls;
        bool successNote;
        const char* warning; // "" any warning, nullptr none
        bool stillEditing;
        const char* keptAddress = nullptr; // the first interface's address text after Apply
    };

    const Case cases[] = {
        { "question answered Cancel", 0, [this] { field (0, 0).setText ("192.168.1.50"); }, {}, false, nullptr, false },
        { "nothing changed", 1, [] {}, {}, false, nullptr, false },
        { "new address", 1, [this] { field (0, 0).setText ("192.168.1.50"); },
          { "static 0 192.168.1.50 255.255.255.0 0.0.0.0 192.168.1.1" }, true, nullptr, false },
        { "DHCP on", 1, [this] { screen.interfaces[1].dhcpToggle.setToggleState (true, juce::sendNotificationSync); },
          { "dynamic 1" }, true, nullptr, false },
        { "not an address", 1, [this] { field (0, 0).setText ("192.168.1.50"); field (1, 1).setText ("255.255"); },
          {}, false, "Invalid IP address format. Please retry.", true },
        { "gateway in another network", 1, [this] { field (0, 2).setText ("10.0.0.1"); }, {}, false, "", true },
        // Addresses no host can use: refused naming why, the typed text kept for mending.
        { "broadcast address", 1, [this] { field (0, 0).setText ("192.168.1.255"); }, {}, false,
          "192.168.1.255 is the broadcast address of the subnet 192.168.1.0/24: no device can use it. Please fix the issue and try again.",
          true, "192.168.1.255" },
        { "network address of the second interface", 1, [this] { field (1, 0).setText ("172.16.0.0"); }, {}, false,
          "172.16.0.0 is the network address of the subnet 172.16.0.0/16: no device can use it. Please fix the issue and try again.", true },
        { "mask with a gap", 1, [this] { field (0, 1).setText ("255.0.255.0"); }, {}, false,
          "The subnet mask 255.0.255.0 is not valid: its 1 bits must all come first, with no gap (for example 255.255.255.0). Please fix the issue and try again.",
          true, "192.168.1.20" },
        // A /31 holds two hosts and a /32 one: each address of theirs is sent.
        { "a /31", 1, [this] { field (0, 0).setText ("192.168.1.0"); field (0, 1).setText ("255.255.255.254"); },
          { "static 0 192.168.1.0 255.255.255.254 0.0.0.0 192.168.1.1" }, true, nullptr, false },
        { "a /32", 1, [this] { field (0, 0).setText ("192.168.1.1"); field (0, 1).setText ("255.255.255.255"); },
          { "static 0 192.168.1.1 255.255.255.255 0.0.0.0 192.168.1.1" }, true, nullptr, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        screen.XactivateScreen (device.get(), true);
        boxes.requests.clear();
        unit.calls.clear();

        screen.buttonClicked (&screen.changeButton);
        c.edit();
        boxes.answer (c.answer);
        screen.buttonClicked (&screen.applyButton);

        const auto messages = boxes.messages();
        ASSERT_GE (messages.size(), 1);
        EXPECT_EQ (messages[0], setAddressQuestion);
        EXPECT_EQ (unit.calls, c.calls);
        EXPECT_EQ (messages.size() > 1 && isAddressChangedNote (messages[1]), c.successNote);

        if (c.warning != nullptr)
        {
            ASSERT_EQ (messages.size(), 2);
            EXPECT_FALSE (isAddressChangedNote (messages[1]));

            if (*c.warning != 0)
            {
                EXPECT_EQ (messages[1], c.warning);
            }
        }
        else if (! c.successNote)
        {
            EXPECT_EQ (messages.size(), 1);
        }

        EXPECT_EQ (screen.editing, c.stillEditing);
        EXPECT_EQ (isChild (screen.applyButton), c.stillEditing);

        if (c.keptAddress != nullptr)
        {
            EXPECT_EQ (field (0, 0).getText(), c.keptAddress);
        }
    }

    // The refused text was replaced by the unit's value; the rest stays as typed.
    EXPECT_EQ (field (1, 1).getText(), "255.255.0.0");

    // Cancel to the question leaves the typed address until the unit reports again.
    screen.XactivateScreen (device.get(), true);
    screen.buttonClicked (&screen.changeButton);
    field (1, 0).setText ("172.16.0.99");
    screen.buttonClicked (&screen.applyButton);
    EXPECT_EQ (field (1, 0).getText(), "172.16.0.99");
    reportDetails();
    EXPECT_EQ (field (1, 0).getText(), "172.16.0.20");

    // Return in a field refuses a text that is no address at once.
    screen.buttonClicked (&screen.changeButton);
    boxes.requests.clear();
    field (1, 2).setText ("172.16.0");
    screen.textEditorReturnKeyPressed (field (1, 2));
    EXPECT_EQ (boxes.messages(), juce::StringArray (refusedAddressNote));
    EXPECT_EQ (field (1, 2).getText(), "172.16.0.1");
}

TEST_F (XDanteDeviceSetupNetworkScreenTest, AnUnboundTabDoesNothing)
{
    screen.XactivateScreen (nullptr, true);
    EXPECT_EQ (screen.getHeight(), 10);
    EXPECT_FALSE (isChild (screen.changeButton));
    EXPECT_FALSE (isChild (field (0, 0)));

    screen.buttonClicked (&screen.resetErrorsButton);
    screen.buttonClicked (&screen.applyButton);
    EXPECT_TRUE (boxes.requests.empty());
    EXPECT_TRUE (unit.calls.isEmpty());
}

//==============================================================================
/** The tab on a Dante unit reached through the running Dante integration, whose ConMon service
    is a fake on loopback: the bodies it receives for the unit "amp". */
class XDanteNetworkScreenConmonTest : public DanteRunningFixture
{
protected:
    void SetUp() override
    {
        DanteRunningFixture::SetUp();
        stackClock = std::make_unique<ScopedDanteClock>();
        startWithAmp();

        if (HasFatalFailure())
            return;

        XGUIConstant::XinitializeConstant();
        auto* record = new XDanteDeviceID();
        record->deviceName = "amp";
        dante = std::make_unique<XDanteDeviceProxy> (record);
        DanteSetupFixtures::reportInterface (*dante, 2, 0, "192.168.1.30", "255.255.255.0", "192.168.1.1", false);
        DanteSetupFixtures::reportInterface (*dante, 2, 1, "169.254.3.4", "255.255.0.0", "0.0.0.0", true);
        unit = std::make_unique<XDantePhysicalDevice> (dante.get());
        device = DanteSetupFixtures::danteViewDevice (unit.get());
        screen.setSize (576, 10);
    }

    void TearDown() override
    {
        screen.XdeActivateScreen();
        device.reset();
        unit.reset();
        dante.reset();
        XBaseDialog::XdeleteAllDialogs();
        XGUIConstant::XreleaseConstant();
        DanteRunningFixture::TearDown();
        stackClock.reset();
    }

    /** The control bodies the unit received after the first count of them. */
    std::vector<std::string> bodiesAfter (size_t before, size_t count)
    {
        pumpUntil ([&] { return conmon.controlBodiesTo ("amp").size() >= before + count; });
        pumpFor (120);
        const auto all = conmon.controlBodiesTo ("amp");
        return std::vector<std::string> (all.begin() + (std::ptrdiff_t) std::min (before, all.size()), all.end());
    }

    static std::string zeros (size_t n) { return std::string (n, '\0'); }

    std::unique_ptr<ScopedDanteClock> stackClock;
    std::unique_ptr<XDanteDeviceProxy> dante;
    std::unique_ptr<XDantePhysicalDevice> unit;
    std::unique_ptr<XDanteConnectionDetailDevice> device;
    XDanteDeviceSetupNetworkScreen screen;
    TestMessageBoxes boxes;
};

TEST_F (XDanteNetworkScreenConmonTest, AStaticAddressAndTheErrorResetReachTheUnit)
{
    screen.XactivateScreen (device.get(), true);
    EXPECT_TRUE (dante->ifstatPeriodicQuery);

    // The second interface leaves DHCP for a static address; the first is unchanged.
    auto before = conmon.controlBodiesTo ("amp").size();
    auto& second = screen.interfaces[1];
    screen.buttonClicked (&screen.changeButton);
    second.dhcpToggle.setToggleState (false, juce::sendNotificationSync);
    second.ipField.setText ("192.168.1.20");
    second.maskField.setText ("255.255.255.0");
    second.gatewayField.setText ("192.168.1.1");
    boxes.answer (1);
    screen.buttonClicked (&screen.applyButton);

    const std::string head = bytesOf ({ 0x07, 0x38 });
    std::string staticControl = head + bytesOf ({ 0x00, 0x13 }) + zeros (4) + bytesOf ({ 1, 28, 0x0f, 16 }) + zeros (4);
    staticControl += bytesOf ({ 0x00, 0x01, 0x00, 0x02, 192, 168, 1, 20, 255, 255, 255, 0, 0, 0, 0, 0, 192, 168, 1, 1, 0x00, 0x02 }) + zeros (6);
    const std::string reset = head + bytesOf ({ 0x00, 0x90, 0x00, 0x0f, 0x42, 0x40, 0x00, 0x01, 0x00, 0x00 });
    EXPECT_EQ (bodiesAfter (before, 2), (std::vector<std::string> { staticControl, reset }));
    EXPECT_FALSE (dante->ifstatPeriodicQuery);

    before = conmon.controlBodiesTo ("amp").size();
    screen.buttonClicked (&screen.resetErrorsButton);
    EXPECT_EQ (bodiesAfter (before, 1),
               (std::vector<std::string> { head + bytesOf ({ 0x00, 0x41 }) + zeros (8) + bytesOf ({ 1, 0, 0, 0, 1, 0, 0, 0 }) }));
}

//==============================================================================
/** A Pelorand unit on the simulated network with its Dante module attached (the Dante device the
    integration found for it), and the force tab on a unit without one. Both load the addresses
    through the unit's own network command. */
class XDanteNetworkScreenPelorandTest : public PelorandSetupFixture
{
protected:
    void SetUp() override
    {
        PelorandSetupFixture::SetUp();
        XGUIConstant::XinitializeConstant();
    }

    void TearDown() override
    {
        screen.XdeActivateScreen();
        forceScreen.XdeActivateScreen();
        device.reset();
        PelorandSetupFixture::TearDown();
        XGUIConstant::XreleaseConstant();
    }

    void attachDanteModule()
    {
        auto* record = new XDanteDeviceID();
        record->deviceName = "Stage-Rack";
        module = std::make_unique<XDanteDeviceProxy> (record);
        DanteSetupFixtures::reportInterface (*module, 2, 0, "192.168.1.30", "255.255.255.0", "192.168.1.1", false);
        DanteSetupFixtures::reportInterface (*module, 2, 1, "172.16.0.30", "255.255.0.0", "172.16.0.1", false);
        unit->XsetDanteAuxDeviceProxy (module.get());
        device = DanteSetupFixtures::danteViewDevice (unit.get());
    }

    /** The fields of the network command, once the unit received one. */
    std::string networkCommandFields()
    {
        pumpUntil ([&] { return ! networkCommands().empty(); });
        const auto all = networkCommands();
        return all.empty() ? std::string() : all.back();
    }

    std::unique_ptr<XDanteConnectionDetailDevice> device;
    XDanteDeviceSetupNetworkScreen screen;
    XDeviceSetupForceDanteNetworkScreen forceScreen;
    TestMessageBoxes boxes;
};

TEST_F (XDanteNetworkScreenPelorandTest, TheModuleOfAPelorandUnitTakesBothInterfacesThroughTheUnit)
{
    attachDanteModule();
    screen.setSize (576, 10);
    screen.XactivateScreen (device.get(), false);
    screen.buttonClicked (&screen.changeButton);
    screen.interfaces[0].ipField.setText ("192.168.1.50");
    boxes.answer (1);
    screen.buttonClicked (&screen.applyButton);

    // Port 1 as typed, port 2 as the module reports it: ip, gateway, mask, DHCP each.
    EXPECT_EQ (networkCommandFields(), controlPart() + bytes ({ 192, 168, 1, 50, 192, 168, 1, 1, 255, 255, 255, 0, 0,
                                                                172, 16, 0, 30, 172, 16, 0, 1, 255, 255, 0, 0, 0 }));
    ASSERT_EQ (boxes.messages().size(), 2);
    EXPECT_TRUE (isAddressChangedNote (boxes.messages()[1]));
    EXPECT_FALSE (screen.editing);
}

TEST_F (XDanteNetworkScreenPelorandTest, TheForceTabLoadsThePrimaryInterfaceUncheckedAndTheSecondaryUnset)
{
    forceScreen.setSize (576, 80);
    forceScreen.XactivateScreen (unit.get());
    EXPECT_EQ (forceScreen.getHeight(), 270);
    EXPECT_TRUE (forceScreen.changeButton.isEnabled());

    // A text that is no address sends nothing and keeps the edit.
    forceScreen.buttonClicked (&forceScreen.changeButton);
    forceScreen.primary.ipField.setText ("10.20.30.40");
    forceScreen.primary.maskField.setText ("255.0.0");
    boxes.answer (1);
    forceScreen.buttonClicked (&forceScreen.applyButton);
    EXPECT_EQ (boxes.messages()[1], refusedAddressNote);
    EXPECT_TRUE (forceScreen.editing);

    // A gateway outside the address's network would be refused by the Dante tab; here the unit
    // decides. The secondary interface goes as 0.0.0.0 with DHCP.
    boxes.requests.clear();
    forceScreen.primary.maskField.setText ("255.255.255.0");
    forceScreen.primary.gatewayField.setText ("10.99.0.1");
    forceScreen.primary.dhcpToggle.setToggleState (false, juce::dontSendNotification);
    boxes.answer (1);
    forceScreen.buttonClicked (&forceScreen.applyButton);
    EXPECT_EQ (networkCommandFields(), controlPart() + bytes ({ 10, 20, 30, 40, 10, 99, 0, 1, 255, 255, 255, 0, 0,
                                                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 }));
    ASSERT_EQ (boxes.messages().size(), 2);
    EXPECT_TRUE (isAddressChangedNote (boxes.messages()[1]));
    EXPECT_FALSE (forceScreen.editing);
}

TEST_F (XDanteNetworkScreenPelorandTest, TheForceTabOfAnOfflineOrForeignUnit)
{
    // Offline at binding: the change button is there but disabled.
    proxy->XsetProxyOnlineStatus (false);
    forceScreen.XactivateScreen (unit.get());
    EXPECT_NE (forceScreen.changeButton.getParentComponent(), nullptr);
    EXPECT_FALSE (forceScreen.changeButton.isEnabled());

    // A unit of the maker without a proxy of its family cannot take the command.
    XDeviceProxy plainProxy (new XDeviceID());
    XPelorandPhysicalDevice orphan (&plainProxy);
    forceScreen.XactivateScreen (&orphan);
    forceScreen.buttonClicked (&forceScreen.changeButton);
    boxes.answer (1);
    forceScreen.buttonClicked (&forceScreen.applyButton);
    EXPECT_EQ (boxes.messages().size(), 2);
    EXPECT_EQ (boxes.messages()[1], setAddressFailedNote);
    forceScreen.XdeActivateScreen();

    // Unbound: the explanation only.
    forceScreen.XactivateScreen (nullptr);
    EXPECT_EQ (forceScreen.getHeight(), 80);
    EXPECT_EQ (forceScreen.primary.ipField.getParentComponent(), nullptr);
}
}
