#include "dialogs/XZidadidDeviceUSBUpgradeDialog.h"
#include "dialogs/support/DialogWindowDriver.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

#include <gtest/gtest.h>

// The USB upgrade progress dialog following a unit: titles and results per operation, the status
// pulled from the unit's proxy at each event, the abort question, and the unit handed over or
// going away while it is followed.

namespace USBUpgradeDialogTestSupport
{
    /** A Pelorand unit with its proxy, as the network view holds them. */
    struct Unit
    {
        Unit() : device (std::make_unique<XPelorandPhysicalDevice> (&proxy)) {}

        void report (const juce::String& text, double fraction)
        {
            const juce::ScopedLock lock (proxy.usbLock);
            proxy.usbProgressText = text;
            proxy.usbProgressFraction = fraction;
        }

        XPelorandDeviceProxy proxy;
        std::unique_ptr<XPelorandPhysicalDevice> device;
    };

    struct Recorder : XModalDialogResultListener
    {
        void XmodalDialogResultCallback (int type, int result) override { results.push_back ({ type, result }); }
        std::vector<std::pair<int, int>> results;
    };
}

using namespace USBUpgradeDialogTestSupport;

class XZidadidDeviceUSBUpgradeDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { dialog = XZidadidDeviceUSBUpgradeDialog::XgetInstance(); }

    const juce::String& ok() const { return XDialogText::label (XDialogText::ok); }
    const juce::String& cancel() const { return XDialogText::label (XDialogText::cancel); }

    XZidadidDeviceUSBUpgradeDialog* dialog = nullptr;
    TestMessageBoxes boxes;
};

TEST_F (XZidadidDeviceUSBUpgradeDialogTest, EachOperationHasItsTitleAndItsSuccessMessage)
{
    const juce::String standard ("USB firmware upgrade successful.\n\nPlease reboot your device and connect the device to ethernet.");
    const juce::String diagnostic ("Successful. Device will start diagnostic test automatically.\n\n"
                                   "You can now disconnect the USB connection from the device.");
    const struct
    {
        int type;
        const char* title;
        juce::String success;
    } cases[] = {
        { 0, "USB Firmware Recovery", standard + "\n\nThen follow the normal Ethernet firmware upgrade procedure to complete the upgrade." },
        { 1, "Pelorand Diagnostic firmware ", "Pelorand Diagnostic " + standard },
        { 2, "Varnel Main Board USB BIOS Update", "Varnel Main Board " + standard },
        { 3, "Varnel CPU Board USB Firmware Recovery",
          "The first half of the Varnel Recovery update was successful. The device will reboot automatically.\n\n"
          "For the second half of the Recovery update, ensure that the device and host computer are connected to a common DHCP "
          "Ethernet network. The procedure will fail if a non-DHCP network is used. When the device discovers in the Network View "
          "and displays \"ON\", right-click and choose \"Firmware Recovery\". When prompted for the firmware file, navigate to and "
          "choose the same \"unified\" firmware file used for the first half of the upgrade.\n\n"
          "Once completed, the device will reboot and appear in Network View." },
        { 5, "Varnel FR Front Panel USB BIOS Update", "Varnel FR Front Panel " + standard },
        { 6, "Booting recovery mode",
          "Recovery boot successfully booted to Recovery Mode. You can now perform the second half only of the full Recovery update "
          "procedure. Ensure that the device and host computer are connected to a common DHCP Ethernet network. The procedure will "
          "fail if a non-DHCP network is used. When the device discovers in the Network View and display \"ON\", right-click and "
          "choose \"CPU Board Firmware Recovery\". When prompted for the firmware file, navigate to and choose the same \"unified\" "
          "firmware file used for the first half of the upgrade.\n\nOnce completed, the device will reboot and appear in Network View." },
        { 7, "Booting (Quick Test) diagnostic mode", "Quick Diagnostic boot " + diagnostic },
        { 8, "Booting (Full Test) diagnostic mode", "Full Diagnostic boot " + diagnostic },
        { 9, "Dorve USB BIOS Update", "Dorve " + standard },
        { 13, "Mirel Amp USB BIOS Update", "Mirel Amp " + standard },
        { 14, "Unknown component", "Unknown Component " + diagnostic },
        { -1, "Unknown component", "Unknown Component " + diagnostic },
    };

    for (const auto& c : cases)
    {
        Unit unit;
        XZidadidDeviceUSBUpgradeDialog::XsetupDialog (unit.device.get(), c.type);
        EXPECT_EQ (dialog->titleLabel.getText(), c.title) << c.type;

        boxes.requests.clear();
        dialog->XdeviceUSBStatusChangedHandler (unit.device.get(), true, false);
        ASSERT_EQ (boxes.requests.size(), 1u) << c.type;
        EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::info);
        EXPECT_EQ (boxes.requests[0].title, "Application Information");
        EXPECT_EQ (boxes.requests[0].message, c.success) << c.type;
        XZidadidDeviceUSBUpgradeDialog::XsetupDialog (nullptr, 0);
    }
}

