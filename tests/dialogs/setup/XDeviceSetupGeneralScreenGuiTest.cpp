#include "dialogs/setup/SetupVarnelUnitFixture.h"
#include "dialogs/setup/XDeviceSetupDialog.h"
#include "dialogs/setup/XDeviceSetupGeneralScreen.h"
#include "dialogs/support/DialogWindowDriver.h"

#include <gtest/gtest.h>

// The General tab in a real window on a simulated Varnel unit, driven by mouse and keys: a name
// typed and applied reaches the unit as its new name; refused names, by Return or by Apply, reach
// it not at all.

namespace
{
class XDeviceSetupGeneralScreenGuiTest : public SetupVarnelUnitFixture<XVarnelDSPDeviceProxy, XVarnelDSPPhysicalDevice>
{
protected:
    XDeviceSetupGeneralScreenGuiTest() : SetupVarnelUnitFixture (0x001C2A0D0002ull, "GENERIC_VARNEL_DSP", "GENERIC_VARNEL_DSP") {}

    void TearDown() override
    {
        driver.reset();
        SetupVarnelUnitFixture::TearDown();
    }

    /** Opens the set-up dialog as the unit's tile does; its General tab is shown first. */
    XDeviceSetupGeneralScreen* open()
    {
        driver = std::make_unique<DialogWindowDriver>();
        XDeviceSetupDialog::XopenDeviceSetup (device.get());
        return DialogWindowDriver::windowOf (*XDeviceSetupDialog::C_Singleton) != nullptr ? XDeviceSetupDialog::C_generalScreen : nullptr;
    }

    std::unique_ptr<DialogWindowDriver> driver;
};

TEST_F (XDeviceSetupGeneralScreenGuiTest, ModifyTypeApplyRenamesTheUnitThenEscapeCloses)
{
    auto* screen = open();
    ASSERT_NE (screen, nullptr);
    auto* dialog = XDeviceSetupDialog::C_Singleton;

    // The read-only name field on the tab's colour.
    const auto shot = screen->createComponentSnapshot (screen->getLocalBounds());
    EXPECT_EQ (shot.getPixelAt (screen->nameField.getRight() - 4, screen->nameField.getY() + 4).getARGB(), 0xFFAAAAAAu);
    EXPECT_EQ (shot.getPixelAt (20, 20).getARGB(), 0xFFBFC6CDu);

    driver->click (screen->modifyButton);
    ASSERT_TRUE (screen->XisEditingName());
    DialogWindowDriver::type (screen->nameField, "Balcony");

    driver->answerBoxesWith ({ "Yes", "Ok" });
    driver->click (screen->modifyButton);
    ASSERT_TRUE (waitForSent ("SetStr /Dev/Name:Balcony"));
    ASSERT_TRUE (pumpUntil ([&] { return driver->boxes.size() == 2; }));
    EXPECT_EQ (driver->boxes[0].message, "Will rename device to \"Balcony\"\nDo you want to proceed?");
    EXPECT_EQ (driver->boxes[1].message, "Device name set successful.");
    EXPECT_EQ (screen->nameField.getText(), "Balcony");
    driver->stopAnsweringBoxes();

    DialogWindowDriver::pressEscape (*dialog);
    ASSERT_TRUE (pumpUntil ([&] { return dialog->getParentComponent() == nullptr; }));
    EXPECT_TRUE (device->statusListeners.isEmpty());
}

TEST_F (XDeviceSetupGeneralScreenGuiTest, RefusedNamesTypedSendNothing)
{
    addKnownUnit ("Lobby");
    auto* screen = open();
    ASSERT_NE (screen, nullptr);

    const struct
    {
        const char* typed;
        const char* message;
    } cases[] = {
        { "Stage Left", "New name is the same as the existing name. Name not changed." },
        { "", "Invalid Device Name. Name cannot be empty string or space. Please retry." },
        { "   ", "Invalid Device Name. Name cannot be empty string or space. Please retry." },
        { "Lobby", "Detected another device on the network with the same name. Please retry." },
    };

    for (const bool byReturn : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String ("'") + c.typed + (byReturn ? "' by Return" : "' by Apply"));
            driver->boxes.clear();
            driver->click (screen->modifyButton);
            ASSERT_TRUE (screen->XisEditingName());
            DialogWindowDriver::type (screen->nameField, c.typed);

            driver->answerBoxesWith ({ "Ok" });

            if (byReturn)
                DialogWindowDriver::pressReturn (screen->nameField);
            else
                driver->click (screen->modifyButton);

            ASSERT_TRUE (pumpUntil ([&] { return ! driver->boxes.empty(); }));
            driver->stopAnsweringBoxes();
            EXPECT_EQ (driver->boxes[0].message, c.message);
            EXPECT_EQ (screen->nameField.getText(), "Stage Left");
            EXPECT_FALSE (screen->XisEditingName());
        }

    drainMessageQueue();
    EXPECT_TRUE (nothingSentOf ("SetStr"));
    driver->click (XDeviceSetupDialog::C_Singleton->doneButton);
}
}
