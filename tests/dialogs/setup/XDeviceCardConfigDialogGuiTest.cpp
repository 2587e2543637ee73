#include "dialogs/setup/CardConfigFixture.h"

#include "dialogs/support/DialogWindowDriver.h"
#include "gui/editors/PaletteDragWindow.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/sheet/XObjectPropertyDisplay.h"

// A device dragged from the palette onto the project view in a real window opens its option
// dialog. Its cards, Dante card and roles are chosen with the keys (a card the slot cannot take
// is refused with a warning and the slot shows its card again); "Ok" closes the dialog and the
// property sheet shows the choices. A template clicked in the list is imported by "Ok".

using namespace CardConfigFixtures;

class XDeviceCardConfigDialogGuiTest : public CardConfigTest
{
protected:
    void TearDown() override
    {
        driver.stopAnsweringBoxes();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        drainMessageQueue();

        palette.close();
        drainMessageQueue();
        CardConfigTest::TearDown();
    }

    /** The palette and the project editor in a window; the Varnel DSP device dragged from the
        palette onto the editor with the mouse. The dropped device, or null. */
    XVarnelDSPDevice* dropDeviceFromThePalette()
    {
        // The palette leaves the built-in generic models out: this one is listed as a product.
        changedDefinition().category1 = "DSP";
        XComponentSelectionPanel::XgetInstance()->selectionDisplay->XreConstructDeviceTree (false);
        editor = openProject();
        const int before = project->children.size();

        if (editor == nullptr || ! palette.open (*editor)) { ADD_FAILURE() << "open"; return nullptr; }
        if (! palette.drag (DocumentEditorFixtures::varnelDSPID, { 347, 254 })) { ADD_FAILURE() << palette.failure; return nullptr; }
        if (! pumpUntil ([&] { return project->children.size() == before + 1; })) { ADD_FAILURE() << "drop"; return nullptr; }

        return dynamic_cast<XVarnelDSPDevice*> (project->children.getLast());
    }

    /** Moves a box's choice down the list with the key, as many times as asked. */
    static void pressDown (XStringComboBox& box, int times)
    {
        ASSERT_TRUE (DialogWindowDriver::focus (box.combo));

        for (int i = 0; i < times; ++i)
            DialogWindowDriver::press (box.combo, juce::KeyPress (juce::KeyPress::downKey));

        drainMessageQueue();
    }

    /** What the property sheet shows for a property of the selection. */
    static juce::String sheetShows (int propertyID)
    {
        auto* box = dynamic_cast<XStringComboBox*> (XObjectPropertyPanel::XgetInstance()->propertyDisplay->XgetWidget ((QueltoPropertyID) propertyID));
        return box != nullptr ? box->combo.getText() : juce::String ("(no box)");
    }

    /** Clicks "Ok" and waits until the window is gone and the editor has refreshed the sheet. */
    void closeWithOk (juce::DialogWindow& dialogWindow)
    {
        juce::Component::SafePointer<juce::DialogWindow> shown (&dialogWindow);
        driver.click (XDeviceCardConfigDialog::C_Singleton->okButton);
        ASSERT_TRUE (pumpUntil ([&] { return shown == nullptr || ! shown->isShowing(); }));
        drainMessageQueue();
        int listed = 0;
        XModalDialog::C_callbackListener.call ([&] (XModalDialogResultListener& l) { listed += &l == editor ? 1 : 0; });
        EXPECT_EQ (listed, 0) << "the editor did not hear the end of the dialog";
    }

    DialogWindowDriver driver;
    PaletteDragWindow palette;
    XProjectEditor* editor = nullptr;
};

