#include "dialogs/XAsyncControlPageSizeDialog.h"
#include "dialogs/XAsyncUserInputDialog.h"
#include "dialogs/XAsyncUserSelectionDialog.h"
#include "dialogs/support/DialogWindowDriver.h"

// The dialog frame and the three one-question dialogs in real windows, driven by the mouse and
// the keyboard.

namespace XAsyncDialogsGuiTestSupport
{
    /** A listener as the openers write them: it leaves the registry at its first callback,
        whatever the result type. */
    struct Opener : XModalDialogResultListener
    {
        Opener (juce::StringArray& l, juce::String n) : log (l), name (std::move (n)) {}
        ~Opener() override { XModalDialog::C_callbackListener.remove (this); }
        void XmodalDialogResultCallback (int type, int result) override
        {
            XModalDialog::C_callbackListener.remove (this);
            log.add (name + ":" + juce::String (type) + ":" + juce::String (result));
        }
        juce::StringArray& log;
        juce::String name;
    };
}

TEST (XAsyncDialogsGuiTest, OkEndsTheWindowAndBothListenersHearItNewestFirstOnce)
{
    DialogWindowDriver driver;
    juce::StringArray log;
    XAsyncDialogsGuiTestSupport::Opener panel (log, "panel"), controller (log, "controller");
    XModalDialog::XaddDialogResultListener (&panel);
    XModalDialog::XaddDialogResultListener (&controller);

    auto* dialog = XAsyncUserInputDialog::XgetInstance();
    dialog->XsetDialogSize (350, 150, 20, 15);
    dialog->promptLabel.setText ("Please enter new page name", juce::dontSendNotification);
    dialog->textBox.setText ("Page 1");
    dialog->XshowDialog ("Rename Page", false, true, 102);

    auto* window = DialogWindowDriver::windowOf (*dialog);
    ASSERT_NE (window, nullptr);
    DialogWindowDriver::type (dialog->textBox, "Mixer page");
    driver.click (dialog->okButton);

    ASSERT_TRUE (pumpUntil ([&] { return log.size() == 2; }));
    EXPECT_EQ (log.joinIntoString (","), "controller:102:0,panel:102:0");
    EXPECT_EQ (dialog->resultText, "Mixer page");
    EXPECT_EQ (dialog->XgetDialogWindow(), nullptr) << "the window is gone, the dialog stays";
    EXPECT_EQ (XModalDialog::C_callbackListener.size(), 0);

    // The next dialog reaches nobody: both left the registry.
    dialog->XshowDialog ("Rename Page", false, true, 102);
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);
    driver.click (dialog->cancelButton);
    ASSERT_TRUE (pumpUntil ([&] { return dialog->XgetDialogWindow() == nullptr; }));
    EXPECT_EQ (log.size(), 2);
}

TEST (XAsyncDialogsGuiTest, ReturnAndEscapeInTheTextBoxAnswerAtOnce)
{
    DialogWindowDriver driver;
    auto* dialog = XAsyncUserInputDialog::XgetInstance();

    struct Case { juce::String typed; bool returnKey; int result; juce::String answer; };
    const Case cases[] = { { "Page 7", true, 0, "Page 7" }, { "Page 8", false, 1, "" } };

    for (auto& c : cases)
    {
        RecordingResultListener listener;
        dialog->textBox.setText ("Page 1");
        dialog->XshowDialog ("Rename Page", false, false, 100);
        ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);
        DialogWindowDriver::type (dialog->textBox, c.typed);

        if (c.returnKey)
            DialogWindowDriver::pressReturn (dialog->textBox);
        else
            DialogWindowDriver::pressEscape (dialog->textBox);

        ASSERT_TRUE (listener.waitForResult());
        EXPECT_EQ (listener.results[0], std::make_pair (100, c.result));
        EXPECT_EQ (dialog->resultText, c.answer);
    }
}