TEST_F (XZidadidDeviceUSBUpgradeDialogTest, EventsPullTheProxysStatusAndTheEndClosesWithResultZero)
{
    Unit unit;
    unit.report ("Initializing for USB upgrade", 0.0);
    unit.proxy.usbUpgradeRunning = true;
    XZidadidDeviceUSBUpgradeDialog::XsetupDialog (unit.device.get(), 0);

    // Set up: the current state is shown at once, the button cancels.
    EXPECT_EQ (dialog->statusLabel.getText(), "Initializing for USB upgrade");
    EXPECT_EQ (dialog->actionButton.getButtonText(), cancel());
    EXPECT_TRUE (unit.device->statusListeners.contains (dialog));
    EXPECT_TRUE (boxes.requests.empty());

    unit.report ("Loading image 2 of 4", 0.5);
    dialog->XdeviceUSBStatusChangedHandler (unit.device.get(), false, false);
    EXPECT_EQ (dialog->statusLabel.getText(), "Loading image 2 of 4");
    EXPECT_DOUBLE_EQ (dialog->progress, 0.5);
    EXPECT_TRUE (boxes.requests.empty());

    // Failed: the failure is told and the button now closes.
    unit.proxy.usbUpgradeRunning = false;
    unit.report ("Cannot open recovery USB port. Abort.", 0.5);
    dialog->XdeviceUSBStatusChangedHandler (unit.device.get(), false, true);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, "USB firmware upgrade failure, please retry.");
    EXPECT_EQ (dialog->actionButton.getButtonText(), ok());

    Recorder recorder;
    dialog->resultListeners.add (&recorder);
    dialog->resultType = 2;
    clickNow (dialog->actionButton);
    dialog->resultListeners.removeAllInstancesOf (&recorder);
    EXPECT_EQ (recorder.results, (std::vector<std::pair<int, int>> { { 2, 0 } }));
    EXPECT_EQ (dialog->physicalDevice, nullptr);
    EXPECT_FALSE (unit.device->statusListeners.contains (dialog)) << "a closed dialog hears nothing more";
}

TEST_F (XZidadidDeviceUSBUpgradeDialogTest, TheButtonAsksBeforeAbortingAndTheDialogStaysOpen)
{
    Unit unit;
    unit.proxy.usbUpgradeRunning = true;
    XZidadidDeviceUSBUpgradeDialog::XsetupDialog (unit.device.get(), 6);
    Recorder recorder;
    dialog->resultListeners.add (&recorder);

    // 0: the question's Cancel; 1: its Ok.
    for (int answer : { 0, 1 })
    {
        boxes.requests.clear();
        boxes.answer (answer);
        clickNow (dialog->actionButton);
        ASSERT_EQ (boxes.requests.size(), 1u);
        EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::okCancel);
        EXPECT_EQ (boxes.requests[0].title, "Please Select");
        EXPECT_EQ (boxes.requests[0].message, "USB upgrade in progress. Are you sure you want to abort this operation.");
        EXPECT_EQ (unit.proxy.usbAbortRequest.load(), answer == 1);
        EXPECT_TRUE (recorder.results.empty()) << "the proxy's failed or finished event follows";
        EXPECT_EQ (dialog->physicalDevice, unit.device.get());
    }

    dialog->resultListeners.removeAllInstancesOf (&recorder);
}

