#include "dialogs/setup/XDanteDeviceSetupChannelScreen.h"
#include "dialogs/setup/XDanteDeviceSetupConfigScreen.h"
#include "dialogs/setup/XDanteDeviceSetupDialog.h"
#include "dialogs/setup/XDanteDeviceSetupGeneralScreen.h"
#include "dialogs/setup/XDanteDeviceSetupNetworkScreen.h"
#include "dialogs/setup/XDeviceSetupDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

#include <gtest/gtest.h>

// The Dante set-up dialog's binding: only the current tab's screen is bound to the working detail
// device (the dialog's own for a network-view unit, the Dante view's otherwise), each device going
// away unbinds what was bound to it, and Done lets everything go.

namespace
{
class XDanteDeviceSetupDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { XGUIConstant::XinitializeConstant(); }

    void TearDown() override
    {
        XBaseDialog::XdeleteAllDialogs();
        XGUIConstant::XreleaseConstant();
    }

    static XDanteDeviceSetupScreen* screen (int tab) { return XDanteDeviceSetupDialog::XgetInstance()->XgetScreenOfTab (tab); }

    /** The tabs whose screen is bound to the device. */
    static juce::Array<int> boundTabs (XDanteConnectionDetailDevice* device)
    {
        juce::Array<int> tabs;

        for (int t = 0; t < 4; ++t)
            if (screen (t)->XgetBoundDevice() == device && device != nullptr)
                tabs.add (t);

        return tabs;
    }

    static std::unique_ptr<XDanteConnectionDetailDevice> danteViewDevice (XPhysicalDevice* unit)
    {
        auto device = std::make_unique<XDanteConnectionDetailDevice> (unit);
        device->objectID = 702000;
        device->XobjectInitialize();
        return device;
    }

    XDantePhysicalDevice unitA { nullptr }, unitB { nullptr };
};

TEST_F (XDanteDeviceSetupDialogTest, OnlyTheCurrentTabIsBoundToTheUnitsDetailDevice)
{
    auto* dialog = XDanteDeviceSetupDialog::XgetInstance();
    EXPECT_EQ (dialog->getNumTabs(), 4);
    EXPECT_EQ (dialog->previousTabIndex, -1);

    // No device yet: switching tabs binds nothing and keeps the index.
    dialog->setCurrentTabIndex (1);
    EXPECT_EQ (dialog->previousTabIndex, -1);
    dialog->setCurrentTabIndex (0);

    dialog->XsetupPhysicalDevice (&unitA);
    auto* deviceA = dialog->ownedDetailDevice.get();
    ASSERT_NE (deviceA, nullptr);
    EXPECT_EQ (deviceA->objectID, 702000);
    EXPECT_EQ (deviceA->viewObjectID, 420001);
    EXPECT_EQ (boundTabs (deviceA), juce::Array<int> (0));
    EXPECT_TRUE (deviceA->detailListeners.contains (dynamic_cast<XDanteDetailListener*> (screen (0))));
    EXPECT_TRUE (screen (0)->XhasModuleOperations());

    // Switching unbinds the old screen before binding the new one; the channel tab joins the
    // channel listeners instead.
    dialog->setCurrentTabIndex (3);
    EXPECT_EQ (boundTabs (deviceA), juce::Array<int> (3));
    EXPECT_TRUE (deviceA->detailListeners.isEmpty());
    EXPECT_EQ (deviceA->connectionListeners.size(), 1);

    // Another unit: A's device is deleted (its screen unbinds), the current tab binds to B's.
    dialog->setCurrentTabIndex (2);
    dialog->XsetupPhysicalDevice (&unitB);
    auto* deviceB = dialog->ownedDetailDevice.get();
    EXPECT_NE (deviceB, deviceA);
    EXPECT_EQ (boundTabs (deviceB), juce::Array<int> (2));
    EXPECT_EQ (dialog->previousTabIndex, 2);

    dialog->buttonClicked (&dialog->doneButton);
    EXPECT_EQ (dialog->ownedDetailDevice, nullptr);
    EXPECT_EQ (screen (2)->XgetBoundDevice(), nullptr);
    EXPECT_EQ (dialog->previousTabIndex, -1);

    // The tab left current is the first one bound at the next showing.
    dialog->XsetupPhysicalDevice (&unitA);
    EXPECT_EQ (boundTabs (dialog->ownedDetailDevice.get()), juce::Array<int> (2));

    dialog->setSize (500, 460);

    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (screen (t)->getWidth(), 480);
}

TEST_F (XDanteDeviceSetupDialogTest, TheDanteViewsDeviceIsUsedNotOwnedAndForgottenWhenItGoes)
{
    auto* dialog = XDanteDeviceSetupDialog::XgetInstance();
    dialog->XsetupPhysicalDevice (&unitA);

    auto viewDevice = danteViewDevice (&unitB);
    dialog->XsetupDanteViewDevice (viewDevice.get());
    EXPECT_EQ (dialog->ownedDetailDevice, nullptr);
    EXPECT_EQ (dialog->XgetWorkingDevice(), viewDevice.get());
    EXPECT_EQ (boundTabs (viewDevice.get()), juce::Array<int> (0));

    dialog->setCurrentTabIndex (1);
    EXPECT_EQ (boundTabs (viewDevice.get()), juce::Array<int> (1));

    // The Dante view deletes its device: the screen unbinds, the dialog forgets it, and a tab
    // change afterwards binds nothing.
    viewDevice.reset();
    EXPECT_EQ (dialog->externalDetailDevice, nullptr);
    EXPECT_EQ (screen (1)->XgetBoundDevice(), nullptr);
    dialog->setCurrentTabIndex (2);

    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (screen (t)->XgetBoundDevice(), nullptr);

    // Done with the Dante view's device deletes nothing of it.
    auto another = danteViewDevice (&unitA);
    dialog->XsetupDanteViewDevice (another.get());
    dialog->buttonClicked (&dialog->doneButton);
    EXPECT_EQ (dialog->externalDetailDevice, nullptr);
    EXPECT_TRUE (another->destroyedListeners.isEmpty());
    EXPECT_TRUE (another->detailListeners.isEmpty());
}

TEST_F (XDanteDeviceSetupDialogTest, OpeningPicksTheDialogByTheKindOfUnit)
{
    TestMessageBoxes boxes;

    // A Pelorand-family tile's Dante unit gets the Dante dialog.
    XDeviceSetupDialog::XopenMakerUnitSetup (&unitA);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].title, "Dante Device Setup");
    EXPECT_EQ (XDanteDeviceSetupDialog::C_Singleton->ownedDetailDevice->mappedUnit, &unitA);

    // Nothing for a Dante view object that is no detail device, or for no unit.
    XDanteDeviceSetupDialog::XopenForDanteViewDevice (nullptr);
    XDanteDeviceSetupDialog::XopenDeviceSetup (nullptr);
    XDeviceSetupDialog::XopenMakerUnitSetup (nullptr);
    EXPECT_EQ (boxes.requests.size(), 1u);
}
}