// Closing a window by its close button, or by Escape where the opener allows it, ends the
// dialog with its cancel result; without the Escape flag, Escape leaves the window open.
TEST (XAsyncDialogsGuiTest, TheCloseButtonAndEscapeGiveTheCancelResult)
{
    struct Row { const char* name; std::function<XBaseDialog*()> get; int cancel; };
    const Row rows[] = {
        { "user input", [] { return XAsyncUserInputDialog::XgetInstance(); }, 1 },
        { "user selection", [] { return XAsyncUserSelectionDialog::XgetInstance(); }, 1 },
        { "page size", [] { return XAsyncControlPageSizeDialog::XgetInstance(); }, 1 },
    };

    DialogWindowDriver driver;
    XAsyncUserSelectionDialog::XgetInstance()->XsetOptionList ("Device Model Selection", { "A", "B" });

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto* dialog = row.get();
        auto* content = dialog->XgetDialogComponent();

        {
            RecordingResultListener listener;
            dialog->XshowDialog ("Close button", true, false, 11);
            auto* window = DialogWindowDriver::windowOf (*content);
            ASSERT_NE (window, nullptr);
            DialogWindowDriver::closeByWindowButton (*window);
            ASSERT_TRUE (listener.waitForResult());
            EXPECT_EQ (listener.results[0], std::make_pair (11, row.cancel));
        }

        for (const bool escapeCloses : { false, true })
        {
            RecordingResultListener listener;
            dialog->XshowDialog ("Escape", true, escapeCloses, 12);
            auto* window = DialogWindowDriver::windowOf (*content);
            ASSERT_NE (window, nullptr);
            // The key goes to the window itself, as it does from a part that does not take Escape.
            ASSERT_TRUE (DialogWindowDriver::focus (*window));
            DialogWindowDriver::pressEscape (*window);

            if (escapeCloses)
            {
                ASSERT_TRUE (listener.waitForResult());
                EXPECT_EQ (listener.results[0], std::make_pair (12, row.cancel));
            }
            else
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
                EXPECT_TRUE (listener.results.empty());
                EXPECT_NE (dialog->XgetDialogWindow(), nullptr) << "Escape is ignored";
                DialogWindowDriver::closeByWindowButton (*window);
                ASSERT_TRUE (listener.waitForResult());
            }
        }
    }
}

TEST (XAsyncDialogsGuiTest, DeletingAllDialogsClosesAShownOneAndClearsThePointers)
{
    DialogWindowDriver driver;
    auto* input = XAsyncUserInputDialog::XgetInstance();
    XAsyncUserSelectionDialog::XgetInstance();
    XAsyncControlPageSizeDialog::XgetInstance();
    EXPECT_GE (XBaseDialog::XgetNumberOfDialogs(), 3);

    input->XshowDialog ("Rename Page", false, true, 100);
    juce::Component::SafePointer<juce::DialogWindow> window (DialogWindowDriver::windowOf (*input));
    ASSERT_NE (window.getComponent(), nullptr);

    XBaseDialog::XdeleteAllDialogs();
    EXPECT_EQ (XBaseDialog::XgetNumberOfDialogs(), 0);
    EXPECT_EQ (XAsyncUserInputDialog::C_Singleton, nullptr);
    EXPECT_EQ (XAsyncUserSelectionDialog::C_Singleton, nullptr);
    EXPECT_EQ (XAsyncControlPageSizeDialog::C_Singleton, nullptr);
    EXPECT_EQ (window.getComponent(), nullptr);
    EXPECT_NE (XAsyncUserInputDialog::XgetInstance(), nullptr) << "built again on the next use";
}

