#include "dialogs/setup/SetupVarnelUnitFixture.h"
#include "dialogs/setup/XDeviceSetupDialog.h"
#include "dialogs/setup/XDeviceSetupUSBScreen.h"
#include "net/units/PhysicalDeviceTestSupport.h"

#include <gtest/gtest.h>

// The USB Config tab on a simulated USB wall plate: the unit's USB state shown, the port switched
// at once, name and connection type applied in one sequence, and names the unit cannot take
// refused without reaching it.

namespace
{
class XDeviceSetupUSBScreenTest : public SetupScreenFixture<XVarnelQVTIODeviceProxy, XVarnelQVTIOPhysicalDevice, XDeviceSetupUSBScreen>
{
protected:
    XDeviceSetupUSBScreenTest() : SetupScreenFixture (0x001C2A0D0004ull, "QVT-IO-XLR", "QVT-IO-USB") {}

    void SetUp() override
    {
        SetupScreenFixture::SetUp();
        unit->setValue ("/CPU/USB/Enable", "1");
        unit->setValue ("/CPU/USB/ID", "1");
        unit->setValue ("/CPU/USB/Name", "Room Mic");
    }

    void bind()
    {
        bindAndWaitFor ([this] { return screen.nameField.getText() == "Room Mic"; });
    }
};

TEST_F (XDeviceSetupUSBScreenTest, TheUnitsStateShowsAndThePortToggleSendsAtOnce)
{
    bind();
    EXPECT_TRUE (screen.XisUSBPortEnabled());
    EXPECT_EQ (screen.usbPortButton.getButtonText(), "USB port Enabled");
    EXPECT_EQ (screen.usbPortButton.findColour (juce::TextButton::buttonColourId), juce::Colours::green);
    EXPECT_EQ (screen.connectionTypeBox.getText(), "Speakerphone: Enabled Computer AEC");
    EXPECT_FALSE (screen.nameField.isEnabled());
    EXPECT_TRUE (screen.modifyButton.isVisible());
    EXPECT_FALSE (screen.applyButton.isVisible());

    clickNow (screen.usbPortButton);
    EXPECT_EQ (sent(), std::vector<std::string> { "Set /CPU/USB/Enable:0" });
    EXPECT_EQ (screen.usbPortButton.getButtonText(), "USB port Disabled");
    EXPECT_EQ (screen.usbPortButton.findColour (juce::TextButton::buttonColourId), juce::Colours::grey);
    clickNow (screen.usbPortButton);
    EXPECT_EQ (sent().back(), "Set /CPU/USB/Enable:1");

    // Refused: the toggle stays and the tab says so.
    unit->script ("/CPU/USB/Enable", SimBehaviour::result (3));
    clickNow (screen.usbPortButton);
    EXPECT_EQ (sent().back(), "Set /CPU/USB/Enable:0");
    EXPECT_TRUE (screen.XisUSBPortEnabled());
    EXPECT_EQ (screen.usbPortButton.getButtonText(), "USB port Enabled");
    EXPECT_EQ (screen.XgetRefusalText(), "The wall plate did not take: USB Port Enable.");

    // Offline: the toggle does nothing.
    unit->clearReceived();
    proxy->XsetProxyOnlineStatus (false);
    clickNow (screen.usbPortButton);
    clickNow (screen.modifyButton);
    EXPECT_TRUE (screen.XisUSBPortEnabled());
    EXPECT_FALSE (screen.XisModifying());
    EXPECT_TRUE (sent().empty());
}

TEST_F (XDeviceSetupUSBScreenTest, ApplySendsNameTypeAndApplyThenReadsBack)
{
    bind();
    clickNow (screen.modifyButton);
    ASSERT_TRUE (screen.XisModifying());
    EXPECT_TRUE (screen.nameField.isEnabled());
    screen.nameField.setText ("Desk", juce::dontSendNotification);
    screen.connectionTypeBox.setSelectedId (3, juce::dontSendNotification);
    unit->setValue ("/CPU/USB/Name", "Desk");

    // The tab hears the unit's reports after its own refresh.
    UnitEventLog heard;
    device->statusListeners.add (&heard);

    clickNow (screen.applyButton);
    EXPECT_FALSE (screen.XisModifying());
    const std::vector<std::string> expected { "SetStr /CPU/USB/Name:Desk", "Set /CPU/USB/ID:2", "Set /CPU/USB/ConfigApply:1" };
    auto lines = sent();
    ASSERT_GE (lines.size(), 3u);
    EXPECT_EQ (std::vector<std::string> (lines.begin(), lines.begin() + 3), expected);
    // Then the unit's USB state is read again and shown: the read's report refills the name and
    // the connection type, so the next edit begins only once it has come.
    EXPECT_TRUE (pumpUntil ([&]
    {
        const auto now = sent();
        return std::any_of (now.begin() + 3, now.end(), [] (auto& l) { return l.rfind ("Get", 0) == 0 && l.find ("/CPU/USB/Name") != std::string::npos; });
    }));
    ASSERT_TRUE (pumpUntil ([&] { return heard.lines.contains ("flags"); }));
    device->statusListeners.removeFirstMatchingValue (&heard);
    EXPECT_EQ (screen.connectionTypeBox.getSelectedId(), 3);

    // No type chosen: name and apply only.
    unit->clearReceived();
    clickNow (screen.modifyButton);
    screen.connectionTypeBox.setSelectedId (0, juce::dontSendNotification);
    clickNow (screen.applyButton);
    lines = sent();
    EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (auto& l) { return l.rfind ("Set /CPU/USB/ID", 0) == 0; }), 0);
    EXPECT_NE (std::find (lines.begin(), lines.end(), "Set /CPU/USB/ConfigApply:1"), lines.end());
}

