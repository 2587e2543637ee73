/*
 * Checks how a project password becomes the text stored in the project's key, and how the password
 * screen changes that key through a series of prompts. Replies are queued in the order the prompts
 * appear, the button is clicked, and the recorded requests and the key are then compared. An empty
 * key means that no password is set, which decides the buttons' texts and states. A refused or
 * cancelled change must leave the key exactly as it was.
 */
#include "dialogs/XZidadidProjectPasswordDialog.h"
#include "model/project/ProjectFixtures.h"
#include "support/TestGui.h"

// The project password: its KEY text, the screen's states, and every refusal leaving the KEY.

using namespace ProjectFixtures;

class XZidadidProjectPasswordDialogTest : public ProjectTest
{
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        project = make<XProjectContainer> (130001);
        dialog = XZidadidProjectPasswordDialog::XgetInstance();
    }

    XZidadidProjectPasswordScreen& screen() { return *XZidadidProjectPasswordDialog::C_passwordScreen; }

    std::unique_ptr<XProjectContainer> project;
    XZidadidProjectPasswordDialog* dialog = nullptr;
    TestMessageBoxes boxes;
};

TEST_F (XZidadidProjectPasswordDialogTest, TheKeyIsTheSignedDecimal64BitHash)
{
    // h = 101 h + c over the characters, modulo 2^64, read as signed.
    juce::uint64 wrapped = 0;
    const juce::String longText ("a long password that wraps sixty-four bits several times over");

    for (auto c : longText)
        wrapped = 101 * wrapped + (juce::uint64) c;

    // Traced by hand, "ab" gives 101 * 97 + 98 = 9895. The last vector is one character of three
    // UTF-8 bytes; its result is its code point, 0x5BC6 = 23494, so the hash runs over characters
    // and not bytes. The long text wraps past 64 bits, which is well defined for the unsigned sum.
    const std::pair<juce::String, juce::String> vectors[] = {
        { "", "0" }, { "a", "97" }, { "ab", "9895" },
        { longText, juce::String ((juce::int64) wrapped) },
        { juce::CharPointer_UTF8 ("\xe5\xaf\x86"), "23494" },
    };

    for (auto& [password, key] : vectors)
    {
        EXPECT_EQ (XZidadidProjectPasswordScreen::XhashText (password), key) << password;
        EXPECT_EQ (XZidadidProjectPasswordScreen::XhashText (password), juce::String (password.hashCode64())) << password;
    }
}

TEST_F (XZidadidProjectPasswordDialogTest, TheScreenFollowsTheProjectsPassword)
{
    dialog->XsetupDialog (project.get());
    EXPECT_FALSE (screen().hasPassword);
    EXPECT_EQ (screen().setButton.getButtonText(), "Add Password");
    EXPECT_FALSE (screen().clearButton.isEnabled());
    EXPECT_EQ (screen().getHeight(), 75);

    // Add: only the new password and its confirmation are asked.
    boxes.answer (1, "secret");
    // The second reply answers the confirmation. The third box only reports success, so it needs
    // no queued text.
    boxes.answer (1, "secret");
    clickNow (screen().setButton);
    ASSERT_EQ (boxes.requests.size(), 3u);
    EXPECT_EQ (boxes.requests[0].message, "Please enter project new password");
    EXPECT_TRUE (boxes.requests[0].password);
    EXPECT_EQ (boxes.requests[0].title, "Change Password");
    EXPECT_EQ (boxes.requests[1].message, "Please re-enter project password to confirm");
    EXPECT_EQ (boxes.requests[2].message, "Password has successfully been set for project");
    EXPECT_EQ (project->key, juce::String (juce::String ("secret").hashCode64()));
    EXPECT_TRUE (project->modified);
    EXPECT_EQ (screen().setButton.getButtonText(), "Change Password");
    EXPECT_TRUE (screen().clearButton.isEnabled());

    // Clear: the old password, then the question.
    boxes.requests.clear();
    boxes.answer (1, "secret");
    boxes.answer (1);
    clickNow (screen().clearButton);
    ASSERT_EQ (boxes.requests.size(), 3u);
    EXPECT_EQ (boxes.requests[1].message, "Are you sure you want to clear the password?");
    EXPECT_EQ (boxes.requests[2].message, "Password has been cleared for the project");
    // Clearing leaves an empty key, not "0", the hash of an empty password. The screen shows "Add
    // Password" for an empty key.
    EXPECT_TRUE (project->key.isEmpty());
    EXPECT_EQ (screen().setButton.getButtonText(), "Add Password");

    // Without a project nothing is offered.
    dialog->XsetupDialog (nullptr);
    EXPECT_EQ (screen().getHeight(), 10);
    // JUCE returns -1 for a component that is not a child, so the button is taken off the screen
    // and not just disabled.
    EXPECT_EQ (screen().getIndexOfChildComponent (&screen().setButton), -1);
}

TEST_F (XZidadidProjectPasswordDialogTest, RefusalsLeaveTheKey)
{
    project->key = juce::String (juce::String ("secret").hashCode64());
    const auto key = project->key;
    dialog->XsetupDialog (project.get());

    // The answers are the replies to successive prompts, and a null message marks the case where
    // the dialog ends without a complaint. In the "empty new password" case both entries agree, so
    // the refusal comes from the emptiness and not from a difference.
    struct Case { const char* what; std::vector<std::pair<int, juce::String>> answers; const char* message; };
    const Case cases[] = {
        { "wrong old password", { { 1, "guess" } }, "Invalid Password. Please retry." },
        { "empty old password", { { 1, "" } }, "Invalid Password. Please retry." },
        { "confirmation differs", { { 1, "secret" }, { 1, "new1" }, { 1, "new2" } }, "New password verification error. Please retry." },
        { "empty new password", { { 1, "secret" }, { 1, "" }, { 1, "" } }, "Invalid Password. Please retry." },
        { "prompt cancelled", { { 1, "secret" }, { 0, "" } }, nullptr },
    };

    for (auto& c : cases)
    {
        boxes.requests.clear();

        for (auto& [button, text] : c.answers)
            boxes.answer (button, text.isEmpty() ? juce::String() : text);

        // An empty entry is an empty reply, not the initial text.
        clickNow (screen().setButton);
        EXPECT_EQ (project->key, key) << c.what;

        // After a refusal the last box carries the error. After a cancel there must be only the
        // two prompts, the old password and the abandoned new one.
        if (c.message != nullptr)
            EXPECT_EQ (boxes.requests.back().message, c.message) << c.what;
        else
            EXPECT_EQ (boxes.requests.size(), 2u) << c.what;
    }
}
