#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/setup/DanteSetupFixture.h"
#include "dialogs/support/DialogFixture.h"
#include "dialogs/setup/XDanteDeviceSetupChannelScreen.h"
#include "dialogs/setup/XDanteDeviceSetupDialog.h"
#include "dialogs/setup/XDanteDeviceSetupGeneralScreen.h"
#include "dialogs/setup/XDanteDeviceSetupNetworkScreen.h"
#include "dialogs/setup/XDeviceDanteSetupDialogs.h"
#include "dialogs/setup/XDeviceSetupDialog.h"
#include "dialogs/setup/XDeviceSetupGeneralScreen.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"

// The set-up dialogs of a unit of the maker with Dante: which one a unit gets, the Dante tabs of
// the dialog with them bound to a detail device of the unit (made again at each showing), and
// the fixed tabs of the dialog that loads a missing module's addresses.

namespace
{
/** A unit of the maker: its proxy (online, recording its commands), its model's definition, and
    a Dante module that can be attached. */
struct DanteMakerUnit
{
    explicit DanteMakerUnit (bool danteModel = true) : proxy (0x001C2A000401ull, "Rack")
    {
        definition.DANTE = danteModel;
        proxy.XsetDeviceDefinitionCache (&definition);
        unit = std::make_unique<XPelorandPhysicalDevice> (&proxy);
    }

    ~DanteMakerUnit() { unit.reset(); }

    void attachModule()
    {
        auto* record = new XDanteDeviceID();
        record->deviceName = "Rack-Dante";
        module = std::make_unique<XDanteDeviceProxy> (record);
        unit->XsetDanteAuxDeviceProxy (module.get());
    }

    XVarnelDeviceDefinition definition;
    DeviceFixtures::RecordingProxy<XPelorandDeviceProxy> proxy;
    std::unique_ptr<XDanteDeviceProxy> module;
    std::unique_ptr<XPelorandPhysicalDevice> unit;
};

class XDeviceDanteSetupDialogsTest : public DialogFixture
{
protected:
    static juce::StringArray titles (juce::TabbedComponent& dialog) { return dialog.getTabNames(); }
    TestMessageBoxes boxes;
};

TEST_F (XDeviceDanteSetupDialogsTest, TheDanteTabsWorkOnADetailDeviceMadeForEachShowing)
{
    DanteMakerUnit maker;
    maker.attachModule();
    using D = XDeviceWithDanteSetupDialog;
    auto* dialog = D::XgetInstance();
    dialog->XsetupDevice (maker.unit.get());

    EXPECT_EQ (titles (*dialog), juce::StringArray ({ "General", "Network", "Device Option Configuration", "Resource Usage", "Dante",
                                                      "Dante Network Setup", "Dante Config", "Dante Channel Setup" }));
    auto* first = dialog->detailDevice.get();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->mappedUnit, maker.unit.get());
    EXPECT_EQ (D::C_generalScreen->XgetBoundDevice(), maker.unit.get());

    // A Dante tab binds to the detail device, without the module's own operations; the device
    // tab it replaces lets the unit go.
    dialog->setCurrentTabIndex (5);
    EXPECT_EQ (D::C_generalScreen->XgetBoundDevice(), nullptr);
    EXPECT_EQ (D::C_danteNetworkScreen->XgetBoundDevice(), first);
    EXPECT_FALSE (D::C_danteNetworkScreen->XhasModuleOperations());
    EXPECT_TRUE (maker.module->ifstatPeriodicQuery);
    dialog->setCurrentTabIndex (7);
    EXPECT_EQ (D::C_danteNetworkScreen->XgetBoundDevice(), nullptr);
    EXPECT_FALSE (maker.module->ifstatPeriodicQuery);
    EXPECT_TRUE (first->connectionListeners.contains (D::C_danteChannelScreen));

    // Shown again: a new detail device, the first tab current and bound.
    dialog->XsetupDevice (maker.unit.get());
    EXPECT_NE (dialog->detailDevice.get(), nullptr);
    EXPECT_EQ (dialog->getCurrentTabIndex(), 0);
    EXPECT_EQ (D::C_danteChannelScreen->XgetBoundDevice(), nullptr);
    EXPECT_EQ (D::C_generalScreen->XgetBoundDevice(), maker.unit.get());

    // Done lets the unit and the detail device go.
    dialog->setCurrentTabIndex (4);
    EXPECT_EQ (D::C_danteGeneralScreen->XgetBoundDevice(), dialog->detailDevice.get());
    dialog->buttonClicked (&dialog->doneButton);
    EXPECT_EQ (dialog->detailDevice, nullptr);
    EXPECT_EQ (dialog->physicalDevice, nullptr);
    EXPECT_EQ (D::C_danteGeneralScreen->XgetBoundDevice(), nullptr);

