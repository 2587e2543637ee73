/*
 * Sets up the dialog against a preset container, fills in its fields and presses its buttons, then
 * checks message boxes, results and stored presets. The box shows numbers from 1 while the
 * container's ids start at 0, so a chosen number n creates id n - 1. A refused Ok leaves one
 * message box request and no result; an accepted one adds the new id to the results. XsetupDialog
 * has to run again after a preset is added, since that is when the free numbers and the suggested
 * name are worked out.
 */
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
        // The first argument is ignored and only the result is kept. Results pile up in order over
        // several dialog runs until a test clears them.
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
        // The dialog gets the address of a fixture member, so the listener has to be removed
        // before the fixture goes.
        dialog->resultListeners.add (&results);
    }

    void TearDown() override
    {
        // The dialog comes from XgetInstance and may outlive this test. A listener left in its
        // list would then point at a destroyed Results.
        dialog->resultListeners.clear();
        ProjectTest::TearDown();
    }

    // Reads the item texts in display order, so the tests check what a user sees rather than the
    // item ids.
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
    // The ids 0, 1 and 3 take the displayed numbers 1, 2 and 4, which leaves a gap at 3.
    for (auto [id, name] : { std::pair { 0, "One" }, std::pair { 1, "Two" }, std::pair { 3, "Four" } })
        ASSERT_TRUE (presets->XaddProjectPresetData ((juce::uint16) id, name, false));

    dialog->XsetupDialog (presets.get(), 200, "Create a New Preset for the Project");
    auto numbers = offered();
    // 200 numbers less the 3 taken leave 197, at indexes 0 to 196. The gap at 3 comes first, and 4
    // is skipped.
    EXPECT_EQ (numbers.size(), 197);
    EXPECT_EQ (numbers[0], "3");
    EXPECT_EQ (numbers[1], "5");
    EXPECT_EQ (numbers[196], "200");
    // The lowest free number is preselected, and the suggested name is built from it.
    EXPECT_EQ (dialog->numberBox.getText(), "3");
    EXPECT_EQ (dialog->nameField.getText(), "Preset 3");
    EXPECT_EQ (dialog->topLineLabel.getText(), "Create a New Preset for the Project");

    dialog->XsetupDialog (presets.get(), 70, "Create a New Preset for the Project");
    numbers = offered();
    // The same three presets are taken from a count of 70: 70 - 3 = 67, so the last index is 66.
    EXPECT_EQ (numbers.size(), 67);
    EXPECT_EQ (numbers[66], "70") << "a 70-slot device is offered nothing above 70";
}

