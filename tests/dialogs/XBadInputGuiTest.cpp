/*
 * Drives the password and new-preset dialogs with entries they must refuse, checking the warning's
 * text and then the saved project. The fixture writes a baseline file once the project is filled;
 * after each refusal the helper saves again and compares the two files. A driver answers the
 * message boxes, so its answers are queued before the click that raises the first box.
 */
#include "dialogs/XZidadidNewPresetDialog.h"
#include "dialogs/XZidadidProjectPasswordDialog.h"
#include "dialogs/support/DialogWindowDriver.h"
#include "model/project/ProjectFixtures.h"
#include "model/project/XProjectPresets.h"

// Bad input typed into real windows: each is refused with its message, and the project saved
// afterwards is byte for byte the project saved before.

using namespace ProjectFixtures;

class XBadInputGuiTest : public ProjectTest
{
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        project = make<XProjectContainer> (130001);
        project->XsetName ("Hall");
        ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData (0, "Morning", false));
        // The key is the 64-bit hash of the password written as text, so the cases that type this
        // password get past the first question.
        project->key = juce::String (juce::String ("secret").hashCode64());
        // Saved after the other set-up steps, so a later difference comes from the test itself.
        ASSERT_TRUE (project->XsaveProjectXML (folder.child ("before.pjx")));
    }

    /** The project saved now, compared with the project saved at the start. */
    void expectProjectUnchanged (const char* what)
    {
        const auto after = folder.child ("after.pjx");
        // A failed save leaves only this helper; the calling test goes on with its next case.
        ASSERT_TRUE (project->XsaveProjectXML (after)) << what;
        juce::MemoryBlock a, b;
        folder.child ("before.pjx").loadFileAsData (a);
        after.loadFileAsData (b);
        EXPECT_TRUE (a == b) << what;
    }

    std::unique_ptr<XProjectContainer> project;
};

TEST_F (XBadInputGuiTest, PasswordEntriesThatAreRefused)
{
    DialogWindowDriver driver;
    auto* dialog = XZidadidProjectPasswordDialog::XgetInstance();
    dialog->XsetupDialog (project.get());
    dialog->XshowDialog ("Project Password Setup", true, false, 7);
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);
    auto& screen = *XZidadidProjectPasswordDialog::C_passwordScreen;

    // One answer per box, in order of appearance: the text before the bar is typed, the button
    // after it pressed. A differing confirmation takes four: old password, new password, its
    // repeat, then Ok on the warning.
    struct Case { const char* what; juce::StringArray answers; const char* message; };
    const Case cases[] = {
        { "wrong old password", { "guess|Ok", "Ok" }, "Invalid Password. Please retry." },
        { "empty old password", { "|Ok", "Ok" }, "Invalid Password. Please retry." },
        { "confirmation differs", { "secret|Ok", "one|Ok", "two|Ok", "Ok" }, "New password verification error. Please retry." },
        { "empty new password", { "secret|Ok", "|Ok", "|Ok", "Ok" }, "Invalid Password. Please retry." },
    };

    for (auto& c : cases)
    {
        driver.boxes.clear();
        driver.answerBoxesWith (c.answers);
        driver.click (screen.setButton);
        // Waiting for as many boxes as there are answers makes the last one the warning, not an
        // earlier question.
        ASSERT_TRUE (pumpUntil ([&] { return (int) driver.boxes.size() == c.answers.size(); })) << c.what;
        EXPECT_EQ (driver.boxes.back().message, c.message) << c.what;
        driver.stopAnsweringBoxes();
        expectProjectUnchanged (c.what);
    }

    driver.click (dialog->okButton);
}

TEST_F (XBadInputGuiTest, PresetEntriesThatAreRefused)
{
    DialogWindowDriver driver;
    auto* presets = project->XgetPresetContainer();
    auto* dialog = XZidadidNewPresetDialog::XgetInstance();
    // Of the 200 numbers only 0 is taken, so the refusals below come from the name.
    dialog->XsetupDialog (presets, 200, "Create a New Preset for the Project");
    dialog->XshowDialog ("Create New Preset", true, true, 1);
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);

    struct Case { const char* what; const char* typed; const char* message; };
    const Case cases[] = {
        { "empty name", "", "Preset name cannot be empty. Please retry." },
        { "duplicate name", "Morning", "Detected duplicate preset names. Please retry." },
    };

    for (auto& c : cases)
    {
        driver.boxes.clear();
        driver.answerBoxesWith ({ "Ok" });
        DialogWindowDriver::type (dialog->nameField, c.typed);
        driver.click (dialog->okButton);
        ASSERT_TRUE (pumpUntil ([&] { return ! driver.boxes.empty(); })) << c.what;
        EXPECT_EQ (driver.boxes[0].title, "Warning Detected.");
        EXPECT_EQ (driver.boxes[0].message, c.message) << c.what;
        driver.stopAnsweringBoxes();
        expectProjectUnchanged (c.what);
    }

    // No free number up to the count: refused the same way.
    for (juce::uint16 id = 1; id < 70; ++id)
        ASSERT_TRUE (presets->XaddProjectPresetData (id, "P" + juce::String (id), false));

    // The 69 presets just added changed the project, so the baseline is written anew; the old one
    // would differ.
    ASSERT_TRUE (project->XsaveProjectXML (folder.child ("before.pjx")));
    // Numbers 0 to 69 are taken, 0 by the fixture and the rest by the loop, which uses up a count
    // of 70. The name is new, so only the number can be refused.
    dialog->XsetupDialog (presets, 70, "Create a New Preset for the Project");
    driver.boxes.clear();
    driver.answerBoxesWith ({ "Ok" });
    DialogWindowDriver::type (dialog->nameField, "Extra");
    driver.click (dialog->okButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! driver.boxes.empty(); }));
    EXPECT_EQ (driver.boxes[0].message, "Invalid Preset Number. Please retry.");
    driver.stopAnsweringBoxes();
    expectProjectUnchanged ("no free number");
    driver.click (dialog->cancelButton);
}
