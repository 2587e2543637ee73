#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/setup/DanteSetupFixture.h"
#include "dialogs/setup/PelorandSetupFixture.h"
#include "dialogs/setup/XDanteDeviceSetupChannelScreen.h"
#include "dialogs/setup/XDanteDeviceSetupDialog.h"
#include "dialogs/setup/XDanteDeviceSetupNetworkScreen.h"
#include "dialogs/setup/XDeviceDanteSetupDialogs.h"
#include "dialogs/setup/XDeviceSetupDialog.h"
#include "dialogs/support/DialogWindowDriver.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/dante/XDanteRefusals.h"

// The Dante set-up tabs in real windows, driven by mouse and keys: addresses typed into the Dante
// network tabs (a refused one reaches the unit not at all), channel names typed and mutes clicked
// in the channel tab.

namespace
{
const juce::String refusedAddressNote = "Invalid IP address format. Please retry.";

class XDanteDeviceSetupDialogGuiTest : public ServicesFixture
{
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        unit.report (2, 2, { "In 1", "In 2" }, { "Out 1", "Out 2" }, { "", "" });
        unit.dante->transmitChannelMuteStates[0] = false;
        driver = std::make_unique<DialogWindowDriver>();
    }

    void TearDown() override
    {
        driver.reset();
        XBaseDialog::XdeleteAllDialogs();
        ServicesFixture::TearDown();
    }

    DanteSetupFixtures::DanteUnitForNetwork unit;
    std::unique_ptr<DialogWindowDriver> driver;
};

TEST_F (XDanteDeviceSetupDialogGuiTest, AddressesAndChannelNamesTypedInTheDanteDialogReachTheUnit)
{
    using D = XDanteDeviceSetupDialog;
    D::XopenDeviceSetup (&unit);
    auto* dialog = D::C_Singleton;
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);

    driver->click (*dialog->getTabbedButtonBar().getTabButton (1));
    auto* network = D::C_networkScreen;
    ASSERT_EQ (network->XgetBoundDevice(), dialog->ownedDetailDevice.get());
    ASSERT_TRUE (network->changeButton.isShowing());

    // A mask that is no address: the question, the warning, nothing sent, still editing.
    driver->click (network->changeButton);
    ASSERT_TRUE (network->editing);
    DialogWindowDriver::type (network->interfaces[0].ipField, "192.168.1.77");
    DialogWindowDriver::type (network->interfaces[0].maskField, "255.255");
    driver->answerBoxesWith ({ "Ok" });
    driver->click (network->applyButton);
    ASSERT_TRUE (pumpUntil ([&] { return driver->boxes.size() == 2; }));
    EXPECT_EQ (driver->boxes[1].message, refusedAddressNote);
    EXPECT_EQ (network->interfaces[0].maskField.getText(), "255.255.255.0");
    EXPECT_TRUE (network->editing);
    drainMessageQueue();
    EXPECT_TRUE (unit.calls.isEmpty());

    // Applied again with the mask the unit has: the new address goes to the unit.
    driver->boxes.clear();
    driver->click (network->applyButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! unit.calls.isEmpty(); }));
    EXPECT_EQ (unit.calls, juce::StringArray ("static 0 192.168.1.77 255.255.255.0 0.0.0.0 192.168.1.1"));
    ASSERT_TRUE (pumpUntil ([&] { return driver->boxes.size() == 2; }));
    EXPECT_TRUE (driver->boxes[1].message.startsWith ("Dante Network configuration successful."));
    driver->stopAnsweringBoxes();
    EXPECT_FALSE (network->editing);

    // The channel tab: a receive name typed and sent with Return, a transmit channel muted.
    unit.calls.clear();
    driver->click (*dialog->getTabbedButtonBar().getTabButton (3));
    auto* channels = D::C_channelScreen;
    ASSERT_EQ (channels->shownReceiveRows, 2);
    DialogWindowDriver::type (channels->receiveNameBoxes[1].editor, "Vocal");
    DialogWindowDriver::pressReturn (channels->receiveNameBoxes[1].editor);
    driver->click (channels->muteButtons[0]);
    ASSERT_TRUE (pumpUntil ([&] { return unit.calls.size() == 2; }));
    EXPECT_EQ (unit.calls.joinIntoString ("|"), "name 1 Vocal|mute 0 1");

    driver->click (dialog->doneButton);
    ASSERT_TRUE (pumpUntil ([&] { return dialog->getParentComponent() == nullptr; }));
    EXPECT_EQ (dialog->ownedDetailDevice, nullptr);
    EXPECT_EQ (channels->XgetBoundDevice(), nullptr);
}

//==============================================================================
/** A Dante unit whose proxy the proxy manager made from the Dante reports, as in the program,
    with two channels a side; the Dante integration has no record of the device, so each channel
    change the tab asks for is refused before it leaves. */