TEST_F (XZidadidNewPresetDialogTest, RefusedEntriesKeepTheDialogOpenAndCreateNothing)
{
    ASSERT_TRUE (presets->XaddProjectPresetData (0, "Morning", false));
    dialog->XsetupDialog (presets.get(), 200, "Create a New Preset for the Project");

    // The units keep 32 bytes of a preset's name: German, Chinese and emoji names past them are
    // refused with the limit and the name's size, the typed text kept to be shortened.
    struct Case { const char* name; const char* message; const char* nameAfter; };
    // The limit counts bytes, not characters: eleven Chinese characters of 3 bytes make 33, and
    // "Show " with seven emoji makes 5 + 7 * 4 = 33. The literals are split after \xbc because a
    // hex escape takes in every hex digit that follows, and the "d" of "d-Ost" is one.
    const Case cases[] = {
        { "", "Preset name cannot be empty. Please retry.", "" },
        { "Morning", "Detected duplicate preset names. Please retry.", "" },
        { "Konferenzraum S\xc3\xbc" "d-Ost B\xc3\xbchne Mikrofon links", "The name is too long: at most 32 bytes of UTF-8 can be stored, and this name has 44.",
          "Konferenzraum S\xc3\xbc" "d-Ost B\xc3\xbchne Mikrofon links" },
        { "\xe4\xbc\x9a\xe8\xae\xae\xe5\xae\xa4\xe4\xb8\x9c\xe5\x8d\x97\xe8\x88\x9e\xe5\x8f\xb0\xe5\xb7\xa6\xe4\xbe\xa7\xe8\xaf\x9d\xe7\xad\x92",
          "The name is too long: at most 32 bytes of UTF-8 can be stored, and this name has 33.",
          "\xe4\xbc\x9a\xe8\xae\xae\xe5\xae\xa4\xe4\xb8\x9c\xe5\x8d\x97\xe8\x88\x9e\xe5\x8f\xb0\xe5\xb7\xa6\xe4\xbe\xa7\xe8\xaf\x9d\xe7\xad\x92" },
        { "Show \xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4",
          "The name is too long: at most 32 bytes of UTF-8 can be stored, and this name has 33.",
          "Show \xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4" },
    };

    for (auto& c : cases)
    {
        // Emptied for each entry, so that a size of 1 means this click raised exactly one box.
        boxes.requests.clear();
        dialog->nameField.setText (juce::CharPointer_UTF8 (c.name));
        clickNow (dialog->okButton);
        // ASSERT, because the next lines index the first request.
        ASSERT_EQ (boxes.requests.size(), 1u) << c.name;
        EXPECT_EQ (boxes.requests[0].title, "Warning Detected.");
        EXPECT_EQ (boxes.requests[0].message, c.message);
        // A duplicate name is wiped from the field, while a name that is too long stays as typed.
        EXPECT_EQ (dialog->nameField.getText(), juce::String (juce::CharPointer_UTF8 (c.nameAfter)));
    }

    EXPECT_TRUE (results.results.isEmpty());
    // The one child is "Morning" from the start of the test.
    EXPECT_EQ (presets->children.size(), 1);

    // All numbers up to the count used: nothing is offered and Ok is refused.
    for (juce::uint16 id = 1; id < 70; ++id)
        ASSERT_TRUE (presets->XaddProjectPresetData (id, "P" + juce::String (id), false));

    // The ids 0 to 69 are now in use, which fills a count of 70 completely.
    dialog->XsetupDialog (presets.get(), 70, "Create a New Preset for the Project");
    EXPECT_EQ (dialog->numberBox.getNumItems(), 0);
    // With no number to select, the suggested name falls back to 0. It is neither empty nor a
    // duplicate, so the refusal below is about the number alone.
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
    // Set without a notification, so the dialog has to read the toggle's state when Ok is pressed.
    dialog->muteToggle.setToggleState (true, juce::dontSendNotification);
    clickNow (dialog->okButton);

    // Id 0 is taken, so the box preselects number 2 and the result is id 1.
    EXPECT_EQ (results.results, juce::Array<int> { 1 }) << "a name differing in case is accepted";
    auto* created = presets->XgetProjectPreset (1);
    ASSERT_NE (created, nullptr);
    EXPECT_EQ (created->name, "morning");
    EXPECT_TRUE (created->noMute) << "the toggle is stored as the preset's mute flag";

    // Return in the name field acts as Ok; the toggle keeps its last state.
    dialog->XsetupDialog (presets.get(), 200, "Create a New Preset for the Project");
    EXPECT_TRUE (dialog->muteToggle.getToggleState());
    dialog->nameField.setText ("Evening");
    // Calls the listener method directly, which needs no keyboard focus or key event.
    dialog->textEditorReturnKeyPressed (dialog->nameField);
    EXPECT_EQ (results.results, (juce::Array<int> { 1, 2 }));
    EXPECT_EQ (presets->XgetSlotName (2), "Evening");

    // Names that fill the 32 bytes of the field are taken whole.
    for (const char* name : { "Konferenzraum S\xc3\xbc" "d-Ost B\xc3\xbchne Mi",
                              "\xe4\xbc\x9a\xe8\xae\xae\xe5\xae\xa4\xe4\xb8\x9c\xe5\x8d\x97\xe8\x88\x9e\xe5\x8f\xb0\xe5\xb7\xa6\xe4\xbe\xa7\xe8\xaf\x9d" "ab",
                              "Show\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4" })
    {
        const auto typed = juce::String (juce::CharPointer_UTF8 (name));
        // Guards the test data: each name must sit exactly on the limit, for example "Show" with
        // seven emoji, 4 + 7 * 4 = 32.
        ASSERT_EQ (typed.getNumBytesAsUTF8(), 32u);
        dialog->XsetupDialog (presets.get(), 200, "Create a New Preset for the Project");
        // Read before Ok, as the expected id is derived from it. In the first pass ids 0 to 2 are
        // taken, so the number is 4 and the id 3.
        const auto number = dialog->numberBox.getSelectedId();
        dialog->nameField.setText (typed);
        clickNow (dialog->okButton);
        EXPECT_EQ (results.results.getLast(), number - 1) << typed;
        EXPECT_EQ (presets->XgetSlotName ((juce::uint16) (number - 1)), typed);
    }

    results.results.clear();
    boxes.requests.clear();

    // Cancel, and a dialog without a list, end with -1.
    clickNow (dialog->cancelButton);
    // With a null container, Ok neither creates a preset nor warns; it ends with -1 just as Cancel
    // does.
    dialog->XsetupDialog (nullptr, 200, "ignored");
    clickNow (dialog->okButton);
    EXPECT_EQ (results.results, (juce::Array<int> { -1, -1 }));
    EXPECT_TRUE (boxes.requests.empty()) << "a list of no project: no devices to tell of";
}
