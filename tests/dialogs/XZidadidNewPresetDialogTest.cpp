#include "dialogs/XZidadidNewPresetDialog.h"
#include "model/project/ProjectFixtures.h"
#include "model/project/XProjectPresets.h"
#include "support/TestGui.h"

// The new-preset rules with the project's real preset list: the free numbers offered, the
// refused entries, and the result that names the preset created.

using namespace ProjectFixtures;

namespace NewPresetDialogTestSupport
{
    struct Results : XModalDialogResultListener
    {
        void XmodalDialogResultCallback (int, int result) override { results.add (result); }
        juce::Array<int> results;
    };
}

class XZidadidNewPresetDialogTest : public ProjectTest
{
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        presets = make<XProjectPresetContainer> (78100);
        dialog = XZidadidNewPresetDialog::XgetInstance();
        dialog->resultListeners.add (&results);
    }

    void TearDown() override
    {
        dialog->resultListeners.clear();
        ProjectTest::TearDown();
    }

    juce::StringArray offered() const
    {
        juce::StringArray numbers;

        for (int i = 0; i < dialog->numberBox.getNumItems(); ++i)
            numbers.add (dialog->numberBox.getItemText (i));

        return numbers;
    }

    std::unique_ptr<XProjectPresetContainer> presets;
    XZidadidNewPresetDialog* dialog = nullptr;
    NewPresetDialogTestSupport::Results results;
    TestMessageBoxes boxes;
};

TEST_F (XZidadidNewPresetDialogTest, OnlyFreeNumbersUpToTheCountAreOffered)
{
    for (auto [id, name] : { std::pair { 0, "One" }, std::pair { 1, "Two" }, std::pair { 3, "Four" } })
        ASSERT_TRUE (presets->XaddProjectPresetData ((juce::uint16) id, name, false));

    dialog->XsetupDialog (presets.get(), 200, "Create a New Preset for the Project");
    auto numbers = offered();
    EXPECT_EQ (numbers.size(), 197);
    EXPECT_EQ (numbers[0], "3");
    EXPECT_EQ (numbers[1], "5");
    EXPECT_EQ (numbers[196], "200");
    EXPECT_EQ (dialog->numberBox.getText(), "3");
    EXPECT_EQ (dialog->nameField.getText(), "Preset 3");
    EXPECT_EQ (dialog->topLineLabel.getText(), "Create a New Preset for the Project");

    dialog->XsetupDialog (presets.get(), 70, "Create a New Preset for the Project");
    numbers = offered();
    EXPECT_EQ (numbers.size(), 67);
    EXPECT_EQ (numbers[66], "70") << "a 70-slot device is offered nothing above 70";
}

TEST_F (XZidadidNewPresetDialogTest, RefusedEntriesKeepTheDialogOpenAndCreateNothing)
{
    ASSERT_TRUE (presets->XaddProjectPresetData (0, "Morning", false));
    dialog->XsetupDialog (presets.get(), 200, "Create a New Preset for the Project");

    struct Case { const char* name; const char* message; const char* nameAfter; };
    const Case cases[] = {
        { "", "Preset name cannot be empty. Please retry.", "" },
        { "Morning", "Detected duplicate preset names. Please retry.", "" },
    };

    for (auto& c : cases)
    {
        boxes.requests.clear();
        dialog->nameField.setText (c.name);
        clickNow (dialog->okButton);
        ASSERT_EQ (boxes.requests.size(), 1u) << c.name;
        EXPECT_EQ (boxes.requests[0].title, "Warning Detected.");
        EXPECT_EQ (boxes.requests[0].message, c.message);
        EXPECT_EQ (dialog->nameField.getText(), c.nameAfter);
    }

    EXPECT_TRUE (results.results.isEmpty());
    EXPECT_EQ (presets->children.size(), 1);

    // All numbers up to the count used: nothing is offered and Ok is refused.
    for (juce::uint16 id = 1; id < 70; ++id)
        ASSERT_TRUE (presets->XaddProjectPresetData (id, "P" + juce::String (id), false));

    dialog->XsetupDialog (presets.get(), 70, "Create a New Preset for the Project");
    EXPECT_EQ (dialog->numberBox.getNumItems(), 0);
    EXPECT_EQ (dialog->nameField.getText(), "Preset 0");
    boxes.requests.clear();
    clickNow (dialog->okButton);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, "Invalid Preset Number. Please retry.");
    EXPECT_TRUE (results.results.isEmpty());
}

TEST_F (XZidadidNewPresetDialogTest, OkAndReturnCreateThePresetAndEndWithItsID)
{
    ASSERT_TRUE (presets->XaddProjectPresetData (0, "Morning", false));
    dialog->XsetupDialog (presets.get(), 200, "Create a New Preset for the Project");
    dialog->nameField.setText ("morning");
    dialog->muteToggle.setToggleState (true, juce::dontSendNotification);
    clickNow (dialog->okButton);

    EXPECT_EQ (results.results, juce::Array<int> { 1 }) << "a name differing in case is accepted";
    auto* created = presets->XgetProjectPreset (1);
    ASSERT_NE (created, nullptr);
    EXPECT_EQ (created->name, "morning");
    EXPECT_TRUE (created->noMute) << "the toggle is stored as the preset's mute flag";

    // Return in the name field acts as Ok; the toggle keeps its last state.
    dialog->XsetupDialog (presets.get(), 200, "Create a New Preset for the Project");
    EXPECT_TRUE (dialog->muteToggle.getToggleState());
    dialog->nameField.setText ("Evening");
    dialog->textEditorReturnKeyPressed (dialog->nameField);
    EXPECT_EQ (results.results, (juce::Array<int> { 1, 2 }));
    EXPECT_EQ (presets->XgetSlotName (2), "Evening");

    // Cancel, and a dialog without a list, end with -1.
    clickNow (dialog->cancelButton);
    dialog->XsetupDialog (nullptr, 200, "ignored");
    clickNow (dialog->okButton);
    EXPECT_EQ (results.results, (juce::Array<int> { 1, 2, -1, -1 }));
}