TEST_F (XDeviceCardConfigDialogGuiTest, ADroppedDeviceIsSetUpWithTheKeysAndTheSheetShowsItsCards)
{
    changedDefinition().MAX_ANALOG_IN = 4;
    auto* dropped = dropDeviceFromThePalette();
    ASSERT_NE (dropped, nullptr);
    auto* dialogWindow = DialogWindowDriver::windowOf (*XDeviceCardConfigDialog::C_Singleton);
    ASSERT_NE (dialogWindow, nullptr);
    EXPECT_EQ (dialogWindow->getName(), "Device Option Configuration");
    auto& s = screen();
    ASSERT_EQ (s.device, dropped);

    // Slot 3 goes down its list past the input card to the output card; slot 1 takes the
    // input card; slot 2 cannot take another (four analog inputs at most).
    pressDown (s.slotBoxes[2], 2);
    pressDown (s.slotBoxes[0], 1);
    EXPECT_EQ (dropped->slotCardNames[2], "CARD_ANALOG_OUT_4");
    EXPECT_EQ (dropped->slotCardNames[0], "CARD_ANALOG_IN_4");

    driver.answerBoxesWith ({ "Ok" });
    pressDown (s.slotBoxes[1], 1);
    ASSERT_TRUE (pumpUntil ([&] { return ! driver.boxes.empty(); }));
    drainMessageQueue();
    EXPECT_EQ (driver.boxes[0].message, "The number of analog input channels is limited to a maximum of 4.");
    EXPECT_TRUE (dropped->slotCardNames[1].isEmpty());
    EXPECT_EQ (s.slotBoxes[1].combo.getText(), "None");

    // The Dante card; the scheduler role, which the project's first device runs, is taken
    // over after the question.
    pressDown (s.danteBox, 1);
    EXPECT_EQ (dropped->danteCardName, "CARD_DANTE_48K");
    EXPECT_FALSE (dropped->scheduleOption);
    driver.answerBoxesWith ({ "Yes" });
    pressDown (s.schedulerBox, 1);
    ASSERT_TRUE (pumpUntil ([&] { return driver.boxes.size() == 2; }));
    drainMessageQueue();
    EXPECT_TRUE (dropped->scheduleOption);
    EXPECT_FALSE (device->scheduleOption);

    // "Ok": the window closes and the sheet of the selected device shows the choices.
    closeWithOk (*dialogWindow);
    ASSERT_EQ (editor->selectedComponents.size(), 1);
    EXPECT_EQ (sheetShows (114), "4 Channel Analog Input Card");
    EXPECT_EQ (sheetShows (115), "None");
    EXPECT_EQ (sheetShows (116), "4 Channel Analog Output Card");
    EXPECT_EQ (sheetShows (162), "Dante Card 64x64 (48 kHz)");
    EXPECT_EQ (sheetShows (166), "Enable as Master");
    EXPECT_EQ (driver.boxes.size(), 2u);
}

TEST_F (XDeviceCardConfigDialogGuiTest, ATemplateClickedInTheListBecomesTheSchematicOnOk)
{
    addTemplates();
    auto* dropped = dropDeviceFromThePalette();
    ASSERT_NE (dropped, nullptr);
    auto* dialogWindow = DialogWindowDriver::windowOf (*XDeviceCardConfigDialog::C_Singleton);
    ASSERT_NE (dialogWindow, nullptr);
    auto& s = screen();
    const auto row = [&] (int i) { return s.rootItem->getSubItem (i)->getItemPosition (true); };

    // A template not downloaded cannot be chosen; the cached one can, with its description.
    driver.clickAt (s.tree, { row (2).getX() + 30, row (2).getCentreY() });
    EXPECT_TRUE (s.blankItem->isSelected());
    driver.clickAt (s.tree, { row (1).getX() + 30, row (1).getCentreY() });
    ASSERT_TRUE (s.rootItem->getSubItem (1)->isSelected());
    EXPECT_EQ (s.descriptionLabel.getText(), "About Cached");
    EXPECT_EQ (s.previewImage.getImage().getWidth(), 40);

    auto* blank = static_cast<XBaseContainer*> (dropped)->children[0];
    closeWithOk (*dialogWindow);
    EXPECT_NE (static_cast<XBaseContainer*> (dropped)->children[0], blank) << "the template was not imported";
}