class XDanteChannelRefusalGuiTest : public ServicesFixture
{
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        auto& manager = XDanteDeviceProxyManager::XgetInstance();
        manager.XdeviceIdentityUpdateHandler ("Stage-Rack", "Maker", 1, "Rack", 2, "1.0");
        manager.XdeviceNumberOfDanteIOUpdateHandler ("Stage-Rack", 2, 2);

        for (int n = 0; n < 2; ++n)
        {
            manager.XdeviceDanteReceiveChannelNameChangedHandler ("Stage-Rack", n, "In " + juce::String (n + 1));
            manager.XdeviceDanteTransmitChannelNameChangedHandler ("Stage-Rack", n, "Out " + juce::String (n + 1), {});
            manager.XdeviceDanteTransmitChannelInfoChangedHandler ("Stage-Rack", n, 48000, true, false);
        }

        XDanteBase::XgetInstance().XaddNetworkListener (&manager);
        unit = std::make_unique<XDantePhysicalDevice> (manager.XgetProxyByName ("Stage-Rack"));
        unit->XobjectInitialize();
        drainMessageQueue();
        driver = std::make_unique<DialogWindowDriver>();
    }

    void TearDown() override
    {
        driver.reset();
        XBaseDialog::XdeleteAllDialogs();
        unit.reset();
        XDanteBase::XstopDanteProcessing();
        XDanteDeviceProxyManager::XdeleteInstance();
        ServicesFixture::TearDown();
    }

    /** The warnings the user was shown so far. */
    juce::StringArray warnings() const
    {
        juce::StringArray texts;

        for (auto& box : driver->boxes)
            texts.add (box.message);

        return texts;
    }

    std::unique_ptr<XDantePhysicalDevice> unit;
    std::unique_ptr<DialogWindowDriver> driver;
};

TEST_F (XDanteChannelRefusalGuiTest, ARefusedNameOrMuteShowsTheUnitsValueAgainTellsItOnceAndIsSentAgainWhenAskedAgain)
{
    using D = XDanteDeviceSetupDialog;
    D::XopenDeviceSetup (unit.get());
    auto* dialog = D::C_Singleton;
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);
    driver->click (*dialog->getTabbedButtonBar().getTabButton (3));
    auto* channels = D::C_channelScreen;
    ASSERT_EQ (channels->shownReceiveRows, 2);
    ASSERT_EQ (channels->muteButtons[0].getButtonText(), "Mute");
    driver->answerBoxesWith ({ "Ok" });

    const auto line = [] (const char* text) { return XDanteRefusals::XheadingText() + "\n\"Stage-Rack\" " + text; };
    const auto refusedName = line ("Input 2, name: refused before it was sent");
    const auto refusedMute = line ("Output 1, mute: refused before it was sent");

    // A name typed and sent with Return: refused, the box shows the unit's name again, and the
    // user is told once, the device and the channel named.
    DialogWindowDriver::type (channels->receiveNameBoxes[1].editor, "Vocal");
    DialogWindowDriver::pressReturn (channels->receiveNameBoxes[1].editor);
    ASSERT_TRUE (pumpUntil ([&] { return driver->boxes.size() == 1; }));
    EXPECT_EQ (warnings(), juce::StringArray (refusedName));
    EXPECT_EQ (channels->receiveNameBoxes[1].editor.getText(), "In 2");
    EXPECT_EQ (unit->XgetDanteReceiveChannelName (1), "In 2");

    // The same name again is asked for again, and refused again.
    DialogWindowDriver::type (channels->receiveNameBoxes[1].editor, "Vocal");
    DialogWindowDriver::pressReturn (channels->receiveNameBoxes[1].editor);
    ASSERT_TRUE (pumpUntil ([&] { return driver->boxes.size() == 2; }));
    EXPECT_EQ (warnings()[1], refusedName);

    // A mute refused: the unit reports its channel open again, so the button still reads "Mute"
    // and a second click asks for the mute again (not for the unmute of a mute never made).
    for (size_t click = 1; click <= 2; ++click)
    {
        SCOPED_TRACE ((int) click);
        driver->click (channels->muteButtons[0]);
        ASSERT_TRUE (pumpUntil ([&] { return driver->boxes.size() == 2 + click; }));
        EXPECT_EQ (warnings()[(int) (1 + click)], refusedMute);
        EXPECT_FALSE (unit->XgetDanteTransmitChannelMuteState (0));
        EXPECT_EQ (channels->muteButtons[0].getButtonText(), "Mute");
    }

    drainMessageQueue();
    EXPECT_EQ (driver->boxes.size(), 4u) << "each refusal told once";
    driver->stopAnsweringBoxes();
    driver->click (dialog->doneButton);
    ASSERT_TRUE (pumpUntil ([&] { return dialog->getParentComponent() == nullptr; }));
}

//==============================================================================
/** A Pelorand unit on the simulated network whose model has Dante: while its Dante module is not
    found its tile opens the dialog that loads the module's addresses through the unit; once the
    module is attached, the dialog with the Dante tabs. */