    // Without a unit, tabs change and bind nothing.
    dialog->setCurrentTabIndex (6);
    EXPECT_EQ (D::C_danteConfigScreen->XgetBoundDevice(), nullptr);

    // The unit going away while a Dante tab is bound: the dialog forgets it and its device.
    dialog->XsetupDevice (maker.unit.get());
    dialog->setCurrentTabIndex (6);
    ASSERT_NE (D::C_danteConfigScreen->XgetBoundDevice(), nullptr);
    maker.unit.reset();
    EXPECT_EQ (dialog->physicalDevice, nullptr);
    EXPECT_EQ (dialog->detailDevice, nullptr);
    EXPECT_EQ (D::C_danteConfigScreen->XgetBoundDevice(), nullptr);
    dialog->setCurrentTabIndex (5);
    EXPECT_EQ (D::C_danteNetworkScreen->XgetBoundDevice(), nullptr);
}

TEST_F (XDeviceDanteSetupDialogsTest, TheForceDanteDialogKeepsItsTabsAndItsCurrentTab)
{
    DanteMakerUnit a, b;
    using D = XDeviceForceDanteSetupDialog;
    auto* dialog = D::XgetInstance();
    EXPECT_EQ (titles (*dialog), juce::StringArray ({ "General", "Network", "Device Option Configuration", "Resource Usage",
                                                      "Dante Network Setup" }));

    dialog->XbindDevice (a.unit.get());
    EXPECT_EQ (D::C_generalScreen->XgetBoundDevice(), a.unit.get());
    dialog->setCurrentTabIndex (4);
    EXPECT_EQ (D::C_generalScreen->XgetBoundDevice(), nullptr);
    EXPECT_EQ (D::C_danteNetworkScreen->XgetBoundDevice(), a.unit.get());
    dialog->buttonClicked (&dialog->doneButton);
    EXPECT_EQ (D::C_danteNetworkScreen->XgetBoundDevice(), nullptr);

    // The tab left current is bound first at the next showing.
    dialog->XbindDevice (b.unit.get());
    EXPECT_EQ (dialog->getCurrentTabIndex(), 4);
    EXPECT_EQ (D::C_danteNetworkScreen->XgetBoundDevice(), b.unit.get());
    EXPECT_EQ (dialog->getNumTabs(), 5);
}

TEST_F (XDeviceDanteSetupDialogsTest, AMakersTileOpensTheDialogThatFitsItsUnit)
{
    DanteMakerUnit withModule, withoutModule, noDante (false);
    withModule.attachModule();
    XDantePhysicalDevice danteUnit (nullptr);
    XDeviceProxy otherProxy (new XDeviceID());
    XPhysicalDevice otherUnit (&otherProxy);

    XDeviceSetupDialog::XopenMakerUnitSetup (&danteUnit);
    XDeviceSetupDialog::XopenMakerUnitSetup (withoutModule.unit.get());
    XDeviceSetupDialog::XopenMakerUnitSetup (noDante.unit.get());
    XDeviceSetupDialog::XopenMakerUnitSetup (withModule.unit.get());
    XDeviceSetupDialog::XopenMakerUnitSetup (&otherUnit);
    XDeviceSetupDialog::XopenMakerUnitSetup (nullptr);

    juce::StringArray shown;

    for (auto& r : boxes.requests)
        shown.add (r.title);

    EXPECT_EQ (shown, juce::StringArray ({ "Dante Device Setup", "Device Setup", "Device Setup", "Device Setup" }));
    EXPECT_EQ (XDanteDeviceSetupDialog::C_Singleton->ownedDetailDevice->mappedUnit, &danteUnit);
    EXPECT_EQ (XDeviceForceDanteSetupDialog::C_Singleton->physicalDevice, withoutModule.unit.get());
    EXPECT_EQ (XDeviceSetupDialog::C_Singleton->physicalDevice, noDante.unit.get());
    EXPECT_EQ (XDeviceWithDanteSetupDialog::C_Singleton->physicalDevice, withModule.unit.get());

    // The same tile once the module is found: the dialog with the Dante tabs.
    withoutModule.attachModule();
    XDeviceSetupDialog::XopenMakerUnitSetup (withoutModule.unit.get());
    EXPECT_EQ (XDeviceWithDanteSetupDialog::C_Singleton->physicalDevice, withoutModule.unit.get());
    XBaseDialog::XdeleteAllDialogs();
}
}
