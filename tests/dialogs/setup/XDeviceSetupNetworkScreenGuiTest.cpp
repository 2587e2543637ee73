#include "dialogs/setup/SetupVarnelUnitFixture.h"
#include "dialogs/setup/XDeviceSetupDialog.h"
#include "dialogs/setup/XDeviceSetupNetworkScreen.h"
#include "dialogs/support/DialogWindowDriver.h"

#include <gtest/gtest.h>

// The Network tab in a real window on a simulated Varnel unit, driven by mouse and keys: a refused
// address typed reaches the unit not at all; addresses typed and applied reach it.

namespace
{
class XDeviceSetupNetworkScreenGuiTest : public SetupVarnelUnitFixture<XVarnelDSPDeviceProxy, XVarnelDSPPhysicalDevice>
{
protected:
    XDeviceSetupNetworkScreenGuiTest() : SetupVarnelUnitFixture (0x001C2A0D0012ull, "GENERIC_VARNEL_DSP", "GENERIC_VARNEL_DSP") {}

    void TearDown() override
    {
        driver.reset();
        SetupVarnelUnitFixture::TearDown();
    }

    std::unique_ptr<DialogWindowDriver> driver;
};

TEST_F (XDeviceSetupNetworkScreenGuiTest, AddressesTypedAndAppliedReachTheUnitAndABadOneDoesNot)
{
    driver = std::make_unique<DialogWindowDriver>();
    XDeviceSetupDialog::XopenDeviceSetup (device.get());
    auto* dialog = XDeviceSetupDialog::C_Singleton;
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);

    driver->click (*dialog->getTabbedButtonBar().getTabButton (1));
    auto* screen = XDeviceSetupDialog::C_networkScreen;
    ASSERT_EQ (screen->XgetBoundDevice(), device.get());
    ASSERT_TRUE (screen->changeNetworkButton.isShowing());
    unit->clearReceived();

    // An address the unit cannot take: the warning, the unit's address again, nothing sent.
    driver->click (screen->changeNetworkButton);
    ASSERT_TRUE (screen->networkEditing);
    DialogWindowDriver::type (screen->gatewayField, "127.0.0");
    driver->answerBoxesWith ({ "Ok" });
    driver->click (screen->networkApplyButton);
    ASSERT_TRUE (pumpUntil ([&] { return driver->boxes.size() == 1; }));
    driver->stopAnsweringBoxes();
    EXPECT_EQ (driver->boxes[0].message, "Invalid IP address format. Please retry.");
    EXPECT_FALSE (screen->networkEditing);
    drainMessageQueue();
    EXPECT_TRUE (nothingSentOf ("Upload"));

    // Good addresses: they reach the unit as its new network configuration.
    driver->boxes.clear();
    driver->click (screen->changeNetworkButton);
    DialogWindowDriver::type (screen->maskField, "255.255.0.0");
    DialogWindowDriver::type (screen->gatewayField, juce::String (unit->address).upToLastOccurrenceOf (".", true, false) + "254");
    DialogWindowDriver::type (screen->networkDNSField, "127.0.0.53");
    driver->answerBoxesWith ({ "Ok" });
    driver->click (screen->networkApplyButton);
    ASSERT_TRUE (pumpUntil ([&] { return unit->blob ("/Sys/NetworkConfig").size() == 17; }));
    ASSERT_TRUE (pumpUntil ([&] { return driver->boxes.size() == 1; }));
    driver->stopAnsweringBoxes();
    EXPECT_EQ (driver->boxes[0].message, "Device IP setup successful.");

    const auto sent = unit->blob ("/Sys/NetworkConfig");
    EXPECT_EQ ((unsigned char) sent[8], 255);
    EXPECT_EQ ((unsigned char) sent[10], 0);
    EXPECT_EQ ((unsigned char) sent[7], 254);
    EXPECT_EQ ((unsigned char) sent[16], 53);

    driver->click (dialog->doneButton);
    ASSERT_TRUE (pumpUntil ([&] { return dialog->getParentComponent() == nullptr; }));
    EXPECT_TRUE (device->statusListeners.isEmpty());
}
}
