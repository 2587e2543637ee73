/*
 * Registers a small protocol definition, binds a panel control to a device and works the generic
 * control dialog's static screen against both. Protocol and message choices go first into the
 * screen's editedParameter, and the binding changes only on Ok, which also gives the control a
 * range where it has none. The tests therefore compare screen, editedParameter and binding at each
 * stage. XsetupDialog comes first in each test because it loads the binding into the screen.
 */
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XGenericProtocolDefinition.h"
#include "dialogs/XZidadidGenericControlDialog.h"
#include "dialogs/support/DialogWindowDriver.h"
#include "model/panels/PanelFixtures.h"

// A control bound to a device of a described protocol: the protocol's messages and key rows as
// the dialog lists them, protocol changes, refused entries, and Ok in a real window filling the
// control's unset range from the binding.

class XZidadidGenericControlDialogTest : public PanelFixtures::PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // The message IDs have gaps so that an ID cannot pass for a list position: "Get Gain" is
        // the third message but has ID 9. The three keys differ in type, and their defaults
        // include a negative number and a text.
        auto xml = juce::parseXML (
            "<DEFINITION ID=\"9100\" NAME=\"Test Matrix\" DESC=\"Matrix\" REMOTE_PORT=\"4000\">"
            "<MSG ID=\"5\" DESC=\"Set Gain\" IN_OUT=\"1\"/><MSG ID=\"7\" DESC=\"Gain Reply\" IN_OUT=\"0\"/>"
            "<MSG ID=\"9\" DESC=\"Get Gain\" IN_OUT=\"1\"/><MSG ID=\"11\" DESC=\"Gain Report\" IN_OUT=\"0\"/>"
            "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" NAME=\"Channel\" DEFAULT=\"3\"/>"
            "<KEY_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"8\" NAME=\"Offset\" DEFAULT=\"-2\"/>"
            "<KEY_PARAM_ID ID=\"2\" PARAM_ID_D_TYPE=\"12\" NAME=\"Label\" DEFAULT=\"In\"/>"
            "</DEFINITION>");
        ASSERT_NE (xml, nullptr);
        auto definition = std::make_unique<XGenericProtocolDefinition>();
        definition->XloadXML (xml.get());
        // Taken before release() below empties the unique_ptr; from then on the fixture only
        // borrows the definition.
        protocol = definition.get();
        ASSERT_TRUE (XDefinitionLibraryManager::C_Singleton.genericProtocolLibrary.xaddDefinition (definition.release()));

        control = addControl (112000);
        control->XcreateInitialGenericControlParameter();
        // This is the control's own parameter, not a copy, so what Ok writes can be read back
        // through the pointer. The cast gives null for a parameter of another type, and the
        // assertion then ends the set-up.
        binding = dynamic_cast<XDSPGenericParameterID*> (control->XgetFirstParameter());
        ASSERT_NE (binding, nullptr);
        binding->IP = "10.0.0.9";
        binding->DSP_MAX = 100;
        binding->DSP_MIN = 0;
    }

    void TearDown() override
    {
        // The dialog writes to the control and binding on Ok, long after it was given them, so it
        // is deleted before the base fixture takes the panel down.
        XBaseDialog::XdeleteAllDialogs();
        PanelTest::TearDown();
    }

    XZidadidGenericControlScreen& screen() { return *XZidadidGenericControlDialog::C_genericScreen; }

    /** The items of a combo box as "text=id". */
    static juce::StringArray itemsOf (const juce::ComboBox& box)
    {
        juce::StringArray items;

        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));

        return items;
    }

    // Initializing gives the binding the protocol's three keys with their defaults. READ_MSG_ID is
    // left at 0, so one of the message lists has no stored message to select.
    void bindToProtocol()
    {
        binding->PROTOCOL = 9100;
        protocol->protocol.XinitializeParameterIDData (binding);
        binding->WRITE_MSG_ID = 5;
        binding->READ_REPLY_ID = 11;
    }

    // Needs the keys from bindToProtocol(), so call that first. The tests use 12 because it
    // differs from the default 3, which shows whether a row holds the stored value or the default.
    void setChannel (juce::uint8 channel) { ASSERT_TRUE (binding->keyAttributes.XreplaceAttribute (0, X_UINT8, &channel, 1)); }

    XGenericProtocolDefinition* protocol = nullptr;
    XControlBaseComponent* control = nullptr;
    XDSPGenericParameterID* binding = nullptr;
};

