#include "dialogs/XZidadid3rdPartyControlConfigDialog.h"
#include "dialogs/support/DialogWindowDriver.h"
#include "model/panels/PanelFixtures.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "support/TestDefinitions.h"

// The 3rd-party control name of one control: the parameter's properties shown, names created,
// renamed and removed through the device's model (its uniqueness and its limit of names), and
// names refused as they are typed into a real window, leaving the project as it was.

class XZidadid3rdPartyControlConfigDialogTest : public PanelFixtures::PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        module = gain;
        dial = dialOn (*module, 0);
        other = dialOn (*module, 2);
    }

    void TearDown() override
    {
        XBaseDialog::XdeleteAllDialogs();
        PanelTest::TearDown();
    }

    /** An offline dial bound to one parameter of the gain module (0 its gain, -800..120 dB; 1 its
        mute; 2 its master gain). */
    XControlBaseComponent* dialOn (XDSPCompilableComponent& on, int parameterID)
    {
        auto* control = addControl (112000);
        control->bindingType = QUELTO_CONTROL_DSP;
        EXPECT_TRUE (control->XaddDSPParameter (parameter ("Level__0", on.componentID, parameterID, device->componentID).release()));
        control->dataValueMode = QUELTO_CONTROL_OFFLINE;
        control->xattachOfflineDSPModule (&on);
        EXPECT_EQ (control->attachedModule, &on);
        return control;
    }

    juce::String nameOf (XControlBaseComponent& control)
    {
        juce::String name;
        control.Xget3rdPartyConfigName (name);
        return name;
    }

    XZidadid3rdPartyControlConfigScreen& screen() { return *XZidadid3rdPartyControlConfigDialog::C_3rdPartyScreen; }

    /** Sets the dialog up for the control and presses Ok with the name typed. */
    bool okWith (XControlBaseComponent& control, const juce::String& typed)
    {
        XZidadid3rdPartyControlConfigDialog::XsetupDialog (&control);
        screen().nameField.setText (typed, juce::dontSendNotification);
        return screen().XapplyName();
    }

    /** The dialog set up for the control and shown in a real window, as its opener shows it. */
    void showFor (XControlBaseComponent& control, XZidadid3rdPartyControlConfigDialog*& dialog)
    {
        dialog = XZidadid3rdPartyControlConfigDialog::XgetInstance();
        XZidadid3rdPartyControlConfigDialog::XsetupDialog (&control);
        dialog->XshowDialog ("3rd Party Control Configuration", true, true, 2);
        ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);
    }

    XDSPCompilableComponent* module = nullptr;
    XControlBaseComponent* dial = nullptr;
    XControlBaseComponent* other = nullptr;
};

TEST_F (XZidadid3rdPartyControlConfigDialogTest, TheFieldsShowTheParametersThirdPartyProperties)
{
    using S = XZidadid3rdPartyControlConfigScreen;
    auto* definition = dynamic_cast<XDSPParameterDefinition*> (dial->definitionCache);
    ASSERT_NE (definition, nullptr);
    TestDefinitions::markChanged();

    const struct
    {
        const char* name;
        int thirdType, moduleType;
        bool toggle, increment;
        int controlMax, controlMin;
        const char* type;
        const char* capability;
        const char* toggleText;
        const char* incrementText;
        int rawMax, rawMin;
    } cases[] = {
        // The definition's range is -800..120; the control's own limits narrow it.
        { "number, writable", 3, 0, true, true, XControlBaseComponent::C_unset, XControlBaseComponent::C_unsetMinimum,
          "Number", "Read and Write", "Yes", "Yes", 120, -800 },
        { "boolean, read only", 1, 1, false, true, 50, -200, "Boolean", "Read Only", "No", "Yes", 50, -200 },
        { "string", 2, 0, true, false, 2000, -2000, "String", "Read and Write", "Yes", "No", 120, -800 },
        { "type out of range", 9, 0, false, false, 10, 0, "", "Read and Write", "No", "No", 10, 0 },
    };

    for (const auto& c : cases)
    {
        definition->thirdPartyType = (juce::uint8) c.thirdType;
        definition->moduleType = (juce::uint8) c.moduleType;
        definition->thirdPartyToggle = c.toggle;
        definition->thirdPartyIncrement = c.increment;
        dial->controlMax = c.controlMax;
        dial->controlMin = c.controlMin;
        XZidadid3rdPartyControlConfigDialog::XsetupDialog (dial);
        auto& s = screen();

        EXPECT_EQ (s.fields[S::dataType].getText(), c.type) << c.name;
        EXPECT_EQ (s.fields[S::capability].getText(), c.capability) << c.name;
        EXPECT_EQ (s.fields[S::supportToggle].getText(), c.toggleText) << c.name;
        EXPECT_EQ (s.fields[S::supportIncrement].getText(), c.incrementText) << c.name;
        EXPECT_EQ (s.fields[S::rawMax].getText(), juce::String (c.rawMax)) << c.name;
        EXPECT_EQ (s.fields[S::rawMin].getText(), juce::String (c.rawMin)) << c.name;
        EXPECT_EQ (s.fields[S::controlMax].getText(), dial->XgetDSPDisplayStirngFromDisplayRawValue (c.rawMax)) << c.name;
        EXPECT_TRUE (s.fields[S::controlMax].getText().endsWith ("dB")) << c.name;
        EXPECT_FALSE (s.fields[S::rawMin].isEnabled()) << c.name;
        EXPECT_TRUE (s.nameField.isEnabled()) << c.name;
    }

    // A control bound outside the own families has no definition: its own limits, every support.
    auto* thirdParty = addControl (112000);
    thirdParty->bindingType = QUELTO_CONTROL_3RD_PARTY;
    thirdParty->controlMax = 80;
    thirdParty->controlMin = -5;
    XZidadid3rdPartyControlConfigDialog::XsetupDialog (thirdParty);
    const juce::StringArray expected { "None", "Read Only", "", "", "80", "-5", "Yes", "Yes" };

    for (int i = 0; i < S::fieldCount; ++i)
        if (i != S::controlMax && i != S::controlMin)
        {
            EXPECT_EQ (screen().fields[i].getText(), expected[i]) << i;
        }

    EXPECT_EQ (screen().getHeight(), 75 + 250);
}