TEST_F (XDeviceSetupUSBScreenTest, NamesTheUnitCannotTakeAreRefusedAndNeverSent)
{
    bind();
    const juce::String thirtyTwo = juce::String::repeatedString ("a", 32);
    const juce::String wide = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 33);

    const struct
    {
        juce::String typed;
        const char* message; // null: passes
    } cases[] = {
        { "", "USB name cannot be empty." },
        { thirtyTwo, nullptr },
        { thirtyTwo + "a", "USB .name cannot be more than 32 characters" },
        { wide, "USB .name cannot be more than 32 characters" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed.length());
        boxes.requests.clear();
        unit->clearReceived();
        clickNow (screen.modifyButton);
        screen.nameField.setText (c.typed, juce::dontSendNotification);
        screen.textEditorReturnKeyPressed (screen.nameField);

        if (c.message == nullptr)
        {
            EXPECT_TRUE (boxes.requests.empty());
            EXPECT_EQ (screen.nameField.getText(), c.typed);
            clickNow (screen.cancelButton);
            continue;
        }

        ASSERT_EQ (boxes.requests.size(), 1u);
        EXPECT_EQ (boxes.requests[0].message, c.message);
        EXPECT_EQ (screen.nameField.getText(), "Room Mic");

        // Typed again and applied without Return: Apply checks it too and sends nothing.
        boxes.requests.clear();
        screen.nameField.setText (c.typed, juce::dontSendNotification);
        clickNow (screen.applyButton);
        EXPECT_EQ (boxes.requests.size(), 1u);
        EXPECT_TRUE (sent().empty());
    }
}

TEST_F (XDeviceSetupUSBScreenTest, WithoutLoginNothingCanBeChanged)
{
    setRecord ([] (XVarnelDeviceID& r) { r.devicePassword = "PIN1"; });
    screen.XactivateScreen (device.get());
    EXPECT_FALSE (screen.usbPortButton.isEnabled());
    EXPECT_FALSE (screen.modifyButton.isEnabled());

    // A unit of another kind gets no controls.
    XVarnelDSPPhysicalDevice other (proxy.get());
    screen.XactivateScreen (&other);
    EXPECT_EQ (screen.usbPortButton.getParentComponent(), nullptr);
    screen.XdeActivateScreen();
}
}