TEST_F (XZidadidGenericControlDialogTest, TheProtocolGivesTheMessageListsAndTheKeyRows)
{
    using S = XZidadidGenericControlScreen;

    // Without a protocol: one "None" per message list, no key rows.
    XZidadidGenericControlDialog::XsetupDialog (control, binding);
    auto& s = screen();
    // A juce::ComboBox uses ID 0 for "nothing selected", so "None" needs another one: 1 in the
    // protocol box, -1 in the message lists.
    EXPECT_EQ (s.protocolBox.getSelectedId(), 1);
    EXPECT_EQ (s.protocolBox.getItemText (0), "None");
    EXPECT_TRUE (s.protocolBox.indexOfItemId (9100) >= 0) << "the library's protocols are offered";

    for (auto& box : s.messageBoxes)
        EXPECT_EQ (itemsOf (box), juce::StringArray { "None=-1" });

    EXPECT_EQ (s.keyRows.XgetCount(), 0);
    EXPECT_EQ (s.getHeight(), 360);
    EXPECT_EQ (s.ipEditor.getText(), "10.0.0.9");

    // With one: "None" first, then every message; the stored IDs selected; a row per key.
    bindToProtocol();
    setChannel (12);
    XZidadidGenericControlDialog::XsetupDialog (control, binding);
    const juce::StringArray messages { "None=-1", "Set Gain=5", "Gain Reply=7", "Get Gain=9", "Gain Report=11" };

    for (auto& box : s.messageBoxes)
        EXPECT_EQ (itemsOf (box), messages);

    EXPECT_EQ (s.messageBoxes[S::writeMessage].getSelectedId(), 5);
    // The stored ID is 0, which matches no message, so "None" is selected.
    EXPECT_EQ (s.messageBoxes[S::readMessage].getSelectedId(), -1);
    EXPECT_EQ (s.messageBoxes[S::readReply].getSelectedId(), 11);
    EXPECT_EQ (s.protocolBox.getSelectedId(), 9100);
    ASSERT_EQ (s.keyRows.XgetCount(), 3);
    EXPECT_EQ (s.keyRows.nameLabels[1]->getText(), "Offset :");
    EXPECT_EQ (s.keyRows.typeLabels[1]->getText(), XDeviceGenericParameterID::C_paramTypeName[8]);
    EXPECT_EQ (s.keyRows.valueEditors[0]->getText(), "12");
    EXPECT_EQ (s.keyRows.valueEditors[1]->getText(), "-2");
    EXPECT_EQ (s.keyRows.valueEditors[2]->getText(), "In");
    // Rows are 25 apart from y = 350, so the third is at 350 + 2 * 25 = 400. The width leaves 20
    // free on the right: 345 + (width - 365) = width - 20.
    EXPECT_EQ (s.keyRows.valueEditors[2]->getBounds(), juce::Rectangle<int> (345, 350 + 50, s.getWidth() - 365, 20));
    // Three rows of 25 between 330 and a margin of 30 give 435. With no rows the same sum gives
    // the 360 seen above.
    EXPECT_EQ (s.getHeight(), 330 + 75 + 30);
}

TEST_F (XZidadidGenericControlDialogTest, ChangingTheProtocolKeepsTheMessageIDsAndResetsTheKeys)
{
    using S = XZidadidGenericControlScreen;
    bindToProtocol();
    setChannel (12);
    XZidadidGenericControlDialog::XsetupDialog (control, binding);
    auto& s = screen();

    // "None": the lists read "Unknown", the rows go, the message IDs stay for later.
    s.protocolBox.setSelectedId (1, juce::sendNotificationSync);
    // The box's ID 1 for "None" is not stored as it is: the parameter gets protocol 0.
    EXPECT_EQ (s.editedParameter.PROTOCOL, 0);
    EXPECT_EQ (itemsOf (s.messageBoxes[S::writeReply]), juce::StringArray { "Unknown=-1" });
    EXPECT_EQ (s.keyRows.XgetCount(), 0);
    EXPECT_EQ (s.editedParameter.WRITE_MSG_ID, 5u);
    EXPECT_EQ (s.editedParameter.READ_REPLY_ID, 11u);
    EXPECT_EQ (s.getHeight(), 360);

    // The protocol again: its keys take their defaults, the lists have no "None" now.
    s.protocolBox.setSelectedId (9100, juce::sendNotificationSync);
    // The 12 set before opening is gone, since choosing a protocol builds its keys anew even when
    // it is the one the binding had.
    EXPECT_EQ (s.keyRows.valueEditors[0]->getText(), "3");
    EXPECT_EQ (itemsOf (s.messageBoxes[S::readMessage]).size(), 4);
    EXPECT_EQ (s.messageBoxes[S::writeMessage].getSelectedId(), 5);

    // A message chosen is stored; the binding itself waits for Ok.
    s.messageBoxes[S::readMessage].setSelectedId (9, juce::sendNotificationSync);
    EXPECT_EQ (s.editedParameter.READ_MSG_ID, 9u);
    EXPECT_EQ (binding->READ_MSG_ID, 0u);
    // The rows were removed and rebuilt on the screen, but the binding kept its own three keys
    // throughout.
    EXPECT_EQ (binding->keyAttributes.XgetCount(), 3);
}