TEST_F (XZidadidDeviceUSBUpgradeDialogTest, UnitsAreHandedOverForgottenWhenTheyGoAndOthersCloseAtOnce)
{
    Unit first, second;
    XZidadidDeviceUSBUpgradeDialog::XsetupDialog (first.device.get(), 2);
    XZidadidDeviceUSBUpgradeDialog::XsetupDialog (second.device.get(), 4);
    EXPECT_FALSE (first.device->statusListeners.contains (dialog));
    EXPECT_EQ (second.device->statusListeners.size(), 1);
    EXPECT_EQ (dialog->titleLabel.getText(), "Varnel I/O Board USB BIOS Update");

    // The unit followed goes away: the dialog forgets it and a later event reads nothing of it.
    second.report ("Erasing", 0.25);
    second.device.reset();
    EXPECT_EQ (dialog->physicalDevice, nullptr);
    dialog->XdeviceUSBStatusChangedHandler (nullptr, false, false);
    EXPECT_EQ (dialog->statusLabel.getText(), "") << "without a unit nothing is pulled";

    // A unit whose proxy is of another family shows nothing and its button closes at once.
    XDeviceProxy otherProxy;
    XPelorandPhysicalDevice other (&otherProxy);
    XZidadidDeviceUSBUpgradeDialog::XsetupDialog (&other, 0);
    EXPECT_EQ (dialog->statusLabel.getText(), "");
    EXPECT_DOUBLE_EQ (dialog->progress, 0.0);
    EXPECT_EQ (dialog->actionButton.getButtonText(), cancel());
    clickNow (dialog->actionButton);
    EXPECT_TRUE (boxes.requests.empty());
    EXPECT_EQ (dialog->physicalDevice, nullptr);
    EXPECT_FALSE (other.statusListeners.contains (dialog));
}

TEST (XZidadidDeviceUSBUpgradeDialogGuiTest, AnAbortedRecoveryInARealWindow)
{
    DialogWindowDriver driver;
    RecordingResultListener listener;
    Unit unit;
    unit.proxy.usbUpgradeRunning = true;
    unit.report ("Switch to Recovery USB port. Waiting for device to reboot.", 0.2);

    auto* dialog = XZidadidDeviceUSBUpgradeDialog::XgetInstance();
    XZidadidDeviceUSBUpgradeDialog::XsetupDialog (unit.device.get(), 3);
    dialog->XshowDialog ("Device USB Firmware Recovery", true, false, 2);
    auto* window = DialogWindowDriver::windowOf (*dialog);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (dialog->actionButton.getBounds(),
               juce::Rectangle<int> ((dialog->getWidth() - 74) / 2, dialog->getHeight() - 44, 70, 30));

    // Cancel asks; the question's Cancel keeps the recovery running, its Ok asks the proxy to stop.
    driver.answerBoxesWith ({ "Cancel", "Ok" });
    driver.click (dialog->actionButton);
    ASSERT_EQ (driver.boxes.size(), 1u);
    EXPECT_EQ (driver.boxes[0].title, "Please Select");
    EXPECT_FALSE (unit.proxy.usbAbortRequest.load());
    driver.click (dialog->actionButton);
    ASSERT_EQ (driver.boxes.size(), 2u);
    EXPECT_TRUE (unit.proxy.usbAbortRequest.load());
    EXPECT_TRUE (listener.results.empty());

    // The proxy stops and reports the failure: the box tells it, the button now closes.
    unit.proxy.usbUpgradeRunning = false;
    unit.report ("Abort.", 0.2);
    dialog->XdeviceUSBStatusChangedHandler (unit.device.get(), false, true);
    ASSERT_TRUE (pumpUntil ([&] { return driver.boxes.size() == 3u; }));
    EXPECT_EQ (driver.boxes[2].title, "Application Information");
    EXPECT_EQ (driver.boxes[2].message, "USB firmware upgrade failure, please retry.");
    EXPECT_EQ (dialog->actionButton.getButtonText(), "Ok");

    driver.click (dialog->actionButton);
    ASSERT_TRUE (listener.waitForResult());
    EXPECT_EQ (listener.results, (std::vector<std::pair<int, int>> { { 2, 0 } }));
    EXPECT_FALSE (unit.device->statusListeners.contains (dialog));
}
