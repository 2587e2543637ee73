/*
 * Works the tab's controls against a simulated unit and compares the text shown, and the exact
 * command lines the unit received, with literals. Each test starts from the values SetUp writes
 * into the simulator, then calls bind so that those values have reached the controls before
 * anything is clicked. Refusals are scripted on the simulator for one target, while the tab's own
 * refusals are read from the captured message boxes.
 */
#include "dialogs/setup/SetupVarnelUnitFixture.h"
#include "dialogs/setup/XDeviceSetupBluetoothScreen.h"
#include "dialogs/setup/XDeviceSetupDialog.h"
#include "services/XTextTables.h"

#include <gtest/gtest.h>

// The Bluetooth Configuration tab on a simulated Bluetooth wall plate: the plate's state shown,
// switches sent at once, the edited settings sent by Apply in their order, and names the plate
// cannot take refused without reaching it.

namespace
{
class XDeviceSetupBluetoothScreenTest : public SetupScreenFixture<XVarnelQVTIODeviceProxy, XVarnelQVTIOPhysicalDevice, XDeviceSetupBluetoothScreen>
{
protected:
    XDeviceSetupBluetoothScreenTest() : SetupScreenFixture (0x001C2A0D0005ull, "QVT-IO-XLR", "QVT-IO-BT") {}

    void SetUp() override
    {
        SetupScreenFixture::SetUp();
        // These are in place before the screen is bound, so the first state the tab shows is built
        // from them. The PIN code is text, which is how "0042" keeps its leading zeros.
        const std::pair<const char*, const char*> values[] = {
            { "/CPU/BT/Enable", "1" }, { "/CPU/BT/Pairing", "0" }, { "/CPU/BT/LED", "1" }, { "/CPU/BT/ConnectionMode", "1" },
            { "/CPU/BT/SupportedProfile", "2" }, { "/CPU/BT/PIN", "1" }, { "/CPU/BT/BroadcastName", "Lobby Desk" }, { "/CPU/BT/PinCode", "0042" },
        };

        for (auto& [target, value] : values)
            unit->setValue (target, value);
    }

    void bind()
    {
        // The name must match the BroadcastName given in SetUp; if only one of the two is changed,
        // this wait is never satisfied.
        bindAndWaitFor ([this] { return screen.nameField.getText() == "Lobby Desk"; });
    }
};

TEST_F (XDeviceSetupBluetoothScreenTest, ThePlatesStateShowsAndSwitchesSendAtOnce)
{
    bind();
    EXPECT_EQ (screen.radioButton.getButtonText(), "Radio Enabled");
    EXPECT_EQ (screen.radioButton.findColour (juce::TextButton::buttonColourId), juce::Colours::blue);
    EXPECT_EQ (screen.pairingButton.getButtonText(), "Pairing Button Disabled");
    EXPECT_EQ (screen.connectionModeBox.getText(), "Reconnect - Allow reconnection from host device");
    EXPECT_EQ (screen.profileBox.getText(), "HFP + A2DP + AVRCP");
    EXPECT_EQ (screen.pinField.getText(), "0042");
    // A non-zero password character masks what is drawn, while getText still returns the real
    // digits.
    EXPECT_NE (screen.pinField.getPasswordCharacter(), 0u);

    // The first three switches send the opposite of their starting value: Enable 1 gives 0,
    // Pairing 0 gives 1, LED 1 gives 0. The last two are plain triggers and send 1.
    const struct
    {
        juce::Button* button;
        std::string sent;
    } switches[] = {
        { &screen.radioButton, "Set /CPU/BT/Enable:0" },
        { &screen.pairingButton, "Set /CPU/BT/Pairing:1" },
        { &screen.ledButton, "Set /CPU/BT/LED:0" },
        { &screen.clearPairingButton, "Set /CPU/BT/ClearPairing:1" },
        { &screen.disconnectButton, "Set /CPU/BT/Disconnect:1" },
    };

    for (const auto& s : switches)
    {
        SCOPED_TRACE (s.sent);
        unit->clearReceived();
        clickNow (*s.button);
        // The received lines are cleared for each row, so equality with one line also rules out a
        // second command from the same click.
        EXPECT_EQ (sent(), std::vector<std::string> { s.sent });
    }

    EXPECT_EQ (screen.radioButton.getButtonText(), "Radio Disabled");

    // A switch the plate refuses stays as it was and is named on the tab.
    unit->script ("/CPU/BT/LED", SimBehaviour::result (3));
    // The loop left the LED off, so this click asks for on. The scripted refusal covers this one
    // request: the next click on the same button succeeds without the script being touched.
    clickNow (screen.ledButton);
    EXPECT_EQ (screen.ledButton.getButtonText(), "Bluetooth LED Disabled");
    EXPECT_EQ (screen.XgetRefusalText(), "The wall plate did not take: Bluetooth LED.");

    // The line is the message table's, in the user's language.
    XTextTables::XsetCurrentLanguage (3);
    // The refusal is not repeated here, only read again, so its wording is looked up at the call.
    // The language is a shared setting and goes back to 0 at once, because the later checks expect
    // English.
    const auto german = screen.XgetRefusalText();
    XTextTables::XsetCurrentLanguage (0);
    // The literal is split after \xbc because the next letter, b, is a hex digit and would
    // otherwise be read as part of the escape.
    EXPECT_EQ (german, juce::String (juce::CharPointer_UTF8 ("Die Wandplatte hat Folgendes nicht \xc3\xbc" "bernommen: Bluetooth LED.")));
    clickNow (screen.ledButton);
    EXPECT_EQ (screen.ledButton.getButtonText(), "Bluetooth LED Enabled");
    EXPECT_EQ (screen.XgetRefusalText(), juce::String());

    // The PIN switch waits for Apply; offline nothing switches.
    unit->clearReceived();
    clickNow (screen.modifyButton);
    clickNow (screen.pinButton);
    EXPECT_FALSE (screen.XisPINRequired());
    proxy->XsetProxyOnlineStatus (false);
    clickNow (screen.radioButton);
    EXPECT_EQ (screen.radioButton.getButtonText(), "Radio Disabled");
    // Covers both clicks above: the PIN switch changed only on the tab, and the radio switch,
    // already off after the loop, was not sent.
    EXPECT_TRUE (sent().empty());
}

TEST_F (XDeviceSetupBluetoothScreenTest, ApplySendsTheEditedSettingsInOrder)
{
    bind();
    clickNow (screen.modifyButton);
    ASSERT_TRUE (screen.XisModifying());
    screen.nameField.setText ("Hall", juce::dontSendNotification);
    screen.connectionModeBox.setSelectedId (0, juce::dontSendNotification); // none chosen: not sent
    // Box IDs lie one above the unit's values, since a JUCE combo box keeps 0 for no selection: ID
    // 2 goes out as SupportedProfile 1.
    screen.profileBox.setSelectedId (2, juce::dontSendNotification);
    screen.pinField.setText ("7731", juce::dontSendNotification);
    clickNow (screen.pinButton);

    // The plate refuses the profile: named on the tab, the rest still sent.
    unit->script ("/CPU/BT/SupportedProfile", SimBehaviour::result (3));
    clickNow (screen.applyButton);
    EXPECT_FALSE (screen.XisModifying());
    // ConfigApply comes last, after the settings it applies to, and no ConnectionMode line
    // appears. Nothing was cleared beforehand, so binding, Modify and the edits themselves sent
    // none of these lines.
    EXPECT_EQ (sent(), (std::vector<std::string> { "SetStr /CPU/BT/BroadcastName:Hall", "Set /CPU/BT/SupportedProfile:1",
                                                   "SetStr /CPU/BT/PinCode:7731", "Set /CPU/BT/PIN:0", "Set /CPU/BT/ConfigApply:1" }));
    EXPECT_EQ (screen.XgetRefusalText(), "The wall plate did not take: Bridging Mode.");
}

TEST_F (XDeviceSetupBluetoothScreenTest, NamesThePlateCannotTakeAreRefusedAndNeverSent)
{
    bind();
    // 33 characters that take 66 bytes in UTF-8, so the name is over the limit of 32 by either
    // count.
    const auto wide = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 33);

