#include "dialogs/setup/IP232SetupFixture.h"
#include "dialogs/setup/XIP232DeviceSetupDialog.h"
#include "dialogs/setup/XIP232DeviceSetupNetworkScreen.h"
#include "dialogs/setup/XIP232DeviceSetupSerialScreen.h"
#include "dialogs/support/DialogWindowDriver.h"

#include <gtest/gtest.h>

// The IP-to-serial box's set-up dialog in a real window on a simulated box, driven by mouse and
// keys: new addresses and a new serial line typed and applied reach the box; a refused port typed
// reaches it not at all.

namespace
{
class XIP232DeviceSetupDialogGuiTest : public IP232SetupFixture
{
protected:
    void TearDown() override
    {
        driver.reset();
        IP232SetupFixture::TearDown();
    }

    /** Opens the dialog as the box's tile does and brings the tab to the front by its button. */
    XIP232DeviceSetupDialog* openOnTab (int tab)
    {
        driver = std::make_unique<DialogWindowDriver>();
        XIP232DeviceSetupDialog::XopenDeviceSetup (device.get());
        auto* dialog = XIP232DeviceSetupDialog::C_Singleton;

        if (DialogWindowDriver::windowOf (*dialog) == nullptr)
            return nullptr;

        driver->click (*dialog->getTabbedButtonBar().getTabButton (tab));
        return dialog->getCurrentTabIndex() == tab ? dialog : nullptr;
    }

    std::unique_ptr<DialogWindowDriver> driver;
};

TEST_F (XIP232DeviceSetupDialogGuiTest, NewAddressesTypedAndAppliedReachTheBoxAndABadPortDoesNot)
{
    auto* dialog = openOnTab (1);
    ASSERT_NE (dialog, nullptr);
    auto* screen = XIP232DeviceSetupDialog::C_networkScreen;
    ASSERT_EQ (screen->XgetBoundDevice(), device.get());

    // A port out of range, typed and applied: the warning, the box's port again, nothing sent.
    driver->click (screen->changeButton);
    ASSERT_TRUE (screen->editing);
    DialogWindowDriver::type (screen->fields[1], "70000");
    driver->answerBoxesWith ({ "Ok" });
    driver->click (screen->applyButton);
    ASSERT_TRUE (pumpUntil ([&] { return driver->boxes.size() == 1; }));
    driver->stopAnsweringBoxes();
    EXPECT_EQ (driver->boxes[0].message, "Invalid IP address format. Please retry.");
    EXPECT_EQ (screen->fields[1].getText(), "5000");
    EXPECT_FALSE (box.receiveConfig (300).has_value());

    driver->boxes.clear();
    driver->click (screen->changeButton);
    DialogWindowDriver::type (screen->fields[0], "10.0.0.70");
    DialogWindowDriver::type (screen->fields[1], "5001");
    driver->answerBoxesWith ({ "Ok" });
    driver->click (screen->applyButton);

    const auto sent = box.receiveConfig();
    ASSERT_TRUE (sent.has_value());
    EXPECT_EQ (SimIP232Unit::Config::dotted (sent->ip), "10.0.0.70");
    EXPECT_EQ (sent->devicePort, 5001);
    EXPECT_EQ (SimIP232Unit::Config::dotted (sent->mask), "255.255.0.0");
    ASSERT_TRUE (pumpUntil ([&] { return driver->boxes.size() == 1; }));
    driver->stopAnsweringBoxes();
    EXPECT_EQ (driver->boxes[0].message, "Device IP setup successful.");

    driver->click (dialog->doneButton);
    ASSERT_TRUE (pumpUntil ([&] { return dialog->getParentComponent() == nullptr; }));
    EXPECT_TRUE (device->statusListeners.isEmpty());
}

TEST_F (XIP232DeviceSetupDialogGuiTest, ASerialLineChosenWithTheKeysReachesTheBox)
{
    auto* dialog = openOnTab (2);
    ASSERT_NE (dialog, nullptr);
    auto* screen = XIP232DeviceSetupDialog::C_serialScreen;
    ASSERT_EQ (screen->baudBox.getText(), "57600");

    driver->click (screen->modifyButton);
    ASSERT_TRUE (screen->editing);

    // One step up the baud rates, one down the data sizes (8 bits is the last).
    ASSERT_TRUE (DialogWindowDriver::focus (screen->baudBox));
    DialogWindowDriver::press (screen->baudBox, juce::KeyPress (juce::KeyPress::upKey));
    ASSERT_TRUE (DialogWindowDriver::focus (screen->dataBox));
    DialogWindowDriver::press (screen->dataBox, juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (screen->baudBox.getText(), "56000");
    EXPECT_EQ (screen->dataBox.getText(), "7 bits");

    driver->answerBoxesWith ({ "Ok" });
    driver->click (screen->applyButton);

    const auto sent = box.receiveConfig();
    ASSERT_TRUE (sent.has_value());
    EXPECT_EQ (sent->baudRate, 56000u);
    EXPECT_EQ (sent->serialParam, 26); // 7 bits, 1 stop bit, even parity
    EXPECT_EQ (sent->mode, 3);
    ASSERT_TRUE (pumpUntil ([&] { return driver->boxes.size() == 1; }));
    driver->stopAnsweringBoxes();
    EXPECT_FALSE (screen->editing);

    DialogWindowDriver::pressEscape (*dialog);
    ASSERT_TRUE (pumpUntil ([&] { return dialog->getParentComponent() == nullptr; }));
    EXPECT_TRUE (device->statusListeners.isEmpty());
}
}
