#include "dialogs/setup/XDeviceSetupDialog.h"
#include "dialogs/setup/XDeviceSetupGeneralScreen.h"
#include "dialogs/setup/XDeviceSetupNetworkScreen.h"
#include "dialogs/setup/XDeviceSetupCardConfigScreen.h"
#include "dialogs/setup/DeviceSetupFixtures.h"
#include "dialogs/support/DialogWindowDriver.h"

#include <gtest/gtest.h>

// The set-up dialog in a real window, driven by the mouse and keys: tabs chosen by clicking them
// move the unit's binding, Escape and Done close the window and leave no screen with the unit,
// and a unit that leaves the network while its tab is shown is forgotten.

class XDeviceSetupDialogGuiTest : public ::testing::Test
{
protected:
    void TearDown() override { XBaseDialog::XdeleteAllDialogs(); }

    using D = XDeviceSetupDialog;

    /** Opens the dialog for a unit as its tile does and waits for its window. */
    juce::DialogWindow* open (XPhysicalDevice* unit)
    {
        D::XopenDeviceSetup (unit);
        return DialogWindowDriver::windowOf (*D::C_Singleton);
    }

    void clickTab (int index)
    {
        auto* tab = D::C_Singleton->getTabbedButtonBar().getTabButton (index);
        ASSERT_NE (tab, nullptr);
        driver.click (*tab);
    }

    static bool closed() { return pumpUntil ([] { return D::C_Singleton->getParentComponent() == nullptr; }, 10000); }

    DialogWindowDriver driver;
};

TEST_F (XDeviceSetupDialogGuiTest, TabsClickedMoveTheBindingAndEscapeOrDoneLetTheUnitGo)
{
    DeviceSetupFixtures::SetupUnit a ("Model 1", "A"), b ("Model 2", "B");
    auto* window = open (a.device.get());
    ASSERT_NE (window, nullptr);
    auto* dialog = D::C_Singleton;

    clickTab (1);
    EXPECT_EQ (dialog->getCurrentTabIndex(), 1);
    EXPECT_TRUE (a.follows (D::C_networkScreen));
    EXPECT_FALSE (a.follows (D::C_generalScreen));
    clickTab (2);
    EXPECT_TRUE (a.follows (D::C_cardConfigScreen));
    EXPECT_FALSE (a.follows (D::C_networkScreen));

    // The tab's content lies on the dialogs' screen colour.
    const auto shot = dialog->createComponentSnapshot (dialog->getLocalBounds());
    EXPECT_EQ (shot.getPixelAt (dialog->getWidth() / 2, 200).getARGB(), 0xFFBFC6CDu);

    // Escape closes the window and runs the Done steps: unit A holds nothing of the dialog.
    DialogWindowDriver::pressEscape (*dialog);
    ASSERT_TRUE (closed());
    EXPECT_TRUE (a.device->statusListeners.isEmpty());
    EXPECT_EQ (dialog->physicalDevice, nullptr);

    // Reopened for unit B, which Done lets go.
    ASSERT_NE (open (b.device.get()), nullptr);
    EXPECT_TRUE (b.follows (D::C_generalScreen));
    EXPECT_TRUE (a.device->statusListeners.isEmpty());
    driver.click (dialog->doneButton);
    ASSERT_TRUE (closed());
    EXPECT_TRUE (b.device->statusListeners.isEmpty());
}

TEST_F (XDeviceSetupDialogGuiTest, AUnitLeavingWhileItsTabIsShownIsForgottenThenTabsAndEscapeTouchNothing)
{
    auto a = std::make_unique<DeviceSetupFixtures::SetupUnit> ("Model 1", "A");
    ASSERT_NE (open (a->device.get()), nullptr);
    auto* dialog = D::C_Singleton;
    clickTab (1);

    a.reset(); // the unit and its proxy go (ASan would see a screen touching it later)
    EXPECT_EQ (dialog->physicalDevice, nullptr);

    clickTab (3);
    clickTab (0);
    DialogWindowDriver::pressEscape (*dialog);
    ASSERT_TRUE (closed());

    DeviceSetupFixtures::SetupUnit b ("Model 2", "B");
    ASSERT_NE (open (b.device.get()), nullptr);
    EXPECT_TRUE (b.follows (D::C_generalScreen));
    driver.click (dialog->doneButton);
    ASSERT_TRUE (closed());
}