class XMakerUnitDanteSetupGuiTest : public PelorandSetupFixture
{
protected:
    void SetUp() override
    {
        PelorandSetupFixture::SetUp();
        definition.DANTE = true;
        proxy->XsetDeviceDefinitionCache (&definition);
        driver = std::make_unique<DialogWindowDriver>();
    }

    void TearDown() override
    {
        driver.reset();
        PelorandSetupFixture::TearDown();
    }

    XVarnelDeviceDefinition definition;
    std::unique_ptr<DialogWindowDriver> driver;
};

TEST_F (XMakerUnitDanteSetupGuiTest, APrimaryAddressTypedIsLoadedThroughTheUnitAndABadOneIsNot)
{
    XDeviceSetupDialog::XopenMakerUnitSetup (unit.get());
    auto* dialog = XDeviceForceDanteSetupDialog::C_Singleton;
    ASSERT_NE (dialog, nullptr);
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);

    driver->click (*dialog->getTabbedButtonBar().getTabButton (4));
    auto* screen = XDeviceForceDanteSetupDialog::C_danteNetworkScreen;
    ASSERT_EQ (screen->XgetBoundDevice(), unit.get());
    ASSERT_TRUE (screen->changeButton.isEnabled());

    // The unit reports DHCP on for the interface: switched off, the fields take text.
    driver->click (screen->changeButton);
    driver->click (screen->primary.dhcpToggle);
    ASSERT_TRUE (pumpUntil ([&] { return screen->primary.ipField.isEnabled(); }));
    DialogWindowDriver::type (screen->primary.ipField, "10.1.2");
    driver->answerBoxesWith ({ "Ok" });
    driver->click (screen->applyButton);
    ASSERT_TRUE (pumpUntil ([&] { return driver->boxes.size() == 2; }));
    EXPECT_EQ (driver->boxes[1].message, refusedAddressNote);
    EXPECT_TRUE (screen->editing);

    driver->boxes.clear();
    DialogWindowDriver::type (screen->primary.ipField, "192.168.1.60");
    DialogWindowDriver::type (screen->primary.maskField, "255.255.255.0");
    DialogWindowDriver::type (screen->primary.gatewayField, "192.168.1.1");
    driver->click (screen->applyButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! networkCommands().empty(); }));
    ASSERT_TRUE (pumpUntil ([&] { return driver->boxes.size() == 2; }));
    driver->stopAnsweringBoxes();

    // Only the good set came: Dante port 1 as typed (ip, gateway, mask, DHCP off).
    const auto sent = networkCommands();
    ASSERT_EQ (sent.size(), 1u);
    ASSERT_EQ (sent[0].size(), 39u);
    const std::string port1 = sent[0].substr (13, 13);
    EXPECT_EQ (port1, std::string ("\xc0\xa8\x01\x3c\xc0\xa8\x01\x01\xff\xff\xff\x00\x00", 13));
    EXPECT_TRUE (driver->boxes[1].message.startsWith ("Dante Network configuration successful."));

    driver->click (dialog->doneButton);
    ASSERT_TRUE (pumpUntil ([&] { return dialog->getParentComponent() == nullptr; }));
    EXPECT_EQ (screen->XgetBoundDevice(), nullptr);
}

TEST_F (XMakerUnitDanteSetupGuiTest, OnceItsModuleIsFoundTheUnitGetsTheDanteTabsAndAMuteReachesTheModule)
{
    auto* record = new XDanteDeviceID();
    record->deviceName = "Rack-Dante";
    record->danteNumOfInput = 2;
    record->danteNumOfOutput = 2;
    module = std::make_unique<XDanteDeviceProxy> (record);
    module->transmitChannelMuteStates[0] = module->transmitChannelMuteStates[1] = false;
    unit->XsetDanteAuxDeviceProxy (module.get());

    XDeviceSetupDialog::XopenMakerUnitSetup (unit.get());
    using D = XDeviceWithDanteSetupDialog;
    auto* dialog = D::C_Singleton;
    ASSERT_NE (dialog, nullptr);
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);
    EXPECT_EQ (dialog->getNumTabs(), 8);

    driver->click (*dialog->getTabbedButtonBar().getTabButton (7));
    auto* channels = D::C_danteChannelScreen;
    ASSERT_EQ (channels->XgetBoundDevice(), dialog->detailDevice.get());
    ASSERT_EQ (channels->shownTransmitRows, 2);

    // The module keeps the requested mute at once, until the device reports it.
    driver->click (channels->muteButtons[1]);
    ASSERT_TRUE (pumpUntil ([&] { return module->XgetDanteTransmitChannelMuteState (1); }));
    EXPECT_FALSE (module->XgetDanteTransmitChannelMuteState (0));

    driver->click (dialog->doneButton);
    ASSERT_TRUE (pumpUntil ([&] { return dialog->getParentComponent() == nullptr; }));
    EXPECT_EQ (dialog->detailDevice, nullptr);
    EXPECT_EQ (channels->XgetBoundDevice(), nullptr);
}
}
