#include "dialogs/setup/IP232SetupFixture.h"
#include "dialogs/setup/XIP232DeviceSetupDialog.h"
#include "dialogs/setup/XIP232DeviceSetupGeneralScreen.h"
#include "dialogs/setup/XIP232DeviceSetupNetworkScreen.h"
#include "dialogs/setup/XIP232DeviceSetupSerialScreen.h"
#include "services/XUtility.h"
#include "support/TestMessageBoxes.h"

#include <gtest/gtest.h>

// The IP-to-serial box's set-up tabs on a simulated box, boxes answered in place of the user: what
// the tabs show of the box, the configurations they send (read back by the box), and refused input
// sending nothing.

namespace
{
constexpr const char* ip232InvalidAddress = "Invalid IP address format. Please retry.";

class XIP232DeviceSetupScreenTest : public IP232SetupFixture
{
protected:
    TestMessageBoxes boxes;
};

//==============================================================================
TEST_F (XIP232DeviceSetupScreenTest, NetworkApplySendsTheWholeRecordWithTheNewAddresses)
{
    XIP232DeviceSetupNetworkScreen screen;
    screen.setSize (576, 10);
    screen.XactivateScreen (device.get());

    EXPECT_EQ (screen.fields[0].getText(), "10.0.0.7");
    EXPECT_EQ (screen.fields[1].getText(), "5000");
    EXPECT_EQ (screen.fields[2].getText(), "255.255.0.0");
    EXPECT_EQ (screen.fields[3].getText(), "10.0.0.1");
    EXPECT_FALSE (screen.fields[0].isEnabled());
    EXPECT_EQ (screen.getHeight(), 175);
    EXPECT_EQ (screen.fields[3].getBounds(), juce::Rectangle<int> (195, 105, 311, 20));

    screen.buttonClicked (&screen.changeButton);
    ASSERT_TRUE (screen.editing);
    EXPECT_TRUE (screen.fields[0].isEnabled());
    EXPECT_EQ (screen.changeButton.getParentComponent(), nullptr);

    // A report of the box while editing does not overwrite what is typed.
    screen.fields[0].setText ("192.168.1.50");
    setRecord ([] (XIP232DeviceID& r) { const unsigned char ip[4] = { 10, 0, 0, 8 }; r.XsetDeviceIP (ip); });
    screen.xupdateNetworkDataFromProxy();
    EXPECT_EQ (screen.fields[0].getText(), "192.168.1.50");

    screen.fields[1].setText ("80x");
    screen.fields[2].setText ("255.255.255.0");
    screen.fields[3].setText ("192.168.1.1");
    screen.buttonClicked (&screen.applyButton);

    const auto sent = box.receiveConfig();
    ASSERT_TRUE (sent.has_value());
    EXPECT_EQ (SimIP232Unit::Config::dotted (sent->ip), "192.168.1.50");
    EXPECT_EQ (sent->devicePort, 80);
    EXPECT_EQ (SimIP232Unit::Config::dotted (sent->mask), "255.255.255.0");
    EXPECT_EQ (SimIP232Unit::Config::dotted (sent->gateway), "192.168.1.1");
    // The serial side travels unchanged.
    EXPECT_EQ (SimIP232Unit::Config::dotted (sent->targetIP), "10.0.0.99");
    EXPECT_EQ (sent->targetPort, 4001);
    EXPECT_EQ (sent->mode, 3);
    EXPECT_EQ (sent->baudRate, 57600u);
    EXPECT_EQ (sent->serialParam, 27);
    EXPECT_EQ (XUtility::XconvertIpAddressToString (screen.workingCopy->deviceBroadcast), "192.168.1.255");

    // "Successful" once the datagram went out.
    EXPECT_TRUE (pumpUntil ([&] { return boxes.messages() == juce::StringArray ("Device IP setup successful."); }));
    EXPECT_FALSE (screen.editing);
    EXPECT_FALSE (screen.fields[0].isEnabled());
    EXPECT_NE (screen.changeButton.getParentComponent(), nullptr);
    EXPECT_EQ (screen.applyButton.getParentComponent(), nullptr);

    // Cancel of a later edit shows what the box reports now.
    screen.buttonClicked (&screen.changeButton);
    screen.fields[0].setText ("1.2.3.4");
    screen.buttonClicked (&screen.cancelButton);
    EXPECT_EQ (screen.fields[0].getText(), "10.0.0.8");
    screen.XdeActivateScreen();
    EXPECT_EQ (screen.workingCopy, nullptr);
}

TEST_F (XIP232DeviceSetupScreenTest, NetworkRefusesBadAddressesAndPortsAndSendsNothing)
{
    XIP232DeviceSetupNetworkScreen screen;
    screen.setSize (576, 10);
    screen.XactivateScreen (device.get());

    const struct
    {
        int field;
        const char* typed;
        const char* shownAfter;
    } cases[] = {
        { 0, "192.168.1", "10.0.0.7" },  { 0, "192.168.1.300", "10.0.0.7" }, { 1, "0", "5000" },
        { 1, "65536", "5000" },          { 1, "-1", "5000" },                 { 1, "abc", "5000" },
        { 2, "255.255.0", "255.255.0.0" }, { 3, "gateway", "10.0.0.1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.field) + " '" + c.typed + "'");
        boxes.requests.clear();
        screen.buttonClicked (&screen.changeButton);

        // Every other field typed good; the refused one stops the checks after it.
        screen.fields[0].setText ("192.168.5.5");
        screen.fields[1].setText ("7000");
        screen.fields[2].setText ("255.255.255.0");
        screen.fields[3].setText ("192.168.5.1");
        screen.fields[(size_t) c.field].setText (c.typed);
        screen.buttonClicked (&screen.applyButton);

        EXPECT_EQ (boxes.messages(), juce::StringArray (ip232InvalidAddress));
        EXPECT_EQ (screen.fields[(size_t) c.field].getText(), c.shownAfter);
        EXPECT_FALSE (screen.editing);

        if (c.field == 0)
        {
            EXPECT_EQ (screen.fields[1].getText(), "7000");
        }

        screen.buttonClicked (&screen.changeButton);
        screen.buttonClicked (&screen.cancelButton);
    }

    // Return checks its own field only and editing goes on.
    boxes.requests.clear();
    screen.buttonClicked (&screen.changeButton);
    screen.fields[1].setText ("99999");
    screen.textEditorReturnKeyPressed (screen.fields[1]);
    EXPECT_EQ (boxes.messages(), juce::StringArray (ip232InvalidAddress));
    EXPECT_EQ (screen.fields[1].getText(), "5000");
    EXPECT_TRUE (screen.editing);
    screen.buttonClicked (&screen.cancelButton);

    EXPECT_FALSE (box.receiveConfig (300).has_value());
}

TEST_F (XIP232DeviceSetupScreenTest, NetworkOfAnOfflineBoxShowsItsValuesWithChangeDisabled)
{
    proxy->XsetProxyOnlineStatus (false);
    XIP232DeviceSetupNetworkScreen screen;
    screen.XactivateScreen (device.get());
    EXPECT_EQ (screen.fields[0].getText(), "10.0.0.7");
    EXPECT_FALSE (screen.changeButton.isEnabled());

    // A unit that is no IP-to-serial box shows nothing.
    XPhysicalDevice other (nullptr);
    screen.XactivateScreen (&other);
    EXPECT_FALSE (screen.groupShown);
    EXPECT_EQ (screen.fields[0].getParentComponent(), nullptr);
    EXPECT_EQ (screen.getHeight(), 10);
    screen.XdeActivateScreen();
}

//==============================================================================
TEST_F (XIP232DeviceSetupScreenTest, SerialShowsTheLineByteAndSendsTheChosenOne)
{
    XIP232DeviceSetupSerialScreen screen;
    screen.setSize (576, 10);
    screen.XactivateScreen (device.get());

    // 27 = 00011011: 8 bits, 1 stop bit, even parity; mode 3 hides the target.
    EXPECT_EQ (screen.dataBox.getText(), "8 bits");
    EXPECT_EQ (screen.stopBox.getText(), "1 stop bit");
    EXPECT_EQ (screen.parityBox.getText(), "Even");
    EXPECT_EQ (screen.baudBox.getText(), "57600");
    EXPECT_EQ (screen.modeBox.getSelectedId(), 4);
    EXPECT_FALSE (screen.targetGroupShown);
    EXPECT_EQ (screen.getHeight(), 420);
    EXPECT_FALSE (screen.dataBox.isEnabled());
    EXPECT_EQ (screen.modifyButton.getY(), 285);

    screen.buttonClicked (&screen.modifyButton);
    ASSERT_TRUE (screen.editing);
    EXPECT_TRUE (screen.dataBox.isEnabled());

    // Choosing the TCP mode shows the target group and moves the buttons down.
    screen.modeBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (screen.targetGroupShown);
    EXPECT_EQ (screen.targetTop, 265);
    EXPECT_EQ (screen.applyButton.getY(), 375);
    screen.modeBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_FALSE (screen.targetGroupShown);
    EXPECT_EQ (screen.applyButton.getY(), 285);

    // Mode 3 sends no target whatever the fields hold.
    screen.dataBox.setSelectedId (3);
    screen.stopBox.setSelectedId (5);
    screen.parityBox.setSelectedId (9);
    screen.targetIPField.setText ("not an address");
    screen.buttonClicked (&screen.applyButton);

    auto sent = box.receiveConfig();
    ASSERT_TRUE (sent.has_value());
    EXPECT_EQ (sent->serialParam, 14); // 00001110
    EXPECT_EQ (sent->baudRate, 57600u);
    EXPECT_EQ (sent->mode, 3);
    EXPECT_EQ (SimIP232Unit::Config::dotted (sent->targetIP), "0.0.0.0");
    EXPECT_EQ (sent->targetPort, 0);
    EXPECT_EQ (SimIP232Unit::Config::dotted (sent->ip), "10.0.0.7"); // the network side unchanged
    EXPECT_EQ (sent->devicePort, 5000);
    EXPECT_TRUE (pumpUntil ([&] { return boxes.messages() == juce::StringArray ("Device IP setup successful."); }));
    EXPECT_FALSE (screen.editing);

    // Mode 1 with a target: checked, then sent.
    screen.buttonClicked (&screen.modifyButton);
    screen.modeBox.setSelectedId (2, juce::sendNotificationSync);
    screen.baudBox.setSelectedId (9601);
    screen.targetIPField.setText ("192.168.1.20");
    screen.targetPortField.setText ("4001");
    screen.buttonClicked (&screen.applyButton);
    sent = box.receiveConfig();
    ASSERT_TRUE (sent.has_value());
    EXPECT_EQ (sent->mode, 1);
    EXPECT_EQ (sent->baudRate, 9600u);
    EXPECT_EQ (SimIP232Unit::Config::dotted (sent->targetIP), "192.168.1.20");
    EXPECT_EQ (sent->targetPort, 4001);
}

TEST_F (XIP232DeviceSetupScreenTest, SerialRefusesABadTargetInTheTcpModeAndSendsNothing)
{
    XIP232DeviceSetupSerialScreen screen;
    screen.setSize (576, 10);
    screen.XactivateScreen (device.get());

    const struct
    {
        const char* ip;
        const char* port;
        const char* ipAfter;
        const char* portAfter;
    } cases[] = { { "192.168.1.20", "0", "192.168.1.20", "4001" }, { "192.168.1.20", "70000", "192.168.1.20", "4001" },
                  { "192.168.1", "4001", "10.0.0.99", "4001" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ip) + " " + c.port);
        boxes.requests.clear();
        screen.buttonClicked (&screen.modifyButton);
        screen.modeBox.setSelectedId (2, juce::sendNotificationSync);
        screen.targetIPField.setText (c.ip);
        screen.targetPortField.setText (c.port);
        screen.buttonClicked (&screen.applyButton);
        EXPECT_EQ (boxes.messages(), juce::StringArray (ip232InvalidAddress));
        EXPECT_EQ (screen.targetIPField.getText(), c.ipAfter);
        EXPECT_EQ (screen.targetPortField.getText(), c.portAfter);
        EXPECT_FALSE (screen.editing);
    }

    EXPECT_FALSE (box.receiveConfig (300).has_value());

    // Leaving the tab while editing and coming back shows the box's values, read-only.
    screen.buttonClicked (&screen.modifyButton);
    screen.modeBox.setSelectedId (2, juce::sendNotificationSync);
    screen.XdeActivateScreen();
    screen.XactivateScreen (device.get());
    EXPECT_EQ (screen.modeBox.getSelectedId(), 4);
    EXPECT_FALSE (screen.modeBox.isEnabled());
    EXPECT_FALSE (screen.editing);
    screen.XdeActivateScreen();
}

TEST_F (XIP232DeviceSetupScreenTest, ASendThatFailsIsToldOnBothTabsAndTheBoxsValuesShowAgain)
{
    XIP232DeviceSetupNetworkScreen network;
    XIP232DeviceSetupSerialScreen serial;
    network.setSize (576, 10);
    serial.setSize (576, 10);

    const struct
    {
        const char* name;
        std::function<void()> breakSend;
        const char* logged;
    } failures[] = {
        { "the service does not run", [] { XIP232Service::XsetUDPClient (nullptr); }, "XIP232Service->XsendIP232Config: Error sending UDP message to remote" },
        { "the datagram is not written", [] { XIP232Service::C_broadcastIP = "256.0.0.1"; }, "XIP232Service->XsendIP232Config: Error writing UDP message to remote" },
    };

    // Each tab's edit, its Apply, and whether it shows the box's values.
    const struct
    {
        const char* name;
        std::function<void()> applyAChange;
        std::function<bool()> showsTheBox;
    } tabs[] = {
        { "network",
          [&]
          {
              network.XactivateScreen (device.get());
              network.buttonClicked (&network.changeButton);
              network.fields[0].setText ("192.168.1.50");
              network.buttonClicked (&network.applyButton);
          },
          [&] { return network.fields[0].getText() == "10.0.0.7"; } },
        { "serial",
          [&]
          {
              serial.XactivateScreen (device.get());
              serial.buttonClicked (&serial.modifyButton);
              serial.dataBox.setSelectedId (3);
              serial.buttonClicked (&serial.applyButton);
          },
          [&] { return serial.dataBox.getText() == "8 bits" && ! serial.dataBox.isEnabled(); } },
    };

    for (const auto& f : failures)
    {
        for (const auto& t : tabs)
        {
            SCOPED_TRACE (juce::String (t.name) + ", " + f.name);
            XIP232Service::XsetUDPClient (&client);
            XIP232Service::C_broadcastIP = "127.0.0.1";
            f.breakSend();
            boxes.requests.clear();
            const int logged = logCount (f.logged);

            t.applyAChange();
            EXPECT_TRUE (pumpUntil ([&] { return boxes.messages() == juce::StringArray ("Fail to set device IP to physical device. Please retry."); }))
                << boxes.messages().joinIntoString ("|");
            EXPECT_EQ (logCount (f.logged), logged + 1);
            EXPECT_TRUE (t.showsTheBox());
        }
    }

    network.XdeActivateScreen();
    serial.XdeActivateScreen();
    XIP232Service::XsetUDPClient (&client);
    XIP232Service::C_broadcastIP = "127.0.0.1";
    EXPECT_FALSE (box.receiveConfig (200).has_value());   // nothing reached the box
}

TEST_F (XIP232DeviceSetupScreenTest, SerialOfABoxWithoutItsRecordShowsTheDefaults)
{
    XDeviceProxy plainProxy (new XDeviceID());
    plainProxy.XsetProxyOnlineStatus (true);
    XIP232PhysicalDevice bare (&plainProxy);
    XIP232DeviceSetupSerialScreen screen;
    screen.XactivateScreen (&bare);

    EXPECT_EQ (screen.modeBox.getSelectedId(), 2);
    EXPECT_TRUE (screen.targetGroupShown);
    EXPECT_EQ (screen.baudBox.getText(), "600");
    EXPECT_EQ (screen.dataBox.getText(), "8 bits");
    EXPECT_EQ (screen.parityBox.getText(), "None");
    EXPECT_EQ (screen.targetIPField.getText(), "0.0.0.0");
    EXPECT_EQ (screen.targetPortField.getText(), "0");

    // Nothing to send without the record: told as a failure.
    screen.buttonClicked (&screen.modifyButton);
    screen.targetIPField.setText ("10.1.1.1");
    screen.targetPortField.setText ("22");
    screen.buttonClicked (&screen.applyButton);
    EXPECT_EQ (boxes.messages(), juce::StringArray ("Fail to set device IP to physical device. Please retry."));
    EXPECT_EQ (screen.targetIPField.getText(), "0.0.0.0");
    screen.XdeActivateScreen();
}

//==============================================================================
TEST_F (XIP232DeviceSetupScreenTest, GeneralChecksTheNewNameAndSendsNothing)
{
    addKnownUnit ("Lobby");
    XIP232DeviceSetupGeneralScreen screen;
    screen.setSize (576, 10);
    screen.XactivateScreen (device.get());

    EXPECT_EQ (screen.nameField.getText(), "Projector Box");
    EXPECT_EQ (screen.getHeight(), 190);
    EXPECT_EQ (screen.nameField.getBounds(), juce::Rectangle<int> (195, 30, 206, 20));
    EXPECT_EQ (screen.modifyButton.getX(), 406);
    EXPECT_EQ (screen.cancelButton.getX(), 456);
    EXPECT_TRUE (screen.modifyButton.isEnabled());
    EXPECT_FALSE (device->statusListeners.contains (&screen)); // the tab only remembers its unit

    const struct
    {
        const char* typed;
        int answer;
        const char* message;
        const char* shownAfter;
    } cases[] = {
        { "Projector Box", 1, "New name is the same as the existing name. Name not changed.", "Projector Box" },
        { "   ", 1, "Invalid Device Name. Name cannot be empty string or space. Please retry.", "Projector Box" },
        { "Lobby", 1, "Detected another device on the network with the same name. Please retry.", "Projector Box" },
        { "Stage Box", 0, "Will rename device to \"Stage Box\"\nDo you want to proceed?", "Projector Box" },
        { "Stage Box", 1, "Will rename device to \"Stage Box\"\nDo you want to proceed?", "Stage Box" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        boxes.requests.clear();
        screen.buttonClicked (&screen.modifyButton);
        ASSERT_TRUE (screen.nameEdit.editing);
        EXPECT_NE (screen.cancelButton.getParentComponent(), nullptr);
        screen.nameField.setText (c.typed);
        boxes.answer (c.answer);
        screen.buttonClicked (&screen.modifyButton);
        EXPECT_EQ (boxes.messages(), juce::StringArray (c.message));
        EXPECT_EQ (screen.nameField.getText(), c.shownAfter);
        EXPECT_FALSE (screen.nameEdit.editing);
        EXPECT_FALSE (screen.nameField.isEnabled());
        EXPECT_EQ (screen.cancelButton.getParentComponent(), nullptr);
    }

    // Escape ends an edit like Cancel.
    screen.buttonClicked (&screen.modifyButton);
    screen.nameField.setText ("Other");
    screen.textEditorEscapeKeyPressed (screen.nameField);
    EXPECT_EQ (screen.nameField.getText(), "Projector Box");
    EXPECT_FALSE (screen.nameEdit.editing);
    EXPECT_FALSE (box.receiveConfig (300).has_value());

    proxy->XsetProxyOnlineStatus (false);
    screen.XactivateScreen (device.get());
    EXPECT_FALSE (screen.modifyButton.isEnabled());
    screen.XactivateScreen (nullptr);
    EXPECT_EQ (screen.identityGroupTop, 10);
    EXPECT_EQ (screen.getHeight(), 125);
}

//==============================================================================
TEST_F (XIP232DeviceSetupScreenTest, TheDialogKeepsItsTabAndBindsOnlyTheCurrentScreen)
{
    auto* dialog = XIP232DeviceSetupDialog::XgetInstance();
    dialog->XsetPhysicalDevice (device.get());
    EXPECT_EQ (dialog->getCurrentTabIndex(), 0);
    EXPECT_EQ (XIP232DeviceSetupDialog::C_generalScreen->XgetBoundDevice(), device.get());

    dialog->setCurrentTabIndex (2);
    EXPECT_EQ (XIP232DeviceSetupDialog::C_generalScreen->XgetBoundDevice(), nullptr);
    EXPECT_EQ (XIP232DeviceSetupDialog::C_serialScreen->XgetBoundDevice(), device.get());
    EXPECT_TRUE (device->statusListeners.contains (XIP232DeviceSetupDialog::C_serialScreen));

    dialog->buttonClicked (&dialog->doneButton);
    EXPECT_EQ (dialog->physicalDevice, nullptr);
    EXPECT_EQ (XIP232DeviceSetupDialog::C_serialScreen->XgetBoundDevice(), nullptr);
    EXPECT_EQ (dialog->previousTabIndex, -1);

    // The next showing starts on the tab left current.
    dialog->XsetPhysicalDevice (device.get());
    EXPECT_EQ (dialog->getCurrentTabIndex(), 2);
    EXPECT_EQ (XIP232DeviceSetupDialog::C_serialScreen->XgetBoundDevice(), device.get());

    // The unit going away leaves nothing bound; a later tab change binds nothing.
    device.reset();
    EXPECT_EQ (dialog->physicalDevice, nullptr);
    EXPECT_EQ (XIP232DeviceSetupDialog::C_serialScreen->XgetBoundDevice(), nullptr);
    dialog->setCurrentTabIndex (1);
    EXPECT_EQ (XIP232DeviceSetupDialog::C_networkScreen->XgetBoundDevice(), nullptr);

    // A unit that is not an IP-to-serial box is not bound.
    XPhysicalDevice other (nullptr);
    dialog->XsetPhysicalDevice (&other);
    EXPECT_EQ (dialog->physicalDevice, nullptr);
    EXPECT_EQ (XIP232DeviceSetupDialog::C_networkScreen->XgetBoundDevice(), nullptr);

    dialog->setSize (500, 500);
    EXPECT_EQ (XIP232DeviceSetupDialog::C_serialScreen->getWidth(), 480);
}
}
