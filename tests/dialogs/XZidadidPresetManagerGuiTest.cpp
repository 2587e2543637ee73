#include "dialogs/XZidadidNewPresetDialog.h"
#include "dialogs/XZidadidPresetManagerDialog.h"
#include "dialogs/support/DialogWindowDriver.h"
#include "dialogs/support/DSPProjectFixture.h"

// The preset manager in a real window, driven by the mouse and the keyboard: a name typed in
// place, "Copy to" through the new-preset dialog's own window, a deletion confirmed in its box,
// and the copy dialog closed by its window button.

class XZidadidPresetManagerGuiTest : public DSPProjectFixture
{
protected:
    void SetUp() override
    {
        DSPProjectFixture::SetUp();
        device = placeDSPDevice ("Main DSP");
        addPreset (0, "Morning", { device });
        dialog = XZidadidPresetManagerDialog::XgetInstance();
        dialog->XsetupDialog (project.get(), &presets());
    }

    XZidadidPresetManagerScreen& screen() { return *XZidadidPresetManagerDialog::C_managerScreen; }

    XPelorandDSPDevice* device = nullptr;
    XZidadidPresetManagerDialog* dialog = nullptr;
};

TEST_F (XZidadidPresetManagerGuiTest, RenameCopyAndDeleteThroughRealWindows)
{
    DialogWindowDriver driver;
    auto& s = screen();
    dialog->XshowDialog ("System Preset Manager", true, false, 5);
    auto* window = DialogWindowDriver::windowOf (*dialog);
    ASSERT_NE (window, nullptr);

    // The dialog's own background, read from its drawing.
    const auto snapshot = dialog->createComponentSnapshot (dialog->getLocalBounds());
    EXPECT_EQ (snapshot.getPixelAt (dialog->getWidth() / 2, dialog->getHeight() - 10).getARGB(), 0xFFBFC6CDu);

    // Renamed in place.
    driver.click (*s.nameFields[0]);
    DialogWindowDriver::type (*s.nameFields[0], "Dawn");
    DialogWindowDriver::pressReturn (*s.nameFields[0]);
    EXPECT_EQ (presets().XgetProjectPreset (0)->name, "Dawn");

    // "Copy to": the new-preset dialog opens in a window of its own; a number and a name are
    // chosen there and Ok creates the preset, which then takes the source's values.
    driver.click (*s.copyButtons[0]);
    auto* copyDialog = XZidadidNewPresetDialog::C_Singleton;
    ASSERT_NE (copyDialog, nullptr);
    ASSERT_NE (DialogWindowDriver::windowOf (*copyDialog), nullptr);
    EXPECT_EQ (copyDialog->topLineLabel.getText(), "Copying from Existing Preset: (1) - Dawn");
    EXPECT_EQ (copyDialog->numberBox.getText(), "2");
    ASSERT_TRUE (DialogWindowDriver::focus (copyDialog->numberBox));
    DialogWindowDriver::press (copyDialog->numberBox, juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (copyDialog->numberBox.getText(), "3");
    DialogWindowDriver::type (copyDialog->nameField, "Dusk");
    driver.click (copyDialog->okButton);
    ASSERT_TRUE (pumpUntil ([&] { return device->XhasPresetDefined (2); }));
    EXPECT_EQ (presets().XgetProjectPreset (2)->name, "Dusk");
    EXPECT_TRUE (s.deleteButtons[2]->isEnabled());

    // Closing the copy dialog by its window button copies nothing: the box says so, and no
    // preset (0 least of all) is overwritten.
    driver.answerBoxesWith ({ "Ok" });
    device->XremovePresetValues (0);
    driver.click (*s.copyButtons[2]);
    auto* copyWindow = DialogWindowDriver::windowOf (*copyDialog);
    ASSERT_NE (copyWindow, nullptr);
    DialogWindowDriver::closeByWindowButton (*copyWindow);
    ASSERT_TRUE (pumpUntil ([&] { return ! driver.boxes.empty(); }));
    EXPECT_EQ (driver.boxes[0].title, "Warning Detected.");
    EXPECT_EQ (driver.boxes[0].message, "Error Copying Preset Data. Please Retry.");
    EXPECT_FALSE (device->XhasPresetDefined (0));

    // Delete asks first; "Yes" takes the values and the preset.
    driver.answerBoxesWith ({ "Yes" });
    driver.boxes.clear();
    driver.click (*s.deleteButtons[2]);
    ASSERT_TRUE (pumpUntil ([&] { return presets().XgetProjectPreset (2) == nullptr; }));
    EXPECT_EQ (driver.boxes[0].message, "Do you want to delete preset: (3) - Dusk");
    EXPECT_FALSE (device->XhasPresetDefined (2));
    EXPECT_FALSE (s.deleteButtons[2]->isEnabled());

    driver.click (dialog->doneButton);
    ASSERT_TRUE (pumpUntil ([&] { return dialog->XgetDialogWindow() == nullptr; }));
}