    const struct
    {
        juce::String typed;
        const char* message;
    } cases[] = {
        { "", "Bluetooth name cannot be empty." },
        { juce::String::repeatedString ("b", 33), "Bluetooth .name cannot be more than 32 characters" },
        { wide, "Bluetooth .name cannot be more than 32 characters" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        boxes.requests.clear();
        clickNow (screen.modifyButton);

        // Escape in the PIN field checks the name too.
        screen.nameField.setText (c.typed, juce::dontSendNotification);
        screen.textEditorEscapeKeyPressed (screen.pinField);
        ASSERT_EQ (boxes.requests.size(), 1u);
        EXPECT_EQ (boxes.requests[0].message, c.message);
        EXPECT_EQ (screen.nameField.getText(), "Lobby Desk");

        // Typed again because the refusal after Escape put the unit's name back in the field.
        screen.nameField.setText (c.typed, juce::dontSendNotification);
        clickNow (screen.applyButton);
        // The box from Escape is still in the list, so two means Apply raised one of its own.
        EXPECT_EQ (boxes.requests.size(), 2u);
    }

    // 32 characters pass.
    boxes.requests.clear();
    screen.nameField.setText (juce::String::repeatedString ("b", 32), juce::dontSendNotification);
    screen.textEditorReturnKeyPressed (screen.nameField);
    EXPECT_TRUE (boxes.requests.empty());

    // Commands still queued must reach the simulator first, or an empty list would prove nothing.
    drainMessageQueue();
    EXPECT_TRUE (sent().empty());
}

TEST_F (XDeviceSetupBluetoothScreenTest, ARefreshWhileEditingShowsTheUnitsValuesAndWithoutLoginNothingIsEnabled)
{
    bind();
    clickNow (screen.modifyButton);
    screen.nameField.setText ("Half typed", juce::dontSendNotification);
    // Stands for a status report arriving in the middle of an edit: it overwrites the typed text
    // but leaves the edit mode on.
    screen.XdeviceStatusFlagChangedHandler (device.get());
    EXPECT_EQ (screen.nameField.getText(), "Lobby Desk");
    EXPECT_TRUE (screen.XisModifying());
    clickNow (screen.cancelButton);

    setRecord ([] (XVarnelDeviceID& r) { r.devicePassword = "PIN1"; });
    // Activated again so that the enabled states are worked out from the record that now has a
    // password; the test does not log in.
    screen.XactivateScreen (device.get());

    for (auto* b : { &screen.radioButton, &screen.pairingButton, &screen.ledButton, &screen.clearPairingButton, &screen.disconnectButton,
                     &screen.modifyButton })
        EXPECT_FALSE (b->isEnabled());
}
}