TEST_F (XZidadid3rdPartyControlConfigDialogTest, NamesAreCreatedRenamedAndRemovedThroughTheDevice)
{
    const struct
    {
        const char* name;
        const char* typed;
        bool closes;
        const char* stored;
        const char* warning;
    } steps[] = {
        { "empty on a control without a name", "", false, "", nullptr },
        { "create", "HallGain", true, "HallGain", nullptr },
        { "unchanged", "HallGain", false, "HallGain", nullptr },
        { "rename", "HallLevel", true, "HallLevel", nullptr },
        { "its own name in another letter case", "HALLLEVEL", true, "HALLLEVEL", nullptr },
        { "remove", "", true, "", nullptr },
    };

    for (const auto& step : steps)
    {
        boxes.requests.clear();
        EXPECT_EQ (okWith (*dial, step.typed), step.closes) << step.name;
        EXPECT_EQ (nameOf (*dial), step.stored) << step.name;
        EXPECT_EQ (screen().storedName, step.stored) << step.name;
        EXPECT_TRUE (boxes.requests.empty()) << step.name;
    }

    EXPECT_EQ (device->thirdPartyConfigCount, 0u);

    // A name the device already holds (in any case) is refused and the field shows the stored one.
    ASSERT_TRUE (okWith (*other, "Mix"));
    EXPECT_FALSE (okWith (*dial, "MIX"));
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, "Error setting 3rd Party Control Config Name. Please retry.");
    EXPECT_EQ (screen().nameField.getText(), "");
    EXPECT_EQ (nameOf (*dial), "");

    // A control bound to two parameters may not hold a name.
    boxes.requests.clear();
    ASSERT_TRUE (dial->XaddDSPParameter (parameter ("Level__0", module->componentID, 1, device->componentID).release()));
    EXPECT_FALSE (okWith (*dial, "Twice"));
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, "Error setting 3rd Party Control Config Name. Please retry.");
}

TEST_F (XZidadid3rdPartyControlConfigDialogTest, APelorandDeviceHoldsAHundredNamesAndStillRenames)
{
    ASSERT_TRUE (okWith (*other, "Mix"));
    ASSERT_EQ (device->thirdPartyConfigCount, 1u);
    device->thirdPartyConfigCount = 100;

    EXPECT_FALSE (okWith (*dial, "Level"));
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message,
               "Cannot add 3rd Party Control Objects.\n\nThe number of 3rd Party Control for this device has reached its maximum of : 100");
    EXPECT_EQ (nameOf (*dial), "");

    boxes.requests.clear();
    EXPECT_TRUE (okWith (*other, "MixLevel")) << "a rename adds nothing";
    EXPECT_EQ (nameOf (*other), "MixLevel");
    EXPECT_TRUE (boxes.requests.empty());
}