TEST_F (XZidadidGenericControlDialogTest, EntriesAreRoundedOrRefusedWithTheirWarning)
{
    XZidadidGenericControlDialog::XsetupDialog (control, binding);
    auto& s = screen();

    // The order matters, as each entry is judged against the values accepted before it. Halves
    // round up, so 10.5 gives 11 and -0.5 gives 0. Then -3 is refused as a maximum below 0, and 12
    // as a minimum above 11, while a minimum of 11 passes because equal limits are allowed. Text
    // that is no number, or an empty address, restores the old value without a warning.
    const struct
    {
        juce::TextEditor* editor;
        const char* typed;
        const char* shown;
        const char* warning;
    } cases[] = {
        { &s.maxEditor, "10.5", "11", nullptr },
        { &s.minEditor, "-0.5", "0", nullptr },
        { &s.maxEditor, "-3", "11", "Max value cannot be smaller than the min value" },
        { &s.minEditor, "12", "0", "Min value cannot be larger than the max value" },
        { &s.minEditor, "11", "11", nullptr },
        { &s.maxEditor, "abc", "11", nullptr },
        { &s.ipEditor, "0.0.0.0", "10.0.0.9", "Invalid IP address format. Please retry." },
        { &s.ipEditor, "a.b.c.d", "10.0.0.9", "Invalid IP address format. Please retry." },
        { &s.ipEditor, "", "10.0.0.9", nullptr },
        { &s.ipEditor, "192.168.5.20", "192.168.5.20", nullptr },
    };

    for (const auto& c : cases)
    {
        // Emptied for each entry, so the count below covers this entry's warning alone.
        boxes.requests.clear();
        c.editor->setText (c.typed, juce::dontSendNotification);
        s.textEditorReturnKeyPressed (*c.editor);
        EXPECT_EQ (c.editor->getText(), c.shown) << c.typed;

        EXPECT_EQ (boxes.requests.size(), c.warning != nullptr ? 1u : 0u) << c.typed;

        // The size check above does not stop the test, so an empty list has to be ruled out before
        // its first element is read.
        if (c.warning != nullptr && ! boxes.requests.empty())
        {
            EXPECT_EQ (boxes.requests[0].message, c.warning) << c.typed;
        }
    }

    // Escape puts the stored text back.
    s.maxEditor.setText ("55", juce::dontSendNotification);
    s.textEditorEscapeKeyPressed (s.maxEditor);
    EXPECT_EQ (s.maxEditor.getText(), "11");
    EXPECT_EQ (binding->DSP_MAX, 100) << "nothing reaches the binding before Ok";
}

TEST_F (XZidadidGenericControlDialogTest, OkInARealWindowCopiesTheBindingAndFillsAnUnsetRange)
{
    DialogWindowDriver driver;

    const struct
    {
        const char* name;
        bool rangeSet;
        bool ok;
    } cases[] = {
        { "unset range, Ok", false, true },
        { "set range, Ok", true, true },
        { "Cancel", false, false },
    };

    for (const auto& c : cases)
    {
        // A new listener per case, so that its results hold exactly one pair.
        RecordingResultListener listener;
        // An earlier Ok leaves 250 here; without the reset, the Cancel case could not show that
        // the binding stayed unchanged.
        binding->DSP_MAX = 100;
        control->controlMax = c.rangeSet ? 40 : XControlBaseComponent::C_unset;
        control->controlMin = c.rangeSet ? 2 : XControlBaseComponent::C_unsetMinimum;
        control->controlStep = c.rangeSet ? 2 : XControlBaseComponent::C_unset;
        clearModified (control);

        auto* dialog = XZidadidGenericControlDialog::XgetInstance();
        XZidadidGenericControlDialog::XsetupDialog (control, binding);
        // The 5 comes back as the first half of the result pair; the second half is 0 for Ok and 1
        // for Cancel.
        dialog->XshowDialog ("3rd Party Control Device Config", true, false, 5);
        ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr) << c.name;

        DialogWindowDriver::type (screen().maxEditor, "250");
        DialogWindowDriver::pressReturn (screen().maxEditor);
        driver.click (c.ok ? dialog->okButton : dialog->cancelButton);
        ASSERT_TRUE (listener.waitForResult()) << c.name;
        EXPECT_EQ (listener.results, (std::vector<std::pair<int, int>> { { 5, c.ok ? 0 : 1 } })) << c.name;

        EXPECT_EQ (binding->DSP_MAX, c.ok ? 250 : 100) << c.name;
        // An unset maximum becomes 250, the value just typed, and not the binding's earlier 100.
        // So Ok has to update the binding's values before the range is taken from them.
        EXPECT_EQ (control->controlMax, c.rangeSet ? 40 : (c.ok ? 250 : XControlBaseComponent::C_unset)) << c.name;
        EXPECT_EQ (control->controlMin, c.rangeSet ? 2 : (c.ok ? 0 : XControlBaseComponent::C_unsetMinimum)) << c.name;
        EXPECT_EQ (control->controlStep, c.rangeSet ? 2 : (c.ok ? 1 : XControlBaseComponent::C_unset)) << c.name;
        // The mark follows the control's own range: where that was already set, the binding still
        // changes to 250 but the control stays unmarked.
        EXPECT_EQ (control->modified, c.ok && ! c.rangeSet) << c.name;
    }
}