TEST (XAsyncDialogsGuiTest, TheSelectionFollowsTheArrowKeysAndCountsTheEntriesShown)
{
    DialogWindowDriver driver;
    RecordingResultListener listener;
    auto* dialog = XAsyncUserSelectionDialog::XgetInstance();
    dialog->XsetOptionList ("Serial Port Selection", { "ttyS0", "", "ttyUSB0", "ttyUSB1" });
    EXPECT_EQ (dialog->optionBox.getNumItems(), 3);
    EXPECT_EQ (dialog->optionBox.getText(), "ttyS0");
    dialog->XshowDialog ("Serial Port Selection", false, false, 13);
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);

    ASSERT_TRUE (DialogWindowDriver::focus (dialog->optionBox));
    DialogWindowDriver::press (dialog->optionBox, juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (dialog->optionBox.getText(), "ttyUSB0");
    driver.click (dialog->okButton);

    ASSERT_TRUE (listener.waitForResult());
    EXPECT_EQ (listener.results[0], std::make_pair (13, 0));
    EXPECT_EQ (dialog->selectedIndex, 1);
    EXPECT_EQ (dialog->optionBox.getSelectedId(), 3) << "the empty option's ID stays unused";
}

TEST (XAsyncDialogsGuiTest, APageSizeIsPickedOrTypedAndBadEntriesAreUndone)
{
    DialogWindowDriver driver;
    static const int widths[] = { 800, 1024 }, heights[] = { 480, 768 };
    auto* dialog = XAsyncControlPageSizeDialog::XgetInstance();
    dialog->setSize (350, 180);
    dialog->XloadDialogData (2, widths, heights, { "800 x 480", "1024 x 768" }, true, 640, 400);
    EXPECT_EQ (dialog->sizeBox.getSelectedId(), XAsyncControlPageSizeDialog::C_customItemID) << "no predefined size fits 640 x 400";
    EXPECT_TRUE (dialog->widthBox.isEnabled());
    dialog->XshowDialog ("Resize Control Page", false, true, 101);
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);

    // Typed into the width box, each committed by Return: refused texts go back to the last
    // accepted value, which is shown in canonical form.
    const std::pair<const char*, const char*> typed[] = {
        { "199", "640" }, { "3001", "640" }, { "12a", "640" }, { "+300", "640" },
        { "0200", "200" }, { "3000", "3000" }, { "", "3000" },
    };

    for (auto& [text, shown] : typed)
    {
        DialogWindowDriver::type (dialog->widthBox, text);
        DialogWindowDriver::pressReturn (dialog->widthBox);
        EXPECT_EQ (dialog->widthBox.getText(), shown) << '"' << text << '"';
    }

    // Escape puts the stored height back and keeps the dialog open.
    DialogWindowDriver::type (dialog->heightBox, "999");
    DialogWindowDriver::pressEscape (dialog->heightBox);
    EXPECT_EQ (dialog->heightBox.getText(), "400");
    EXPECT_NE (dialog->XgetDialogWindow(), nullptr);

    // A predefined size fills the disabled boxes; the arrow keys walk the list.
    ASSERT_TRUE (DialogWindowDriver::focus (dialog->sizeBox));
    DialogWindowDriver::press (dialog->sizeBox, juce::KeyPress (juce::KeyPress::upKey));
    ASSERT_TRUE (pumpUntil ([&] { return dialog->sizeBox.getSelectedId() == 2; }));
    EXPECT_EQ (dialog->widthBox.getText(), "1024");
    EXPECT_EQ (dialog->heightBox.getText(), "768");
    EXPECT_FALSE (dialog->widthBox.isEnabled());
    EXPECT_FALSE (dialog->heightBox.isEnabled());

    RecordingResultListener listener;
    driver.click (dialog->okButton);
    ASSERT_TRUE (listener.waitForResult());
    EXPECT_EQ (listener.results[0], std::make_pair (101, 0));
    EXPECT_EQ (dialog->width, 1024);
    EXPECT_EQ (dialog->height, 768);

    // Cancel answers 0 x 0.
    dialog->XshowDialog ("Resize Control Page", false, true, 101);
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);
    RecordingResultListener second;
    driver.click (dialog->cancelButton);
    ASSERT_TRUE (second.waitForResult());
    EXPECT_EQ (second.results[0], std::make_pair (101, 1));
    EXPECT_EQ (dialog->width, 0);
    EXPECT_EQ (dialog->height, 0);
}