TEST_F (XZidadid3rdPartyControlConfigDialogTest, NamesTypedIntoARealWindowAreCheckedForTheirCharactersAtEachKey)
{
    ASSERT_TRUE (okWith (*other, "Mix"));
    ASSERT_TRUE (project->XsaveProjectXML (folder.child ("before.pjx")));

    DialogWindowDriver driver;
    RecordingResultListener listener;
    XZidadid3rdPartyControlConfigDialog* dialog = nullptr;
    ASSERT_NO_FATAL_FAILURE (showFor (*dial, dialog));
    auto& field = screen().nameField;

    const struct
    {
        const char* name;
        juce::String typed;
        bool pressReturn;
        const char* message;
    } cases[] = {
        { "equals sign", "a=", false, "Name not valid. Cannot contain invalid char : =" },
        { "double quote", "a\"", false, "Name not valid. Cannot contain invalid char : \"" },
        { "space", "a ", false, "Name not valid. Cannot contain invalid char :  " },
        { "a name the device holds", "mix", true, "Name already used. Please select a different name." },
    };

    for (const auto& c : cases)
    {
        driver.boxes.clear();
        driver.answerBoxesWith ({ "Ok" });
        DialogWindowDriver::type (field, c.typed);

        if (c.pressReturn)
            DialogWindowDriver::pressReturn (field);

        ASSERT_TRUE (pumpUntil ([&] { return ! driver.boxes.empty(); })) << c.name;
        EXPECT_EQ (driver.boxes[0].title, "Warning Detected.") << c.name;
        EXPECT_EQ (driver.boxes[0].message, c.message) << c.name;
        EXPECT_EQ (field.getText(), "") << c.name << ": the whole field goes back";
        EXPECT_EQ (nameOf (*dial), "") << c.name;
    }

    // 32 characters pass; nothing reaches the project before the dialog's end, and Escape
    // (allowed here) cancels with 0.
    driver.boxes.clear();
    DialogWindowDriver::type (field, juce::String::repeatedString ("y", 32));
    EXPECT_EQ (field.getText().length(), 32);
    EXPECT_TRUE (driver.boxes.empty());
    DialogWindowDriver::pressEscape (field);
    EXPECT_EQ (field.getText(), "");

    const auto after = folder.child ("after.pjx");
    ASSERT_TRUE (project->XsaveProjectXML (after));
    EXPECT_EQ (after.loadFileAsString(), folder.child ("before.pjx").loadFileAsString());

    // A free name typed and Return: stored, and the dialog ends with 1.
    DialogWindowDriver::type (field, "Level");
    DialogWindowDriver::pressReturn (field);
    ASSERT_TRUE (listener.waitForResult());
    EXPECT_EQ (listener.results, (std::vector<std::pair<int, int>> { { 2, 1 } }));
    EXPECT_EQ (nameOf (*dial), "Level");
}

// A name longer than the device keeps is typed whole into the field, and refused when it is given
// (Ok or Return) with the bytes of the name typed, in the user's language; the name stays in the
// field to be shortened. The field stopped at the 33rd byte and the refusal counted that one.
TEST_F (XZidadid3rdPartyControlConfigDialogTest, ALongNameIsTypedWholeAndRefusedWithItsOwnByteCount)
{
    // The program in French (the languages' fifth column) for the test's length.
    struct French
    {
        French() { XLiteral::C_CurrentLanguage = 5; XLabelText::C_CurrentLanguage = 5; }
        ~French() { XLiteral::C_CurrentLanguage = 0; XLabelText::C_CurrentLanguage = 0; }
    } french;

    DialogWindowDriver driver;
    RecordingResultListener listener;
    XZidadid3rdPartyControlConfigDialog* dialog = nullptr;
    ASSERT_NO_FATAL_FAILURE (showFor (*dial, dialog));
    auto& field = screen().nameField;

    const auto name = juce::String (juce::CharPointer_UTF8 ("Lautst\xc3\xa4rke_B\xc3\xbchne_S\xc3\xbc""d_Au\xc3\x9f""en_Ch_01"));
    ASSERT_EQ (name.getNumBytesAsUTF8(), 36u);
    ASSERT_EQ (name.length(), 32);
    const auto refusal = juce::String (juce::CharPointer_UTF8 ("Le nom est trop long : 32 octets UTF-8 au plus peuvent \xc3\xaatre enregistr\xc3\xa9s, ce nom en compte 36."));

    constexpr int okLabel = 79;
    driver.answerBoxesWith ({ XLabelText::XgetLabel (okLabel) });
    DialogWindowDriver::type (field, name);
    EXPECT_EQ (field.getText(), name) << "the field took less than was typed";
    EXPECT_TRUE (driver.boxes.empty()) << "a box came up while typing";

    for (const bool byReturn : { false, true })
    {
        SCOPED_TRACE (byReturn ? "Return" : "Ok");
        driver.boxes.clear();

        if (byReturn)
            DialogWindowDriver::pressReturn (field);
        else
            driver.click (dialog->okButton);

        ASSERT_TRUE (pumpUntil ([&] { return ! driver.boxes.empty(); }));
        EXPECT_EQ (driver.boxes[0].message, refusal);
        EXPECT_EQ (field.getText(), name) << "the typed name left the field";
        EXPECT_EQ (nameOf (*dial), "");
        EXPECT_TRUE (listener.results.empty()) << "the dialog closed";
    }

    // Shortened in the field, the name is stored and the dialog ends with 1.
    const auto shorter = juce::String (juce::CharPointer_UTF8 ("Lautst\xc3\xa4rke_B\xc3\xbchne"));
    DialogWindowDriver::type (field, shorter);
    driver.click (dialog->okButton);
    ASSERT_TRUE (listener.waitForResult());
    EXPECT_EQ (listener.results, (std::vector<std::pair<int, int>> { { 2, 1 } }));
    EXPECT_EQ (nameOf (*dial), shorter);
}
