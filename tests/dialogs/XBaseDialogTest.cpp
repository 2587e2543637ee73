/*
 * Checks dialogs without opening a window: their single instance and layout, the results sent to
 * listeners, the index of a chosen option and the parsing of page sizes. The dialogs are
 * singletons shared by the tests, so state set in one test is still there in the next unless it is
 * reset.
 */
#include "dialogs/XAsyncControlPageSizeDialog.h"
#include "dialogs/XAsyncUserInputDialog.h"
#include "dialogs/XAsyncUserSelectionDialog.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

#include <gtest/gtest.h>

namespace XBaseDialogTestSupport
{
    // Writes "name:type:result" into a log shared with other recorders, so the order of the calls
    // shows as well as their values.
    struct Recorder : XModalDialogResultListener
    {
        Recorder (juce::StringArray& l, juce::String n) : log (l), name (std::move (n)) {}
        void XmodalDialogResultCallback (int type, int result) override
        {
            log.add (name + ":" + juce::String (type) + ":" + juce::String (result));
        }
        juce::StringArray& log;
        juce::String name;
    };
}

TEST (XBaseDialogTest, ASingletonIsBuiltOnceAndKeepsWhatItHeld)
{
    auto* dialog = XAsyncUserInputDialog::XgetInstance();
    dialog->promptLabel.setText ("Please enter new page name", juce::dontSendNotification);
    dialog->textBox.setText ("Page 3");
    dialog->XsetDialogSize (350, 150, 20, 15);

    EXPECT_EQ (XAsyncUserInputDialog::XgetInstance(), dialog);
    EXPECT_EQ (dialog->textBox.getText(), "Page 3");
    EXPECT_EQ (dialog->promptLabel.getText(), "Please enter new page name");
    EXPECT_EQ (dialog->getWidth(), 350);
    EXPECT_EQ (dialog->getHeight(), 150);
    // The width 290 is 350 less 30 on either side; the text box's 55 is 25 plus one and a half
    // rows of 20.
    EXPECT_EQ (dialog->promptLabel.getBounds(), juce::Rectangle<int> (30, 25, 290, 20)) << "y = (150 - 60 - 40) / 2";
    EXPECT_EQ (dialog->textBox.getBounds(), juce::Rectangle<int> (30, 55, 290, 20)) << "one and a half rows lower";
}

TEST (XBaseDialogTest, OutsideAWindowTheCloseStepTellsTheDialogsOwnListenersLastFirst)
{
    auto* dialog = XAsyncUserSelectionDialog::XgetInstance();
    juce::StringArray log;
    XBaseDialogTestSupport::Recorder a (log, "A"), b (log, "B");
    dialog->resultListeners.add (&a);
    dialog->resultListeners.add (&b);
    dialog->resultType = 12;

    // The empty entry is not shown, yet ids keep the place in the list given: "ttyUSB0" has id 3
    // but is the second entry shown, so its index is 1.
    dialog->XsetOptionList ("Serial Port Selection", { "ttyS0", "", "ttyUSB0" });
    dialog->optionBox.setSelectedId (3, juce::dontSendNotification);
    clickNow (dialog->okButton);
    drainMessageQueue();

    EXPECT_EQ (log.joinIntoString (","), "B:12:0,A:12:0");
    EXPECT_EQ (dialog->selectedIndex, 1) << "the index counts the entries shown";

    log.clear();
    clickNow (dialog->cancelButton);
    drainMessageQueue();
    EXPECT_EQ (log.joinIntoString (","), "B:12:1,A:12:1");
    EXPECT_EQ (dialog->selectedIndex, -1);
    // The recorders are locals and the dialog outlives them, so their pointers must not stay in
    // its list.
    dialog->resultListeners.clear();
}

TEST (XBaseDialogTest, AnEmptyOptionListAnswersMinusOne)
{
    auto* dialog = XAsyncUserSelectionDialog::XgetInstance();
    dialog->XsetOptionList ("Firmware Version Selection", {});
    EXPECT_EQ (dialog->optionBox.getNumItems(), 0);
    EXPECT_EQ (dialog->selectedIndex, -1);
    clickNow (dialog->okButton);
    EXPECT_EQ (dialog->selectedIndex, -1);
}

TEST (XBaseDialogTest, PageSizeTextsAreDigitsFrom200To3000)
{
    // Signs, spaces and points are refused even around a number in range. Leading zeros do not
    // count, so twenty digits can still give 300, while twenty nines, too large for 64 bits, must
    // give -1 and not a wrapped value.
    const std::pair<const char*, int> cases[] = {
        { "200", 200 }, { "3000", 3000 }, { "0200", 200 }, { "1024", 1024 },
        { "199", -1 }, { "3001", -1 }, { "", -1 }, { "12a", -1 }, { "+300", -1 }, { "-300", -1 },
        { " 300", -1 }, { "300.0", -1 }, { "00000000000000000300", 300 }, { "99999999999999999999", -1 },
    };

    for (auto& [text, expected] : cases)
        EXPECT_EQ (XAsyncControlPageSizeDialog::XparsePageSize (text), expected) << '"' << text << '"';
}
